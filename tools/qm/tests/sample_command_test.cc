// qm company create --sample as a user runs it. The first test loads the real
// sample file: it is the one that proves every module's section loads
// through its view.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;
using Result = host::testing::ShellResult;

class SampleCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    ::unsetenv("QM_MESSAGES");
  }
  Result Qm(const std::string& arguments) {
    return Shell(ShellQuote(QM_PROGRAM) + " " + arguments);
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  host::testing::TempDir dir_{"qm-sample-command"};
  std::string company_ = (dir_ / "demo.db").string();
};

// The README's first command, scripts/demo, on this build (QM_DEMO_BUILT:
// no setting up or building; the companies go beside a link to build/bin in
// a private directory): the sample company loads, the show and setup scripts
// run on it, the wizard script on a fresh one; then its batch is made and
// posted, each transaction printed with its own lines, and the run's
// process-log entry ends with what it posted; last the bank is reconciled
// and cleared to history. The scripts run brief: values
// and messages, no operation or trace lines.
TEST_F(SampleCommand, TheReadmeDemoLoadsTheSampleAndRunsItsScripts) {
  fs::create_directory_symlink(fs::path(QM_PROGRAM).parent_path(), dir_ / "bin");
  const Result demo = Shell("QM_DEMO_BUILT=" + ShellQuote(dir_.path().string()) + " " +
                            ShellQuote(QM_DEMO_SCRIPT));
  ASSERT_EQ(demo.exit, 0) << demo.output;
  // The output of each script ends at its summary line.
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (const char* script : {"show.qms", "setup.qms", "wizard.qms", "batch.qms", "post.qms",
                             "statement.qms", "clear.qms"}) {
    const std::size_t summary = demo.output.find("modules/sample/" + std::string(script) + ": ", from);
    ASSERT_NE(summary, std::string::npos) << script << "\n" << demo.output;
    parts.push_back(demo.output.substr(from, summary - from));
    from = summary;
  }
  parts.push_back(demo.output.substr(from));
  const std::string wizard_company = (dir_ / "wizard.db").string();
  const struct {
    const std::string& output;
    std::vector<std::string> lines;
  } checks[] = {
      {parts[0],
       {"company database created: " + company_, "bank.CURNSTMT = CAD\n",
        "vendor.CURNCODE = CAD\n", "group.AUTHORITY1 = GST\n"}},
      // The setup script writes through the setup views and reads each back.
      {parts[1],
       {"o.DEFBANK = TDBANK\n", "b.CODECURN = USD\n", "k.USERNAME = Cash Clerk\n",
        "m.MISCNAME = Office Supplies Ltd.\n", "f.NXTRECEIPT = 000000001001\n"}},
      // The wizard sets up a fresh sample company.
      {parts[2],
       {"company database created: " + wizard_company, "bank.BANKCODE = USBANK\n",
        "forms.NXTRECEIPT = RC0000000001\n"}},
      // A batch of two entries, a receipt and a payment, and its totals.
      {parts[3],
       {"c.BATCHID = 000001\n", "c.CNTENTRY = 2\n", "c.TOTDEBIT = 250.000\n",
        "c.TOTCREDIT = 75.500\n"}},
      // The batch posted: its transactions, G/L lines and bank.
      {parts[4],
       {"message QM 37965: 1 batch was posted with posting sequence 1.",
        "t.REFERENCE =         1001\n", "t.BANKAMOUNT = -75.500\n", "g.ACCOUNT = 1020\n",
        "b.BALCURRENT = 174.500\n", "c.STATUS = 3\n"}},
      // The statement imported: the posted entries matched, the charge not.
      {parts[5],
       {"l.REFERENCE = 1001\nl.IMPSTATUS = 0\n", "l.REFERENCE = 1002\nl.IMPSTATUS = 0\n",
        "l.REFERENCE = Bank charge\nl.IMPSTATUS = 5\n"}},
      // The run's log entry, ended with what it posted; then the bank
      // reconciled and cleared: both transactions in history, each with its
      // clearing audit row, and their sum in the opening balance.
      {parts[6],
       {"\tQMPOST\tSAMLTD\tcompleted\t1 batch was posted with posting sequence 1.\n",
        "c.WRKBANKBAL = 174.500\n", "h.REFERENCE =         1002\n", "h.NEXTAUDCNT = 3\n",
        "b.BALOPENING = 174.500\n"}},
  };
  for (const auto& c : checks)
    for (const std::string& line : c.lines)
      EXPECT_NE(c.output.find(line), std::string::npos) << line << "\n" << c.output;
  // Each transaction with its own lines: the payment 1002 with its line
  // alone, never the receipt's under it.
  const std::string& posted = parts[4];
  const std::size_t receipt = posted.find("t.REFERENCE =         1001\n");
  const std::size_t payment = posted.find("t.REFERENCE =         1002\n");
  const std::size_t journal = posted.find("The posting journal");
  ASSERT_LT(receipt, payment) << posted;
  ASSERT_LT(payment, journal) << posted;
  const std::string receipt_lines = posted.substr(receipt, payment - receipt);
  const std::string payment_lines = posted.substr(payment, journal - payment);
  EXPECT_NE(receipt_lines.find("d.ACCTID = 4000\nd.AMOUNT = 250.000\n"), std::string::npos)
      << receipt_lines;
  EXPECT_NE(payment_lines.find("d.ACCTID = 6100\nd.AMOUNT = -75.500\n"), std::string::npos)
      << payment_lines;
  EXPECT_EQ(payment_lines.find("d.ACCTID = 4000"), std::string::npos) << payment_lines;
  // Brief: no operation lines, no trace lines.
  EXPECT_EQ(demo.output.find(" -> "), std::string::npos) << demo.output;
  EXPECT_EQ(demo.output.find("trace: "), std::string::npos) << demo.output;
  // A demo that worked posts no error.
  EXPECT_EQ(demo.output.find("  error "), std::string::npos) << demo.output;
}

// A company made again where one was deleted starts with an empty log; the
// log is shared as its company is.
TEST_F(SampleCommand, ACompanyMadeAgainAtAPathKeepsNoOldLogEntry) {
  ASSERT_EQ(Qm("company create " + ShellQuote(company_) + " --sample").exit, 0);
  const std::string scripts = std::string(QM_SOURCE_DIR) + "/modules/sample/";
  for (const char* script : {"setup.qms", "batch.qms", "post.qms"}) {
    const Result r = Qm("run " + ShellQuote(scripts + script) + " --brief --company " +
                        ShellQuote(company_));
    ASSERT_EQ(r.exit, 0) << script << "\n" << r.output;
  }
  const Result before = Qm("log --company " + ShellQuote(company_));
  ASSERT_EQ(before.exit, 0) << before.output;
  EXPECT_NE(before.output.find("\tQMPOST\t"), std::string::npos) << before.output;
  struct stat company_file {}, log_file {};
  ASSERT_EQ(::stat(company_.c_str(), &company_file), 0);
  ASSERT_EQ(::stat((company_ + ".log").c_str(), &log_file), 0);
  EXPECT_EQ(log_file.st_mode & 0777, company_file.st_mode & 0777);

  fs::remove(company_);
  ASSERT_EQ(Qm("company create " + ShellQuote(company_) + " --sample").exit, 0);
  const Result after = Qm("log --company " + ShellQuote(company_));
  EXPECT_EQ(after.exit, 0) << after.output;
  EXPECT_EQ(after.output, "");
  // A path that holds no company has no log: said so, as a failure.
  const Result none = Qm("log --company " + ShellQuote((dir_ / "none.db").string()));
  EXPECT_EQ(none.exit, 1);
  EXPECT_NE(none.output.find("no such company database"), std::string::npos) << none.output;
}

TEST_F(SampleCommand, ARefusedRowLeavesNothingAtThePath) {
  const std::string file = File("s.tsv",
                                "[host:profile]\nid\tname\tcurrency\nSAMTST\tTest\tCAD\n"
                                "[BK0001]\nBANK\tNAME\n"
                                "B1\tFirst\n"
                                "B1\tThe same code again\n");
  const Result r = Qm("company create " + ShellQuote(company_) + " --sample-file " +
                      ShellQuote(file));
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(file + ":7: insert BK0001 answered "), std::string::npos) << r.output;
  std::error_code ec;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
      << "only the sample file may be left";
}

TEST_F(SampleCommand, TestLibrariesAreNeverPartOfTheSample) {
  // Even with the test registry in the environment, a company is made of
  // the libraries that ship.
  const std::string file = File("s.tsv",
                                "[host:profile]\nid\tname\tcurrency\nSAMTST\tTest\tCAD\n"
                                "[QT0403]\nBATCHID\n000001\n");
  const Result r = Shell("QM_VIEW_REGISTRY=" + ShellQuote(QM_TEST_REGISTRY) + " " +
                         ShellQuote(QM_PROGRAM) + " company create " + ShellQuote(company_) +
                         " --sample-file " + ShellQuote(file));
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(file + ":4: no view library serves QT0403"), std::string::npos)
      << r.output;
}

// A bank password or an EFT signing seed put by a script is never shown:
// not in the echo of its line, not where the put is refused or an expect
// line quotes it.
TEST_F(SampleCommand, ScriptsNeverShowTheSecretsTheyPut) {
  const std::string password = "48756e746572322d536573616d65";  // "Hunter2-Sesame"
  const std::string seed = "SeedValue-9731";
  const Result made = Qm("company create " + ShellQuote(company_) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  const std::string bank = "open k QM0031\ninit k\nput k BANKCODE TDBANK\nput k USERID CLERK\n"
                           "put k USEPW 1\n";
  struct Case {
    const char* what;
    std::string script;
    const char* shows;  // what the output shows in place of the value
  } cases[] = {
      {"puts", bank + "put k BANKPW " + password + "\nexpect 0\nopen e QM0101\ninit e\n" +
                   "put e SEEDNO " + seed + "\n",
       "put k BANKPW *** -> 0"},
      {"a value the field cannot take", bank + "put k BANKPW " + seed + "\n",
       "'***' for k.BANKPW"},
      {"an expect line", bank + "put k BANKPW " + password + "\nexpect k BANKPW " + password + "\n",
       "expected '***'"},
  };
  for (const Case& c : cases) {
    const Result r = Qm("run " + ShellQuote(File("secret.qms", c.script)) + " --company " +
                        ShellQuote(company_));
    EXPECT_NE(r.output.find(c.shows), std::string::npos) << c.what << "\n" << r.output;
    for (const std::string& secret : {password, seed, std::string("Hunter2-Sesame")})
      EXPECT_EQ(r.output.find(secret), std::string::npos) << c.what << "\n" << r.output;
  }
}

TEST_F(SampleCommand, WrongUsageAndUnreadableFiles) {
  struct Case {
    std::string arguments;
    int exit;
    std::string says;
  } cases[] = {
      {"--sample --id X", 2, "the sample's profile gives the company's ID, name and currency"},
      {"--sample --sample-file", 2, "usage:"},
      {"--sample-file " + ShellQuote((dir_ / "none.tsv").string()), 1,
       (dir_ / "none.tsv").string() + ": cannot read the sample file"},
      // A folder named as the sample file: a message, not an abort.
      {"--sample-file " + ShellQuote(dir_.path().string()), 1,
       dir_.path().string() + ": is a folder, not a sample file"},
  };
  for (const Case& c : cases) {
    const Result r = Qm("company create " + ShellQuote(company_) + " " + c.arguments);
    EXPECT_EQ(r.exit, c.exit) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.arguments << "\n" << r.output;
    EXPECT_FALSE(fs::exists(company_));
  }
}

}  // namespace
