// Statement matching (QM0096) with the per-user import settings (QM0090)
// and the options (QM0069): the view scripts of plin/ run through the qm
// program on the sample company (each after plin/setup.qms); the bank lock
// between two processes; the marker test of command 6 and the meters of
// commands 4 and 8 through the view client; the options' upgrade of a
// table made without ENTEREDBY.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

std::string PlinFile(const std::string& name) {
  std::ifstream in(std::string(QM_PLIN_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample company set up; its first script runs after plin/setup.qms
// (in the same run: the views that opens are the script's).
class MatchingCompany {
 public:
  MatchingCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    const auto made = Shell(qm_ + " company create " + ShellQuote(path_) + " --sample");
    EXPECT_EQ(made.exit, 0) << made.output;
    std::ifstream sample(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms");
    Script({std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()});
    set_up_ = false;
  }
  const std::string& path() const { return path_; }

  // Runs the script text from the plin/ folder (its templates are
  // templates/*.csv); the output, with a failure when it failed.
  std::string Script(const std::string& text) const {
    const std::string script = (dir_ / "script.qms").string();
    std::ofstream(script) << (set_up_ ? "" : PlinFile("setup.qms")) << text;
    set_up_ = true;
    const auto run = Shell("cd " + ShellQuote(QM_PLIN_DIR) + " && " + qm_ + " run " +
                           ShellQuote(script) + " --company " + ShellQuote(path_) +
                           " --user ADMIN --date 2026-03-02");
    EXPECT_EQ(run.exit, 0) << run.output;
    return run.output;
  }

 private:
  host::testing::TempDir dir_{"qm-statement-matching"};
  mutable bool set_up_ = true;
  std::string qm_ = ShellQuote(QM_PROGRAM);
  std::string path_ = (dir_ / "company.db").string();
};

class StatementMatchingScript : public testing::TestWithParam<const char*> {};

// process: the read-only second user, the rule set check, clearing and
// line selection. settings: the bank load, the template and the user's
// settings. user_banks: the per-user rows, their selection lock, bank
// security, Process 0 and 1, and the options' upgrade run twice.
TEST_P(StatementMatchingScript, RunsAsExpected) {
  const MatchingCompany company;
  std::string text = PlinFile(std::string(GetParam()) + ".qms");
  if (std::string(GetParam()) == "process") text = PlinFile("lines.qms") + text;
  company.Script(text);
}

INSTANTIATE_TEST_SUITE_P(Plin, StatementMatchingScript,
                         testing::Values("process", "settings", "user_banks"));

// ADMIN signed on with meters that open and record what they show.
std::unique_ptr<host::testing::SignedOn> Matcher(
    const std::string& path, std::shared_ptr<host::meter::MeterScript> meters = nullptr) {
  if (meters == nullptr) meters = std::make_shared<host::meter::MeterScript>();
  return host::testing::SignOnTo(path, "ADMIN", true,
                                 host::meter::ScriptedMeterFactory(std::move(meters)));
}

bool Ok(const host::client::Outcome& o) { return o.ok(); }

// Puts `bank` into a new QM0096 of `on`: SWBKLOCKED ("failed" when the
// view does not open or refuses the bank).
std::string SelectBank(host::testing::SignedOn& on, host::client::View* view,
                       const std::string& bank) {
  std::string locked;
  if (!Ok(on.client.Open("QM0096", view)) || !Ok(view->Put("BANKCODE", bank)) ||
      !Ok(view->Get("SWBKLOCKED", &locked)))
    return "failed";
  return locked;
}

// Two processes put one bank: exactly one holds it, and killing the holder
// frees it.
TEST(StatementMatchingLock, OneProcessHoldsABankUntilItIsKilled) {
  const MatchingCompany company;
  company.Script("");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto on = Matcher(company.path());
    host::client::View view;
    const char held = SelectBank(*on, &view, "TDBANK") == "0" ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, '1') << "the first process holds the bank";
  auto on = Matcher(company.path());
  host::client::View view;
  EXPECT_EQ(SelectBank(*on, &view, "TDBANK"), "1") << "the second sees it held";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(Ok(view.Put("BANKCODE", "TDBANK")));
  std::string locked;
  EXPECT_TRUE(Ok(view.Get("SWBKLOCKED", &locked)));
  EXPECT_EQ(locked, "0") << "the killed holder's lock is gone";
}

// Command 6 while another session generates a reversal batch: 9006, and
// the lines are as they were.
TEST(StatementMatchingCommands, GenerationWaitsForTheReversalMarker) {
  const MatchingCompany company;
  company.Script(PlinFile("lines.qms"));
  auto reversing = Matcher(company.path());
  ASSERT_EQ(reversing->on->session().locks()->Lock("SAMLTDQMREVBTCHGEN"), 0);
  auto on = Matcher(company.path());
  host::client::View view;
  ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
  ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "6")));
  EXPECT_EQ(view.Run(QM_OP_PROCESS).status, 9006);
  ASSERT_EQ(reversing->on->session().locks()->Unlock("SAMLTDQMREVBTCHGEN"), 0);
  EXPECT_EQ(view.Run(QM_OP_PROCESS).status, 0) << "the marker is free again";
  company.Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\"\"\nfetch l\nexpect 0\n"
                 "expect l REFERENCE L1\nexpect l SWFORBATCH 0\n");
}

// Command 4 opens a meter and leaves it open; command 8 with VALUES 1
// closes it before opening its own, so one meter is open at a time.
TEST(StatementMatchingCommands, CommandFourThenEightLeaveOneMeter) {
  const MatchingCompany company;
  company.Script("");
  auto meters = std::make_shared<host::meter::MeterScript>();
  auto on = Matcher(company.path(), meters);
  host::client::View view;
  ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
  ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "4")) && Ok(view.Run(QM_OP_PROCESS)));
  ASSERT_TRUE(Ok(view.Put("VALUES", "1")) && Ok(view.Put("PROCESSCMD", "8")) &&
              Ok(view.Run(QM_OP_PROCESS)));
  using Kind = host::meter::MeterEvent::Kind;
  int open = 0, most = 0, opened = 0;
  for (const auto& e : meters->events) {
    if (e.kind == Kind::kOpen) ++open, ++opened;
    if (e.kind == Kind::kClose) --open;
    most = std::max(most, open);
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(open, 0);
}

// The settings template is remembered for the user under the statement
// matching program with the bank as key, in the keyed store the desktop's
// preferences use.
TEST(StatementMatchingSettings, TemplateIsRememberedPerUserAndBank) {
  const MatchingCompany company;
  company.Script("open p QM0096\nput p TEMPLATE templates/good.csv\nput p BANKCODE USBANK\n");
  auto on = Matcher(company.path());
  std::string value;
  ASSERT_EQ(on->on->session().preferences()->Read("ADMIN", "QM6200", "USBANK", &value), 0);
  EXPECT_EQ(value, "templates/good.csv");
}

// The options' upgrade adds ENTEREDBY to a history header table made
// without it, once: a second run finds it and adds nothing.
TEST(StatementMatchingOptions, UpgradeAddsAMissingFieldOnce) {
  const MatchingCompany company;
  company.Script("");
  company.Script("create QM0010\ncreate QM0028\ncreate QM0018\ncreate QM0023\n");
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
    host::db::TableDef def;
    ASSERT_EQ(db->DescribeTable("QMHSHD", &def), 0);
    const auto it = std::find_if(def.fields.begin(), def.fields.end(),
                                 [](const auto& f) { return f.name == "ENTEREDBY"; });
    ASSERT_NE(it, def.fields.end());
    const int size = it->size, at = it->offset;
    def.fields.erase(it);
    for (auto& f : def.fields)
      if (f.offset > at) f.offset -= size;
    def.record_length -= size;
    ASSERT_EQ(db->DropTable("QMHSHD"), 0);
    ASSERT_EQ(db->CreateTable(def), 0) << db->last_error();
  }
  company.Script("open o QM0069\nprocess o\nexpect 0\nprocess o\nexpect 0\n");
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
  host::db::TableDef def;
  ASSERT_EQ(db->DescribeTable("QMHSHD", &def), 0);
  EXPECT_EQ(std::count_if(def.fields.begin(), def.fields.end(),
                          [](const auto& f) { return f.name == "ENTEREDBY"; }),
            1);
}

}  // namespace
}  // namespace qm::matching
