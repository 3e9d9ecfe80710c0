// The transaction, history and posting-journal record views as callers
// drive them: the view scripts of records/ run through the qm program, each
// on its own sample company set up by modules/sample/setup.qms.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "sample_company.h"
#include "host/testing/temp_dir.h"

namespace qm::transactions {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

// Runs <name>.qms (under this folder) as `user` on a fresh set-up sample
// company dated 2 March 2026 (SampleCompany: made once per build and
// copied; on a server run a database of its own); `after` then gets the
// company's name. `registry_lines` (may be empty) registers stand-ins for
// the script alone.
void RunScript(const std::string& name, const std::string& user = "ADMIN",
               const std::function<void(const std::string&)>& after = {},
               const std::string& registry_lines = "") {
  const testing::SampleCompany sample("qm-transactions");
  const host::testing::TempDir dir("qm-transactions-run");
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string company = ShellQuote(sample.path());
  const std::string dated = " --company " + company + " --date 2026-03-02 --user ";
  std::string environment;
  if (!registry_lines.empty()) {
    const std::string registry = (dir / "doubles.registry").string();
    std::ofstream(registry) << registry_lines;
    environment = "QM_VIEW_REGISTRY=" + ShellQuote(registry) + " ";
  }
  const auto script = Shell(
      environment + qm + " run " + ShellQuote(std::string(QM_TRANSACTIONS_SCRIPTS) + "/" + name + ".qms") +
      dated + user);
  EXPECT_EQ(script.exit, 0) << name << " as " << user << "\n" << script.output;
  if (after) after(sample.path());
}

// Defaults, keys composed from the parent, generated line numbers, the two
// roll-ups, the history header's bank check and the rows below a line.
TEST(RecordViews, DefaultsKeysLineNumbersAndRollups) {
  for (const char* name : {"rollup", "journal", "history", "subdetails"})
    RunScript(std::string("records/") + name);
}

// A detail composed under its header walks that header's lines and ends
// there, not in the next header's: transactions, history, posting journal.
TEST(RecordViews, DetailsWalkOnlyTheirHeadersLines) { RunScript("records/walk"); }

// Card numbers read back as put and never stand in what the company
// stores: its files, or on a server the rows of its database (which do hold
// the entries' bank).
TEST(RecordViews, CardNumbersAreSealedAtRest) {
  RunScript("records/cards", "ADMIN", [](const std::string& path) {
    const std::string bytes = host::testing::StoredBytes(path);
    ASSERT_NE(bytes.find("TDBANK"), std::string::npos);
    for (const char* number : {"4111222233334444", "5500666677778888"})
      EXPECT_EQ(bytes.find(number), std::string::npos) << number;
  });
}

// Command 1 (amounts giving statuses 1, 2, 0 and the balances moved by the
// difference, status back and forth, rows not posted refused with 36002),
// command 2's audit row alone, a failing bank update taking everything
// back, a user without the reconcile right changing nothing, and a second
// user's change over the first one's refused as a change by another user;
// a transaction that is not stored refused with 36003 naming it.
TEST(TransactionHeader, ReconciliationChangesAreWholeAndNeedTheRight) {
  RunScript("reconcile/amounts");
  RunScript("reconcile/bank_refused");
  RunScript("reconcile/missing_row");
  RunScript("reconcile/no_right");  // the clerk in a session of its own
  RunScript("reconcile/two_users");  // a second user who read it before the first one's change
}

// Command 1 on rows reconciled by statement matching: imported lines
// released, links removed or reduced, link fields kept while the line was
// found posted, and 36009 while a posted line still waits.
TEST(TransactionHeader, UnreconcilingReleasesStatementLinesAndLinks) {
  RunScript("reconcile/statement_links");
}

// Command 4 answered through the run's answer lines: No changes nothing,
// yes finds the numbers no transaction carries.
TEST(TransactionHeader, MissingChequesAskTheRunsAnswer) { RunScript("reconcile/missing_cheques"); }

// Command 3: the sums around a range through the query view, and the
// bank's running balances.
TEST(TransactionHeader, RangeBalancesMoveTheBanksRunningBalances) {
  RunScript("reconcile/balances");
}

}  // namespace
}  // namespace qm::transactions
