// qm run as a user runs it: the qm program on a fresh company, driving the
// test view library found through QM_VIEW_REGISTRY.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/testing/shell.h"

namespace {

namespace fs = std::filesystem;

using Result = host::testing::ShellResult;
using host::testing::Shell;
std::string Quote(const std::string& s) { return host::testing::ShellQuote(s); }

class QmRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QM_VIEW_REGISTRY", QM_TEST_REGISTRY, 1);
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_MESSAGES");  // qm finds the catalogue beside itself
  }

  void SetUp() override {
    char pattern[] = "/tmp/qm-run-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    company_ = (dir_ / "company.db").string();
    const Result made = Qm("company create " + Quote(company_));
    ASSERT_EQ(made.exit, 0) << made.output;
    const Result table = RunScript("create QT0403\n");
    ASSERT_EQ(table.exit, 0) << table.output;
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result Qm(const std::string& arguments) { return Shell(Quote(QM_PROGRAM) + " " + arguments); }

  std::string Script(const std::string& text) {
    const std::string path = (dir_ / "test.qms").string();
    std::ofstream(path) << text;
    return path;
  }
  Result RunScript(const std::string& text) {
    return Qm("run " + Quote(Script(text)) + " --company " + Quote(company_));
  }

  fs::path dir_;
  std::string company_;
};

TEST_F(QmRun, DrivesTheTestViewThroughAScript) {
  const Result r = Qm("run " + Quote(QM_SCRIPTS_DIR "/records.qms") + " --company " +
                      Quote(company_));
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const char* line : {"3: create QT0403 -> 0\n", "10: put V VALUE \"hello world\" -> 0\n",
                           "V.VALUE = hello world\n", "V.LENGTH = 12\n", "V.VALIFMONEY = 12.500\n",
                           "V.VALIFDATE = 2024-02-29\n", "42: put V 0 x -> 1142 (no such field)\n",
                           "  error QM 32702: ", "50: read V -> 1020 (record not found)\n",
                           "records.qms: 35 operations, all as expected\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST_F(QmRun, StopsAtTheLineThatWentWrong) {
  constexpr const char* kNoField0Text =
      "Batch Detail Optional Fields: Field number 0 does not exist.";
  const std::string kNoField0 = std::string("\"") + kNoField0Text + "\"";
  struct Case {
    std::string script;
    int exit;
    std::string says;
  } cases[] = {
      {"open V QT0403\nput V LENGTH 5\nexpect 1140\ninit V\n", 1,
       ":3: expected status 1140, line 2 answered 0"},
      {"open V QT0403\nput V VDESC \"STATUS 1000\"\ninit V\n", 1,
       ":2: put V VDESC \"STATUS 1000\" answered 1000 (refused) from QT0403, an error that no "
       "expect line accepts"},
      // A bare status says what it means, and the view and the operation.
      {"open V QT0403\nput V 0 x\n", 1, ":2: put V 0 x answered 1142 (no such field) from QT0403"},
      {"open V QT0403\nread V\n", 1, ":2: read V answered 1020 (record not found) from QT0403"},
      {"open V QM9999\n", 1, ":1: open V QM9999 answered 100 (view not registered or its library "
                             "not loaded) from QM9999"},
      {"open V QT0403\nput V 0 x\nexpect 1142\nexpect message 32716\n", 1,
       ":4: line 2 posted no message 32716 (posted 32702)"},
      {"open V QT0403\ninit V\nexpect error\n", 1, ":3: expected an error, line 2 answered 0"},
      // A message's number and text, as the console prints it; or no message.
      {"open V QT0403\nput V 0 x\nexpect 1142\nexpect message 32702 " + kNoField0 +
           "\ninit V\nexpect no message\n",
       0, "3 operations, all as expected"},
      {"open V QT0403\nput V 0 x\nexpect 1142\nexpect message 32702 \"Field number 0 is missing.\"\n",
       1, ":4: line 2 posted message 32702 as '" + std::string(kNoField0Text) +
              "', expected 'Field number 0 is missing.'"},
      {"open V QT0403\nput V 0 x\nexpect 1142\nexpect message 32716 " + kNoField0 + "\n", 1,
       ":4: line 2 posted no message 32716 (posted 32702)"},
      {"open V QT0403\ninit V\nexpect message 32702 " + kNoField0 + "\n", 1,
       ":3: line 2 posted no message 32702 (none)"},
      {"open V QT0403\nput V 0 x\nexpect 1142\nexpect no message\n", 1,
       ":4: expected no message, line 2 posted 32702"},
      // Operations by code: record clear blanks the record; exists wants an
      // out buffer the step does not give, and its refusal stops the run.
      {"open V QT0403\nput V VALUE abc\nop V -10200\nexpect V VALUE \"\"\nop V 11\nexpect 1081\n",
       0, "4 operations, all as expected"},
      {"open V QT0403\nop V 11\n", 1,
       ":2: op V 11 answered 1081 (wrong buffer size) from QT0403, an error that no expect line"},
      {"open V QT0403\nput V VALUE abc\nexpect V VALUE abd\n", 1,
       ":3: V.VALUE is 'abc', expected 'abd'"},
      {"open V QT0403\nput V NOSUCH 1\n", 1, ":2: view V has no field named NOSUCH"},
      {"open V QT0403\nput V 99999999999 1\n", 1, ":2: view V has no field named 99999999999"},
      {"open V QT0403\nput V LENGTH 1.5\n", 1, ":2: '1.5' for V.LENGTH: not a whole number"},
      {"open V QT0403\nopen V QT0403\n", 1, ":2: a view named V is open already"},
      {"init W\n", 1, ":1: no open view named W"},
      {"open V XX9999\nexpect 100\nopen V QT0403\nput V 0 x\nexpect error\nclose V\n", 0,
       "4 operations, all as expected"},
  };
  for (const Case& c : cases) {
    const Result r = RunScript(c.script);
    EXPECT_EQ(r.exit, c.exit) << c.script << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
  }
}

// --date sets the session date a view's new record takes (the register's
// entry date); a date not written YYYY-MM-DD or not in the calendar is wrong
// usage and nothing runs.
TEST_F(QmRun, DateOptionSetsTheSessionDate) {
  const Result table = RunScript("create QM0043\n");
  ASSERT_EQ(table.exit, 0) << table.output;
  const std::string script =
      Quote(Script("open R QM0043\ninit R\nexpect R DATEENTRY 2024-02-29\n"));
  const std::string company = " --company " + Quote(company_);
  struct Case {
    std::string options;
    int exit;
    const char* says;
  } cases[] = {
      {"--date 2024-02-29", 0, "2 operations, all as expected"},
      {"--date=2024-02-29", 0, "2 operations, all as expected"},
      {"--date 2024-03-01", 1, ":3: R.DATEENTRY is '2024-03-01', expected '2024-02-29'"},
      {"--date 2023-02-29", 2, "qm run: '2023-02-29' is no date: --date takes YYYY-MM-DD"},
      {"--date 20240229", 2, "'20240229' is no date"},
      {"--date 2024-2-29", 2, "'2024-2-29' is no date"},
      {"--date \"\"", 2, "'' is no date"},
      {"--date", 2, "usage: qm run FILE"},
      {"--date 2024-02-29 --date 2024-02-29", 2, "usage: qm run FILE"},
  };
  for (const Case& c : cases) {
    const Result r = Qm("run " + script + company + " " + c.options);
    EXPECT_EQ(r.exit, c.exit) << c.options << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.options << "\n" << r.output;
    if (c.exit == 2) {
      EXPECT_EQ(r.output.find("open R QM0043 ->"), std::string::npos) << r.output;
    }
  }
}

// A session line signs on another session; views opened in it take its
// name as a third word, and every later line naming such a view goes to it.
// Session names and users are checked as the run's are: a name given twice
// or never given, and a missing --user value, before anything runs; a user
// the company does not know when the line is reached.
TEST_F(QmRun, SessionLinesSignOnMoreSessions) {
  struct Case {
    std::string script;
    int exit;
    const char* says;
  } cases[] = {
      {"session B\nopen W QT0403 B\nput W VALUE abc\nexpect W VALUE abc\nclose W\n", 0,
       "3 operations, all as expected"},
      {"session B --user ADMIN\nopen W QT0403 B\n", 0, "1: session B --user ADMIN -> signed on\n"},
      {"session B --user=ADMIN\nopen W QT0403 B\n", 0, "2: open W QT0403 B -> 0"},
      {"open W QT0403 B\n", 2, "test.qms:1: no session named B"},
      {"session B\nopen W QT0403 C\n", 2, "test.qms:2: no session named C"},
      {"session B\nsession B --user ADMIN\n", 2,
       "test.qms:2: a session named B is signed on already"},
      {"session B --user\n", 2, "test.qms:1: usage: session SESSION [--user ID]"},
      {"session B --user=\n", 2, "test.qms:1: --user needs a value"},
      {"session B --admin\n", 2, "test.qms:1: usage: session SESSION [--user ID]"},
      {"session\n", 2, "test.qms:1: usage: session SESSION [--user ID]"},
      {"session --user ADMIN\n", 2, "test.qms:1: usage: session SESSION [--user ID]"},
      {"open V QT0403\nsession B\nexpect 0\n", 2,
       "test.qms:3: expect after a session line, which is no operation"},
      {"open V QT0403\nsession B --user NOBODY\ninit V\n", 1,
       "test.qms:2: session B: " /* the sign-on's reason follows */},
      {"session B --user NOBODY\n", 1, "'NOBODY' is not a user of the company"},
      {"session B --user TOOLONGID\n", 1, "cannot sign on as 'TOOLONGID'"},
      // View names are the script's, whichever session a view is in.
      {"session B\nopen V QT0403\nopen V QT0403 B\n", 1,
       "test.qms:3: a view named V is open already"},
      {"session B\nopen V QT0403\nopen W QT0403 B\ncompose V W\n", 1,
       "test.qms:4: view W belongs to another session than V"},
  };
  for (const Case& c : cases) {
    const Result r = RunScript(c.script);
    EXPECT_EQ(r.exit, c.exit) << c.script << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
    if (c.exit == 2) {
      EXPECT_EQ(r.output.find("-> "), std::string::npos) << r.output;
    }
  }
}

TEST_F(QmRun, ChecksEveryLineBeforeRunningAny) {
  const Result r = RunScript("open V QT0403\njump V\nput V VALUE \"x\n");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("test.qms:2: unknown step 'jump'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("test.qms:3: a quote is not closed"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("open V QT0403 ->"), std::string::npos) << r.output;
}

TEST_F(QmRun, CompanyAndUserFromOptionsAnywhereOrTheEnvironment) {
  const std::string script = Quote(Script("open V QT0403\n"));
  struct Case {
    std::string command;
    int exit;
    const char* says;
  } cases[] = {
      {"--company " + Quote(company_) + " --user ADMIN run " + script, 0, "1: open V QT0403 -> 0"},
      {"run --company=" + Quote(company_) + " " + script, 0, "1: open V QT0403 -> 0"},
      {"QM_COMPANY=" + Quote(company_) + " " + Quote(QM_PROGRAM) + " run " + script, 0,
       "1: open V QT0403 -> 0"},
      {"run " + script, 2, "no company"},
      // A user ID in any case is the user's.
      {"run " + script + " --company " + Quote(company_) + " --user admin", 0,
       "1: open V QT0403 -> 0"},
      {"run " + script + " --company " + Quote(company_) + " --user NOBODY", 1,
       "'NOBODY' is not a user of the company"},
      {"run " + script + " --brief --company " + Quote(company_), 0, "1 operation, all as expected"},
      {"run " + script + " --company " + Quote((dir_ / "none.db").string()), 1, "none.db"},
      {"run " + script + " --user", 2, "--user needs a value"},
      // A company path that cannot be read (a folder) is said to be so.
      {"run " + script + " --company " + Quote(dir_.string()), 1,
       "cannot be read"},
  };
  for (const Case& c : cases) {
    const Result r = c.command.rfind("QM_COMPANY=", 0) == 0 ? Shell(c.command) : Qm(c.command);
    EXPECT_EQ(r.exit, c.exit) << c.command << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.command << "\n" << r.output;
  }
}

TEST_F(QmRun, CompanyCreateTakesTheProfileAndKeepsWhatIsThere) {
  const std::string other = Quote((dir_ / "other.db").string());
  Result r = Qm("company create " + other + " --id ABC --name 'Café Ltd' --currency CAD");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("company ABC"), std::string::npos) << r.output;
  r = Qm("company create " + other);
  EXPECT_EQ(r.exit, 1) << r.output;  // refused: a company is there
  r = Qm("company create " + Quote((dir_ / "bad.db").string()) + " --id TOOLONG");
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_FALSE(fs::exists(dir_ / "bad.db"));
  // A bad currency is refused naming the currency, not the profile.
  for (const char* currency : {"TOOLONG", "'A B'", "C"}) {
    r = Qm("company create " + Quote((dir_ / "bad.db").string()) + " --currency " + currency);
    EXPECT_EQ(r.exit, 1) << currency << "\n" << r.output;
    EXPECT_NE(r.output.find("currency '"), std::string::npos) << currency << "\n" << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "bad.db"));
  }
  EXPECT_EQ(Qm("company create").exit, 2);
}

TEST_F(QmRun, BrowsesFetchesAndComposes) {
  const Result r = Qm("run " + Quote(QM_SCRIPTS_DIR "/browse_compose.qms") + " --company " +
                      Quote(company_));
  EXPECT_EQ(r.exit, 0) << r.output;
}

// The habits of other command lines: --version and --help answer as the
// commands do; the version is one line, the libraries only when asked for;
// qm alone shows the usage.
TEST(QmCommandLine, VersionAndHelpAnswerByEachOfTheirNames) {
  const auto qm = [](const std::string& arguments) {
    return Shell(Quote(QM_PROGRAM) + " " + arguments);
  };
  const Result version = qm("version");
  ASSERT_EQ(version.exit, 0) << version.output;
  EXPECT_EQ(version.output.rfind("qm ", 0), 0u) << version.output;
  EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1) << version.output;
  const Result dashed_version = qm("--version");
  EXPECT_EQ(dashed_version.exit, 0);
  EXPECT_EQ(dashed_version.output, version.output);
  const Result libraries = qm("version --libraries");
  EXPECT_EQ(libraries.exit, 0);
  EXPECT_EQ(libraries.output.rfind(version.output, 0), 0u) << libraries.output;
  EXPECT_NE(libraries.output.find("view libraries"), std::string::npos) << libraries.output;
  const Result help = qm("help");
  ASSERT_EQ(help.exit, 0) << help.output;
  EXPECT_NE(help.output.find("usage:\n"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("qm run FILE"), std::string::npos) << help.output;
  for (const char* same : {"--help", "-h"}) {
    const Result r = qm(same);
    EXPECT_EQ(r.exit, 0) << same;
    EXPECT_EQ(r.output, help.output) << same;
  }
  // Nothing asked: the usage, as a failure.
  const Result bare = qm("");
  EXPECT_EQ(bare.exit, 2);
  EXPECT_EQ(bare.output, help.output);
  // A wrong command shows the same usage, as a failure.
  const Result wrong = qm("frobnicate");
  EXPECT_EQ(wrong.exit, 2);
  EXPECT_EQ(wrong.output, "qm: unknown command 'frobnicate'\n" + help.output);
}

}  // namespace
