// The screens around posting through the UI model on the sample company set
// up by modules/sample/setup.qms, with batch 000001 of batch.qms Ready To
// Post. The desktop host opens each screen as qmdesk does; the scripted user
// answers its boxes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "screens/batch-entry/tests/batch_entry_desk.h"
#include "host/client/client.h"
#include "host/db/filter.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_meter.h"
#include "host/report/report.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "screens/posting/posting_screens.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::posting {
namespace {

namespace ui = host::ui;
using host::testing::ShellQuote;

constexpr char kReady[] = "000001";
// Desktop registers a factory for each of these, and the rights test walks the same list.
constexpr const char* kPrograms[] = {"QM1500", "QM3300", "QM5100", "QM1400"};

// The fixture for the tests that need a company. It passes itself to its base as the template
// argument, which lets the base reach the static MakeCompany. The helpers fall into three groups:
// desks and screens, a second session that holds the lock or reads stored rows, and the record of
// what the user was shown.
class PostingScreens : public batch_entry::test_desk::BatchEntryDesk<PostingScreens> {
 public:
  // The steps build on each other: the company, its setup, the batch, and then the batch's ready
  // switch. Each must finish with empty output, and the first that does not ends the function.
  static void MakeCompany(const std::string& company) {
    ASSERT_EQ(Qm("company create " + ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    ASSERT_EQ(RunText(company, ReadyScript(kReady, true)), "");
  }
  // Returns script text instead of running it, so a test can append further commands and run them
  // together. The row is read before the switch is put, so the update works on the stored batch.
  static std::string ReadyScript(const char* batch, bool ready) {
    return std::string("open c QM0009\nput c BATCHID ") + batch + "\nread c\nput c SWTOPOST " +
           (ready ? "1" : "0") + "\nupdate c\n";
  }

 protected:
  // The product's report definitions (the build's copy) print the journals.
  void SetUp() override {
    BatchEntryDesk::SetUp();
    host::report::SetReportFolder(QM_TEST_REPORTS);
  }
  // The report folder is a setting outside the fixture, so it is emptied again after each test.
  void TearDown() override { host::report::SetReportFolder(""); }

  // File > Print to a file, the destination dialog confirmed as it stands.
  void PrintToFile(PostingJournalScreen& s) {
    s.printer()->SetPrintDestination(host::report::kToFile);
    // The click is given before the print command, because the dialog opens inside PrintCommand
    // and the answer has to be waiting for it.
    user_.Click("cmdOK");
    s.PrintCommand();
    desktop_.DoEvents();
  }

  // A desktop signed on as `user` with the four screens registered as
  // qmdesk registers them.
  Desk Desktop(const std::string& user = "ADMIN") {
    // Signs on and registers the screens without opening any. Rights and application changes that
    // a test wants at sign-on must therefore be made before this call.
    host::desktop::DesktopSettings settings;
    settings.company = company_;
    settings.user = user;
    settings.date = {20260302};
    // A run shows the desktop's progress meter, as in qmdesk.
    settings.meters = host::meter::DesktopMeters(desktop_);
    Desk d;
    std::string error;
    // EXPECT is used because the fatal ASSERT macros can only return from void functions, and this
    // one returns the desk.
    EXPECT_EQ(host::desktop::DesktopSignOn::Open(settings, &d.sign_on, &error), 0) << error;
    d.host = std::make_unique<host::desktop::DesktopHost>(desktop_, *d.sign_on);
    for (const char* program : kPrograms) {
      const framework::ScreenRow* row = framework::FindScreen(std::string("Accpac") + program);
      // The factory captures the fixture, so a desk must not outlive its test. The tests keep
      // their desks as local variables.
      d.host->Register(program, [this, row](ui::Desktop& desktop) {
        auto made = row->make(*row, desktop, libraries_);
        // The waiting form's pause is the test's.
        auto pause = [this] {
          if (pause_) pause_();
        };
        // Each cast gives null for a screen of another type. The retrieval screen matches none of
        // the three and gets no pause.
        if (auto* p = dynamic_cast<PostBatchesScreen*>(made.get())) p->wait_pause = pause;
        if (auto* g = dynamic_cast<GLBatchScreen*>(made.get())) g->wait_pause = pause;
        if (auto* j = dynamic_cast<PostingJournalScreen*>(made.get())) j->wait_pause = pause;
        return made;
      });
    }
    return d;
  }
  // Null means that no screen came back or that it is of another type. A screen that refused to
  // open can still be returned, so callers check UIAppIsOpen as well.
  template <typename S>
  S* OpenScreen(Desk& d, const char* program, const std::string& key = {}) {
    return dynamic_cast<S*>(d.host->Open(program, key));
  }
  // The posting lock held by another session through QM0092 (commands 14
  // and 15), as a posting run holds it.
  struct Holder {
    // Declared before the view so that it is destroyed after it: the view is closed and gone while
    // its session still exists.
    std::unique_ptr<host::testing::SignedOn> on;
    host::client::View clearing;
    // Processes only if the command was accepted, so true means that both steps succeeded.
    bool Command(const char* command) {
      return clearing.Put("PROCESSCMD", command).ok() && clearing.Run(QM_OP_PROCESS).ok();
    }
    ~Holder() { clearing.Close(); }
  };
  // Take the lock after a screen has opened if the run itself is to meet it. Taken earlier, it
  // would make the posting screens wait at opening.
  std::unique_ptr<Holder> HoldPosting() {
    auto h = std::make_unique<Holder>();
    h->on = host::testing::SignOnTo(company_, "ADMIN");
    EXPECT_TRUE(h->on->client.Open("QM0092", &h->clearing).ok());
    EXPECT_TRUE(h->Command("14"));
    return h;
  }
  // A field of a stored row read in a session of its own.
  std::string Stored(const char* view, const std::string& filter, const char* field) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    if (!on->client.Open(view, &v).ok()) return "<no view>";
    std::string text = "<none>";
    if (v.Browse(filter, true).ok() && v.Run(QM_OP_FETCH).ok()) v.Get(field, &text);
    v.Close();
    return text;
  }
  static ui::Control& At(framework::ScreenShell& s, const char* control, int index) {
    return index == ui::kNoIndex ? s.control().Item(control) : s.control().Item(control, index);
  }
  static std::string Value(framework::ScreenShell& s, const char* control, int index = ui::kNoIndex) {
    return At(s, control, index).Get(ui::props::kText).Text();
  }
  // Asks for the effective states, and both must hold: a control that is enabled but hidden does
  // not count as usable.
  static bool Usable(framework::ScreenShell& s, const char* control, int index = ui::kNoIndex) {
    const ui::Control& c = At(s, control, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  // Names the screen's window, so a control of the same name on another form is not hit. The
  // events are run before returning, so the result can be checked at once.
  void ClickOn(framework::ScreenShell& s, const char* control) {
    user_.Click(control, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  // Typing into the next control also makes the user leave the previous one, which is what
  // triggers that field's own checks.
  void TypeInto(framework::ScreenShell& s, const char* control, int index, const std::string& text) {
    user_.Type(control, text, index, s.control().window());
    desktop_.DoEvents();
  }

  // What was shown from a point on: boxes, then error displays.
  struct Mark {
    // Sizes of the two growing lists at one moment. Since passes them on as starting points, so
    // earlier messages do not disturb a comparison.
    std::size_t boxes, errors;
  };
  Mark Now() const { return {user_.boxes_asked().size(), user_.errors_shown().size()}; }
  std::vector<std::string> Since(Mark m) const { return Shown(m.boxes, m.errors); }

  // A text with each run of blanks and line ends made one blank.
  static std::string Words(const std::string& text) {
    std::string out;
    for (char c : text) {
      // The cast is needed because isspace is undefined for negative char values, which bytes
      // above 127 can be.
      const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
      if (!blank) out += c;
      else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
  }

  std::function<void()> pause_;
};

// ---- QM1500 Post Batches

TEST_F(PostingScreens, PostBatchesReadsItsLaunchKey) {
  // One launch key with the state expected after opening. The range fields are compared only for
  // keys that open the screen.
  struct Case {
    const char* key;
    bool open, adjustment;
    const char* batch_from;
    const char* bank_to;
    std::vector<std::string> shown;
  };
  const std::string no_savings = "Bank SAVINGS does not exist.";
  const Case cases[] = {
      {"", true, false, kReady, "ZZZZZZZZZZZ", {}},
      {"P_QMADJ_000042_TDBANK", true, true, "000042", "TDBANK", {}},
      // A bank the company lacks: the view's message, the bank fields blank.
      {"P_QMADJ_000042_SAVINGS", true, true, "000042", "", {no_savings, no_savings}},
      // The Batch Entry's key: the range of ready batches all the same.
      {"P_000003;TDBANK;1", true, false, kReady, "ZZZZZZZZZZZ", {}},
      {"XYZ", false, false, "", "", {"Invalid command parameter: XYZ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Desk d = Desktop();
    const Mark shown = Now();
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500", c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->UIAppIsOpen(), c.open);
    EXPECT_EQ(Since(shown), c.shown);
    // A refused key leaves no open screen, so there are no fields to compare and nothing to close.
    if (!c.open) continue;
    EXPECT_EQ(s->adjustment_mode(), c.adjustment);
    EXPECT_EQ(Value(*s, "fecQMPOST_BATCHRANGE", 0), c.batch_from);
    EXPECT_EQ(Value(*s, "fecQMPOST_BANKRANGE", 1), c.bank_to);
    for (int i = 0; i < 2; ++i) {
      // In adjustment mode the batch and bank come from the key and both ends are locked. In the
      // normal mode the user can change all four boxes.
      EXPECT_EQ(Usable(*s, "fecQMPOST_BATCHRANGE", i), !c.adjustment);
      EXPECT_EQ(Usable(*s, "fecQMPOST_BANKRANGE", i), !c.adjustment);
    }
    EXPECT_EQ(s->control().Item("optZero").Get(ui::props::kCaption).Text(),
              c.adjustment ? "Adjustment Only" : "Zero amounts");
    s->CloseUIApp();
  }
}

// Needs no company, since ReconcileSwitch depends on its two arguments alone. The adjustment
// numbers do not follow the order of the normal ones: zero amounts give 1 or 4, all gives 2 or 3.
TEST(PostBatchesSwitch, TheOptionAndTheModeGiveSwRecon) {
  struct Case {
    ReconcileOption option;
    std::int16_t normal, adjustment;
  };
  const Case cases[] = {{ReconcileOption::kNone, 0, 0},
                        {ReconcileOption::kZero, 1, 4},
                        {ReconcileOption::kAll, 2, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReconcileSwitch(c.option, false), c.normal);
    EXPECT_EQ(ReconcileSwitch(c.option, true), c.adjustment);
  }
}

TEST_F(PostingScreens, PostBatchesReconcilesThePostedTransactionsByOption) {
  // The zero option leaves the transactions unreconciled because the sample's amounts, 250.00 and
  // 75.50, are not zero. Only optAll is expected to set the flag.
  const std::pair<const char*, const char*> cases[] = {
      {"optNone", "0"}, {"optZero", "0"}, {"optAll", "1"}};
  const std::string made = company_;
  int copy = 0;
  for (const auto& [option, reconciled] : cases) {
    SCOPED_TRACE(option);
    // Posting uses up the ready batch, so each option works on its own copy of the company, with
    // .1, .2 or .3 added to the name. The original is not posted and stays fit for copying.
    company_ = made + "." + std::to_string(++copy);
    std::filesystem::copy_file(made, company_);
    Desk d = Desktop();
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
    ASSERT_TRUE(s->UIAppIsOpen());
    ClickOn(*s, option);
    const Mark shown = Now();
    ClickOn(*s, "APP_Post_Button");
    // The screen closes itself after a posting run, so the results are read from the stored rows.
    EXPECT_FALSE(s->UIAppIsOpen());
    EXPECT_TRUE(Has(Since(shown), "1 batch was posted with posting sequence 1."))
        << ::testing::PrintToString(Since(shown));
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "STATUS"), "3");
    EXPECT_EQ(Stored("QM0018", "BANKCODE = \"TDBANK\"", "RECONCILED"), reconciled);
  }
}

TEST_F(PostingScreens, PostBatchesOffersTheLockByTheLockRight) {
  SetRight("CLERK", "QM1500", true);
  SetRight("CLERK", "QMBTCHES", true);
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "with QMLOCKR" : "without QMLOCKR");
    // The right is changed before a new desktop signs on, so each pass runs in a session that
    // began with it.
    SetRight("CLERK", "QMLOCKR", right);
    Desk d = Desktop("CLERK");
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
    ASSERT_TRUE(s->UIAppIsOpen()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(s->lock_right(), right);
    // The lock box is off at first even with the right, because no reconciling option has been
    // chosen yet.
    EXPECT_FALSE(Usable(*s, "chkLock"));
    for (const char* option : {"optAll", "optZero"}) {
      ClickOn(*s, option);
      EXPECT_EQ(Usable(*s, "chkLock"), right) << option;
    }
    // Ticked so that the final check has something to prove: going back to optNone must clear the
    // tick as well as disable the box.
    if (right) ClickOn(*s, "chkLock");
    ClickOn(*s, "optNone");
    EXPECT_FALSE(Usable(*s, "chkLock"));
    EXPECT_EQ(s->control().Item("chkLock").Get(ui::props::kValue).Int(), 0);
    s->CloseUIApp();
  }
}

TEST_F(PostingScreens, PostBatchesPadsTheBatchAndClearsAnUnknownBank) {
  Desk d = Desktop();
  auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
  ASSERT_TRUE(s->UIAppIsOpen());
  TypeInto(*s, "fecQMPOST_BATCHRANGE", 1, "42");
  TypeInto(*s, "fecQMPOST_BANKRANGE", 0, "TDBANK");  // leaves the batch field
  // Leaving the box has padded 42 to six digits, and the posting view holds the same text as the
  // screen.
  EXPECT_EQ(Value(*s, "fecQMPOST_BATCHRANGE", 1), "000042");
  EXPECT_EQ(s->posting().FieldValue("BATCHIDTO").Text(), "000042");
  const Mark shown = Now();
  TypeInto(*s, "fecQMPOST_BANKRANGE", 1, "NOSUCH");
  // Exactly one message is expected, and the unknown code is removed from the To box alone. The
  // From bank entered before stays.
  EXPECT_EQ(Since(shown).size(), 1u);
  EXPECT_EQ(Value(*s, "fecQMPOST_BANKRANGE", 1), "");
  EXPECT_EQ(Value(*s, "fecQMPOST_BANKRANGE", 0), "TDBANK");
  s->CloseUIApp();
}

TEST_F(PostingScreens, PostBatchesOffersToMakeAWaitingBatchReady) {
  // Takes back the ready switch that MakeCompany set, leaving the company with one batch that is
  // not ready.
  ASSERT_EQ(RunText(company_, ReadyScript(kReady, false)), "");
  {
    Desk d = Desktop();
    const Mark opened = Now();
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
    ASSERT_TRUE(s->UIAppIsOpen()) << ::testing::PrintToString(Since(opened));
    EXPECT_TRUE(Since(opened).empty());
    // The waiting batch is listed as not ready, and is the range to post.
    ui::ViewGrid& list = s->batch_list();
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.CellText(1, list.ColumnOf("BATCHID")), kReady);
    EXPECT_EQ(list.CellText(1, list.ColumnOf("SWTOPOST")), "No");
    EXPECT_EQ(Value(*s, "fecQMPOST_BATCHRANGE", 0), kReady);
    EXPECT_EQ(Value(*s, "fecQMPOST_BATCHRANGE", 1), kReady);

    SCOPED_TRACE("No: nothing is written and the screen stays");
    // The answer is given before the click, because the question opens while the click is being
    // handled.
    user_.AnswerBox(ui::kAnswerNo);
    Mark shown = Now();
    ClickOn(*s, "APP_Post_Button");
    EXPECT_EQ(Since(shown), std::vector<std::string>{
                                "Batch 000001 is not set to Ready To Post. Do you want to post "
                                "this batch?"});
    EXPECT_TRUE(s->UIAppIsOpen());
    EXPECT_FALSE(s->posted());
    // Read from storage to show that No left both the ready switch and the status untouched, not
    // just the display.
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "SWTOPOST"), "0");
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "STATUS"), "0");

    SCOPED_TRACE("Yes: the batch is made ready and posted");
    user_.AnswerBox(ui::kAnswerYes);
    // A new mark on the same screen, so the question answered with No does not count among the
    // messages of the second attempt.
    shown = Now();
    ClickOn(*s, "APP_Post_Button");
    EXPECT_FALSE(s->UIAppIsOpen());
    EXPECT_TRUE(Has(Since(shown), "1 batch was posted with posting sequence 1."))
        << ::testing::PrintToString(Since(shown));
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "STATUS"), "3");
  }
  SCOPED_TRACE("nothing left to post");
  // A second desk on the same company, after the first has gone out of scope. Its only batch is
  // posted by now, so the screen refuses to open.
  Desk d = Desktop();
  const Mark shown = Now();
  auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
  EXPECT_FALSE(s->UIAppIsOpen());
  EXPECT_EQ(Since(shown), std::vector<std::string>{"No batches found to post."});
}

TEST_F(PostingScreens, PostBatchesWithNothingReadyOrAFailingRunCloses) {
  {
    SCOPED_TRACE("a run the posting view refuses: another session posts meanwhile");
    Desk d = Desktop();
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
    ASSERT_TRUE(s->UIAppIsOpen());
    // Taken only after the screen is open. With the lock held earlier the screen would wait, and
    // the test would not reach the refused run.
    auto holder = HoldPosting();
    const Mark shown = Now();
    ClickOn(*s, "APP_Post_Button");
    EXPECT_FALSE(s->UIAppIsOpen());
    EXPECT_FALSE(Since(shown).empty());
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "STATUS"), "0");
    EXPECT_TRUE(holder->Command("15"));
  }
  {
    SCOPED_TRACE("a run over a bank the user may not use");
    SetRight("CLERK", "QM1500", true);
    SetRight("CLERK", "QMBTCHES", true);
    Desk d = Desktop("CLERK");
    auto* s = OpenScreen<PostBatchesScreen>(d, "QM1500");
    ASSERT_TRUE(s->UIAppIsOpen()) << ::testing::PrintToString(Shown());
    // Meanwhile TDBANK is put under bank security and the clerk's row for
    // it is taken away.
    ASSERT_EQ(RunText(company_, "open b QM0003\nput b BANKCODE TDBANK\nread b\n"
                                "put b SWPWACTIVE 1\nupdate b\npost b\n"
                                "open k QM0031\nput k BANKCODE TDBANK\nput k USERID CLERK\n"
                                "read k\ndelete k\npost k\n"),
              "");
    const Mark shown = Now();
    ClickOn(*s, "APP_Post_Button");
    EXPECT_FALSE(s->UIAppIsOpen());
    // The refusal once, and the bank never said missing: the run's summary
    // follows.
    EXPECT_EQ(Since(shown), (std::vector<std::string>{"User CLERK may not use bank TDBANK.",
                                                      "No batch was posted.",
                                                      "1 posting error was recorded."}));
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "STATUS"), "0");
    EXPECT_EQ(Stored("QM0009", "BATCHID = \"000001\"", "SWTOPOST"), "1");
    // No transaction was written for the bank, while the refusal was kept as a stored error row.
    EXPECT_EQ(host::testing::FilterCount(company_, "QM0018", "BANKCODE = \"TDBANK\""), 0);
    EXPECT_GT(host::testing::FilterCount(company_, "QM0041", "ERRORNO = 19"), 0);
  }
}

// ---- The posting lock of QM1500, QM3300 and QM5100, held by another process

TEST_F(PostingScreens, AHeldPostingLockKeepsTheScreensWaiting) {
  for (const char* program : {"QM1500", "QM3300", "QM5100"}) {
    SCOPED_TRACE(program);
    // Made inside the loop, so each program meets a freshly held lock. It must be held before the
    // screen is opened, because the waiting happens during opening.
    batch_entry::test_desk::PostingHeldElsewhere holder(company_);
    ASSERT_TRUE(holder.held());
    Desk d = Desktop();
    {
      SCOPED_TRACE("Close on the waiting form closes the screen");
      int passes = 0;
      pause_ = [&] {
        // Acts on the second pass exactly: the form has then gone round at least once, and later
        // passes do not click again.
        if (++passes == 2) user_.Click("APP_Close_Button");
      };
      // Open does not return while the screen waits, so the click that ends the wait can only come
      // from within the pause.
      auto* s = dynamic_cast<framework::ScreenShell*>(d.host->Open(program, ""));
      ASSERT_NE(s, nullptr);
      EXPECT_FALSE(s->UIAppIsOpen());
      EXPECT_GE(passes, 2);
    }
    {
      SCOPED_TRACE("the release lets the screen open");
      int passes = 0;
      pause_ = [&] {
        if (++passes == 2) {
          // Released from inside the pause for the same reason. The screen must then go on opening
          // by itself, without any click.
          EXPECT_TRUE(holder.Release());
        }
      };
      auto* s = dynamic_cast<framework::ScreenShell*>(d.host->Open(program, ""));
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(s->UIAppIsOpen());
      EXPECT_GE(passes, 2);
      s->CloseUIApp();
    }
    // The function refers to a local counter whose block has ended, so it is removed before
    // anything else can call it.
    pause_ = nullptr;
  }
  // No lock left behind: a posting run in a third process starts and posts
  // the ready batch.
  EXPECT_EQ(RunText(company_, "open p QM0095\nput p BATCHIDFR 000001\nput p BATCHIDTO 000001\n"
                              "process p\nexpect 0\n"
                              "expect message 37965 \"1 batch was posted with posting sequence 1.\"\n"),
            "");
}

// ---- Rights, and Create G/L Batch without General Ledger

TEST_F(PostingScreens, EachScreenOpensOnlyWithItsRight) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    // Takes the right away before signing on. Each program is tried with its own right, under the
    // same name as the program.
    SetRight("CLERK", program, false);
    Desk d = Desktop("CLERK");
    const Mark shown = Now();
    auto* s = dynamic_cast<framework::ScreenShell*>(d.host->Open(program, ""));
    // A refused screen is still returned as an object; the refusal shows in UIAppIsOpen and in the
    // messages.
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->UIAppIsOpen());
    // 10123, then the shell's own refusal box.
    EXPECT_TRUE(Has(Since(shown), "You do not have sufficient rights to use this program."))
        << ::testing::PrintToString(Since(shown));
  }
  {
    SCOPED_TRACE("QM3300 without General Ledger");
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_, &data), 0);
    // Sets an application version the screen does not treat as an active General Ledger. The
    // administrator is used here, so a missing right cannot be the cause of the refusal.
    ASSERT_EQ(data->SetApplication({"GL", "68A"}), 0);
    Desk d = Desktop();
    const Mark shown = Now();
    auto* s = OpenScreen<GLBatchScreen>(d, "QM3300");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->UIAppIsOpen());
    EXPECT_EQ(Since(shown),
              std::vector<std::string>{"Transfer to General Ledger is not available. "});
  }
}

// ---- QM3300 Create G/L Batch

TEST_F(PostingScreens, CreateGLBatchOffersTheSequenceLeftToTransfer) {
  {
    SCOPED_TRACE("no control row: 0, locked");
    Desk d = Desktop();
    auto* s = OpenScreen<GLBatchScreen>(d, "QM3300");
    ASSERT_TRUE(s->UIAppIsOpen());
    // With nothing posted there is no sequence to transfer, so the field shows 0 and cannot be
    // edited.
    EXPECT_EQ(s->transfer().FieldValue("THRPOSTSEQ").Int(), 0);
    EXPECT_TRUE(s->SequenceLocked());
    s->CloseUIApp();
  }
  // Two posting sequences, their G/L entries not transferred: batch 000001,
  // then a second batch of batch.qms under another receipt number.
  ASSERT_EQ(Run(company_, Sample("post.qms")), "");
  std::ifstream batch_file(Sample("batch.qms"));
  std::stringstream batch;
  batch << batch_file.rdbuf();
  std::string second = batch.str();
  // The 14 is the length of "REFERENCE 1001", and only the first occurrence is changed. If the
  // text were not found, replace would throw and the test would fail there.
  second.replace(second.find("REFERENCE 1001"), 14, "REFERENCE 2001");
  ASSERT_EQ(RunText(company_, second), "");
  // The new batch is made ready and posted by one script, which leaves two sequences waiting.
  ASSERT_EQ(RunText(company_, ReadyScript("000002", true) +
                                  "open p QM0095\nput p BATCHIDFR 000002\nput p BATCHIDTO 000002\n"
                                  "process p\nexpect 0\n"),
            "");
  Desk d = Desktop();
  auto* s = OpenScreen<GLBatchScreen>(d, "QM3300");
  ASSERT_TRUE(s->UIAppIsOpen());
  // The highest waiting sequence is offered. The transfer runs through it, so 2 covers sequence 1
  // as well, and both are checked below.
  EXPECT_EQ(s->transfer().FieldValue("THRPOSTSEQ").Int(), 2);
  EXPECT_FALSE(s->SequenceLocked());
  // Counted beforehand, because the sample may already hold ledger batches. What counts is the
  // increase.
  const std::int32_t gl_batches = host::testing::FilterCount(company_, "GL0008");
  ClickOn(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0034", "BSEQUENCE = 1", "SWPOSTGL"), "1");
  EXPECT_EQ(Stored("QM0034", "BSEQUENCE = 2", "SWPOSTGL"), "1");
  // The entries went into General Ledger batches of the stand-in.
  EXPECT_GT(host::testing::FilterCount(company_, "GL0008"), gl_batches);
  // After the transfer nothing is left, so the field is back at 0 and locked, while the button
  // stays usable.
  EXPECT_EQ(s->transfer().FieldValue("THRPOSTSEQ").Int(), 0);
  EXPECT_TRUE(s->SequenceLocked());
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  s->CloseUIApp();
}

TEST_F(PostingScreens, CreateGLBatchKeepsProcessOffAfterAFailedTransfer) {
  Desk d = Desktop();
  auto* s = OpenScreen<GLBatchScreen>(d, "QM3300");
  ASSERT_TRUE(s->UIAppIsOpen());
  // Another session holds "QMPOST" during the transfer: the view answers 1000.
  auto holder = HoldPosting();
  const Mark shown = Now();
  ClickOn(*s, framework::kSaveButton);
  EXPECT_EQ(s->transfer().LastReturnCode(), 1000);
  EXPECT_FALSE(Since(shown).empty());
  // After the failure the screen stays open but Process can no longer be pressed, unlike after a
  // successful transfer.
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(s->UIAppIsOpen());
  EXPECT_TRUE(holder->Command("15"));
  s->CloseUIApp();
}

// ---- QM5100 Print Posting Journal

TEST_F(PostingScreens, PostingJournalKeysAreParsedAsData) {
  struct Case {
    const char* key;
    bool errors, has_sequence;
    const char* sequence;
  };
  // The sequence comes from the first part of the key: P_E_7;8;1 gives 7, not 8. The prefix may be
  // in lower case, and a key without a semicolon, such as P_42, gives no sequence. The quoted case
  // comes back as plain text.
  const Case cases[] = {
      {"P_42;42;1", false, true, "42"},  {"p_e_42;42;1", true, true, "42"},
      {"P_E_7;8;1", true, true, "7"},    {"P_42", false, false, ""},
      {"", false, false, ""},            {"X_42;42", false, false, ""},
      {"P_\"1 OR 1=1\";x", false, true, "\"1 OR 1=1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const JournalKey k = ParseJournalKey(c.key);
    EXPECT_EQ(k.errors, c.errors);
    EXPECT_EQ(k.has_sequence, c.has_sequence);
    EXPECT_EQ(k.sequence, c.sequence);
  }
  // The first argument picks the header or the error table. Of the last two, the fourth argument
  // drops the printed condition, and the fifth widens it from = 0 to >= 0, which takes in printed
  // rows too.
  EXPECT_EQ(JournalSelection(false, 1, 1, false, false),
            "{QMPJHD.POSTSEQ} >= 1 AND {QMPJHD.POSTSEQ} <= 1 AND {QMPJHD.SWPRINTED} = 0");
  EXPECT_EQ(JournalSelection(true, 3, 9, false, true),
            "{QMPERR.POSTSEQ} >= 3 AND {QMPERR.POSTSEQ} <= 9 AND {QMPERR.SWPRINTED} >= 0");
  EXPECT_EQ(JournalSelection(false, 1, 9999999, true, false),
            "{QMPJHD.POSTSEQ} >= 1 AND {QMPJHD.POSTSEQ} <= 9999999");
}

TEST_F(PostingScreens, PostingJournalPrintsTheRangeAndMarksItPrinted) {
  {
    SCOPED_TRACE("no journal rows: 1 to 9999999 and nothing to print");
    Desk d = Desktop();
    auto* s = OpenScreen<PostingJournalScreen>(d, "QM5100");
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->From(), "1");
    EXPECT_EQ(s->To(), "9999999");
    const Mark shown = Now();
    ClickOn(*s, "APP_Print_Button");
    EXPECT_EQ(Since(shown), std::vector<std::string>{"No Posting Journal to print."});
    s->CloseUIApp();
  }
  ASSERT_EQ(Run(company_, Sample("post.qms")), "");
  const std::string unprinted = "POSTSEQ >= 1 AND POSTSEQ <= 1 AND SWPRINTED = 0";
  // Makes sure there are unprinted rows to begin with. Without this, the count of 0 after printing
  // would prove nothing.
  ASSERT_GT(host::testing::FilterCount(company_, "QM0028", unprinted), 0);
  Desk d = Desktop();
  auto* s = OpenScreen<PostingJournalScreen>(d, "QM5100", "P_1;1;1");
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_FALSE(s->errors_chosen());
  EXPECT_EQ(s->From(), "1");
  EXPECT_EQ(s->To(), "1");
  s->printer()->SetPrintDestination(host::report::kToFile);
  // File > Print, the destination dialog confirmed as it stands.
  const auto print = [&] {
    user_.Click("cmdOK");
    s->PrintCommand();
    desktop_.DoEvents();
  };
  const std::string formula =
      "{QMPJHD.POSTSEQ} >= 1 AND {QMPJHD.POSTSEQ} <= 1 AND {QMPJHD.SWPRINTED} = 0";
  const Mark printing = Now();
  print();
  EXPECT_EQ(Since(printing), std::vector<std::string>{});
  EXPECT_EQ(s->printer()->selection_criteria(), formula);
  // The journal of sequence 1: batch 000001 of TDBANK, the receipt 1001
  // of 250.00 and the payment of 75.50, each with its line, totalled by
  // batch, sequence and report.
  framework::test_support::KeepPdfPicture(s->printer()->ReportOutputText(), "posting-journal");
  const std::string page = Words(framework::test_support::PdfText(s->printer()->ReportOutputText()));
  // The totals are the receipt less the payment: 250.00 - 75.50 = 174.50. With one batch in one
  // sequence, the batch, sequence and report totals are all the same.
  for (const char* shown :
       {"Posting Journal", "Posting Sequence 1 Batch 000001 Bank TDBANK",
        "1 1001", "Refund of overpayment", "250.00 250.00", "RC 4000", "Office rent",
        "-75.50 -75.50", "PY 6100", "Total for Batch 000001 174.50 174.50",
        "Total for Posting Sequence 1 174.50 174.50", "Report Total 174.50 174.50"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  EXPECT_EQ(page.find("Selection"), std::string::npos) << page;
  // Both counts are needed: no unprinted row remains, and the rows still exist with the printed
  // mark instead of having been removed.
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0028", unprinted), 0);
  EXPECT_GT(host::testing::FilterCount(company_, "QM0028", "POSTSEQ = 1 AND SWPRINTED = 1"), 0);
  {
    SCOPED_TRACE("printed again: the same selection, which no row meets now");
    const std::int32_t printed =
        host::testing::FilterCount(company_, "QM0028", "POSTSEQ = 1 AND SWPRINTED = 1");
    print();
    EXPECT_EQ(s->printer()->selection_criteria(), formula);
    const std::string again = Words(framework::test_support::PdfText(s->printer()->ReportOutputText()));
    // With no row left to select, the report is still produced and says so. The printed count must
    // not change either.
    EXPECT_NE(again.find("No entries in the range of posting sequences"), std::string::npos) << again;
    EXPECT_EQ(host::testing::FilterCount(company_, "QM0028", unprinted), 0);
    EXPECT_EQ(host::testing::FilterCount(company_, "QM0028", "POSTSEQ = 1 AND SWPRINTED = 1"),
              printed);
  }
  {
    SCOPED_TRACE("Print Currency Summary drops the printed condition");
    // Set directly on the control. The formula then loses its third condition and takes in rows
    // whether printed or not.
    s->control().Item("chkPrintCurrencySummary").Set(ui::props::kValue, 1);
    print();
    EXPECT_EQ(s->printer()->selection_criteria(),
              "{QMPJHD.POSTSEQ} >= 1 AND {QMPJHD.POSTSEQ} <= 1");
  }
  s->CloseUIApp();
  {
    SCOPED_TRACE("the errors' key chooses the errors");
    // Opened on the same desk after the journal screen was closed, which shows that the choice
    // comes from the key and not from the earlier screen.
    auto* e = OpenScreen<PostingJournalScreen>(d, "QM5100", "P_E_1;1;1");
    ASSERT_TRUE(e->UIAppIsOpen());
    EXPECT_TRUE(e->errors_chosen());
    EXPECT_EQ(e->From(), "1");
    EXPECT_EQ(e->To(), "1");
    EXPECT_FALSE(e->control().Item("chkIncludeTax").Get(ui::props::kVisible).Bool());
    e->CloseUIApp();
  }
}

// A range of other than posting sequences is refused, named, before
// anything is printed or marked.
TEST_F(PostingScreens, PostingJournalRefusesARangeItCannotTake) {
  ASSERT_EQ(Run(company_, Sample("post.qms")), "");
  Desk d = Desktop();
  auto* s = OpenScreen<PostingJournalScreen>(d, "QM5100", "P_1;1;1");
  ASSERT_TRUE(s->UIAppIsOpen());
  s->printer()->SetPrintDestination(host::report::kToFile);
  // One case each for text that is not a number, a number with more text after it, a From above
  // the To, and an empty end.
  const std::pair<const char*, const char*> ranges[] = {{"abc", "1"}, {"1", "1 OR 1"}, {"5", "2"}, {"", "1"}};
  for (const auto& [from, to] : ranges) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    // The texts are set directly instead of typed, so the check made by the print command is what
    // meets them.
    s->control().Item("fecQMPRJRNL_RANGE", 0).Set(ui::props::kText, std::string(from));
    s->control().Item("fecQMPRJRNL_RANGE", 1).Set(ui::props::kText, std::string(to));
    const Mark shown = Now();
    // No click on the dialog's OK is prepared here, because the refusal has to come before the
    // dialog is opened.
    s->PrintCommand();
    desktop_.DoEvents();
    EXPECT_EQ(Since(shown), std::vector<std::string>{"The posting sequence range From [" + std::string(from) +
                                                     "] To [" + to + "] is not a range of posting sequences."});
    EXPECT_TRUE(s->printer()->ReportOutputText().empty());
  }
  // The rows that a valid range of 1 to 1 would have printed are still unmarked after all the
  // refusals.
  EXPECT_GT(host::testing::FilterCount(company_, "QM0028", "POSTSEQ = 1 AND SWPRINTED = 0"), 0);
  s->CloseUIApp();
}

// The error report lists each error of the range under its posting
// sequence, with its batch, entry and the error's text, and marks it
// printed.
TEST_F(PostingScreens, PostingErrorsPrintTheirErrors) {
  ASSERT_EQ(Run(company_, Sample("post.qms")), "");
  // An error row is written by hand under sequence 1, so the report has known values to show:
  // batch 000001, entry 00002 and the new batch 000009.
  ASSERT_EQ(RunText(company_, "open e QM0041\ninit e\nput e POSTSEQ 1 noverify\nput e POSTENTRY 1 noverify\n"
                              "put e BATCHID 000001 noverify\nput e ENTRYNO 00002 noverify\n"
                              "put e ERRORNO 1 noverify\nput e BANKCODE TDBANK noverify\n"
                              "put e NEWBATCHID 000009 noverify\n"
                              "put e ERRDESC \"Account 6100 is inactive.\" noverify\ninsert e\npost e\n"),
            "");
  Desk d = Desktop();
  auto* e = OpenScreen<PostingJournalScreen>(d, "QM5100", "P_E_1;1;1");
  ASSERT_TRUE(e->UIAppIsOpen());
  ASSERT_TRUE(e->errors_chosen());
  PrintToFile(*e);
  ASSERT_FALSE(e->printer()->ReportOutputText().empty());
  framework::test_support::KeepPdfPicture(e->printer()->ReportOutputText(), "posting-errors");
  const std::string page = Words(framework::test_support::PdfText(e->printer()->ReportOutputText()));
  EXPECT_NE(page.find("Posting Journal Errors"), std::string::npos) << page;
  EXPECT_NE(page.find("Posting Sequence 1 TDBANK 000001 00002"), std::string::npos) << page;
  EXPECT_NE(page.find("000009 Account 6100 is inactive."), std::string::npos) << page;
  // Printing the errors marks rows in the error view QM0041, as the journal does in QM0028.
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0041", "POSTSEQ = 1 AND SWPRINTED = 0"), 0);
  e->CloseUIApp();
}

// A user under bank security marks printed only the rows of the banks he may
// see: a journal row of USBANK, a bank closed to CLERK, stays unprinted.
TEST_F(PostingScreens, PostingJournalMarksOnlyTheBanksTheUserMaySee) {
  ASSERT_EQ(Run(company_, Sample("post.qms")), "");
  // Adds a USBANK row to the same sequence as the TDBANK rows, then turns on bank security for
  // USBANK. A range of sequences alone could not tell the two banks apart.
  ASSERT_EQ(RunText(company_, "open j QM0028\ninit j\nput j POSTSEQ 1 noverify\n"
                              "put j POSTENTRY 99 noverify\nput j BANKCODE USBANK noverify\n"
                              "insert j\nopen b QM0003\nput b BANKCODE USBANK\nread b\n"
                              "put b SWPWACTIVE 1\nupdate b\npost b\n"),
            "");
  SetRight("CLERK", "QM5100", true);
  Desk d = Desktop("CLERK");
  auto* s = OpenScreen<PostingJournalScreen>(d, "QM5100", "P_1;1;1");
  ASSERT_TRUE(s->UIAppIsOpen());
  PrintToFile(*s);
  ASSERT_FALSE(s->printer()->ReportOutputText().empty());
  // The two counts belong together. Marking the whole sequence would bring the second to 0, and
  // marking nothing would leave the first above 0.
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0028",
                                       "POSTSEQ = 1 AND BANKCODE = \"TDBANK\" AND SWPRINTED = 0"),
            0);
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0028",
                                       "POSTSEQ = 1 AND BANKCODE = \"USBANK\" AND SWPRINTED = 0"),
            1);
  s->CloseUIApp();
}

// ---- QM1400 Retrieve From Other Systems

TEST_F(PostingScreens, RetrieveListsTheSourcesOfTheActiveLedgers) {
  // Switches each ledger by its stored version: 67A counts as active here and 68A does not. The
  // company data is closed when the lambda returns, before the desktop signs on.
  const auto apps = [&](bool ap, bool ar) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_, &data), 0);
    ASSERT_EQ(data->SetApplication({"AP", ap ? "67A" : "68A"}), 0);
    ASSERT_EQ(data->SetApplication({"AR", ar ? "67A" : "68A"}), 0);
  };
  {
    SCOPED_TRACE("A/R alone: two sources, starting on A/R");
    apps(false, true);
    Desk d = Desktop();
    auto* s = OpenScreen<RetrieveScreen>(d, "QM1400");
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->control().Item("cmbApps").items(),
              (std::vector<std::string>{"Accounts Receivable", "Accounts Receivable Refunds"}));
    EXPECT_EQ(s->source(), RetrieveSource::kReceivables);
    EXPECT_EQ(s->range().Get(ui::props::kViewID).Text(), "AR0041");
    // The typed 5 serves two checks: the finder must start from it, and changing the source must
    // replace it with 1.
    TypeInto(*s, "fecARBTA_BATCH", 0, "5");
    // The receipts' finder keeps to cash receipts, starting at the typed batch.
    auto& from = static_cast<ui::FieldEditControl&>(s->control().Item("fecARBTA_BATCH", 0));
    // Given in advance to close the finder that the next line opens. Its settings stay on the box
    // and can be read afterwards.
    user_.Click("cmdCancel");
    user_.Button("fecARBTA_BATCH", ui::kButtonFinder, 0, s->control().window());
    desktop_.DoEvents();
    // The receipt batch view names the field CODEPYMTYP.
    EXPECT_EQ(from.finder().Filter, "CODEPYMTYP = " + host::db::FilterQuote("CA"));
    // Two key parts, the payment type first and the typed batch second.
    ASSERT_EQ(from.finder().InitKeyValue.size(), 2u);
    EXPECT_EQ(from.finder().InitKeyValue[1].Text(), "5");
    // Picks the second entry, index 1. With A/R alone that is the refunds; with A/P active as
    // well, the same index would be the receipts.
    user_.Cell("cmbApps", ui::CellAction::kClick, 1, 0, {}, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(s->source(), RetrieveSource::kRefunds);
    EXPECT_EQ(s->range().Get(ui::props::kViewID).Text(), "AR0140");
    EXPECT_EQ(Value(*s, "fecARBTA_BATCH", 0), "1");
    EXPECT_EQ(Value(*s, "fecARBTA_BATCH", 1), "9999999");
    // The refunds' finder keeps to no payment type.
    user_.Click("cmdCancel");
    user_.Button("fecARBTA_BATCH", ui::kButtonFinder, 0, s->control().window());
    desktop_.DoEvents();
    // The same box held the CA filter a moment ago, so the empty text shows that the old filter
    // was cleared.
    EXPECT_EQ(static_cast<ui::FieldEditControl&>(s->control().Item("fecARBTA_BATCH", 0)).finder().Filter,
              "");
    ClickOn(*s, framework::kSaveButton);
    // The values are still readable in the view after the run. Refunds share the source AR with
    // receipts and differ by the ARREFUND flag.
    EXPECT_EQ(s->retrieval().FieldValue("SRCEAPP").Text(), "AR");
    EXPECT_TRUE(s->retrieval().FieldValue("ARREFUND").Bool());
    s->CloseUIApp();
  }
  {
    SCOPED_TRACE("neither: open, nothing to run");
    apps(false, false);
    Desk d = Desktop();
    auto* s = OpenScreen<RetrieveScreen>(d, "QM1400");
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_TRUE(s->sources().empty());
    // The screen opens without a source, but neither the button nor the list can be used.
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    EXPECT_FALSE(Usable(*s, "cmbApps"));
    s->CloseUIApp();
  }
}

TEST_F(PostingScreens, RetrieveBringsAReceiptBatchInOnce) {
  {
    // A posted A/R receipt batch 6 of TDBANK with its Bank Services line.
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    // Writes one row through a view of its own. The flag chooses the closing operation: the batch
    // header is written with an update, the other two rows with an insert.
    const auto insert = [&](const char* roto, const std::vector<std::pair<const char*, const char*>>& puts,
                            bool update) {
      host::client::View v;
      ASSERT_TRUE(on->client.Open(roto, &v).ok()) << roto;
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok()) << roto;
      for (const auto& [field, text] : puts) ASSERT_TRUE(v.Put(field, text, false).ok()) << field;
      ASSERT_TRUE(v.Run(update ? QM_OP_UPDATE : QM_OP_INSERT).ok()) << roto;
      v.Close();
    };
    insert("AR0041", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", "6"}, {"IDBANK", "TDBANK"},
                      {"BATCHSTAT", "3"}, {"SRCEAPPL", "AR"}, {"CODECURN", "CAD"},
                      {"DATEBTCH", "2026-03-01"}, {"DEPOSITNBR", "7"}},
           true);
    insert("AR0042", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", "6"}, {"CNTITEM", "1"}, {"IDRMIT", "R-1"},
                      {"IDCUST", "1100"}, {"AMTRMIT", "40"}},
           false);
    // Ties in with the two rows above by batch 6, entry 1, reference R-1 and the amount of 40, so
    // the three describe one receipt.
    insert("BK0840", {{"BANK", "TDBANK"}, {"SERIAL", "601"}, {"LINE", "1"}, {"SRCEAPP", "AR"},
                      {"TRANSTYPE", "2"}, {"STATUS", "3"}, {"REFERENCE", "R-1"},
                      {"BTCHNBR", "6"}, {"ENTRYNBR", "1"}, {"DATEREMIT", "2026-03-01"},
                      {"SRCEAMT", "40"}, {"TEXTPAYOR", "Customer 1100"}, {"SRCECURN", "CAD"},
                      {"RATETYPE", "SP"}, {"RATE", "1"}},
           false);
  }
  const std::string retrieved = "ENTRYTYPE = 1 AND SRCELEDGER = \"AR\"";
  // Counted before the run, since the comparison below is with the increase and not with a fixed
  // number.
  const std::int32_t before = host::testing::FilterCount(company_, "QM0009", retrieved);
  Desk d = Desktop();
  auto* s = OpenScreen<RetrieveScreen>(d, "QM1400");
  ASSERT_TRUE(s->UIAppIsOpen());
  // The sample has A/P and A/R: A/P first, its finder on payments, then A/R.
  ASSERT_EQ(s->source(), RetrieveSource::kPayables);
  user_.Click("cmdCancel");
  // Uses the To box, index 1, whose finder is set up in the same way as that of the From box.
  user_.Button("fecARBTA_BATCH", ui::kButtonFinder, 1, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(static_cast<ui::FieldEditControl&>(s->control().Item("fecARBTA_BATCH", 1)).finder().Filter,
            "PAYMTYPE = " + host::db::FilterQuote("PY"));
  user_.Cell("cmbApps", ui::CellAction::kClick, 1, 0, {}, s->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(s->source(), RetrieveSource::kReceivables);
  // The view's own messages are what the screen shows; a second run brings
  // nothing new.
  const std::vector<std::string> said[] = {
      {"Retrieved documents were placed in batch 000002."},
      {"Nothing was retrieved."}};
  for (const std::vector<std::string>& expected : said) {
    const Mark shown = Now();
    ClickOn(*s, framework::kSaveButton);
    EXPECT_EQ(Since(shown), expected);
    // The same count is expected after both runs: the first adds one batch and the second adds
    // none, although the range and source are unchanged.
    EXPECT_EQ(host::testing::FilterCount(company_, "QM0009", retrieved), before + 1);
  }
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::posting
