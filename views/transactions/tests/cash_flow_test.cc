// The cash-flow projection (QM0056) and its table (QM0037) as the screen
// drives them: cases of periods, dates, tax, groups, budgets, grouping
// modes and refusals over a set-up sample company, the bank selection
// commands, a compute while another session computes, and a compute killed
// at its writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/meter/meter.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"

namespace qm::transactions::cashflow {
namespace {

using host::client::Outcome;
using host::client::View;
using host::testing::ShellQuote;

bool Good(const Outcome& o) { return o.ok(); }
std::string Lines(const Outcome& o) {
  return ::testing::PrintToString(host::client::OutcomeLines(o));
}
bool Posted(const Outcome& o, std::int32_t number) {
  for (const auto& m : o.messages)
    if (m.number == number) return true;
  return false;
}

// ADMIN signed on to the company at `path` with meters that open (the
// compute needs one), unless `meters` are given.
std::unique_ptr<host::testing::SignedOn> AdminOn(const std::string& path,
                                                 host::meter::MeterFactory meters = {}) {
  if (!meters)
    meters = host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>());
  return host::testing::SignOnTo(path, "ADMIN", true, std::move(meters));
}

// TDBANK (CAD) and USBANK at a current balance of 1,000.00 each, TDBANK
// the one bank selected, in the set-up sample company at `path`.
host::Status SelectTdBank(const std::string& path, std::string* error) {
  auto on = AdminOn(path);
  View bank;
  bool done = Good(on->client.Open("QM0003", &bank)) && Good(bank.Put("999999997", "10"));
  EXPECT_TRUE(done);
  for (const char* code : {"TDBANK", "USBANK"}) {
    const bool updated = done && Good(bank.Put("BANKCODE", code)) && Good(bank.Run(QM_OP_READ)) &&
                         Good(bank.Put("SWCASHACCT", code[0] == 'T' ? "1" : "0")) &&
                         Good(bank.Put("BALCURRENT", "1000.00")) && Good(bank.Run(QM_OP_UPDATE));
    EXPECT_TRUE(updated) << code;
    done = done && updated;
  }
  const bool posted = Good(bank.Run(QM_OP_POST));
  EXPECT_TRUE(posted);
  if (done && posted) return 0;
  *error = "the banks of the cash-flow company could not be set";
  return host::status::kHostFailure;
}

// The sample company set up by modules/sample/setup.qms in a directory of
// its own (on a server run a database of the test server); TDBANK (CAD)
// holds a current balance of 1,000.00 and is the one bank selected. Made
// once per build and copied (host/testing/company_template.h).
class CashFlowCompany {
 public:
  CashFlowCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramDerived(
        "cash-flow", SetUpSampleCopy(QM_PROGRAM, "transactions-sample"), SelectTdBank,
        {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample"});
    std::string error;
    EXPECT_EQ(copy(path_, &error), 0) << error;
  }
  const std::string& path() const { return path_; }

  // ADMIN signed on with meters that open (the compute needs one).
  std::unique_ptr<host::testing::SignedOn> SignOn(host::meter::MeterFactory meters = {}) const {
    return AdminOn(path_, std::move(meters));
  }

 private:
  host::testing::TempDir dir_{"qm-cashflow"};
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

// One detail line of TDBANK under a header of its own, as posting writes it.
struct Line {
  const char* reference;
  const char* date;
  const char* account;
  const char* source;
  const char* amount;
  const char* included_tax = "0";
  const char* bank = "TDBANK";
};

// Writes the lines: a header and a detail each (uniquifiers from 1), in
// the open transactions or the history.
void WriteLines(host::testing::SignedOn& on, const std::vector<Line>& lines, bool history) {
  View header, detail;
  ASSERT_TRUE(Good(on.client.Open(history ? "QM0023" : "QM0018", &header)) &&
              Good(on.client.Open(history ? "QM0024" : "QM0019", &detail)));
  for (View* v : {&header, &detail}) ASSERT_TRUE(Good(v->Put("999999997", "10")));
  int uniquifier = history ? 1000 : 0;
  for (const Line& l : lines) {
    const std::string u = std::to_string(++uniquifier);
    ASSERT_TRUE(Good(header.Run(QM_OP_INIT)) && Good(header.Put("BANKCODE", l.bank)) &&
                Good(header.Put("REFERENCE", l.reference)) && Good(header.Put("UNIQUIFIER", u)) &&
                Good(header.Put("DATE", l.date)) && Good(header.Run(QM_OP_INSERT)))
        << l.reference;
    const Outcome d = detail.Run(QM_OP_INIT);
    ASSERT_TRUE(Good(d) && Good(detail.Put("BANKCODE", l.bank)) &&
                Good(detail.Put("REFERENCE", l.reference)) && Good(detail.Put("UNIQUIFIER", u)) &&
                Good(detail.Put("DETAILNO", "0000000001")) &&
                Good(detail.Put("ACCTID", l.account)) && Good(detail.Put("SRCECODE", l.source)) &&
                Good(detail.Put("ACCTDESC", std::string("Line ") + l.reference)) &&
                Good(detail.Put("AMOUNT", l.amount)) && Good(detail.Put("GLAMOUNT", l.amount)) &&
                Good(detail.Put("TXINCLBC", l.included_tax)) &&
                Good(detail.Put("TXINCLHC", l.included_tax)) && Good(detail.Run(QM_OP_INSERT)))
        << l.reference;
  }
  for (View* v : {&header, &detail}) ASSERT_TRUE(Good(v->Run(QM_OP_POST)));
}

// The projection's parameters; fields not named keep their defaults.
using Params = std::vector<std::pair<const char*, const char*>>;

Outcome RunCommand(View& projection, const Params& params, const char* command) {
  for (const auto& [field, value] : params) {
    const Outcome put = projection.Put(field, value);
    if (!Good(put)) return put;
  }
  if (const Outcome put = projection.Put("PROCESSCMD", command); !Good(put)) return put;
  return projection.Run(QM_OP_PROCESS);
}

// Every row of QM0037 in key order, as "type account: amounts of the first
// `periods` columns" with a '*' after an amount that is a budget, and the
// description of group rows.
std::vector<std::string> Rows(host::client::Client& client, int periods) {
  View rows;
  std::vector<std::string> out;
  if (!Good(client.Open("QM0037", &rows)) || !Good(rows.Browse("", true))) return {"failed"};
  while (rows.Run(QM_OP_FETCH).status == 0) {
    std::string type, account, description, text = "";
    rows.Get("RECORDTYPE", &type);
    rows.Get("ACCTID", &account);
    rows.Get("ACCTDESC", &description);
    text = type + " " + account + ":";
    for (int n = 1; n <= periods; ++n) {
      std::string amount, budget;
      rows.Get("AMOUNT" + std::to_string(n), &amount);
      rows.Get("SWBUDGET" + std::to_string(n), &budget);
      text += " " + amount + (budget == "1" ? "*" : "");
    }
    if (!description.empty()) text += " (" + description + ")";
    out.push_back(text);
  }
  return out;
}

const Params kMarchApril = {{"FISCYR", "2026"},   {"NOPERIODS", "2"}, {"STRTPERIOD", "3"},
                            {"ACCTIDFR", "0000"}, {"ACCTIDTO", "ZZZZ"}};
Params With(Params base, const Params& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The balance rows of a projection with no group: opening, net 0, closing.
std::vector<std::string> OnlyBalances(const std::string& opening) {
  return {"0 : " + opening + " " + opening, "2 : 0.000 0.000", "4 : 0.000 0.000",
          "5 : 0.000 0.000", "6 : " + opening + " " + opening};
}

// What a compute leaves: its periods, the period dates asked for, and the
// rows of QM0037.
TEST(CashFlowProjection, PeriodsDatesTaxGroupsAndBudgets) {
  struct Case {
    const char* name;
    Params params;
    std::vector<Line> lines, history;
    const char* periods;                                  // NOPERIODS after the run
    std::vector<std::pair<const char*, const char*>> dates;  // fields and values
    std::vector<std::string> rows;
  } cases[] = {
      {"periods 11 and 12, then 1 and 2 of the next year",
       {{"FISCYR", "2026"}, {"NOPERIODS", "4"}, {"STRTPERIOD", "11"}, {"ACCTIDFR", "0"},
        {"ACCTIDTO", "Z"}},
       {{"R1", "2027-01-15", "4000", "RC", "100.00"}},
       {},
       "4",
       {{"DATESTRT1", "2026-11-01"}, {"DATEEND2", "2026-12-31"}, {"DATESTRT3", "2027-01-01"},
        {"DATEEND4", "2027-02-28"}},
       {"0 : 900.000 900.000 900.000 1000.000",
        "1 4000: 0.000 0.000 100.000 0.000 (Line R1)", "2 : 0.000 0.000 100.000 0.000",
        "4 : 0.000 0.000 0.000 0.000", "5 : 0.000 0.000 100.000 0.000",
        "6 : 900.000 900.000 1000.000 1000.000"}},
      {"a next year the calendar lacks ends the periods",
       {{"FISCYR", "2027"}, {"NOPERIODS", "4"}, {"STRTPERIOD", "11"}, {"ACCTIDFR", "0"},
        {"ACCTIDTO", "Z"}},
       {},
       {},
       "2",
       {{"DATESTRT1", "2027-11-01"}, {"DATEEND2", "2027-12-31"}},
       OnlyBalances("1000.000")},
      {"after the projection lowers the opening, before it changes nothing",
       kMarchApril,
       {{"R1", "2026-06-10", "4000", "RC", "50.00"}, {"R2", "2026-01-10", "4000", "RC", "70.00"}},
       {},
       "2",
       {{"DATESTRT1", "2026-03-01"}, {"DATEEND2", "2026-04-30"}},
       OnlyBalances("950.000")},
      {"included tax left out of the movement, all of it out of the opening",
       With(kMarchApril, {{"SWINCLTAX", "0"}}),
       {{"R1", "2026-03-10", "4000", "RC", "115.00", "15.00"}},
       {},
       "2",
       {},
       {"0 : 885.000 985.000", "1 4000: 100.000 0.000 (Line R1)", "2 : 100.000 0.000",
        "4 : 0.000 0.000", "5 : 100.000 0.000", "6 : 985.000 985.000"}},
      {"a group that cancels out writes no row; history counts with SWHISTORY",
       With(kMarchApril, {{"SWHISTORY", "1"}}),
       {{"R1", "2026-03-10", "5000", "PY", "-40.00"}, {"R2", "2026-03-11", "5000", "PY", "40.00"}},
       {{"H1", "2026-04-02", "6100", "PY", "-25.00"}},
       "2",
       {},
       {"0 : 1025.000 1025.000", "2 : 0.000 0.000", "3 6100: 0.000 25.000 (Line H1)",
        "4 : 0.000 25.000", "5 : 0.000 -25.000", "6 : 1025.000 1000.000"}},
      {"a budget fills a period without movement, a period with movement keeps it",
       With(kMarchApril, {{"SWBUDGETS", "1"}, {"BUDGETSET", "1"}, {"STRTBUDGET", "3"}}),
       {{"R1", "2026-03-10", "4000", "RC", "100.00"}, {"R2", "2026-04-10", "6100", "PY", "-5.00"}},
       {},
       "2",
       {},
       {"0 : 905.000 985.000", "1 4000: 100.000 500.000* (Line R1)", "2 : 100.000 500.000",
        "3 6100: 20.000* 5.000 (Line R2)", "4 : 20.000 5.000", "5 : 80.000 495.000",
        "6 : 985.000 1480.000"}},
      {"source codes: one QMSRCE lacks is left out",
       With(kMarchApril, {{"SORTSEQ", "1"}, {"ACCTIDFR", "A"}, {"ACCTIDTO", "ZZ"}}),
       {{"R1", "2026-03-10", "4000", "RC", "100.00"}, {"R2", "2026-03-12", "4000", "XX", "30.00"}},
       {},
       "2",
       {},
       {"0 : 870.000 970.000", "1 RC: 100.000 0.000 (Receipts)", "2 : 100.000 0.000",
        "4 : 0.000 0.000", "5 : 100.000 0.000", "6 : 970.000 970.000"}},
      {"segment values, each account's budget once",
       With(kMarchApril, {{"SORTSEQ", "2"}, {"ACCTIDFR", "4000"}, {"ACCTIDTO", "4999"},
                          {"SWBUDGETS", "1"}, {"BUDGETSET", "1"}, {"STRTBUDGET", "3"}}),
       {{"R1", "2026-03-10", "4000", "RC", "60.00"},
        {"R2", "2026-03-11", "4000", "RC", "40.00"},
        {"R3", "2026-03-12", "6100", "PY", "-9.00"}},
       {},
       "2",
       {},
       {"0 : 900.000 1000.000", "1 4000: 100.000 500.000* (Receipts)", "2 : 100.000 500.000",
        "4 : 0.000 0.000", "5 : 100.000 500.000", "6 : 1000.000 1500.000"}},
      {"ranges that hold quotes and backslashes match only themselves",
       With(kMarchApril, {{"ACCTIDFR", "A\"B\\C"}, {"ACCTIDTO", "A\"B\\C"}}),
       {{"R1", "2026-03-10", "A\"B\\C", "RC", "10.00"},
        {"R2", "2026-03-10", "A\"B\\D", "RC", "20.00"},
        {"R3", "2026-03-10", "4000", "RC", "40.00"}},
       {},
       "2",
       {},
       {"0 : 990.000 1000.000", "1 A\"B\\C: 10.000 0.000 (Line R1)", "2 : 10.000 0.000",
        "4 : 0.000 0.000", "5 : 10.000 0.000", "6 : 1000.000 1000.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CashFlowCompany company;
    auto on = company.SignOn();
    WriteLines(*on, c.lines, false);
    WriteLines(*on, c.history, true);
    View projection;
    ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
    const Outcome run = RunCommand(projection, c.params, "1");
    ASSERT_TRUE(Good(run)) << Lines(run);
    std::string periods;
    projection.Get("NOPERIODS", &periods);
    EXPECT_EQ(periods, c.periods);
    for (const auto& [field, value] : c.dates) {
      std::string date;
      projection.Get(field, &date);
      EXPECT_EQ(date, value) << field;
    }
    EXPECT_EQ(Rows(on->client, std::stoi(periods)), c.rows);
  }
}

// SWCASHACCT of TDBANK and USBANK, read through the bank view: "10" when
// only TDBANK is selected.
std::string Switches(View& bank) {
  std::string all;
  for (const char* code : {"TDBANK", "USBANK"}) {
    std::string value;
    bank.Put("BANKCODE", code);
    bank.Run(QM_OP_READ);
    bank.Get("SWCASHACCT", &value);
    all += value;
  }
  return all;
}

// A new record's defaults, and NOPERIODS beyond the year refused.
TEST(CashFlowProjection, DefaultsAndPeriodsTheYearLacks) {
  const CashFlowCompany company;
  auto on = company.SignOn();
  View projection;
  ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
  const std::pair<const char*, const char*> defaults[] = {
      {"NOPERIODS", "12"}, {"STRTPERIOD", "1"}, {"CURROPT", "1"},      {"SWINCLTAX", "1"},
      {"SORTSEQ", "0"},    {"SWBUDGETS", "0"},  {"SEGCODE", "000001"}, {"SEGDESC", "Account"}};
  for (const auto& [field, value] : defaults) {
    std::string text;
    projection.Get(field, &text);
    EXPECT_EQ(text, value) << field;
  }
  ASSERT_TRUE(Good(projection.Put("FISCYR", "2026")));
  const Outcome refused = projection.Put("NOPERIODS", "13");
  EXPECT_TRUE(host::IsError(refused.status));
  EXPECT_TRUE(Posted(refused, 33517)) << Lines(refused);
  std::string periods;
  projection.Get("NOPERIODS", &periods);
  EXPECT_EQ(periods, "12");
}

// Refused computes (no bank selected: 33518; two currencies in bank
// currency: 33511) leave the previous projection as it was.
TEST(CashFlowProjection, RefusedComputesLeaveThePreviousProjection) {
  const CashFlowCompany company;
  auto on = company.SignOn();
  WriteLines(*on, {{"R1", "2026-03-10", "4000", "RC", "100.00"}}, false);
  View projection, bank;
  ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
  ASSERT_TRUE(Good(RunCommand(projection, kMarchApril, "1")));
  const std::vector<std::string> before = Rows(on->client, 2);
  ASSERT_EQ(before.size(), 6u);
  ASSERT_TRUE(Good(on->client.Open("QM0003", &bank)));
  struct Refusal {
    const char* command;  // the bank command run first: 2 selects all, 3 none
    std::int32_t message;
  } refusals[] = {{"2", 33511}, {"3", 33518}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    ASSERT_TRUE(Good(RunCommand(projection, {}, r.command)));
    const Outcome run = RunCommand(projection, {}, "1");
    EXPECT_EQ(run.status, 1000);
    EXPECT_TRUE(Posted(run, r.message)) << Lines(run);
    EXPECT_EQ(Rows(on->client, 2), before);
  }
}

// Commands 2 and 3 switch SWCASHACCT of every bank, whatever it was.
TEST(CashFlowProjection, CommandsSelectAndDeselectEveryBank) {
  const CashFlowCompany company;
  auto on = company.SignOn();
  View projection, bank;
  ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)) &&
              Good(on->client.Open("QM0003", &bank)));
  const auto switches = [&] { return Switches(bank); };
  ASSERT_EQ(switches(), "10");
  for (const auto& [command, after] : {std::pair{"2", "11"}, std::pair{"3", "00"},
                                       std::pair{"3", "00"}, std::pair{"2", "11"}}) {
    EXPECT_TRUE(Good(RunCommand(projection, {}, command)));
    EXPECT_EQ(switches(), after) << "command " << command;
  }
  EXPECT_TRUE(Good(RunCommand(projection, {}, "9")));
  EXPECT_EQ(switches(), "11");
}

// With the company's security on, a user projects only the banks he may
// use: CLERK (a security row for TDBANK only) does not see USBANK once its
// password security is on, so All On (command 2) leaves its tick alone and
// the compute leaves its transactions out although it is ticked.
TEST(CashFlowProjection, AUserProjectsOnlyTheBanksHeMayUse) {
  const CashFlowCompany company;
  {
    auto on = company.SignOn();
    View bank;
    ASSERT_TRUE(Good(on->client.Open("QM0003", &bank)));
    for (const char* code : {"TDBANK", "USBANK"})
      ASSERT_TRUE(Good(bank.Put("BANKCODE", code)) && Good(bank.Run(QM_OP_READ)) &&
                  Good(bank.Put("SWCASHACCT", "0")) &&
                  Good(bank.Put("SWPWACTIVE", code[0] == 'U' ? "1" : "0")) &&
                  Good(bank.Run(QM_OP_UPDATE)))
          << code;
    ASSERT_TRUE(Good(bank.Run(QM_OP_POST)));
    WriteLines(*on, {{"R1", "2026-03-10", "4000", "RC", "100.00"},
                     {"R2", "2026-03-11", "4000", "RC", "40.00", "0", "USBANK"}},
               false);
  }
  const auto ticks = [&] {
    auto on = company.SignOn();
    View bank;
    EXPECT_TRUE(Good(on->client.Open("QM0003", &bank)));
    return Switches(bank);
  };
  auto clerk = host::testing::SignOnTo(
      company.path(), "CLERK", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  View projection;
  ASSERT_TRUE(Good(clerk->client.Open("QM0056", &projection)));
  ASSERT_TRUE(Good(RunCommand(projection, {}, "2")));
  EXPECT_EQ(ticks(), "10");
  {
    auto on = company.SignOn();
    View admin;
    ASSERT_TRUE(Good(on->client.Open("QM0056", &admin)));
    ASSERT_TRUE(Good(RunCommand(admin, {}, "2")));
  }
  EXPECT_EQ(ticks(), "11");
  const Params home = With(kMarchApril, {{"CURROPT", "0"}});
  ASSERT_TRUE(Good(RunCommand(projection, home, "1")));
  const std::vector<std::string> mine = Rows(clerk->client, 2);
  EXPECT_NE(std::find(mine.begin(), mine.end(), "1 4000: 100.000 0.000 (Line R1)"), mine.end())
      << ::testing::PrintToString(mine);
  auto on = company.SignOn();
  View admin;
  ASSERT_TRUE(Good(on->client.Open("QM0056", &admin)));
  ASSERT_TRUE(Good(RunCommand(admin, home, "1")));
  const std::vector<std::string> all = Rows(on->client, 2);
  EXPECT_NE(std::find(all.begin(), all.end(), "1 4000: 140.000 0.000 (Line R1)"), all.end())
      << ::testing::PrintToString(all);
  ASSERT_TRUE(Good(RunCommand(projection, {}, "3")));
  EXPECT_EQ(ticks(), "01") << "All Off leaves the bank he cannot see as well";
}

// A meter whose first refresh tells the parent (one byte on `ready`) and
// then waits forever: a compute stopped midway, its lock and transaction
// held.
class StoppingMeter : public host::meter::Meter {
 public:
  explicit StoppingMeter(int ready) : ready_(ready) {}
  bool Open(std::string_view, std::uint16_t, std::uint16_t) override { return true; }
  void Close() override {}
  void SetPosition(int) override {}
  void SetText(std::string_view) override {}
  int Refresh() override {
    const char byte = '1';
    (void)!::write(ready_, &byte, 1);
    for (;;) ::pause();
  }

 private:
  int ready_;
};

// A compute while another session computes is refused at once (33519) and
// the rows of the one before stay whole; once that session is gone, a
// compute runs again.
TEST(CashFlowProjection, ASecondComputeIsRefusedWhileOneRuns) {
  const CashFlowCompany company;
  {
    auto on = company.SignOn();
    WriteLines(*on, {{"R1", "2026-03-10", "4000", "RC", "100.00"}}, false);
    View projection;
    ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
    ASSERT_TRUE(Good(RunCommand(projection, kMarchApril, "1")));
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const int out = ready[1];
    auto on = company.SignOn([out] { return std::make_unique<StoppingMeter>(out); });
    View projection;
    on->client.Open("QM0056", &projection);
    RunCommand(projection, With(kMarchApril, {{"CURROPT", "0"}}), "1");
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other compute reached its meter";
  ::close(ready[0]);
  auto on = company.SignOn();
  const std::vector<std::string> before = Rows(on->client, 2);
  ASSERT_EQ(before.size(), 6u);
  View projection;
  ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
  const Outcome refused = RunCommand(projection, kMarchApril, "1");
  EXPECT_EQ(refused.status, 1000);
  EXPECT_TRUE(Posted(refused, 33519)) << Lines(refused);
  EXPECT_EQ(Rows(on->client, 2), before);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(Rows(on->client, 2), before) << "the killed compute wrote nothing";
  // The killed compute's lock goes with its session. On a server that is
  // once the server has seen the connection close, a moment after the kill:
  // until then the next compute is refused as running.
  Outcome again = RunCommand(projection, kMarchApril, "1");
  for (int i = 0; i < 100 && !Good(again) && Posted(again, 33519); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    again = RunCommand(projection, kMarchApril, "1");
  }
  EXPECT_TRUE(Good(again)) << Lines(again);
}

// A compute killed at any of its writes leaves the previous projection
// whole; one that finishes replaces it.
TEST(CashFlowProjection, AComputeKilledMidwayLeavesThePreviousProjection) {
  const CashFlowCompany company;
  const std::string& path = company.path();
  {
    auto on = company.SignOn();
    WriteLines(*on, {{"R1", "2026-03-10", "4000", "RC", "100.00"},
                     {"R2", "2026-04-10", "5000", "PY", "-30.00"}},
               false);
    View projection;
    ASSERT_TRUE(Good(on->client.Open("QM0056", &projection)));
    ASSERT_TRUE(Good(RunCommand(projection, kMarchApril, "1")));
  }
  const auto rows = [&] {
    auto on = company.SignOn();
    return Rows(on->client, 2);
  };
  const std::vector<std::string> before = rows();
  ASSERT_EQ(before.size(), 7u);
  const host::testing::CompanySnapshot restore_point(path);
  ASSERT_TRUE(restore_point.clean());
  const auto work = [&] {
    auto on = company.SignOn();
    View projection;
    return Good(on->client.Open("QM0056", &projection)) &&
           Good(RunCommand(projection, With(kMarchApril, {{"STRTPERIOD", "4"}}), "1"));
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 2);
  const std::vector<std::string> after = rows();
  ASSERT_NE(after, before);
  for (int n : {1, writes / 2, writes - 1, writes, writes + 1}) {
    SCOPED_TRACE(n);
    restore_point.Restore();
    const auto outcome = host::testing::RunKilledAtWrite(n, work);
    ASSERT_EQ(outcome, n <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    EXPECT_EQ(rows(), n <= writes ? before : after);
  }
}

}  // namespace
}  // namespace qm::transactions::cashflow
