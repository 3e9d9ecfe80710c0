// The Customize box on a desktop signed on to the sample company as the
// administrator: a screen form with three customizable controls, the
// profiles in the desktop's preference store, the profile screen AS8001's
// stub behind the desktop's UI launcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screens/framework/customize_box.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/desktop/desktop_host.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/script.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "signed_on.h"

namespace screens::framework {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;

constexpr char kKey[] = "ACCPACQM4200";

class CustomizeBoxTest : public ::testing::Test, public ErrorSite {
 protected:
  static void SetUpTestSuite() { test_support::IgnoreEnvironment(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        test_support::SignOnWithSession(company_.path(), manager_, &sign_on_, &session_));
    host_ = std::make_unique<desk::DesktopHost>(desktop_, *sign_on_);

    screen_ = &desktop_.NewForm("frmScreen");
    screen_->Add(ui::ControlKind::kTextBox, "txtNote");  // a text box has no caption
    screen_->Add(ui::ControlKind::kCommandButton, "cmdPrint").Set("Caption", "Print");
    screen_->Add(ui::ControlKind::kCheckBox, "chkFlag").Set("Caption", "Flag");
    app_ = std::make_unique<ACCPACControls>(screen_->errors());
    cust_ = std::make_unique<ACCPACCustCtls>(screen_->errors());
    for (ui::Control* c : screen_->Controls()) cust_->Add(app_->Add(c));

    for (const desk::UiProfile& p : {desk::UiProfile{"P1", "Clerks"},
                                     desk::UiProfile{"P3", "Auditors"},
                                     desk::UiProfile{"p2", "Managers"}})
      ASSERT_EQ(store().AddProfile(p), 0);
  }
  void TearDown() override {
    box_.reset();
    session_->Close();
  }

  // ErrorSite: the screen form's.
  ui::ErrorState& errors() override { return screen_->errors(); }
  ui::Desktop& desktop() override { return desktop_; }
  void FireCloseSplash() override {}

  desk::PreferenceStore& store() { return sign_on_->preferences(); }
  std::vector<std::string> Hidden(const std::string& profile) {
    std::vector<std::string> names;
    const host::Status s = store().HiddenControls(profile, kKey, &names);
    EXPECT_TRUE(s == 0 || s == host::status::kNotFound) << s;
    return names;
  }
  bool Shown(const char* control) {
    return screen_->Item(control).Get("Visible").Bool() &&
           screen_->Item(control).Get("Enabled").Bool();
  }

  // A box prepared with the working profile, shown (not modally) so the
  // user can work in it.
  bool Init(const std::string& working, bool resources = true, bool show = true) {
    box_ = std::make_unique<CustomizeBox>(desktop_, "/help/QM67AENG.chm");
    const bool ok = box_->InitCustomizeBox(cust_.get(), session_.get(), {this, kKey, ""},
                                           resources ? manager_.TemplateResources() : nullptr,
                                           working);
    if (ok && show) box_->form().Show();
    return ok;
  }
  ui::Form& box() { return box_->form(); }
  ui::ItemView& tree() { return static_cast<ui::ItemView&>(box().Item("tvwShow")); }
  ui::ItemView& list() { return static_cast<ui::ItemView&>(box().Item("lvwOtherProfiles")); }
  std::vector<std::string> Others() {
    std::vector<std::string> out;
    for (const auto& i : list().item_list()) out.push_back(i.key + "=" + i.tag);
    return out;
  }
  std::vector<bool> Ticks() {
    std::vector<bool> out;
    for (const auto& n : tree().item_list()) out.push_back(n.checked);
    return out;
  }
  bool Editing() {
    return tree().Get("Enabled").Bool() && list().Get("Enabled").Bool() &&
           box().Item("cmdOK").Get("Enabled").Bool() && box().Item("cmdSave").Get("Enabled").Bool();
  }
  // Input to the box, dispatched at once.
  void Cell(const char* control, int row) {
    user_.Cell(control, ui::CellAction::kClick, row, 0, {}, box().window());
    desktop_.DoEvents();
  }
  void Click(const char* control) {
    user_.Click(control, ui::kNoIndex, box().window());
    desktop_.DoEvents();
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  std::unique_ptr<desk::DesktopHost> host_;
  desk::SessionManager manager_{libraries_};
  std::unique_ptr<desk::UiSession> session_;
  ui::Form* screen_ = nullptr;
  std::unique_ptr<ACCPACControls> app_;
  std::unique_ptr<ACCPACCustCtls> cust_;
  std::unique_ptr<CustomizeBox> box_;
};

TEST_F(CustomizeBoxTest, TheWorkingProfileShowsWhatItHides) {
  ASSERT_EQ(store().SaveHiddenControls({"P1"}, kKey, {"CMDPRINT"}), 0);
  ASSERT_EQ(store().SaveHiddenControls({"P1"}, "ACCPACQM1200", {"txtNote"}), 0);
  ASSERT_TRUE(Init("p1"));  // found whatever its letter case, and taken as listed
  EXPECT_EQ(box_->WorkingProfile(), "P1");
  EXPECT_EQ(box().Get("Caption").Text(), "Customize");
  EXPECT_EQ(box().Item("lblWorking").Get("Caption").Text(), "Working profile:");
  EXPECT_EQ(box().Item("cboWorkingProfile").items(), (std::vector<std::string>{"P1", "p2", "P3"}));
  EXPECT_EQ(box().Item("cboWorkingProfile").Get("Text").Text(), "P1");
  EXPECT_EQ(box().Item("txtWPDesc").Get("Text").Text(), "Clerks");
  // The working profile is never among the others, which are sorted.
  EXPECT_EQ(Others(), (std::vector<std::string>{"p2=Managers", "P3=Auditors"}));
  std::vector<std::string> nodes;
  for (const auto& n : tree().item_list()) nodes.push_back(n.text);
  EXPECT_EQ(nodes, (std::vector<std::string>{"[txtNote]    \"\"", "[cmdPrint]    \"Print\"",
                                             "[chkFlag]    \"Flag\""}));
  // The name compares without regard to case; the control is hidden and
  // disabled at once; the other screen's choice does not count here.
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(Shown("cmdPrint"));
  EXPECT_TRUE(Shown("txtNote"));
  EXPECT_TRUE(Editing());
  EXPECT_FALSE(screen_->errors().current().set());
}

TEST_F(CustomizeBoxTest, AProfileNoLongerListedComesBackEmpty) {
  // An earlier profile hid a control: the box shows everything again.
  cust_->Find("chkFlag")->SetVisibleFlag(false);
  ASSERT_TRUE(Init("GONE"));
  EXPECT_EQ(box_->WorkingProfile(), "");
  EXPECT_EQ(box().Item("cboWorkingProfile").Get("ListIndex").Int(), -1);
  EXPECT_EQ(box().Item("txtWPDesc").Get("Text").Text(), "");
  EXPECT_EQ(Others().size(), 3u);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(Shown("chkFlag"));
  EXPECT_FALSE(Editing());
  // OK without a working profile warns and closes without saving.
  user_.AnswerBox(ui::kAnswerOk);
  box().Item("cmdOK").Fire("Click");
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "[Customize]\r\n\r\nChoose a working profile first.");
  EXPECT_EQ(user_.boxes_asked()[0].title, "Warning");
  EXPECT_EQ(user_.boxes_asked()[0].style, ui::kBoxExclamation | ui::kBoxHelpButton);
  EXPECT_EQ(user_.boxes_asked()[0].help_context, 150);
  EXPECT_FALSE(box().loaded());
  for (const char* p : {"P1", "p2", "P3"}) EXPECT_TRUE(Hidden(p).empty()) << p;
}

TEST_F(CustomizeBoxTest, TicksActAtOnceAndSaveStoresTheChoiceForEveryChosenProfile) {
  ASSERT_EQ(store().SaveHiddenControls({"p2"}, kKey, {"txtNote"}), 0);
  ASSERT_TRUE(Init("P1"));
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));  // P1 hides nothing
  Cell("tvwShow", 1);  // cmdPrint unticked: hidden at once
  EXPECT_FALSE(Shown("cmdPrint"));
  Cell("tvwShow", 2);
  Cell("tvwShow", 2);  // chkFlag off and on again
  EXPECT_TRUE(Shown("chkFlag"));
  Cell("lvwOtherProfiles", 1);  // P3 receives the same choice; p2 does not
  Click("cmdSave");
  EXPECT_TRUE(box().shown());  // Save keeps the box
  EXPECT_EQ(box().active_control(), &box().Item("cboWorkingProfile"));
  EXPECT_EQ(Hidden("P1"), std::vector<std::string>{"cmdPrint"});
  EXPECT_EQ(Hidden("P3"), std::vector<std::string>{"cmdPrint"});
  EXPECT_EQ(Hidden("p2"), std::vector<std::string>{"txtNote"});

  // Every node ticked: an empty list is stored.
  Cell("tvwShow", 1);
  Click("cmdSave");
  EXPECT_TRUE(Hidden("P1").empty());
  EXPECT_TRUE(Hidden("P3").empty());
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(CustomizeBoxTest, ChoosingAnotherWorkingProfile) {
  ASSERT_EQ(store().SaveHiddenControls({"p2"}, kKey, {"txtNote", "chkFlag"}), 0);
  ASSERT_TRUE(Init("P1"));
  Cell("lvwOtherProfiles", 1);  // P3 ticked
  Cell("cboWorkingProfile", 1);  // p2
  EXPECT_EQ(box().Item("txtWPDesc").Get("Text").Text(), "Managers");
  // P1 is back among the others with its description; no tick is left.
  EXPECT_EQ(Others(), (std::vector<std::string>{"P1=Clerks", "P3=Auditors"}));
  for (const auto& i : list().item_list()) EXPECT_FALSE(i.checked) << i.key;
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(Shown("txtNote"));
  EXPECT_TRUE(Shown("cmdPrint"));
  // The same profile again changes nothing.
  Cell("lvwOtherProfiles", 0);
  Cell("cboWorkingProfile", 1);
  EXPECT_TRUE(list().item_list()[0].checked);
}

TEST_F(CustomizeBoxTest, OKSavesAndCloseCancelSavesNothing) {
  struct Case {
    const char* what;
    std::function<void()> close;
    bool saved;
  };
  const Case cases[] = {
      {"OK", [this] { user_.Click("cmdOK"); }, true},
      {"Cancel", [this] { user_.Click("cmdCancel"); }, false},
      {"close box", [this] { user_.Close(); }, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(store().SaveHiddenControls({"P1"}, kKey, {}), 0);
    ASSERT_TRUE(Init("P1", true, false)) << c.what;
    user_.Cell("tvwShow", ui::CellAction::kClick, 0);
    c.close();
    box_->Show();
    EXPECT_FALSE(box().loaded()) << c.what;
    EXPECT_EQ(box_->WorkingProfile(), "P1") << c.what;
    EXPECT_EQ(Hidden("P1").size(), c.saved ? 1u : 0u) << c.what;
    // The unticked control stays hidden until the shell applies the
    // user's profile again.
    EXPECT_FALSE(Shown("txtNote")) << c.what;
  }
}

TEST_F(CustomizeBoxTest, ANewProfileComesFromTheProfileScreen) {
  ASSERT_TRUE(Init("P1"));
  Cell("lvwOtherProfiles", 0);
  Click("cmdNewProfile");
  EXPECT_EQ(host_->stub_log(), std::vector<std::string>{"AS8001 SUPPRESS_CUSTOMIZE=YES\n"});
  // The profile screen made PROFILE4; it is the working profile now, the
  // lists are filled again and no tick is left.
  EXPECT_EQ(box_->WorkingProfile(), "PROFILE4");
  EXPECT_EQ(box().Item("cboWorkingProfile").Get("Text").Text(), "PROFILE4");
  EXPECT_EQ(box().Item("txtWPDesc").Get("Text").Text(), "New profile");
  EXPECT_EQ(Others(), (std::vector<std::string>{"P1=Clerks", "p2=Managers", "P3=Auditors"}));
  EXPECT_TRUE(Editing());
  EXPECT_TRUE(box().Item("cmdNewProfile").Get("Enabled").Bool());
  EXPECT_EQ(box().active_control(), &box().Item("cboWorkingProfile"));
}

TEST_F(CustomizeBoxTest, FailuresAreShownAndTheBoxGoesOn) {
  // Without resources: the box cannot be prepared.
  user_.AnswerBox(ui::kAnswerOk);
  EXPECT_FALSE(Init("P1", false));
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "[\"Customize\" Box]\r\n\r\nLocalized resources aren't available.");
  EXPECT_EQ(user_.boxes_asked()[0].style, ui::kBoxCritical | ui::kBoxHelpButton);
  EXPECT_EQ(user_.boxes_asked()[0].help_context, 10000);
  EXPECT_FALSE(box().loaded());
  EXPECT_EQ(box_->WorkingProfile(), "");

  // The store cannot read a profile's controls: the standard error box,
  // every node ticked, and the box is still prepared.
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
    ASSERT_EQ(host::db::ExecuteSql(*db, "DROP TABLE host_ui_profile_controls"), 0)
        << db->last_error();
  }
  user_.AnswerBox(ui::kAnswerOk);
  ASSERT_TRUE(Init("P1"));
  ASSERT_EQ(user_.boxes_asked().size(), 2u);
  EXPECT_EQ(user_.boxes_asked()[1].title, "Error");
  EXPECT_NE(user_.boxes_asked()[1].prompt.find("The profiles could not be read."),
            std::string::npos)
      << user_.boxes_asked()[1].prompt;
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(screen_->errors().current().set());
  // A failed save is shown the same way.
  user_.AnswerBox(ui::kAnswerOk);
  Click("cmdSave");
  ASSERT_EQ(user_.boxes_asked().size(), 3u);
  EXPECT_NE(user_.boxes_asked()[2].prompt.find("The profiles could not be saved."),
            std::string::npos);
}

}  // namespace
}  // namespace screens::framework
