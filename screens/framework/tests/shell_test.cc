// A screen opens and closes: a test screen implementing the hooks on the
// bank view of the sample company, hosted by the headless desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/report/report.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "screens/framework/print.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/shell.h"
#include "signed_on.h"
#include "screens/framework/view_access.h"

namespace screens::framework {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using ui::Value;

// What the test screen does differently, case by case.
struct Options {
  bool pending = false;           // SavePending answers True
  bool occupy_link_key = false;   // stage 1 fails: the link's key is taken
  bool bad_view = false;          // stage 2 fails: a data source on no view
  bool security_throws = false;   // stage 3 fails with an error
  bool layout_throws = false;     // InitLayoutTable fails
  bool date_refused = false;      // the check before the data sources refuses
  bool may_close = true;          // what ScreenMayClose answers
};

// Test double that writes the name of a hook into `hooks` when the shell calls it. Overrides of
// steps with shell behaviour, such as OpenDataSources or CheckUISecurity, record first and then
// hand over to ScreenShell, so the real step still runs. The save and print hooks only record, so
// nothing is saved or printed by them. An Options flag makes one step fail or answer differently.
class TestScreen final : public ScreenShell {
 public:
  // `deliverable` must name a row of the screen table, since the result of FindScreen is
  // dereferenced without a test. Options are copied into the screen, so a temporary such as
  // {.pending = true} can be passed.
  TestScreen(const char* deliverable, ui::Desktop& desktop,
             const host::services::LanguageLibraries& libraries, Options options = {})
      : ScreenShell(*FindScreen(deliverable), desktop, libraries), options_(options) {
    // banks_ only points at the control Make returned by reference; TestScreen does not delete it.
    // Tests read its active() to see whether the open really opened the data source and the close
    // shut it again.
    banks_ = &control().Make<ui::DataSource>("dsBanks", ui::kNoIndex, nullptr);
    banks_->Set("ViewID", options.bad_view ? "QM9999" : "QM0003");
    // These three controls serve the tests: APP_Save_Button decides whether there is anything to
    // ask about on closing, txtNote shows whether ordinary controls are visible, and tmrIdle
    // stands for a control without a font.
    control().Add(ui::ControlKind::kCommandButton, "APP_Save_Button");
    control().Add(ui::ControlKind::kTextBox, "txtNote");
    control().Add(ui::ControlKind::kTimer, "tmrIdle");
    // Called here and not left to the base constructor: during a base constructor virtual calls do
    // not reach the derived class. At this point `hooks` and options_ are constructed, so a hook
    // called by Initialize can record itself and read its option.
    Initialize();
  }

  // Hook names in call order. The list grows over the whole life of the screen, so a test that
  // looks at one step clears it just before that step and then compares the complete list, which
  // also catches a hook that ran but should not have.
  std::vector<std::string> hooks;
  ui::DataSource* banks_;
  std::string report_name;  // what GetReportName answers

 protected:
  void InitHook() override { hooks.push_back("InitHook"); }
  void InitLayoutTable() override {
    // Raised before the shell's own InitLayoutTable runs, so no entry gets into the table. The
    // test of this case relies on that when it expects layout_table() to be empty while the screen
    // is open.
    if (options_.layout_throws) ui::Raise(9, "InitLayoutTable", "Subscript out of range");
    ScreenShell::InitLayoutTable();
  }
  void AfterSessionOpen() override {
    hooks.push_back("AfterSessionOpen");
    // Takes kCompanyLinkKey in the link collection right after the session opened. When the shell
    // then adds the company link under the same key it meets a duplicate, and the open ends at its
    // first stage with help context 10010.
    if (options_.occupy_link_key) {
      UIDBLinks().AddKeyed(std::make_shared<desk::DbLink>(UISession()->session(),
                                                          UISession()->link()),
                           kCompanyLinkKey);
    }
  }
  void OpenDataSources() override {
    hooks.push_back("OpenDataSources");
    ScreenShell::OpenDataSources();
  }
  bool CheckUISecurity() override {
    hooks.push_back("CheckUISecurity");
    // Thrown before the shell is asked, so the open ends as "rights could not be checked" (10030).
    // A user who merely lacks the right passes this line, gets False from the shell's check and
    // ends at 10040 instead.
    if (options_.security_throws) ui::Raise(5, "CheckUISecurity", "rights unreadable");
    return ScreenShell::CheckUISecurity();
  }
  void InitControlStates() override {
    hooks.push_back("InitControlStates");
    ScreenShell::InitControlStates();
  }
  // The recorded name depends on what is visible at this moment: "StartUIApp" when txtNote is
  // already shown, "StartUIApp hidden" when it is not. One hook list thus proves both the place of
  // the start in the open and whether it came before or after the controls appeared.
  void StartUIApp() override {
    // Whether the screen's controls were shown when it started.
    hooks.push_back(control().Item("txtNote").Get("Visible").Bool() ? "StartUIApp"
                                                                    : "StartUIApp hidden");
    ScreenShell::StartUIApp();
  }
  bool CheckBeforeDataSources() override {
    hooks.push_back("CheckBeforeDataSources");
    // The screen shows its own box before it answers False. The shell adds none of its own on this
    // path, which the refusal test checks by expecting exactly one box.
    if (options_.date_refused) desktop().MsgBox("The login date is not in the fiscal calendar.");
    return !options_.date_refused;
  }
  void AfterUIAppOpen() override { hooks.push_back("AfterUIAppOpen"); }
  void AfterOlderShellOpen() override { hooks.push_back("AfterOlderShellOpen"); }
  bool ScreenMayClose() override {
    hooks.push_back("ScreenMayClose");
    return options_.may_close;
  }
  // The return value is set before on_started runs, because that callback may make the user close
  // the screen. A modal launch with the key "MODAL" therefore answers "picked MODAL". The key in
  // the recorded name proves that SetObjectKey reached the screen before its start.
  void ScreenStartUp() override {
    hooks.push_back("ScreenStartUp " + ObjectKey);
    set_return_value("picked " + ObjectKey);
    if (on_started) on_started();
  }

 public:
  // Empty unless a test sets it, and ScreenStartUp tests it before calling. The desktop host test
  // uses it to queue a click on Close from inside a modal launch, which would otherwise never come
  // back to the test.
  std::function<void()> on_started;

 protected:
  bool SavePending() override { return options_.pending; }
  std::int32_t SaveQuestion() const override { return 25606; }
  // Only records the call. A test therefore sees that a save was asked for, but no data changes,
  // and the Save button's state after it comes from the shell alone.
  void qmDoSave() override { hooks.push_back("qmDoSave"); }
  void DoPrint() override { hooks.push_back("DoPrint"); }
  std::string GetReportName() override { return report_name; }
  void SetScreenReportParams(ReportPrinter& printer) override {
    hooks.push_back("SetScreenReportParams");
    // The parameter name must be one the report declares. The print test declares SCREENNOTE for
    // its report and then looks for this text in the produced page.
    printer.SetReportParam("SCREENNOTE", "noted by the screen");
  }
  void DeferredOpenHook() override { hooks.push_back("DeferredOpenHook"); }
  void CloseDataSources() override {
    hooks.push_back("CloseDataSources");
    ScreenShell::CloseDataSources();
  }

 private:
  Options options_;
};

// The events a screen raised, by number.
class Events final : public desk::ScreenListener {
 public:
  // The arguments are dropped on purpose: tests with this listener compare the sequence of event
  // numbers alone. EventLog is the listener for tests that also check the arguments.
  void OnScreenEvent(int event, std::vector<Value>&) override { raised.push_back(event); }
  std::vector<int> raised;
};

// The fixture holds one company, one desktop and one scripted user. GoogleTest builds a new
// fixture object for each test, so rights, profiles or tables changed through company_ in one test
// do not rest on what another test's fixture held. Members are destroyed in reverse order, so
// user_ goes before the desktop_ it was built on.
class Shell : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Both variables are removed so that a value
  // inherited from the environment of the test run cannot influence which company or view registry
  // the tests work with.
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  // A desktop signed on as `user` in `language`.
  std::unique_ptr<desk::DesktopSignOn> SignOn(const std::string& user,
                                              const std::string& language = "ENG",
                                              const std::string& help_path = "/help/") {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = user;
    settings.language = language;
    settings.help_path = help_path;
    std::unique_ptr<desk::DesktopSignOn> d;
    std::string error;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. A failed sign-on is reported here with the error text, but the
    // caller still gets whatever pointer Open left.
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &d, &error), 0) << error;
    return d;
  }

  std::unique_ptr<host::db::StoredCompanyData> Data() {
    std::unique_ptr<host::db::StoredCompanyData> data;
    // Gives a test direct access to the stored company, next to the sign-on. Tests change rights
    // or applications through it before they open a screen, because the screen reads them during
    // its open.
    EXPECT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    return data;
  }

  // The test screen opened as the desktop does it.
  std::unique_ptr<TestScreen> Open(desk::DesktopSignOn& d, Options options = {},
                                   const char* deliverable = "AccpacQM4200",
                                   const std::string& key = {}) {
    // The order matters: the listener, session ID, object handle and key must all be set before
    // Show, since Show does the whole open. A listener set later would miss the events of the
    // open. The box answers a failing open needs must likewise be queued before this helper is
    // called.
    auto screen = std::make_unique<TestScreen>(deliverable, desktop_, libraries_, options);
    screen->SetListener(&events_);
    screen->SetSessionID(d.id());
    // The handle is made for the program ID of the table row, not for the deliverable name:
    // "AccpacQM4200" becomes a handle for "QM4200". It comes from the same sign-on as the session
    // ID, and a handle that sign-on did not hand out makes the open fail.
    screen->SetObjectHandle(d.NewObjectHandle(FindScreen(deliverable)->program_id, key));
    screen->SetObjectKey(key);
    screen->Show();
    return screen;
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  // What the driver reports through this callback becomes a non-fatal test failure, so the test
  // goes on and its later checks are still reported. Answers and clicks are queued on the driver
  // first and used up while the code under test runs.
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  Events events_;
};

// Reads the control's own Visible property. It says nothing about the container, so a control
// inside a hidden frame can still count as shown here.
bool Shown(ui::Form& form, const char* name) {
  return form.Item(name).Get("Visible").Bool();
}

// The reference run of a successful open and close. It fixes the complete hook order, the events
// and the state the shell gives up again on closing; the other tests mostly check departures from
// it.
TEST_F(Shell, AnAdministratorOpensAndClosesTheScreen) {
  auto d = SignOn("ADMIN");
  auto screen = Open(*d, {}, "AccpacQM4200", "KEY1");
  ASSERT_TRUE(screen->UIAppIsOpen());
  EXPECT_EQ(screen->UIName(), "Q/M Bank Accounts");
  EXPECT_EQ(screen->CompanyID(), "SAMLTD");
  EXPECT_EQ(screen->loaded_language(), "ENG");
  // Built from the help path of the sign-on ("/help/" by default), the book of the application and
  // version, and the language actually loaded: "QM67A" plus "ENG" plus ".chm".
  EXPECT_EQ(screen->help_file(), "/help/QM67AENG.chm");
  EXPECT_TRUE(screen->banks_->active());
  EXPECT_EQ(screen->UIDBLinks().Count(), 1);
  EXPECT_NE(screen->UIDBLinks().Find(kCompanyLinkKey), nullptr);
  // The administrator holds every right and alone sees Customize.
  EXPECT_TRUE(screen->customize_allowed());
  EXPECT_TRUE(Shown(screen->control(), "mnuFile_Customize"));
  EXPECT_FALSE(Shown(screen->control(), kClosedFrame));
  EXPECT_TRUE(Shown(screen->control(), "txtNote"));
  EXPECT_EQ(screen->control().Item("mnuFile").Get("Caption").Text(), "&File");
  EXPECT_EQ(screen->control().Item(kCloseButton).Get("Caption").Text(), "&Close");
  // The exact order is the contract for screens: the screen's own check comes before the data
  // sources open, the rights check after them, and AfterUIAppOpen before the start. "StartUIApp"
  // without "hidden" shows that the controls were visible by then. AfterOlderShellOpen is absent
  // because this row uses the newer revision.
  EXPECT_EQ(screen->hooks,
            (std::vector<std::string>{"CloseDataSources", "InitHook", "AfterSessionOpen",
                                      "CheckBeforeDataSources", "OpenDataSources",
                                      "CheckUISecurity", "InitControlStates", "AfterUIAppOpen",
                                      "StartUIApp", "ScreenStartUp KEY1"}));
  EXPECT_EQ(events_.raised, (std::vector<int>{desk::kBeforeUIAppOpened, desk::kOnUIAppOpened}));
  EXPECT_TRUE(screen->main().applications().gl);
  EXPECT_EQ(screen->main().user().user_id, "ADMIN");
  EXPECT_TRUE(user_.boxes_asked().empty());
  ASSERT_NE(screen->tab_manager(), nullptr);
  screen->hooks.clear();
  // The deferred part is run by a separate call after the open, so its hook must not be in the
  // list above. On a screen that is not open the same call runs no hook.
  screen->DeferredOpen();
  EXPECT_EQ(screen->hooks, std::vector<std::string>{"DeferredOpenHook"});
  // The popup menu: the item clicked is chosen.
  user_.Click("popmnuHelp_About", ui::kNoIndex, screen->control().Get("hWnd").Int());
  user_.Click("cmdOK");  // the about box the item opens
  // Both clicks are queued before this call because ShowMenus comes back only once an item is
  // chosen and its command has run. Here that command opens the about box, which needs the second
  // click to close.
  ui::Control* chosen = screen->ShowMenus();
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->name(), "popmnuHelp_About");

  // The Close button closes it; a second close shows and raises nothing.
  events_.raised.clear();
  user_.Click(kCloseButton);
  // The click is only queued until the desktop handles its events, so the state after closing may
  // be checked only after this call.
  desktop_.DoEvents();
  EXPECT_FALSE(screen->UIAppIsOpen());
  EXPECT_FALSE(screen->banks_->active());
  EXPECT_EQ(screen->UIDBLinks().Count(), 0);
  EXPECT_EQ(screen->CompanyID(), "");
  EXPECT_EQ(screen->help_file(), "");
  EXPECT_EQ(events_.raised, (std::vector<int>{desk::kBeforeUIAppClosed, desk::kOnUIAppClosed}));
  events_.raised.clear();
  screen->CloseUIApp();
  EXPECT_TRUE(events_.raised.empty());
  EXPECT_TRUE(user_.boxes_asked().empty());
  EXPECT_TRUE(user_.errors_shown().empty());
}

TEST_F(Shell, AnUnknownSessionShowsItsBoxAndTheClosedFrame) {
  auto d = SignOn("ADMIN");
  // Two ways to fail the same step. The first round uses a session ID that is 100 off, the second
  // the right ID with an invented handle. Both must give the same box, events and closed frame, so
  // the user is not told which of the two was wrong.
  for (std::int32_t id : {d->id() + 100, d->id()}) {
    TestScreen screen("AccpacQM4200", desktop_, libraries_);
    Events events;
    screen.SetListener(&events);
    screen.SetSessionID(id);
    // The first: an ID no desktop has; the second: a handle the desktop
    // never handed out.
    screen.SetObjectHandle(id == d->id() ? "QMDESK-forged" : d->NewObjectHandle("QM4200", ""));
    screen.hooks.clear();
    user_.AnswerBox(ui::kAnswerOk);
    screen.Show();
    EXPECT_FALSE(screen.UIAppIsOpen());
    // The fixture's driver keeps the boxes of both rounds, so back() picks the one of the current
    // round. The title is the screen's own name here, while failures of later stages use "Error".
    EXPECT_EQ(user_.boxes_asked().back().prompt, "The session could not be opened.");
    EXPECT_EQ(user_.boxes_asked().back().title, "Q/M Bank Accounts");
    EXPECT_TRUE(Shown(screen.control(), kClosedFrame));
    EXPECT_FALSE(Shown(screen.control(), "txtNote"));
    // BeforeUIAppOpened is raised before the session is tried, so it appears although the open
    // fails. The splash screen must be closed before the box, which it could otherwise cover, and
    // OnUIAppClosed ends the sequence in place of OnUIAppOpened.
    EXPECT_EQ(events.raised, (std::vector<int>{desk::kBeforeUIAppOpened,
                                               desk::kCloseSplashScreen, desk::kOnUIAppClosed}));
    EXPECT_TRUE(screen.hooks.empty());  // no hook after the session failed
  }
}

TEST_F(Shell, ALanguageSettingThatIsNoLanguageCountsAsEnglish) {
  // Path characters, a single letter, an inner blank, a letter outside ASCII and the empty text.
  // None is a plain three-letter code, so none may become part of a library or help file name.
  for (const char* setting : {"../ENG", "E", "EN G", "ÉNG", ""}) {
    auto d = SignOn("ADMIN", "ENG");
    desk::DesktopSettings settings = d->settings();
    settings.language = setting;
    std::unique_ptr<desk::DesktopSignOn> odd;
    // The setting is checked before a session or a file name is made of it.
    ASSERT_EQ(desk::DesktopSignOn::Open(settings, &odd), 0) << setting;
    EXPECT_EQ(odd->language(), "ENG") << setting;
  }
  // Lower case is accepted and turned into upper case. The language is kept as DEU at this point
  // even if no library exists for it; the fall back to English happens later, when a screen loads
  // its texts.
  auto d = SignOn("ADMIN", "deu");
  EXPECT_EQ(d->language(), "DEU");
}

TEST_F(Shell, ASessionInALanguageWithoutLibrariesOpensInEnglishWithoutWarning) {
  auto d = SignOn("ADMIN", "DEU");
  auto screen = Open(*d);
  EXPECT_TRUE(screen->UIAppIsOpen());
  // The session stays German, but the loaded language and the help book name follow what was
  // really found. Code that builds names from the language must therefore use loaded_language()
  // and not the language of the session.
  EXPECT_EQ(screen->loaded_language(), "ENG");
  EXPECT_EQ(screen->help_file(), "/help/QM67AENG.chm");
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(Shell, LibrariesMissingForEnglishTooNameTheLibraryThatFailedLast) {
  // A folder of libraries without the cash book's message library.
  const std::filesystem::path root =
      std::filesystem::path(company_.path()).parent_path() / "resources";
  std::filesystem::create_directories(root / "ENG");
  for (const auto& entry :
       std::filesystem::directory_iterator(host::testing::ShippedResourcesRoot() + "/ENG")) {
    // All English libraries but one are copied, so loading gets as far as possible before it
    // fails. Were more files left out, another library could be the one named in the message.
    if (entry.path().filename() != "QM67AENGClient.txt") {
      std::filesystem::copy(entry.path(), root / "ENG" / entry.path().filename());
    }
  }
  host::services::LanguageLibraries partial(root.string());
  // French has no folder at all and English lacks one library, so both attempts fail. The message
  // must name the English file, since that was the last attempt, and not a French one.
  auto d = SignOn("ADMIN", "FRA");
  TestScreen screen("AccpacQM4200", desktop_, partial);
  screen.SetListener(&events_);
  screen.SetSessionID(d->id());
  screen.SetObjectHandle(d->NewObjectHandle("QM4200", ""));
  user_.AnswerBox(ui::kAnswerOk);
  screen.Show();
  EXPECT_FALSE(screen.UIAppIsOpen());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "[Q/M Bank Accounts]\r\n\r\nLocalized resources aren't available.\r\n"
            "Localized resource DLL missing: QM67AENGClient.dll");
  EXPECT_EQ(screen.control().Item(kClosedLabel).Get("Caption").Text(),
            "Localized resource DLL missing: QM67AENGClient.dll\r\n\r\nBefore reopening the UI, "
            "you need to close its host window (or remove the UI from its host window).");
  EXPECT_TRUE(Shown(screen.control(), kClosedFrame));
  // Compared with a failed session, BeforeUIAppOpened is missing: the libraries are loaded before
  // that event is raised. A listener may therefore get OnUIAppClosed without ever having been told
  // of an open.
  EXPECT_EQ(events_.raised, (std::vector<int>{desk::kCloseSplashScreen, desk::kOnUIAppClosed}));
}

TEST_F(Shell, EachFailingOpenStageShowsItsBoxAndClosesWhatItOpened) {
  auto data = Data();
  // Takes the program right away from CLERK for the last case. The other cases sign on as ADMIN,
  // who holds all rights, so that they fail at their own stage and not at the rights check.
  ASSERT_EQ(data->SetRight("CLERK", "QM4200", false), 0);
  struct Case {
    const char* what;
    const char* user;
    Options options;
    std::vector<std::string> shown;  // the error display's texts first
    const char* box;
    std::int32_t help_context;
  };
  // One case for each stage, in the order the open runs them. A stage has its own sentence and
  // help context, 10010 to 10040 in steps of 10. Only the missing right also fills the error
  // display, whose text the view system supplies before the shell's box appears.
  const Case cases[] = {
      {"the link's key is taken", "ADMIN", {.occupy_link_key = true}, {},
       "[Q/M Bank Accounts]\r\n\r\nThe company database could not be opened.", 10010},
      {"a data source on no view", "ADMIN", {.bad_view = true}, {},
       "[Q/M Bank Accounts]\r\n\r\nThe data sources of this UI could not be opened.", 10020},
      {"the rights cannot be read", "ADMIN", {.security_throws = true}, {},
       "[Q/M Bank Accounts]\r\n\r\nYour rights to this UI could not be checked.", 10030},
      {"the user lacks the program's right", "CLERK", {},
       {"You do not have sufficient rights to use this program."},
       "[Q/M Bank Accounts]\r\n\r\nYou are not allowed to open this UI.", 10040},
  };
  for (const Case& c : cases) {
    auto d = SignOn(c.user);
    events_.raised.clear();
    // The driver collects the error displays over all cases. Remembering the count before the open
    // lets the loop below compare only what this case added: with no earlier displays it starts at
    // index 0, otherwise behind the old ones.
    const std::size_t shown_before = user_.errors_shown().size();
    user_.AnswerBox(ui::kAnswerOk);
    auto screen = Open(*d, c.options);
    EXPECT_FALSE(screen->UIAppIsOpen()) << c.what;
    ASSERT_FALSE(user_.boxes_asked().empty()) << c.what;
    const ui::BoxRequest& box = user_.boxes_asked().back();
    EXPECT_EQ(box.prompt, c.box) << c.what;
    EXPECT_EQ(box.help_context, c.help_context) << c.what;
    EXPECT_EQ(box.title, "Error") << c.what;
    std::vector<std::string> shown;
    for (std::size_t i = shown_before; i < user_.errors_shown().size(); ++i) {
      for (const auto& m : user_.errors_shown()[i]) shown.push_back(m.text);
    }
    EXPECT_EQ(shown, c.shown) << c.what;
    // Whatever stage failed, the earlier ones must be undone: data source inactive, link
    // collection empty, no company link and no session. The link case shows it most clearly, since
    // there the collection held the test's own entry when the open failed.
    EXPECT_FALSE(screen->banks_->active()) << c.what;
    EXPECT_EQ(screen->UIDBLinks().Count(), 0) << c.what;
    EXPECT_EQ(screen->company_link(), nullptr) << c.what;
    EXPECT_EQ(screen->UISession(), nullptr) << c.what;
    EXPECT_FALSE(screen->customize_allowed()) << c.what;
    EXPECT_TRUE(Shown(screen->control(), kClosedFrame)) << c.what;
    ASSERT_FALSE(events_.raised.empty()) << c.what;
    EXPECT_EQ(events_.raised.back(), desk::kOnUIAppClosed) << c.what;
    EXPECT_EQ(std::count(screen->hooks.begin(), screen->hooks.end(), "StartUIApp"), 0) << c.what;
  }
}

// The older revision (Batch Entry's row): the screen starts inside the open,
// before its controls are shown, and Show does not start it again; its own
// check before the data sources can refuse the open with its own box; its
// own may-close answer replaces the shell's.
TEST_F(Shell, TheOlderRevisionStartsInsideTheOpenAndAsksTheScreenToClose) {
  auto d = SignOn("ADMIN");
  {
    auto screen = Open(*d, {.pending = true, .may_close = false}, "AccpacQM1200", "KEY2");
    ASSERT_TRUE(screen->UIAppIsOpen());
    // Compare this list with that of the newer revision: the start moves in front of
    // AfterUIAppOpen and runs with the controls still hidden, and AfterOlderShellOpen is added at
    // the end. ScreenStartUp appears once, which proves that Show did not start the screen a
    // second time.
    EXPECT_EQ(screen->hooks,
              (std::vector<std::string>{"CloseDataSources", "InitHook", "AfterSessionOpen",
                                        "CheckBeforeDataSources", "OpenDataSources",
                                        "CheckUISecurity", "InitControlStates",
                                        "StartUIApp hidden", "ScreenStartUp KEY2",
                                        "AfterUIAppOpen", "AfterOlderShellOpen"}));
    EXPECT_EQ(events_.raised, (std::vector<int>{desk::kBeforeUIAppOpened, desk::kOnUIAppOpened}));
    EXPECT_TRUE(screen->open_settled());
    EXPECT_TRUE(Shown(screen->control(), "txtNote"));
    // SavePending would answer True; the screen's own answer is asked.
    screen->hooks.clear();
    // With pending set, the newer revision would ask its save question here. The older one asks
    // only ScreenMayClose and takes its False as the answer, so no box may appear.
    EXPECT_FALSE(screen->QueryCloseUIApp());
    EXPECT_EQ(screen->hooks, std::vector<std::string>{"ScreenMayClose"});
    EXPECT_TRUE(user_.boxes_asked().empty());
  }
  {
    events_.raised.clear();
    user_.AnswerBox(ui::kAnswerOk);
    auto screen = Open(*d, {.date_refused = true}, "AccpacQM1200");
    EXPECT_FALSE(screen->UIAppIsOpen());
    ASSERT_EQ(user_.boxes_asked().size(), 1u);
    EXPECT_EQ(user_.boxes_asked()[0].prompt, "The login date is not in the fiscal calendar.");
    // The refusal must stop the open before the data sources, and the screen must not start. The
    // name with "hidden" is counted because that is what this revision records for a start.
    EXPECT_EQ(std::count(screen->hooks.begin(), screen->hooks.end(), "OpenDataSources"), 0);
    EXPECT_EQ(std::count(screen->hooks.begin(), screen->hooks.end(), "StartUIApp hidden"), 0);
    EXPECT_FALSE(screen->banks_->active());
    EXPECT_EQ(screen->UIDBLinks().Count(), 0);
    EXPECT_EQ(screen->UISession(), nullptr);
    EXPECT_TRUE(Shown(screen->control(), kClosedFrame));
    EXPECT_EQ(events_.raised.back(), desk::kOnUIAppClosed);
  }
}

TEST_F(Shell, QueryCloseIsRefusedBeforeTheOpenSettledAndUnderTheHourglass) {
  auto d = SignOn("ADMIN");
  TestScreen fresh("AccpacQM4200", desktop_, libraries_);
  // A screen that was constructed but never shown has no settled open, so it refuses the question.
  // A host must not read False here as the user's wish to keep the screen.
  EXPECT_FALSE(fresh.QueryCloseUIApp());
  // Never opened: closing only clears the open flag, raises nothing.
  fresh.SetListener(&events_);
  fresh.CloseUIApp();
  EXPECT_TRUE(events_.raised.empty());
  EXPECT_FALSE(fresh.errors().current().set());

  auto screen = Open(*d);
  // An hourglass pointer marks work in progress, and closing in the middle of it is refused. The
  // same screen agrees as soon as the pointer is back to default, so the refusal leaves no lasting
  // state.
  desktop_.mouse_pointer = ui::kPointerHourglass;
  EXPECT_FALSE(screen->QueryCloseUIApp());
  desktop_.mouse_pointer = ui::kPointerDefault;
  EXPECT_TRUE(screen->QueryCloseUIApp());
}

TEST_F(Shell, AnAskToSaveScreenAsksItsQuestionBeforeItCloses) {
  auto d = SignOn("ADMIN");
  auto screen = Open(*d, {.pending = true});
  ASSERT_TRUE(screen->UIAppIsOpen());
  // Each answer: whether the screen may close, whether it saved.
  struct Case {
    int answer;
    bool may_close;
    bool saved;
  };
  // Cancel keeps the screen open and saves nothing, No lets it close without saving, and Yes runs
  // qmDoSave once and lets it close. The three rounds use the same open screen, since
  // QueryCloseUIApp only answers and does not close.
  const Case cases[] = {{ui::kAnswerCancel, false, false},
                        {ui::kAnswerNo, true, false},
                        {ui::kAnswerYes, true, true}};
  for (const Case& c : cases) {
    // Needed in each round, because after No or Yes the Save button is left disabled, and with it
    // disabled no question is asked. The flag is set through the wrapper so that the shell's own
    // record of the state changes too.
    screen->UIAppControls().Find("APP_Save_Button")->SetUIEnabledFlag(true);
    screen->hooks.clear();
    user_.AnswerBox(c.answer);
    EXPECT_EQ(screen->QueryCloseUIApp(), c.may_close) << c.answer;
    const ui::BoxRequest& box = user_.boxes_asked().back();
    EXPECT_EQ(box.prompt, "Do you want to save changes to Quillmark Options?");
    // The second button is the default, which in a Yes/No/Cancel box is No: pressing Enter without
    // reading does not save.
    EXPECT_EQ(box.style, ui::kBoxYesNoCancel + ui::kBoxQuestion + ui::kBoxDefaultButton2);
    EXPECT_EQ(screen->hooks == std::vector<std::string>{"qmDoSave"}, c.saved) << c.answer;
    EXPECT_EQ(Shown(screen->control(), "APP_Save_Button"), true);
    // After Cancel the changes are still pending, so Save stays enabled; after No and Yes there is
    // nothing left to save and it is disabled. Enabled is therefore always the opposite of
    // may_close in this table.
    EXPECT_EQ(screen->control().Item("APP_Save_Button").Get("Enabled").Bool(), !c.may_close)
        << c.answer;
  }
  // With Save disabled there is nothing to ask: the screen may close.
  const std::size_t asked = user_.boxes_asked().size();
  EXPECT_TRUE(screen->QueryCloseUIApp());
  EXPECT_EQ(user_.boxes_asked().size(), asked);
}

TEST_F(Shell, InDesignModeNoSessionOpensAndTheControlsStayVisible) {
  auto d = SignOn("ADMIN");
  TestScreen screen("AccpacQM4200", desktop_, libraries_);
  // Must come before Show. In design mode the host only displays the control, so even with a valid
  // session ID and handle no session is opened and no failure is reported.
  screen.set_user_mode(false);
  screen.SetListener(&events_);
  screen.SetSessionID(d->id());
  screen.SetObjectHandle(d->NewObjectHandle("QM4200", ""));
  screen.Show();
  EXPECT_EQ(screen.UISession(), nullptr);
  EXPECT_FALSE(screen.UIAppIsOpen());
  EXPECT_TRUE(Shown(screen.control(), "txtNote"));
  EXPECT_FALSE(Shown(screen.control(), kClosedFrame));
  EXPECT_TRUE(user_.boxes_asked().empty());
  // The event is raised before the mode ends the open, and no opened or closed event follows it. A
  // listener may not count on a partner event in design mode.
  EXPECT_EQ(events_.raised, std::vector<int>{desk::kBeforeUIAppOpened});
}

// A listener that answers BeforeCtlClick with 1, names the popup and fails
// on every other event.
class Answering final : public desk::ScreenListener {
 public:
  void OnScreenEvent(int event, std::vector<Value>& args) override {
    // Recorded before the branches, so an event whose handling throws is in the list as well.
    // Without that the test could not tell a swallowed failure from an event that was never
    // raised.
    raised.push_back(event);
    if (event == desk::kBeforeCtlClick) {
      // Listeners answer by writing into the arguments: index 2 is the status of BeforeCtlClick,
      // index 3 the caption of OnPopupOpened. The shell copies the changed values back to the
      // caller's variables after the call.
      args[2] = 1;
    } else if (event == desk::kOnPopupOpened) {
      args[3] = "Popup " + args[0].Text();
    } else {
      throw ui::UiException({5, "listener", "failed", {}, 0});
    }
  }
  std::vector<int> raised;
};

TEST_F(Shell, FireMembersRaiseTheirEventsAndSwallowTheListenersFailures) {
  TestScreen screen("AccpacQM4200", desktop_, libraries_);
  Answering listener;
  screen.SetListener(&listener);
  std::int32_t status = 0;
  screen.FireBeforeCtlClick("", "mnuFile_Print", &status);
  EXPECT_EQ(status, 1);
  // The caption starts as "old" to show that the listener's value really replaces it. The name
  // "frmX" goes in as argument 0 and comes back as "Popup frmX".
  std::string sources, controls, caption = "old", icon;
  screen.FireOnPopupOpened("frmX", &sources, &controls, &caption, &icon);
  EXPECT_EQ(caption, "Popup frmX");
  screen.FireAfterCtlClick("", "mnuFile_Print");
  screen.FireCloseSplashScreen();
  screen.FireOnLaunchURL("https://example.invalid/");
  screen.FireOnPopupClosed("frmX");
  EXPECT_EQ(listener.raised,
            (std::vector<int>{desk::kBeforeCtlClick, desk::kOnPopupOpened, desk::kAfterCtlClick,
                              desk::kCloseSplashScreen, desk::kOnLaunchURL,
                              desk::kOnPopupClosed}));
  // Four of the six events threw in the listener: AfterCtlClick, CloseSplashScreen, OnLaunchURL
  // and OnPopupClosed. None of them may leave an error behind in the screen, since a host's
  // failure is not the screen's.
  EXPECT_FALSE(screen.errors().current().set());
  // Not open: the deferred-open routine runs no hook.
  screen.DeferredOpen();
  EXPECT_EQ(std::count(screen.hooks.begin(), screen.hooks.end(), "DeferredOpenHook"), 0);
}

TEST_F(Shell, ControlsThatCannotBeWrappedShowTheInitFailure) {
  auto d = SignOn("ADMIN");
  TestScreen screen("AccpacQM4200", desktop_, libraries_);
  // An element of the array txtA and a control named as that element
  // would share one key.
  screen.control().Add(ui::ControlKind::kTextBox, "txtA", 1);
  // The array element added above has the index 1 and so the key "txtA(1)", which is exactly the
  // plain name used here. The form accepts both; the clash appears only when the shell wraps the
  // controls during Show.
  screen.control().Add(ui::ControlKind::kTextBox, "txtA(1)");
  screen.SetListener(&events_);
  screen.SetSessionID(d->id());
  screen.SetObjectHandle(d->NewObjectHandle("QM4200", ""));
  screen.hooks.clear();
  user_.AnswerBox(ui::kAnswerOk);
  screen.Show();
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "[Q/M Bank Accounts]\r\n\r\nFailed to initialize the UI.");
  EXPECT_EQ(user_.boxes_asked()[0].title, "Error");
  EXPECT_EQ(screen.control().Item(kClosedLabel).Get("Caption").Text(),
            "Failed to initialize the UI.\r\n\r\nBefore reopening the UI, you need to close its "
            "host window (or remove the UI from its host window).");
  EXPECT_TRUE(Shown(screen.control(), kClosedFrame));
  EXPECT_FALSE(Shown(screen.control(), "txtNote"));
  EXPECT_FALSE(screen.UIAppIsOpen());
  // The wrapping happens before the session is opened, so there is no session to give back. That
  // is also why no hook may run after the list was cleared above.
  EXPECT_EQ(screen.UISession(), nullptr);
  EXPECT_TRUE(screen.hooks.empty());
  // The splash is closed by the error's epilogue and again before the box.
  EXPECT_EQ(events_.raised, (std::vector<int>{desk::kCloseSplashScreen,
                                              desk::kCloseSplashScreen, desk::kOnUIAppClosed}));
}

TEST_F(Shell, ColoursAndStylesArePassedOnByContainer) {
  TestScreen screen("AccpacQM4200", desktop_, libraries_);
  ui::Form& f = screen.control();
  ui::Control& tab = f.Add(ui::ControlKind::kTabControl, "tabMain");
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "fraOptions", ui::kNoIndex, &tab);
  ui::Control& picture = f.Add(ui::ControlKind::kPictureBox, "picTotals");
  ui::Control& top = f.Add(ui::ControlKind::kLabel, "lblTop");
  ui::Control& in_frame = f.Add(ui::ControlKind::kLabel, "lblInFrame", ui::kNoIndex, &frame);
  ui::Control& in_picture =
      f.Add(ui::ControlKind::kFieldEdit, "fecInPicture", ui::kNoIndex, &picture);
  ui::Control& in_tab = f.Add(ui::ControlKind::kCheckBox, "chkInTab", ui::kNoIndex, &tab);
  ui::Control& button = f.Add(ui::ControlKind::kCommandButton, "cmdPlain");
  EXPECT_TRUE(screen.WriteProperties().empty());  // the design-time defaults

  // The properties are set on a screen that was never opened, so passing them on must not depend
  // on a session. Controls already on the form have to follow at once.
  screen.SetBackColor(0x00FF00);
  screen.SetForeColor(0x0000FF);
  screen.SetBackStyle(0);
  screen.SetRightToLeft(true);
  struct Case {
    ui::Control* control;
    std::int32_t back, fore;
  };
  // The rule the table checks: a control directly on the form or in a picture box takes both
  // colours, a tab control takes the back colour only, and what lies in a tab control keeps the
  // system colours. For lblInFrame the frame is the container, and as that frame lies in the tab
  // control its label keeps the system colours too.
  const Case cases[] = {
      {&top, 0x00FF00, 0x0000FF},
      {&tab, 0x00FF00, kSystemButtonText},
      {&in_tab, kSystemButtonFace, kSystemButtonText},
      {&frame, kSystemButtonFace, kSystemButtonText},  // in the tab control
      {&in_frame, kSystemButtonFace, kSystemButtonText},  // the frame's
      {&picture, 0x00FF00, 0x0000FF},
      {&in_picture, 0x00FF00, 0x0000FF},  // the picture box's
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->Get("BackColor").Int(), c.back) << c.control->name();
    EXPECT_EQ(c.control->Get("ForeColor").Int(), c.fore) << c.control->name();
  }
  // A control without the property must be skipped and not given one. RightToLeft does exist on
  // the same button and has to reach it, so a missing property may not end the treatment of the
  // control.
  EXPECT_FALSE(button.Has("BackColor"));
  EXPECT_EQ(top.Get("BackStyle").Int(), 0);
  EXPECT_TRUE(button.Get("RightToLeft").Bool());
  EXPECT_TRUE(screen.property_changed());
  EXPECT_FALSE(screen.errors().current().set());
  // Only properties that differ from their design-time default are written. BackColor was changed
  // and is stored; BorderStyle was never touched and stays out.
  const auto stored = screen.WriteProperties();
  EXPECT_EQ(stored.values.at("BackColor").Int(), 0x00FF00);
  EXPECT_EQ(stored.values.count("BorderStyle"), 0u);
}

TEST_F(Shell, TheFontGoesToEveryControlThatHasOneAndTheHostKeepsFontAndPictures) {
  TestScreen screen("AccpacQM4200", desktop_, libraries_);
  ui::Form& f = screen.control();
  struct Case {
    ui::Control* control;
    bool font, heading;
  };
  // `font` tells whether the control has a font at all, `heading` whether its heading font, if it
  // has one, must follow too. Only the view list expects that; a grid with a heading font keeps
  // its own. Lines, images, timers and data sources have no font and must be passed over without
  // an error.
  const Case cases[] = {
      {&f.Add(ui::ControlKind::kLabel, "lblName"), true, false},
      {&f.Add(ui::ControlKind::kFieldEdit, "fecBank"), true, false},
      {&f.Add(ui::ControlKind::kViewList, "vlBanks"), true, true},
      {&f.Add(ui::ControlKind::kGrid, "grdLines"), true, false},
      {&f.Add(ui::ControlKind::kLine, "linTop"), false, false},
      {&f.Add(ui::ControlKind::kImage, "imgLogo"), false, false},
      {&f.Add(ui::ControlKind::kUpDown, "udCount"), false, false},
      {&f.Item("tmrIdle"), false, false},
      {screen.banks_, false, false},
  };
  EXPECT_EQ(screen.Font(), ui::Font{});  // the standard font
  ui::Font tahoma;
  tahoma.name = "Tahoma";
  tahoma.size = 9;
  tahoma.Set("Bold", Value(true));
  // Bold and weight are one setting seen in two ways: setting Bold to True moves the weight to
  // 700. That is why Font.Bold and Font.Weight both appear among the stored values further down.
  EXPECT_EQ(tahoma.weight, 700);
  screen.SetFont(tahoma);
  EXPECT_EQ(screen.Font(), tahoma);
  for (const Case& c : cases) {
    ASSERT_EQ(c.control->font() != nullptr, c.font) << c.control->name();
    if (c.font) {
      EXPECT_EQ(*c.control->font(), tahoma) << c.control->name();
    }
    // A heading font is checked only where the control has one, so a null pointer is no failure
    // here.
    if (const ui::Font* heading = c.control->header_font(); heading != nullptr) {
      EXPECT_EQ(*heading == tahoma, c.heading) << c.control->name();
    }
  }
  EXPECT_FALSE(screen.errors().current().set());

  // A picture is the control's own; a cursor is refused quietly and the
  // picture kept before stays.
  auto bitmap = std::make_shared<host::services::Picture>();
  // A cursor is the kind of picture that is not accepted. Setting it as the picture keeps the
  // bitmap set before, setting it as the mask leaves the mask null, and neither sets an error.
  auto cursor = std::make_shared<host::services::Picture>();
  cursor->kind = host::services::PictureKind::kCursor;
  screen.SetPicture(bitmap);
  screen.SetPicture(cursor);
  screen.SetMaskPicture(cursor);
  EXPECT_EQ(screen.Picture(), bitmap);
  EXPECT_EQ(screen.MaskPicture(), nullptr);
  EXPECT_FALSE(screen.errors().current().set());

  // The host keeps what differs from the design-time defaults.
  const HostPropertyStore stored = screen.WriteProperties();
  EXPECT_EQ(stored.values.at("Font.Name").Text(), "Tahoma");
  EXPECT_EQ(stored.values.at("Font.Size").Number(), 9.0);
  EXPECT_TRUE(stored.values.at("Font.Bold").Bool());
  EXPECT_EQ(stored.values.at("Font.Weight").Int(), 700);
  // Italic was not changed, so it is missing from the store although other parts of the same font
  // are there. Font members are stored one by one and not as a whole.
  EXPECT_EQ(stored.values.count("Font.Italic"), 0u);
  EXPECT_EQ(stored.values.count("BackColor"), 0u);
  EXPECT_EQ(stored.pictures.at("Picture"), bitmap);
  EXPECT_EQ(stored.pictures.count("MaskPicture"), 0u);

  // Read back into another instance: the font reaches its controls too.
  TestScreen again("AccpacQM4200", desktop_, libraries_);
  again.ReadProperties(stored);
  EXPECT_EQ(again.Font(), tahoma);
  EXPECT_EQ(*again.control().Item("txtNote").font(), tahoma);
  EXPECT_EQ(again.Picture(), bitmap);
  // Writing the restored instance again must give the same values. A property that were stored but
  // not read back, or read back differently, would show here.
  EXPECT_EQ(again.WriteProperties().values, stored.values);
}

namespace {

// A copy of the shipped libraries with data blocks added:
// {library, block number, lines separated by CR LF}.
struct DataBlock {
  const char* library;
  int id;
  std::string text;
};

// Acts as the user sizing a window: it posts a window input and lets the desktop handle it before
// returning. The window state, such as normal or maximised, travels in the `key` member of the
// input. Width and height are in the units of ScaleWidth and ScaleHeight.
void Window(ui::Desktop& desktop, ui::Form& form, double width, double height, int state) {
  ui::Input in;
  in.kind = ui::Input::Kind::kWindow;
  in.form = form.window();
  in.width = width;
  in.height = height;
  in.key = state;
  desktop.Post(std::move(in));
  desktop.DoEvents();
}

// Copies the shipped English libraries into root/ENG and adds data blocks as files beside them,
// named library, ".data10." and number, for example "AccpacQM4200ENG.data10.101". It returns the
// root, since the language folder is added when libraries are looked up.
std::filesystem::path LibrariesWith(const std::filesystem::path& root,
                                    const std::vector<DataBlock>& blocks) {
  std::filesystem::create_directories(root / "ENG");
  std::filesystem::copy(host::testing::ShippedResourcesRoot() + "/ENG", root / "ENG",
                        std::filesystem::copy_options::recursive);
  for (const DataBlock& b : blocks) {
    std::string bytes;
    // A zero byte after each character gives UTF-16LE only while the text is ASCII: "N" becomes
    // the bytes 4E 00. Other characters would need a real conversion.
    for (char ch : b.text) bytes += {ch, '\0'};  // UTF-16LE
    std::ofstream(root / "ENG" / (std::string(b.library) + ".data10." + std::to_string(b.id)),
                  std::ios::binary)
        << bytes;
  }
  return root;
}

}  // namespace

TEST_F(Shell, TheLocalizedFontAndLayoutApplyAtOpenAndAnchoredControlsFollowTheWindow) {
  // The template library's font list and a localized design width.
  const auto root = LibrariesWith(
      std::filesystem::path(company_.path()).parent_path() / "localized",
      {{"ACCPACTmplResENG", 101, "Name,Arial\r\nSize,10\r\nSize,large\r\nColour,red"},
       {"AccpacQM4200ENG", 101, "AccpacQM4200UICtrl=200"},
       {"AccpacQM4200ENG", 200, "ScaleWidth,10500"},
       {"AccpacQM4200ENG", 201, "APP_Close_Button,Left,9300"}});
  host::services::LanguageLibraries localized(root.string());
  auto d = SignOn("ADMIN");
  TestScreen screen("AccpacQM4200", desktop_, localized);
  ui::Form& f = screen.control();
  ui::Control& close = f.Item(kCloseButton);
  ui::Control& save = f.Item("APP_Save_Button");
  ui::Control& note = f.Item("txtNote");
  // These places are set before the open because the layout takes its distances from them. Close
  // lies at 8100 with a width of 1200, so 300 remain to the right at the design width of 9600;
  // below it 6000 - 5400 - 360 = 240 remain.
  close.Move(8100, 5400, 1200, 360);
  save.Move(150, 5400, 1200, 360);
  note.Move(150, 150, 3000, 300);
  screen.SetListener(&events_);
  screen.SetSessionID(d->id());
  screen.SetObjectHandle(d->NewObjectHandle("QM4200", ""));
  screen.Show();
  ASSERT_TRUE(screen.UIAppIsOpen());
  ASSERT_TRUE(screen.layout_ready());
  // "Size,large" and the unknown member are skipped.
  EXPECT_EQ(screen.Font().name, "Arial");
  EXPECT_EQ(screen.Font().size, 10.0);
  EXPECT_EQ(note.font()->name, "Arial");
  // The localized design width of 10500 replaces 9600 and also becomes the smallest width allowed.
  // The Close button's own localized Left of 9300 then leaves a right margin of 10500 - 9300 -
  // 1200 = 0.
  EXPECT_EQ(screen.MinimumWidth(), 10500);
  EXPECT_EQ(f.Get("ScaleWidth").Number(), 10500.0);
  EXPECT_EQ(close.Left(), 9300);
  // The host window's title is the screen's.
  desktop_.Publish();
  std::string title;
  for (const ui::FormSnapshot& w : desktop_.snapshot()->forms) {
    // Looks the window up by its ID, as several forms may be in the snapshot. If it is not there
    // the title stays empty and the check below fails.
    if (w.id == f.window()) title = w.caption;
  }
  EXPECT_EQ(title, "Q/M Bank Accounts");

  struct Case {
    double width, height;          // the window asked for
    double close_left, close_top;  // where the Close button ends
    double save_top;
  };
  // The Close button keeps its margins to the bottom-right corner as the
  // localized places left them (0 and 240 at the localized design size),
  // Save to the bottom edge; a window below the design size is forced back
  // to it.
  const Case cases[] = {
      {12500, 7000, 11300, 6400, 6400},
      {13000, 6500, 11800, 5900, 5900},
      {5000, 3000, 9300, 5400, 5400},
  };
  for (const Case& c : cases) {
    Window(desktop_, f, c.width, c.height, ui::kWindowNormal);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(close.Left(), c.close_left) << what;
    EXPECT_EQ(close.Top(), c.close_top) << what;
    EXPECT_EQ(close.Width(), 1200) << what;
    EXPECT_EQ(save.Left(), 150) << what;
    EXPECT_EQ(save.Top(), c.save_top) << what;
    EXPECT_EQ(note.Left(), 150) << what;
    EXPECT_EQ(note.Top(), 150) << what;
  }
  screen.CloseUIApp();
}

TEST_F(Shell, ALayoutTableThatFailsWarnsAndTheScreenOpensWithoutIt) {
  auto d = SignOn("ADMIN");
  user_.AnswerBox(ui::kAnswerOk);
  auto screen = Open(*d, {.layout_throws = true});
  // A failing layout table is only a warning: unlike the four stages with help contexts 10010 to
  // 10040 it does not end the open. The one box queued above is that warning.
  EXPECT_TRUE(screen->UIAppIsOpen());
  EXPECT_FALSE(screen->layout_ready());
  EXPECT_TRUE(screen->layout_table().empty());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "[Q/M Bank Accounts]\r\n\r\nThe layout of this UI could not be set up.");
  EXPECT_EQ(user_.boxes_asked()[0].title, "Warning");
  EXPECT_EQ(user_.boxes_asked()[0].help_context, 10050);
  // Without a layout the window still keeps its design size.
  Window(desktop_, screen->control(), 5000, 3000, ui::kWindowNormal);
  EXPECT_EQ(screen->control().Get("ScaleWidth").Number(), 9600.0);
}

TEST_F(Shell, TheUsersProfileHidesItsControlsButNeverTheCloseButton) {
  auto data = Data();
  ASSERT_EQ(data->SetRight("CLERK", "QM4200", true), 0);
  auto d = SignOn("CLERK");
  desk::PreferenceStore& store = d->preferences();
  ASSERT_EQ(store.AddProfile({"P1", "Clerks"}), 0);
  // An ID the Customize box would split in two, and an empty one, are refused.
  for (const char* id : {"P1,P2", ",", ""})
    EXPECT_EQ(store.AddProfile({id, "Refused"}), host::status::kInvalidValue) << id;
  std::vector<desk::UiProfile> profiles;
  ASSERT_EQ(store.Profiles(&profiles), 0);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].id, "P1");
  // The list holds the Close button and a name the screen does not have on purpose. The first must
  // stay visible because the user could not leave the screen by it otherwise; the second must be
  // ignored. The UI is named in upper case here, unlike its deliverable name.
  ASSERT_EQ(store.SaveHiddenControls({"P1"}, "ACCPACQM4200",
                                     {"APP_Close_Button", "txtNote", "NoSuchControl"}),
            0);
  // Assigned before the screen opens, because the profile is applied during the open. The profile
  // alone hides nothing for a user it is not assigned to.
  ASSERT_EQ(store.AssignProfile("CLERK", "P1"), 0);
  auto screen = Open(*d);
  ASSERT_TRUE(screen->UIAppIsOpen());
  EXPECT_TRUE(Shown(screen->control(), kCloseButton));
  EXPECT_FALSE(Shown(screen->control(), "txtNote"));
  // A hidden control is disabled as well, so it cannot be reached by keyboard or shortcut while it
  // is out of sight.
  EXPECT_FALSE(screen->control().Item("txtNote").Get("Enabled").Bool());
  // A user who is not the administrator never sees Customize.
  EXPECT_FALSE(screen->customize_allowed());
  EXPECT_FALSE(Shown(screen->control(), "mnuFile_Customize"));
}

TEST_F(Shell, FileCustomizeShowsTheBoxAndAppliesTheUsersProfileWhenItCloses) {
  auto d = SignOn("ADMIN");
  desk::PreferenceStore& store = d->preferences();
  ASSERT_EQ(store.AddProfile({"P1", "Clerks"}), 0);
  ASSERT_EQ(store.SaveHiddenControls({"P1"}, "ACCPACQM4200", {"txtNote"}), 0);
  ASSERT_EQ(store.AssignProfile("ADMIN", "P1"), 0);
  auto screen = Open(*d);
  ui::Form& f = screen->control();
  ASSERT_TRUE(screen->customize_allowed());
  EXPECT_FALSE(Shown(f, "txtNote"));
  // Gives the focus a known place before the modal box takes it, so that the check at the end can
  // tell a restored focus from an accidental one.
  f.SetFocus(f.Item("APP_Save_Button"));

  // In the box: P1 as the working profile, txtNote ticked, OK.
  std::string modal;
  user_.Click("mnuFile_Customize", ui::kNoIndex, f.window());
  // The steps are queued before DoEvents runs them. This one runs while the customize box is open,
  // which is the only time the box can be found as the top modal form. `box` is taken afresh from
  // the desktop and not kept beyond the script.
  user_.Call([&] {
    ui::Form* box = desktop_.top_modal();
    ASSERT_NE(box, nullptr);
    modal = box->name();
    const auto& profiles = box->Item("cboWorkingProfile").items();
    const auto p1 = std::find(profiles.begin(), profiles.end(), "P1");
    ASSERT_NE(p1, profiles.end());
    user_.Cell("cboWorkingProfile", ui::CellAction::kClick,
               static_cast<int>(p1 - profiles.begin()), 0, {}, box->window());
    // Queued from inside the first step so that it runs after the click on the profile: the tree
    // must show the settings of P1 before its nodes are read. `box` is captured by value because
    // the outer function has returned by then.
    user_.Call([this, box] {
      const auto& nodes = static_cast<ui::ItemView&>(box->Item("tvwShow")).item_list();
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A click toggles the node, so it is sent only when the node is not ticked yet. Ticked
        // means shown; clicking a ticked node would hide the control instead.
        if (nodes[i].tag == "txtNote" && !nodes[i].checked) {
          user_.Cell("tvwShow", ui::CellAction::kClick, static_cast<int>(i), 0, {},
                     box->window());
        }
      }
      user_.Click("cmdOK", ui::kNoIndex, box->window());
    });
  });
  desktop_.DoEvents();
  EXPECT_EQ(modal, "ACCPACUICustomizeBox");
  EXPECT_EQ(desktop_.top_modal(), nullptr);
  std::vector<std::string> hidden;
  const host::Status s = store.HiddenControls("P1", "ACCPACQM4200", &hidden);
  // A profile that hides nothing may be kept as an empty entry or have no entry at all. Both are
  // right, so the test accepts either status and insists only on the empty list.
  EXPECT_TRUE(s == 0 || s == host::status::kNotFound) << s;
  EXPECT_TRUE(hidden.empty());
  // The user's own profile (P1, now hiding nothing) is applied again and the
  // focus is back on the control that had it.
  EXPECT_TRUE(Shown(f, "txtNote"));
  EXPECT_EQ(f.active_control(), &f.Item("APP_Save_Button"));
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(Shell, TheWindowSizeIsKeptAsTheUsersPreference) {
  auto d = SignOn("ADMIN");
  auto screen = Open(*d);
  screen->control().Set("ScaleWidth", 12000.0);
  screen->CloseUIApp();
  std::string stored;
  ASSERT_EQ(d->preferences().Read("ADMIN", "QM4200", "UI_WIDTH", &stored), 0);
  EXPECT_EQ(stored, "12000");
  // Only the width was changed, so only the width is stored. A height that equals the design
  // height leaves no entry.
  EXPECT_EQ(d->preferences().Read("ADMIN", "QM4200", "UI_HEIGHT", &stored),
            host::status::kNotFound);

  auto again = Open(*d);
  EXPECT_EQ(again->control().Get("ScaleWidth").Number(), 12000.0);
}

TEST_F(Shell, AStoredWindowSizeThatIsNoNumberIsIgnored) {
  auto d = SignOn("ADMIN");
  struct Case {
    const char* stored;
    double width;  // at open
  };
  // Only the whole text counts as a number, so "12000px" is refused although it begins with one.
  // "5000" is a number but lies below the design width of 9600. All refused values open the screen
  // at 9600.
  const Case cases[] = {
      {"12000", 12000}, {"wide", 9600}, {"12000px", 9600}, {"", 9600}, {"5000", 9600}};
  for (const Case& c : cases) {
    ASSERT_EQ(d->preferences().Write("ADMIN", "QM4200", "UI_WIDTH", c.stored), 0) << c.stored;
    auto screen = Open(*d);
    ASSERT_TRUE(screen->UIAppIsOpen()) << c.stored;
    EXPECT_EQ(screen->control().Get("ScaleWidth").Number(), c.width) << c.stored;
    // A value not taken is gone from the store.
    std::string stored;
    // The width tells which case it was: 9600 means the stored value was refused and removed,
    // 12000 that it was taken and is still there. Read before the close, which writes the size
    // anew.
    EXPECT_EQ(d->preferences().Read("ADMIN", "QM4200", "UI_WIDTH", &stored),
              c.width == 9600 ? host::status::kNotFound : host::status::kOk)
        << c.stored;
    screen->CloseUIApp();
  }
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(Shell, DataSourceWrapperFailuresDescribeTheirMember) {
  auto d = SignOn("ADMIN");
  auto screen = Open(*d);
  // The wrapper is found by "DSBANKS" although the control is called dsBanks, so the lookup
  // ignores case.
  ACCPACDSControl& banks = screen->UIDSControls().Item(Value("DSBANKS"));
  screen->errors().Clear();
  banks.Invoke("Browse", {Value("NOSUCHFIELD = 1"), Value(true)});
  ASSERT_TRUE(screen->errors().current().set());
  const std::string& browse = screen->errors().current().description;
  // The description is checked from both ends: the head names the error number, the control, the
  // wrapper type and the member, the tail lists the arguments with their names and values. The
  // text between them comes from the failure itself and is not fixed here.
  EXPECT_TRUE(browse.starts_with("Error #" + std::to_string(screen->errors().current().number) +
                                 " - dsBanks (ACCPACDSControl) [Sub: Browse]\r\n  "))
      << browse;
  EXPECT_TRUE(browse.ends_with("\r\n  Arguments: bstrFilter = NOSUCHFIELD = 1, Ascending = True"))
      << browse;

  screen->errors().Clear();
  // A failing property is described as "Property (Let)" with the value that was to be set, where a
  // failing method is described as "Sub" with a list of arguments.
  banks.Let("Order", Value(3));
  ASSERT_TRUE(screen->errors().current().set());
  EXPECT_NE(screen->errors().current().description.find(
                " - dsBanks (ACCPACDSControl) [Property (Let): Order = 3]\r\n  "),
            std::string::npos)
      << screen->errors().current().description;

  // The relayed event: a handler on the wrapper cancels the data source's
  // operation as one on the data source would.
  screen->errors().Clear();
  // Argument 1 is the cancel flag of the event. GoTop then answers False, but a cancelled move is
  // no failure, so the error state must stay clear.
  banks.On("OnRecordChanging", [](ui::Event& e) { e.args[1] = 1; });
  EXPECT_FALSE(banks.Invoke("GoTop").Bool());
  EXPECT_FALSE(screen->errors().current().set());
}

TEST_F(Shell, TheSharedStartUpReadsTheActiveApplicationsByItsVersionRule) {
  auto data = Data();
  // The versions are chosen around the rule: 68A for GL, 66A for AR and 67A for YP. The two
  // start-ups below read the same company and must differ only where their rules do.
  ASSERT_EQ(data->SetApplication({"GL", "68A"}), 0);
  ASSERT_EQ(data->SetApplication({"AR", "66A"}), 0);
  ASSERT_EQ(data->SetApplication({"YP", "67A"}), 0);
  {
    // EFT active without the table of its bank view: the view does not open.
    std::unique_ptr<host::db::Database> db;
    // Opened in a block of its own so that this connection is closed before the sign-on. Only the
    // table is dropped; YP stays active as an application, which is the combination the test
    // needs.
    ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
    ASSERT_EQ(db->DropTable("QMYPMISC"), 0);
  }
  auto d = SignOn("ADMIN");
  auto qm = Open(*d);
  ASSERT_TRUE(qm->UIAppIsOpen());
  EXPECT_FALSE(qm->main().applications().gl);  // 68A sets no flag
  EXPECT_TRUE(qm->main().applications().ar);   // 66A: QMMain's only
  EXPECT_TRUE(qm->main().applications().ap);
  EXPECT_TRUE(qm->main().applications().own);
  EXPECT_TRUE(qm->main().applications().security_on);
  EXPECT_EQ(qm->main().company().functional_currency, "CAD");
  auto yp = Open(*d, {}, "AccpacYP1100");
  ASSERT_TRUE(yp->UIAppIsOpen());
  EXPECT_FALSE(yp->main().applications().gl);
  // The same 66A that set the flag for the QM screen sets none here, so the accepted versions
  // belong to the module that starts and not to the application being read.
  EXPECT_FALSE(yp->main().applications().ar);
  EXPECT_TRUE(yp->main().applications().ap);
  // YP active but its bank view does not open: the flag is False, nothing shown.
  EXPECT_FALSE(yp->main().applications().yp);
  EXPECT_TRUE(user_.boxes_asked().empty());
  EXPECT_TRUE(user_.errors_shown().empty());
}

TEST_F(Shell, AStartUpWithoutSessionFailsOnceAndLaunchesNothing) {
  MessageModule messages;
  messages.Attach(&desktop_, nullptr, nullptr);
  // Stands in for a screen, so the shared start-up can be run without one. It supplies the error
  // state and the desktop, and it has no splash screen to close.
  class Site final : public ErrorSite {
   public:
    explicit Site(ui::Desktop& d) : d_(d) {}
    ui::ErrorState& errors() override { return e_; }
    ui::Desktop& desktop() override { return d_; }
    void FireCloseSplash() override {}

   private:
    ui::Desktop& d_;
    ui::ErrorState e_;
  } site(desktop_);
  SharedModule main(MainModule::kQM, messages, site);
  ScreenServices with;
  with.shared = &main;
  // Before the start-up was tried nothing has failed, so the answer is still True. It turns False
  // only after InitTarnwellBlocks has failed, which is why it is asked once before and once after.
  EXPECT_TRUE(ViewAccess(with).StartupOK());
  user_.AnswerBox(ui::kAnswerOk);
  main.InitTarnwellBlocks();
  EXPECT_TRUE(main.startup_failed());
  // The view access wrapper of the screen tells the failed start-up.
  EXPECT_FALSE(ViewAccess(with).StartupOK());
  EXPECT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].style, ui::kBoxCritical);
  main.InitTarnwellBlocks();  // after a failure: nothing
  EXPECT_EQ(user_.boxes_asked().size(), 1u);
  // The marked values show whether LaunchUI wrote to its outputs. After a failed start-up it must
  // return without touching the handle or the target, so the old text has to survive.
  std::string handle = "untouched", code_base = "untouched", target = "untouched";
  main.LaunchUI("QM1500", "P_1;2;1", 0, &handle, &code_base, &target);
  EXPECT_EQ(handle, "untouched");
  EXPECT_EQ(target, "untouched");
}

TEST_F(Shell, TheDesktopHostsLaunchesAndRemovesScreens) {
  auto d = SignOn("ADMIN");
  desk::DesktopHost host(desktop_, *d);
  // Points into a screen the host owns. It is valid only until that screen is removed, so the test
  // must not use it after the last pair of DoEvents calls.
  TestScreen* opened = nullptr;
  // Read by the factory each time it runs, since it is captured by reference. Switching it on
  // later makes the next QM4200 close itself and leaves `opened` pointing at the first screen.
  bool close_when_started = false;
  host.Register("QM4200", [&](ui::Desktop& desktop) {
    auto s = std::make_unique<TestScreen>("AccpacQM4200", desktop, libraries_);
    if (close_when_started) {
      // The user closes the launched screen once it is up.
      s->on_started = [this] { user_.Click(kCloseButton); };
    } else {
      opened = s.get();
    }
    return s;
  });
  std::vector<std::string> posting_log;
  host.Register("QM1500", [&](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM1500", &posting_log,
                                              [](const std::string& key) { return "R:" + key; });
  });
  ASSERT_NE(host.Open("QM4200", "KEY"), nullptr);
  ASSERT_EQ(host.screens().size(), 1u);
  ASSERT_TRUE(opened->UIAppIsOpen());

  // The UI launcher opens a target modally; a stub records its key.
  std::string handle, code_base, target;
  // Each name in braces is replaced by its value and the rest is kept, so "P_{batch};{bank};1"
  // becomes "P_000012;TDBANK;1". The leading zeros of the batch survive because the values are
  // texts.
  const std::string key = ObjectKey("P_{batch};{bank};1", {{"batch", "000012"}, {"bank", "TDBANK"}});
  opened->main().LaunchUI("QM1500", key, 0, &handle, &code_base, &target);
  EXPECT_EQ(posting_log, (std::vector<std::string>{"QM1500 P_000012;TDBANK;1"}));
  EXPECT_EQ(target, "AccpacQM1500UICtrl");
  // No factory is registered for QM2200, so the host uses a stub of its own and records the launch
  // in stub_log(). QM1500 was registered with a separate log, which is why the two launches are
  // looked for in different places.
  opened->main().LaunchUI("QM2200", "P_000012;000012;1", 0, &handle, &code_base, &target);
  EXPECT_EQ(host.stub_log(), (std::vector<std::string>{"QM2200 P_000012;000012;1"}));
  EXPECT_EQ(host.RunModal(d->NewObjectHandle("QM1500", "P_7;B;1"), 0), "R:P_7;B;1");

  // The AS8001 stub makes a profile and answers its ID.
  const std::string answer = host.RunModal(d->NewObjectHandle("AS8001", "SUPPRESS_CUSTOMIZE=YES\n"), 0);
  std::string profile;
  ASSERT_TRUE(FindKeyValue(answer, "PROFILEID", &profile)) << answer;
  std::vector<desk::UiProfile> profiles;
  ASSERT_EQ(d->preferences().Profiles(&profiles), 0);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].id, profile);

  // A key is data: a stub records one it does not understand as given.
  const std::string odd = "P_'; DROP TABLE x; --\n=\\eq$(id)";
  host.RunModal(d->NewObjectHandle("QM7200", odd), 0);
  EXPECT_EQ(host.stub_log().back(), "QM7200 " + odd);

  // OnLaunchObject: the desktop opens the object the handle names.
  opened->UISession()->GetLaunchInfo("QM6600", "P_BANKZQ_X", &target, &handle, &code_base);
  opened->FireOnLaunchObject(target, code_base, handle);
  desktop_.DoEvents();
  EXPECT_EQ(host.stub_log().back(), "QM6600 P_BANKZQ_X");

  // A screen launched modally runs until it closes and answers its value.
  close_when_started = true;
  EXPECT_EQ(host.RunModal(d->NewObjectHandle("QM4200", "MODAL"), opened->control().window()),
            "picked MODAL");
  desktop_.DoEvents();
  ASSERT_EQ(host.screens().size(), 1u);  // the launched one is gone again

  // Closed, the screen is removed once its own call has returned.
  user_.Click(kCloseButton, ui::kNoIndex, opened->control().Get("hWnd").Int());
  // Two rounds of events are run: the click closes the screen, but the host removes it only after
  // the screen's own code has returned. Removing it inside that call would destroy the object
  // whose method is still running.
  desktop_.DoEvents();
  desktop_.DoEvents();
  EXPECT_TRUE(host.screens().empty());
}

TEST_F(Shell, TwoDesktopsOfTwoUsersShareNoScreenState) {
  auto data = Data();
  ASSERT_EQ(data->SetRight("CLERK", "QM4200", true), 0);
  auto admin = SignOn("ADMIN");
  auto clerk = SignOn("CLERK");
  // A second desktop with its own driver, beside the one of the fixture. Errors and boxes of the
  // clerk must arrive at this driver, so each user's driver can be checked for what the other one
  // caused.
  ui::Desktop other;
  ui::ScriptedDriver other_user{other, [](const std::string& why) { ADD_FAILURE() << why; }};
  auto a = Open(*admin);
  auto c = std::make_unique<TestScreen>("AccpacQM4200", other, libraries_);
  c->SetSessionID(clerk->id());
  c->SetObjectHandle(clerk->NewObjectHandle("QM4200", ""));
  c->Show();
  ASSERT_TRUE(a->UIAppIsOpen());
  ASSERT_TRUE(c->UIAppIsOpen());
  EXPECT_EQ(a->main().user().user_id, "ADMIN");
  EXPECT_EQ(c->main().user().user_id, "CLERK");
  EXPECT_NE(&a->UISession()->session(), &c->UISession()->session());

  a->messages().PutErrorMsg("only the administrator's");
  a->messages().SuppressMessages = true;
  EXPECT_EQ(a->messages().ErrorCount(), 1);
  EXPECT_EQ(c->messages().ErrorCount(), 0);
  EXPECT_FALSE(c->messages().SuppressMessages);
  c->messages().PutErrorMsg("the clerk's");
  EXPECT_EQ(c->messages().ErrorCount(), 1);
  EXPECT_EQ(a->messages().ErrorCount(), 1);
  // Shows and counts only the clerk's one message. The administrator's message stays pending and
  // suppressed, and the fixture's driver must have seen no error display.
  EXPECT_EQ(c->messages().ShowErrors(), 1);
  EXPECT_EQ(other_user.errors_shown().size(), 1u);
  EXPECT_TRUE(user_.errors_shown().empty());
  EXPECT_EQ(a->messages().ErrorCount(), 1);
}

}  // namespace
}  // namespace screens::framework

namespace {

// Every event a screen raised, with its arguments as text; BeforeCtlClick
// answered with `status`.
class EventLog final : public desk::ScreenListener {
 public:
  void OnScreenEvent(int event, std::vector<Value>& args) override {
    // The answer is written before the line is built, so the logged text holds the answered status
    // and not the one that came in. The size is tested first because the index is only valid with
    // three arguments.
    if (event == desk::kBeforeCtlClick && args.size() >= 3) args[2] = status;
    std::string line = std::to_string(event);
    for (const Value& a : args) line += " " + a.Text();
    lines.push_back(line);
  }
  std::int32_t status = 0;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(Shell, TheWindowSizeFollowsItsRulesAtOpenResizeAndClose) {
  auto d = SignOn("ADMIN");
  desk::PreferenceStore& store = d->preferences();
  std::string stored;
  // A stored width below the design width and a height that is no number
  // are removed at open; the window keeps its design size.
  ASSERT_EQ(store.Write("ADMIN", "QM4200", "UI_WIDTH", "9000"), 0);
  ASSERT_EQ(store.Write("ADMIN", "QM4200", "UI_HEIGHT", "tall"), 0);
  // Both stored values are refused for different reasons: 9000 is a number but below 9600, and
  // "tall" is no number. Each dimension is checked and removed on its own.
  auto screen = Open(*d);
  EXPECT_EQ(screen->control().Get("ScaleWidth").Number(), 9600.0);
  EXPECT_EQ(screen->control().Get("ScaleHeight").Number(), 6000.0);
  EXPECT_EQ(store.Read("ADMIN", "QM4200", "UI_WIDTH", &stored), host::status::kNotFound);
  EXPECT_EQ(store.Read("ADMIN", "QM4200", "UI_HEIGHT", &stored), host::status::kNotFound);

  // Shrinking the window below the design size forces the design size back
  // and raises OnUIForceSize with it.
  EventLog log;
  screen->SetListener(&log);
  Window(desktop_, screen->control(), 6000, 4000, ui::kWindowNormal);
  EXPECT_EQ(screen->control().Get("ScaleWidth").Number(), 9600.0);
  EXPECT_EQ(screen->control().Get("ScaleHeight").Number(), 6000.0);
  ASSERT_FALSE(log.lines.empty());
  // The line starts with the event number 12, followed by the width and height that were forced.
  // The last line is taken because the resize may raise more than one event.
  EXPECT_EQ(log.lines.back(), "12 9600 6000 15 15");
  // A larger window is taken as it is.
  log.lines.clear();
  Window(desktop_, screen->control(), 12000, 7000, ui::kWindowNormal);
  EXPECT_EQ(screen->control().Get("ScaleWidth").Number(), 12000.0);
  EXPECT_TRUE(log.lines.empty());
  screen->CloseUIApp();
  ASSERT_EQ(store.Read("ADMIN", "QM4200", "UI_WIDTH", &stored), 0);
  EXPECT_EQ(stored, "12000");
  ASSERT_EQ(store.Read("ADMIN", "QM4200", "UI_HEIGHT", &stored), 0);
  EXPECT_EQ(stored, "7000");

  // Closing maximised keeps what was stored before.
  auto maximised = Open(*d);
  EXPECT_EQ(maximised->control().Get("ScaleWidth").Number(), 12000.0);
  // The maximised size must not become the preference. The stored 12000 stays, so the next normal
  // window has the size the user last chose and not that of the whole desktop.
  Window(desktop_, maximised->control(), 20000, 11000, ui::kWindowMaximized);
  maximised->CloseUIApp();
  ASSERT_EQ(store.Read("ADMIN", "QM4200", "UI_WIDTH", &stored), 0);
  EXPECT_EQ(stored, "12000");

  // Closing at exactly the design size removes both.
  auto design = Open(*d);
  // The design size is the default and needs no entry. Removing the old values matters: if they
  // were left, the next open would bring 12000 by 7000 back although the user had reset the
  // window.
  Window(desktop_, design->control(), 9600, 6000, ui::kWindowNormal);
  design->CloseUIApp();
  EXPECT_EQ(store.Read("ADMIN", "QM4200", "UI_WIDTH", &stored), host::status::kNotFound);
  EXPECT_EQ(store.Read("ADMIN", "QM4200", "UI_HEIGHT", &stored), host::status::kNotFound);
}

TEST_F(Shell, PrintRunsBetweenItsClickEventsUnlessTheBeforeEventCancels) {
  auto d = SignOn("ADMIN");
  auto screen = Open(*d);
  EventLog log;
  screen->SetListener(&log);
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) {
    // Status 1 is tried first and must stop the command before DoPrint; 0 then lets it run. The
    // log and the hook list are cleared in each round, so the second cannot pass on leftovers of
    // the first.
    for (std::int32_t status : {1, 0}) {
      SCOPED_TRACE(std::string(item) + " status " + std::to_string(status));
      log.status = status;
      log.lines.clear();
      screen->hooks.clear();
      // The popup item is reached through the popup menu.
      if (std::string(item).rfind("pop", 0) == 0) {
        user_.Click(item, ui::kNoIndex, screen->control().window());
        // The popup menu is opened by this call, so the queued click can be handled only inside
        // it. The menu bar item needs no such call, only a round of events.
        screen->ShowMenus();
      } else {
        user_.Click(item, ui::kNoIndex, screen->control().window());
        desktop_.DoEvents();
      }
      if (status == 1) {
        EXPECT_TRUE(screen->hooks.empty());
        // The line reads: event number 2, an empty first argument (hence the two blanks), the
        // control name and the status. The popup item is reported as mnuFile_Print too, so a
        // listener sees one name for both ways to print.
        EXPECT_EQ(log.lines, std::vector<std::string>{"2  mnuFile_Print 1"});
      } else {
        EXPECT_EQ(screen->hooks, std::vector<std::string>{"DoPrint"});
        EXPECT_EQ(log.lines, (std::vector<std::string>{"2  mnuFile_Print 0", "1  mnuFile_Print"}));
      }
    }
  }
  // The Save button runs the save; a closed screen ignores it and the menus.
  screen->hooks.clear();
  user_.Click(kSaveButton, ui::kNoIndex, screen->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(screen->hooks, std::vector<std::string>{"qmDoSave"});
  screen->CloseUIApp();
  screen->hooks.clear();
  // Called directly because a closed screen no longer offers its buttons to click. Each command
  // must itself notice that the screen is closed.
  screen->PrintCommand();
  screen->SaveButton();
  screen->HelpContents();
  EXPECT_TRUE(screen->hooks.empty());
  EXPECT_TRUE(user_.boxes_asked().empty());
}

// The shipped help: every screen of the table has its page in its
// application's book, whose contents page links only pages that are there.
// Help > Contents opens the contents; F1 the page of the focused control's
// help context, which is the screen's own page when the book has none.
TEST_F(Shell, HelpContentsAndF1OpenTheShippedPages) {
  namespace fs = std::filesystem;
  const fs::path help = fs::path(host::testing::ShippedResourcesRoot()) / "help";
  const auto read = [](const fs::path& p) {
    // A file that cannot be opened gives an empty text and no error. The callers turn that into a
    // failure, since the parts they look for are then not found.
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const ScreenRow& row : kScreens) {
    SCOPED_TRACE(row.deliverable);
    // The book has the name of a help file but is a folder with HTML pages here. Its name uses the
    // application of the row, so a QM row leads to "QM67AENG.chm".
    const fs::path book = help / (std::string(row.application) + "67AENG.chm");
    const std::string page = read(book / (row.LaunchID() + ".html"));
    // Each page says what the screen is for, its fields and buttons, and
    // where it fits; the contents link it.
    for (const char* part : {"<h2>What it is for</h2>", "<h2>Fields and buttons</h2>", "<dt>",
                             "<h2>Where it fits</h2>"})
      EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_NE(read(book / "index.html").find("href=\"" + row.LaunchID() + ".html\""),
              std::string::npos);
  }
  for (const char* book : {"QM67AENG.chm", "YP67AENG.chm"}) {
    const std::string text = read(help / book / "index.html");
    // Without this check an unreadable contents page would pass, because the loop below would find
    // no link to test.
    ASSERT_FALSE(text.empty()) << book;
    for (std::size_t at = text.find("href=\""); at != std::string::npos;
         at = text.find("href=\"", at + 1)) {
      // Skips the six characters of href=" to reach the link. The target runs to the next
      // quotation mark, so href="QM4200.html" gives QM4200.html, which must exist as a file in the
      // same book.
      const std::size_t start = at + 6;
      const std::string target = text.substr(start, text.find('"', start) - start);
      EXPECT_TRUE(fs::is_regular_file(help / book / target)) << book << " links " << target;
    }
  }

  // The help path of the sign-on needs the closing slash because the book name is put directly
  // behind it. The desktop gets the same folder without it.
  auto d = SignOn("ADMIN", "ENG", help.string() + "/");
  desktop_.set_help_folder(help.string());
  auto screen = Open(*d);
  ASSERT_TRUE(screen->UIAppIsOpen());
  user_.Click("mnuHelp_Contents", ui::kNoIndex, screen->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(desktop_.help_pages().size(), 1u);
  EXPECT_EQ(desktop_.help_pages()[0], "QM67AENG.chm/index.html");
  // txtNote carries the screen's topic ID, which has no page of its own.
  screen->control().SetFocus(screen->control().Item("txtNote"));
  user_.Key(ui::kKeyF1, 0, {}, screen->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(desktop_.help_pages().size(), 2u);
  EXPECT_EQ(desktop_.help_pages()[1], "QM67AENG.chm/QM4200.html");
  EXPECT_TRUE(user_.boxes_asked().empty());
  // A closed screen opens no help.
  screen->CloseUIApp();
  screen->ContextHelp(0);
  EXPECT_EQ(desktop_.help_pages().size(), 2u);
}

TEST_F(Shell, PrintScreenReportAsksTheDestinationSetsTheScreensParametersAndPrints) {
  auto d = SignOn("ADMIN");
  desk::DesktopHost host(desktop_, *d);
  auto screen = Open(*d);
  host::testing::TempDir dir;
  // The report must be declared before it can be printed, with SCREENNOTE among its parameters so
  // that the value the screen's hook sets is known to it.
  ASSERT_TRUE(host::report::Declare({"QMZQSCR1", "QMZQSCR1.RPT", {"SCREENNOTE"}, true, true}));
  screen->report_name = "QMZQSCR1";
  // Remembered because printing may change the pointer. It has to be the same again after a
  // successful print and also after one that failed.
  const int pointer = desktop_.mouse_pointer;

  // Cancelled at the destination dialog: nothing printed, nothing shown.
  screen->hooks.clear();
  // Queued before PrintScreenReport because the dialog is modal and the call returns only once it
  // is answered. The parameter hook runs after the dialog, so cancelling must leave the hook list
  // empty.
  user_.Click("cmdCancel");
  screen->PrintScreenReport();
  EXPECT_TRUE(screen->hooks.empty());
  EXPECT_TRUE(user_.errors_shown().empty());

  // To a file in the folder the user names: the screen's parameter is on the page.
  user_.Click("optDestination", 1);
  user_.Type("txtDirectory", dir.path().string());
  user_.Click("cmdOK");
  screen->PrintScreenReport();
  EXPECT_EQ(screen->hooks, std::vector<std::string>{"SetScreenReportParams"});
  EXPECT_EQ(desktop_.mouse_pointer, pointer);
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    pages.push_back(entry.path());
  // Exactly one file may be in the folder. The check also guards pages[0] below, as it ends the
  // test when the folder is empty.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(test_support::PdfText(pages[0].string()).find("noted by the screen"),
            std::string::npos);

  // A report nobody declared: the screen's hook is not run and the reason is shown.
  screen->hooks.clear();
  screen->report_name = "QMZQNONE";
  screen->PrintScreenReport();
  EXPECT_TRUE(screen->hooks.empty());
  ASSERT_EQ(user_.errors_shown().size(), 1u);
  // The message must name the report that was asked for. The displays before this point were none,
  // so index 0 is the one of this call.
  EXPECT_NE(user_.errors_shown()[0][0].text.find("QMZQNONE"), std::string::npos);
  EXPECT_EQ(desktop_.mouse_pointer, pointer);
}

TEST_F(Shell, HelpAboutPrintSetupAndTheContextMenuKey) {
  auto d = SignOn("ADMIN");
  desk::DesktopHost host(desktop_, *d);
  auto screen = Open(*d);
  // The help context IDs of the menus and controls.
  EXPECT_EQ(screen->control().Item("mnuFile_Print").Get("HelpContextID").Int(), 120);
  EXPECT_EQ(screen->control().Item("popmnuHelp_About").Get("HelpContextID").Int(), 621);
  EXPECT_EQ(screen->control().Item("mnuHelp_UsingHelp").Get("HelpContextID").Int(), 613);

  // No help file in the help folder: Contents shows HelpMissingText titled UIName.
  user_.AnswerBox(ui::kAnswerOk);
  user_.Click("mnuHelp_Contents", ui::kNoIndex, screen->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, screen->texts().HelpMissingText);
  EXPECT_FALSE(screen->texts().HelpMissingText.empty());
  EXPECT_EQ(user_.boxes_asked()[0].title, "Q/M Bank Accounts");

  // Using Help asks the desktop to open the help address.
  std::vector<std::string> urls;
  struct Relay final : desk::ScreenListener {
    // A local class cannot use the variables of the function around it, so the list is reached
    // through this pointer. It must be set before the listener is given to the screen.
    std::vector<std::string>* urls;
    void OnScreenEvent(int event, std::vector<Value>& args) override {
      if (event == desk::kOnLaunchURL) urls->push_back(args.at(0).Text());
    }
  } relay;
  relay.urls = &urls;
  screen->SetListener(&relay);
  screen->UsingHelp();
  EXPECT_EQ(urls, std::vector<std::string>{d->settings().help_url});

  // About: a modal form naming the three resource libraries, closed by OK.
  std::vector<std::string> about;
  // Queued ahead of the click on OK, so it reads the captions while the modal about box is still
  // open. After About returns the form could no longer be looked at.
  user_.Call([&] {
    ui::Form* f = nullptr;
    for (const auto& form : desktop_.snapshot()->forms) {
      // The snapshot holds copies, so the form found by name is looked up again by its ID to get
      // the live one. If none is found the pointer stays null and the check below ends this step.
      if (form.name == "frmAbout") f = desktop_.FindForm(form.id);
    }
    ASSERT_NE(f, nullptr);
    for (const char* l : {"lblName", "lblScreen", "lblMessages", "lblTemplate"}) {
      about.push_back(f->Item(l).Get("Caption").Text());
    }
  });
  user_.Click("cmdOK");
  screen->About();
  EXPECT_EQ(about, (std::vector<std::string>{"Q/M Bank Accounts", "AccpacQM4200ENG",
                                            "QM67AENGClient", "ACCPACTmplResENG"}));

  // Print Setup: the printer dialog; a confirmed choice is kept per user and
  // setup ID.
  ui::DialogAnswer printer;
  printer.confirmed = true;
  printer.copies = 2;
  // The answer must be waiting before the command runs, as the printer dialog is modal like the
  // boxes.
  user_.AnswerDialog(printer);
  screen->PrintSetupCommand();
  ASSERT_EQ(user_.dialogs_asked().size(), 1u);
  EXPECT_EQ(user_.dialogs_asked()[0].kind, ui::DialogKind::kPrinter);
  EXPECT_EQ(screen->PrintSetupChoice(), "COPIES=2");

  // The context-menu key opens the popup menu wherever the focus is.
  user_.Key(kContextMenuKey, 0, "txtNote", screen->control().window());
  // Chooses Close in the popup menu that the key opened. The closed screen afterwards proves that
  // the menu really appeared and that its item ran the same close as the button.
  user_.Click("popmnuFile_Close", ui::kNoIndex, screen->control().window());
  desktop_.DoEvents();
  EXPECT_FALSE(screen->UIAppIsOpen());
}
