// Bank reconciliation (QM0094) as callers drive it: the view scripts of
// bankrec/ through the qm program, the bank lock between two processes, and
// command 1 over 1,000 rows killed at many of its writes. The transaction
// header's missing cheques (command 4), which asks the user first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"

namespace qm::transactions {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

constexpr const char* kDate = " --date 2026-03-02";

// A sample company set up by modules/sample/setup.qms, in a private
// directory, dated 2 March 2026; made once per build and copied (on a
// server run a copy of a template database there).
class SetUpCompany {
 public:
  SetUpCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string error;
    EXPECT_EQ(SetUpSampleCopy(QM_PROGRAM, "transactions-sample")(path_, &error), 0) << error;
  }
  const std::string& path() const { return path_; }

  void Run(const std::string& script, const std::string& user = "ADMIN") const {
    const auto run = Shell(qm_ + " run " + ShellQuote(script) + " --company " +
                           ShellQuote(path_) + kDate + " --user " + user);
    EXPECT_EQ(run.exit, 0) << script << " as " << user << "\n" << run.output;
  }

 private:
  host::testing::TempDir dir_{"qm-bankrec"};
  std::string qm_ = ShellQuote(QM_PROGRAM);
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

// ADMIN signed on with progress meters that open (the commands need one).
std::unique_ptr<host::testing::SignedOn> Reconciler(const std::string& path) {
  return host::testing::SignOnTo(
      path, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
}

// Reconcile a range and unreconcile it, the rows each command skips, the
// lock of reconciled rows, the statement-matching test, quoted bounds and
// the input refused; then several users, navigation, rights, the bank
// password and clearing the marked switch; then the walk over a bank the
// user may not use.
TEST(BankReconciliation, CommandsOverARangeAsScriptsDriveThem) {
  for (const char* name : {"range", "users", "walk"}) {
    SCOPED_TRACE(name);
    const SetUpCompany company;
    company.Run(std::string(QM_TRANSACTIONS_SCRIPTS) + "/bankrec/" + name + ".qms");
  }
}

bool Ok(const host::client::Outcome& o) { return o.ok(); }

// Selects TDBANK in a new QM0094 of `on`: the value of SWBNKLOCK.
std::string SelectBank(host::testing::SignedOn& on, host::client::View* view) {
  std::string lock;
  if (!Ok(on.client.Open("QM0094", view)) || !Ok(view->Put("BANKCODE", "TDBANK")) ||
      !Ok(view->Get("SWBNKLOCK", &lock)))
    return "failed";
  return lock;
}

// Two processes select one bank: exactly one holds it, and killing the
// holder frees it.
TEST(BankReconciliation, OneProcessHoldsABankUntilItIsKilled) {
  const SetUpCompany company;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto on = Reconciler(company.path());
    host::client::View view;
    const char held = SelectBank(*on, &view) == "1" ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, '1') << "the first process holds the bank";
  {
    auto on = Reconciler(company.path());
    host::client::View view;
    EXPECT_EQ(SelectBank(*on, &view), "0") << "the second sees it read only";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string lock;
    EXPECT_TRUE(host::testing::FreedAfterKill([&] {
      return Ok(view.Put("BANKCODE", "TDBANK")) && Ok(view.Get("SWBNKLOCK", &lock)) && lock == "1";
    }));
    EXPECT_EQ(lock, "1") << "the killed holder's lock is gone";
  }
}

// The bank's period March 2026, and `count` unreconciled rows of TDBANK in
// it, the i-th (from 1) of i times `unit`.00, as posting writes them.
void MakeRows(const std::string& path, int count, int unit = 1) {
  auto on = Reconciler(path);
  host::client::Client& client = on->client;
  host::client::View bank, rows;
  ASSERT_TRUE(Ok(client.Open("QM0003", &bank)));
  ASSERT_TRUE(Ok(bank.Put("BANKCODE", "TDBANK")) && Ok(bank.Run(QM_OP_READ)));
  ASSERT_TRUE(Ok(bank.Put("999999997", "10")) && Ok(bank.Put("DATEPDSTRT", "2026-03-01")) &&
              Ok(bank.Put("DATEPDEND", "2026-03-31")) && Ok(bank.Run(QM_OP_UPDATE)) &&
              Ok(bank.Run(QM_OP_POST)));
  ASSERT_TRUE(Ok(client.Open("QM0018", &rows)));
  ASSERT_EQ(on->on->database().Begin(), 0);
  ASSERT_TRUE(Ok(rows.Put("999999997", "10")));
  for (int i = 1; i <= count; ++i) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "R%05d", i);
    ASSERT_TRUE(Ok(rows.Run(QM_OP_INIT)) && Ok(rows.Put("BANKCODE", "TDBANK")) &&
                Ok(rows.Put("REFERENCE", reference)) &&
                Ok(rows.Put("UNIQUIFIER", std::to_string(i))) &&
                Ok(rows.Put("DATE", "2026-03-10")) && Ok(rows.Put("POSTSEQ", "5")) &&
                Ok(rows.Put("NEXTAUDCNT", "1")) &&
                Ok(rows.Put("BANKAMOUNT", std::to_string(i * unit) + ".00")) &&
                Ok(rows.Run(QM_OP_INSERT)))
        << reference;
  }
  ASSERT_EQ(on->on->database().Commit(), 0);
}

// Command 1 over every row of TDBANK's period, in a session of its own.
bool ReconcileAll(const std::string& path) {
  auto on = Reconciler(path);
  host::client::View view;
  return SelectBank(*on, &view) == "1" && Ok(view.Put("RECFLD", "1")) &&
         Ok(view.Put("FROMDATE", "2026-03-01")) && Ok(view.Put("TODATE", "2026-03-31")) &&
         Ok(view.Put("PROCESSCMD", "1")) && Ok(view.Run(QM_OP_PROCESS));
}

// What command 1 left: reconciled rows, audit rows and the bank balances
// (unscaled, 3 decimals).
struct Outcome {
  std::int64_t reconciled = -1, audits = -1, balance = -1, running = -1;
  bool operator==(const Outcome&) const = default;
};
Outcome Read(const std::string& path) {
  Outcome o;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return o;
  const auto value = [&](const char* sql,
                          const std::vector<host::db::SqlValue>& params = {}) -> std::int64_t {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, sql, params, &v) != 0) return -1;
    const auto* n = std::get_if<std::int64_t>(&v);
    return n != nullptr ? *n : -1;
  };
  const std::vector<host::db::SqlValue> bank = {host::db::SqlBytes("TDBANK      ")};
  o.reconciled = value(R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "RECONCILED" = 1)");
  o.audits = value(R"(SELECT COUNT(*) FROM "QMTRAU")");
  o.balance = value(R"(SELECT "BALBANK" FROM "QMBANK" WHERE "BANKCODE" = ?)", bank);
  o.running = value(R"(SELECT "BALRUNBANK" FROM "QMBANK" WHERE "BANKCODE" = ?)", bank);
  return o;
}

// Command 1 over 1,000 rows killed before many of its writes: each time
// either every row is reconciled (with its audit row) and the balances
// moved by their sum, or nothing changed.
TEST(BankReconciliation, ReconcilingKilledAtAnyWriteChangesAllOrNothing) {
  constexpr int kRows = 1000;
  const SetUpCompany company;
  const std::string& path = company.path();
  MakeRows(path, kRows);
  const Outcome none{0, 0, 0, 0};
  ASSERT_EQ(Read(path), none);
  constexpr std::int64_t kSum = std::int64_t{kRows} * (kRows + 1) / 2 * 1000;
  const Outcome all{kRows, kRows, kSum, kSum};
  const host::testing::CompanySnapshot before(path);
  ASSERT_TRUE(before.clean());
  const auto work = [&] { return ReconcileAll(path); };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 2 * kRows) << "an audit row and a rewrite a row, the bank, the commit";
  ASSERT_EQ(Read(path), all);
  for (int n : host::testing::SampledOnServer(
           std::vector<int>{1, 2, 3, 4, 5, writes / 7, writes / 3, writes / 2, 2 * writes / 3,
                            writes - 3, writes - 2, writes - 1, writes, writes + 1},
           5)) {
    SCOPED_TRACE(n);
    before.Restore();
    const auto outcome = host::testing::RunKilledAtWrite(n, work);
    ASSERT_EQ(outcome, n <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    EXPECT_EQ(Read(path), n <= writes ? none : all);
  }
}

// One stored row of QMTRHD (reference R0000n of TDBANK) and its audit rows.
struct StoredRow {
  std::int64_t reconciled = -1, amount = -1, audit_counter = -1, audits = -1;
  std::string comment;
  bool operator==(const StoredRow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const StoredRow& r) {
  return out << "{status " << r.reconciled << ", amount " << r.amount << ", counter "
             << r.audit_counter << ", audits " << r.audits << ", comment '" << r.comment << "'}";
}
StoredRow ReadRow(const std::string& path, int uniquifier) {
  StoredRow r;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return r;
  const std::vector<host::db::SqlValue> key = {std::int64_t{uniquifier}};
  const auto value = [&](const char* sql) -> host::db::QueryValue {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, sql, key, &v) != 0) return std::int64_t{-1};
    return v;
  };
  const auto number = [&](const char* sql) {
    const host::db::QueryValue v = value(sql);
    const auto* n = std::get_if<std::int64_t>(&v);
    return n != nullptr ? *n : -1;
  };
  r.reconciled = number(R"(SELECT "RECONCILED" FROM "QMTRHD" WHERE "UNIQUIFIER" = ?)");
  r.amount = number(R"(SELECT "RECONAMNT" FROM "QMTRHD" WHERE "UNIQUIFIER" = ?)");
  r.audit_counter = number(R"(SELECT "NEXTAUDCNT" FROM "QMTRHD" WHERE "UNIQUIFIER" = ?)");
  r.audits = number(R"(SELECT COUNT(*) FROM "QMTRAU" WHERE "UNIQUIFIER" = ?)");
  const host::db::QueryValue comment =
      value(R"(SELECT "RECCOMMENT" FROM "QMTRHD" WHERE "UNIQUIFIER" = ?)");
  if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&comment))
    r.comment.assign(b->begin(), b->end());
  if (const auto* t = std::get_if<std::string>(&comment)) r.comment = *t;
  r.comment.erase(r.comment.find_last_not_of(' ') + 1);
  return r;
}

// A row read through QM0018 and reconciled, then updated by the caller: by
// the audited status change (PROCESSCMD 2, the amount, the status,
// PROCESSCMD 0, Update), as bank reconciliation does it row by row, one
// write of the row with its audit row at the Update and no balance moved;
// by command 1 (PROCESSCMD 1, the amount), the row, its audit row and the
// bank's balances at the put, and the caller's Update after it answers 0.
// A second process that changes the row after the read, before or after
// the puts, is not overwritten: the Update (and command 1's put) answer an
// error, the row holds that process's values and nothing of the change,
// and no audit row or balance moved.
TEST(TransactionHeader, AReconciliationIsOneWriteAndYieldsToAnotherSession) {
  const SetUpCompany company;
  const std::string& path = company.path();
  MakeRows(path, 5, 100);  // R0000n of n times 100.00
  auto on = Reconciler(path);
  const auto read = [&](host::client::View* row, int uniquifier) {
    return Ok(on->client.Open("QM0018", row)) && Ok(row->Put("BANKCODE", "TDBANK")) &&
           Ok(row->Put("REFERENCE", "R0000" + std::to_string(uniquifier))) &&
           Ok(row->Put("UNIQUIFIER", std::to_string(uniquifier))) &&
           Ok(row->Run(QM_OP_READ));
  };
  // The caller's puts (the command's, then PROCESSCMD 0): whether all passed.
  const auto puts = [](host::client::View& row, const char* command, int uniquifier) {
    const std::string amount = std::to_string(uniquifier * 100) + ".00";
    bool ok = Ok(row.Put("PROCESSCMD", command)) && Ok(row.Put("RECONAMNT", amount));
    if (ok && std::string(command) == "2") ok = Ok(row.Put("RECONCILED", "1"));
    return Ok(row.Put("PROCESSCMD", "0")) && ok;
  };
  struct Done {
    int uniquifier;
    const char* command;
    Outcome after;  // reconciled rows, audit rows and the two balances
  } done[] = {{1, "2", {1, 1, 0, 0}}, {2, "1", {2, 2, 200000, 200000}}};
  for (const Done& d : done) {
    SCOPED_TRACE(d.command);
    host::client::View row;
    ASSERT_TRUE(read(&row, d.uniquifier));
    ASSERT_TRUE(puts(row, d.command, d.uniquifier));
    const host::client::Outcome update = row.Run(QM_OP_UPDATE);
    EXPECT_EQ(update.status, 0) << ::testing::PrintToString(host::client::OutcomeLines(update));
    EXPECT_EQ(ReadRow(path, d.uniquifier), (StoredRow{1, d.uniquifier * 100000, 2, 1, ""}));
    std::string processcmd;
    EXPECT_TRUE(Ok(row.Get("PROCESSCMD", &processcmd)));
    EXPECT_EQ(processcmd, "0");
    EXPECT_EQ(Read(path), d.after);
  }

  const host::testing::TempDir scripts{"qm-bankrec-other"};
  const std::string other = (scripts / "other.qms").string();
  struct Case {
    int uniquifier;
    const char* command;
    bool puts_first;  // the other session changes the row after the puts
  } cases[] = {{3, "2", false}, {4, "2", true}, {5, "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uniquifier);
    const std::string reference = "R0000" + std::to_string(c.uniquifier);
    std::ofstream(other) << "open t QM0018\nput t BANKCODE TDBANK\nput t REFERENCE " << reference
                         << "\nput t UNIQUIFIER " << c.uniquifier
                         << "\nread t\nput t RECCOMMENT \"checked by the other\"\n"
                            "update t\nexpect 0\n";
    host::client::View row;
    ASSERT_TRUE(read(&row, c.uniquifier));
    if (c.puts_first) ASSERT_TRUE(puts(row, c.command, c.uniquifier));
    company.Run(other);
    if (!c.puts_first) EXPECT_EQ(puts(row, c.command, c.uniquifier), c.command[0] == '2');
    const host::client::Outcome update = row.Run(QM_OP_UPDATE);
    EXPECT_EQ(update.status, 30031);
    EXPECT_EQ(ReadRow(path, c.uniquifier), (StoredRow{0, 0, 1, 0, "checked by the other"}));
    EXPECT_EQ(Read(path), (Outcome{2, 2, 200000, 200000}));
  }
}

// A user without the reconcile right runs command 1 over a range with a
// row to reconcile: the row refuses the reconciled amount, the run ends
// through its failure end (38509 last) and nothing changed.
TEST(BankReconciliation, CommandOneWithoutTheRightEndsThroughTheFailureEnd) {
  const SetUpCompany company;
  const std::string& path = company.path();
  MakeRows(path, 2);
  auto clerk = host::testing::SignOnTo(
      path, "CLERK", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  host::client::View view;
  ASSERT_EQ(SelectBank(*clerk, &view), "1");
  std::string right;
  ASSERT_TRUE(Ok(view.Get("SWALLOWREC", &right)));
  ASSERT_EQ(right, "0");
  ASSERT_TRUE(Ok(view.Put("RECFLD", "1")) && Ok(view.Put("FROMDATE", "2026-03-01")) &&
              Ok(view.Put("TODATE", "2026-03-31")) && Ok(view.Put("PROCESSCMD", "1")));
  const host::client::Outcome run = view.Run(QM_OP_PROCESS);
  EXPECT_TRUE(host::IsError(run.status));
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back().number, 38509)
      << ::testing::PrintToString(host::client::OutcomeLines(run));
  EXPECT_EQ(Read(path), (Outcome{0, 0, 0, 0}));
  std::string command;
  EXPECT_TRUE(Ok(view.Get("PROCESSCMD", &command)));
  EXPECT_EQ(command, "0");
}

// A cheque number as the missing-cheque view keeps it: right-aligned in 12.
std::string Cheque(int n) {
  const std::string digits = std::to_string(n);
  return std::string(12 - digits.size(), ' ') + digits;
}

// The cheque numbers the missing-cheque view holds, in key order.
std::vector<std::string> MissingNumbers(host::client::Client& client) {
  host::client::View missing;
  std::vector<std::string> numbers;
  if (!Ok(client.Open("QM0040", &missing)) || !Ok(missing.Browse("", true))) return {"failed"};
  while (missing.Run(QM_OP_FETCH).status == 0) {
    std::string number;
    missing.Get("REFERENCE", &number);
    numbers.push_back(number);
  }
  return numbers;
}

// Command 4 of the transaction header over references 100, 101 and 104 of
// TDBANK (102 cleared to history): what it finds, with and without the
// history, what the user's No leaves, and the ranges refused before any
// question.
TEST(MissingCheques, NumbersNoTransactionCarriesAfterTheUsersYes) {
  const SetUpCompany company;
  auto on = Reconciler(company.path());
  host::client::Client& client = on->client;
  int asked = 0;
  bool answer = true;
  on->on->session().set_answerer([&](std::int32_t number, std::string_view) {
    ++asked;
    EXPECT_EQ(number, 36006);
    return answer;
  });
  host::client::View rows, history, command;
  ASSERT_TRUE(Ok(client.Open("QM0018", &rows)) && Ok(client.Open("QM0023", &history)));
  for (host::client::View* v : {&rows, &history}) ASSERT_TRUE(Ok(v->Put("999999997", "10")));
  int uniquifier = 0;
  for (const char* reference : {"100", "101", "104", "ABC"}) {
    ASSERT_TRUE(Ok(rows.Run(QM_OP_INIT)) && Ok(rows.Put("BANKCODE", "TDBANK")) &&
                Ok(rows.Put("REFERENCE", reference)) &&
                Ok(rows.Put("UNIQUIFIER", std::to_string(++uniquifier))) &&
                Ok(rows.Run(QM_OP_INSERT)));
  }
  ASSERT_TRUE(Ok(history.Run(QM_OP_INIT)) && Ok(history.Put("BANKCODE", "TDBANK")) &&
              Ok(history.Put("REFERENCE", "102")) && Ok(history.Put("UNIQUIFIER", "9")) &&
              Ok(history.Run(QM_OP_INSERT)) && Ok(history.Run(QM_OP_POST)));
  ASSERT_TRUE(Ok(client.Open("QM0018", &command)));
  const auto run = [&](const char* from, const char* to, bool with_history) {
    command.Put("BANKCODE", "TDBANK");
    command.Put("REFERENCE", from);
    command.Put("WKREFTO", to);
    command.Put("WKSWHIST", with_history ? "1" : "0");
    command.Put("PROCESSCMD", "4");
    return command.Run(QM_OP_PROCESS);
  };
  const auto posted = [](const host::client::Outcome& o, std::int32_t number) {
    for (const auto& m : o.messages)
      if (m.number == number) return true;
    return false;
  };
  EXPECT_TRUE(Ok(run("100", "104", false)));
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(102), Cheque(103)}));
  EXPECT_TRUE(Ok(run("100", "104", true)));
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(103)}));
  EXPECT_EQ(asked, 2);
  // No: nothing is emptied or searched.
  answer = false;
  auto no = run("100", "104", false);
  EXPECT_EQ(no.status, 1000);
  EXPECT_TRUE(posted(no, 36007));
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(103)}));
  // Refused before the question: no number at an end.
  answer = true;
  for (const auto& [from, to] : {std::pair{"ABC", "104"}, std::pair{"100", "XYZ"}}) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    const auto refused = run(from, to, false);
    EXPECT_EQ(refused.status, 1000);
    EXPECT_TRUE(posted(refused, 36010));
  }
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(103)}));
}

// However wide the range asked for, only the numbers below the highest one
// found are written: the screen's proposed 1 to 999999 lists the gaps of the
// bank's cheques. A run that would write more than 100,000 missing numbers
// is refused whole and the previous list stays.
TEST(MissingCheques, AWideRangeWritesOnlyTheGapsBelowTheHighestNumberFound) {
  const SetUpCompany company;
  auto on = Reconciler(company.path());
  host::client::Client& client = on->client;
  on->on->session().set_answerer([](std::int32_t, std::string_view) { return true; });
  host::client::View rows, command;
  ASSERT_TRUE(Ok(client.Open("QM0018", &rows)) && Ok(rows.Put("999999997", "10")));
  int uniquifier = 0;
  const auto add = [&](const std::string& reference) {
    return Ok(rows.Run(QM_OP_INIT)) && Ok(rows.Put("BANKCODE", "TDBANK")) &&
           Ok(rows.Put("REFERENCE", Cheque(std::stoi(reference)))) &&
           Ok(rows.Put("UNIQUIFIER", std::to_string(++uniquifier))) && Ok(rows.Run(QM_OP_INSERT));
  };
  for (const char* reference : {"1", "2", "5", "7"}) ASSERT_TRUE(add(reference));
  ASSERT_TRUE(Ok(client.Open("QM0018", &command)));
  const auto run = [&](const std::string& from, const std::string& to) {
    command.Put("BANKCODE", "TDBANK");
    command.Put("REFERENCE", Cheque(std::stoi(from)));
    command.Put("WKREFTO", Cheque(std::stoi(to)));
    command.Put("WKSWHIST", "0");
    command.Put("PROCESSCMD", "4");
    return command.Run(QM_OP_PROCESS);
  };
  struct Case {
    const char *from, *to;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"1", "999999", {Cheque(3), Cheque(4), Cheque(6)}},
      {"1", "200100", {Cheque(3), Cheque(4), Cheque(6)}},
      {"4", "6", {Cheque(4)}},  // 6 is above the highest found in the range
      {"6", "999999", {Cheque(6)}},
      {"8", "999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    const auto outcome = run(c.from, c.to);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(MissingNumbers(client), c.missing);
  }
  ASSERT_TRUE(Ok(run("1", "999999")));
  // A cheque numbered 200,000: the proposed range would write 199,996 numbers.
  ASSERT_TRUE(add("200000"));
  const auto refused = run("1", "999999");
  EXPECT_EQ(refused.status, 1000);
  bool told = false;
  for (const auto& m : refused.messages) told = told || m.number == 36010;
  EXPECT_TRUE(told);
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(3), Cheque(4), Cheque(6)}));
  // Narrowed to the new cheque's own gaps, the run is taken.
  EXPECT_EQ(run("199998", "999999").status, 0);
  EXPECT_EQ(MissingNumbers(client), (std::vector<std::string>{Cheque(199998), Cheque(199999)}));
}

}  // namespace
}  // namespace qm::transactions
