// Clearing (QM0092) through the runtime on the sample company: a bank's
// reconciled transactions moved to history with everything below them,
// old history purged, the company's audit lists purged and marked printed,
// the numbering restarted, and the locks the screens take through it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/killed_writer.h"
#include "outcomes.h"
#include "sample_company.h"

namespace qm::transactions::clearing_cases {
namespace {

using outcomes::Done;
using outcomes::Posted;

using Puts = std::vector<std::pair<std::string, std::string>>;

// The sample company and TDBANK's opening balance (unscaled, 3 decimals).
class ClearingCompany : public testing::SampleCompany {
 public:
  ClearingCompany() : SampleCompany("qm-clearing") {}
  std::int64_t Opening() const {
    return Count("SELECT BALOPENING FROM QMBANK WHERE TRIM(BANKCODE) = 'TDBANK'");
  }

  // Rows written as posting writes them (the views' system-writer mode),
  // in one database transaction committed when the seeder goes.
  class Seeder {
   public:
    explicit Seeder(const ClearingCompany& company) : on_(company.SignOn()) {
      EXPECT_EQ(on_->on->database().Begin(), 0);
    }
    ~Seeder() {
      for (auto& [roto, v] : views_) v.Close();
      EXPECT_EQ(on_->on->database().Commit(), 0);
    }
    void Insert(const std::string& roto, const Puts& puts) {
      host::client::View& v = views_[roto];
      if (!v.is_open()) {
        ASSERT_TRUE(Done(on_->client.Open(roto, &v))) << roto;
        ASSERT_TRUE(Done(v.Put("999999997", "10", false)));
      }
      ASSERT_TRUE(Done(v.Run(QM_OP_INIT))) << roto;
      for (const auto& [field, text] : puts)
        ASSERT_TRUE(Done(v.Put(field, text, false))) << roto << " " << field;
      ASSERT_TRUE(Done(v.Run(QM_OP_INSERT))) << roto;
      // The line views keep inserts until Post, the rows below them in a
      // second level merged into the first by its own Post.
      QmRequest merge{};
      merge.operation = QM_OP_REVISION_POST;
      merge.word3 = 2;
      ASSERT_TRUE(Done(v.Send(merge))) << roto;
      ASSERT_TRUE(Done(v.Run(QM_OP_POST))) << roto;
    }

   private:
    std::unique_ptr<host::testing::SignedOn> on_;
    std::map<std::string, host::client::View> views_;
  };
};

// One transaction of TDBANK as posting leaves it: `details` lines of 10.00
// (the header's bank amount their sum), each with an applied document,
// `audits` reconciliation audit rows.
struct Transaction {
  int uniquifier = 1;
  std::string date = "2026-01-15";
  int reconciled = 1;
  int details = 1;
  int audits = 0;
  int plin = 0;           // SWPLIN
  int import_status = 0;  // ZQIMPSTAT
  int line = 0;           // ZQUNIQORIG
};

std::string Ref(int uniquifier) { return "T" + std::to_string(uniquifier); }

void Seed(ClearingCompany::Seeder& s, const Transaction& t) {
  const std::string u = std::to_string(t.uniquifier), ref = Ref(t.uniquifier);
  s.Insert("QM0018", {{"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", u},
                      {"DATE", t.date}, {"RECONCILED", std::to_string(t.reconciled)},
                      {"BANKAMOUNT", std::to_string(10 * t.details) + ".00"},
                      {"ENTRYNO", "00042"}, {"NEXTAUDCNT", std::to_string(t.audits)},
                      {"SWPLIN", std::to_string(t.plin)},
                      {"ZQIMPSTAT", std::to_string(t.import_status)},
                      {"ZQUNIQORIG", std::to_string(t.line)}});
  for (int d = 1; d <= t.details; ++d) {
    char number[16];
    std::snprintf(number, sizeof number, "%010d", d);
    s.Insert("QM0019", {{"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", u},
                        {"DETAILNO", number}, {"AMOUNT", "10.00"}, {"SWMANLTX", "1"}});
    s.Insert("QM0020", {{"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", u},
                        {"DETAILNO", number}, {"DOCNUMBER", "INV" + u}, {"PAYNUMBER", "1"},
                        {"DOCTYPE", "1"}, {"APPLAMOUNT", "10.00"}});
  }
  for (int a = 1; a <= t.audits; ++a)
    s.Insert("QM0060", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", u},
                        {"COUNTER", std::to_string(a)}, {"RECONCILED", "1"}});
}

// Statement links of TDBANK: transaction `uniquifier`, statement line
// `counter`.
void Link(ClearingCompany::Seeder& s, int uniquifier, int counter) {
  s.Insert("QM0057", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", std::to_string(uniquifier)},
                      {"COUNTER", std::to_string(counter)}, {"AMOUNT", "10.00"},
                      {"ZQMTCHSEQ", "3"}});
}

// Runs one command of QM0092 with the fields put.
host::client::Outcome Command(const ClearingCompany& company, int command, const Puts& puts) {
  auto on = company.SignOn();
  host::client::View v;
  if (auto opened = on->client.Open("QM0092", &v); !opened.ok()) return opened;
  for (const auto& [field, text] : puts)
    if (auto put = v.Put(field, text); !put.ok()) return put;
  if (auto put = v.Put("PROCESSCMD", std::to_string(command)); !put.ok()) return put;
  return v.Run(QM_OP_PROCESS);
}

// Command 0 on TDBANK: transactions up to 31 January moved (kept in history
// from 1 January on), history up to `purge_until` purged when `purge`.
Puts ClearTdbank(bool move = true, bool purge = false, const std::string& purge_until = "",
                 const std::string& until = "2026-01-31") {
  return {{"BANKCODE", "TDBANK"},
          {"CLEARBANK", move ? "1" : "0"},
          {"DATEPDSTRT", "2026-03-01"},
          {"DATEUNTIL", until},
          {"DATEHIST", "2026-01-01"},
          {"CLEARHIST", purge ? "1" : "0"},
          {"DATEHUNTIL", purge_until.empty() ? "2025-01-01" : purge_until}};
}

constexpr const char* kOpenRows =
    "SELECT (SELECT COUNT(*) FROM QMTRHD) || '|' || (SELECT COUNT(*) FROM QMTRDT) || '|' || "
    "(SELECT COUNT(*) FROM QMTRSD) || '|' || (SELECT COUNT(*) FROM QMTRAU) || '|' || "
    "(SELECT COUNT(*) FROM QMTRZQ)";
constexpr const char* kHistoryRows =
    "SELECT (SELECT COUNT(*) FROM QMHSHD) || '|' || (SELECT COUNT(*) FROM QMHSDT) || '|' || "
    "(SELECT COUNT(*) FROM QMHSSD) || '|' || (SELECT COUNT(*) FROM QMHSAU) || '|' || "
    "(SELECT COUNT(*) FROM QMHSZQ)";

// ---- Command 0: the move ----

// A reconciled and a reversed transaction move with their lines and
// documents, each with a clearing audit row; an unreconciled one and one
// after DATEUNTIL stay; the bank's opening balance gains what moved.
TEST(ClearingMove, ReconciledAndReversedTransactionsMoveWithAllBelowThem) {
  const ClearingCompany company;
  const std::int64_t opening = company.Opening();
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .details = 2});
    Seed(s, {.uniquifier = 2, .reconciled = 3});
    Seed(s, {.uniquifier = 3, .reconciled = 0});
    Seed(s, {.uniquifier = 4, .date = "2026-02-10"});
  }
  const auto run = Command(company, 0, ClearTdbank());
  ASSERT_TRUE(Done(run));
  EXPECT_EQ(company.Texts(kOpenRows), std::vector<std::string>{"2|2|2|0|0"});
  EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"2|3|3|2|0"});
  EXPECT_EQ(company.Texts("SELECT TRIM(REFERENCE) || '|' || ENTRYNO || '|' || RECONCILED || '|' "
                          "|| CAST(BANKAMOUNT AS TEXT) || '|' || NEXTAUDCNT FROM QMHSHD "
                          "ORDER BY UNIQUIFIER"),
            (std::vector<std::string>{"T1|00042 |1|20000|1", "T2|00042 |3|10000|1"}));
  // The history line keeps what its own initialisation gives, not the
  // transaction's hand-set tax switch.
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM QMHSDT WHERE SWMANLTX != 0"), 0);
  EXPECT_EQ(company.Texts("SELECT UNIQUIFIER || '|' || COUNTER || '|' || TRIM(RECSRCEAPP) || "
                          "'|' || TRIM(USERTREDIT) || '|' || DATEEDIT FROM QMHSAU "
                          "ORDER BY UNIQUIFIER"),
            (std::vector<std::string>{"1|1|QM|ADMIN|20260302", "2|1|QM|ADMIN|20260302"}));
  EXPECT_EQ(company.Opening(), opening + 30000);
}

// Nothing moves unless DATEUNTIL is before the bank's period start.
TEST(ClearingMove, AnUntilDateInThePeriodMovesNothing) {
  const ClearingCompany company;
  const std::int64_t opening = company.Opening();
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .date = "2026-02-10"});
  }
  for (const char* until : {"2026-03-01", "2026-03-15"}) {
    SCOPED_TRACE(until);
    ASSERT_TRUE(Done(Command(company, 0, ClearTdbank(true, false, "", until))));
    EXPECT_EQ(company.Texts(kOpenRows), std::vector<std::string>{"1|1|1|0|0"});
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM QMHSHD"), 0);
    EXPECT_EQ(company.Opening(), opening);
  }
}

// A transaction dated before DATEHIST leaves without a history copy, and
// its statement link and audit rows go with it; its amount still reaches
// the opening balance.
TEST(ClearingMove, ARowBeforeTheHistoryDateGoesWithItsLinksAndAudit) {
  const ClearingCompany company;
  const std::int64_t opening = company.Opening();
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .date = "2025-12-20", .audits = 2, .plin = 1, .line = 77});
    Link(s, 1, 77);
  }
  ASSERT_TRUE(Done(Command(company, 0, ClearTdbank())));
  EXPECT_EQ(company.Texts(kOpenRows), std::vector<std::string>{"0|0|0|0|0"});
  EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"0|0|0|0|0"});
  EXPECT_EQ(company.Opening(), opening + 10000);
}

// Three audit rows move as they are, and the clearing adds the fourth.
TEST(ClearingMove, TheClearingAuditRowFollowsTheMovedOnes) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .audits = 3, .plin = 1, .line = 5});
  }
  ASSERT_TRUE(Done(Command(company, 0, ClearTdbank())));
  EXPECT_EQ(company.Texts("SELECT COUNTER || '|' || TRIM(RECSRCEAPP) FROM QMHSAU ORDER BY "
                          "COUNTER"),
            (std::vector<std::string>{"1|", "2|", "3|", "4|ZQ"}));
  EXPECT_EQ(company.Count("SELECT NEXTAUDCNT FROM QMHSHD"), 4);
}

// A matched transaction moves the link of its statement line (ZQIMPSTAT
// 0), or every link carrying its uniquifier (7); other links stay.
TEST(ClearingMove, LinksMoveByTheImportStatus) {
  struct Case {
    int import_status;
    std::vector<std::string> moved, left;
  };
  for (const Case& c : {Case{0, {"1|40"}, {"1|41", "9|40"}},
                        Case{7, {"1|40", "1|41"}, {"9|40"}}}) {
    SCOPED_TRACE(c.import_status);
    const ClearingCompany company;
    {
      ClearingCompany::Seeder s(company);
      Seed(s, {.uniquifier = 1, .plin = 1, .import_status = c.import_status, .line = 40});
      Seed(s, {.uniquifier = 9, .reconciled = 0});
      Link(s, 1, 40);
      Link(s, 1, 41);
      Link(s, 9, 40);
    }
    ASSERT_TRUE(Done(Command(company, 0, ClearTdbank())));
    const char* rows = " ORDER BY UNIQUIFIER, COUNTER";
    EXPECT_EQ(company.Texts(std::string("SELECT UNIQUIFIER || '|' || COUNTER FROM QMHSZQ") + rows),
              c.moved);
    EXPECT_EQ(company.Texts(std::string("SELECT UNIQUIFIER || '|' || COUNTER FROM QMTRZQ") + rows),
              c.left);
  }
}

// A history sub-detail that cannot be inserted (its key taken already)
// leaves every transaction of the bank, its history and the opening
// balance as they were, and the command answers 1000.
TEST(ClearingMove, AFailedSubDetailMovesNothingOfTheBank) {
  const ClearingCompany company;
  const std::int64_t opening = company.Opening();
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .audits = 1});
    Seed(s, {.uniquifier = 2, .details = 3});
    s.Insert("QM0025", {{"BANKCODE", "TDBANK"}, {"REFERENCE", Ref(2)}, {"UNIQUIFIER", "2"},
                        {"DETAILNO", "0000000002"}, {"DOCNUMBER", "INV2"}, {"PAYNUMBER", "1"},
                        {"DOCTYPE", "1"}});
  }
  const auto run = Command(company, 0, ClearTdbank());
  EXPECT_EQ(run.status, 1000);
  EXPECT_EQ(company.Texts(kOpenRows), std::vector<std::string>{"2|4|4|1|0"});
  EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"0|0|1|0|0"});
  EXPECT_EQ(company.Opening(), opening);
}

// ---- Command 0: the history purge ----

// CLEARBANK 0 with CLEARHIST 1 purges history only, with its links and
// audit rows; the run's summary then says nothing was cleared by a bank.
TEST(ClearingPurge, HistoryAloneIsPurgedWithItsLinksAndAudit) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 1, .date = "2026-01-10", .audits = 1, .plin = 1,
             .import_status = 7, .line = 3});
    Seed(s, {.uniquifier = 2, .date = "2026-01-20"});
    Link(s, 1, 3);
  }
  ASSERT_TRUE(Done(Command(company, 0, ClearTdbank())));
  ASSERT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"2|2|2|3|1"});
  {
    ClearingCompany::Seeder s(company);
    Seed(s, {.uniquifier = 5, .date = "2026-01-05"});
  }
  auto on = company.SignOn();
  host::client::View v;
  ASSERT_TRUE(Done(on->client.Open("QM0092", &v)));
  ASSERT_TRUE(Done(v.Put("PROCESSCMD", "3")) && Done(v.Run(QM_OP_PROCESS)));
  for (const auto& [field, text] : ClearTdbank(false, true, "2026-01-15"))
    ASSERT_TRUE(Done(v.Put(field, text)));
  ASSERT_TRUE(Done(v.Put("PROCESSCMD", "0")) && Done(v.Run(QM_OP_PROCESS)));
  EXPECT_EQ(company.Texts("SELECT UNIQUIFIER FROM QMHSHD"), std::vector<std::string>{"2"});
  EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"1|1|1|1|0"});
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM QMTRHD"), 1);
  ASSERT_TRUE(Done(v.Put("PROCESSCMD", "4")));
  const auto finished = v.Run(QM_OP_PROCESS);
  EXPECT_TRUE(Done(finished));
  EXPECT_FALSE(Posted(finished, 35858) || Posted(finished, 35859));
}

// ---- Command 0 stopped anywhere ----

// A bank of 1,000 transactions of three lines, the move killed at many of
// its writes: the bank's transactions are all open, or all in history with
// their audit rows and the opening balance raised; the purge likewise.
TEST(ClearingKilled, ABankIsClearedWhollyOrNotAtAll) {
  const ClearingCompany company;
  const std::string& path = company.path();
  const std::int64_t opening = company.Opening();
  {
    ClearingCompany::Seeder s(company);
    for (int u = 1; u <= 1000; ++u) Seed(s, {.uniquifier = u, .details = 3});
  }
  const outcomes::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const auto move = [&]() -> bool { return Command(company, 0, ClearTdbank()).ok(); };
  const int writes = host::testing::CountWrites(move);
  ASSERT_GT(writes, 1000);
  const std::string all_open = "1000|3000|3000|0|0", none_open = "0|0|0|0|0";
  for (int n : {1, writes / 9, writes / 2, writes - 1}) {
    SCOPED_TRACE(n);
    snapshot.Restore();
    host::testing::RunKilledAtWrite(n, move);
    const auto open = company.Texts(kOpenRows);
    ASSERT_EQ(open.size(), 1u);
    if (open[0] == all_open) {
      EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"0|0|0|0|0"});
      EXPECT_EQ(company.Opening(), opening);
    } else {
      EXPECT_EQ(open[0], none_open);
      EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"1000|3000|3000|1000|0"});
      EXPECT_EQ(company.Opening(), opening + 30000000);
    }
  }
  // The purge of all that history, killed likewise.
  snapshot.Restore();
  ASSERT_TRUE(move());
  const outcomes::CompanySnapshot moved(path);
  const auto purge = [&]() -> bool {
    return Command(company, 0, ClearTdbank(false, true, "2026-02-28")).ok();
  };
  const int purge_writes = host::testing::CountWrites(purge);
  for (int n : {1, purge_writes / 3, purge_writes - 1}) {
    SCOPED_TRACE(n);
    moved.Restore();
    host::testing::RunKilledAtWrite(n, purge);
    const auto history = company.Texts(kHistoryRows);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0] == "1000|3000|3000|1000|0" || history[0] == "0|0|0|0|0")
        << history[0];
  }
}

}  // namespace
}  // namespace qm::transactions::clearing_cases
