// The imported statement lines (QM0042) and what statement matching leaves
// behind (groups QM0070, import history QM0065/QM0066/QM0071, transaction
// links QM0057/QM0058): the view scripts of lines/ run through the qm
// program, each on its own copy of the sample company set up by
// modules/sample/setup.qms.
#include <gtest/gtest.h>

#include <string>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

class StatementLines : public testing::TestWithParam<const char*> {};

TEST_P(StatementLines, Script) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-statement-lines");
  const std::string company = ShellQuote((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string date = " --date 2026-03-02";
  const auto made = Shell(qm + " company create " + company + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  const auto setup = Shell(qm + " run " + ShellQuote(std::string(QM_SOURCE_DIR) +
                                                     "/modules/sample/setup.qms") +
                           " --company " + company + " --user ADMIN" + date);
  ASSERT_EQ(setup.exit, 0) << setup.output;
  const auto run = Shell(qm + " run " +
                         ShellQuote(std::string(QM_LINES_DIR) + "/" + GetParam() + ".qms") +
                         " --company " + company + " --user ADMIN" + date);
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, StatementLines,
                         testing::Values("statement_lines", "numbering", "groups", "history"));

}  // namespace
}  // namespace qm::matching
