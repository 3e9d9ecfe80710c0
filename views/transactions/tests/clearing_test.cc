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
#include <tuple>
#include <utility>
#include <vector>

#include "host/testing/company.h"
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
    return Count("SELECT \"BALOPENING\" FROM \"QMBANK\" WHERE TRIM(\"BANKCODE\", ' ') = 'TDBANK'");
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
host::client::Outcome Command(const ClearingCompany& company, int command, const Puts& puts,
                              const std::string& user = "ADMIN") {
  auto on = company.SignOn(user);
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
    "SELECT (SELECT COUNT(*) FROM \"QMTRHD\"), '|', (SELECT COUNT(*) FROM \"QMTRDT\"), '|', "
    "(SELECT COUNT(*) FROM \"QMTRSD\"), '|', (SELECT COUNT(*) FROM \"QMTRAU\"), '|', "
    "(SELECT COUNT(*) FROM \"QMTRZQ\")";
constexpr const char* kHistoryRows =
    "SELECT (SELECT COUNT(*) FROM \"QMHSHD\"), '|', (SELECT COUNT(*) FROM \"QMHSDT\"), '|', "
    "(SELECT COUNT(*) FROM \"QMHSSD\"), '|', (SELECT COUNT(*) FROM \"QMHSAU\"), '|', "
    "(SELECT COUNT(*) FROM \"QMHSZQ\")";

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
  EXPECT_EQ(company.Texts("SELECT TRIM(\"REFERENCE\", ' '), '|', \"ENTRYNO\", '|', \"RECONCILED\", '|' "
                          ", CAST(\"BANKAMOUNT\" AS TEXT), '|', \"NEXTAUDCNT\" FROM \"QMHSHD\" "
                          "ORDER BY \"UNIQUIFIER\""),
            (std::vector<std::string>{"T1|00042 |1|20000|1", "T2|00042 |3|10000|1"}));
  // The history line keeps what its own initialisation gives, not the
  // transaction's hand-set tax switch.
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMHSDT\" WHERE \"SWMANLTX\" != 0"), 0);
  EXPECT_EQ(company.Texts("SELECT \"UNIQUIFIER\", '|', \"COUNTER\", '|', TRIM(\"RECSRCEAPP\", ' '), "
                          "'|', TRIM(\"USERTREDIT\", ' '), '|', \"DATEEDIT\" FROM \"QMHSAU\" "
                          "ORDER BY \"UNIQUIFIER\""),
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
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMHSHD\""), 0);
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
  EXPECT_EQ(company.Texts("SELECT \"COUNTER\", '|', TRIM(\"RECSRCEAPP\", ' ') FROM \"QMHSAU\" ORDER BY "
                          "\"COUNTER\""),
            (std::vector<std::string>{"1|", "2|", "3|", "4|ZQ"}));
  EXPECT_EQ(company.Count("SELECT \"NEXTAUDCNT\" FROM \"QMHSHD\""), 4);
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
    const char* rows = " ORDER BY \"UNIQUIFIER\", \"COUNTER\"";
    EXPECT_EQ(company.Texts(std::string("SELECT \"UNIQUIFIER\", '|', \"COUNTER\" FROM \"QMHSZQ\"") + rows),
              c.moved);
    EXPECT_EQ(company.Texts(std::string("SELECT \"UNIQUIFIER\", '|', \"COUNTER\" FROM \"QMTRZQ\"") + rows),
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
  EXPECT_EQ(company.Texts("SELECT \"UNIQUIFIER\" FROM \"QMHSHD\""), std::vector<std::string>{"2"});
  EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{"1|1|1|1|0"});
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRHD\""), 1);
  ASSERT_TRUE(Done(v.Put("PROCESSCMD", "4")));
  const auto finished = v.Run(QM_OP_PROCESS);
  EXPECT_TRUE(Done(finished));
  EXPECT_FALSE(Posted(finished, 35858) || Posted(finished, 35859));
}

// ---- Command 0 stopped anywhere ----

// A bank of 1,000 transactions of three lines, the move killed at many of
// its writes: the bank's transactions are all open, or all in history with
// their audit rows and the opening balance raised; the purge likewise. On
// a server run, where each kill costs a copy of the company and a run on
// the server, a bank of 50 and a sample of the kill points.
TEST(ClearingKilled, ABankIsClearedWhollyOrNotAtAll) {
  const ClearingCompany company;
  const std::string& path = company.path();
  const std::int64_t opening = company.Opening();
  const int bank = host::db::TestServerUri().empty() ? 1000 : 50;
  {
    ClearingCompany::Seeder s(company);
    for (int u = 1; u <= bank; ++u) Seed(s, {.uniquifier = u, .details = 3});
  }
  const host::testing::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const auto move = [&]() -> bool { return Command(company, 0, ClearTdbank()).ok(); };
  // Counting runs the move whole: the company is then as the move leaves it.
  const int writes = host::testing::CountWrites(move);
  ASSERT_GT(writes, bank);
  const host::testing::CompanySnapshot moved(path);
  const auto rows = [](int headers, int audits) {
    const std::string lines = std::to_string(3 * headers);
    return std::to_string(headers) + "|" + lines + "|" + lines + "|" + std::to_string(audits) +
           "|0";
  };
  const std::string all_open = rows(bank, 0), none_open = rows(0, 0), all_moved = rows(bank, bank);
  for (int n : host::testing::SampledOnServer(std::vector<int>{1, writes / 9, writes / 2, writes - 1},
                                              3)) {
    SCOPED_TRACE(n);
    snapshot.Restore();
    host::testing::RunKilledAtWrite(n, move);
    const auto open = company.Texts(kOpenRows);
    ASSERT_EQ(open.size(), 1u);
    if (open[0] == all_open) {
      EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{none_open});
      EXPECT_EQ(company.Opening(), opening);
    } else {
      EXPECT_EQ(open[0], none_open);
      EXPECT_EQ(company.Texts(kHistoryRows), std::vector<std::string>{all_moved});
      EXPECT_EQ(company.Opening(), opening + 30000LL * bank);
    }
  }
  // The purge of all that history, killed likewise.
  moved.Restore();
  const auto purge = [&]() -> bool {
    return Command(company, 0, ClearTdbank(false, true, "2026-02-28")).ok();
  };
  const int purge_writes = host::testing::CountWrites(purge);
  for (int n : host::testing::SampledOnServer(std::vector<int>{1, purge_writes / 3, purge_writes - 1},
                                              2)) {
    SCOPED_TRACE(n);
    moved.Restore();
    host::testing::RunKilledAtWrite(n, purge);
    const auto history = company.Texts(kHistoryRows);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0] == all_moved || history[0] == none_open) << history[0];
  }
}

}  // namespace
}  // namespace qm::transactions::clearing_cases

namespace qm::transactions::clearing_cases {
namespace {

// ---- Command 1: the audit lists ----

// Printed journals up to sequence 100 go; the first entry of sequence 5,
// whose G/L control row General Ledger has not taken (SWPOSTGL 0), stays
// with that row while General Ledger is active and goes with it otherwise.
TEST(ClearingAuditLists, PostingJournalsWaitForAnActiveGeneralLedger) {
  struct Case {
    bool gl_active;
    std::vector<std::string> journals, controls;
  };
  for (const Case& c : {Case{true, {"5|1", "7|1", "150|1"}, {"5"}},
                        Case{false, {"7|1", "150|1"}, {}}}) {
    SCOPED_TRACE(c.gl_active);
    const ClearingCompany company;
    if (!c.gl_active)
      company.Sql("DELETE FROM host_register WHERE app_id = 'GL'");
    {
      ClearingCompany::Seeder s(company);
      for (const auto& [seq, entry, printed] :
           std::vector<std::tuple<int, int, int>>{{5, 1, 1}, {5, 2, 1}, {7, 1, 0}, {150, 1, 1},
                                                  {9, 1, 1}})
        s.Insert("QM0028", {{"POSTSEQ", std::to_string(seq)}, {"POSTENTRY", std::to_string(entry)},
                            {"SWPRINTED", std::to_string(printed)}});
      s.Insert("QM0034", {{"BSEQUENCE", "5"}, {"SWPOSTGL", "0"}});
      s.Insert("QM0034", {{"BSEQUENCE", "9"}, {"SWPOSTGL", "1"}});
    }
    // A threshold below every printed journal names nothing: the list says
    // so and nothing is written.
    const auto none = Command(company, 1, {{"CLEARPJNL", "1"}, {"THRPJNLSEQ", "4"}});
    ASSERT_TRUE(Done(none));
    EXPECT_TRUE(Posted(none, 35863));
    EXPECT_FALSE(Posted(none, 35862));
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMPJHD\""), 5);
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMGLCO\""), 2);
    const auto run = Command(company, 1, {{"CLEARPJNL", "1"}, {"THRPJNLSEQ", "100"}});
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(Posted(run, 35862));
    EXPECT_EQ(company.Texts("SELECT \"POSTSEQ\", '|', \"POSTENTRY\" FROM \"QMPJHD\" ORDER BY \"POSTSEQ\", "
                            "\"POSTENTRY\""),
              c.journals);
    EXPECT_EQ(company.Texts("SELECT \"BSEQUENCE\" FROM \"QMGLCO\" ORDER BY \"BSEQUENCE\""), c.controls);
  }
}

// A printed journal whose first entry has no G/L control row stops the
// list: nothing of it is purged.
TEST(ClearingAuditLists, AJournalWithoutItsControlRowPurgesNothing) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    s.Insert("QM0028", {{"POSTSEQ", "3"}, {"POSTENTRY", "2"}, {"SWPRINTED", "1"}});
    s.Insert("QM0028", {{"POSTSEQ", "4"}, {"POSTENTRY", "1"}, {"SWPRINTED", "1"}});
  }
  const auto run = Command(company, 1, {{"CLEARPJNL", "1"}, {"THRPJNLSEQ", "100"}});
  EXPECT_EQ(run.status, 1000);
  EXPECT_TRUE(Posted(run, 35887));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMPJHD\""), 2);
}

// Registers: the printed rows of the kinds asked for go, and each kind
// says whether any row went; the retrieval audit's printed rows go too.
TEST(ClearingAuditLists, RegistersLoseOnlyThePrintedRowsOfTheKindsAsked) {
  struct Case {
    const char* cheques;
    const char* receipts;
    std::vector<std::string> left;
    std::vector<std::int32_t> posted;
  };
  for (const Case& c :
       {Case{"1", "0", {"0|C2", "1|R1", "1|R2"}, {35866, 35878}},
        Case{"0", "1", {"0|C1", "0|C2", "1|R2"}, {35868, 35878}},
        Case{"1", "1", {"0|C2", "1|R2"}, {35866, 35868, 35878}}}) {
    SCOPED_TRACE(std::string(c.cheques) + c.receipts);
    const ClearingCompany company;
    {
      ClearingCompany::Seeder s(company);
      for (const auto& [type, ref, printed] : std::vector<std::tuple<int, const char*, int>>{
               {0, "C1", 1}, {0, "C2", 0}, {1, "R1", 1}, {1, "R2", 0}})
        s.Insert("QM0043", {{"REGTYPE", std::to_string(type)}, {"REFERENCE", ref},
                            {"BANKCODE", "TDBANK"}, {"SWPRINTED", std::to_string(printed)}});
      s.Insert("QM0053", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"}, {"SWPRINTED", "1"}});
      s.Insert("QM0053", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "2"}, {"SWPRINTED", "0"}});
    }
    const auto run = Command(company, 1, {{"CLEARREG", "1"}, {"CLEARCHQ", c.cheques},
                                          {"CLEARRCPT", c.receipts}});
    ASSERT_TRUE(Done(run));
    for (std::int32_t m : c.posted) EXPECT_TRUE(Posted(run, m)) << m;
    EXPECT_EQ(company.Texts("SELECT \"REGTYPE\", '|', TRIM(\"REFERENCE\", ' ') FROM \"QMREGR\" ORDER BY "
                            "\"REGTYPE\", \"REFERENCE\""),
              c.left);
    EXPECT_EQ(company.Texts("SELECT \"UNIQUIFIER\" FROM \"QMRTRV\""), std::vector<std::string>{"2"});
    // Nothing printed is left: the second run says so.
    const auto again = Command(company, 1, {{"CLEARREG", "1"}, {"CLEARCHQ", c.cheques},
                                            {"CLEARRCPT", c.receipts}});
    EXPECT_TRUE(Posted(again, c.cheques[0] == '1' ? 35867 : 35869));
    EXPECT_TRUE(Posted(again, 35879));
  }
}

// Posted and deleted batches up to the threshold go with their entries;
// an open batch in the range and a posted one beyond it stay.
TEST(ClearingAuditLists, PostedAndDeletedBatchesUpToTheThresholdGo) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    for (const auto& [id, status] : std::vector<std::pair<const char*, int>>{
             {"000001", 3}, {"000002", 2}, {"000003", 0}, {"000011", 3}}) {
      s.Insert("QM0009", {{"BATCHID", id}, {"BANKCODE", "TDBANK"},
                          {"STATUS", std::to_string(status)}});
      s.Insert("QM0010", {{"BATCHID", id}, {"ENTRYNO", "00001"}});
    }
  }
  const auto run = Command(company, 1, {{"CLEARBATCH", "1"}, {"THRBATCHID", "000010"}});
  ASSERT_TRUE(Done(run));
  EXPECT_TRUE(Posted(run, 35876));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"BATCHID\", ' ') FROM \"QMBCTL\" ORDER BY \"BATCHID\""),
            (std::vector<std::string>{"000003", "000011"}));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"BATCHID\", ' ') FROM \"QMBTHD\" ORDER BY \"BATCHID\""),
            (std::vector<std::string>{"000003", "000011"}));
  // A threshold that names nothing: nothing goes, and the list says so.
  const auto none = Command(company, 1, {{"CLEARBATCH", "1"}, {"THRBATCHID", "\"0\\"}});
  ASSERT_TRUE(Done(none));
  EXPECT_TRUE(Posted(none, 35877));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), 2);
}

// The numbering restarts only when nothing uses it.
TEST(ClearingAuditLists, NumbersRestartOnlyWhenNothingUsesThem) {
  const ClearingCompany company;
  const char* numbers = "SELECT \"NBTCHNUM\", '|', \"NPSTSEQN\" FROM \"QMOPTIO\"";
  company.Sql("UPDATE \"QMOPTIO\" SET \"NBTCHNUM\" = 12, \"NPSTSEQN\" = 34");
  {
    ClearingCompany::Seeder s(company);
    s.Insert("QM0009", {{"BATCHID", "000004"}, {"BANKCODE", "TDBANK"}, {"STATUS", "0"}});
    s.Insert("QM0041", {{"POSTSEQ", "2"}, {"POSTENTRY", "1"}});
  }
  const std::vector<std::string> held = company.Texts(numbers);
  const auto refused = Command(company, 1, {{"RESETBATCH", "1"}, {"RESETPJNL", "1"}});
  ASSERT_TRUE(Done(refused));
  EXPECT_TRUE(Posted(refused, 35886));
  EXPECT_TRUE(Posted(refused, 35884));
  EXPECT_EQ(company.Texts(numbers), held);

  company.Sql("DELETE FROM \"QMBCTL\"; DELETE FROM \"QMPERR\"");
  const auto restarted = Command(company, 1, {{"RESETBATCH", "1"}, {"RESETPJNL", "1"}});
  ASSERT_TRUE(Done(restarted));
  EXPECT_TRUE(Posted(restarted, 35885));
  EXPECT_TRUE(Posted(restarted, 35883));
  EXPECT_EQ(company.Texts(numbers), std::vector<std::string>{"1|1"});
}

// While another session holds the options counter lock, the restart waits
// the framework's bound, then gives up with an error naming the lock, and
// the number stays.
TEST(ClearingAuditLists, ARestartGivesUpWhileAnotherSessionNumbers) {
  const ClearingCompany company;
  company.Sql("UPDATE \"QMOPTIO\" SET \"NBTCHNUM\" = 12");
  auto other = company.SignOn();
  using namespace std::string_literals;
  ASSERT_EQ(other->on->session().locks()->Lock("SAMLTDQM_OPTIONS\0\0\0\0"s), 0);
  const auto run = Command(company, 1, {{"RESETBATCH", "1"}});
  EXPECT_EQ(run.status, 1000);
  bool named = false;
  for (const std::string& line : host::client::OutcomeLines(run))
    named = named || line.find("QM_OPTIONS") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(Posted(run, 35885));
  EXPECT_EQ(company.Count("SELECT \"NBTCHNUM\" FROM \"QMOPTIO\""), 12);
}

// ---- Commands 5 to 9: marking printed ----

// A range marks the rows in it with the session date; a reversed range
// marks nothing; bank ranges are values (a quote or backslash matches
// only itself).
TEST(ClearingMarks, RangesMarkTheirRowsAndReversedRangesNothing) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    for (int seq : {3, 6, 9}) {
      const std::string n = std::to_string(seq);
      s.Insert("QM0034", {{"BSEQUENCE", n}});
      s.Insert("QM0028", {{"POSTSEQ", n}, {"POSTENTRY", "1"}});
      s.Insert("QM0041", {{"POSTSEQ", n}, {"POSTENTRY", "1"}});
    }
    for (const char* bank : {"TDBANK", "USBANK"}) {
      s.Insert("QM0043", {{"REGTYPE", "0"}, {"REFERENCE", bank}, {"BANKCODE", bank}});
      s.Insert("QM0053", {{"BANKCODE", bank}, {"UNIQUIFIER", "1"}});
    }
  }
  struct Case {
    int command;
    Puts puts;
    const char* table;
    const char* key;
    std::vector<std::string> marked;
    bool refused = false;  // a bank code no bank has
  };
  const Case cases[] = {
      {5, {{"THRPJNLSEQ", "9"}, {"THRPERRSEQ", "3"}}, "QMGLCO", "\"BSEQUENCE\"", {}},
      {6, {{"THRPJNLSEQ", "9"}, {"THRPERRSEQ", "3"}}, "QMPJHD", "\"POSTSEQ\"", {}},
      {7, {{"THRPJNLSEQ", "9"}, {"THRPERRSEQ", "3"}}, "QMPERR", "\"POSTSEQ\"", {}},
      {8, {{"BANKFROM", "TDBANK\""}, {"BANKTO", "TDBANK\\"}}, "QMREGR", "TRIM(\"BANKCODE\", ' ')", {},
       true},
      {5, {{"THRPJNLSEQ", "4"}, {"THRPERRSEQ", "9"}}, "QMGLCO", "\"BSEQUENCE\"", {"6", "9"}},
      {6, {{"THRPJNLSEQ", "3"}, {"THRPERRSEQ", "6"}}, "QMPJHD", "\"POSTSEQ\"", {"3", "6"}},
      {7, {{"THRPJNLSEQ", "6"}, {"THRPERRSEQ", "6"}}, "QMPERR", "\"POSTSEQ\"", {"6"}},
      {8, {{"BANKFROM", "TDBANK"}, {"BANKTO", "TDBANK"}, {"CLEARREG", "0"}}, "QMREGR", "TRIM(\"BANKCODE\", ' ')",
       {"TDBANK"}},
      {9, {{"BANKFROM", "USBANK"}, {"BANKTO", "USBANK"}}, "QMRTRV", "TRIM(\"BANKCODE\", ' ')", {"USBANK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string table = c.table;
    company.Sql("UPDATE \"" + table + "\" SET \"SWPRINTED\" = 0, \"DATEPRINT\" = 0");
    const auto run = Command(company, c.command, c.puts);
    if (c.refused)
      EXPECT_TRUE(Posted(run, 37363));
    else
      ASSERT_TRUE(Done(run));
    EXPECT_EQ(company.Texts(std::string("SELECT ") + c.key + " FROM \"" + table + "\"" +
                            " WHERE \"SWPRINTED\" = 1 AND \"DATEPRINT\" = 20260302 ORDER BY 1"),
              c.marked);
  }
}

// With the company's security on, the registers and the retrieval audit are
// marked only for the banks the user may see, as they print: TDBANK under
// password security without a row for the clerk, USBANK open to all.
TEST(ClearingMarks, RegistersAndRetrievalMarkOnlyTheBanksTheUserMaySee) {
  const ClearingCompany company;
  {
    ClearingCompany::Seeder s(company);
    for (const char* bank : {"TDBANK", "USBANK"}) {
      s.Insert("QM0043", {{"REGTYPE", "1"}, {"REFERENCE", bank}, {"BANKCODE", bank}});
      s.Insert("QM0053", {{"BANKCODE", bank}, {"UNIQUIFIER", "1"}});
    }
  }
  company.Sql("UPDATE \"QMBANK\" SET \"SWPWACTIVE\" = 1 WHERE TRIM(\"BANKCODE\", ' ') = 'TDBANK'");
  company.Sql("UPDATE \"QMBANK\" SET \"SWPWACTIVE\" = 0 WHERE TRIM(\"BANKCODE\", ' ') = 'USBANK'");
  company.Sql("DELETE FROM \"QMBNKSEC\" WHERE TRIM(\"USERID\", ' ') = 'CLERK'");
  struct Case {
    const char* user;
    int command;
    const char* table;
    std::vector<std::string> marked;
  };
  const Case cases[] = {
      {"CLERK", 8, "QMREGR", {"USBANK"}},
      {"CLERK", 9, "QMRTRV", {"USBANK"}},
      {"ADMIN", 8, "QMREGR", {"TDBANK", "USBANK"}},
      {"ADMIN", 9, "QMRTRV", {"TDBANK", "USBANK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.command));
    const std::string table = c.table;
    company.Sql("UPDATE \"" + table + "\" SET \"SWPRINTED\" = 0, \"DATEPRINT\" = 0");
    ASSERT_TRUE(Done(Command(company, c.command,
                             {{"BANKFROM", ""}, {"BANKTO", "USBANK"}, {"CLEARREG", "1"}}, c.user)));
    EXPECT_EQ(company.Texts("SELECT TRIM(\"BANKCODE\", ' ') FROM \"" + table + "\"" +
                            " WHERE \"SWPRINTED\" = 1 AND \"DATEPRINT\" = 20260302 ORDER BY 1"),
              c.marked);
  }
}

// ---- Locks (commands 10 to 15) ----

// Another process running commands of one QM0092 with `puts`: the first at
// once, each later one when the test calls Next(); Done() waits for the
// command run last and answers whether it succeeded. The process ends (its
// locks with it) when the object goes.
class OtherProcess {
 public:
  OtherProcess(const ClearingCompany& company, const Puts& puts, std::vector<int> commands) {
    if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ != 0) {
      ::close(ready_[1]);
      ::close(release_[0]);
      ready_[1] = release_[0] = -1;
      return;
    }
    ::close(ready_[0]);
    ::close(release_[1]);
    {
      auto on = company.SignOn();
      host::client::View v;
      bool opened = on->client.Open("QM0092", &v).ok();
      for (const auto& [field, text] : puts) opened = opened && v.Put(field, text).ok();
      for (std::size_t i = 0; i < commands.size(); ++i) {
        const char done = opened && v.Put("PROCESSCMD", std::to_string(commands[i])).ok() &&
                                  v.Run(QM_OP_PROCESS).ok()
                              ? '1'
                              : '0';
        (void)!::write(ready_[1], &done, 1);
        char go = 0;
        (void)!::read(release_[0], &go, 1);
      }
      v.Close();
    }
    ::_exit(0);
  }
  ~OtherProcess() {
    if (child_ > 0) {
      ::close(release_[1]);
      int status = 0;
      ::waitpid(child_, &status, 0);
    }
    for (int fd : {ready_[0], ready_[1], release_[0]})
      if (fd >= 0) ::close(fd);
  }
  bool Done() {
    char done = 0;
    return ::read(ready_[0], &done, 1) == 1 && done == '1';
  }
  void Next() { (void)!::write(release_[1], "x", 1); }

 private:
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t child_ = -1;
};

// Command 10 holds a bank for its session: another process's command 10
// on the same bank answers 1000 (the bank in use by another user) until the
// holder's command 11.
TEST(ClearingLocks, ABankIsHeldByOneProcessAtATime) {
  const ClearingCompany company;
  const Puts bank{{"BANKCODE", "TDBANK"}};
  OtherProcess other(company, bank, {10, 11});
  ASSERT_TRUE(other.Done());
  const auto refused = Command(company, 10, bank);
  EXPECT_EQ(refused.status, 1000);
  EXPECT_TRUE(Posted(refused, 38385)) << "the bank in use by another user";
  EXPECT_TRUE(Done(Command(company, 10, {{"BANKCODE", "USBANK"}})));
  other.Next();
  ASSERT_TRUE(other.Done());
  EXPECT_TRUE(Done(Command(company, 10, bank)));
}

// "QMCLRE" and "QMPOST" held by another process (its clearing, or its
// posting): command 12 or 14 is refused with the message naming the run that
// holds the lock, and taken once the other process has let it go.
TEST(ClearingLocks, ALockHeldByAnotherProcessNamesTheRunHoldingIt) {
  const ClearingCompany company;
  struct Case {
    int take;
    std::int32_t message;
  };
  for (const Case c : {Case{12, 35870}, Case{14, 35871}}) {
    SCOPED_TRACE(c.take);
    {
      OtherProcess other(company, {}, {c.take});
      ASSERT_TRUE(other.Done());
      const auto refused = Command(company, c.take, {});
      EXPECT_EQ(refused.status, 1000);
      EXPECT_TRUE(Posted(refused, c.message));
    }
    EXPECT_TRUE(Done(Command(company, c.take, {})));
  }
}

// "QMCLRE" and "QMPOST": a session that does not hold the lock cannot give
// it back (1000), and the holder keeps it.
TEST(ClearingLocks, OnlyTheHolderGivesALockBack) {
  const ClearingCompany company;
  for (const auto& [take, give] : {std::pair{12, 13}, std::pair{14, 15}}) {
    SCOPED_TRACE(take);
    auto holder = company.SignOn(), other = company.SignOn();
    host::client::View h, o;
    ASSERT_TRUE(Done(holder->client.Open("QM0092", &h)));
    ASSERT_TRUE(Done(other->client.Open("QM0092", &o)));
    const auto run = [](host::client::View& v, int command) {
      EXPECT_TRUE(v.Put("PROCESSCMD", std::to_string(command)).ok());
      return v.Run(QM_OP_PROCESS).status;
    };
    EXPECT_EQ(run(h, take), 0);
    EXPECT_EQ(run(o, give), 1000);
    EXPECT_EQ(run(o, take), 1000) << "the holder keeps it";
    EXPECT_EQ(run(h, give), 0);
    EXPECT_EQ(run(o, take), 0);
    EXPECT_EQ(run(o, give), 0);
    h.Close();
    o.Close();
  }
}

// An unknown bank is refused with 37363, a bank the user's security does
// not allow with 37364 (USBANK's security on, the clerk without a row for
// it); either way the record keeps its bank.
TEST(ClearingBanks, AnUnknownOrForbiddenBankIsRefusedAndTheBankKept) {
  struct Case {
    const char* user;
    const char* code;
    int message;
  };
  const ClearingCompany company;
  company.Sql("UPDATE \"QMBANK\" SET \"SWPWACTIVE\" = 1 WHERE TRIM(\"BANKCODE\", ' ') = 'USBANK'");
  for (const Case& c : {Case{"ADMIN", "NO\"BANK", 37363}, Case{"CLERK", "USBANK", 37364}}) {
    SCOPED_TRACE(c.user);
    auto on = company.SignOn(c.user);
    host::client::View v;
    ASSERT_TRUE(Done(on->client.Open("QM0092", &v)));
    ASSERT_TRUE(Done(v.Put("BANKCODE", "TDBANK")));
    std::string name;
    ASSERT_TRUE(Done(v.Get("BANKNAME", &name)));
    EXPECT_FALSE(name.empty());
    for (const char* field : {"BANKCODE", "BANKFROM", "BANKTO"}) {
      SCOPED_TRACE(field);
      ASSERT_TRUE(Done(v.Put(field, "TDBANK")));
      const auto refused = v.Put(field, c.code);
      EXPECT_FALSE(refused.ok());
      EXPECT_TRUE(Posted(refused, c.message));
      std::string kept;
      ASSERT_TRUE(Done(v.Get(field, &kept)));
      EXPECT_EQ(kept, "TDBANK");
    }
    v.Close();
  }
}

}  // namespace
}  // namespace qm::transactions::clearing_cases
