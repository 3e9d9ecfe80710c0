// The reversal views (QM0054, QM0072) and the reversal register (QM0044) as
// callers drive them, on a sample company whose transactions were posted by
// reversal/posted.qms: loads, marking and the checks of puts; the reversal
// post of a single transaction, of receipts of a deposit and of a range;
// the refusals that leave everything as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/table.h"
#include "host/db/cursor.h"
#include "host/meter/scripted_meter.h"
#include "host/services/lock_table.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "outcomes.h"
#include "sample_company.h"

namespace qm::transactions {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

constexpr const char* kDated = " --date 2026-03-02";

// The work table as companies made before the rows carried their own
// reversal date, reason and fiscal period hold it.
host::db::TableDef OlderWorkTable() {
  using host::core::FieldType;
  host::db::TableDef def{"QMTRANR", 532, {}, {{0, {0, 1, 2, 3}}}};
  int offset = 0;
  const auto add = [&](const char* name, int size, FieldType type, int decimals = 0) {
    def.fields.push_back({name, offset, size, type, decimals});
    offset += size;
  };
  add("BANKCODE", 12, FieldType::kText), add("REFERENCE", 12, FieldType::kText);
  add("UNIQUIFIER", 4, FieldType::kInt32), add("COUNTER", 4, FieldType::kInt32);
  add("AUDTDATE", 5, FieldType::kDate), add("AUDTTIME", 5, FieldType::kTime);
  add("AUDTUSER", 8, FieldType::kText), add("AUDTORG", 6, FieldType::kText);
  add("DETAILNO", 10, FieldType::kText), add("EDESC", 60, FieldType::kText);
  add("EDATE", 5, FieldType::kDate), add("RCPTNO", 12, FieldType::kText);
  add("RCPTENTRY", 5, FieldType::kText), add("CUSTCHQNO", 24, FieldType::kText);
  add("SWREV", 2, FieldType::kInt16);
  for (const char* amount : {"BANKAMOUNT", "FUNCAMOUNT", "SRCEAMOUNT", "MISCAMOUNT", "TOTTAX"})
    add(amount, 10, FieldType::kDecimal, 3);
  add("SRCECURN", 3, FieldType::kText), add("MISCCODE", 12, FieldType::kText);
  add("MISCNAME", 60, FieldType::kText), add("COMMENTS", 120, FieldType::kText);
  add("SRCECODE", 4, FieldType::kText), add("INTERTYPE", 2, FieldType::kInt16);
  add("ACCTID", 45, FieldType::kText), add("TEXTDESC", 60, FieldType::kText);
  add("SWBTCHSRCE", 2, FieldType::kInt16);
  return def;
}

// The sample company set up and its transactions posted, in a private
// directory, dated 2 March 2026; its reversal work tables new, or the
// older one of QM0054 holding a row.
class PostedCompany {
 public:
  explicit PostedCompany(bool older_work_table = false) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    // Made once per build, then copied.
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "reversal-posted", Make,
        {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample",
         std::string(QM_TRANSACTIONS_SCRIPTS) + "/reversal"});
    std::string error;
    EXPECT_EQ(copy(path_, &error), 0) << error;
    if (older_work_table) MakeOlderWorkTable();
  }
  // The company at `path`: the sample company set up, then
  // reversal/posted.qms run on it.
  static host::Status Make(const std::string& path, std::string* error) {
    host::Status made = testing::SampleCompany::Make(path, error);
    if (made != 0) return made;
    const auto run = Shell(ShellQuote(QM_PROGRAM) + " run " +
                           ShellQuote(std::string(QM_TRANSACTIONS_SCRIPTS) + "/reversal/posted.qms") +
                           " --company " + ShellQuote(path) + kDated + " --user ADMIN");
    if (run.exit == 0) return 0;
    *error = run.output;
    return host::status::kHostFailure;
  }
  void MakeOlderWorkTable() const {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(path_, &db), 0);
    const host::db::TableDef def = OlderWorkTable();
    ASSERT_EQ(db->DropTable(def.name), 0);
    ASSERT_EQ(db->CreateTable(def), 0);
    std::unique_ptr<host::db::Table> t;
    ASSERT_EQ(db->OpenTable(def, &t), 0);
    // Texts blank, numbers and dates zero: a row of bank OLDBANK.
    std::vector<std::uint8_t> row(532, 0);
    for (const host::db::FieldDef& f : def.fields)
      if (f.type == host::core::FieldType::kText) std::memset(row.data() + f.offset, ' ', f.size);
    std::memcpy(row.data(), "OLDBANK", 7);
    ASSERT_EQ(db->Begin(), 0);
    host::db::Cursor c(*t);
    ASSERT_EQ(c.Insert(row.data()), 0);
    ASSERT_EQ(db->Commit(), 0);
  }
  const std::string& path() const { return path_; }

  void RunFile(const std::string& script, const std::string& user = "ADMIN") const {
    const auto run = Shell(qm_ + " run " + ShellQuote(script) + " --company " +
                           ShellQuote(path_) + kDated + " --user " + user);
    EXPECT_EQ(run.exit, 0) << script << " as " << user << "\n" << run.output;
  }
  // Runs `text` as a view script.
  void Run(const std::string& text, const std::string& user = "ADMIN") const {
    const std::string file = (dir_ / "step.qms").string();
    { std::ofstream(file) << text; }
    RunFile(file, user);
  }
  std::string Log() const {
    return Shell(qm_ + " log --company " + ShellQuote(path_)).output;
  }
  std::string Text(const std::string& sql, const std::vector<host::db::SqlValue>& params = {}) const {
    return testing::TextOn(path_, sql, params);
  }
  std::int64_t Count(const std::string& sql,
                     const std::vector<host::db::SqlValue>& params = {}) const {
    return testing::CountOn(path_, sql, params);
  }
  // Runs `sql` on the company file itself (what no view would do).
  void Sql(const std::string& sql, const std::vector<host::db::SqlValue>& params = {}) const {
    testing::RunSql(path_, sql, params);
  }

 private:
  host::testing::TempDir dir_{"qm-reversal"};
  std::string qm_ = ShellQuote(QM_PROGRAM);
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

// `user` signed on to the company at `path` on 2 March 2026, with progress
// meters.
std::unique_ptr<host::testing::SignedOn> SignOnDated(const std::string& path,
                                                     const std::string& user) {
  return host::testing::SignOnTo(
      path, user, true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()),
      host::core::Date{20260302});
}

using outcomes::Done;
using outcomes::Posted;

// A user signed on with progress meters, and a reversal view.
struct Reversal {
  Reversal(const std::string& path, const std::string& user = "ADMIN",
           const char* roto_id = "QM0054")
      : on(SignOnDated(path, user)), roto(roto_id) {
    opened = on->client.Open(roto_id, &view);
  }
  std::string Get(const char* field) {
    std::string text;
    view.Get(field, &text);
    return text;
  }
  host::client::Outcome Put(const char* field, const std::string& value) {
    return view.Put(field, value);
  }
  host::client::Outcome Command(int command) {
    view.Put("PROCESSCMD", std::to_string(command));
    return view.Run(QM_OP_PROCESS);
  }
  // Loads the transaction of TDBANK named by its stored reference.
  host::client::Outcome Load(const std::string& reference, const std::string& uniquifier) {
    view.Put("BANKCODE", "TDBANK");
    view.Put("REFERENCE", reference);
    view.Put("UNIQUIFIER", uniquifier);
    return Command(1);
  }
  // Loads the range of TDBANK's references from `from` to `to` dated in
  // March 2026 and marks every row it can (command 2).
  bool LoadAndMarkRange(const std::string& from, const std::string& to) {
    view.Put("REFFROM", from);
    view.Put("REFTO", to);
    view.Put("DATEFM", "2026-03-01");
    view.Put("DATETO", "2026-03-31");
    view.Put("SWRANGE", "1");
    return Done(Load(from, "0")) && Done(Command(2));
  }
  // The work rows of TDBANK: "REFERENCE/SWREV" each, in key order.
  std::vector<std::string> Rows(const std::string& filter = "BANKCODE = \"TDBANK\"") {
    host::client::View rows;
    std::vector<std::string> out;
    if (!Done(on->client.Open(roto, &rows)) || !Done(rows.Browse(filter, true))) return out;
    while (rows.Run(QM_OP_FETCH).status == 0) {
      std::string reference, state;
      rows.Get("REFERENCE", &reference);
      rows.Get("SWREV", &state);
      out.push_back(reference + "/" + state);
    }
    return out;
  }

  std::unique_ptr<host::testing::SignedOn> on;
  const char* roto;
  host::client::View view;
  host::client::Outcome opened;
};

// The uniquifier of TDBANK's transaction with the stored reference.
std::string UniquifierOf(const std::string& path, const std::string& reference) {
  auto on = SignOnDated(path, "ADMIN");
  host::client::View t;
  std::string u;
  if (Done(on->client.Open("QM0018", &t)) &&
      Done(t.Browse("BANKCODE = \"TDBANK\" AND REFERENCE = \"" + reference + "\"", true)) &&
      t.Run(QM_OP_FETCH).status == 0)
    t.Get("UNIQUIFIER", &u);
  return u;
}
// The stored reference of the deposit that batch `batch` posted.
std::string DepositReference(const std::string& path, const std::string& batch) {
  auto on = SignOnDated(path, "ADMIN");
  host::client::View t;
  std::string reference;
  if (Done(on->client.Open("QM0018", &t)) &&
      Done(t.Browse("SWDEPBTCH = 1 AND BATCHID = \"" + batch + "\"", true)) &&
      t.Run(QM_OP_FETCH).status == 0)
    t.Get("REFERENCE", &reference);
  return reference;
}

// A single transaction loads no row; its first line fills the record; a
// later transaction date is the default reversal date.
TEST(ReversalLoad, ASingleTransactionWritesNoRow) {
  const PostedCompany company;
  Reversal r(company.path());
  ASSERT_TRUE(Done(r.opened));
  EXPECT_EQ(r.Get("REVDATE"), "2026-03-02");
  ASSERT_TRUE(Done(r.Load("        R100", UniquifierOf(company.path(), "        R100"))));
  EXPECT_EQ(r.Get("SLCTDREF"), "        R100");
  EXPECT_EQ(r.Get("TOTAMOUNT"), "100.000");
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
  EXPECT_EQ(r.Get("REVDATE"), "2026-03-02");
  EXPECT_TRUE(r.Rows().empty());
  EXPECT_TRUE(Done(r.Command(2)));
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
  ASSERT_TRUE(Done(r.Load("        R300", UniquifierOf(company.path(), "        R300"))));
  EXPECT_EQ(r.Get("REVDATE"), "2026-03-20");
  EXPECT_EQ(r.Get("REVFISCPER"), "03");
}

// The checks of puts: each refused value leaves the field as it was.
TEST(ReversalLoad, PutsOutsideTheRulesAreRefused) {
  const PostedCompany company;
  struct Case {
    const char* field;
    const char* value;
    std::int32_t message;
    bool accepted;
    const char* rule;  // the company's locked-period rule put first, or null
  };
  const Case kCases[] = {
      {"REVDATE", "2026-03-01", 38205, false, nullptr},   // before the transaction
      {"REVDATE", "2026-04-02", 38206, false, nullptr},   // after the bank's period
      {"REVDATE", "2026-03-25", 0, true, nullptr},
      {"REASON", " ", 38202, false, nullptr},
      {"REVFISCPER", "03", 38204, true, "1"},
      {"REVFISCPER", "03", 38204, false, "2"},
      {"REVFISCPER", "03", 0, true, "0"},
  };
  company.Sql("INSERT INTO host_period_locks VALUES (2026, 3, 'QM')");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    if (c.rule) company.Sql(std::string("UPDATE host_company SET locked_period_action = ") + c.rule);
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R300", UniquifierOf(company.path(), "        R300"))));
    r.Put("REVFISCPER", "");
    const std::string before = r.Get(c.field);
    const auto put = r.Put(c.field, c.value);
    EXPECT_EQ(put.ok(), c.accepted);
    if (c.message != 0) EXPECT_TRUE(Posted(put, c.message));
    if (!c.accepted) EXPECT_EQ(r.Get(c.field), before);
  }
}

// References holding a quote and a backslash match only themselves, in the
// single load and in a range, and are stored as they are.
TEST(ReversalLoad, AQuotedReferenceMatchesAndIsStoredUnchanged) {
  const PostedCompany company;
  const std::string quoted = "        Q\"1\\";
  Reversal r(company.path());
  ASSERT_TRUE(Done(r.Load(quoted, UniquifierOf(company.path(), "        Q\\\"1\\\\"))));
  EXPECT_EQ(r.Get("SLCTDREF"), quoted);
  r.Put("REFFROM", quoted);
  r.Put("REFTO", quoted);
  r.Put("SWRANGE", "1");
  ASSERT_TRUE(Done(r.Command(1)));
  EXPECT_EQ(r.Rows(), std::vector<std::string>{quoted + "/0"});
}

// A deposit loads a row per receipt; commands 2 and 3 mark and unmark the
// open ones; one marked row fills the selected fields, a second leaves them.
TEST(ReversalLoad, DepositReceiptsAreRowsToMark) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  Reversal r(company.path());
  ASSERT_TRUE(Done(r.Load(deposit, UniquifierOf(company.path(), deposit))));
  EXPECT_EQ(r.Rows().size(), 3u);
  EXPECT_EQ(r.Get("SWSHOWMISC"), "1");
  EXPECT_EQ(r.Get("HTYPE"), "1");
  ASSERT_TRUE(Done(r.Command(2)));
  EXPECT_EQ(r.Get("NOENTRIES"), "3");
  EXPECT_EQ(r.Get("TOTREV"), "60.000");
  ASSERT_TRUE(Done(r.Command(3)));
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
  EXPECT_EQ(r.Get("TOTREV"), "0.000");
  EXPECT_EQ(r.Get("SLCTDREF"), "");
  // Marked row by row through the rows themselves.
  r.view.Put("COUNTER", "1");
  ASSERT_TRUE(Done(r.view.Run(QM_OP_READ)));
  ASSERT_TRUE(Done(r.Put("SWREV", "1")));
  ASSERT_TRUE(Done(r.view.Run(QM_OP_UPDATE)));
  EXPECT_EQ(r.Get("NOENTRIES"), "1");
  EXPECT_EQ(r.Get("SLCTDRCPT"), "          C1");
  r.view.Put("COUNTER", "2");
  ASSERT_TRUE(Done(r.view.Run(QM_OP_READ)));
  ASSERT_TRUE(Done(r.Put("SWREV", "1")));
  EXPECT_EQ(r.Get("NOENTRIES"), "2");
  EXPECT_EQ(r.Get("TOTREV"), "30.000");
  EXPECT_EQ(r.Get("SLCTDRCPT"), "          C1");
}

// A reversed line: the single post reverses the whole transaction once;
// again, with every line reversed, it answers 1000 and writes nothing.
TEST(ReversalPost, ASingleTransactionIsReversedOnce) {
  const PostedCompany company;
  const std::string u = UniquifierOf(company.path(), "        R100");
  const std::int64_t transactions = company.Count("SELECT COUNT(*) FROM \"QMTRHD\"");
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R100", u)));
    r.Put("REASON", "Cheque returned");
    const auto post = r.Command(4);
    ASSERT_TRUE(Done(post)) << host::client::OutcomeLines(post).size();
    // The number of entries reversed.
    EXPECT_EQ(r.Get("NOENTRIES"), "1");
  }
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRHD\""), transactions + 1);
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u), 3);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"UNIQUIFIER\" = " + u +
                          " AND \"SWREVERSED\" = 1"),
            2);
  // Linked: the reversed header and its lines name the transaction that
  // reverses them.
  const std::int64_t by = company.Count("SELECT \"REVUNIQ\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u);
  EXPECT_GT(by, 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"UNIQUIFIER\" = " + u +
                          " AND \"REVUNIQ\" = " + std::to_string(by)),
            2);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4"), 1);
  // The reversal batch's details name the transaction they created.
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBTDT\" WHERE \"REVUNIQ\" = " + u +
                          " AND \"NEWREVUNIQ\" = " + std::to_string(by)),
            2);
  const std::int64_t batches = company.Count("SELECT COUNT(*) FROM \"QMBCTL\"");
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R100", u)));
    r.Put("REASON", "Again");
    EXPECT_EQ(r.Command(4).status, 1000);
  }
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), batches);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRHD\""), transactions + 1);
}

// A range of single transactions (R100 with two lines, R200): each reversed
// header and line names the transaction that reverses it, whose line names
// it back, and each pair of transactions is its own.
TEST(ReversalPost, ARangeOfSingleTransactionsLinksEachToItsReversal) {
  const PostedCompany company;
  const std::string originals = "(" + UniquifierOf(company.path(), "        R100") + ", " +
                                UniquifierOf(company.path(), "        R200") + ")";
  {
    Reversal r(company.path());
    ASSERT_TRUE(r.LoadAndMarkRange("        R100", "        R200"));
    r.Put("REASON", "Range");
    ASSERT_TRUE(Done(r.Command(4))) << company.Log();
    EXPECT_EQ(r.Get("NOENTRIES"), "2");
  }
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" o WHERE o.\"UNIQUIFIER\" IN " +
                          originals + " AND o.\"SWREVERSED\" = 1 AND EXISTS (SELECT 1 FROM "
                          "\"QMTRDT\" n WHERE n.\"UNIQUIFIER\" = o.\"REVUNIQ\" AND n.\"REVUNIQ\" = "
                          "o.\"UNIQUIFIER\" AND n.\"RVDETAILNO\" = o.\"DETAILNO\")"),
            3);
  EXPECT_EQ(company.Count("SELECT COUNT(DISTINCT o.\"REVUNIQ\") FROM \"QMTRHD\" o WHERE "
                          "o.\"UNIQUIFIER\" IN " + originals + " AND o.\"RECONCILED\" = 3 AND "
                          "NOT EXISTS (SELECT 1 FROM \"QMTRDT\" n WHERE n.\"UNIQUIFIER\" = "
                          "o.\"REVUNIQ\" AND n.\"REVUNIQ\" != o.\"UNIQUIFIER\") AND EXISTS (SELECT "
                          "1 FROM \"QMTRDT\" n WHERE n.\"UNIQUIFIER\" = o.\"REVUNIQ\")"),
            2);
}

// Nothing to reverse (a deposit or a range loaded with no row marked, a
// transaction whose lines are all reversed): refused with 38242 before
// anything is written: no batch, no batch number, no posting sequence.
TEST(ReversalPost, NothingToReverseIsRefusedAndWritesNothing) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  const std::string d = UniquifierOf(company.path(), deposit);
  const std::string single = UniquifierOf(company.path(), "        R100");
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R100", single)));
    r.Put("REASON", "First");
    ASSERT_TRUE(Done(r.Command(4)));
  }
  const std::string numbers = "SELECT COUNT(*) * 1000000 + (SELECT \"NBTCHNUM\" * 1000 + \"NPSTSEQN\""
                              " FROM \"QMOPTIO\") FROM \"QMBCTL\"";
  const std::int64_t before = company.Count(numbers);
  const std::function<bool(Reversal&)> loads[] = {
      [&](Reversal& r) { return Done(r.Load(deposit, d)); },
      [&](Reversal& r) {
        r.view.Put("REFFROM", "        R100");
        r.view.Put("REFTO", "        R200");
        r.view.Put("DATEFM", "2026-03-01");
        r.view.Put("DATETO", "2026-03-31");
        r.view.Put("SWRANGE", "1");
        return Done(r.Load("        R100", "0"));
      },
      [&](Reversal& r) { return Done(r.Load("        R100", single)); }};
  for (const auto& load : loads) {
    Reversal r(company.path());
    ASSERT_TRUE(load(r));
    r.Put("REASON", "Nothing marked");
    const auto refused = r.Command(4);
    EXPECT_EQ(refused.status, 1000);
    EXPECT_TRUE(Posted(refused, 38242));
    EXPECT_EQ(company.Count(numbers), before);
  }
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"UNIQUIFIER\" = " + d +
                          " AND \"SWREVERSED\" = 1"),
            0);
}

// A script that posts batch `batch` of one transaction of one line
// (source code RC, account 4000) with the batch puts `batch_puts` and the
// header puts `header_puts`.
std::string OneLineBatch(const std::string& batch, const std::string& batch_puts,
                         const std::string& header_puts, const std::string& amount) {
  return "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
         "compose d h - - -\nput c BATCHID 000000\ninit c\n" + batch_puts +
         "update c\nexpect 0\ninit h\n" + header_puts +
         "init d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " + amount +
         "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\nput c SWTOPOST 1\n"
         "update c\nexpect 0\nopen p QM0095\nput p BATCHIDFR " + batch +
         "\nput p BATCHIDTO " + batch + "\nprocess p\nexpect 0\n";
}

// A transaction of a bank other than the user's default bank (TDBANK) is
// reversed through a batch of its own bank, and the reversal is posted there.
TEST(ReversalPost, TheReversalBatchTakesTheTransactionsBank) {
  const PostedCompany company;
  company.Run(OneLineBatch("000004", "put c BANKCODE USBANK\n",
                           "put h REFERENCE U100\nput h TEXTDESC \"Returned\"\n", "25"));
  const std::string us = " FROM \"QMTRHD\" WHERE \"BANKCODE\" = ?";
  const std::vector<host::db::SqlValue> usbank = {testing::Code("USBANK", 12)};
  ASSERT_EQ(company.Count("SELECT COUNT(*)" + us, usbank), 1);
  const std::string u = std::to_string(company.Count("SELECT \"UNIQUIFIER\"" + us, usbank));
  {
    Reversal r(company.path());
    r.Put("BANKCODE", "USBANK");
    r.Put("REFERENCE", "        U100");
    r.Put("UNIQUIFIER", u);
    ASSERT_TRUE(Done(r.Command(1)));
    r.Put("REASON", "Cheque returned");
    ASSERT_TRUE(Done(r.Command(4)));
  }
  EXPECT_EQ(company.Text("SELECT TRIM(\"BANKCODE\", ' ') FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4"), "USBANK");
  EXPECT_EQ(company.Count("SELECT COUNT(*)" + us, usbank), 2);
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u +
                          " AND \"BANKCODE\" = ?", usbank),
            3);
}

// One receipt of three: one entry, the deposit keeps its status; the other
// two later: status 3. A deposit reversed whole then loads only reversed
// rows, which command 2 leaves.
TEST(ReversalPost, ReceiptsOfADepositAreReversedAsMarked) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  const std::string u = UniquifierOf(company.path(), deposit);
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load(deposit, u)));
    r.view.Put("COUNTER", "2");
    ASSERT_TRUE(Done(r.view.Run(QM_OP_READ)));
    ASSERT_TRUE(Done(r.Put("SWREV", "1")));
    ASSERT_TRUE(Done(r.view.Run(QM_OP_UPDATE)));
    r.Put("REASON", "Bounced");
    ASSERT_TRUE(Done(r.Command(4)));
  }
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u), 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"UNIQUIFIER\" = " + u +
                          " AND \"SWREVERSED\" = 1"),
            1);
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load(deposit, u)));
    EXPECT_EQ(r.Rows(), (std::vector<std::string>{deposit + "/0", deposit + "/2", deposit + "/0"}));
    ASSERT_TRUE(Done(r.Command(2)));
    EXPECT_EQ(r.Get("NOENTRIES"), "2");
    r.Put("REASON", "Bounced");
    ASSERT_TRUE(Done(r.Command(4)));
  }
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u), 3);
  Reversal r(company.path());
  ASSERT_TRUE(Done(r.Load(deposit, u)));
  EXPECT_EQ(r.Rows(), (std::vector<std::string>{deposit + "/2", deposit + "/2", deposit + "/2"}));
  ASSERT_TRUE(Done(r.Command(2)));
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
}

// The batch of a deposit's reversal, by the receipts marked: printed as a
// deposit with the original's number, or for a single-reference deposit its
// batch number (the batch control's prefix "SR"); the bank's reconciled balance moved only when receipts are
// left ("SINGLEREF/DEPNO/DEPPREF/BALBANK").
TEST(ReversalPost, ADepositsReversalBatchAndTheBankBalance) {
  struct Case {
    const char* name;
    std::vector<const char*> marked;  // the rows' counters; empty: command 2
    bool single_reference;            // the deposit's lines of HTYPE 2
    const char* batch;
  };
  const Case kCases[] = {
      {"one receipt of three", {"2"}, false, "0/000000000001/DA/-20000"},
      {"every receipt", {}, false, "0/000000000001/DA/0"},
      {"a single-reference deposit", {"2"}, true, "1/000002/SR/-20000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PostedCompany company;
    const std::string deposit = DepositReference(company.path(), "000002");
    const std::string u = UniquifierOf(company.path(), deposit);
    if (c.single_reference) company.Sql("UPDATE \"QMTRDT\" SET \"HTYPE\" = 2 WHERE \"UNIQUIFIER\" = " + u);
    {
      Reversal r(company.path());
      ASSERT_TRUE(Done(r.Load(deposit, u)));
      if (c.marked.empty()) {
        ASSERT_TRUE(Done(r.Command(2)));
      }
      for (const char* counter : c.marked) {
        r.view.Put("COUNTER", counter);
        ASSERT_TRUE(Done(r.view.Run(QM_OP_READ)));
        ASSERT_TRUE(Done(r.Put("SWREV", "1")));
        ASSERT_TRUE(Done(r.view.Run(QM_OP_UPDATE)));
      }
      r.Put("REASON", "Bounced");
      ASSERT_TRUE(Done(r.Command(4))) << company.Log();
    }
    const std::string of = " FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4";
    EXPECT_EQ(std::to_string(company.Count("SELECT \"SINGLEREF\"" + of)) + "/" +
                  company.Text("SELECT TRIM(\"DEPNO\", ' ')" + of) + "/" +
                  company.Text("SELECT TRIM(\"DEPPREF\", ' ')" + of) + "/" +
                  std::to_string(company.Count(
                      "SELECT \"BALBANK\" FROM \"QMBANK\" WHERE \"BANKCODE\" = ?",
                      {testing::Code("TDBANK", 12)})),
              c.batch);
  }
}

// The range of single transactions from R100 and two deposits loaded,
// marked and reversed in `company`.
void ReverseTheRange(const PostedCompany& company) {
  Reversal r(company.path());
  ASSERT_TRUE(r.LoadAndMarkRange("        R100", "DB0000000002"));
  r.Put("REASON", "Range");
  ASSERT_TRUE(Done(r.Command(4))) << company.Log();
}

// The counters and totals of each reversal batch of a range of single
// transactions and two deposits agree with the entries written into it:
// the rows are written once per batch, with what every entry rolled in.
TEST(ReversalPost, EachReversalBatchHoldsItsEntriesCountsAndTotals) {
  const PostedCompany company;
  ReverseTheRange(company);
  const std::string entries = " FROM \"QMBTHD\" e WHERE e.\"BATCHID\" = b.\"BATCHID\"";
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\" b WHERE \"ENTRYTYPE\" = 4"), 2);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\" b WHERE \"ENTRYTYPE\" = 4 AND ("
                          "\"CNTENTRY\" != (SELECT COUNT(*)" + entries + ") OR "
                          "\"NEXTENTRY\" != \"CNTENTRY\" + 1 OR "
                          "\"TOTDEBIT\" != (SELECT COALESCE(SUM(\"TOTAMOUNT\"), 0)" + entries +
                          " AND \"TOTAMOUNT\" > 0) OR "
                          "\"TOTCREDIT\" != (SELECT COALESCE(-SUM(\"TOTAMOUNT\"), 0)" + entries +
                          " AND \"TOTAMOUNT\" < 0))"),
            0);
  EXPECT_GT(company.Count("SELECT SUM(\"TOTDEBIT\" + \"TOTCREDIT\") FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4"), 0);
}

// A range of single transactions and two deposits: the singles and the
// first deposit in one batch, the second deposit in the next, both posted
// by the one posting run ("BATCHID/STATUS/CNTENTRY/DEPPREF").
TEST(ReversalPost, ARangeWithTwoDepositsPostsTwoBatches) {
  const PostedCompany company;
  Reversal r(company.path());
  ASSERT_TRUE(r.LoadAndMarkRange("        R100", "DB0000000002"));
  EXPECT_EQ(r.Get("NOENTRIES"), "5");
  r.Put("REASON", "Range");
  ASSERT_TRUE(Done(r.Command(4))) << company.Log();
  EXPECT_EQ(r.Get("NOENTRIES"), "8");
  std::vector<std::string> batches;
  for (const char* batch : {"000004", "000005"}) {
    const std::string of = " FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4 AND \"BATCHID\" = ?";
    const std::vector<host::db::SqlValue> id = {host::db::SqlBytes(batch)};
    batches.push_back(std::string(batch) + "/" +
                      std::to_string(company.Count("SELECT \"STATUS\"" + of, id)) + "/" +
                      std::to_string(company.Count("SELECT \"CNTENTRY\"" + of, id)) + "/" +
                      company.Text("SELECT TRIM(\"DEPPREF\", ' ')" + of, id));
  }
  EXPECT_EQ(batches, (std::vector<std::string>{"000004/3/6/DA", "000005/3/2/DB"}));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4"), 2);
  // Every reversed transaction of the range, the deposits included.
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRHD\" WHERE \"RECONCILED\" = 3 AND \"REVUNIQ\" > 0 AND "
                          "\"UNIQUIFIER\" IN (2, 3, 5, 6, 7)"),
            5);
}

// Each detail of the reversal batches names the transaction its posting
// made for it (NEWREVUNIQ: the new line that reverses the detail's line),
// whether that transaction is the one the reversal counted on when it
// inserted the detail (single transactions) or another (the receipts of a
// deposit share one).
TEST(ReversalPost, EachReversalDetailNamesTheTransactionItsPostingMade) {
  const PostedCompany company;
  ReverseTheRange(company);
  const std::string details =
      " FROM \"QMBTDT\" d JOIN \"QMBCTL\" c ON c.\"BATCHID\" = d.\"BATCHID\""
      " AND c.\"ENTRYTYPE\" = 4";
  const std::string made = "SELECT 1 FROM \"QMTRDT\" n WHERE n.\"UNIQUIFIER\" = d.\"NEWREVUNIQ\""
                           " AND n.\"REVUNIQ\" = d.\"REVUNIQ\" AND n.\"RVDETAILNO\" = d.\"RVDETAILNO\"";
  EXPECT_EQ(company.Count("SELECT COUNT(*)" + details), 9);
  EXPECT_EQ(company.Count("SELECT COUNT(*)" + details + " WHERE NOT EXISTS (" + made + ")"), 0);
}

// A range: reversed transactions are out of it, a deposit with a reversed
// line is shown as such (3) and never marked.
TEST(ReversalLoad, ARangeShowsOnlyWhatCanBeReversed) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000003");
  {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load(deposit, UniquifierOf(company.path(), deposit))));
    r.view.Put("COUNTER", "1");
    ASSERT_TRUE(Done(r.view.Run(QM_OP_READ)));
    ASSERT_TRUE(Done(r.Put("SWREV", "1")));
    ASSERT_TRUE(Done(r.view.Run(QM_OP_UPDATE)));
    r.Put("REASON", "Bounced");
    ASSERT_TRUE(Done(r.Command(4)));
  }
  const std::string u = UniquifierOf(company.path(), "        R200");
  {
    Reversal single(company.path());
    ASSERT_TRUE(Done(single.Load("        R200", u)));
    single.Put("REASON", "Posted twice");
    ASSERT_TRUE(Done(single.Command(4)));
  }
  Reversal r(company.path());
  r.Put("REFFROM", deposit);
  r.Put("REFTO", deposit);
  r.Put("DATEFM", "2026-03-01");
  r.Put("DATETO", "2026-03-31");
  r.Put("SWRANGE", "1");
  ASSERT_TRUE(Done(r.Load(deposit, "0")));
  EXPECT_EQ(r.Rows(), std::vector<std::string>{deposit + "/3"});
  ASSERT_TRUE(Done(r.Command(2)));
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
  EXPECT_EQ(r.Get("TOTREV"), "0.000");
  // Reversed transactions are reconciled (3): a range of them loads none.
  r.Put("REFFROM", "        R200");
  r.Put("REFTO", "        R200");
  ASSERT_TRUE(Done(r.Load("        R200", u)));
  EXPECT_TRUE(r.Rows().empty());
  EXPECT_EQ(r.Get("NOENTRIES"), "0");
}

// A range row by the state of R200: reconciled or held by statement
// matching loads none (NOENTRIES and TOTREV 0 after command 2); a line
// of a statement matched to it in full (SWZQSTATUS 4) may be reversed.
TEST(ReversalLoad, ARangeLeavesReconciledAndStatementHeldTransactions) {
  struct Case {
    const char* name;
    const char* set;  // the SET of R200's header
    std::size_t rows;
  };
  const Case kCases[] = {
      {"open", "\"RECONCILED\" = 0", 1},
      {"reconciled", "\"RECONCILED\" = 1", 0},
      {"held by statement matching", "\"SWPLIN\" = 1, \"SWZQSTATUS\" = 0", 0},
      {"matched in full", "\"SWPLIN\" = 1, \"SWZQSTATUS\" = 4", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PostedCompany company;
    company.Sql(std::string("UPDATE \"QMTRHD\" SET ") + c.set + " WHERE \"UNIQUIFIER\" = " +
                UniquifierOf(company.path(), "        R200"));
    Reversal r(company.path());
    ASSERT_TRUE(r.LoadAndMarkRange("        R200", "        R200"));
    EXPECT_EQ(r.Rows().size(), c.rows);
    EXPECT_EQ(r.Get("NOENTRIES"), std::to_string(c.rows));
    EXPECT_EQ(r.Get("TOTREV"), c.rows == 0 ? "0.000" : "50.000");
  }
}

// The reversal of the ledger documents in Bank Services, case by case on
// R100 made to come from an A/R receipt that Bank Services knows (serial
// 7): what each post answers, and the BK0855 records it leaves
// ("SERIAL/LINE/DOCTYPE/POSTED").
TEST(ReversalPost, LedgerDocumentsAreReversedInBankServices) {
  struct Case {
    const char* name;
    const char* line;     // BKLINENO of R100's lines
    bool cash_book_only;  // SWCBRVONLY 1
    const char* records;  // BK0855's records afterwards
  };
  const Case kCases[] = {
      {"serial, marked line number", "825229313", false, "7/1/118/1"},
      {"serial, line 0", "0", false, "7/1/118/1"},
      {"cash book only", "5", true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PostedCompany company;
    company.Run("create BK0840\ncreate BK0855\n");
    const std::string u = UniquifierOf(company.path(), "        R100");
    company.Sql(std::string("UPDATE \"QMTRDT\" SET \"INTERTYPE\" = 2, \"SERIAL\" = 7, \"BKLINENO\" = ") + c.line +
                " WHERE \"UNIQUIFIER\" = " + u);
    const std::int64_t batches = company.Count("SELECT COUNT(*) FROM \"QMBCTL\"");
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R100", u)));
    r.Put("REASON", "Ledger");
    if (c.cash_book_only) r.Put("SWCBRVONLY", "1");
    const auto post = r.Command(4);
    EXPECT_TRUE(Done(post));
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), batches + 1);
    std::string records;
    if (company.Count("SELECT COUNT(*) FROM \"BKREVS\"") > 0)
      records = std::to_string(company.Count("SELECT \"SERIAL\" FROM \"BKREVS\"")) + "/" +
                std::to_string(company.Count("SELECT \"LINE\" FROM \"BKREVS\"")) + "/" +
                std::to_string(company.Count("SELECT \"DOCTYPE\" FROM \"BKREVS\"")) + "/" +
                std::to_string(company.Count("SELECT \"POSTED\" FROM \"BKREVS\""));
    EXPECT_EQ(records, c.records);
  }
}

// The reversing detail of a transaction's first line, case by case
// ("DTLAMOUNT/SWALLOCATE/NOSUBDETL/SWMANLTX/AMTTAX1", amounts in
// thousandths), and the reversal reason the entry's payee row carries.
TEST(ReversalEntries, TheDetailFollowsTheLineAndTheTransaction) {
  const std::string first = " AND TRIM(\"DETAILNO\", ' ') = '0000000001'";
  // A transaction in USD is one of a multicurrency bank: a bank that is
  // not takes entries in the functional currency only.
  const std::string kTdbankMulticurrency =
      "UPDATE \"BKACCT\" SET \"MULTICUR\" = 1 WHERE (\"BANK\" || '') LIKE 'TDBANK%'; ";
  struct Case {
    const char* name;
    const char* reference;  // R100 (60 and 40) or T100 (80, tax group ONT)
    std::string sql;        // run on the company before the load, statement by statement;
                            // {U} the uniquifier, ? the currency USD as stored
    const char* row_reason;
    const char* detail;
    const char* url;
  };
  const Case kCases[] = {
      {"equal currencies take the source amount", "R100",
       "UPDATE \"QMTRDT\" SET \"BKAMOUNT\" = 66000 WHERE \"UNIQUIFIER\" = {U}" + first, "",
       "-60000/0/0/0/0", ""},
      {"a foreign currency takes the bank amount", "R100",
       kTdbankMulticurrency + "UPDATE \"APOPTS\" SET \"SWALLOWADJ\" = 0; "
       "UPDATE \"QMTRHD\" SET \"BT2GLCURSR\" = ? "
       "WHERE \"UNIQUIFIER\" = {U}; UPDATE \"QMTRDT\" SET \"BKAMOUNT\" = 66000 WHERE \"UNIQUIFIER\" = {U}" + first,
       "", "-66000/0/0/0/0", ""},
      {"a foreign currency, adjustments allowed, the source amount", "R100",
       kTdbankMulticurrency + "UPDATE \"QMTRHD\" SET \"BT2GLCURSR\" = ? "
       "WHERE \"UNIQUIFIER\" = {U}; "
       "UPDATE \"QMTRDT\" SET \"BKAMOUNT\" = 66000 WHERE \"UNIQUIFIER\" = {U}" + first,
       "", "-60000/0/0/0/0", ""},
      {"a tax group without line tax allocates", "T100", "", "", "-80000/1/0/0/0", ""},
      {"the same with a customer needs no sub-details", "T100",
       "UPDATE \"QMTRDT\" SET \"INTERTYPE\" = 2 WHERE \"UNIQUIFIER\" = {U}", "", "-80000/1/1/0/0", ""},
      {"no tax group, no clearing accounts, a vendor", "R100",
       "UPDATE \"QMBANK\" SET \"SWCLRACCT\" = 0; UPDATE \"QMTRDT\" SET \"INTERTYPE\" = 1 WHERE \"UNIQUIFIER\" = {U}" +
           first,
       "", "-60000/0/1/0/0", ""},
      {"manual tax is negated", "R100",
       "UPDATE \"QMTRDT\" SET \"SWMANLTX\" = 1, \"AMTTAX1\" = 5000 WHERE \"UNIQUIFIER\" = {U}" + first, "",
       "-60000/0/0/1/-5000", ""},
      {"the row's reason goes to the payee row", "R100", "", "Stop payment", "-60000/0/0/0/0",
       "Stop payment"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PostedCompany company;
    if (std::string(c.reference) == "T100")
      company.Run(OneLineBatch("000004", "", "put h REFERENCE T100\nput h TAXGROUP ONT\n", "80"));
    const std::string reference = std::string("        ") + c.reference;
    const std::string u = UniquifierOf(company.path(), reference);
    ASSERT_FALSE(u.empty());
    std::string sql = c.sql;
    for (std::size_t at; (at = sql.find("{U}")) != std::string::npos;) sql.replace(at, 3, u);
    for (std::size_t from = 0; from < sql.size();) {
      std::size_t end = sql.find("; ", from);
      if (end == std::string::npos) end = sql.size();
      const std::string statement = sql.substr(from, end - from);
      std::vector<host::db::SqlValue> currency;
      if (statement.find('?') != std::string::npos) currency.push_back(host::db::SqlBytes("USD"));
      company.Sql(statement, currency);
      from = end + 2;
    }
    {
      Reversal r(company.path());
      ASSERT_TRUE(Done(r.Load(reference, u)));
      r.Put("REASON", "Cheque returned");
      if (*c.row_reason) ASSERT_TRUE(Done(r.Put("RVREASON", c.row_reason)));
      ASSERT_TRUE(Done(r.Command(4))) << company.Log();
    }
    const std::string of =
        " FROM \"QMBTDT\" WHERE \"REVUNIQ\" = " + u + " AND \"RVDETAILNO\" = ?";
    std::string detail;
    for (const char* field : {"DTLAMOUNT", "SWALLOCATE", "NOSUBDETL", "SWMANLTX", "AMTTAX1"})
      detail += (detail.empty() ? "" : "/") +
                std::to_string(company.Count(std::string("SELECT \"") + field + "\"" + of,
                                             {host::db::SqlBytes("0000000001")}));
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(company.Text("SELECT TRIM(m.\"URLADDR\", ' ') FROM \"QMBTMS\" m JOIN \"QMBCTL\" b ON "
                           "b.\"BATCHID\" = m.\"BATCHID\" WHERE b.\"ENTRYTYPE\" = 4"),
              c.url);
  }
}

// The checks before a ledger document is reversed in Bank Services, case by
// case on R200 (50) made to come from a ledger document without a Bank
// Services serial (its line allocated, the ledger batch 1): the ledger
// batch must be posted, the Bank Services line is found by the document
// number, and a refusal anywhere (BK0855 refusing a write, a storage
// trigger standing in) leaves nothing of the reversal. The records:
// "SERIAL/LINE/DOCTYPE/SWREFUND/POSTED".
TEST(ReversalPost, LedgerDocumentsAreCheckedBeforeTheirReversal) {
  struct Case {
    const char* name;
    const char* line;     // the SET of R200's line
    const char* batch;    // the ledger batch row put, or null
    const char* remit;    // the Bank Services line's IDREMIT, or null
    const char* trigger;  // the storage trigger on BKREVS, or null
    std::int32_t message;
    const char* records;
    const char* inactive = nullptr;  // the ledger made inactive, or null
  };
  // A "?" of a SET is the customer's cheque number, bound as stored.
  const char* receipt = "\"INTERTYPE\" = 2, \"CUSTCHQNO\" = ?";
  const char* refund = "\"INTERTYPE\" = 2, \"AMOUNT\" = -50000, \"CUSTCHQNO\" = ?";
  const char* payment = "\"INTERTYPE\" = 1";
  const char* receipts = "open a AR0041\nput a CODEPYMTYP CA\n";
  const char* refunds = "open a AR0140\n";
  const char* payments = "open a AP0030\nput a PAYMTYPE PY\n";
  const Case kCases[] = {
      {"a receipt, \"000123\" found as \"123\"", receipt, "CA3", "123", nullptr, 0, "11/4/118/0/1"},
      {"a receipt batch of status 4", receipt, "CA4", "123", nullptr, 38216, ""},
      {"a receipt batch of another status", receipt, "CA1", "123", nullptr, 38217, ""},
      {"a receipt batch missing", receipt, nullptr, "123", nullptr, 38218, ""},
      {"a refund", refund, "RF3", "123", nullptr, 0, "11/4/118/1/1"},
      {"a refund batch of status 4", refund, "RF4", "123", nullptr, 38207, ""},
      {"a refund batch missing", refund, nullptr, "123", nullptr, 38209, ""},
      {"a payment", payment, "PY3", "R200", nullptr, 0, "11/4/116/0/1"},
      {"a payment batch of another status", payment, "PY1", "R200", nullptr, 38213, ""},
      {"a payment batch missing", payment, nullptr, "R200", nullptr, 38214, ""},
      {"no Bank Services line", receipt, "CA3", nullptr, nullptr, 38229, ""},
      {"BK0855 refusing the insert", receipt, "CA3", "123", "BEFORE INSERT", 0, ""},
      {"BK0855 refusing the post", receipt, "CA3", "123", "BEFORE UPDATE", 0, ""},
      {"A/R inactive: the cash book alone", receipt, "CA3", "123", nullptr, 0, "", "AR"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PostedCompany company;
    std::string script = "create BK0840\ncreate BK0855\n";
    if (c.batch != nullptr) {
      const std::string kind(c.batch, 2);
      script += kind == "CA" ? receipts : kind == "RF" ? refunds : payments;
      script += std::string("put a CNTBTCH 1\nput a BATCHSTAT ") + (c.batch + 2) +
                "\ninsert a\nexpect 0\n";
    }
    if (c.remit != nullptr)
      script += std::string("open b BK0840\nput b BANK TDBANK\nput b SERIAL 11\nput b LINE 4\n"
                            "put b TRANSTYPE 3\nput b IDREMIT ") +
                c.remit + "\nput b DATEREMIT 2026-03-02\nput b SRCEAMT 50\ninsert b\nexpect 0\n";
    company.Run(script);
    const std::string u = UniquifierOf(company.path(), "        R200");
    company.Sql("UPDATE \"QMTRHD\" SET \"ARAPBATCH\" = ? WHERE \"UNIQUIFIER\" = " + u,
                {host::db::SqlBytes("1        ")});
    std::vector<host::db::SqlValue> cheque;
    if (std::string(c.line).find('?') != std::string::npos)
      cheque.push_back(host::db::SqlBytes("000123                  "));
    company.Sql("UPDATE \"QMTRDT\" SET \"SWALLOCATE\" = 1, " + std::string(c.line) +
                    " WHERE \"UNIQUIFIER\" = " + u,
                cheque);
    if (c.trigger != nullptr)
      EXPECT_EQ(host::testing::RefuseWrites(company.path(), "refuse", "BKREVS", c.trigger), "");
    if (c.inactive != nullptr)
      company.Sql(std::string("UPDATE host_register SET active = 0 WHERE app_id = '") + c.inactive +
                  "'");
    const std::int64_t batches = company.Count("SELECT COUNT(*) FROM \"QMBCTL\"");
    const bool reversed = *c.records != 0 || c.inactive != nullptr;
    {
      Reversal r(company.path());
      ASSERT_TRUE(Done(r.Load("        R200", u)));
      r.Put("REASON", "Ledger");
      const auto post = r.Command(4);
      EXPECT_EQ(post.ok(), reversed) << company.Log();
      if (c.message != 0) {
        EXPECT_TRUE(Posted(post, c.message));
      }
    }
    if (c.trigger != nullptr)
      EXPECT_EQ(host::testing::RemoveRefusal(company.path(), "refuse", "BKREVS"), "");
    std::string records;
    if (company.Count("SELECT COUNT(*) FROM \"BKREVS\"") > 0)
      for (const char* field : {"SERIAL", "LINE", "DOCTYPE", "SWREFUND", "POSTED"})
        records += (records.empty() ? "" : "/") +
                   std::to_string(company.Count(std::string("SELECT \"") + field + "\" FROM \"BKREVS\""));
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), batches + (reversed ? 1 : 0));
    EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u),
              reversed ? 3 : 0);
  }
}

// A range of three transactions from A/R receipts that Bank Services knows
// (serials 7, 8, 9): one reversal record each, numbered in turn, all posted
// by the one Process at the end of the range ("SERIAL/ENTRYNO/POSTED").
TEST(ReversalPost, ARangeReversesEachLedgerDocumentOnce) {
  const PostedCompany company;
  company.Run("create BK0840\ncreate BK0855\n");
  int serial = 7;
  for (const char* reference : {"        R100", "        R200", "        R300"})
    company.Sql("UPDATE \"QMTRDT\" SET \"INTERTYPE\" = 2, \"SERIAL\" = " + std::to_string(serial++) +
                " WHERE \"UNIQUIFIER\" = " + UniquifierOf(company.path(), reference));
  Reversal r(company.path());
  ASSERT_TRUE(r.LoadAndMarkRange("        R100", "        R300"));
  EXPECT_EQ(r.Get("NOENTRIES"), "3");
  r.Put("REASON", "Range");
  ASSERT_TRUE(Done(r.Command(4))) << company.Log();
  std::vector<std::string> records;
  for (int s = 7; s <= 9; ++s) {
    const std::string of = " FROM \"BKREVS\" WHERE \"SERIAL\" = " + std::to_string(s);
    records.push_back(std::to_string(s) + "/" + std::to_string(company.Count("SELECT \"ENTRYNO\"" + of)) +
                      "/" + std::to_string(company.Count("SELECT \"POSTED\"" + of)));
  }
  EXPECT_EQ(records, (std::vector<std::string>{"7/1/1", "8/2/1", "9/3/1"}));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"BKREVS\""), 3);
}

// What a reversal of the transactions `us` leaves: reversal batches, their
// reversed lines, the reversed headers (status 3), and the links: reversed
// headers and lines naming the transaction that reverses them, and the
// reversal's batch details naming the transaction they created.
struct ReversalWrites {
  std::int64_t batches = -1, lines = -1, status = -1, linked_headers = -1, linked_lines = -1,
               named_details = -1;
  bool operator==(const ReversalWrites&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ReversalWrites& w) {
  return os << w.batches << " " << w.lines << " " << w.status << " " << w.linked_headers << " "
            << w.linked_lines << " " << w.named_details;
}
ReversalWrites WritesOf(const PostedCompany& company, const std::string& us) {
  const std::string of = " WHERE \"UNIQUIFIER\" IN (" + us + ")";
  return {company.Count("SELECT COUNT(*) FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 4"),
          company.Count("SELECT COUNT(*) FROM \"QMTRDT\"" + of + " AND \"SWREVERSED\" = 1"),
          company.Count("SELECT COUNT(*) FROM \"QMTRHD\"" + of + " AND \"RECONCILED\" = 3"),
          // The link names a transaction that reverses it.
          company.Count("SELECT COUNT(*) FROM \"QMTRHD\" o" + of +
                        " AND EXISTS (SELECT 1 FROM \"QMTRDT\" r WHERE r.\"UNIQUIFIER\" = o.\"REVUNIQ\""
                        " AND r.\"REVUNIQ\" = o.\"UNIQUIFIER\" AND r.\"SWREVERSED\" = 0)"),
          company.Count("SELECT COUNT(*) FROM \"QMTRDT\" o" + of +
                        " AND o.\"RVDETAILNO\" = o.\"DETAILNO\" AND EXISTS (SELECT 1 FROM \"QMTRDT\" r"
                        " WHERE r.\"UNIQUIFIER\" = o.\"REVUNIQ\" AND r.\"REVUNIQ\" = o.\"UNIQUIFIER\""
                        " AND r.\"RVDETAILNO\" = o.\"DETAILNO\" AND r.\"SWREVERSED\" = 0)"),
          company.Count("SELECT COUNT(*) FROM \"QMBTDT\" d JOIN \"QMBCTL\" c ON c.\"BATCHID\" = d.\"BATCHID\""
                        " AND c.\"ENTRYTYPE\" = 4 WHERE d.\"NEWREVUNIQ\" > 0 AND EXISTS (SELECT 1"
                        " FROM \"QMTRDT\" r WHERE r.\"UNIQUIFIER\" = d.\"NEWREVUNIQ\" AND r.\"REVUNIQ\" ="
                        " d.\"REVUNIQ\" AND r.\"RVDETAILNO\" = d.\"RVDETAILNO\")")};
}

// A reversal post killed at many of its writes: each time either nothing
// of it or all of it, links included.
TEST(ReversalPost, KilledAtAnyWriteLeavesAllOrNothing) {
  const PostedCompany company;
  const std::string& path = company.path();
  const std::string u = UniquifierOf(path, "        R100");
  const ReversalWrites none{0, 0, 0, 0, 0, 0}, all{1, 2, 1, 1, 2, 2};
  ASSERT_EQ(WritesOf(company, u), none);
  const host::testing::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const auto work = [&]() -> bool {
    Reversal r(path);
    if (!Done(r.Load("        R100", u))) return false;
    r.Put("REASON", "Killed");
    return r.Command(4).ok();
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 10);
  ASSERT_EQ(WritesOf(company, u), all);
  for (int n : host::testing::SampledOnServer(
           std::vector<int>{1, 2, 3, writes / 5, writes / 3, writes / 2, 2 * writes / 3,
                            4 * writes / 5, writes - 2, writes - 1, writes + 1},
           6)) {
    SCOPED_TRACE(n);
    snapshot.Restore();
    host::testing::RunKilledAtWrite(n, work);
    const ReversalWrites left = WritesOf(company, u);
    EXPECT_TRUE(left == none || left == all) << left;
  }
}

// What the range reversal of R100 to R200 writes: the uniquifiers of the two
// transactions, the writes before and after, and the run itself.
struct RangeReversalRun {
  explicit RangeReversalRun(const std::string& p)
      : path(p),
        us(UniquifierOf(p, "        R100") + ", " + UniquifierOf(p, "        R200")) {}
  bool operator()() const {
    Reversal r(path);
    if (!r.LoadAndMarkRange("        R100", "        R200")) return false;
    r.Put("REASON", "Killed");
    return r.Command(4).ok();
  }
  std::string path, us;
  ReversalWrites none{0, 0, 0, 0, 0, 0}, all{1, 3, 2, 2, 3, 3};
};

// A range reversal of two transactions (three lines) killed at every
// commit it makes and at writes spread at random over the run: all of it,
// its links included, or nothing; and a second run after a kill that left
// nothing reverses the range whole.
TEST(ReversalPost, ARangeKilledAtEveryCommitIsLinkedWholeOrNotAtAll) {
  const PostedCompany company;
  const std::string& path = company.path();
  const RangeReversalRun work(path);
  const std::string& us = work.us;
  const ReversalWrites none = work.none, all = work.all;
  ASSERT_EQ(WritesOf(company, us), none);
  const host::testing::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const std::vector<host::testing::Write> log = host::testing::WriteLog(work);
  ASSERT_GT(log.size(), 10u);
  ASSERT_EQ(WritesOf(company, us), all);
  std::vector<int> commits;
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].kind == host::db::WriteKind::kCommit) commits.push_back(static_cast<int>(i) + 1);
  std::vector<int> kills = host::testing::SampledOnServer(commits, 3);
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> any(1, static_cast<int>(log.size()));
  std::vector<int> anywhere(8);
  for (int& n : anywhere) n = any(random);
  for (int n : host::testing::SampledOnServer(anywhere, 2)) kills.push_back(n);
  for (int n : kills) {
    SCOPED_TRACE(n);
    snapshot.Restore();
    ASSERT_EQ(host::testing::RunKilledAtWrite(n, work), host::testing::KilledOutcome::kKilled);
    const ReversalWrites left = WritesOf(company, us);
    EXPECT_TRUE(left == none || left == all) << left;
    if (left == none) {
      ASSERT_TRUE(work());
      EXPECT_EQ(WritesOf(company, us), all);
    }
  }
}

// The same range reversal killed from outside (SIGKILL) at random moments
// of its run: before it, inside it or after it, each time all of it, its
// links included, or nothing; a kill that left nothing is followed by a run
// that reverses the range whole.
TEST(ReversalPost, ARangeKilledAtRandomMomentsIsLinkedWholeOrNotAtAll) {
  const PostedCompany company;
  const std::string& path = company.path();
  const RangeReversalRun work(path);
  const std::string& us = work.us;
  const ReversalWrites none = work.none, all = work.all;
  const host::testing::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const auto in_child = [&] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work() ? 0 : 1);
    return child;
  };
  // How long a whole run takes here, to spread the kills over it.
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  ASSERT_EQ(::waitpid(in_child(), &status, 0) > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            true);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
  ASSERT_EQ(WritesOf(company, us), all);
  std::random_device seed_source;
  const unsigned seed = seed_source();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, took);
  std::vector<long> moments(12);
  for (long& at : moments) at = moment(random);
  for (const long at : host::testing::SampledOnServer(moments, 6)) {
    SCOPED_TRACE("killed after " + std::to_string(at) + " us");
    snapshot.Restore();
    const pid_t child = in_child();
    ASSERT_GT(child, 0);
    ::usleep(static_cast<useconds_t>(at));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const ReversalWrites left = WritesOf(company, us);
    EXPECT_TRUE(left == none || left == all) << left;
    if (left == none) {
      ASSERT_TRUE(work());
      EXPECT_EQ(WritesOf(company, us), all);
    }
  }
}

// Another user's load of the same bank is refused; the first user's rows
// and marks stay.
TEST(ReversalLoad, ASecondUserLoadingTheBankIsRefused) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  const std::string u = UniquifierOf(company.path(), deposit);
  Reversal first(company.path());
  ASSERT_TRUE(Done(first.Load(deposit, u)));
  ASSERT_TRUE(Done(first.Command(2)));
  Reversal second(company.path(), "ADMIN");
  const auto refused = second.Load(deposit, u);
  EXPECT_EQ(refused.status, 1000);
  EXPECT_TRUE(Posted(refused, 38385));
  EXPECT_EQ(first.Rows(), (std::vector<std::string>{deposit + "/1", deposit + "/1", deposit + "/1"}));
}

// The web view keeps its rows apart and lets a bank's rows go by command 5.
TEST(ReversalLoad, TheWebViewLetsTheBanksRowsGo) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  const std::string u = UniquifierOf(company.path(), deposit);
  Reversal desk(company.path());
  ASSERT_TRUE(Done(desk.Load(deposit, u)));
  Reversal web(company.path(), "ADMIN", "QM0072");
  web.Put("SWFROMWEB", "1");
  ASSERT_TRUE(Done(web.Load(deposit, u)));
  ASSERT_TRUE(Done(web.Command(2)));
  EXPECT_EQ(web.Rows().size(), 3u);
  EXPECT_EQ(web.Get("NOENTRIES"), "3");
  ASSERT_TRUE(Done(web.Command(5)));
  EXPECT_TRUE(web.Rows().empty());
  EXPECT_EQ(web.Get("NOENTRIES"), "0");
  EXPECT_EQ(desk.Rows().size(), 3u);
}

// A web request runs command 4 on a view of its own with every parameter
// put: a single transaction is loaded by the post itself, a deposit's or a
// range's rows are those an earlier request loaded and marked; the
// reversal date put is the reversal's. A bank that does not exist leaves
// its status in ERRFORWEB.
TEST(ReversalPost, AWebRequestPostsWhatEarlierRequestsLoaded) {
  const PostedCompany company;
  const std::string deposit = DepositReference(company.path(), "000002");
  const std::string d = UniquifierOf(company.path(), deposit);
  const std::string single = UniquifierOf(company.path(), "        R100");
  const auto web = [&]() {
    auto r = std::make_unique<Reversal>(company.path(), "ADMIN", "QM0072");
    r->Put("SWFROMWEB", "1");
    return r;
  };
  {  // the first request loads the deposit and marks its second receipt
    auto r = web();
    ASSERT_TRUE(Done(r->Load(deposit, d)));
    r->view.Put("COUNTER", "2");
    ASSERT_TRUE(Done(r->view.Run(QM_OP_READ)));
    ASSERT_TRUE(Done(r->Put("SWREV", "1")));
    ASSERT_TRUE(Done(r->view.Run(QM_OP_UPDATE)));
    ASSERT_TRUE(Done(r->view.Run(QM_OP_POST)));
  }
  {
    auto r = web();
    r->Put("BANKCODE", "TDBANK");
    r->Put("REFERENCE", deposit);
    r->Put("UNIQUIFIER", d);
    r->Put("REASON", "Bounced");
    ASSERT_TRUE(Done(r->Command(4))) << company.Log();
    EXPECT_EQ(r->Get("NOENTRIES"), "1");
  }
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"UNIQUIFIER\" = " + d +
                          " AND \"SWREVERSED\" = 1"),
            1);
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + d), 0);
  {
    auto r = web();
    r->Put("BANKCODE", "TDBANK");
    r->Put("REFERENCE", "        R100");
    r->Put("UNIQUIFIER", single);
    r->Put("REASON", "Returned");
    ASSERT_TRUE(Done(r->Put("REVDATE", "2026-03-05")));
    ASSERT_TRUE(Done(r->Command(4))) << company.Log();
  }
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + single), 3);
  EXPECT_EQ(company.Count("SELECT \"DATE\" FROM \"QMTRHD\" WHERE \"REVUNIQ\" = " + single), 20260305);
  {  // a range loaded and marked, then posted by the next request
    auto r = web();
    ASSERT_TRUE(r->LoadAndMarkRange("        R200", "        R200"));
    EXPECT_EQ(r->Get("NOENTRIES"), "1");
  }
  {
    auto r = web();
    r->Put("BANKCODE", "TDBANK");
    r->Put("REFFROM", "        R200");
    r->Put("REFTO", "        R200");
    r->Put("DATEFM", "2026-03-01");
    r->Put("DATETO", "2026-03-31");
    r->Put("SWRANGE", "1");
    r->Put("REASON", "Range");
    ASSERT_TRUE(Done(r->Command(4))) << company.Log();
  }
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " +
                          UniquifierOf(company.path(), "        R200")),
            3);
  const std::int64_t batches = company.Count("SELECT COUNT(*) FROM \"QMBCTL\"");
  auto r = web();
  r->Put("BANKCODE", "NOBANK");
  r->Put("REFERENCE", "        R300");
  r->Put("REASON", "Nowhere");
  const auto refused = r->Command(4);
  EXPECT_EQ(refused.status, 1000);
  EXPECT_TRUE(Posted(refused, 38230));
  EXPECT_EQ(r->Get("ERRFORWEB"), "1000");
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), batches);
}

// A batch-generation marker held by another session (statement batches,
// adjustment batches, another reversal): its status before anything is
// written.
TEST(ReversalPost, AHeldGenerationMarkerRefusesThePost) {
  struct Case {
    const char* marker;
    std::int32_t status;
  };
  const Case kCases[] = {{"QMPLINBTCHGEN ", 9005}, {"QMADJBTCHGEN  ", 9007},
                         {"QMREVBTCHGEN  ", 9006}};
  const PostedCompany company;
  const std::string u = UniquifierOf(company.path(), "        R100");
  const std::int64_t batches = company.Count("SELECT COUNT(*) FROM \"QMBCTL\"");
  // Another session's locks, wherever the company keeps them.
  const auto holder = SignOnDated(company.path(), "ADMIN");
  host::services::LockOwner* other = holder->on->session().locks();
  ASSERT_NE(other, nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.marker);
    // The company ID and the marker, as the views name it.
    const std::string marker = std::string("SAMLTD") + c.marker;
    ASSERT_EQ(other->Lock(marker), 0);
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.Load("        R100", u)));
    r.Put("REASON", "Held");
    EXPECT_EQ(r.Command(4).status, c.status);
    other->Unlock(marker);
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), batches);
    EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u), 0);
  }
}

// A user allowed to reverse but not to post reverses through the view.
TEST(ReversalPost, TheReversalRightIsEnoughThroughTheView) {
  const PostedCompany company;
  // QMRECON: the transaction header view lets only a user who may reconcile
  // write a header's reversed status, the reversing one's included.
  company.Sql("INSERT INTO host_user_rights VALUES ('CLERK', 'QMREV'), ('CLERK', 'QMBTCHES'), "
              "('CLERK', 'QMRECON')");
  // The clerk's bank security row allows positive amounts only: a reversal
  // posts negative ones.
  company.Sql("UPDATE \"QMBNKSEC\" SET \"MINAMTFC\" = -5000000");
  const std::string u = UniquifierOf(company.path(), "        R100");
  Reversal r(company.path(), "CLERK");
  ASSERT_TRUE(Done(r.Load("        R100", u)));
  r.Put("REASON", "Clerk");
  const auto post = r.Command(4);
  EXPECT_TRUE(Done(post)) << company.Log();
  EXPECT_EQ(company.Count("SELECT \"RECONCILED\" FROM \"QMTRHD\" WHERE \"UNIQUIFIER\" = " + u), 3);
}

// A work table made before the rows carried their reversal date, reason
// and period gains them once, behind EDATE, its rows kept.
TEST(ReversalLoad, AnOlderWorkTableIsUpgradedOnce) {
  const PostedCompany company(true);
  for (int open = 0; open < 2; ++open) {
    Reversal r(company.path());
    ASSERT_TRUE(Done(r.opened)) << open;
  }
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
  host::db::TableDef stored;
  ASSERT_EQ(db->DescribeTable("QMTRANR", &stored), 0);
  ASSERT_EQ(stored.fields.size(), 33u);
  EXPECT_EQ(stored.record_length, 603);
  EXPECT_EQ(stored.fields[11].name, "REVDTE");
  EXPECT_EQ(stored.fields[14].name, "FISCALPR");
  EXPECT_EQ(stored.fields[15].name, "RCPTNO");
  EXPECT_EQ(stored.fields[15].offset, 202);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRANR\""), 1);
}

// The reversal register: a new record is dated today with zero amounts; a
// second row of one bank, reference and uniquifier is refused.
TEST(ReversalRegister, DefaultsAndTheUniqueKey) {
  const PostedCompany company;
  company.Run(R"(create QM0044
open v QM0044
init v
expect v DATE 2026-03-02
expect v DATERVSE 2026-03-02
expect v BANKAMOUNT 0
expect v TYPE 0
expect v SWINACCPAC 0
put v BANKCODE TDBANK
put v REFERENCE R100
put v UNIQUIFIER 7
insert v
expect 0
init v
put v BANKCODE TDBANK
put v REFERENCE R100
put v UNIQUIFIER 7
insert v
expect error
)");
}

}  // namespace
}  // namespace qm::transactions
