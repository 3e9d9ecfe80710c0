// What every open screen uses: the resource locks (against another session
// and another process), the waiting form, the bank password forms and the
// view access wrapper, on desktops signed on to a company with a company ID
// shorter than 6 characters ("SAM").
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/db/cursor.h"
#include "host/db/table.h"
#include "host/core/field_text.h"
#include "host/db/filter.h"
#include "host/db/store_status.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/lock_manager.h"
#include "host/desktop/session_manager.h"
#include "host/desktop/desktop_meter.h"
#include "host/runtime/registry.h"
#include "host/services/session.h"
#include "host/services/trace.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "host/runtime/links.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "screens/framework/defaults.h"
#include "host/report/report.h"
#include "screens/framework/print.h"
#include "screens/framework/format_reload.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/text_routines.h"
#include "host/services/password_verifier.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/view_access.h"

namespace screens::framework {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using ui::Value;

// The clearing process view QM0092 (served by the shipped registry) also
// as the Common Services views CS0001 and CS0003, which the view access
// wrapper opens through different links.
void RegisterClearingView() {
  static bool done = false;
  if (done) return;
  done = true;
  // Beside the registries: their lines name their libraries relative to
  // them. The name is this process's own, and the file goes once it is
  // read: test processes run side by side, and one truncating a shared file
  // while another reads it left the other without the aliases.
  const std::string test_registry = QM_TEST_REGISTRY;
  const std::string dir = test_registry.substr(0, test_registry.rfind('/') + 1);
  const std::string path = dir + "screens-clearing." + std::to_string(getpid()) + ".registry";
  std::ifstream in(dir + "views.registry");
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("QM0092 ", 0) == 0)
      for (const char* id : {"CS0001 CS", "CS0003 CS"}) out << id << line.substr(9) << '\n';
  out.close();
  const int added = host::runtime::AddRegistryFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(added, 0);
}

// One desktop signed on to the company, with one screen's services.
class Desk {
 public:
  Desk(const std::string& company, const host::services::LanguageLibraries& libraries,
       const char* deliverable = "AccpacQM1200", const std::string& user = "ADMIN",
       bool meters = false)
      : manager_(libraries) {
    desk::DesktopSettings settings;
    settings.company = company;
    settings.user = user;
    if (meters) settings.meters = host::meter::DesktopMeters(desktop);
    std::string error;
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    session_ = manager_.CreateSession(sign_on_->NewObjectHandle("QM1200", ""), sign_on_->id(),
                                      &error);
    EXPECT_NE(session_, nullptr) << error;
    link_ = session_->OpenDBLink(1, 0);
    manager_.set_language("ENG");
    host::services::LibraryName module, screen;
    host::services::ModuleLibraryName("QM", "ENG", &module);
    host::services::ScreenLibraryName("AccpacQM1200", "ENG", &screen);
    messages_.Attach(&desktop, &session_->Errors(), manager_.MessageResources("", module.name));
    services_.desktop = &desktop;
    services_.session = session_.get();
    services_.company_link = link_.get();
    services_.messages = &messages_;
    services_.screen_resources = manager_.ScreenResources("", screen.name);
    services_.views = &views_;
    services_.deliverable = deliverable;
    locks_ = std::make_unique<ResourceLocks>(services_);
  }
  ~Desk() {
    views_.Clear();
    link_.reset();
    session_->Close();
  }

  const ScreenServices& services() const { return services_; }
  ResourceLocks& locks() { return *locks_; }
  host::services::Session& session() { return session_->session(); }
  // The texts of the error lists shown, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& list : user.errors_shown())
      for (const auto& m : list) texts.push_back(m.text);
    return texts;
  }

  ui::Desktop desktop;
  ui::ScriptedDriver user{desktop, [](const std::string& why) { ADD_FAILURE() << why; }};

 private:
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  desk::SessionManager manager_;
  std::unique_ptr<desk::UiSession> session_;
  std::unique_ptr<desk::DbLink> link_;
  MessageModule messages_;
  ViewTable views_;
  ScreenServices services_;
  std::unique_ptr<ResourceLocks> locks_;
};

constexpr char kPostingLocked[] =
    "Data is currently locked for posting by another user. Please wait for that process to "
    "terminate. Exiting function...";

class ScreenServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterClearingView(); }

  std::unique_ptr<Desk> NewDesk(const char* deliverable = "AccpacQM1200") {
    return std::make_unique<Desk>(company_.path(), libraries_, deliverable);
  }

  host::testing::TestCompany company_{ActivatedCompanyCopyOf({.id = "SAM"})};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
};

// Another process takes "QMPOST" through QM0092 and holds it until told.
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& company) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      char c = 'n';
      {
        auto on = host::testing::SignOnTo(company, "ADMIN");
        host::client::View view;
        if (on->client.Open("QM0092", &view).ok() && view.Put("PROCESSCMD", "14").ok() &&
            view.Run(QM_OP_PROCESS).ok())
          c = 'y';
        if (write(up[1], &c, 1) != 1) _exit(2);
        if (read(down[0], &c, 1) != 1) _exit(2);
        view.Close();
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    to_child_ = down[1];
    char c = 0;
    held_ = read(up[0], &c, 1) == 1 && c == 'y';
    close(up[0]);
  }
  ~HolderProcess() { End(); }
  bool held() const { return held_; }
  void End() {
    if (pid_ <= 0) return;
    char c = 'x';
    if (write(to_child_, &c, 1) != 1) ADD_FAILURE() << "write";
    close(to_child_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int to_child_ = -1;
  bool held_ = false;
};

TEST_F(ScreenServicesTest, LocksHeldByAnotherProcessAreToldAsTheResourceIs) {
  auto d = NewDesk();
  HolderProcess holder(company_.path());
  ASSERT_TRUE(holder.held());
  auto other = NewDesk();
  ASSERT_EQ(other->locks().AcquireLock(desk::kLockScopeResource, 1, "B1_P"), 1);
  ASSERT_TRUE(other->locks().ClearLockExclViaView(true));

  struct Case {
    const char* resource;
    std::int32_t kind;
    bool show;
    std::int16_t answer;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"QMPOST", 1, true, 0, {kPostingLocked}},
      {"QMPOST", 1, false, 0, {}},
      {"QMPOST", 0, true, 1, {}},  // a shared request is granted
      {"QMCLRE", 1, true, 0,
       {"Data is currently locked for clearing by another user. Please wait for that process "
        "to terminate. Exiting function..."}},
      {"B1_P", 1, true, 0, {"Data has been locked by another function. Exiting function..."}},
      {"B2_P", 1, true, 1, {}},
  };
  for (const Case& c : cases) {
    const auto before = d->Shown().size();
    EXPECT_EQ(d->locks().AcquireLock(desk::kLockScopeResource, c.kind, c.resource, c.show),
              c.answer)
        << c.resource;
    const auto all = d->Shown();
    const std::vector<std::string> shown(all.begin() + before, all.end());
    EXPECT_EQ(shown, c.shown) << c.resource << " kind " << c.kind;
  }
  EXPECT_TRUE(d->locks().LockResource(""));
  EXPECT_FALSE(d->locks().LockResource("QMPOST"));
  // Released by the other process: the screen's name and the view's meet.
  holder.End();
  EXPECT_TRUE(d->locks().LockResource("QMPOST"));
  EXPECT_FALSE(other->locks().PostLockExclViaView(true));
  d->locks().UnlockResource("QMPOST");
  EXPECT_TRUE(other->locks().PostLockExclViaView(true));
  EXPECT_TRUE(other->locks().PostLockExclViaView(false));

  // Giving back what is not held, or never showing 12409 for a release.
  d->locks().UnlockResource("NOTHELD");
  EXPECT_TRUE(d->services().messages->MsgText.empty());
  auto before = d->Shown().size();
  EXPECT_FALSE(d->locks().ClearLockExclViaView(false));  // held by the other desk
  EXPECT_EQ(d->Shown().size(), before);
  EXPECT_TRUE(d->user.boxes_asked().empty());
}

TEST_F(ScreenServicesTest, ScopesOfTheLockManager) {
  auto a = NewDesk(), b = NewDesk();
  for (int scope : {desk::kLockScopeApplication, desk::kLockScopeCompany}) {
    EXPECT_EQ(a->locks().AcquireLock(scope, 1, "", false), 1) << scope;
    EXPECT_EQ(b->locks().AcquireLock(scope, 1, "", false), 0) << scope;
    a->locks().ReleaseLock(scope, "");
    EXPECT_EQ(b->locks().AcquireLock(scope, 1, "", false), 1) << scope;
    b->locks().ReleaseLock(scope, "");
  }
  // Locks are named as views name them: the company ID padded to 6.
  EXPECT_EQ(desk::ResourceName(a->session().company_id(), "QMPOST"), "SAM   QMPOST");
}

// Desktop 1 posts (holds "QMPOST" through QM0092); desktop 2's waiting form
// loops until it is released, in each of the three versions.
TEST_F(ScreenServicesTest, TheWaitingFormWaitsUntilPostingEnds) {
  for (const char* deliverable : {"AccpacQM1200", "AccpacQM2100", "AccpacQM1500"}) {
    SCOPED_TRACE(deliverable);
    auto poster = NewDesk(), waiter = NewDesk(deliverable);
    ASSERT_TRUE(poster->locks().PostLockExclViaView(true));
    WaitingForm form(waiter->services(), waiter->locks());
    form.pause = [&] {
      if (form.passes() == 3) ASSERT_TRUE(poster->locks().PostLockExclViaView(false));
    };
    EXPECT_FALSE(form.Show());
    EXPECT_EQ(form.passes(), 4);
    // No lock is left: the posting desktop takes it again, through either way.
    EXPECT_EQ(poster->locks().AcquireLock(desk::kLockScopeResource, 1, "QMPOST", false), 1);
    poster->locks().UnlockResource("QMPOST");
    EXPECT_TRUE(poster->locks().PostLockExclViaView(true));
    EXPECT_TRUE(poster->locks().PostLockExclViaView(false));
    EXPECT_TRUE(waiter->Shown().empty());
    EXPECT_TRUE(waiter->desktop.refused().empty());
  }
}

TEST_F(ScreenServicesTest, CloseEndsTheWaitAndStillGivesTheLockBack) {
  // The lock manager version tests the flag before the pass's yield, the
  // others after it: the click is seen one pass later there.
  const std::pair<const char*, int> cases[] = {
      {"AccpacQM1200", 4}, {"AccpacQM2100", 3}, {"AccpacQM1500", 3}};
  for (const auto& [deliverable, passes] : cases) {
    SCOPED_TRACE(deliverable);
    auto poster = NewDesk(), waiter = NewDesk(deliverable);
    ASSERT_TRUE(poster->locks().PostLockExclViaView(true));
    WaitingForm form(waiter->services(), waiter->locks());
    form.pause = [&] {
      if (form.passes() == 2) waiter->user.Click("APP_Close_Button");
    };
    EXPECT_TRUE(form.Show());
    EXPECT_EQ(form.passes(), passes);
    EXPECT_TRUE(poster->locks().PostLockExclViaView(false));
    EXPECT_EQ(poster->locks().AcquireLock(desk::kLockScopeResource, 1, "QMPOST", false), 1);
    poster->locks().UnlockResource("QMPOST");
    EXPECT_TRUE(waiter->Shown().empty());
  }
}

TEST_F(ScreenServicesTest, TheNewPasswordFormRefusesShortAndDifferentEntries) {
  auto d = NewDesk();
  ui::ScriptedDriver& user = d->user;
  user.Click("APP_Save_Button");  // refused: disabled until the confirmation changes
  user.Type("txtPw", "abcde", 0);
  user.Type("txtPw", "abcde", 1);
  user.Click("APP_Save_Button");
  user.Type("txtPw", "abcdef", 0);
  user.Type("txtPw", "abcdeg", 1);
  user.Click("APP_Save_Button");
  user.Type("txtPw", "abcdef", 1);
  user.Click("APP_Save_Button");
  const PasswordFormResult r = AskNewBankPassword(d->services());
  EXPECT_FALSE(r.cancelled());
  EXPECT_EQ(r.Tag, "abcdef");
  EXPECT_EQ(d->Shown(),
            (std::vector<std::string>{"Invalid input. Password must be at least 6 characters long.",
                                      "Invalid input. Passwords must be the same."}));
  ASSERT_EQ(d->desktop.refused().size(), 1u);
  EXPECT_EQ(d->desktop.refused()[0].input.control, "APP_Save_Button");
}

TEST_F(ScreenServicesTest, ClosingAPasswordFormCancelsIt) {
  auto d = NewDesk();
  struct Case {
    bool close_box;
    bool full;
  };
  for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    const char* box = c.full ? "txtPw" : "txtPassword";
    d->user.Type(box, "typed", c.full ? 0 : ui::kNoIndex);
    if (c.close_box)
      d->user.Close();
    else
      d->user.Click("APP_Close_Button");
    const PasswordFormResult r =
        c.full ? AskNewBankPassword(d->services()) : AskBankPassword(d->services(), "Savings");
    EXPECT_TRUE(r.cancelled()) << c.close_box << c.full;
    EXPECT_EQ(r.Tag, c.close_box ? "" : "typed") << c.full;
  }
}

TEST(ProgressFormTable, EachScreenCallsItsOwnOperation) {
  struct Case {
    const char* deliverable;
    std::int32_t mode;
    const char* operation;
  };
  const Case cases[] = {
      {"AccpacQM3100", 1, "ReadBanks"},       {"AccpacQM3100", 2, "ClearMisc"},
      {"AccpacQM3100", 3, ""},                {"AccpacQM6100", 9, "GetMarkedTotal"},
      {"AccpacQM6100", 8, "RangeBalance"},    {"AccpacQM6100", 1, ""},
      {"AccpacQM2300", 1, "DoEFT"},           {"AccpacQM2300", 0, "ChecksAcceptReject"},
      {"AccpacQM2300", 7, "ChecksAcceptReject"}, {"AccpacQM7100", 0, "DoInterestCalc"},
      {"AccpacQM7400", 5, "PrintReport"},     {"AccpacQM1100", 0, "DeleteBatch"},
      {"AccpacQM5300", 0, "ProcessMissingChecks"}, {"AccpacQM4911", 0, "CreateWizardDefaults"},
      {"AccpacQM5100", 0, "DoPrintFlagUpdate"}, {"AccpacQM6500", 0, ""},
      {"AccpacQM3300", 1, ""},                {"AccpacQM1200", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressForm::ProgressOperation(c.deliverable, c.mode), c.operation)
        << c.deliverable << " " << c.mode;
}

// The progress form of the batch list screen, whose operation is
// "DeleteBatch": `run` plays the operation inside the shown form.
class ProgressFormTest : public ScreenServicesTest {
 protected:
  void SetUp() override { d_ = NewDesk("AccpacQM1100"); }
  void Run(const std::function<void(ProgressForm&)>& run) {
    ProgressForm form(d_->services());
    form.UIProcess = [&](const std::string& operation, ProgressForm& f) {
      EXPECT_EQ(operation, "DeleteBatch");
      EXPECT_TRUE(f.loaded());
      EXPECT_TRUE(d_->desktop.top_modal() == &f.form());
      run(f);
    };
    form.Show();
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.UIProcess);  // released when the form went
    EXPECT_TRUE(d_->desktop.modal_stack().empty());
  }
  std::unique_ptr<Desk> d_;
};

TEST_F(ProgressFormTest, WithAMaximumTheBarCountsAndCancelIsConfirmedFirst) {
  // The user presses Cancel twice: No the first time (the run goes on), Yes
  // the second (the next increment answers False).
  d_->user.AnswerBox(ui::kAnswerNo);
  d_->user.AnswerBox(ui::kAnswerYes);
  std::vector<bool> answers;
  std::vector<double> values;
  Run([&](ProgressForm& f) {
    f.fGaugeShow(10, "Deleting batches");
    EXPECT_EQ(f.form().Get("Caption").Text(), "Deleting batches");
    EXPECT_EQ(f.form().Item("lblMessage", 10).Get("Caption").Text(), "Processing");
    for (int i = 0; i < 8; ++i) {
      if (i == 2 || i == 5) d_->user.Click("cmdCancel");
      const bool go_on = f.fGaugeIncr(3);
      answers.push_back(go_on);
      values.push_back(f.bar_value());
      if (!go_on) break;
    }
    f.fGaugeClose();
  });
  // 3, 6, 9; 12 would pass the maximum: the bar keeps 9.
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true, false}));
  EXPECT_EQ(values, (std::vector<double>{3, 6, 9, 9, 9, 9}));
  ASSERT_EQ(d_->user.boxes_asked().size(), 2u);
  for (const ui::BoxRequest& box : d_->user.boxes_asked()) {
    EXPECT_EQ(box.prompt, "Are you sure you want to cancel?");
    EXPECT_EQ(box.title, "Quillmark for SAGE 300");
  }
}

TEST_F(ProgressFormTest, WithoutAMaximumTheBarSteps) {
  std::vector<double> values;
  Run([&](ProgressForm& f) {
    f.fGaugeShow(0, "");
    EXPECT_EQ(f.bar_maximum(), 100);
    EXPECT_EQ(f.form().Item("pgBar").Get("Scrolling").Int(), 1);  // smooth
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(f.fGaugeIncr(40));
      values.push_back(f.bar_value());
    }
    f.fGaugeClose();
    EXPECT_EQ(f.form().Item("lblProgress").Get("Caption").Text(), "100% Completed");
    EXPECT_EQ(f.bar_value(), 100);
  });
  EXPECT_EQ(values, (std::vector<double>{5, 5, 5}));
}

TEST_F(ProgressFormTest, CloseAfterFinishAsksNothingAndADisabledCancelCannotClose) {
  Run([&](ProgressForm& f) {
    f.fGaugeShow(4, "Run");
    f.fGaugeCancel(false);
    d_->user.Click("cmdCancel");  // refused: disabled
    d_->user.Close();             // the close box: the form stays
    EXPECT_TRUE(f.fGaugeIncr(1));
    EXPECT_TRUE(f.loaded());
    f.fGaugeCancel(true);
    f.fGaugeFinish();
    EXPECT_EQ(f.bar_value(), 4);
    f.fGaugeClose();
    EXPECT_TRUE(f.CancelClicked);
  });
  EXPECT_TRUE(d_->user.boxes_asked().empty());
}

TEST_F(ProgressFormTest, NamesAndValuesLineUpOnTheWidestNameShown) {
  Run([&](ProgressForm& f) {
    ui::Form& form = f.form();
    f.fGaugeShow(1, "Run");
    // A name of line 2 before line 1's own: the columns follow the wider.
    f.fGaugeMessage("Bank account code", 20);
    f.fGaugeMessage("SAVINGS", 21);
    const double wide = form.Item("lblMessage", 20).Width();
    EXPECT_GT(wide, form.Item("lblMessage", 10).Width());
    EXPECT_TRUE(form.Item("lblMessage", 20).Get("Visible").Bool());
    EXPECT_TRUE(form.Item("Colon", 21).Get("Visible").Bool());
    EXPECT_FALSE(form.Item("Colon", 31).Get("Visible").Bool());
    const double colon = form.Item("Colon", 11).Left();
    EXPECT_EQ(colon, 135 + wide + 5);
    for (int n : {21, 31}) EXPECT_EQ(form.Item("Colon", n).Left(), colon);
    const double value = 135 + wide + form.Item("Colon", 11).Width() + 10;
    for (int n : {11, 21, 31}) EXPECT_EQ(form.Item("lblMessage", n).Left(), value);
    // A shorter name of line 1 moves nothing.
    f.fGaugeMessage("Bank", 10);
    EXPECT_EQ(form.Item("Colon", 11).Left(), colon);
    f.fGaugeClearMessages();
    for (int n : {10, 11, 20, 21, 30, 31})
      EXPECT_EQ(form.Item("lblMessage", n).Get("Caption").Text(), "");
    f.fGaugeShowPBar(false);
    EXPECT_FALSE(form.Item("pgBar").Get("Visible").Bool());
    EXPECT_FALSE(form.Item("lblProgress").Get("Visible").Bool());
    f.fResetGauge();
    EXPECT_EQ(f.bar_maximum(), 0);
    f.fGaugeClose();
  });
}

// The view access wrapper on the sample company.
class ViewAccessTest : public ::testing::Test {
 protected:
  // The sample company's tables are made from the registry: the stand-in is
  // added after it.
  void SetUp() override { RegisterClearingView(); }
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  Desk d_{company_.path(), libraries_};
  ViewTable& views() { return *d_.services().views; }
};

TEST_F(ViewAccessTest, SessionFactsAndNoneWithoutASession) {
  ViewAccess a(d_.services());
  EXPECT_TRUE(a.SessionIsOpened());
  EXPECT_EQ(a.SessionUserId(), "ADMIN");
  EXPECT_EQ(a.SessionCompanyID(), "SAMLTD");
  EXPECT_FALSE(a.SessionCompanyName().empty());
  EXPECT_FALSE(a.SessionIsRemote());
  EXPECT_EQ(a.failure_label(), "");
  ScreenServices closed;
  ViewAccess b(closed);
  EXPECT_FALSE(b.SessionIsOpened());
  for (auto [fact, label] : {std::pair{&ViewAccess::SessionCompanyName, "SessionCompanyName"},
                             {&ViewAccess::SessionHelpPath, "SessionHelpPath"},
                             {&ViewAccess::SessionUserId, "SessionUserId"}}) {
    EXPECT_EQ((b.*fact)(), "");
    EXPECT_EQ(b.failure_label(), label);
  }
  EXPECT_FALSE(b.SessionIsRemote());
  EXPECT_EQ(b.failure_label(), "SessionIsRemote");
}

TEST_F(ViewAccessTest, EntriesAreTakenLowestFirstAndCX0000TakesNone) {
  ViewAccess a(d_.services()), b(d_.services()), c(d_.services());
  EXPECT_EQ(a.ViewOpen("CX0000", "CX"), 10);
  EXPECT_EQ(views().OpenCount(), 0);
  // In lower case it is a view name like any other (none serves it).
  EXPECT_EQ(a.ViewOpen("CX0000", "cx"), 0);
  EXPECT_EQ(a.failure_label(), "ViewOpen");
  // The answer is the field count less one (QM0092 has 26 fields).
  EXPECT_EQ(a.ViewOpen("QM0092", "QM"), 25);
  EXPECT_EQ(b.ViewOpen("QM0092", "QM"), 25);
  EXPECT_EQ(a.xApiViewIndex, 0);
  EXPECT_EQ(b.xApiViewIndex, 1);
  a.ViewClose();
  EXPECT_EQ(c.ViewOpen("QM0092", "QM"), 25);
  EXPECT_EQ(c.xApiViewIndex, 0);
  // A full table answers 0.
  std::vector<std::unique_ptr<ViewAccess>> more;
  for (int i = 2; i < ViewTable::kEntries; ++i) {
    more.push_back(std::make_unique<ViewAccess>(d_.services()));
    ASSERT_EQ(more.back()->ViewOpen("QM0092", "QM"), 25) << i;
  }
  EXPECT_EQ(a.ViewOpen("QM0092", "QM"), 0);
  EXPECT_EQ(a.failure_label(), "ViewOpen");
}

TEST_F(ViewAccessTest, CommonServicesViewsGoThroughASystemLinkThatLivesWithItsViews) {
  const host::runtime::LinkHandle company = d_.services().company_link->handle();
  ViewAccess x(d_.services());
  ASSERT_GT(x.ViewOpen("CS0002", "CS"), 0);
  EXPECT_TRUE(x.on_company_link());
  EXPECT_EQ(x.ViewLinkHandle(), company);
  EXPECT_FALSE(x.system_link_open());
  const int first_entry = x.ViewOpen("CS0006", "CS") > 0 ? x.xApiViewIndex : -1;
  ASSERT_EQ(first_entry, 1);
  EXPECT_FALSE(x.on_company_link());
  const host::runtime::LinkHandle first = x.ViewLinkHandle();
  EXPECT_NE(first, company);
  // A second Common Services view: a new system link; the first stays open
  // while its view does, and closes with it.
  ASSERT_GT(x.ViewOpen("CS0006", "CS"), 0);
  const host::runtime::LinkHandle second = x.ViewLinkHandle();
  EXPECT_NE(second, first);
  host::runtime::Link found;
  EXPECT_EQ(host::runtime::LinkFind(first, &found), 0);
  const std::int16_t second_entry = x.xApiViewIndex;
  x.xApiViewIndex = static_cast<std::int16_t>(first_entry);
  x.ViewClose();
  EXPECT_NE(host::runtime::LinkFind(first, &found), 0);
  // An object that goes leaves its view working on its link.
  {
    ViewAccess y(d_.services());
    ASSERT_GT(y.ViewOpen("CS0006", "CS"), 0);
  }
  x.xApiViewIndex = second_entry;
  EXPECT_TRUE(x.ViewBrowse("", true));
}

TEST_F(ViewAccessTest, EachViewsLinkAndWhatItsFieldCountAnswers) {
  const host::runtime::LinkHandle company = d_.services().company_link->handle();
  struct Case {
    const char* view;
    const char* application;
    std::int16_t answer;
    bool company_link;
  };
  const Case cases[] = {
      {"CS0001", "CS", 25, true},
      {"CS0003", "CS", 25, false},
      {"QM0097", "QM", 0, true},  // one field: 0, though it opened
      {"AP0025", "AP", 9, true},
  };
  for (const Case& c : cases) {
    ViewAccess v(d_.services());
    EXPECT_EQ(v.ViewOpen(c.view, c.application), c.answer) << c.view;
    EXPECT_EQ(v.failure_label(), "") << c.view;
    EXPECT_EQ(views().OpenCount(), 1) << c.view;
    EXPECT_EQ(v.on_company_link(), c.company_link) << c.view;
    EXPECT_EQ(v.system_link_open(), !c.company_link) << c.view;
    EXPECT_EQ(v.ViewLinkHandle() == company, c.company_link) << c.view;
    v.ViewClose();
  }
  // Fetch of a view of 10 fields fills elements 0 to 8 and leaves 9.
  ViewAccess v(d_.services());
  ASSERT_EQ(v.ViewOpen("AP0025", "AP"), 9);
  ASSERT_TRUE(v.ViewBrowse("", true));
  std::vector<Value> row(10, Value("untouched"));
  ASSERT_TRUE(v.ViewFetch(row));
  ASSERT_EQ(row.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_NE(row[i].Text(), "untouched") << i;
  EXPECT_EQ(row[9].Text(), "untouched");
  const std::string key = v.ViewGet(std::to_string(1)).Text();
  EXPECT_EQ(row[0].Text(), key.substr(0, key.find_last_not_of(' ') + 1));
}

TEST_F(ViewAccessTest, RecordOperationsOnBankServicesBanks) {
  ViewAccess v(d_.services());
  const std::int16_t last = v.ViewOpen("BK0001", "BK");
  ASSERT_GT(last, 1);
  // Fetch copies every field but the last.
  ASSERT_TRUE(v.ViewBrowse("", true));
  std::vector<Value> row(last + 1, Value("untouched"));
  ASSERT_TRUE(v.ViewFetch(row));
  EXPECT_EQ(row[0].Text(), "TDBANK");
  EXPECT_EQ(row[1].Text(), "TD operating account");  // no trailing blanks
  EXPECT_NE(row[last - 1].Text(), "untouched");
  EXPECT_EQ(row[last].Text(), "untouched");
  // An empty value is not put.
  EXPECT_TRUE(v.ViewPutWithoutVerification("NAME", Value("")));
  EXPECT_EQ(v.ViewGet("NAME").Text().substr(0, 20), "TD operating account");
  // Insert of a record that exists, update of one that does not.
  d_.session().errors().Clear();
  EXPECT_FALSE(v.ViewInsert());
  EXPECT_EQ(v.failure_label(), "ViewInsert");
  ASSERT_FALSE(d_.session().errors().messages().empty());
  EXPECT_EQ(d_.session().errors().messages().back().text,
            "Error: Record already exists, Insert cancelled.");
  EXPECT_EQ(v.LastMessage, "Error: Record already exists, Insert cancelled.");
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.ViewPut("BANK", Value("NOSUCH")));
  EXPECT_FALSE(v.ViewUpdate());
  EXPECT_EQ(d_.session().errors().messages().back().text,
            "Error: No current record exists, Update cancelled.");
  v.ViewClose();
}

TEST_F(ViewAccessTest, RevisionsOfASourceCodeAndTheCompanyLinksTransaction) {
  ViewAccess v(d_.services()), other(d_.services());
  ASSERT_GT(v.ViewOpen("QM0004", "QM"), 0);
  ASSERT_GT(other.ViewOpen("QM0004", "QM"), 0);
  auto seen_elsewhere = [&](const char* code) {
    other.ViewInit();
    other.ViewPut("SRCECODE", Value(code));
    return other.ViewRead();
  };
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.ViewPut("SRCECODE", Value("ZZ-1")));
  ASSERT_TRUE(v.ViewPut("SRCEDESC", Value("Held")));
  ASSERT_TRUE(v.ViewInsert());
  // The insert waits in the view's revision until it is posted.
  EXPECT_TRUE(v.xApiRevisionUnposted(1));
  EXPECT_FALSE(seen_elsewhere("ZZ-1"));
  ASSERT_TRUE(v.xApiRevisionPost(1));
  EXPECT_FALSE(v.xApiRevisionUnposted(1));
  EXPECT_TRUE(seen_elsewhere("ZZ-1"));
  // A change cancelled at its level leaves the record as posted.
  ASSERT_TRUE(v.ViewPut("SRCEDESC", Value("Changed")));
  ASSERT_TRUE(v.ViewUpdate());
  ASSERT_TRUE(v.xApiRevisionCancel(1));
  v.ViewInit();
  v.ViewPut("SRCECODE", Value("ZZ-1"));
  ASSERT_TRUE(v.ViewRead());
  EXPECT_EQ(v.ViewGet("SRCEDESC").Text().substr(0, 4), "Held");

  // What is posted inside a transaction of the company link goes with its
  // rollback and stays with its commit.
  struct Case {
    const char* code;
    std::int32_t (ViewAccess::*end)();
    bool kept;
  };
  for (const Case& c : {Case{"ZZ-2", &ViewAccess::xApiTransactionRollback, false},
                        Case{"ZZ-3", &ViewAccess::xApiTransactionCommit, true}}) {
    ASSERT_EQ(v.xApiTransactionBegin(), 0) << c.code;
    ASSERT_TRUE(v.ViewInit());
    ASSERT_TRUE(v.ViewPut("SRCECODE", Value(c.code)));
    ASSERT_TRUE(v.ViewInsert());
    ASSERT_TRUE(v.ViewPost());
    EXPECT_EQ((v.*c.end)(), 0) << c.code;
    EXPECT_EQ(seen_elsewhere(c.code), c.kept) << c.code;
  }
  // A commit without a transaction is the database's refusal, recorded.
  EXPECT_NE(v.xApiTransactionCommit(), 0);
  EXPECT_EQ(v.failure_label(), "xApiTransactionCommit");
}

TEST_F(ViewAccessTest, CompositionBlockGetAndPutAndTheKeyOrder) {
  ViewAccess v(d_.services()), partner(d_.services()), formats(d_.services());
  // The source code view composes with nothing (it opens its subviews
  // itself): False, and nothing is recorded.
  ASSERT_GT(v.ViewOpen("QM0004", "QM"), 0);
  EXPECT_FALSE(v.ViewCompose());
  EXPECT_EQ(v.failure_label(), "");
  // The statement format view composes with its record types (open here)
  // and its transaction codes (not open: an empty position).
  ASSERT_GT(partner.ViewOpen("QM0062", "QM"), 0);
  ASSERT_GT(formats.ViewOpen("QM0049", "QM"), 0);
  EXPECT_TRUE(formats.ViewCompose());
  EXPECT_EQ(formats.failure_label(), "");
  EXPECT_TRUE(formats.PostCompose({partner.xApiViewIndex, 999}));
  EXPECT_FALSE(formats.PostCompose({42}));
  EXPECT_EQ(formats.failure_label(), "PostCompose");

  // Block get and put by field number (1 SRCECODE, 2 SRCEDESC).
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.xApiViewBlkPut({1, 2}, {Value("ZZ-4"), Value("Block")}, true));
  std::vector<Value> got{Value("stale")};
  ASSERT_TRUE(v.xApiViewBlkGet({2, 1}, &got));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Text().substr(0, 5), "Block");
  EXPECT_EQ(got[1].Text().substr(0, 4), "ZZ-4");
  EXPECT_FALSE(v.xApiViewBlkPut({1}, {}, true));
  EXPECT_FALSE(v.xApiViewBlkGet({9999}, &got));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(v.failure_label(), "xApiViewBlkGet");

  // The key number reaches the view: a key it does not have is refused.
  EXPECT_TRUE(v.ViewOrder(0));
  EXPECT_FALSE(v.ViewOrder(7));
  EXPECT_EQ(v.failure_label(), "ViewOrder");
}

TEST_F(ViewAccessTest, OpenInstanceOptionsReachTheView) {
  ViewAccess other(d_.services());
  ASSERT_GT(other.ViewOpen("QM0004", "QM"), 0);
  auto seen_elsewhere = [&](const std::string& code) {
    other.ViewInit();
    other.ViewPut("SRCECODE", Value(code));
    return other.ViewRead();
  };
  constexpr std::int32_t kAll = kUserCanAdd | kUserCanModify | kUserCanDelete | kUserCanView |
                                kUserCanPost;
  struct Case {
    const char* code;
    OpenInstanceOptions options;
    bool inserted;         // ViewInsert answers True
    bool seen_before_post; // another instance reads it before Post
    bool bad_account_put;  // a put of an account that does not exist is taken
    std::int32_t rights;
  };
  const Case cases[] = {
      {"OI-1", {}, true, false, false, kAll},
      {"OI-2", {.Unrevisioned = true}, true, true, false, kAll},
      {"OI-3", {.Unvalidated = true}, true, false, true, kAll},
      {"OI-4", {.ReadOnly = true}, false, false, false, kUserCanView},
  };
  for (const Case& c : cases) {
    ViewAccess v(d_.services());
    std::int32_t figure = -12345;
    ASSERT_GT(v.xApiViewOpenInstance("QM0004", "QM", &figure, c.options), 0) << c.code;
    EXPECT_EQ(figure, -12345) << c.code;  // read only with a prefetch
    EXPECT_EQ(v.UserSecurity(), c.rights) << c.code;
    ASSERT_TRUE(v.ViewInit());
    ASSERT_TRUE(v.ViewPut("SRCECODE", Value(c.code)));
    EXPECT_EQ(v.ViewPut("ACCTDFLT", Value("9999-NOSUCH")), c.bad_account_put) << c.code;
    EXPECT_EQ(v.ViewInsert(), c.inserted) << c.code;
    EXPECT_EQ(seen_elsewhere(c.code), c.seen_before_post) << c.code;
    EXPECT_EQ(v.ViewPost(), c.inserted) << c.code;
    EXPECT_EQ(seen_elsewhere(c.code), c.inserted) << c.code;
    v.ViewClose();
  }
  // A prefetch hands back the opened view's instance word; "CX0000" opens
  // nothing, as with ViewOpen.
  ViewAccess p(d_.services());
  std::int32_t figure = -12345;
  ASSERT_GT(p.xApiViewOpenInstance("QM0004", "QM", &figure, {.Prefetch = 5}), 0);
  EXPECT_NE(figure, -12345);
  const int open = views().OpenCount();
  EXPECT_EQ(p.xApiViewOpenInstance("CX0000", "CX", &figure), 10);
  EXPECT_EQ(views().OpenCount(), open);
  EXPECT_EQ(p.xApiViewOpenInstance("QM9999", "QM", &figure), 0);
  EXPECT_EQ(p.failure_label(), "xApiViewOpenInstance");
}

TEST_F(ViewAccessTest, RecordNumbersAndBookmarksFollowTheBrowse) {
  ViewAccess v(d_.services());
  ASSERT_GT(v.ViewOpen("BK0001", "BK"), 0);
  ASSERT_TRUE(v.ViewBrowse("BANK = \"TDBANK\" OR BANK = \"USBANK\"", true));
  EXPECT_FALSE(v.UseRecordNumbering());
  EXPECT_EQ(v.GetCurrentRecordNumber(), 0);
  EXPECT_TRUE(v.UseRecordNumbering());  // asking for a number turns numbering on
  Value bookmark;
  struct Step {
    const char* what;
    std::function<bool()> move;
    bool moved;
    std::int32_t number;  // after the move
    const char* bank;     // the current record's, when it moved
  };
  const Step steps[] = {
      {"first", [&] { return v.MoveFirst(); }, true, 1, "TDBANK"},
      {"next", [&] { return v.MoveNext(); }, true, 2, "USBANK"},
      {"mark", [&] { bookmark = v.GetRecordBookMark(); return true; }, true, 2, "USBANK"},
      {"prev", [&] { return v.MovePrev(); }, true, 1, "TDBANK"},
      {"prev at the first", [&] { return v.MovePrev(); }, false, 1, "TDBANK"},
      {"to the bookmark", [&] { return v.GoToBookMark(bookmark); }, true, 2, "USBANK"},
      {"to 1", [&] { return v.GoToRecordNumber(1); }, true, 1, "TDBANK"},
      {"last", [&] { return v.MoveLast(); }, true, 2, "USBANK"},
      {"to 3", [&] { return v.GoToRecordNumber(3); }, false, 2, nullptr},
      {"reset", [&] { return v.ResetRecordNumbers(); }, true, 0, nullptr},
      {"next after reset", [&] { return v.MoveNext(); }, true, 1, "TDBANK"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.move(), s.moved) << s.what;
    EXPECT_EQ(v.GetCurrentRecordNumber(), s.number) << s.what;
    if (s.bank != nullptr) EXPECT_EQ(v.ViewGet("BANK").Text().substr(0, 6), s.bank) << s.what;
  }
  EXPECT_EQ(bookmark.Int(), 2);
  EXPECT_EQ(v.failure_label(), "");
  // Descending, the first record is the highest code.
  ASSERT_TRUE(v.ViewBrowse("BANK = \"TDBANK\" OR BANK = \"USBANK\"", false));
  ASSERT_TRUE(v.MoveFirst());
  EXPECT_EQ(v.ViewGet("BANK").Text().substr(0, 6), "USBANK");
  // A bookmark of no record.
  ASSERT_TRUE(v.ViewBrowse("BANK = \"NOSUCH\"", true));
  EXPECT_FALSE(v.MoveFirst());
  EXPECT_EQ(v.GetRecordBookMark().Text(), "");
  EXPECT_EQ(v.failure_label(), "GetRecordBookMark");
}

TEST_F(ViewAccessTest, FieldAttributesRevisionLevelsAndClones) {
  ViewAccess v(d_.services());
  ASSERT_GT(v.ViewOpen("QM0004", "QM"), 0);
  ASSERT_TRUE(v.ViewInit());
  struct Case {
    std::int16_t index;
    const char* name;
    std::int32_t type, size, precision, style;
    const char* value;  // of a new record
  };
  const Case cases[] = {
      {0, "SRCECODE", 1, 4, 0, kStyleMask, ""},
      {1, "SRCEDESC", 1, 30, 0, kStyleNone, ""},
      {5, "DFAMOUNT", 6, 10, 3, kStyleNone, "0.000"},
      {4, "DFTAXCODE", 1, 2, 0, kStyleMask, "01"},
      {8, "DFTAXTYPE", 7, 2, 0, kStyleList, "0"},
  };
  for (const Case& c : cases) {
    FieldAttributes a;
    ASSERT_TRUE(v.ViewFieldAttributes(c.index, &a)) << c.name;
    EXPECT_EQ(a.Name, c.name);
    EXPECT_EQ(a.type, c.type) << c.name;
    EXPECT_EQ(a.size, c.size) << c.name;
    EXPECT_EQ(a.precision, c.precision) << c.name;
    EXPECT_EQ(a.style, c.style) << c.name;
    EXPECT_EQ(a.style == kStyleMask, !a.PresentationMask.empty()) << c.name;
    EXPECT_FALSE(a.Description.empty()) << c.name;
    EXPECT_NE(a.attributes, 0) << c.name;
    const std::string value = a.Value.Text();
    EXPECT_EQ(value.substr(0, value.find_last_not_of(' ') + 1), c.value) << c.name;
    EXPECT_EQ(a.ViewName, "QM0004");
    EXPECT_EQ(v.xApiViewGetFieldName(std::to_string(c.index + 1)), c.name);
    EXPECT_EQ(v.xApiViewGetFieldType(c.name), c.type);
    EXPECT_EQ(v.xApiViewGetFieldSize(c.name), c.size);
    EXPECT_EQ(v.xApiViewGetFieldOrd(c.name), std::to_string(c.index + 1));
  }
  FieldAttributes none;
  EXPECT_FALSE(v.ViewFieldAttributes(30, &none));
  EXPECT_EQ(v.failure_label(), "ViewFieldAttributes");
  for (auto [get, label] : {std::pair{&ViewAccess::xApiViewGetFieldOrd, "xApiViewGetFieldOrd"},
                            {&ViewAccess::xApiViewGetFieldName, "xApiViewGetFieldNamee"}}) {
    EXPECT_EQ((v.*get)("NOSUCH"), "");
    EXPECT_EQ(v.failure_label(), label);
  }

  // A level exists while it holds what is not yet posted.
  ASSERT_TRUE(v.ViewPut("SRCECODE", Value("RX-1")));
  EXPECT_FALSE(v.xApiRevisionExists(1));
  ASSERT_TRUE(v.ViewInsert());
  EXPECT_TRUE(v.xApiRevisionExists(1));
  ASSERT_TRUE(v.ViewPost());
  EXPECT_FALSE(v.xApiRevisionExists(1));

  // A clone is a view of its own outside the table, on the same link, and
  // outlives the view it was cloned from.
  const int open = views().OpenCount();
  std::unique_ptr<ClonedView> clone = v.xApiViewClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(views().OpenCount(), open);
  EXPECT_EQ(clone->view.name(), "QM0004");
  v.ViewClose();
  ASSERT_TRUE(clone->view.Run(QM_OP_INIT).ok());
  ASSERT_TRUE(clone->view.Put("SRCECODE", "RX-1").ok());
  EXPECT_TRUE(clone->view.Run(QM_OP_READ).ok());
  EXPECT_EQ(v.xApiViewClone(), nullptr);  // no view open any more
  EXPECT_EQ(v.failure_label(), "xApiViewClone");
}

TEST_F(ViewAccessTest, SecurityAndTheHostsSessionFacts) {
  ViewAccess admin(d_.services());
  EXPECT_TRUE(admin.SecCheck("QMTOPOST"));
  EXPECT_TRUE(admin.SecCheck("QM4200"));
  Desk clerk_desk(company_.path(), libraries_, "AccpacYP1100", "CLERK");
  ViewAccess clerk(clerk_desk.services());
  // Security is on in the sample company; CLERK holds QMTOPOST only.
  EXPECT_TRUE(clerk.SecCheck("QMTOPOST"));
  EXPECT_FALSE(clerk.SecCheck("QM4200"));
  EXPECT_EQ(admin.SessionVersion(), "67A");
  EXPECT_EQ(admin.SessionAppID(), "QM");
  EXPECT_EQ(clerk.SessionAppID(), "YP");
  EXPECT_EQ(admin.SessionProductSeries(), ViewAccess::kProductSeries);
  EXPECT_EQ(admin.SessionDBSeries(), ViewAccess::kDBSeriesSQLite);
  ScreenServices closed;
  ViewAccess none(closed);
  EXPECT_EQ(none.SessionVersion(), "");
  EXPECT_EQ(none.SessionDBSeries(), 0);
  EXPECT_EQ(none.failure_label(), "SessionDBSeries");
  EXPECT_FALSE(none.SecCheck("QMTOPOST"));
}

TEST_F(ViewAccessTest, GetViewKeyQuotesTheValueItLooksFor) {
  ViewAccess v(d_.services());
  struct Case {
    const char* expression;
    bool found;
    const char* name;  // field 1 of the array; "" unfilled
  };
  const Case cases[] = {
      {"BANK=TDBANK", true, "TD operating account"},
      {"BANK=USBANK", true, "US dollar account"},
      // A value holding quotes is a value: it selects only a bank of that
      // code (taken as filter text, "TDBANK" in quotes would find TDBANK).
      {"BANK=\"TDBANK\"", false, ""},
      {"BANK=T\"", false, ""},
      {"BANK=\"USBANK\" OR BANK = \"TDBANK\"", false, ""},  // longer than the field
      {"BANK", false, ""},  // no "="
  };
  for (const Case& c : cases) {
    std::vector<Value> row;
    EXPECT_EQ(v.GetViewKey("BK0001", "BK", c.expression, &row), c.found) << c.expression;
    EXPECT_EQ(row.size() > 1 ? row[1].Text() : std::string(), c.name) << c.expression;
  }
  EXPECT_EQ(views().OpenCount(), 0);  // GetViewKey keeps no view open
}


// The filtered selection and its fetch, the read with a lock, the keys and
// the emptied table, on the source codes; each member without a view
// records its own label (ViewKeys records nothing).
TEST_F(ViewAccessTest, SelectionReadLockKeysAndTheEmptiedTable) {
  ViewAccess v(d_.services()), banks(d_.services());
  ASSERT_GT(v.ViewOpen("QM0004", "QM"), 0);
  for (const char* code : {"TE-1", "TE-2"}) {
    ASSERT_TRUE(v.ViewInit());
    ASSERT_TRUE(v.ViewPut("SRCECODE", Value(code)));
    ASSERT_TRUE(v.ViewInsert());
  }
  ASSERT_TRUE(v.ViewPost());
  // The selection goes on from the current record: a new record starts it
  // at the first.
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.xApiViewFilterSelect("SRCECODE = \"TE-2\"", true, 0, 0));
  ASSERT_TRUE(v.xApiViewFilterFetch(false));
  EXPECT_EQ(v.ViewGet("SRCECODE").Text().substr(0, 4), "TE-2");
  EXPECT_FALSE(v.xApiViewFilterFetch(false));  // the end: no failure
  EXPECT_EQ(v.failure_label(), "");
  // Both in key order, each fetched with its lock.
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.xApiViewFilterSelect("SRCECODE >= \"TE-1\" AND SRCECODE <= \"TE-2\"", true, 0,
                                     0));
  std::string order;
  while (v.xApiViewFilterFetch(true)) order += v.ViewGet("SRCECODE").Text().substr(0, 4) + ";";
  EXPECT_EQ(order, "TE-1;TE-2;");
  ASSERT_TRUE(v.ViewInit());
  ASSERT_TRUE(v.ViewPut("SRCECODE", Value("TE-1")));
  EXPECT_TRUE(v.xApiViewReadLock());
  ASSERT_TRUE(v.ViewPut("SRCECODE", Value("TE-9")));
  EXPECT_FALSE(v.xApiViewReadLock());  // not there: no failure
  EXPECT_EQ(v.failure_label(), "");
  const std::vector<ViewKey> keys = v.ViewKeys();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0].order, 0);
  EXPECT_EQ(keys[0].fields, std::vector<std::string>{"SRCECODE"});
  ASSERT_GT(banks.ViewOpen("BK0001", "BK"), 0);
  ASSERT_FALSE(banks.ViewKeys().empty());
  EXPECT_EQ(banks.ViewKeys()[0].fields, std::vector<std::string>{"BANK"});
  // Emptied: neither is left.
  std::int32_t count = -1;
  ASSERT_TRUE(v.xApiFilterCount("", 0, &count));
  ASSERT_EQ(count, 2);
  ASSERT_TRUE(v.xApiViewTableEmpty());
  v.ViewPost();
  ASSERT_TRUE(v.xApiFilterCount("", 0, &count));
  EXPECT_EQ(count, 0);

  ScreenServices closed;
  ViewAccess none(closed);
  EXPECT_TRUE(none.ViewKeys().empty());
  EXPECT_EQ(none.failure_label(), "");
  struct Member {
    bool (*call)(ViewAccess&);
    const char* label;
  };
  const Member members[] = {
      {[](ViewAccess& a) { return a.xApiViewTableEmpty(); }, "xApiViewTableEmptyErr"},
      {[](ViewAccess& a) { return a.xApiViewRecordGenerate(false); }, "xApiViewRecordGenerate"},
      {[](ViewAccess& a) { return a.xApiViewFilterSelect("", true, 0, 0); },
       "xApiViewFilterSelect"},
      {[](ViewAccess& a) { return a.xApiViewFilterFetch(false); }, "xApiViewFilterFetch"},
      {[](ViewAccess& a) { return a.xApiViewReadLock(); }, "xApiViewReadLock"},
      {[](ViewAccess& a) { return a.ViewSysAccess(SYSACCS_POSTING); }, "ViewSysAccess"},
  };
  for (const Member& m : members) {
    EXPECT_FALSE(m.call(none)) << m.label;
    EXPECT_EQ(none.failure_label(), m.label);
  }
}

// A generated record is a new record (inserted with `Sw`); the system
// access is kept with the view's entry; the active applications as the
// company lists them; the unused handle, and bytes read as Windows-1252.
TEST_F(ViewAccessTest, GeneratedRecordsSystemAccessActiveApplicationsAndBytes) {
  ViewAccess v(d_.services()), other(d_.services());
  ASSERT_GT(v.ViewOpen("BK0001", "BK"), 0);
  ASSERT_GT(other.ViewOpen("BK0001", "BK"), 0);
  std::int32_t before = 0, after = 0;
  ASSERT_TRUE(v.xApiFilterCount("", 0, &before));
  ASSERT_TRUE(v.ViewPut("BANK", Value("TDBANK")));
  ASSERT_TRUE(v.ViewRead());
  ASSERT_TRUE(v.xApiViewRecordGenerate(false));
  EXPECT_EQ(v.ViewGet("BANK").Text().find_first_not_of(' '), std::string::npos);
  ASSERT_TRUE(v.xApiFilterCount("", 0, &after));
  EXPECT_EQ(after, before);
  ASSERT_TRUE(v.xApiViewRecordGenerate(true));
  ASSERT_TRUE(v.xApiFilterCount("", 0, &after));
  EXPECT_EQ(after, before + 1);
  // Once more: the same blank key is there already.
  EXPECT_FALSE(v.xApiViewRecordGenerate(true));
  EXPECT_EQ(v.failure_label(), "xApiViewRecordGenerate");

  EXPECT_EQ(v.system_access(), SYSACCS_NORMAL);
  ASSERT_TRUE(v.ViewSysAccess(SYSACCS_POSTING));
  EXPECT_EQ(v.system_access(), 10);
  EXPECT_EQ(other.system_access(), SYSACCS_NORMAL);

  struct App {
    const char* id;
    std::int16_t active;
    const char* version;
  };
  for (const App& a : {App{"AP", 1, "67A"}, App{"BK", 1, "67A"}, App{"ap", 0, ""},
                       App{"CP", 0, ""}, App{"A", 0, ""}}) {
    std::int16_t active = -1;
    std::string version = "untouched";
    EXPECT_TRUE(v.GetActiveApp(a.id, &active, &version).empty()) << a.id;
    EXPECT_EQ(active, a.active) << a.id;
    EXPECT_EQ(version, a.version) << a.id;
  }
  ScreenServices closed;
  ViewAccess none(closed);
  std::int16_t active = -1;
  std::string version = "untouched";
  none.GetActiveApp("AP", &active, &version);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(version, "");
  EXPECT_EQ(none.failure_label(), "GetAciveApp");
  EXPECT_TRUE(none.StartupOK());  // no screen: no start-up that failed

  EXPECT_EQ(v.CreateObjectHandle(1, "two", 3.0, Value(), false), 0);
  std::string text = "stale";
  ViewAccess::FromByteStr({'C', 'a', 'f', 0xE9, 0x80}, text);
  EXPECT_EQ(text, "Caf\xC3\xA9\xE2\x82\xAC");
  ViewAccess::FromByteStr({}, text);
  EXPECT_EQ(text, "");
}
// The sample company's cash book banks TDBANK and USBANK, both protected by
// a password, and the clerk's security row for TDBANK alone, with its
// password kClerkPassword.
constexpr char kClerkPasswordHex[] = "53656372657437";  // "Secret7"
void AddBanks(const std::string& company) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  host::client::View s, b, k;
  ASSERT_TRUE(on->client.Open("QM0004", &s).ok());
  ASSERT_TRUE(s.Run(QM_OP_INIT).ok());
  ASSERT_TRUE(s.Put("SRCECODE", "VD").ok());
  ASSERT_TRUE(s.Run(QM_OP_INSERT).ok());
  ASSERT_TRUE(s.Run(QM_OP_POST).ok());
  s.Close();
  ASSERT_TRUE(on->client.Open("QM0003", &b).ok());
  ASSERT_TRUE(b.Put("PROCESSCMD", "2").ok());
  ASSERT_TRUE(b.Run(QM_OP_PROCESS).ok());
  for (const char* code : {"TDBANK", "USBANK"}) {
    ASSERT_TRUE(b.Run(QM_OP_INIT).ok());
    for (auto [field, value] : {std::pair{"BANKCODE", code}, {"GLSOURCE", "BK"},
                                {"VDSOURCE", "VD"}, {"SWPWACTIVE", "1"}}) {
      const auto o = b.Put(field, value);
      ASSERT_TRUE(o.ok()) << field << " " << o.status << " " << o.refused;
    }
    ASSERT_TRUE(b.Run(QM_OP_INSERT).ok()) << code;
  }
  ASSERT_TRUE(b.Run(QM_OP_POST).ok());
  ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
  ASSERT_TRUE(k.Run(QM_OP_INIT).ok());
  // BANKPW holds bytes: a put takes them as hexadecimal digits.
  for (auto [field, value] : {std::pair{"BANKCODE", "TDBANK"}, {"USERID", "CLERK"}, {"USEPW", "1"},
                              {"BANKPW", kClerkPasswordHex}})
    ASSERT_TRUE(k.Put(field, value).ok()) << field;
  ASSERT_TRUE(k.Run(QM_OP_INSERT).ok());
  ASSERT_TRUE(k.Run(QM_OP_POST).ok());
  b.Close();
  k.Close();
}

class BankFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClearingView();
    AddBanks(company_.path());
  }
  std::unique_ptr<Desk> As(const std::string& user) {
    return std::make_unique<Desk>(company_.path(), libraries_, "AccpacQM1200", user);
  }
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
};

TEST_F(BankFilterTest, OnlyTheBanksTheUserMayUseAndNothingWhenThereAreNone) {
  constexpr char kDefault[] = "(BANKCODE >= \"A\")";
  constexpr char kNone[] = "(BANKCODE = \"\" AND BANKCODE != \"\")";
  struct Case {
    const char* user;
    const char* first;
    const char* last;
    const char* field;
    std::string filter;
    bool used_default;
  };
  const Case cases[] = {
      {"ADMIN", "", "", "", kDefault, true},
      {"CLERK", "", "", "", "(BANKCODE = \"TDBANK\")", false},
      {"CLERK", "A", "Z", "QMGLBANK", "(BANK = \"TDBANK\")", false},
      // No bank of the range visible to the clerk: nothing, not everything.
      {"CLERK", "USBANK", "USBANK", "", kNone, false},
      {"CLERK", "TDBANK", "", "", kNone, false},  // the range ends at the empty code
      // A bound holding quotes is a value: it bounds the range, it adds nothing.
      {"CLERK", "A\" OR BANKCODE >= \"A", "B", "", kNone, false},
  };
  for (const Case& c : cases) {
    auto d = As(c.user);
    std::string field = c.field;
    const BankFilter f = BankSecurityFilter(d->services(), c.first, c.last, &field, kDefault);
    EXPECT_EQ(f.filter, c.filter) << c.user << " " << c.first << ".." << c.last;
    EXPECT_EQ(f.used_default, c.used_default) << c.user << " " << c.first;
  }
  // The answers are filters that select what they say.
  auto admin = As("ADMIN");
  ViewAccess banks(admin->services());
  ASSERT_GT(banks.ViewOpen("QM0003", "QM"), 0);
  for (auto [filter, count] : {std::pair{std::string(kNone), 0},
                               {std::string("(BANKCODE = \"TDBANK\")"), 1},
                               {std::string(kDefault), 2}}) {
    ASSERT_TRUE(banks.ViewBrowse(filter, true)) << filter;
    int n = 0;
    while (banks.MoveNext()) ++n;
    EXPECT_EQ(n, count) << filter;
  }
}

// A copy of TDBANK and of the clerk's security row under `code`, written
// through the table store (the bank view takes its codes from Bank Services);
// the bank's `changes` are put on its copy.
void CopyBank(const std::string& company, const std::string& code,
              const std::vector<std::pair<const char*, const char*>>& changes = {}) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  for (const char* name : {"QMBANK", "QMBNKSEC"}) {
    std::unique_ptr<host::db::Table> table;
    ASSERT_EQ(on->on->database().OpenTable(name, &table), 0) << name;
    host::db::Cursor cursor(*table);
    std::vector<std::uint8_t> record(table->def().record_length);
    ASSERT_EQ(cursor.First(0, 0, record.data()), 0) << name;  // TDBANK's
    std::vector<std::pair<const char*, const char*>> puts = {{"BANKCODE", code.c_str()}};
    if (name == std::string("QMBANK")) puts.insert(puts.end(), changes.begin(), changes.end());
    for (const auto& [field, value] : puts) {
      const host::db::FieldDef& f = table->def().fields[table->def().FieldIndex(field)];
      std::vector<std::uint8_t> bytes;
      std::string error;
      ASSERT_TRUE(host::core::FieldFromText({f.type, f.size, f.decimals}, value, &bytes, &error))
          << field << " " << error;
      std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
    }
    ASSERT_EQ(cursor.Insert(record.data()), 0) << name;
  }
}

TEST_F(BankFilterTest, WithoutAPasswordInTheRangeTheDefaultUnlessMarked) {
  CopyBank(company_.path(), "OPEN", {{"SWPWACTIVE", "0"}});
  auto clerk = As("CLERK");
  constexpr char kDefault[] = "(BANKCODE >= \"A\")";
  struct Case {
    const char* first;
    const char* last;
    bool marker;
    const char* filter;
    bool used_default;
  };
  const Case cases[] = {
      {"OPEN", "OPEN", false, kDefault, true},
      {"OPEN", "OPEN", true, "(BANKCODE = \"OPEN\")", false},
      // A protected bank in the range: the list of banks.
      {"A", "Z", false, "(BANKCODE = \"OPEN\" OR BANKCODE = \"TDBANK\")", false},
  };
  for (const Case& c : cases) {
    std::string field;
    const BankFilter f =
        BankSecurityFilter(clerk->services(), c.first, c.last, &field, kDefault, c.marker);
    EXPECT_EQ(f.filter, c.filter) << c.first << ".." << c.last << " " << c.marker;
    EXPECT_EQ(f.used_default, c.used_default) << c.first << " " << c.marker;
  }
}

TEST_F(BankFilterTest, ABankCodeHoldingAQuoteSelectsOnlyItself) {
  const std::string code = "TD\" OR\"";
  CopyBank(company_.path(), code);
  auto clerk = As("CLERK");
  auto admin = As("ADMIN");
  ViewAccess banks(admin->services());
  ASSERT_GT(banks.ViewOpen("QM0003", "QM"), 0);
  struct Case {
    std::string first, last;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      {"", "", {code, "TDBANK"}},  // the clerk's two banks, not USBANK
      {code, code, {code}},
  };
  for (const Case& c : cases) {
    std::string field;
    const BankFilter f = BankSecurityFilter(clerk->services(), c.first, c.last, &field, "");
    EXPECT_FALSE(f.used_default);
    ASSERT_TRUE(banks.ViewBrowse(f.filter, true)) << f.filter;
    std::vector<std::string> selected;
    while (banks.MoveNext()) {
      const std::string bank = banks.ViewGet("BANKCODE").Text();
      selected.push_back(bank.substr(0, bank.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(selected, c.selected) << f.filter;
    EXPECT_EQ(f.banks, c.selected) << f.filter;  // the same banks as a list
  }
}

// A report that limits its rows by bank, printed by a screen that names no
// banks: a clerk gets the banks the bank view shows him, ADMIN every bank.
TEST_F(BankFilterTest, APrintWithoutNamedBanksCoversTheBanksTheUserMayUse) {
  CopyBank(company_.path(), "OPEN", {{"SWPWACTIVE", "0"}});
  host::testing::TempDir folder, out;
  std::filesystem::create_directories(folder.path() / "ENG");
  std::ofstream(folder.path() / "ENG" / "qmzbanks.rpt") << R"({
    "title": "Banks", "parameters": [], "table": "QMBANK", "bank_field": "QMBANK.BANKCODE",
    "sort": ["QMBANK.BANKCODE"],
    "detail": {"height": 14, "items": [{"field": "QMBANK.BANKCODE", "x": 0, "width": 120}]}})";
  host::report::SetReportFolder(folder.path().string());
  struct Case {
    const char* user;
    const char* printed;
  };
  const Case cases[] = {{"CLERK", "OPEN TDBANK"}, {"ADMIN", "OPEN TDBANK USBANK"}};
  for (const Case& c : cases) {
    auto d = As(c.user);
    ReportPrinter printer(d->services());
    printer.SetPrintDirectory(out.path().string());
    d->user.Click("cmdOK");  // the destination dialog as it comes
    ASSERT_TRUE(printer.OpenReport("QMZBANKS.RPT", "Banks", "QM4200")) << c.user;
    ASSERT_TRUE(printer.PrintReport("QMZBANKS.RPT", {}, {})) << c.user;
    std::string text;
    FILE* pipe = popen(("pdftotext '" + printer.ReportOutputText() + "' -").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (int ch; (ch = std::fgetc(pipe)) != EOF;) text.push_back(static_cast<char>(ch));
    pclose(pipe);
    std::istringstream words(text);
    std::string printed, word;
    while (words >> word) printed += (printed.empty() ? "" : " ") + word;
    EXPECT_EQ(printed, c.printed) << c.user;
  }
  host::report::SetReportFolder("");
}

TEST_F(BankFilterTest, GetBankPasswordAnswersTheSwitchAndNeverTheVerifier) {
  auto d = As("CLERK");
  const ScreenServices& services = d->services();
  ui::Form& form = d->desktop.NewForm("frmBank");
  auto& banks = form.Make<ui::DataSource>("dsBanks", ui::kNoIndex, nullptr);
  banks.Set("ViewID", std::string("QM0003"));
  bool asked = true;
  // No data source, and one whose fields cannot be read (not active): the
  // message, an empty answer, no password asked.
  EXPECT_EQ(GetBankPassword(services, nullptr, &asked), "");
  EXPECT_FALSE(asked);
  asked = true;
  EXPECT_EQ(GetBankPassword(services, &banks, &asked), "");
  EXPECT_FALSE(asked);
  services.messages->ShowErrors();
  const auto shown = d->Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (const std::string& text : shown)
    EXPECT_EQ(text.rfind("Error retrieving user bank password. ", 0), 0u) << text;
  // The clerk's security row asks a password for TDBANK: the switch comes
  // from it, and the stored value stays with the views (blank here).
  banks.SetSession(&d->session(), services.company_link->handle());
  banks.Set("Active", true);
  ASSERT_TRUE(banks.Put("BANKCODE", Value("TDBANK")));
  ASSERT_TRUE(banks.Read());
  EXPECT_EQ(GetBankPassword(services, &banks, &asked), "");
  EXPECT_TRUE(asked);
  EXPECT_EQ(services.messages->ErrorCount(), 0);
  banks.Set("Active", false);
  d->desktop.DestroyForm(form);
}

// The password check through each view that guards a bank: the typed text
// goes to the view, which verifies it against the user's security row.
TEST_F(BankFilterTest, TheBankPasswordIsCheckedByTheViewThatGuardsTheBank) {
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  const auto previous_sink = host::services::ProcessTraceSink();
  host::services::SetProcessTraceSink(trace);
  struct Case {
    const char* user;
    const char* typed;
    bool cancel;
    bool passes;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"CLERK", "sECRET7", false, true, {}},  // letter case does not count
      {"CLERK", "Secret8", false, false, {"Invalid Password."}},
      {"CLERK", "Secret7", true, false, {}},  // cancel: nothing shown
      // No security row for the bank: no password can pass.
      {"ADMIN", "Secret7", false, false, {"Invalid Password."}},
  };
  for (const char* view : {"QM0003", "QM0094", "QM0096"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(view) + " " + c.user + " " + c.typed);
      auto d = As(c.user);
      ui::Form& form = d->desktop.NewForm("frmBank");
      auto& bank = form.Make<ui::DataSource>("dsBank", ui::kNoIndex, nullptr);
      bank.Set(ui::props::kViewID, std::string(view));
      bank.SetSession(&d->session(), d->services().company_link->handle());
      bank.Set(ui::props::kActive, true);
      ASSERT_TRUE(bank.Put("BANKCODE", Value("TDBANK")));
      if (std::string(view) == "QM0003") ASSERT_TRUE(bank.Read());
      d->user.Type("txtPassword", c.typed);
      d->user.Click(c.cancel ? "APP_Close_Button" : "APP_Save_Button");
      EXPECT_EQ(CheckBankPassword(d->services(), bank, "TD operating account"), c.passes);
      EXPECT_EQ(d->Shown(), c.shown);
      // Nothing was stored: the field still answers blanks (a bytes field
      // reads as hexadecimal digits: zero bytes or blanks).
      const std::string after = bank.FieldValue("BANKPW").Text();
      for (std::size_t i = 0; i + 1 < after.size(); i += 2)
        EXPECT_TRUE(after.compare(i, 2, "00") == 0 || after.compare(i, 2, "20") == 0) << after;
      for (const auto& m : d->session().errors().messages())
        EXPECT_EQ(m.text.find(c.typed), std::string::npos) << m.text;
      bank.Set(ui::props::kActive, false);
      d->desktop.DestroyForm(form);
    }
  }
  // A failure on the way (the guarding data source is not active) is shown
  // with its text.
  auto d = As("CLERK");
  ui::Form& form = d->desktop.NewForm("frmBank");
  auto& idle = form.Make<ui::DataSource>("dsBank", ui::kNoIndex, nullptr);
  idle.Set(ui::props::kViewID, std::string("QM0003"));
  d->user.Type("txtPassword", "Secret7");
  d->user.Click("APP_Save_Button");
  EXPECT_FALSE(CheckBankPassword(d->services(), idle, "TD operating account"));
  const auto shown = d->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Error authenticating bank password. ", 0), 0u) << shown[0];
  EXPECT_EQ(shown[0].find("Secret7"), std::string::npos);
  d->desktop.DestroyForm(form);
  host::services::SetProcessTraceSink(previous_sink);
  for (const std::string& line : trace->Lines())
    for (const char* typed : {"Secret7", "sECRET7", "Secret8"})
      EXPECT_EQ(line.find(typed), std::string::npos) << line;
  // The process log beside the company, when one was written, holds none
  // of the typed texts either.
  std::ifstream log(company_.path() + ".log", std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  for (const char* typed : {"Secret7", "sECRET7", "Secret8"})
    EXPECT_EQ(logged.find(typed), std::string::npos);
}

// A field of one record as the company file holds it, read on a session
// of its own.
std::string StoredText(const std::string& company, const char* view_id, const char* key_field,
                       const char* key, const char* field) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  host::client::View v;
  std::string text = "(unread)";
  if (on->client.Open(view_id, &v).ok() && v.Put(key_field, key).ok() &&
      v.Run(QM_OP_READ).ok())
    v.Get(field, &text);
  v.Close();
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The bank's name (QM0003) and the source code's description (QM0004),
// each written by Update and its revision Post through the screen's data
// sources on the company link.
class TwoViews {
 public:
  explicit TwoViews(Desk& d) : d_(d), form_(d.desktop.NewForm("frmTwo")) {
    banks_ = Open("dsBanks", "QM0003");
    sources_ = Open("dsSources", "QM0004");
  }
  ~TwoViews() {
    banks_->Set(ui::props::kActive, false);
    sources_->Set(ui::props::kActive, false);
    d_.desktop.DestroyForm(form_);
  }
  bool WriteBank(const std::string& name) {
    return Write(*banks_, "BANKCODE", "TDBANK", "BANKNAME", name);
  }
  bool WriteSource(const std::string& text) {
    return Write(*sources_, "SRCECODE", "VD", "SRCEDESC", text);
  }
  // What the data sources read now.
  std::pair<std::string, std::string> Shown() {
    return {Read(*banks_, "BANKCODE", "TDBANK", "BANKNAME"),
            Read(*sources_, "SRCECODE", "VD", "SRCEDESC")};
  }

 private:
  ui::DataSource* Open(const char* name, const char* view_id) {
    auto& ds = form_.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view_id));
    ds.SetSession(&d_.session(), d_.services().company_link->handle());
    ds.Set(ui::props::kActive, true);
    return &ds;
  }
  static bool Write(ui::DataSource& ds, const char* key_field, const char* key,
                    const char* field, const std::string& value) {
    try {
      if (!ds.Put(key_field, Value(key)) || !ds.Read() || !ds.Put(field, Value(value)))
        return false;
      ds.Update();
      ds.Post();
      return true;
    } catch (const ui::UiException&) {
      return false;
    }
  }
  static std::string Read(ui::DataSource& ds, const char* key_field, const char* key,
                          const char* field) {
    if (!ds.Put(key_field, Value(key)) || !ds.Read()) return "(unread)";
    const std::string text = ds.FieldValue(field).Text();
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  Desk& d_;
  ui::Form& form_;
  ui::DataSource* banks_ = nullptr;
  ui::DataSource* sources_ = nullptr;
};

TEST_F(BankFilterTest, ALinkTransactionKeepsOrUndoesTheWritesOfEveryViewOnTheLink) {
  const std::string company = company_.path();
  auto stored = [&] {
    return std::pair{StoredText(company, "QM0003", "BANKCODE", "TDBANK", "BANKNAME"),
                     StoredText(company, "QM0004", "SRCECODE", "VD", "SRCEDESC")};
  };
  const auto before = stored();
  // A process killed between the two writes leaves neither.
  int up[2];
  ASSERT_EQ(pipe(up), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    char c = 'n';
    {
      Desk d(company, libraries_, "AccpacQM1200", "ADMIN");
      TwoViews views(d);
      if (d.services().company_link->TransactionBegin() == 0 && views.WriteBank("Killed"))
        c = 'y';
      if (write(up[1], &c, 1) != 1) _exit(2);
      for (;;) pause();
    }
  }
  close(up[1]);
  char c = 0;
  EXPECT_EQ(read(up[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  close(up[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(stored(), before);

  struct Case {
    bool commit;
    const char* name;
  };
  for (const Case& k : {Case{false, "Rolled back"}, Case{true, "Committed"}}) {
    SCOPED_TRACE(k.name);
    const auto was = stored();
    auto d = As("ADMIN");
    desk::DbLink& link = *d->services().company_link;
    TwoViews views(*d);
    ASSERT_EQ(link.TransactionBegin(), 0);
    EXPECT_EQ(link.transaction_levels(), 1);
    ASSERT_TRUE(views.WriteBank(k.name));
    ASSERT_TRUE(views.WriteSource(k.name));
    // Another connection sees nothing of it yet.
    EXPECT_EQ(stored(), was);
    ASSERT_EQ(k.commit ? link.TransactionCommit() : link.TransactionRollback(), 0);
    EXPECT_EQ(link.transaction_levels(), 0);
    const auto expected = k.commit ? std::pair<std::string, std::string>{k.name, k.name} : was;
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(views.Shown(), expected);  // the views read what the file holds
  }
  // A link given up with its level open (the screen closed) rolls it back.
  const auto was = stored();
  {
    auto open = As("ADMIN");
    TwoViews views(*open);
    ASSERT_EQ(open->services().company_link->TransactionBegin(), 0);
    ASSERT_TRUE(views.WriteBank("Left open"));
  }
  EXPECT_EQ(stored(), was);
  // Nothing to end: the link began no level.
  auto d = As("ADMIN");
  EXPECT_EQ(d->services().company_link->TransactionCommit(), host::db::kNoTransaction);
  EXPECT_EQ(d->services().company_link->TransactionRollback(), host::db::kNoTransaction);
}

// The reload of the built-in bank formats on the sample company.
class FormatReloadTest : public ::testing::Test {
 protected:
  // Rows of the view that match the filter, read by a session of its own.
  std::int32_t Count(const char* roto_id, const std::string& filter = "") {
    return host::testing::FilterCount(company_.path(), roto_id, filter);
  }
  // Puts `field` of the record `key` of the view (read by its key).
  void Change(const char* roto_id, const std::vector<std::pair<const char*, std::string>>& key,
              const char* field, const std::string& value, bool insert = false) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View view;
    ASSERT_TRUE(on->client.Open(roto_id, &view).ok());
    ASSERT_TRUE(view.Run(QM_OP_INIT).ok());
    for (const auto& [name, v] : key) ASSERT_TRUE(view.Put(name, v).ok()) << name;
    if (!insert) {
      ASSERT_TRUE(view.Run(QM_OP_READ).ok());
    }
    ASSERT_TRUE(view.Put(field, value).ok()) << field;
    ASSERT_TRUE(view.Run(insert ? QM_OP_INSERT : QM_OP_UPDATE).ok());
    ASSERT_TRUE(view.Run(QM_OP_POST).ok());
    view.Close();
  }
  std::string Get(const char* roto_id, const std::vector<std::pair<const char*, std::string>>& key,
                  const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View view;
    std::string text;
    if (on->client.Open(roto_id, &view).ok() && view.Run(QM_OP_INIT).ok()) {
      for (const auto& [name, v] : key) view.Put(name, v);
      if (!view.Run(QM_OP_READ).ok() || !view.Get(field, &text).ok()) text = "(none)";
    }
    view.Close();
    return text;
  }
  // Runs the reload on a desktop of its own.
  bool Reload(bool reload_codes, FormatReloadOptions options = {},
              std::vector<std::string>* shown = {}) {
    // Views' long Processes run under the desktop's progress meter.
    Desk d(company_.path(), libraries_, "AccpacQM6201", "ADMIN", true);
    ui::Form& form = d.desktop.NewForm("frmFormats");
    auto make = [&](const char* name, const char* view) -> ui::DataSource& {
      auto& ds = form.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
      ds.Set("ViewID", std::string(view));
      return ds;
    };
    ui::DataSource &formats = make("dsBK", "QM0049"), &details = make("dsBKDT", "QM0062"),
                   &codes = make("dsTC", "QM0050");
    const bool done = LoadBankFormats(d.services(), formats, details, codes, reload_codes, options);
    for (ui::DataSource* ds : {&codes, &details, &formats})
      if (ds->active()) ds->Set("Active", false);
    d.desktop.DestroyForm(form);
    if (shown != nullptr) *shown = d.Shown();
    return done;
  }
  // Marks the company's formats and codes so that a reload that replaced
  // them shows: bank 1's name changed, a code the catalogue lacks added.
  void Mark() {
    Change("QM0049", {{"BANKNO", "1"}}, "BANKNAME", "OURS");
    Change("QM0050", {{"BANKNO", "1"}, {"TRANSCODE", "OURCODE"}}, "DESC", "Ours", true);
  }
  void ExpectMarked() {
    EXPECT_EQ(Get("QM0049", {{"BANKNO", "1"}}, "BANKNAME"), "OURS");
    EXPECT_EQ(Get("QM0050", {{"BANKNO", "1"}, {"TRANSCODE", "OURCODE"}}, "DESC"), "Ours");
    EXPECT_EQ(Count("QM0049"), formats_);
    EXPECT_EQ(Count("QM0062"), details_);
    EXPECT_EQ(Count("QM0050"), codes_ + 1);
  }
  void SetUp() override {
    std::vector<std::string> shown;
    ASSERT_TRUE(Reload(true, {}, &shown));
    EXPECT_EQ(shown, (std::vector<std::string>{"New bank formats added successfully."}));
    formats_ = Count("QM0049");
    details_ = Count("QM0062");
    codes_ = Count("QM0050");
    ASSERT_GT(formats_, 0);
    ASSERT_GT(details_, 0);
    ASSERT_GT(codes_, 0);
    original_name_ = Get("QM0049", {{"BANKNO", "1"}}, "BANKNAME");
    Mark();
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  std::int32_t formats_ = 0, details_ = 0, codes_ = 0;
  std::string original_name_;
};

TEST_F(FormatReloadTest, AReloadReplacesTheFormatsAndTheCodesOnlyWhenAsked) {
  ASSERT_TRUE(Reload(false));
  EXPECT_EQ(Get("QM0049", {{"BANKNO", "1"}}, "BANKNAME"), original_name_);
  EXPECT_EQ(Count("QM0049"), formats_);
  EXPECT_EQ(Count("QM0062"), details_);
  // The codes untouched: the code the catalogue lacks is still there.
  EXPECT_EQ(Count("QM0050"), codes_ + 1);
  // Bank 1 has codes: the codes from bank 1 on are replaced (ours goes).
  ASSERT_TRUE(Reload(true));
  EXPECT_EQ(Count("QM0050"), codes_);
  EXPECT_EQ(Get("QM0050", {{"BANKNO", "1"}, {"TRANSCODE", "OURCODE"}}, "DESC"), "(none)");
  // The statement matching screen's version: every code up to bank 10000.
  Mark();
  FormatReloadOptions matching;
  matching.version = ReloadVersion::kMatchingScreen;
  ASSERT_TRUE(Reload(true, matching));
  EXPECT_EQ(Get("QM0049", {{"BANKNO", "1"}}, "BANKNAME"), original_name_);
  EXPECT_EQ(Count("QM0050"), codes_);
  EXPECT_EQ(Count("QM0062"), details_);
}

TEST_F(FormatReloadTest, BankZerosCodesStayOnlyWhileBankOneHasCodes) {
  const std::vector<std::pair<const char*, std::string>> zero = {{"BANKNO", "0"},
                                                                 {"TRANSCODE", "ZEROCODE"}};
  Change("QM0050", zero, "DESC", "Zero", true);
  ASSERT_TRUE(Reload(true));
  EXPECT_EQ(Get("QM0050", zero, "DESC"), "Zero");
  // Bank 1 without codes: every code is replaced, bank 0's too.
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View view;
    ASSERT_TRUE(on->client.Open("QM0050", &view).ok());
    std::string filter = "BANKNO = " + host::db::FilterQuote("000001");
    QmRequest r{};
    r.operation = QM_OP_FILTER_DELETE;
    r.word2 = 1;
    r.ptr[0] = filter.data();
    ASSERT_TRUE(view.Send(r).ok());
    ASSERT_TRUE(view.Run(QM_OP_POST).ok());
    view.Close();
  }
  ASSERT_EQ(Count("QM0050", "BANKNO = " + host::db::FilterQuote("000001")), 0);
  ASSERT_TRUE(Reload(true));
  EXPECT_EQ(Get("QM0050", zero, "DESC"), "(none)");
  EXPECT_EQ(Count("QM0050"), codes_);
}

TEST_F(FormatReloadTest, AFailedProcessLeavesTheFormatsAndCodesAsTheyWere) {
  // The catalogue cannot be read: the formats' Process fails after the
  // deletes, and again with the codes' Process as the failing step.
  host::testing::TempDir folder;
  const std::string missing = (folder.path() / "no-catalogue.tsv").string();
  struct Case {
    bool fail_formats;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.fail_formats);
    FormatReloadOptions options;
    if (c.fail_formats)
      setenv("QM_STATEMENT_CATALOGUE", missing.c_str(), 1);
    else
      options.after_step = [&](std::string_view step) {
        if (step == "formats reloaded") setenv("QM_STATEMENT_CATALOGUE", missing.c_str(), 1);
      };
    std::vector<std::string> shown;
    EXPECT_FALSE(Reload(true, options, &shown));
    unsetenv("QM_STATEMENT_CATALOGUE");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Bank formats were not added successfully.");
    ExpectMarked();
  }
}

TEST_F(FormatReloadTest, AReloadKilledMidwayLeavesTheFormatsAndCodesAsTheyWere) {
  for (const char* at : {"details deleted", "formats reloaded", "codes reloaded"}) {
    SCOPED_TRACE(at);
    const pid_t child = fork();
    if (child == 0) {
      FormatReloadOptions options;
      options.after_step = [&](std::string_view step) {
        if (step == at) raise(SIGKILL);
      };
      Reload(true, options);
      _exit(3);  // not killed: the step never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ExpectMarked();
  }
}

TEST(ScreenHelpers, NumbersDatesAndPacking) {
  struct Number {
    Value value;
    std::int16_t decimals, width;
    const char* text;
  };
  for (const Number& n : {Number{Value(12.5), 2, 8, "   12.50"}, Number{Value("ABC"), 0, 5, "  ABC"},
                          Number{Value(1234567), 0, 4, "4567"}, Number{Value(-3.456), 1, 6, "  -3.5"}})
    EXPECT_EQ(FormatNumberField(n.value, n.decimals, n.width), n.text) << n.value.Text();
  for (auto [number, date] : {std::pair{20240229, 20240229}, {20240230, 20240301},
                              {20241301, 19800101}, {0, 19800101}, {99990101, 19800101},
                              {20241232, 19800101}, {20200229, 20200229}, {2020229, 19800101}})
    EXPECT_EQ(NumberToDate(number).ymd, date) << number;
  EXPECT_EQ(MAKEWORD(0x34, 0x12), 0x1234);
  EXPECT_EQ(MAKEWORD(0xFF, 0xFF), -1);
  EXPECT_EQ(MAKEDWORD(-1, 0), 0xFFFF);
  EXPECT_EQ(LOWORD(0x12345678), 0x5678);
  EXPECT_EQ(HIWORD(static_cast<std::int32_t>(0xFFFF0001)), -1);
  EXPECT_EQ(LOBYTE(0x1234), 0x34);
  EXPECT_EQ(HIBYTE(-1), 0xFF);
  EXPECT_EQ(GetInt("AB"), 0x4241);
  EXPECT_EQ(GetLong("ABCD"), 0x44434241);
  EXPECT_EQ(GetInt("A"), 0);
}

TEST_F(ScreenServicesTest, DateTextsAndComparisons) {
  auto d = NewDesk();
  MessageModule* messages = d->services().messages;
  const host::core::Date session{20240315}, today{20240401};
  // Values taken as dates, in the display and the digit form.
  struct Ymd {
    Value value;
    const char* text;
  };
  for (const Ymd& c : {Ymd{Value("2024-02-29"), "20240229"}, Ymd{Value("20240301"), "20240301"},
                       Ymd{Value(19991231), "19991231"}})
    EXPECT_EQ(DateToYMDText(messages, c.value, today), c.text) << c.value.Text();
  // No date: the box, then today.
  d->user.AnswerBox(ui::kAnswerOk);
  EXPECT_EQ(DateToYMDText(messages, Value("2024-02-30"), today), "04-01-2024");
  d->user.AnswerBox(ui::kAnswerOk);
  Value bad("soon");
  EXPECT_EQ(DateToYYYYMMDD(messages, &bad, session, today), "20240401");
  ASSERT_EQ(d->user.boxes_asked().size(), 2u);
  EXPECT_EQ(d->user.boxes_asked()[0].prompt.rfind("Date Error. ", 0), 0u);
  EXPECT_EQ(d->user.boxes_asked()[0].style & ui::kBoxCritical, ui::kBoxCritical);
  // An empty value is the session date, in the short form, in the caller's
  // variable too; a Date answers its short form, another value the digits.
  Value empty;
  EXPECT_EQ(DateToYYYYMMDD(messages, &empty, session, today), "2024-03-15");
  EXPECT_EQ(empty, Value("2024-03-15"));
  Value digits("2024-03-01");
  EXPECT_EQ(DateToYYYYMMDD(messages, &digits, session, today), "20240301");
  EXPECT_EQ(DateToYYYYMMDD(host::core::Date{20240229}), "2024-02-29");

  struct Compare {
    Value a, b;
    const char* op;
    bool answer;
  };
  const Compare compares[] = {
      {Value(20240101), Value("2024-01-02"), "<", true},
      {Value(20240101), Value("2024-01-02"), "<=", true},
      {Value(20240101), Value("2024-01-02"), "=", false},
      {Value(20240101), Value("2024-01-02"), ">", false},
      {Value(20240101), Value("2024-01-02"), ">=", false},
      {Value("2024-01-02"), Value("20240102"), "=", true},
      {Value("2024-01-02"), Value("20240102"), ">=", true},
      {Value("2024-01-02"), Value("20240102"), "<>", false},
      {Value("2024-01-02"), Value("20240102"), "==", false},
      {Value(20240301), Value(20240101), ">", true},
  };
  for (const Compare& c : compares)
    EXPECT_EQ(CompareDates(messages, c.a, c.b, c.op), c.answer)
        << c.a.Text() << c.op << c.b.Text();
  EXPECT_EQ(messages->ErrorCount(), 0);
  EXPECT_FALSE(CompareDates(messages, Value("20240230"), Value(20240101), "<"));
  EXPECT_FALSE(CompareDates(messages, Value(20240101), Value(), ">="));
  messages->ShowErrors();
  EXPECT_EQ(d->Shown(), (std::vector<std::string>{"Invalid date format -  YYYYMMDD.",
                                                  "Invalid date format -  YYYYMMDD."}));

  ui::Form& form = d->desktop.NewForm("frmDates");
  auto& picker = form.Make<ui::DatePicker>("dtpDate", ui::kNoIndex, nullptr);
  picker.Set("ToolTipText", std::string("Pick a date"));
  InitDateControl(picker, session);
  EXPECT_EQ(picker.Get("Format").Int(), 3);
  EXPECT_EQ(picker.Get("MinDate").Text(), "1900-01-31");
  EXPECT_EQ(picker.Get("MaxDate").Text(), "9999-12-31");
  EXPECT_EQ(picker.date().ymd, 20240315);
  form.Add(ui::ControlKind::kTextBox, "txtNote").Set("ToolTipText", std::string("A note"));
  form.Add(ui::ControlKind::kTimer, "tmrTick");  // no tool tip: passed over
  ClearToolTips(form);
  EXPECT_EQ(picker.Get("ToolTipText").Text(), "");
  EXPECT_EQ(form.Item("txtNote").Get("ToolTipText").Text(), "");
  d->desktop.DestroyForm(form);
}

TEST_F(ScreenServicesTest, TheFiscalPeriodOfADate) {
  // A year of 13 periods of 28 days: 2024-01-01 to 2024-12-29.
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    host::services::FiscalYear year{.year = 2024};
    host::core::Date start{20240101};
    for (int n = 0; n < 13; ++n) {
      host::services::FiscalPeriod p;
      p.start = start;
      ASSERT_EQ(host::core::DateAddDays(start, 27, &p.end), 0);
      ASSERT_EQ(host::core::DateAddDays(p.end, 1, &start), 0);
      year.periods.push_back(p);
    }
    ASSERT_EQ(data->AddFiscalYear(year), 0);
  }
  auto d = NewDesk();
  struct Case {
    Value date;
    const char* period;
  };
  const Case cases[] = {
      {Value("2024-01-28"), "1"},  {Value("2024-02-27"), "3"}, {Value(20241229), "13"},
      {Value("2024-12-30"), "12"},  // after the year: the calendar month
      {Value("2023-06-15"), "6"},   {Value("soon"), ""},       {Value(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeriodOfDate(d->services(), c.date), c.period) << c.date.Text();
  ScreenServices closed;
  EXPECT_EQ(CalcAccpacPeriod(closed, host::core::Date{20240227}), "2");
}

TEST_F(ViewAccessTest, CustomerAndVendorNames) {
  ui::Form& form = d_.desktop.NewForm("frmNames");
  auto source = [&](const char* name, const char* view) -> ui::DataSource& {
    auto& ds = form.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set("ViewID", std::string(view));
    ds.SetSession(&d_.session(), d_.services().company_link->handle());
    ds.Set("Active", true);
    return ds;
  };
  ui::DataSource &customers = source("dsCustomers", "AR0024"), &vendors = source("dsVendors", "AP0015");
  struct Case {
    const char* id;
    const char* customer;
    const char* vendor;
  };
  const Case cases[] = {
      {"1100", "Maple Construction Ltd.", "Northern Engineering Inc."},
      {"1000", "", "Office Supplies Ltd."},
      {"", "", ""},
      {"NOSUCH", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CustomerName(d_.services(), c.id, &customers), c.customer) << c.id;
    EXPECT_EQ(VendorName(d_.services(), c.id, &vendors), c.vendor) << c.id;
  }
  EXPECT_EQ(CustomerName(d_.services(), "1100", nullptr), "");
  for (ui::DataSource* ds : {&customers, &vendors}) ds->Set("Active", false);
  d_.desktop.DestroyForm(form);
}

TEST(ScreenHelpers, TextAndPathRoutines) {
  EXPECT_TRUE(IsBlank(Value(" ")));
  EXPECT_TRUE(IsBlank(Value()));
  EXPECT_FALSE(IsBlank(Value("  ")));
  EXPECT_EQ(ZeroPad("1 2", 5), "00102");
  for (const auto& [typed, key] : std::vector<std::pair<const char*, const char*>>{
           {"1", "00001"}, {"0042", "00042"}, {"00001", "00001"}, {"123456", "123456"},
           {"", ""}, {"1A", "1A"}, {"A", "A"}}) {
    EXPECT_EQ(PaddedNumberKey(typed, 5), key) << typed;
  }
  EXPECT_EQ(RightAlign("  toolong ", 4), "tool");
  EXPECT_EQ(PadNumber12("CHQ", "45"), "CHQ000000045");
  EXPECT_EQ(PadNumber12("", "45"), "          45");
  EXPECT_EQ(StripLeadingZeros("00 102"), "   102");
  std::vector<std::string> cells;
  EXPECT_EQ(SplitText("A,B,,C", ",", &cells), 4);
  EXPECT_EQ(cells, (std::vector<std::string>{"", "A", "B", "", "C"}));
  EXPECT_EQ(SplitText0("A;B", ";", &cells), 1);
  EXPECT_EQ(TabAlignedLine("ABCDEFGHIJKL", "", "", "d"), "ABCDEFGHIJKL\t\td");
  EXPECT_EQ(StripSeparators45("12-34/56"), "123456" + std::string(39, ' '));
  EXPECT_EQ(QuoteTildes("O'Neil ~x~"), "O''Neil 'x'");
  EXPECT_EQ(QuoteTildes("O'Neil"), "O'Neil");
  // Paths: "/" separates, a "\" given is read as "/", a drive only as "X:".
  struct Join {
    const char *folder, *file, *path;
  };
  for (const Join& j : {Join{"", "FILE.TXT", "/FILE.TXT"}, Join{"/data/", "/f.txt", "/data/f.txt"},
                        Join{"C:\\DATA\\", "F.TXT", "C:/DATA/F.TXT"}})
    EXPECT_EQ(JoinPath(j.folder, j.file), j.path) << j.folder;
  struct Split {
    const char* path;
    bool answer;
    const char *drive, *folder, *file;
  };
  for (const Split& c : {Split{"C:\\DATA\\FILE.TXT", true, "C", "C:/DATA", "FILE.TXT"},
                         Split{"C:\\FILE.TXT", true, "C", "C:/", "FILE.TXT"},
                         Split{"/home/qm/f.txt", true, "", "/home/qm", "f.txt"},
                         Split{"f.txt", true, "", "/work", "f.txt"},
                         Split{"/f.txt", false, "", "", ""},
                         Split{"1:/x", true, "", "1:", "x"}}) {
    std::string drive, folder, file;
    EXPECT_EQ(SplitPath(c.path, "/work", &drive, &folder, &file), c.answer) << c.path;
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(file, c.file) << c.path;
  }
}


// The routines of the tables beside the ones above: dates and times as
// numbers, text comparisons, list filling, message texts split and
// appended, blank-or-zero, folders made, the error cleared, the server
// list.
TEST_F(ScreenServicesTest, MoreTextListAndPathRoutines) {
  struct Date {
    Value value;
    std::int32_t number;
  };
  for (const Date& c : {Date{Value("2026-03-13"), 20260313}, Date{Value("2020/02/29"), 20200229},
                        Date{Value("20260313"), 20260313}, Date{Value(20260313), 20260313},
                        Date{Value("2026-02-30"), 19800101}, Date{Value("ABC"), 19800101},
                        Date{Value(), 19800101}, Date{Value(true), 19800101}})
    EXPECT_EQ(DateToNumber(c.value), c.number) << c.value.Text();
  EXPECT_EQ(TimeToNumber(Value("13:45:12")), 13451200);
  EXPECT_EQ(TimeToNumber(Value("00:00:01")), 100);
  EXPECT_EQ(TimeToNumber(Value("25:00:00")), 0);
  EXPECT_EQ(TimeToNumber(Value("noon")), 0);

  struct Compare {
    Value a, b;
    const char* op;
    bool answer;
  };
  for (const Compare& c : {Compare{Value(" abc "), Value("abc"), "=", true},
                           Compare{Value("abc"), Value("ABC"), "=", false},
                           Compare{Value("ABC"), Value("abc"), "<", true},
                           Compare{Value("b"), Value("a"), ">", true},
                           Compare{Value("a"), Value("a"), "<=", true},
                           Compare{Value("a"), Value("b"), ">=", false},
                           Compare{Value("a"), Value("a"), "<>", false},
                           Compare{Value(), Value(""), "=", false},
                           Compare{Value(12), Value("12"), "=", true}})
    EXPECT_EQ(CompareText(c.a, c.b, c.op), c.answer) << c.a.Text() << c.op << c.b.Text();

  ui::Desktop desktop;
  ui::Form& form = desktop.NewForm("frmLists");
  ui::Control& list = form.Add(ui::ControlKind::kListBox, "lstA");
  const std::vector<std::string> texts{"zero", "one", "", "three"};
  struct Fill {
    void (*fill)(ui::Control&, const std::vector<std::string>&, bool);
    bool one_based;
    std::vector<std::string> items;
  };
  for (const Fill& f : {Fill{FillListFromArray, true, {"one"}},
                        Fill{FillListFromArray, false, {"zero", "one"}},
                        Fill{FillListFromArrayAll, true, {"one", "", "three"}},
                        Fill{FillListFromArrayAll, false, {"zero", "one", ""}}}) {
    list.items().clear();
    f.fill(list, texts, f.one_based);
    EXPECT_EQ(list.items(), f.items);
  }
  // The phone mask keeps the text it finds and takes typing by its picture,
  // or, without the format flag, any 20 characters.
  auto& phone = form.Make<ui::FieldEditControl>("fecPhone", ui::kNoIndex, nullptr);
  struct Phone {
    std::int16_t format;
    const char* typed;
    const char* shown;
  };
  for (const Phone& p : {Phone{1, "6045551234", "(604) 555-1234"},
                         Phone{1, "(604) 555-1234 ext. 17", "(604) 555-123417"},
                         Phone{1, "011 44 20 7946 0958 123456", "(011) 442-07946095812345"},
                         Phone{1, "604", "(604"},
                         Phone{0, "(604) 555-1234", "(604) 555-1234"},
                         Phone{0, "+44 20 7946 0958 extension 9", "+44 20 7946 0958 ext"}}) {
    SCOPED_TRACE(p.typed);
    phone.Set(ui::props::kText, "kept");
    SetPhoneMask(phone, p.format);
    EXPECT_EQ(phone.Get(ui::props::kText).Text(), "kept");
    EXPECT_EQ(phone.mask(), p.format != 0 ? std::string(kPhoneMask) : std::string("%20c"));
    phone.Type(p.typed);
    EXPECT_EQ(phone.Get(ui::props::kText).Text(), p.shown);
  }
  desktop.DestroyForm(form);

  auto d = NewDesk();
  const MessageModule& messages = *d->services().messages;
  std::vector<std::string> cells;
  EXPECT_EQ(SplitMsg(messages, 1001, ",", 3, &cells), 3);
  EXPECT_EQ(cells, (std::vector<std::string>{"", "1", "2", "3,4,5,6,7,8,9,10,11,12,13"}));
  EXPECT_EQ(SplitMsg(messages, 1012, ",", 5, &cells), 3);
  EXPECT_EQ(cells,
            (std::vector<std::string>{"", "Normal Entries", "Transfers", "EFT Batch", "", ""}));
  std::string label = "Batch type: ";
  AppendMsgToLabel(messages, &label, 1012);
  EXPECT_EQ(label, "Batch type: Normal Entries,Transfers,EFT Batch");
  label = "Sixteen letters:";
  AppendMsgToLabel(messages, &label, 1012);
  EXPECT_EQ(label, "Sixteen letter.:");

  for (const Value& v : {Value(), Value(""), Value(" "), Value(0), Value("0.00"), Value(0.0),
                         Value("n/a"), Value("  "), Value(false)})
    EXPECT_TRUE(IsBlankOrZero(v)) << v.Text();
  for (const Value& v : {Value(1), Value("-0.01"), Value(true), Value("5")})
    EXPECT_FALSE(IsBlankOrZero(v)) << v.Text();

  host::testing::TempDir dir("qm-make-path");
  const std::string deep = (dir.path() / "a" / "b" / "c").string();
  EXPECT_TRUE(MakePath(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(MakePath(deep + "/"));  // there already
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_FALSE(MakePath((dir.path() / "file" / "sub").string()));
  EXPECT_FALSE(MakePath(""));

  ui::ErrorState errors;
  ui::UiError pending;
  pending.number = 5;
  pending.description = "pending";
  errors.Set(pending);
  ClearError(errors);
  EXPECT_EQ(errors.current().number, 0);
  ServerList() = {1, 2, 3};
  ResetServerList();
  EXPECT_EQ(ServerList().size(), 1u);
}
TEST(ScreenHelpers, QueryTextConverters) {
  struct Case {
    const char* query;
    const char* converted;
  };
  for (const Case& c : {
           Case{"*@IBMDB2&*qmbank", "SELECT * FROM QMBANK"},
           Case{"*@IBMDB2&*select a from t where b = ~Mixed~ and c = true",
                "SELECT A FROM T WHERE B = ~Mixed~ AND C = -1"},
           Case{"*@IBMDB2&*select a from t where b = 1", "SELECT A FROM T WHERE B = 1"},
           Case{"SELECT DISTINCTROW [Bank Code] FROM t WHERE d = #2024-01-31# AND n = \"#1#\"",
                "SELECT DISTINCT \"Bank Code\" FROM t WHERE d = '2024-01-31' AND n = '#1#'"},
       })
    EXPECT_EQ(ConvertSqlDialect(c.query), c.converted) << c.query;
  for (const Case& c : {
           Case{"SELECT * FROM t WHERE a = ~x~ AND b = ~O'Neil~",
                "SELECT * FROM t WHERE a = 'x' AND b = 'O''Neil'"},
           Case{"SELECT * FROM t WHERE a = ~x~", "SELECT * FROM t WHERE a = 'x'"},
           Case{"UPDATE t SET a = ~it's~", "UPDATE t SET a = 'it''s'"},
           Case{"SELECT * FROM t", "SELECT * FROM t"},
       })
    EXPECT_EQ(ConvertTildeLiterals(c.query), c.converted) << c.query;
}

}  // namespace
}  // namespace screens::framework
