// The Bank Services clearing (QM0064) as its screen drives it, on a set-up
// sample company holding Bank Services transactions of its own: the
// decisions of the passes, counts, cancels, two banks in one view, the
// refusals that change nothing, an injected posting failure, a second run
// while another process clears, and a run killed at its writes, each
// leaving both books as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modules/sample/testing/company_copies.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation {
namespace {

using host::client::Outcome;
using host::client::View;
using host::testing::Shell;
using host::testing::ShellQuote;

::testing::AssertionResult Done(const Outcome& o) {
  if (o.ok()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "status " << o.status << " " << o.refused;
  for (const std::string& line : host::client::OutcomeLines(o)) failure << "\n  " << line;
  return failure;
}

bool Posted(const Outcome& o, std::int32_t number) {
  for (const auto& m : o.messages)
    if (m.number == number) return true;
  return false;
}

// A Bank Services transaction: its header and its lines (each of the
// header's amount unless given), all of remittance `remit` dated 1 March.
struct BankTransaction {
  int serial;
  std::string amount;
  int kind = 2;    // 1 a withdrawal
  int state = 3;   // only 3 is cleared
  int lines = 1;
  std::string remit = "";
  std::string bank = "TDBANK";
};

// A cash book line under its own header, reconciled on 1 March.
struct CashLine {
  std::string reference;
  std::string amount;     // the line's, and the header's reconciled amount
  int intertype = 2;
  int serial = 0;
  std::string misc = "";
  bool deposit = false;
  std::string ledger = "";  // SRCELEDGER
  bool history = false;
  std::string bank = "TDBANK";
  std::string date = "2026-03-01";
  std::string receipt = "";  // RCPTNO
};

class Company {
 public:
  // A copy of the set-up sample, made once per build (on a server run in
  // a database of its own).
  Company() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "clearing-sample",
        [](const std::string& path, std::string* error) {
          return MakeSetUpSample(QM_PROGRAM, path, error);
        },
        {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample"});
    std::string error;
    EXPECT_EQ(copy(path_, &error), 0) << error;
  }
  const std::string& path() const { return path_; }

  std::unique_ptr<host::testing::SignedOn> SignOn(
      std::shared_ptr<host::meter::MeterScript> script = nullptr) const {
    if (!script) script = std::make_shared<host::meter::MeterScript>();
    return host::testing::SignOnTo(path_, "ADMIN", true,
                                   host::meter::ScriptedMeterFactory(std::move(script)),
                                   host::core::Date{20260302});
  }

  void Add(const std::vector<BankTransaction>& transactions) const {
    auto on = SignOn();
    View h, l;
    ASSERT_TRUE(Done(on->client.Open("BK0845", &h)) && Done(on->client.Open("BK0840", &l)));
    ASSERT_TRUE(Done(h.Put("999999997", "10")) && Done(l.Put("999999997", "10")));
    for (const BankTransaction& t : transactions) {
      const std::string serial = std::to_string(t.serial);
      ASSERT_TRUE(Done(h.Run(QM_OP_INIT)) && Done(h.Put("BANK", t.bank)) &&
                  Done(h.Put("SERIAL", serial)) && Done(h.Put("TRANSTYPE", std::to_string(t.kind))) &&
                  Done(h.Put("AMOUNT", t.amount)) && Done(h.Put("STATUS", std::to_string(t.state))) &&
                  Done(h.Run(QM_OP_INSERT)))
          << t.serial;
      for (int n = 1; n <= t.lines; ++n)
        ASSERT_TRUE(Done(l.Run(QM_OP_INIT)) && Done(l.Put("BANK", t.bank)) &&
                    Done(l.Put("SERIAL", serial)) && Done(l.Put("LINE", std::to_string(n))) &&
                    Done(l.Put("TRANSTYPE", "3")) && Done(l.Put("IDREMIT", t.remit)) &&
                    Done(l.Put("DATEREMIT", "2026-03-01")) && Done(l.Put("SRCEAMT", t.amount)) &&
                    Done(l.Put("FUNCAMT", t.amount)) && Done(l.Run(QM_OP_INSERT)))
            << t.serial;
    }
  }

  void Add(const std::vector<CashLine>& lines) const {
    auto on = SignOn();
    int uniquifier = 5000;
    for (const CashLine& c : lines) {
      View h, d;
      ASSERT_TRUE(Done(on->client.Open(c.history ? "QM0023" : "QM0018", &h)) &&
                  Done(on->client.Open(c.history ? "QM0024" : "QM0019", &d)));
      ASSERT_TRUE(Done(h.Put("999999997", "10")) && Done(d.Put("999999997", "10")));
      const std::string u = std::to_string(++uniquifier);
      ASSERT_TRUE(Done(h.Run(QM_OP_INIT)) && Done(h.Put("BANKCODE", c.bank)) &&
                  Done(h.Put("REFERENCE", c.reference)) && Done(h.Put("UNIQUIFIER", u)) &&
                  Done(h.Put("DATE", c.date)) && Done(h.Put("RECONCILED", "1")) &&
                  Done(h.Put("DATERECON", "2026-03-01")) && Done(h.Put("RECONAMNT", c.amount)) &&
                  Done(h.Put("NODETAILS", "1")) && Done(h.Put("SRCELEDGER", c.ledger)) &&
                  Done(h.Put("SWDEPBTCH", c.deposit ? "1" : "0")) && Done(h.Run(QM_OP_INSERT)))
          << c.reference;
      ASSERT_TRUE(Done(d.Run(QM_OP_INIT)) && Done(d.Put("BANKCODE", c.bank)) &&
                  Done(d.Put("REFERENCE", c.reference)) && Done(d.Put("UNIQUIFIER", u)) &&
                  Done(d.Put("DETAILNO", "0000000001")) && Done(d.Put("AMOUNT", c.amount)) &&
                  Done(d.Put("INTERTYPE", std::to_string(c.intertype))) &&
                  Done(d.Put("SERIAL", std::to_string(c.serial))) &&
                  Done(d.Put("MISCCODE", c.misc)) && Done(d.Put("RCPTNO", c.receipt)) &&
                  Done(d.Run(QM_OP_INSERT)))
          << c.reference;
      ASSERT_TRUE(Done(h.Run(QM_OP_POST)) && Done(d.Run(QM_OP_POST)));
    }
  }

  // Runs `sql` on the company itself (what no view would do).
  void Sql(const std::string& sql) const { EXPECT_EQ(host::testing::ExecuteOn(path_, sql), ""); }
  // The rows of a query, "a|b|c" each, in order.
  std::vector<std::string> Rows(const std::string& sql,
                                const std::vector<host::db::SqlValue>& params = {}) const {
    return Joined(host::testing::RowsOn(path_, sql, params));
  }
  // Everything the clearing may change, in both books (without the audit
  // stamps, which differ from one run to the next), and how many audit rows
  // the flags wrote. One connection reads it all: on a server a connection
  // reads the company's schema before its first statement.
  std::vector<std::string> Books() const {
    std::vector<std::string> all;
    std::unique_ptr<host::db::Database> db;
    EXPECT_EQ(host::db::Database::Open(path_, &db), 0);
    if (db == nullptr) return all;
    const auto rows = [&](const std::string& sql) {
      host::db::TextRows found;
      EXPECT_EQ(host::db::QueryText(*db, sql, {}, &found), 0) << sql;
      return Joined(found);
    };
    for (const char* table : {"BKACCT", "BKTRANH", "BKTRAND", "QMTRHD", "QMTRDT", "QMHSHD",
                              "QMHSDT"}) {
      host::db::TableDef stored;
      EXPECT_EQ(db->DescribeTable(table, &stored), 0) << table;
      std::string columns;
      for (const host::db::FieldDef& field : stored.fields)
        if (!field.name.starts_with("AUDT"))
          columns += (columns.empty() ? "" : ", ") + ("\"" + field.name + "\"");
      for (std::string& row : rows("SELECT " + columns + " FROM \"" + table + "\" ORDER BY 1, 2, 3"))
        all.push_back(table + (": " + row));
    }
    for (std::string& n : rows("SELECT count(*) FROM \"QMTRAU\"")) all.push_back("QMTRAU " + n);
    return all;
  }
  // "serial:RECSTATUS:RECAMOUNT:RECPOSTED" of the cleared Bank Services
  // headers; the cash book references flagged cleared; a bank's balance.
  std::vector<std::string> ClearedHeaders() const {
    return Rows(R"(SELECT "SERIAL" || ':' || "RECSTATUS" || ':' || "RECAMOUNT" || ':' || )"
                R"("RECPOSTED" FROM "BKTRANH" WHERE "RECSTATUS" != 0 ORDER BY "BANK", "SERIAL")");
  }
  std::vector<std::string> Flagged() const {
    return Rows(R"(SELECT TRIM("REFERENCE", ' ') FROM "QMTRDT" WHERE "CLEARDINBS" = 1 UNION ALL )"
                R"(SELECT TRIM("REFERENCE", ' ') FROM "QMHSDT" WHERE "CLEARDINBS" = 1 ORDER BY 1)");
  }
  std::vector<std::string> FlaggedHeaders() const {
    return Rows(R"(SELECT TRIM("REFERENCE", ' ') FROM "QMTRHD" WHERE "CLEARDINBS" = 1 UNION ALL )"
                R"(SELECT TRIM("REFERENCE", ' ') FROM "QMHSHD" WHERE "CLEARDINBS" = 1 ORDER BY 1)");
  }
  std::string Balance(const std::string& bank) const {
    std::string code = bank;  // as stored: blank-padded to its 8 bytes
    code.resize(std::max<std::size_t>(code.size(), 8), ' ');
    const auto rows = Rows(
        R"(SELECT "RECBALANCE" || ':' || "RECSTARTED" FROM "BKACCT" WHERE "BANK" = ?)",
        {host::db::SqlBytes(code)});
    return rows.empty() ? "" : rows.front();
  }

 private:
  static std::vector<std::string> Joined(const host::db::TextRows& rows) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& values : rows) {
      std::string row;
      for (std::size_t c = 0; c < values.size(); ++c) row += (c > 0 ? "|" : "") + values[c];
      out.push_back(row);
    }
    return out;
  }

  host::testing::TempDir dir_{"qm-clearing"};
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

struct Clearing {
  explicit Clearing(const Company& company,
                    std::shared_ptr<host::meter::MeterScript> script = nullptr)
      : on(company.SignOn(std::move(script))) {
    opened = on->client.Open("QM0064", &view);
  }
  Outcome Run(const std::string& bank, const std::string& to = "2026-03-31", bool history = false,
              const std::string& command = "1") {
    view.Put("BANKCODE", bank);
    view.Put("CLRFMDATE", "2026-03-01");
    view.Put("CLRTODATE", to);
    view.Put("SWCLRFMHST", history ? "1" : "0");
    view.Put("PROCESSCMD", command);
    return view.Run(QM_OP_PROCESS);
  }
  std::string Get(const char* field) {
    std::string text;
    view.Get(field, &text);
    return text;
  }
  std::unique_ptr<host::testing::SignedOn> on;
  View view;
  Outcome opened;
};

const std::string kNoneText = "Found no transactions to clear for bank TDBANK.";
std::string Success(int count, const std::string& bank = "TDBANK") {
  return "Successfully cleared " + std::to_string(count) +
         " transaction/s in Bank Services for bank " + bank + ".";
}

// The view script: a receipt cleared from the transactions, another from
// history, then nothing left.
TEST(ClearingScript, ClearsAReceiptFromTransactionsAndOneFromHistory) {
  Company company;
  const auto run = Shell(ShellQuote(QM_PROGRAM) + " run " +
                         ShellQuote(std::string(QM_CLEARING_SCRIPTS) + "/clear.qms") +
                         " --company " + ShellQuote(company.path()) +
                         " --date 2026-03-02 --user ADMIN");
  EXPECT_EQ(run.exit, 0) << run.output;
}

// Which lines the two passes clear: by pass (the line's sign), INTERTYPE,
// deposit batch, serial, misc code, source ledger and reference; zero
// lines, Bank Services headers not in state 3 and lines of other dates never.
TEST(ClearingDecisions, ThePassesClearWhatTheTableSays) {
  struct Case {
    CashLine line;
    bool cleared;
  };
  // Serials from 601; a line with serial 0 is found by its reference.
  const std::vector<Case> cases = {
      {{.reference = "P-AP", .amount = "-10.00", .intertype = 1, .serial = 601}, true},
      {{.reference = "P-AR", .amount = "-11.00", .intertype = 2, .serial = 602}, true},
      {{.reference = "P-MISC-SER", .amount = "-12.00", .intertype = 0, .serial = 603}, true},
      {{.reference = "100200", .amount = "-13.00", .intertype = 0, .misc = "1000", .ledger = "AP"},
       true},
      {{.reference = "100201", .amount = "-14.00", .intertype = 0, .misc = "1000", .ledger = "GL"},
       false},
      {{.reference = "CHQ-X", .amount = "-15.00", .intertype = 0, .misc = "1000", .ledger = "AP"},
       false},
      {{.reference = "100202", .amount = "-16.00", .intertype = 0, .misc = "9999", .ledger = "AP"},
       false},
      {{.reference = "DEP-VEND", .amount = "-17.00", .intertype = 0, .misc = "1000",
        .deposit = true, .receipt = "RC-17"},
       true},
      {{.reference = "R-AR", .amount = "18.00", .intertype = 2, .serial = 609}, true},
      {{.reference = "R-AP", .amount = "19.00", .intertype = 1, .serial = 610}, false},
      {{.reference = "R-LEDGER", .amount = "20.00", .intertype = 0, .ledger = "AR"}, true},
      {{.reference = "R-CUST", .amount = "21.00", .intertype = 0, .misc = "1100"}, true},
      {{.reference = "R-NOCUST", .amount = "22.00", .intertype = 0, .misc = "7777"}, false},
      {{.reference = "DEP-CUST", .amount = "23.00", .intertype = 0, .misc = "1200",
        .deposit = true, .receipt = "RC-23"},
       true},
      {{.reference = "DEP-LEDGER", .amount = "24.00", .intertype = 0, .deposit = true,
        .ledger = "AR"},
       false},
      {{.reference = "R-ZERO", .amount = "0.00", .intertype = 2, .serial = 616}, false},
      {{.reference = "R-STATE", .amount = "25.00", .intertype = 2, .serial = 617}, false},
      {{.reference = "R-APRIL", .amount = "26.00", .intertype = 2, .serial = 618,
        .date = "2026-04-01"},
       false},
      {{.reference = "R-OTHER", .amount = "27.00", .intertype = 3, .serial = 619}, false},
  };
  Company company;
  std::vector<BankTransaction> bank;
  std::vector<CashLine> lines;
  int serial = 600;
  for (const Case& c : cases) {
    CashLine line = c.line;
    ++serial;
    const bool payment = line.amount[0] == '-';
    const std::string absolute = payment ? line.amount.substr(1) : line.amount;
    BankTransaction t{serial, absolute, payment ? 1 : 2};
    t.remit = line.deposit && !line.receipt.empty() ? line.receipt : line.reference;
    if (line.reference == "R-STATE") t.state = 2;
    bank.push_back(t);
    lines.push_back(line);
  }
  company.Add(bank);
  company.Add(lines);
  Clearing clearing(company);
  ASSERT_TRUE(Done(clearing.opened));
  ASSERT_TRUE(Done(clearing.Run("TDBANK")));
  const std::vector<std::string> flagged = company.Flagged();
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.cleared) expected.push_back(c.line.reference);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(flagged, expected);
  EXPECT_EQ(company.FlaggedHeaders(), expected);
  EXPECT_EQ(clearing.Get("MESSAGE"), Success(static_cast<int>(expected.size())));
  // Only the state-3 header of R-STATE's serial stays untouched though its
  // line was in range.
  for (const std::string& h : company.ClearedHeaders()) EXPECT_NE(h.rfind("617:", 0), 0u) << h;
}

// Without A/P no vendor is looked up and pass 1 clears only A/R lines.
TEST(ClearingDecisions, WithoutPayablesPassOneClearsOnlyReceivablesLines) {
  Company company;
  company.Add(std::vector<BankTransaction>{{701, "10.00", 1}, {702, "11.00", 1}, {703, "12.00", 1}});
  company.Add(std::vector<CashLine>{
      {.reference = "AP-LINE", .amount = "-10.00", .intertype = 1, .serial = 701},
      {.reference = "AR-LINE", .amount = "-11.00", .intertype = 2, .serial = 702},
      {.reference = "MISC-SER", .amount = "-12.00", .intertype = 0, .serial = 703}});
  company.Sql("DELETE FROM host_register WHERE app_id = 'AP'");
  Clearing clearing(company);
  ASSERT_TRUE(Done(clearing.opened));
  ASSERT_TRUE(Done(clearing.Run("TDBANK")));
  EXPECT_EQ(company.Flagged(), std::vector<std::string>{"AR-LINE"});
  EXPECT_EQ(company.Balance("TDBANK"), "-11000:0");
}

// Counting and balances: two Bank Services lines count 2; a withdrawal
// takes its amount off; a second bank in the same open view corrects its
// own balance by its own totals only, and a cancel keeps what was cleared.
TEST(ClearingRun, CountsBalancesAndTwoBanksInOneView) {
  Company company;
  company.Add(std::vector<BankTransaction>{{801, "40.00", 2, 3, 2},
                                           {802, "5.00", 1},
                                           {803, "70.00", 2, 3, 1, "", "USBANK"}});
  company.Add(std::vector<CashLine>{
      {.reference = "TWO-ROWS", .amount = "40.00", .intertype = 2, .serial = 801},
      {.reference = "CHEQUE", .amount = "-5.00", .intertype = 1, .serial = 802},
      {.reference = "US-RCPT", .amount = "70.00", .intertype = 2, .serial = 803,
       .bank = "USBANK"}});
  Clearing clearing(company);
  ASSERT_TRUE(Done(clearing.opened));
  ASSERT_TRUE(Done(clearing.Run("TDBANK")));
  EXPECT_EQ(clearing.Get("MESSAGE"), Success(3));
  EXPECT_EQ(company.Balance("TDBANK"), "35000:0");  // +40 - 5
  ASSERT_TRUE(Done(clearing.Run("USBANK")));
  EXPECT_EQ(clearing.Get("MESSAGE"), Success(1, "USBANK"));
  EXPECT_EQ(company.Balance("USBANK"), "70000:0");
  EXPECT_EQ(company.Balance("TDBANK"), "35000:0");
  EXPECT_EQ(company.ClearedHeaders(),
            (std::vector<std::string>{"801:5:40000:1", "802:5:5000:1", "803:5:70000:1"}));
  EXPECT_EQ(company.Rows(R"(SELECT count(*) FROM "BKTRAND" WHERE "RECSTATUS" = 5)"),
            std::vector<std::string>{"4"});  // 801 has two lines
}

// A cancel at the meter (one refresh per transaction): at the first
// header nothing is kept; after one transaction, that one is committed and
// reported.
TEST(ClearingRun, ACancelKeepsWhatWasClearedBeforeIt) {
  for (int refresh : {1, 2}) {
    SCOPED_TRACE(refresh);
    Company company;
    company.Add(std::vector<BankTransaction>{{901, "1.00", 1}, {902, "2.00", 1}});
    company.Add(std::vector<CashLine>{
        {.reference = "FIRST", .amount = "-1.00", .intertype = 1, .serial = 901},
        {.reference = "SECOND", .amount = "-2.00", .intertype = 1, .serial = 902}});
    const auto before = company.Books();
    auto script = std::make_shared<host::meter::MeterScript>();
    script->cancel_on_refresh = refresh;
    Clearing clearing(company, script);
    ASSERT_TRUE(Done(clearing.opened));
    const Outcome run = clearing.Run("TDBANK");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(clearing.Get("SWCANCLED"), "1");
    if (refresh == 1) {
      EXPECT_EQ(clearing.Get("MESSAGE"), kNoneText);
      EXPECT_EQ(company.Books(), before);
    } else {
      EXPECT_EQ(clearing.Get("MESSAGE"), Success(1));
      EXPECT_EQ(company.Flagged(), std::vector<std::string>{"FIRST"});
      EXPECT_EQ(company.Balance("TDBANK"), "-1000:0");
    }
  }
}

// Runs that end before clearing, or fail while clearing: each answers its
// status and message and leaves both books as they were.
TEST(ClearingRefusals, LeaveBothBooksAsTheyWere) {
  // What a case does to the company first, and how it is undone for the
  // next case (no undo: the company is put back whole).
  struct Change {
    std::function<void(const Company&)> apply, undo;
  };
  // A change by SQL; an update of `column` of `table` refused where `when`
  // holds (empty: always).
  const auto Sql = [](std::string sql) {
    return Change{[sql](const Company& company) { company.Sql(sql); }, nullptr};
  };
  const auto Refuse = [](std::string name, std::string table, std::string column,
                         std::string when) {
    return Change{[=](const Company& company) {
                    EXPECT_EQ(host::testing::RefuseWrites(company.path(), name, table,
                                                          "BEFORE UPDATE OF \"" + column + "\"",
                                                          when),
                              "");
                  },
                  [=](const Company& company) {
                    EXPECT_EQ(host::testing::RemoveRefusal(company.path(), name, table), "");
                  }};
  };
  struct Case {
    const char* name;
    std::string bank, to, command = "1";
    Change change = {};  // done to the company first
    std::int32_t status;
    std::int32_t message;  // 0: none
    std::string text = "";  // MESSAGE afterwards, when given
  };
  const std::vector<Case> cases = {
      {"another command", "TDBANK", "2026-03-31", "2", {}, 0, 0},
      {"no header in range", "TDBANK", "2026-02-28", "1", {}, 0, 0, kNoneText},
      {"reconciliation running", "TDBANK", "2026-03-31", "1",
       Sql(R"(UPDATE "BKACCT" SET "RECRUNDATE" = 20260301 WHERE TRIM("BANK", ' ') = 'TDBANK')"), 0,
       39302},
      {"to-date outside the calendar", "TDBANK", "2031-01-31", "1", {}, 1000, 39301},
      {"no to-date", "TDBANK", "", "1", {}, 1000, 39301},
      {"bank unknown to Bank Services", "NOBANK", "2026-03-31", "1", {}, 1000, 39300},
      {"a Bank Services view missing", "TDBANK", "2026-03-31", "1", Sql(R"(DROP TABLE "BKPROC")"),
       1000, 39309},
      {"the posting fails", "TDBANK", "2026-03-31", "1",
       Refuse("refuse_post", "BKTRANH", "RECPOSTED", R"(NEW."RECPOSTED" = 1)"), 1000, 39304},
      {"the balance correction fails", "TDBANK", "2026-03-31", "1",
       Refuse("refuse_balance", "BKACCT", "RECBALANCE", R"(NEW."RECBALANCE" != OLD."RECBALANCE")"),
       1000, 0},
      {"a Bank Services line refuses its update", "TDBANK", "2026-03-31", "1",
       Refuse("refuse_line", "BKTRAND", "RECSTATUS", ""), 1000, 39306},
      {"the cash book line refuses its flag", "TDBANK", "2026-03-31", "1",
       Refuse("refuse_flag", "QMTRDT", "CLEARDINBS", R"(NEW."CLEARDINBS" = 1)"), 1000, 0},
  };
  // One company with a transaction to clear. A case's change is undone
  // before the next case, or the company put back whole when it has no
  // undo; the refused runs themselves leave it as it was.
  Company company;
  company.Add(std::vector<BankTransaction>{{951, "3.00"}});
  company.Add(std::vector<CashLine>{
      {.reference = "KEPT", .amount = "3.00", .intertype = 2, .serial = 951}});
  const host::testing::CompanySnapshot start(company.path());
  ASSERT_TRUE(start.clean());
  const Change* last = nullptr;  // the change of the case before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (last != nullptr && last->undo) {
      last->undo(company);
    } else if (last != nullptr && last->apply) {
      start.Restore();
    }
    last = &c.change;
    if (c.change.apply) c.change.apply(company);
    const auto before = company.Books();
    Clearing clearing(company);
    ASSERT_TRUE(Done(clearing.opened));
    const Outcome run = clearing.Run(c.bank, c.to, false, c.command);
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(host::client::OutcomeLines(run));
    if (c.message != 0) EXPECT_TRUE(Posted(run, c.message));
    if (!c.text.empty()) EXPECT_EQ(clearing.Get("MESSAGE"), c.text);
    EXPECT_EQ(company.Books(), before);
  }
}

// Bank codes reach the filters as values: a code holding a quote and a
// backslash clears its own transaction and nothing of another bank.
TEST(ClearingRefusals, ABankCodeWithAQuoteMatchesOnlyItself) {
  Company company;
  const std::string odd = "Q\"B\\K";
  {
    auto on = company.SignOn();
    View bank;
    ASSERT_TRUE(Done(on->client.Open("BK0001", &bank)));
    ASSERT_TRUE(Done(bank.Run(QM_OP_INIT)) && Done(bank.Put("BANK", odd)) &&
                Done(bank.Put("NAME", "Odd")) && Done(bank.Run(QM_OP_INSERT)));
  }
  company.Add(std::vector<BankTransaction>{{961, "4.00", 2, 3, 1, "", odd}, {962, "6.00"}});
  company.Add(std::vector<CashLine>{
      {.reference = "ODD", .amount = "4.00", .intertype = 2, .serial = 961, .bank = odd},
      {.reference = "PLAIN", .amount = "6.00", .intertype = 2, .serial = 962}});
  Clearing clearing(company);
  ASSERT_TRUE(Done(clearing.opened));
  ASSERT_TRUE(Done(clearing.Run(odd)));
  EXPECT_EQ(clearing.Get("MESSAGE"), Success(1, odd));
  EXPECT_EQ(company.Flagged(), std::vector<std::string>{"ODD"});
  EXPECT_EQ(company.Balance("TDBANK"), "0:0");
}

// A meter that stops its run at its first refresh (the first header of
// the first pass): it says so through `stopped` and waits there until the
// process is killed.
class StoppingMeter : public host::meter::Meter {
 public:
  explicit StoppingMeter(std::promise<bool>* stopped) : stopped_(stopped) {}
  bool Open(std::string_view, std::uint16_t, std::uint16_t) override { return true; }
  void Close() override {}
  void SetPosition(int) override {}
  void SetText(std::string_view) override {}
  int Refresh() override {
    stopped_->set_value(true);
    for (;;) ::pause();
  }

 private:
  std::promise<bool>* stopped_;
};

// Another process whose clearing of `bank` stands inside its run (its
// transaction open, the bank marked) until the process is killed; its pid,
// or -1 when the run did not get that far.
pid_t ClearingInAnotherProcess(const Company& company, const std::string& bank) {
  return host::testing::HoldInAnotherProcess([&] {
    auto* stopped = new std::promise<bool>;  // kept for the child's life
    std::future<bool> reached = stopped->get_future();
    std::thread([&company, bank, stopped] {
      auto on = host::testing::SignOnTo(
          company.path(), "ADMIN", true,
          [stopped] { return std::make_unique<StoppingMeter>(stopped); },
          host::core::Date{20260302});
      View view;
      if (on->client.Open("QM0064", &view).ok()) {
        view.Put("BANKCODE", bank);
        view.Put("CLRFMDATE", "2026-03-01");
        view.Put("CLRTODATE", "2026-03-31");
        view.Put("PROCESSCMD", "1");
        view.Run(QM_OP_PROCESS);
      }
      stopped->set_value(false);  // the run ended before its first header
    }).detach();
    return reached.wait_for(std::chrono::seconds(60)) == std::future_status::ready &&
           reached.get();
  });
}

// While another process is clearing a bank in Bank Services, a second run
// (of that bank or another) is refused at once with 39311 naming what holds
// Bank Services, and changes nothing; once the first process is gone the
// run goes through.
TEST(ClearingConcurrency, ASecondRunIsToldAnotherClearingHoldsBankServices) {
  Company company;
  company.Add(std::vector<BankTransaction>{{981, "9.00"}});
  company.Add(std::vector<CashLine>{
      {.reference = "HELD", .amount = "9.00", .intertype = 2, .serial = 981}});
  for (const std::string bank : {"USBANK", "TDBANK"}) {
    SCOPED_TRACE(bank);
    const auto before = company.Books();
    const pid_t holder = ClearingInAnotherProcess(company, "TDBANK");
    ASSERT_GT(holder, 0);
    {
      Clearing second(company);
      ASSERT_TRUE(Done(second.opened));
      const Outcome refused = second.Run(bank);
      EXPECT_EQ(refused.status, 1000);
      EXPECT_TRUE(Posted(refused, 39311)) << ::testing::PrintToString(
          host::client::OutcomeLines(refused));
      EXPECT_EQ(company.Books(), before);
    }
    ASSERT_TRUE(host::testing::EndHolder(holder));
    Clearing after(company);
    ASSERT_TRUE(Done(after.Run(bank)));
    EXPECT_EQ(after.Get("MESSAGE"),
              bank == "TDBANK" ? Success(1) : "Found no transactions to clear for bank USBANK.");
  }
}

// A run killed at many of its writes: each time either nothing of it or
// all of it, in both books and in the balance.
TEST(ClearingFailure, KilledAtAnyWriteLeavesAllOrNothing) {
  Company company;
  company.Add(std::vector<BankTransaction>{{971, "7.00", 2, 3, 2}, {972, "8.00", 1}});
  company.Add(std::vector<CashLine>{
      {.reference = "K1", .amount = "7.00", .intertype = 2, .serial = 971},
      {.reference = "K2", .amount = "-8.00", .intertype = 1, .serial = 972}});
  const auto none = company.Books();
  const host::testing::CompanySnapshot before(company.path());
  ASSERT_TRUE(before.clean());
  const auto work = [&]() -> bool {
    Clearing clearing(company);
    return clearing.opened.ok() && clearing.Run("TDBANK").ok();
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 10);
  const auto all = company.Books();
  ASSERT_NE(all, none);
  EXPECT_EQ(company.Balance("TDBANK"), "-1000:0");
  for (int n : host::testing::SampledOnServer(
           std::vector<int>{1, 2, 3, writes / 5, writes / 3, writes / 2, 2 * writes / 3,
                            4 * writes / 5, writes - 2, writes - 1, writes + 1},
           3)) {
    SCOPED_TRACE(n);
    before.Restore();
    host::testing::RunKilledAtWrite(n, work);
    const auto left = company.Books();
    EXPECT_TRUE(left == none || left == all) << n << " of " << writes;
  }
}

}  // namespace
}  // namespace qm::activation
