// The Options screen QM4100 through the UI model on the sample company:
// its tabs and fields by the active applications, the retrieval rules, Save
// and the question before closing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/script.h"
#include "options_company.h"
#include "screens/setup/options_screen.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;

// The applications a case makes active; the others are set to a version
// above the screens' (inactive).
struct Apps {
  bool gl = false, ap = false, ar = false, payroll = false, pm = false;
};

class Options : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  void SetApps(const Apps& apps) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    const std::map<std::string, bool> on = {{"GL", apps.gl}, {"AP", apps.ap},
                                            {"AR", apps.ar}, {"UP", apps.payroll},
                                            {"CP", false},   {"PM", apps.pm},
                                            {"YP", false}};
    for (const auto& [app, active] : on) {
      ASSERT_EQ(data->SetApplication({app, active ? "67A" : "68A"}), 0) << app;
    }
  }

  std::unique_ptr<OptionsScreen> Open() {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = "ADMIN";
    if (sign_on_ == nullptr) {
      std::string error;
      EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    }
    auto screen = std::make_unique<OptionsScreen>(*framework::FindScreen("AccpacQM4100"),
                                                  desktop_, libraries_);
    screen->SetSessionID(sign_on_->id());
    screen->SetObjectHandle(sign_on_->NewObjectHandle("QM4100", ""));
    screen->Show();
    EXPECT_TRUE(screen->UIAppIsOpen());
    return screen;
  }

  // Input as the page sends it, dispatched.
  void Click(OptionsScreen& s, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  void Tab(OptionsScreen& s, int tab) {
    user_.Cell("SSTab", ui::CellAction::kClick, tab, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  // The source codes and bank the options record needs to be saved.
  static void Prepare(OptionsScreen& s) {
    std::string why;
    ASSERT_TRUE(testing::PrepareOptionsCompany(*s.options().client(), &why)) << why;
  }
  static bool Usable(OptionsScreen& s, const char* name) {
    const ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
};

TEST_F(Options, TabsAndRetrievalFieldsFollowTheActiveApplications) {
  {
    SCOPED_TRACE("no G/L, A/P, A/R or payroll: tab 0 only");
    SetApps({});
    auto s = Open();
    // The session knows the screen's window by the options table's name.
    ASSERT_NE(s->UISession(), nullptr);
    EXPECT_EQ(s->UISession()->windows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{s->control().window(),
                                                                  "QMOPTIO"}}));
    EXPECT_TRUE(s->TabShown(0));
    EXPECT_FALSE(s->TabShown(1));
    EXPECT_FALSE(s->TabShown(2));
    EXPECT_EQ(s->control().Item("SSTab").items(),
              (std::vector<std::string>{"General Options", "", ""}));
    Tab(*s, 2);  // a tab not shown cannot be selected
    EXPECT_EQ(s->control().Item("SSTab").Get("Tab").Int(), 0);
    EXPECT_FALSE(Usable(*s, "PRSRCECODE"));
    EXPECT_TRUE(Usable(*s, "DEFBANK"));
    EXPECT_FALSE(Usable(*s, "SWEDITRTRV"));
    s->CloseUIApp();
  }
  {
    SCOPED_TRACE("payroll alone: tab 2 with the payroll source code only");
    SetApps({.payroll = true});
    auto s = Open();
    EXPECT_FALSE(s->TabShown(1));
    EXPECT_TRUE(s->TabShown(2));
    EXPECT_FALSE(Usable(*s, "SWEDITRTRV"));
    Tab(*s, 2);
    EXPECT_EQ(s->control().Item("SSTab").Get("Tab").Int(), 2);
    for (const char* f : {"SWRETRVAP", "APSRCECODE", "SWRETRVAR", "ARSRCECODE", "SWRETRVOE",
                          "SWRETRVOT", "OTSRCEAPPL"}) {
      EXPECT_FALSE(Usable(*s, f)) << f;
    }
    EXPECT_TRUE(Usable(*s, "PRSRCECODE"));
    // Without the Yarrowpay application the EFT fields are not shown at all.
    for (const char* f : {"SWAPEFTBTH", "SWAPPNDEFT", "SWARREFUND"}) {
      EXPECT_FALSE(s->control().Item(f).Get("Visible").Bool()) << f;
    }
    s->CloseUIApp();
  }
}

// The screen table's row of QM4100 makes the Options screen, on that row.
TEST_F(Options, TheScreenTablesRowMakesTheScreenOnItsRow) {
  const framework::ScreenRow* row = framework::FindScreen("AccpacQM4100");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->make, nullptr);
  std::unique_ptr<desk::HostedScreen> made = row->make(*row, desktop_, libraries_);
  const auto* screen = dynamic_cast<const OptionsScreen*>(made.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(&screen->row(), row);
}

TEST_F(Options, ClearingARRetrievalClearsOrderEntryAndOtherRetrieval) {
  SetApps({.gl = true, .ap = true, .ar = true});
  auto s = Open();
  Tab(*s, 2);
  auto on = [&](const char* f) {
    if (s->options().FieldValue(f).Int() == 0) Click(*s, f);
    ASSERT_NE(s->options().FieldValue(f).Int(), 0) << f;
  };
  on("SWRETRVAR");
  on("SWRETRVOE");
  on("SWRETRVOT");
  EXPECT_TRUE(Usable(*s, "OTSRCEAPPL"));
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, "SWRETRVAR");
  EXPECT_EQ(s->options().FieldValue("SWRETRVAR").Int(), 0);
  EXPECT_EQ(s->options().FieldValue("SWRETRVOE").Int(), 0);
  EXPECT_EQ(s->options().FieldValue("SWRETRVOT").Int(), 0);
  EXPECT_EQ(s->control().Item("SWRETRVOT").Get("Value").Int(), 0);
  EXPECT_FALSE(Usable(*s, "OTSRCEAPPL"));
  EXPECT_FALSE(Usable(*s, "SWRETRVOE"));
  EXPECT_FALSE(Usable(*s, "ARSRCECODE"));
}

TEST_F(Options, SaveStoresTheGLChoiceAndClosingWithChangesAsks) {
  SetApps({.gl = true, .ap = true, .ar = true});
  auto s = Open();
  Prepare(*s);
  // The first bank made became the default bank of the options record the
  // activation made: the screen opens on the record as it is now.
  s->CloseUIApp();
  s = Open();
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  user_.Type("DEFBANK", testing::kOptionsBank, ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  // Each choice of the G/L option buttons, saved and read back by another
  // screen through the runtime.
  for (int choice : {0, 1}) {
    Tab(*s, 1);
    Click(*s, "optGL", choice);
    ASSERT_TRUE(Usable(*s, framework::kSaveButton));
    Click(*s, framework::kSaveButton);
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    auto reader = Open();
    EXPECT_EQ(reader->options().FieldValue("TRNSFRGL").Int(), choice == 0 ? 1 : 0) << choice;
    reader->CloseUIApp();
  }

  // A change, then Close: 25606 asked; Cancel stays, No closes and writes
  // nothing.
  Tab(*s, 0);
  const int before = s->options().FieldValue("CFBTCHCRTE").Int();
  Click(*s, "CFBTCHCRTE");
  ASSERT_TRUE(Usable(*s, framework::kSaveButton));
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, framework::kCloseButton);
  EXPECT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "Do you want to save changes to Quillmark Options?");
  EXPECT_EQ(user_.boxes_asked()[0].style,
            ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, framework::kCloseButton);
  EXPECT_FALSE(s->UIAppIsOpen());
  auto reader = Open();
  EXPECT_EQ(reader->options().FieldValue("CFBTCHCRTE").Int(), before);
  EXPECT_TRUE(user_.errors_shown().empty());
}

// Every frame lies within the tab control, beside (not on) the other frame of
// its tab; within a frame no two controls overlap, each stays inside, and a
// caption has room for its letters (about 100 twips a letter at the page's
// font, and the box before a check box's caption).
TEST_F(Options, EveryCaptionShowsWholeAndNothingOverlaps) {
  SetApps({.gl = true, .ap = true, .ar = true, .payroll = true, .pm = true});
  auto s = Open();
  struct Rect {
    double left, top, right, bottom;
  };
  auto rect = [](const ui::Control& c) {
    return Rect{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
  };
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  auto inside = [](const Rect& in, const Rect& out) {
    return in.left >= out.left && in.top >= out.top && in.right <= out.right &&
           in.bottom <= out.bottom;
  };
  const Rect tab = rect(s->control().Item("SSTab"));
  const std::vector<std::pair<std::string, std::string>> tabs = {
      {"frameGeneralOptions", "frameBatchOptions"},
      {"frameGLIntegration", "frameAutoPost"},
      {"frameRetrieveFrom", "frameARAPPR"}};
  for (const auto& [first, second] : tabs) {
    const Rect a = rect(s->control().Item(first)), b = rect(s->control().Item(second));
    EXPECT_TRUE(inside(a, tab)) << first;
    EXPECT_TRUE(inside(b, tab)) << second;
    EXPECT_FALSE(overlap(a, b)) << first << " and " << second;
  }
  std::map<const ui::Control*, std::vector<const ui::Control*>> in_frame;
  for (const ui::Control* c : s->control().Controls()) {
    const ui::Control* frame = c->container();
    if (frame == nullptr || frame->kind() != ui::ControlKind::kFrame) continue;
    for (const auto& [first, second] : tabs) {
      if (frame->name() == first || frame->name() == second) in_frame[frame].push_back(c);
    }
  }
  ASSERT_EQ(in_frame.size(), 2 * tabs.size());
  for (const auto& [frame, controls] : in_frame) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const ui::Control& c = *controls[i];
      const std::string name = c.name() + " in " + frame->name();
      EXPECT_TRUE(inside(rect(c), rect(*frame))) << name;
      // A control the screen never shows takes no room.
      const auto shown = [](const ui::Control& x) { return x.Get("Visible").Bool(); };
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        if (!shown(c) || !shown(*controls[j])) continue;
        EXPECT_FALSE(overlap(rect(c), rect(*controls[j]))) << name << " and " << controls[j]->name();
      }
      const bool check = c.kind() == ui::ControlKind::kCheckBox;
      if (check || c.kind() == ui::ControlKind::kLabel) {
        const std::string caption = c.Get("Caption").Text();
        EXPECT_GE(c.Width(), 100.0 * static_cast<double>(caption.size()) + (check ? 300 : 0))
            << name << ": " << caption;
      }
    }
  }
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::setup
