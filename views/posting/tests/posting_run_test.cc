// The posting run driven in this process, where a test chooses the meter:
// a meter that refuses to open, one that records what the run showed (the
// views it opened), and one that holds a run inside its transaction in a
// child process while another process tries to post and the child is then
// killed. And the options counter held by a session that numbered a batch
// inside its transaction, against another process numbering at once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/process_log_file.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/runtime/runtime.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using host::client::Client;
using host::client::Outcome;
using host::client::View;
using host::db::ProcessLogEntry;
using host::services::ProcessLogState;

std::unique_ptr<host::signon::SignOn> SignOn(const testing::SampleCompany& company,
                                             host::meter::MeterFactory meters,
                                             const std::string& user = "ADMIN") {
  host::signon::SignOnOptions options;
  options.company = company.path();
  options.user = user;
  options.date = host::core::Date{20260302};
  options.meters = std::move(meters);
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  EXPECT_EQ(host::signon::SignOn::Open(options, &on, &error), 0) << error;
  return on;
}

std::vector<std::int32_t> Numbers(const Outcome& o) {
  std::vector<std::int32_t> numbers;
  for (const auto& m : o.messages) numbers.push_back(m.number);
  return numbers;
}

std::vector<ProcessLogEntry> Log(const testing::SampleCompany& company) {
  std::vector<ProcessLogEntry> entries;
  std::string error;
  EXPECT_EQ(host::db::ReadProcessLog(host::db::ProcessLogFilePath(company.path()), &entries,
                                     &error), 0) << error;
  return entries;
}

// Runs QMPOST with the fields put (name, value) and answers the outcome.
// Whatever the run opened it has closed again when it answers: the
// session's open instances are as many as before its Process.
Outcome Post(Client& client, std::initializer_list<std::pair<const char*, const char*>> puts) {
  View post;
  EXPECT_TRUE(client.Open("QM0095", &post).ok());
  for (const auto& [field, value] : puts) EXPECT_TRUE(post.Put(field, value, false).ok()) << field;
  const std::int32_t session = client.session().id();
  const std::size_t open = host::runtime::OpenInstanceCount(session);
  Outcome o = post.Run(QM_OP_PROCESS);
  EXPECT_EQ(host::runtime::OpenInstanceCount(session), open) << "the run left views open";
  return o;
}

// The texts the run showed on its meter.
std::vector<std::string> Texts(const host::meter::MeterScript& script) {
  std::vector<std::string> texts;
  for (const auto& e : script.events)
    if (e.kind == host::meter::MeterEvent::Kind::kText) texts.push_back(e.text);
  return texts;
}

bool Shows(const std::vector<std::string>& texts, std::string_view part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

TEST(PostingRunHere, AMeterThatDoesNotOpenEndsTheRunAtOnce) {
  const testing::SampleCompany company{std::initializer_list<const char*>{}};
  auto script = std::make_shared<host::meter::MeterScript>();
  script->refuse_open = true;
  auto on = SignOn(company, host::meter::ScriptedMeterFactory(script));
  Client client(on->session(), on->link());
  const Outcome o = Post(client, {{"POSTTYPE", "1"}});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(Numbers(o), std::vector<std::int32_t>{37343});
  EXPECT_TRUE(company.PostingLockFree());
  const auto log = Log(company);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].state, ProcessLogState::kCompletedWithErrors);
  EXPECT_TRUE(log[0].record.text.starts_with("The progress meter could not be opened."));
}

// The sample company has Sage G/L, A/R, A/P and Project and Job Costing;
// its EFT application is turned off here (SampleCompany without `eft`): the
// run opens G/L's accounts, not the system's own, and no EFT payee
// settings. The cheque acceptance (POSTTYPE 2,
// CHKSTATUS 2) opens no journal, transfer, error, QM G/L, ledger or tax
// view and posts no summary.
TEST(PostingRunHere, TheViewsOpenedFollowTheApplicationsAndTheCommand) {
  const testing::SampleCompany company{std::initializer_list<const char*>{}};
  auto script = std::make_shared<host::meter::MeterScript>();
  auto on = SignOn(company, host::meter::ScriptedMeterFactory(script));
  Client client(on->session(), on->link());

  Outcome o = Post(client, {{"POSTTYPE", "1"}, {"BATCHIDFR", "000001"}, {"BATCHIDTO", "000009"}});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(Numbers(o), std::vector<std::int32_t>{37967});
  std::vector<std::string> texts = Texts(*script);
  for (const char* opened :
       {"Opening Accpac GLAMF (GL0001)", "Opening Accpac GL0401 (GL0401)",
        "Opening Posting Journal Header", "Opening Error Batch Control", "Opening QM G/L Entries",
        "Opening Pairline Import", "Opening Accpac ARBTA (AR0041)", "Opening Accpac APBTA (AP0030)",
        "Opening Accpac PM0054 (PM0054)", "Opening Accpac TXAUDD (TX0012)",
        "Posting batches\n000001 - 000009 "})
    EXPECT_TRUE(Shows(texts, opened)) << opened;
  EXPECT_FALSE(Shows(texts, "Opening G/L Accounts"));
  EXPECT_FALSE(Shows(texts, "Opening EFT Miscellaneous Codes"));
  EXPECT_TRUE(company.PostingLockFree());

  script->events.clear();
  o = Post(client, {{"POSTTYPE", "2"}, {"CHKSTATUS", "2"}});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.messages.empty());
  texts = Texts(*script);
  for (const char* opened : {"Opening Form Locations", "Opening Accpac BKACCT (BK0001)"})
    EXPECT_TRUE(Shows(texts, opened)) << opened;
  for (const char* unopened :
       {"Opening Posting Journal", "Opening Transfer Batch", "Opening Error Batch",
        "Opening QM G/L", "Opening Accpac ARBTA", "Opening Accpac APBTA", "Opening Accpac PM",
        "Opening Accpac TXAUDH", "Opening Accpac BKCUR"})
    EXPECT_FALSE(Shows(texts, unopened)) << unopened;

  const auto log = Log(company);
  ASSERT_EQ(log.size(), 2u);
  for (const auto& entry : log) EXPECT_EQ(entry.state, ProcessLogState::kCompleted);
}

// A meter that holds the run when it shows the range (inside the run's
// transaction): it tells `ready` and then waits on `hold`, which nobody
// writes.
class HoldingMeter final : public host::meter::Meter {
 public:
  HoldingMeter(int ready, int hold) : ready_(ready), hold_(hold) {}
  bool Open(std::string_view, std::uint16_t, std::uint16_t) override { return true; }
  void Close() override {}
  void SetPosition(int) override {}
  void SetText(std::string_view text) override {
    if (text.find("Posting batches") == std::string_view::npos) return;
    char c = 'r';
    (void)!write(ready_, &c, 1);
    (void)!read(hold_, &c, 1);
  }
  int Refresh() override { return 0; }

 private:
  int ready_, hold_;
};

// A's run is held inside its transaction in a child process. B's run is
// refused at once (38052, answer 0), and so is Create G/L Batch (38052,
// answer 1000); their log entries are read meanwhile from a third
// connection. A killed: its entry remains running, "QMPOST" is
// free, the company file is sound.
TEST(PostingRunHere, ASecondRunIsRefusedWhileOneRunsAndAKilledRunLeavesItsEntry) {
  const testing::SampleCompany company{std::initializer_list<const char*>{}};
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto on = SignOn(company, [&] {
      return std::unique_ptr<host::meter::Meter>(new HoldingMeter(ready[1], hold[0]));
    });
    Client client(on->session(), on->link());
    Post(client, {{"POSTTYPE", "1"}});
    _exit(0);
  }
  pollfd wait{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 60000), 1) << "the run did not reach its transaction";

  const std::string file = company.Write("second.qms",
                                         "open p QM0095\nput p POSTTYPE 1\nprocess p\nexpect 0\n"
                                         "expect message 38052\n");
  company.Script(file, "ADMIN");
  // Create G/L Batch beside the held run is refused at once too (38052).
  company.Script(company.Write("create_gl.qms",
                               "open t QM0091\nput t SWCREATEGL 1\nput t THRPOSTSEQ 9\n"
                               "process t\nexpect 1000\nexpect message 38052\n"),
                 "ADMIN");
  auto log = Log(company);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].state, ProcessLogState::kRunning);
  EXPECT_EQ(log[1].state, ProcessLogState::kCompletedWithErrors);
  EXPECT_TRUE(log[1].record.text.starts_with("Another user is posting batches."));
  EXPECT_EQ(log[2].state, ProcessLogState::kCompletedWithErrors);
  EXPECT_TRUE(log[2].record.program.starts_with("QMGLTR")) << log[2].record.program;
  EXPECT_FALSE(company.PostingLockFree());

  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);

  log = Log(company);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].state, ProcessLogState::kRunning);
  EXPECT_TRUE(company.PostingLockFree());
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
  std::vector<std::string> problems;
  ASSERT_EQ(host::db::CheckStoreStructure(*db, &problems), 0) << db->last_error();
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// A session that numbered a batch inside its open transaction keeps the
// options counter until the transaction ends: another process's numbering
// waits and then gets the next number, never the same.
TEST(PostingRunHere, ABatchNumberedInsideATransactionHoldsTheCounterUntilItEnds) {
  const testing::SampleCompany company{std::initializer_list<const char*>{}};
  auto on = SignOn(company, host::meter::ScriptedMeterFactory(
                                std::make_shared<host::meter::MeterScript>()));
  Client client(on->session(), on->link());
  ASSERT_EQ(on->database().Begin(), 0);
  View batch;
  ASSERT_TRUE(client.Open("QM0009", &batch).ok());
  ASSERT_TRUE(batch.Put("BATCHID", "000000").ok());
  ASSERT_TRUE(batch.Run(QM_OP_INIT).ok());
  std::string mine;
  ASSERT_TRUE(batch.Get("BATCHID", &mine).ok());

  const std::string file = company.Write(
      "number.qms", "open c QM0009\nput c BATCHID 000000\ninit c\nexpect 0\nget c BATCHID\n");
  std::string theirs;
  std::atomic<bool> numbered{false};
  std::thread other([&] {
    const auto run = company.Run(file, "ADMIN");
    numbered = true;
    EXPECT_EQ(run.exit, 0) << run.output;
    const std::size_t at = run.output.find("c.BATCHID = ");
    if (at != std::string::npos) theirs = run.output.substr(at + 12, 6);
  });
  // Give the other process time to reach the counter; it cannot pass it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(numbered);
  ASSERT_EQ(on->database().Commit(), 0);
  other.join();
  EXPECT_EQ(mine, "000001");
  EXPECT_EQ(theirs, "000002");
  batch.Close();
}

}  // namespace
}  // namespace qm::posting
