// The imported statement lines (QM0042) and what statement matching leaves
// behind (groups QM0070, import history QM0065/QM0066/QM0071, transaction
// links QM0057/QM0058): the view scripts of lines/ run through the qm
// program, each on its own copy of the sample company set up by
// modules/sample/setup.qms; two processes numbering lines of one bank at
// once; and the transaction rules view (rules/).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

// The sample company, set up, in a directory of its own (on a server run in
// a database of the test server); made once per build and copied, as the
// matching suites' company is.
class SampleCompany {
 public:
  SampleCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string error;
    EXPECT_EQ(SetUpSampleCopy(QM_PROGRAM, "matching-sample")(path_, &error), 0) << error;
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
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
  std::string company_ = ShellQuote(path_);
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

// A category the rule set and format lack is refused with 38326 at the put
// that makes the rule an ordinary one with that category: the put of
// CATEGORY when the code is there, else the put of the code (fields put in
// their order, as an import does, come CATEGORY first); the record keeps
// what it had. Only a rule that is its category's default rule (TRANSCODE
// "DEFAULTCODE") brings a new category in. Rules whose every put went
// through are inserted.
TEST(TransactionRulesCategory, IsRefusedAtThePutThatMakesAnOrdinaryRule) {
  struct Put {
    const char* field;
    const char* value;
  };
  struct Case {
    const char* name;
    std::vector<Put> puts;  // after DFAULTCODE CHK and BANKNO 2
    int refused;            // the put refused with 38326, -1 for none
  };
  const Case cases[] = {
      {"a code, then a category the set lacks", {{"TRANSCODE", "FEE"}, {"CATEGORY", "NOSUCH"}}, 1},
      {"a category the set lacks before any code", {{"CATEGORY", "NOSUCH"}, {"TRANSCODE", "FEE"}},
       1},
      {"a category the set lacks, then a known one",
       {{"CATEGORY", "NOSUCH"}, {"CATEGORY", "INTEREST"}, {"TRANSCODE", "INT1"}}, -1},
      {"a known category before its code", {{"CATEGORY", "INTEREST"}, {"TRANSCODE", "INT2"}}, -1},
      {"a known category after its code", {{"TRANSCODE", "INT3"}, {"CATEGORY", "INTEREST"}}, -1},
      {"a category of another rule set only",
       {{"CATEGORY", "DEPOSITS"}, {"TRANSCODE", "DEP"}}, 1},
      {"a default rule brings its new category in",
       {{"TRANSCODE", "DEFAULTCODE"}, {"CATEGORY", "FOREX"}}, -1},
      {"a default rule of a new category made an ordinary rule",
       {{"TRANSCODE", "DEFAULTCODE"}, {"CATEGORY", "NEWCAT"}, {"TRANSCODE", "FEE"}}, 2},
  };
  const SampleCompany company;
  // Format 2; rule set CHK with the default rules of OTHER and INTEREST;
  // rule set ELSE with DEPOSITS.
  std::string setup =
      "open f QM0049\ninit f\nput f BANKNO 2\nput f DISPNAME \"Second Bank CSV\"\ninsert f\n"
      "expect 0\nopen r QM0051\n";
  for (const char* rule : {"CHK OTHER", "CHK INTEREST", "ELSE DEPOSITS"}) {
    const std::string set(rule, std::strchr(rule, ' ')), category(std::strchr(rule, ' ') + 1);
    setup += "init r\nput r DFAULTCODE " + set + "\nput r BANKNO 2\nput r TRANSCODE DEFAULTCODE\n"
             "put r CATEGORY " + category + "\ninsert r\nexpect 0\n";
  }
  company.Text(setup + "post r\nexpect 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = "open r QM0051\ninit r\nput r DFAULTCODE CHK\nput r BANKNO 2\n";
    std::string category;  // what the record holds
    for (std::size_t i = 0; i < c.puts.size(); ++i) {
      const Put& p = c.puts[i];
      script += std::string("put r ") + p.field + " " + p.value + "\n";
      if (static_cast<int>(i) == c.refused) {
        script += "expect error\nexpect message 38326\nexpect r CATEGORY \"" + category + "\"\n";
      } else {
        script += "expect 0\n";
        if (std::string(p.field) == "CATEGORY") category = p.value;
      }
    }
    if (c.refused < 0) script += "insert r\nexpect 0\npost r\nexpect 0\n";
    company.Text(script);
  }
}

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
