// The imported statement lines (QM0042) and what statement matching leaves
// behind (groups QM0070, import history QM0065/QM0066/QM0071, transaction
// links QM0057/QM0058): the view scripts of lines/ run through the qm
// program, each on its own copy of the sample company set up by
// modules/sample/setup.qms; two processes numbering lines of one bank at
// once; and the transaction rules view (rules/).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

// The sample company, set up, in a directory of its own.
class SampleCompany {
 public:
  SampleCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    const auto made = Shell(qm_ + " company create " + company_ + " --sample");
    EXPECT_EQ(made.exit, 0) << made.output;
    const auto setup =
        Run(ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms"));
    EXPECT_EQ(setup.exit, 0) << setup.output;
  }

  // Runs a script file (its path quoted) as ADMIN.
  host::testing::ShellResult Run(const std::string& script) const {
    return Shell(RunCommand(script));
  }
  // Runs the script text once in each of `count` processes at once; the
  // output of each.
  std::vector<std::string> AtOnce(const std::string& text, int count) const {
    const std::string script = (dir_ / "together.qms").string();
    std::ofstream(script) << text;
    std::string command;
    for (int i = 0; i < count; ++i)
      command += "(" + RunCommand(ShellQuote(script)) + " > " + Out(i) + " 2>&1) & ";
    Shell(command + "wait");
    std::vector<std::string> outputs;
    for (int i = 0; i < count; ++i) {
      std::ifstream in((dir_ / ("out" + std::to_string(i))).string());
      outputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return outputs;
  }
  // Runs the script text; its output, with a failure when it failed.
  std::string Text(const std::string& text) const {
    const std::string script = (dir_ / "step.qms").string();
    std::ofstream(script) << text;
    const auto run = Run(ShellQuote(script));
    EXPECT_EQ(run.exit, 0) << run.output;
    return run.output;
  }

 private:
  std::string RunCommand(const std::string& script) const {
    return qm_ + " run " + script + " --company " + company_ + " --user ADMIN --date 2026-03-02";
  }
  std::string Out(int i) const { return ShellQuote((dir_ / ("out" + std::to_string(i))).string()); }

  host::testing::TempDir dir_{"qm-statement-lines"};
  std::string qm_ = ShellQuote(QM_PROGRAM);
  std::string company_ = ShellQuote((dir_ / "company.db").string());
};

class StatementLines : public testing::TestWithParam<const char*> {};

TEST_P(StatementLines, Script) {
  const SampleCompany company;
  const auto run =
      company.Run(ShellQuote(std::string(QM_LINES_DIR) + "/" + GetParam() + ".qms"));
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, StatementLines,
                         testing::Values("statement_lines", "numbering", "groups", "history",
                                         "optional_fields"));

// The transaction rules view (QM0051): the scripts of rules/ (rules: the
// defaults, checks, Insert, Delete and Process 1 and 2; from_line: rules
// made from a statement line by commands 5 and 6).
class TransactionRules : public testing::TestWithParam<const char*> {};
TEST_P(TransactionRules, Script) {
  const SampleCompany company;
  const auto run =
      company.Run(ShellQuote(std::string(QM_RULES_DIR) + "/" + GetParam() + ".qms"));
  EXPECT_EQ(run.exit, 0) << run.output;
}
INSTANTIATE_TEST_SUITE_P(Scripts, TransactionRules, testing::Values("rules", "from_line", "checks"));

// Two processes each numbering 500 lines of TDBANK (instance mode 1) at
// once: every line gets a number of its own and the bank's PLINUNIQ ends
// at 500 + 1000.
TEST(StatementLineNumbering, TwoProcessesNeverDrawOneNumber) {
  constexpr int kEach = 500;
  const SampleCompany company;
  company.Text("create QM0042\n");
  std::ostringstream script;
  script << "open l QM0042\nput l 999999997 1\n";
  for (int i = 0; i < kEach; ++i)
    script << "init l\nput l BANKCODE TDBANK\nput l REFERENCE R" << i
           << "\nput l DATE 2026-03-05\nput l TRANSCODE CHQ\ninsert l\nexpect 0\nget l COUNTER\n";
  std::multiset<std::string> numbers;
  std::string failures;
  for (const std::string& output : company.AtOnce(script.str(), 2)) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("l.COUNTER = "))
        numbers.insert(line.substr(12));
      else if (line.find("expected") != std::string::npos && failures.size() < 4000)
        failures += line + "\n";
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * kEach)) << failures;
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
  company.Text("open b QM0003\nput b BANKCODE TDBANK\nread b\nexpect b PLINUNIQ " +
               std::to_string(500 + 2 * kEach) + "\n");
}

}  // namespace
}  // namespace qm::matching
