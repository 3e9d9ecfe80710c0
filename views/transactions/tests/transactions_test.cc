// The transaction, history and posting-journal record views as callers
// drive them: the view scripts of records/ run through the qm program, each
// on its own sample company set up by modules/sample/setup.qms.
#include <gtest/gtest.h>

#include <string>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::transactions {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

// Runs <name>.qms (under this folder) as `user` on a fresh set-up sample
// company dated 2 March 2026.
void RunScript(const std::string& name, const std::string& user = "ADMIN") {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  const host::testing::TempDir dir("qm-transactions");
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string company = ShellQuote((dir / "company.db").string());
  const auto made = Shell(qm + " company create " + company + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  const std::string dated = " --company " + company + " --date 2026-03-02 --user ";
  const auto setup = Shell(qm + " run " +
                           ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms") +
                           dated + "ADMIN");
  ASSERT_EQ(setup.exit, 0) << setup.output;
  const auto script = Shell(
      qm + " run " + ShellQuote(std::string(QM_TRANSACTIONS_SCRIPTS) + "/" + name + ".qms") +
      dated + user);
  EXPECT_EQ(script.exit, 0) << name << " as " << user << "\n" << script.output;
}

// Defaults, keys composed from the parent, generated line numbers, the two
// roll-ups, the history header's bank check and the rows below a line.
TEST(RecordViews, DefaultsKeysLineNumbersAndRollups) {
  for (const char* name : {"rollup", "journal", "history", "subdetails"})
    RunScript(std::string("records/") + name);
}

// Command 1 (amounts giving statuses 1, 2, 0 and the balances moved by the
// difference, status back and forth, rows not posted refused with 36002),
// command 2's audit row alone, a failing bank update taking everything
// back, and a user without the reconcile right changing nothing.
TEST(TransactionHeader, ReconciliationChangesAreWholeAndNeedTheRight) {
  RunScript("reconcile/amounts");
  RunScript("reconcile/bank_refused");
  RunScript("reconcile/no_right", "CLERK");
}

}  // namespace
}  // namespace qm::transactions
