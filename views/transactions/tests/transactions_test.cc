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

// Runs records/<name>.qms as ADMIN on a fresh set-up sample company dated
// 2 March 2026.
void RunScript(const std::string& name) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  const host::testing::TempDir dir("qm-transactions");
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string company = ShellQuote((dir / "company.db").string());
  const auto made = Shell(qm + " company create " + company + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  const std::string run = " --company " + company + " --user ADMIN --date 2026-03-02";
  const auto setup = Shell(qm + " run " +
                           ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms") +
                           run);
  ASSERT_EQ(setup.exit, 0) << setup.output;
  const auto script = Shell(qm + " run " +
                            ShellQuote(std::string(QM_TRANSACTIONS_SCRIPTS) + "/records/" + name +
                                       ".qms") +
                            run);
  EXPECT_EQ(script.exit, 0) << name << "\n" << script.output;
}

// Defaults, keys composed from the parent, generated line numbers, the two
// roll-ups, the history header's bank check and the rows below a line.
TEST(RecordViews, DefaultsKeysLineNumbersAndRollups) {
  for (const char* name : {"rollup", "journal", "history", "subdetails"}) RunScript(name);
}

}  // namespace
}  // namespace qm::transactions
