// The page in headless chromium on the sample company, driven over WebDriver
// (chromedriver) by a small client of our own. Screenshots are kept with the
// test results (QM_SCREENSHOT_DIR).
//
// Without chromium or chromedriver a developer's run skips these; CI
// installs both (scripts/setup), so there a missing browser fails.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <thread>

#include "screens/batch-entry/batch_entry_screen.h"
#include "screens/update/update_files.h"
#include "tools/qmdesk/desktop_app.h"
#include "road_driver.h"
#include "host/client/client.h"
#include "host/core/text.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/session_manager.h"
#include "host/meter/scripted_meter.h"
#include "host/report/report.h"
#include "host/runtime/registry.h"
#include "host/ui/grid.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "screens/setup/tests/options_company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "modules/sample/statement_setup.h"

namespace qmdesk {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using road::Browser;
using road::DeskInBrowser;
using road::DemoDeskInBrowser;
using road::kEnter;
using road::kEscape;
using road::kTab;
using road::kUp;
using road::RunningDesk;
using road::ScreenButton;
using DemoDesk = road::DemoCompany;

// A test screen of one form, made when it is shown; the rest of what the
// desktop host asks of a screen does nothing.
class OneFormScreen : public host::desktop::HostedScreen {
 public:
  OneFormScreen(host::ui::Desktop& desktop, std::string name) : desktop_(desktop), name_(std::move(name)) {}
  void SetSessionID(std::int32_t id) override { session_id_ = id; }
  void SetObjectHandle(std::string) override {}
  void SetObjectKey(std::string) override {}
  void SetServerName(std::string) override {}
  std::string ReturnValue() const override { return {}; }
  bool UIAppIsOpen() const override { return form_ != nullptr; }
  std::string UIName() const override { return name_; }
  void SetListener(host::desktop::ScreenListener*) override {}
  void Hide() override {
    if (form_ != nullptr) form_->Hide();
  }
  void Terminate() override {}
  bool QueryCloseUIApp() override { return true; }
  void CloseUIApp() override { Hide(); }
  host::ui::Form* form() override { return form_; }

 protected:
  host::ui::Desktop& desktop_;
  std::int32_t session_id_ = 0;
  host::ui::Form* form_ = nullptr;

 private:
  std::string name_;
};

// A test screen: a grid over the grid test view (host/ui/tests/grid_view)
// with captions, a flag the space bar toggles, a blank row for new lines
// and a button that saves the new line. A negative flag is drawn red;
// codes of stored lines take no typing; the label lblEvents counts the
// grid's double clicks and right-button presses and names the last.
class GridScreen final : public OneFormScreen {
 public:
  explicit GridScreen(host::ui::Desktop& desktop) : OneFormScreen(desktop, "frmGridTest") {}
  void Show() override {
    namespace ui = host::ui;
    host::desktop::DesktopSignOn* d = host::desktop::DesktopSignOn::Find(session_id_);
    if (d == nullptr) return;
    form_ = &desktop_.NewForm("frmGridTest");
    form_->Set(ui::props::kCaption, "Grid lines");
    form_->Move(0, 0, 9000, 5400);
    auto& lines = form_->Make<ui::DataSource>("dsLines", ui::kNoIndex, nullptr);
    lines.Set(ui::props::kViewID, "QT0230");
    lines.Set(ui::props::kProgramName, "QM1000");
    lines.SetSession(&d->own().session(), d->own().link());
    lines.Set(ui::props::kActive, true);
    auto& grid = form_->Make<ui::ViewGrid>("grdLines", ui::kNoIndex, nullptr);
    grid.Move(150, 150, 8400, 4200);
    grid.Bind(&lines, {"CODE", "NAME", "FLAG"});
    grid.Column("CODE").caption = "Code";
    grid.Column("NAME").caption = "Description";
    grid.Column("FLAG").caption = "Flag";
    grid.Set(ui::props::kAllowAdd, true);
    grid.On(ui::events::kKeyPress, [&grid](ui::Event& e) {
      const int row = grid.current_row();
      if (e.args[0].Int() != ui::kKeySpace || row == 0 || row == grid.blank_row()) return;
      grid.EditCell(row, 3, grid.FieldText(row, 3) == "0" ? "1" : "0");
    });
    grid.On(ui::events::kCellFormat, [&grid](ui::Event& e) {
      const int row = e.args[0].Int();
      if (e.args[1].Int() == 3 && row != grid.blank_row() &&
          grid.FieldText(row, 3).starts_with("-")) {
        e.args[3] = 0x0000FF;
      }
    });
    grid.On(ui::events::kCanEdit, [&grid](ui::Event& e) {
      const int row = e.args[0].Int();
      if (e.args[1].Int() == 1 && row != grid.blank_row() && row != grid.new_row()) e.args[2] = true;
    });
    auto& events = form_->Add(ui::ControlKind::kLabel, "lblEvents");
    events.Move(1500, 4500, 4000, 300);
    auto note = [&events, count = std::make_shared<int>(0)](const std::string& what) {
      events.Set(ui::props::kCaption, std::to_string(++*count) + ": " + what);
    };
    grid.On(ui::events::kDblClick, [note](ui::Event& e) {
      note("DblClick " + e.args[0].Text() + " " + e.args[1].Text());
    });
    grid.On(ui::events::kMouseDown, [note](ui::Event& e) {
      note("MouseDown " + e.args[0].Text() + " row " + e.args[3].Text());
    });
    // A value the grid refuses is shown as the screens show it.
    grid.On(ui::events::kError, [this, d](ui::Event&) { desktop_.ShowErrors(d->own().session().errors()); });
    lines.Browse("", true);
    grid.Refresh();
    auto& save = form_->Add(ui::ControlKind::kCommandButton, "cmdSave");
    save.Set(ui::props::kCaption, "Save");
    save.Move(150, 4500, 1200, 420);
    save.On(ui::events::kClick, [&grid](ui::Event&) { grid.SaveNewRow(); });
    // Selects line 120, as a list opening on a row far down does.
    auto& go = form_->Add(ui::ControlKind::kCommandButton, "cmdGo");
    go.Set(ui::props::kCaption, "Go");
    go.Move(5700, 4500, 1200, 420);
    go.On(ui::events::kClick, [&grid](ui::Event&) { grid.SelectRow(120); });
    form_->Show();
  }
};

#define QM_SKIP_WITHOUT_BROWSER() QM_ROAD_SKIP_WITHOUT_BROWSER()

// Ctrl+A, then the text and Tab: what the field held is replaced.
bool Replace(Browser& b, const std::string& css, const std::string& text) {
  return b.Keys(css, "\xEE\x80\x89" "a" "\xEE\x80\x80" + text + "\xEE\x80\x84");
}

// The print destination dialog set to File in `folder` (its screenshot
// kept under `screenshot` when given) and confirmed: true once the file is
// there.
bool PrintToFolder(Browser& b, const fs::path& folder, const char* screenshot = nullptr) {
  const std::string dialog = "[data-form=\"frmPrintDestination\"] ";
  if (!b.Click(dialog + "[data-control=\"optDestination\"][data-index=\"1\"] input") ||
      !Replace(b, dialog + "[data-control=\"txtDirectory\"]", folder.string()))
    return false;
  if (screenshot != nullptr) b.Screenshot(screenshot);
  return b.Click(dialog + "[data-control=\"cmdOK\"]") &&
         b.Until([&] { return fs::exists(folder) && !fs::is_empty(folder); });
}

// The one file printed into `folder`, as pdftotext reads it: each text of
// `shown` in this order. The file's first page is kept as `picture` among
// the screenshots when given.
void ExpectPrinted(const fs::path& folder, const std::vector<const char*>& shown,
                   const char* picture = nullptr) {
  ASSERT_FALSE(fs::is_empty(folder));
  const std::string text = road::PrintedText(folder, picture != nullptr ? picture : "");
  std::size_t at = 0;
  for (const char* s : shown) {
    at = text.find(s, at);
    EXPECT_NE(at, std::string::npos) << s << "\n" << text;
    if (at == std::string::npos) break;
  }
}

// Lines 000001 to `rows` of the grid test view ("Line n"), with FLAG -5 on
// the line `negative` (none when 0).
void AddGridLines(const AppOptions& options, int rows, int negative = 0) {
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View v;
  ASSERT_TRUE(client.Open("QT0230", &v).ok());
  for (int i = 1; i <= rows; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%06d", i);
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(v.Put("CODE", code).ok());
    ASSERT_TRUE(v.Put("NAME", "Line " + std::to_string(i)).ok());
    if (i == negative) {
      ASSERT_TRUE(v.Put("FLAG", "-5").ok());
    }
    ASSERT_TRUE(v.Run(QM_OP_INSERT).ok());
  }
}

std::vector<ScreenEntry> GridScreens() {
  return {{"QT0230", "Grid lines",
           [](host::ui::Desktop& desktop) { return std::make_unique<GridScreen>(desktop); }}};
}

// A test screen whose button puts "FILLED" into its text box: what a
// screen does to a box the user may have focused meanwhile.
class FillScreen final : public OneFormScreen {
 public:
  explicit FillScreen(host::ui::Desktop& desktop) : OneFormScreen(desktop, "frmFill") {}
  void Show() override {
    namespace ui = host::ui;
    form_ = &desktop_.NewForm("frmFill");
    form_->Set(ui::props::kCaption, "Fill");
    form_->Move(0, 0, 5400, 1800);
    ui::Control& code = form_->Add(ui::ControlKind::kTextBox, "txtCode");
    code.Move(150, 150, 3000, 360);
    ui::Control& fill = form_->Add(ui::ControlKind::kCommandButton, "cmdFill");
    fill.Set(ui::props::kCaption, "Fill");
    fill.Move(150, 900, 1200, 420);
    fill.On(ui::events::kClick, [&code](ui::Event&) { code.Set(ui::props::kText, "FILLED"); });
    form_->Show();
  }
};

// The grid test view registered, before a company is made (the company
// then holds its table).
struct GridViewRegistered {
  GridViewRegistered() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string error;
    EXPECT_EQ(host::runtime::AddRegistryFile(QM_GRID_VIEW_REGISTRY, &error), 0) << error;
  }
};

// The grid test screen's environment: the test view's registry and a
// sample company.
struct GridDesk : GridViewRegistered {
  GridDesk() {
    options.settings.company = company.path();
    options.resources = host::testing::ShippedResourcesRoot();
  }
  host::testing::TestCompany company{SampleCompanyCopy};
  host::testing::TempDir profile;
  AppOptions options;
};

std::string OptionsButton() { return ScreenButton("QM4100"); }

// A sample company and the desktop's options on it.
struct SampleDesk {
  SampleDesk() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    options.settings.company = company.path();
    options.resources = host::testing::ShippedResourcesRoot();
  }
  // What the sample lacks to save its options (source codes and a bank),
  // then `more` on a client of the company.
  void PrepareOptions(const std::function<void(host::client::Client&)>& more = {}) {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    std::string why;
    ASSERT_TRUE(screens::setup::testing::PrepareOptionsCompany(client, &why)) << why;
    if (more) more(client);
  }
  host::testing::TestCompany company{SampleCompanyCopy};
  host::testing::TempDir profile;
  AppOptions options;
};

// A focused box whose text is selected whole keeps it selected when the
// screen puts new text there before the user types: the typing replaces
// it (Ctrl+A, then the screen's fill, then the keys), never adds to it.
TEST(Browser, TypingOverASelectedBoxTheScreenFilledReplacesItsText) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path(),
                         {{"QT0231", "Fill", [](host::ui::Desktop& d) { return std::make_unique<FillScreen>(d); }}}));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click("[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"]"));
  const std::string box = "[data-form=\"frmFill\"] [data-control=\"txtCode\"]";
  ASSERT_TRUE(b.Keys(box, std::string(road::kCtrl) + "a" + "\xEE\x80\x80"));
  // Clicked from a script, the button leaves the focus in the box.
  ASSERT_TRUE(b.Until([&] {
    return b.Script("document.querySelector('[data-form=\"frmFill\"] [data-control=\"cmdFill\"]').click();"
                    " return true;") == true;
  }));
  ASSERT_TRUE(b.Until([&] { return b.Value(box) == "FILLED"; }));
  EXPECT_EQ(b.Script("return document.activeElement === document.querySelector('" + box + "');"), true);
  ASSERT_TRUE(b.Keys(box, std::string("NEW") + kTab));
  EXPECT_TRUE(b.Until([&] { return b.Value(box) == "NEW"; })) << b.Value(box);
}

TEST(Browser, OptionsOpenedFromTheDesktopListAreSavedAndAnUnknownBankShowsTheErrorBox) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  auto& profile = env.profile;
  auto& options = env.options;
  {
    // What the sample lacks to save its options: source codes and a bank.
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    std::string why;
    ASSERT_TRUE(screens::setup::testing::PrepareOptionsCompany(client, &why)) << why;
  }
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM4100UICtrl\"] ";
  ASSERT_TRUE(b.Click(OptionsButton()));
  ASSERT_FALSE(b.Find(screen + "[data-control=\"SSTab\"]").empty());
  // The page works with the token in its memory: not in its address (nor
  // so in the history), not in its meta tag.
  const std::string token = desk.url().substr(desk.url().find("token=") + 6);
  const json href = b.Script("return location.href;");
  ASSERT_TRUE(href.is_string()) << href;
  EXPECT_EQ(href.get<std::string>().find(token), std::string::npos) << href;
  EXPECT_EQ(href.get<std::string>().find("token"), std::string::npos) << href;
  EXPECT_EQ(b.Script("return document.querySelector('meta[name=\"qm-token\"]') === null;"), true);
  // The screen's window carries the screen's title.
  EXPECT_EQ(b.Text(screen + ".qm-caption"), "Q/M Options");
  // Typed over the default bank the options record holds already.
  ASSERT_TRUE(b.Keys(screen + "[data-control=\"DEFBANK\"] input",
                     "\xEE\x80\x89" "a" "\xEE\x80\x89" +
                         std::string(screens::setup::testing::kOptionsBank) + "\xEE\x80\x87"));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"2\"]"));
  const std::string ar = screen + "[data-control=\"SWRETRVAR\"] input";
  // Set, then cleared: the record holds a change either way.
  if (!b.Property(ar, "checked")) {
    ASSERT_TRUE(b.Click(ar));
    ASSERT_TRUE(b.WaitProperty(ar, "checked", true));
  }
  ASSERT_TRUE(b.Click(ar));
  ASSERT_TRUE(b.WaitProperty(ar, "checked", false));
  b.Screenshot("qmdesk_options_tab2");
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));

  // An unknown default bank: the error box, answered by a click.
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"0\"]"));
  ASSERT_TRUE(b.Keys(screen + "[data-control=\"DEFBANK\"] input",
                     "\xEE\x80\x89" "a" "\xEE\x80\x89" "NOSUCHBANK\xEE\x80\x87"));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  b.Screenshot("qmdesk_unknown_bank");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  // The keyboard focus is back in the field the box came up over.
  EXPECT_TRUE(b.Until([&] {
    return b.Script("const a = document.activeElement; return !!a && !!a.closest('" + screen +
                    "[data-control=\"DEFBANK\"]');") == true;
  })) << b.Script("const a = document.activeElement; return a ? a.outerHTML.slice(0, 200) : '';");
  desk.Stop();

  // The options record read through the runtime.
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View view;
  ASSERT_TRUE(client.Open("QM0001", &view).ok());
  ASSERT_TRUE(view.Put("OPTIONID", "QM01").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  std::string value, bank;
  ASSERT_TRUE(view.Get("SWRETRVAR", &value).ok());
  ASSERT_TRUE(view.Get("DEFBANK", &bank).ok());
  EXPECT_EQ(value, "0");
  EXPECT_EQ(bank.substr(0, 6), screens::setup::testing::kOptionsBank);
}

// A grid in the page: a line typed into the blank row and saved, a flag
// toggled with the space bar, the last rows shown after scrolling to the
// end.
TEST(Browser, AGridTakesANewLineTheSpaceBarAndScrollsToTheEnd) {
  QM_SKIP_WITHOUT_BROWSER();
  GridDesk env;
  const AppOptions& options = env.options;
  const host::testing::TempDir& profile = env.profile;
  constexpr int kRows = 150;
  AddGridLines(options, kRows);
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path(), GridScreens()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click("[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"]"));
  const std::string grid = "[data-control=\"grdLines\"]";
  auto cell = [&](int row, int col) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  ASSERT_FALSE(b.Find(cell(1, 1)).empty());
  EXPECT_EQ(b.Text(grid + " th"), "Code");
  // The count follows the first page once the desk is idle.
  EXPECT_TRUE(b.WaitText(grid + " .qm-grid-more", "100 of 151"));

  // The space bar on row 2 toggles its flag.
  ASSERT_TRUE(b.Click(cell(2, 2)));
  ASSERT_TRUE(b.Until([&] { return b.Script("return document.querySelector('" + grid +
                                            " tr.qm-current-row') !== null;") == true; }));
  ASSERT_TRUE(b.Keys(grid, " "));
  EXPECT_TRUE(b.WaitText(cell(2, 3), "1"));
  b.Screenshot("qmdesk_grid_flag");

  // Scrolled to the end, the last rows and the blank row show.
  b.Script("const g = document.querySelector('" + grid + "'); g.scrollTop = g.scrollHeight;");
  ASSERT_FALSE(b.Find(cell(kRows, 1)).empty());
  EXPECT_EQ(b.Text(cell(kRows, 1)), "000150");
  const std::string blank = grid + " tr.qm-blank-row td[data-col=\"1\"]";
  ASSERT_FALSE(b.Find(blank).empty());
  b.Screenshot("qmdesk_grid_end");

  // A new line typed into the blank row, then saved.
  ASSERT_TRUE(b.DoubleClick(blank)) << b.last().dump();
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", "000200\xEE\x80\x87"));
  ASSERT_TRUE(b.WaitText(cell(kRows + 1, 1), "000200"));
  ASSERT_TRUE(b.DoubleClick(cell(kRows + 1, 2))) << b.last().dump();
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", "Added\xEE\x80\x87"));
  ASSERT_TRUE(b.WaitText(cell(kRows + 1, 2), "Added"));
  b.Screenshot("qmdesk_grid_new_line");
  ASSERT_TRUE(b.Click("[data-form=\"frmGridTest\"] [data-control=\"cmdSave\"]"));
  EXPECT_TRUE(b.Until([&] {
    const std::string more = b.Text(grid + " .qm-grid-more");
    return more.size() > 7 && more.substr(more.size() - 7) == " of 152";
  }));
  desk.Stop();

  // The new line and the flag, read through the runtime.
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View view;
  ASSERT_TRUE(client.Open("QT0230", &view).ok());
  std::string text;
  ASSERT_TRUE(view.Put("CODE", "000200").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  ASSERT_TRUE(view.Get("NAME", &text).ok());
  EXPECT_EQ(text.substr(0, 5), "Added");
  ASSERT_TRUE(view.Put("CODE", "000002").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  ASSERT_TRUE(view.Get("FLAG", &text).ok());
  EXPECT_EQ(text, "1");
}

// A row the screen selects below the rows in view is scrolled into view;
// once there, the user's own scrolling away from it stays.
TEST(Browser, ARowTheScreenSelectsFarDownIsScrolledIntoView) {
  QM_SKIP_WITHOUT_BROWSER();
  GridDesk env;
  AddGridLines(env.options, 150);
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path(), GridScreens()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click("[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"]"));
  const std::string grid = "[data-control=\"grdLines\"]";
  ASSERT_FALSE(b.Find(grid + " td[data-row=\"1\"]").empty());
  // Whether row `row` is drawn wholly inside the grid's box, below its
  // heading.
  auto in_view = [&](int row) {
    return b.Script("const g = document.querySelector('" + grid + "');"
                    "const r = g.querySelector('tr[data-row=\"" + std::to_string(row) + "\"]');"
                    "if (!r) return false;"
                    "const box = g.getBoundingClientRect(), at = r.getBoundingClientRect();"
                    "const head = g.querySelector('th').getBoundingClientRect().bottom;"
                    "return at.top >= head - 1 && at.bottom <= box.top + g.clientTop + g.clientHeight + 1;") ==
           true;
  };
  EXPECT_FALSE(in_view(120));
  // The grid's count, which comes once the desktop is idle, is in before
  // the user acts: rows numbered again later would move what they aim at.
  ASSERT_TRUE(b.Until([&] {
    return b.Script("const c = document.querySelector('" + grid + " .qm-grid-more');"
                    "return c !== null && !c.textContent.includes('or more');") == true;
  }));
  ASSERT_TRUE(b.Click("[data-form=\"frmGridTest\"] [data-control=\"cmdGo\"]"));
  ASSERT_TRUE(b.Until([&] {
    return b.Script("const r = document.querySelector('" + grid + " tr.qm-current-row');"
                    "return r !== null && r.dataset.row === '120';") == true;
  }));
  EXPECT_TRUE(b.Until([&] { return in_view(120); }));
  b.Screenshot("qmdesk_grid_selected_far_down");

  // Scrolled back to the top by hand: the grid's top row follows, and the
  // redraw that brings leaves the view where the user put it.
  b.Script("document.querySelector('" + grid + "').scrollTop = 0; return true;");
  // The scroll's redraw can come in more than one snapshot: row 1 is
  // waited for in view, not only drawn.
  ASSERT_TRUE(b.Until([&] { return !b.Find(grid + " td[data-row=\"1\"]").empty(); }));
  EXPECT_TRUE(b.Until([&] { return in_view(1); }));
  EXPECT_FALSE(in_view(120));
  desk.Stop();
}

// Colours and gestures on the page: a negative flag is drawn red; a double
// click reaches the grid's event first and opens an editor only where the
// grid takes the typing; a right click on a row reaches the grid as a
// right-button press on that row, on a heading nothing; the inputs reach
// the grid in the order given when a request is slow.
TEST(Browser, AGridDrawsItsColoursAndPassesDoubleAndRightClicks) {
  QM_SKIP_WITHOUT_BROWSER();
  GridDesk env;
  AddGridLines(env.options, 6, 3);
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path(), GridScreens()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click("[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"]"));
  const std::string grid = "[data-control=\"grdLines\"]";
  const std::string events = "[data-control=\"lblEvents\"]";
  auto cell = [&](int row, int col) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  auto colour = [&](const std::string& css) {
    const json quoted = css;
    return b.Script("return getComputedStyle(document.querySelector(" + quoted.dump() +
                    ")).color;");
  };
  ASSERT_FALSE(b.Find(cell(3, 3)).empty());
  EXPECT_EQ(b.Text(cell(3, 3)), "-5");
  EXPECT_EQ(colour(cell(3, 3)), "rgb(255, 0, 0)");
  EXPECT_NE(colour(cell(2, 3)), "rgb(255, 0, 0)");  // a plain cell keeps the page's colour

  // A code of a stored line takes no typing: the event, no editor.
  ASSERT_TRUE(b.DoubleClick(cell(2, 1))) << b.last().dump();
  ASSERT_TRUE(b.WaitText(events, "1: DblClick 2 1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a wrong editor would show
  EXPECT_TRUE(b.Gone(grid + " input.qm-cell-edit"));
  // A description takes it: the event first, then the editor.
  ASSERT_TRUE(b.DoubleClick(cell(4, 2))) << b.last().dump();
  ASSERT_TRUE(b.WaitText(events, "2: DblClick 4 2"));
  ASSERT_FALSE(b.Find(grid + " td[data-row=\"4\"] input.qm-cell-edit").empty());
  b.Screenshot("qmdesk_grid_colours_editing");
  // Enter, unchanged: the editor goes down to the next row's description;
  // Escape closes it.
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", "\xEE\x80\x87"));
  ASSERT_FALSE(b.Find(grid + " td[data-row=\"5\"][data-col=\"2\"] input.qm-cell-edit").empty());
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", "\xEE\x80\x8C"));
  ASSERT_TRUE(b.Gone(grid + " input.qm-cell-edit"));

  // Right clicks: on a heading nothing reaches the grid, on a row cell a
  // right-button press on that row (the count shows nothing came between).
  auto right_click = [&](const std::string& css) {
    const json quoted = css;
    return b.Script("const e = document.querySelector(" + quoted.dump() +
                    "); if (!e) return false; e.dispatchEvent(new MouseEvent('contextmenu',"
                    " {bubbles: true, cancelable: true, button: 2})); return true;") == true;
  };
  ASSERT_TRUE(right_click(grid + " th"));
  ASSERT_TRUE(right_click(cell(5, 2)));
  EXPECT_TRUE(b.WaitText(events, "3: MouseDown 2 row 5")) << b.Text(events);
  b.Screenshot("qmdesk_grid_colours");

  // The inputs reach the grid in the order given even when the request of
  // the first is slow (the page sends an input once the one before it has
  // been taken): the first input's request from now on waits half a second
  // before it goes; a double click, then at once a right click.
  ASSERT_EQ(b.Script("const real = window.fetch; let slow = true;"
                     "window.fetch = (path, init) => {"
                     "  if (path !== '/api/input' || !slow) return real(path, init);"
                     "  slow = false;"
                     "  return new Promise((ok) => setTimeout(ok, 500)).then(() => real(path, init));"
                     "}; return true;"),
            true);
  ASSERT_TRUE(b.DoubleClick(cell(2, 1))) << b.last().dump();
  ASSERT_TRUE(right_click(cell(5, 2)));
  EXPECT_TRUE(b.WaitText(events, "5: MouseDown 2 row 5")) << b.Text(events);
}

// The desktop as the README starts it: on a company made as scripts/demo
// makes it (qm company create --sample, then modules/sample/setup.qms). Its
// Options show the default bank the setup gave; the Default Bank Code
// finder lists the banks with their names, USBANK is picked from it and
// saved, and the view client reads it back.
TEST(Browser, TheDefaultBankIsPickedFromTheFinderOnTheDemoCompany) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms"});
  ASSERT_TRUE(env.made);
  const AppOptions& options = env.options;
  const host::testing::TempDir& profile = env.profile;

  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM4100UICtrl\"] ";
  ASSERT_TRUE(b.Click(OptionsButton()));
  const std::string bank = screen + "[data-control=\"DEFBANK\"] ";
  ASSERT_FALSE(b.Find(bank + "input").empty());
  const std::string bank_input = "return document.querySelector(" + json(bank + "input").dump() + ").value;";
  // The record reaches the page after the screen's window.
  EXPECT_TRUE(b.Until([&] { return b.Script(bank_input) == "TDBANK"; })) << b.Script(bank_input);
  b.Screenshot("qmdesk_demo_options");
  ASSERT_TRUE(b.Click(bank + ".qm-finder"));
  const std::string finder = "[data-form=\"frmFinder\"] ";
  const std::string rows = finder + "[data-control=\"lstRows\"]";
  ASSERT_FALSE(b.Find(rows + " tr[data-row]").empty());
  // A table under the columns' headings, titled by what is found.
  EXPECT_EQ(b.Text(rows + " th"), "Bank code");
  EXPECT_EQ(b.Text(finder + ".qm-caption").find("QM"), std::string::npos)
      << b.Text(finder + ".qm-caption");
  const std::string listing =
      "return [...document.querySelectorAll('[data-form=\"frmFinder\"] "
      "[data-control=\"lstRows\"] tr[data-row]')].map((r) => r.cells[0].textContent);";
  const json listed = b.Script(listing);
  ASSERT_TRUE(listed.is_array()) << listed;
  ASSERT_EQ(listed.size(), 2u) << listed;
  EXPECT_EQ(listed[0].get<std::string>().rfind("TDBANK", 0), 0u) << listed;
  EXPECT_EQ(listed[1].get<std::string>().rfind("USBANK", 0), 0u) << listed;
  // The buttons carry the template library's captions.
  EXPECT_EQ(b.Text(finder + "[data-control=\"cmdSelect\"]"), "OK");
  EXPECT_EQ(b.Text(finder + "[data-control=\"cmdCancel\"]"), "Cancel");
  b.Screenshot("qmdesk_demo_finder");
  // Typing narrows the rows by the first column; Enter picks the first.
  ASSERT_TRUE(b.Keys(rows + " input.qm-finder-search", "us"));
  ASSERT_TRUE(b.Until([&] { return b.Script(listing).size() == 1; })) << b.Script(listing);
  EXPECT_EQ(b.Script(listing)[0].get<std::string>().rfind("USBANK", 0), 0u);
  b.Screenshot("qmdesk_demo_finder_narrowed");
  ASSERT_TRUE(b.Keys(rows + " input.qm-finder-search", kEnter));
  EXPECT_TRUE(b.Gone(finder));
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  EXPECT_EQ(b.Script(bank_input), "USBANK");
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));
  b.Screenshot("qmdesk_demo_saved");
  desk.Stop();

  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View view;
  ASSERT_TRUE(client.Open("QM0001", &view).ok());
  ASSERT_TRUE(view.Put("OPTIONID", "QM01").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  std::string saved;
  ASSERT_TRUE(view.Get("DEFBANK", &saved).ok());
  EXPECT_EQ(saved, "USBANK");
}

// The Pairline options and the rules template report from the desktop list
// on the demo company with its imported statement: an allocation default
// picked and saved; the report screen on the default template.
TEST(Browser, PairlineOptionsAreSavedAndTheRulesReportOpensFromTheDesktopList) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "statement.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM6208")));
  const std::string screen = "[data-form=\"AccpacQM6208UICtrl\"] ";
  const std::string receipt = screen + "[data-control=\"fecQMZQOPTI_ARRCPTALLO\"]";
  ASSERT_FALSE(b.Find(receipt).empty());
  const std::string value =
      "return document.querySelector(" + json(receipt).dump() + ").value;";
  EXPECT_TRUE(b.Until([&] { return b.Script(value) == "No Allocation"; })) << b.Script(value);
  ASSERT_TRUE(b.Choose(receipt, "Allocate Later"));
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  b.Screenshot("qmdesk_pairline_options");
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));

  ASSERT_TRUE(b.Click(ScreenButton("QM6410")));
  const std::string report = "[data-form=\"AccpacQM6410UICtrl\"] ";
  const std::string to = report + "[data-control=\"fecQMZQDF_CATEGORY_FROM\"][data-index=\"1\"] input";
  ASSERT_FALSE(b.Find(to).empty());
  const std::string to_value = "return document.querySelector(" + json(to).dump() + ").value;";
  EXPECT_TRUE(b.Until([&] { return b.Script(to_value) == "ZZZZZZZZZZZZ"; })) << b.Script(to_value);
  b.Screenshot("qmdesk_rules_report");
  env.Stop();

  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View view;
  ASSERT_TRUE(client.Open("QM0069", &view).ok());
  ASSERT_TRUE(view.Put("OPTIONID", "ZQ01").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  std::string saved;
  ASSERT_TRUE(view.Get("ARRCPTALLO", &saved).ok());
  EXPECT_EQ(saved, "4");
}

// The rules templates screen from the desktop list on the demo company with
// its imported statement: the template GENERIC typed, its catch-all row in
// the grid; the Category Maintenance tab.
TEST(Browser, TheRulesTemplateOpensFromTheDesktopList) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "statement.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM6203")));
  const std::string screen = "[data-form=\"AccpacQM6203UICtrl\"] ";
  const std::string code = screen + "[data-control=\"fecQMZQDF_DFAULTCODE\"] input";
  ASSERT_FALSE(b.Find(code).empty());
  ASSERT_TRUE(Replace(b, code, "GENERIC"));
  const std::string desc = screen + "[data-control=\"fecQMZQDF_DFAULTDESC\"] input";
  const std::string desc_value = "return document.querySelector(" + json(desc).dump() + ").value;";
  EXPECT_TRUE(b.Until([&] { return b.Script(desc_value) == "Generic CSV statements"; }))
      << b.Script(desc_value);
  b.Screenshot("qmdesk_rules_template");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"tabQMZQDF\"] [data-tab=\"1\"]"));
  const std::string from = screen + "[data-control=\"fecQMZQDF_CATEGORY_FROM\"]";
  const std::string shown =
      "const e = document.querySelector(" + json(from).dump() + "); return e && e.offsetParent ? 'yes' : 'no';";
  EXPECT_TRUE(b.Until([&] { return b.Script(shown) == "yes"; }));
  b.Screenshot("qmdesk_rules_categories");
  env.Stop();
}

// The statement import formats from the desktop list on the demo company:
// a format typed shows its header, with the masked verify value.
TEST(Browser, TheImportFormatsShowAFormat) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "statement.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM6205")));
  const std::string screen = "[data-form=\"AccpacQM6205UICtrl\"] ";
  const std::string number = screen + "[data-control=\"fecQMZQBK_BANKNO\"] input";
  ASSERT_TRUE(b.Until([&] { return !b.Find(number).empty(); }));
  ASSERT_TRUE(Replace(b, number, "301"));
  const std::string name = screen + "[data-control=\"fecQMZQBK_FMTNAME\"] input";
  const std::string value = "return document.querySelector(" + json(name).dump() + ").value;";
  EXPECT_TRUE(b.Until([&] { return b.Script(value) == "Generic CSV"; })) << b.Script(value);
  const std::string length = screen + "[data-control=\"fecQMZQBK_LENREF\"] input";
  EXPECT_EQ(b.Script("return document.querySelector(" + json(length).dump() + ").value;"), "30");
  b.Screenshot("qmdesk_import_formats");
  env.Stop();
}

// Post Batches from the desktop list on the demo company, its batch Ready To
// Post: All, Post, the view's summary answered by a click; the screen closes
// and the runtime reads the batch posted.
TEST(Browser, PostBatchesPostsTheReadyBatchOfTheDemoCompany) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  const AppOptions& options = env.options;
  const auto batch_status = [&](const char* put_ready) {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    EXPECT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View view;
    std::string status;
    EXPECT_TRUE(client.Open("QM0009", &view).ok());
    EXPECT_TRUE(view.Put("BATCHID", "000001").ok() && view.Run(QM_OP_READ).ok());
    if (put_ready != nullptr) {
      EXPECT_TRUE(view.Put("SWTOPOST", put_ready).ok() && view.Run(QM_OP_UPDATE).ok());
    }
    view.Get("STATUS", &status);
    return status;
  };
  ASSERT_EQ(batch_status("1"), "0");

  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM1500UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM1500")));
  ASSERT_FALSE(b.Find(screen + "[data-control=\"optAll\"]").empty());
  // The screen as it stands once started: its title and the ready range.
  EXPECT_TRUE(b.WaitText(screen + ".qm-caption", "Q/M Post Batches")) << b.Text(screen + ".qm-caption");
  b.Screenshot("qmdesk_post_batches");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"optAll\"]"));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Post_Button\"]"));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("1 batch was posted with posting sequence 1."),
            std::string::npos);
  b.Screenshot("qmdesk_post_batches_posted");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  EXPECT_TRUE(b.Gone(screen + "[data-control=\"optAll\"]"));
  desk.Stop();
  EXPECT_EQ(batch_status(nullptr), "3");
}

// The bookkeeper's tick on the demo company with its batch posted: a double
// click on each posted transaction's status reconciles it and moves the BK
// balance; the screen saves nothing itself, so both are still reconciled
// when it is opened again, and the runtime reads them so.
TEST(Browser, ReconcilingThePostedEntriesOfTheDemoCompanyIsKept) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  const AppOptions& options = env.options;
  const host::testing::TempDir& profile = env.profile;
  auto bank_balance = [&] {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    EXPECT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View view;
    std::string balance;
    EXPECT_TRUE(client.Open("QM0003", &view).ok());
    EXPECT_TRUE(view.Put("BANKCODE", "TDBANK").ok() && view.Run(QM_OP_READ).ok());
    view.Get("BALBANK", &balance);
    return balance;
  };
  const std::string bank_before = bank_balance();

  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM6100UICtrl\"] ";
  const std::string grid = screen + "[data-control=\"avlcQMTRHD\"]";
  const std::string bk = screen + "[data-control=\"lblBKAmt\"]";
  auto status = [&](int row) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"5\"]";
  };
  auto open_bank = [&] {
    ASSERT_TRUE(b.Click(ScreenButton("QM6100")));
    const std::string code = screen + "[data-control=\"fecQMBANK_BANKCODE\"] input";
    ASSERT_FALSE(b.Find(code).empty());
    ASSERT_TRUE(b.Keys(code, "TDBANK\xEE\x80\x84"));  // Tab
    ASSERT_FALSE(b.Find(status(2)).empty());
  };
  open_bank();
  std::string shown = b.Text(bk);
  for (int row : {1, 2}) {
    ASSERT_TRUE(b.DoubleClick(status(row))) << b.last().dump();
    EXPECT_TRUE(b.WaitText(status(row), "X")) << row;
    EXPECT_TRUE(b.Until([&] { return b.Text(bk) != shown; })) << row;
    shown = b.Text(bk);
  }
  b.Screenshot("qmdesk_reconciliation_reconciled");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Close_Button\"]"));
  ASSERT_TRUE(b.Gone(grid));
  open_bank();
  for (int row : {1, 2}) EXPECT_TRUE(b.WaitText(status(row), "X")) << row;
  desk.Stop();

  const std::string bank_after = bank_balance();
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View rows;
  ASSERT_TRUE(client.Open("QM0018", &rows).ok());
  ASSERT_TRUE(rows.Browse("BANKCODE = \"TDBANK      \"", true).ok());
  int reconciled = 0;
  while (rows.Run(QM_OP_FETCH).ok()) {
    std::string text;
    rows.Get("RECONCILED", &text);
    reconciled += text == "1";
  }
  EXPECT_EQ(reconciled, 2);
  // The receipt of 250.00 and the payment of 75.50.
  EXPECT_DOUBLE_EQ(std::stod(bank_after) - std::stod(bank_before), 174.5);
}

// The reconciliation screen's dialogs on the demo company with its batch
// posted: Adjust and Reverse from the pop-up menu of the first entry, and
// Reverse Range from the toolbar, each shown and closed.
TEST(Browser, TheReconciliationDialogsOpenOnAPostedEntry) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM6100UICtrl\"] ";
  const std::string grid = screen + "[data-control=\"avlcQMTRHD\"]";
  const std::string first = grid + " td[data-row=\"1\"][data-col=\"2\"]";
  ASSERT_TRUE(b.Click(ScreenButton("QM6100")));
  const std::string code = screen + "[data-control=\"fecQMBANK_BANKCODE\"] input";
  ASSERT_FALSE(b.Find(code).empty());
  ASSERT_TRUE(b.Keys(code, "TDBANK\xEE\x80\x84"));  // Tab
  ASSERT_FALSE(b.Find(first).empty());
  auto from_popup = [&](const char* item) {
    const json quoted = first;
    ASSERT_EQ(b.Script("const e = document.querySelector(" + quoted.dump() +
                       "); if (!e) return false; e.dispatchEvent(new MouseEvent('contextmenu',"
                       " {bubbles: true, cancelable: true, button: 2})); return true;"),
              true);
    ASSERT_TRUE(b.Click(std::string(".qm-popup [data-control=\"") + item + "\"]"));
  };
  // A click on a cell puts the focus on the grid, so what is typed next is
  // the grid's (the grid handles MouseDown for its menu: it is no splitter).
  ASSERT_TRUE(b.Click(grid + " td[data-row=\"1\"][data-col=\"6\"]")) << b.last().dump();
  EXPECT_TRUE(b.Until([&] {
    return b.Script("return document.activeElement.dataset.control || '';") == "avlcQMTRHD";
  }));
  // The pop-up menu closes with nothing chosen on Escape, and on a press
  // outside it.
  const json quoted_first = first;
  const std::string right_press = "const e = document.querySelector(" + quoted_first.dump() +
                                  "); if (!e) return false; e.dispatchEvent(new MouseEvent("
                                  "'contextmenu', {bubbles: true, cancelable: true, button: 2}));"
                                  " return true;";
  ASSERT_EQ(b.Script(right_press), true);
  ASSERT_FALSE(b.Find(".qm-popup [data-control=\"GE_Adjust\"]").empty());
  ASSERT_EQ(b.Script("document.activeElement.dispatchEvent(new KeyboardEvent('keydown',"
                     " {key: 'Escape', bubbles: true})); return true;"),
            true);
  ASSERT_TRUE(b.Gone(".qm-popup"));
  ASSERT_EQ(b.Script(right_press), true);
  ASSERT_FALSE(b.Find(".qm-popup [data-control=\"GE_Adjust\"]").empty());
  ASSERT_EQ(b.Script("const l = document.querySelector('.qm-popup-layer'); if (!l) return false;"
                     " l.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0}));"
                     " return true;"),
            true);
  ASSERT_TRUE(b.Gone(".qm-popup"));
  auto shown_and_closed = [&](const char* form, const char* shot, const char* control) {
    const std::string dialog = std::string("[data-form=\"") + form + "\"] ";
    ASSERT_FALSE(b.Find(dialog + "[data-control=\"" + control + "\"]").empty()) << form;
    b.Screenshot(shot);
    ASSERT_TRUE(b.Click(dialog + "[data-control=\"APP_Close_Button\"]"));
    ASSERT_TRUE(b.Gone(dialog + "[data-control=\"APP_Close_Button\"]"));
  };
  from_popup("GE_Adjust");
  // The row's optional fields from its cell button, then the dialog itself.
  const std::string optional = "[data-form=\"frmQMAdj\"] [data-control=\"avlcQMADJ\"] "
                               "td[data-row=\"1\"][data-col=\"19\"] .qm-cell-button";
  ASSERT_FALSE(b.Find(optional).empty());
  const json quoted = optional;
  ASSERT_EQ(b.Script("const e = document.querySelector(" + quoted.dump() +
                     "); if (!e) return false; e.click(); return true;"),
            true);
  const std::string values = "[data-form=\"frmOptAdj\"] [data-control=\"ofcGrid\"]";
  ASSERT_FALSE(b.Find(values).empty());
  EXPECT_TRUE(b.Until([&] { return b.Text(values).find("REGION") != std::string::npos; }));
  // Drawn over the adjustments dialog before the picture is taken.
  EXPECT_TRUE(b.Until([&] {
    return b.Script("const f = document.querySelector('[data-form=\"frmOptAdj\"]');"
                    " const r = f.getBoundingClientRect();"
                    " const e = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);"
                    " return !!e && f.contains(e);") == true;
  }));
  shown_and_closed("frmOptAdj", "qmdesk_reconciliation_optional_fields", "ofcGrid");
  shown_and_closed("frmQMAdj", "qmdesk_reconciliation_adjustments", "avlcQMADJ");
  from_popup("GE_Reverse");
  shown_and_closed("frmRvse", "qmdesk_reconciliation_reversal", "fecQMTRANR_REVDATE");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"QM2_RANGEREV\"]"));
  shown_and_closed("frmRvse", "qmdesk_reconciliation_reversal_range", "cmdGo");
  env.Stop();
}

// The enquiry on the demo company with its batch posted. Opened from the
// desktop list: the default bank TDBANK is loaded and Go lists its posted
// transactions with the history list below. Opened as the statement
// matching editor opens it: Select with Bottom Grid in the options dialog
// closes the screen and keeps the chosen reference for the editor.
TEST(Browser, TheEnquiryListsTheBanksTransactionsAndHandsOneToTheMatchingEditor) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  const std::string screen = "[data-form=\"AccpacQM6500UICtrl\"] ";
  const std::string grid = screen + "[data-control=\"avlcQMTRHD\"]";
  const std::string go = screen + "[data-control=\"cmdGo\"]";
  auto in_browser = [&](const AppOptions& options, const std::function<void(Browser&)>& act) {
    DeskInBrowser desk;
    ASSERT_TRUE(desk.Start(options, env.profile.path()));
    Browser& b = desk.browser();
    act(b);
    desk.Stop();
  };
  in_browser(env.options, [&](Browser& b) {
    ASSERT_TRUE(b.Click(ScreenButton("QM6500")));
    ASSERT_FALSE(b.Find(go).empty());
    ASSERT_TRUE(b.Click(screen + "[data-control=\"chkIncludeHistory\"] input"));
    ASSERT_TRUE(b.Click(go));
    ASSERT_FALSE(b.Find(grid + " td[data-row=\"2\"]").empty()) << b.last().dump();
    // Amounts to the right, the status centred, descriptions to the left.
    const auto align = [&](const char* caption) {
      return b.Script("const td = document.querySelector('" + grid +
                      " td[data-row=\"2\"][data-caption=\"" + caption +
                      "\"]'); return td ? getComputedStyle(td).textAlign : '';").get<std::string>();
    };
    EXPECT_EQ(align("Amount"), "right");
    EXPECT_EQ(align("S"), "center");
    const std::string left = align("Description");
    EXPECT_TRUE(left == "start" || left == "left") << left;
    b.Screenshot("qmdesk_enquiry");
    // Clicked into, an amount cell shows its control: a read-only box with
    // the row's amount in the bank's currency, whose text can be selected;
    // a description cell has none.
    const auto cell = [&](int row, const char* caption) {
      return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-caption=\"" + caption + "\"]";
    };
    const std::string amount = b.Text(cell(2, "Amount"));
    ASSERT_FALSE(amount.empty());
    ASSERT_TRUE(b.Click(cell(2, "Amount")));
    const std::string box = cell(2, "Amount") + " input.qm-cell-control";
    ASSERT_FALSE(b.Find(box).empty()) << b.last().dump();
    EXPECT_EQ(b.Value(box), amount);
    EXPECT_TRUE(b.Property(box, "readOnly"));
    EXPECT_EQ(b.Script("const i = document.querySelector('" + box +
                       "'); return getComputedStyle(i).textAlign;"),
              "right");
    // Clicked again, the box takes the focus and stays, its text selected
    // whole to be copied.
    ASSERT_TRUE(b.Click(box));
    EXPECT_EQ(b.Script("const i = document.querySelector('" + box + "'); i.select();"
                       " return document.activeElement === i && i.selectionEnd - i.selectionStart;"),
              static_cast<int>(amount.size()));
    b.Screenshot("qmdesk_enquiry_amount_cell");
    ASSERT_TRUE(b.Click(cell(2, "Description")));
    EXPECT_TRUE(b.Gone(grid + " input.qm-cell-control"));
    EXPECT_EQ(b.Text(cell(2, "Amount")), amount);
  });
  AppOptions selecting = env.options;
  selecting.open = "QM6500";
  selecting.key = "QMPLINTDBANK";
  in_browser(selecting, [&](Browser& b) {
    ASSERT_TRUE(b.Click(go));
    ASSERT_TRUE(b.Click(grid + " td[data-row=\"2\"][data-col=\"2\"]")) << b.last().dump();
    ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Select_Button\"]"));
    const std::string dialog = "[data-form=\"frmPlinGrid\"] ";
    const std::string bottom = dialog + "[data-control=\"optGrid\"][data-index=\"2\"] input";
    ASSERT_TRUE(b.Click(bottom));
    EXPECT_TRUE(b.WaitProperty(bottom, "checked", true));
    b.Screenshot("qmdesk_enquiry_grid_options");
    ASSERT_TRUE(b.Click(dialog + "[data-control=\"APP_Close_Button\"]"));
    ASSERT_TRUE(b.Gone(grid));
  });
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(selecting.settings, &d), 0);
  std::string kept;
  ASSERT_EQ(d->preferences().Read("ADMIN", "QM6500", "QMENQZQ", &kept), 0);
  EXPECT_EQ(kept.substr(kept.size() - 2), " 2");
  EXPECT_NE(kept.find("1002"), std::string::npos) << kept;
}

// The bookkeeper prints the demo company's cash book of TDBANK around its
// posted batch: Q/M Quillmark Reports from the desktop list, the bank, the
// dates, Print, File in the destination dialog; the file shows the opening
// balance, the receipt of 250.00, the payment of 75.50 and the closing
// balance.
TEST(Browser, TheCashBookOfThePostedBatchIsPrintedToAFile) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  std::string first = "99999999", last;
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View rows;
    ASSERT_TRUE(client.Open("QM0018", &rows).ok());
    ASSERT_TRUE(rows.Browse("BANKCODE = \"TDBANK\"", true).ok());
    while (rows.Run(QM_OP_FETCH).ok()) {
      std::string date;
      rows.Get("DATE", &date);
      first = std::min(first, date);
      last = std::max(last, date);
    }
  }
  ASSERT_FALSE(last.empty());
  host::testing::TempDir printed;
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM7100")));
  const std::string screen = "[data-form=\"AccpacQM7100UICtrl\"] ";
  const std::string code = screen + "[data-control=\"fecQMPRBOOK_BANKCODE\"] input";
  ASSERT_FALSE(b.Find(code).empty());
  const auto replace = [&](const std::string& css, const std::string& text) {
    return Replace(b, css, text);
  };
  ASSERT_TRUE(replace(code, "TDBANK"));
  const std::string date = screen + "[data-control=\"lDate\"][data-index=\"%\"]";
  const auto dated = [&](int i) { return std::string(date).replace(date.find('%'), 1, std::to_string(i)); };
  ASSERT_TRUE(replace(dated(0), first));
  ASSERT_TRUE(replace(dated(1), last));
  b.Screenshot("qmdesk_cash_book_report");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Print_Button\"]"));
  EXPECT_TRUE(PrintToFolder(b, printed.path(), "qmdesk_cash_book_destination"));
  env.Stop();
  ExpectPrinted(printed.path(), {"Opening Balance", "250.00", "-75.50", "Closing Balance"});
}

// The bookkeeper projects the demo company's cash flow: Q/M Print Cashflow
// from the desktop list, TDBANK ticked in the grid (the record's tick shows
// "Yes"), the year's periods from period 1 as the screen starts, Print, File
// in the destination dialog; the file shows the posted receipt of 250.00 and
// payment of 75.50 in their period and the net cash flow of 174.50.
TEST(Browser, TheCashFlowOfTheTickedBankIsPrintedToAFile) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  host::testing::TempDir printed;
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM7400")));
  const std::string screen = "[data-form=\"AccpacQM7400UICtrl\"] ";
  const std::string tick = screen + "[data-control=\"avlcQMBANK_SELECT\"] td[data-row=\"1\"][data-col=\"1\"]";
  ASSERT_TRUE(b.Click(tick));
  EXPECT_TRUE(b.WaitText(tick, "Yes"));
  b.Screenshot("qmdesk_cash_flow_report");
  // The segment arrangement with budgets shows the segment and the
  // budget fields; back to the accounts without budgets.
  const std::string budgets = screen + "[data-control=\"fecQMPRNT_SWBUDGETS\"] input";
  const std::string sort = screen + "[data-control=\"fecQMPRNT_SORTSEQ\"]";
  const std::string segment = screen + "[data-control=\"fecQMPRNT_SEGDESC\"]";
  ASSERT_TRUE(b.Click(budgets));
  ASSERT_TRUE(b.Click(sort + " option:nth-child(3)"));
  EXPECT_TRUE(b.WaitProperty(segment, "hidden", false));
  b.Screenshot("qmdesk_cash_flow_segment");
  ASSERT_TRUE(b.Click(sort + " option:nth-child(1)"));
  EXPECT_TRUE(b.WaitProperty(segment, "hidden", true));
  ASSERT_TRUE(b.Click(budgets));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Print_Button\"]"));
  EXPECT_TRUE(PrintToFolder(b, printed.path()));
  env.Stop();
  ExpectPrinted(printed.path(),
                {"Opening Balance", "Inflows", "4000", "250.00", "Outflows", "6100", "75.50",
                 "Net Cash Flow", "174.50", "Closing Balance"},
                "qmdesk_cash_flow_pdf");
}

// A report screen opened from the desktop list of the demo company (set up,
// its batch entered and posted): `choose` sets it up on its form (the CSS
// prefix of the form given), its screenshot is kept as `picture`, Print
// goes to a file, which shows each text of `shown` in this order.
void PrintFromTheDesktopList(const char* program,
                             const std::function<void(Browser&, const std::string&)>& choose,
                             const std::string& picture, const std::vector<const char*>& shown) {
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  host::testing::TempDir printed;
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton(program)));
  const std::string screen = std::string("[data-form=\"Accpac") + program + "UICtrl\"] ";
  choose(b, screen);
  b.Screenshot(picture);
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Print_Button\"]"));
  EXPECT_TRUE(PrintToFolder(b, printed.path()));
  env.Stop();
  ExpectPrinted(printed.path(), shown, (picture + "_pdf").c_str());
}

// The registers from the desktop list: the range proposes the first and
// the last bank; the retrieval register is chosen and printed to a file.
TEST(Browser, TheRetrievalRegisterIsPrintedToAFile) {
  QM_SKIP_WITHOUT_BROWSER();
  PrintFromTheDesktopList(
      "QM5200",
      [](Browser& b, const std::string& screen) {
        const std::string retrieval = screen + "[data-control=\"optRegisterType\"][data-index=\"3\"] input";
        ASSERT_TRUE(b.Click(retrieval));
        EXPECT_TRUE(b.WaitProperty(retrieval, "checked", true));
      },
      "qmdesk_register_reports", {"Retrieval Register", "Banks From [TDBANK] To [USBANK]"});
}

// The missing cheques of the demo company's TDBANK: Q/M Print Missing Checks
// from the desktop list proposes the user's default bank; from 995 to 1001
// the posted receipt carries 1001, so 995 to 1000 are printed as missing.
TEST(Browser, TheMissingChequesOfTheDefaultBankArePrintedToAFile) {
  QM_SKIP_WITHOUT_BROWSER();
  PrintFromTheDesktopList(
      "QM5300",
      [](Browser& b, const std::string& screen) {
        const std::string reference = screen + "[data-control=\"fecQMPRMCHK_REF\"][data-index=\"%\"] input";
        const auto box = [&](int i) { return std::string(reference).replace(reference.find('%'), 1, std::to_string(i)); };
        ASSERT_FALSE(b.Find(box(0)).empty());
        ASSERT_TRUE(Replace(b, box(0), "995"));
        ASSERT_TRUE(Replace(b, box(1), "1001"));
      },
      "qmdesk_missing_cheques",
      {"Missing Cheques", "Bank to Process [TDBANK]", "Reference", "995", "996", "997", "998", "999", "1000"});
}

// The source journals of the demo company: Q/M Print Source Journals from
// the desktop list prints its first ranges as they stand, grouped by bank,
// under the status line.
TEST(Browser, TheSourceJournalsArePrintedToAFile) {
  QM_SKIP_WITHOUT_BROWSER();
  PrintFromTheDesktopList(
      "QM7300",
      [](Browser& b, const std::string& screen) {
        ASSERT_FALSE(b.Find(screen + "[data-control=\"fecQMPRSJNL_FROM\"][data-index=\"0\"] input").empty());
        // The start-up's captions and first ranges have reached the page.
        ASSERT_TRUE(b.Until([&] {
          const json v = b.Script("const e = document.querySelector('" + screen +
                                  "[data-control=\"frameStatus\"]'); return e ? e.textContent : '';");
          return v.is_string() && v.get<std::string>().find("Reconciled Status") != std::string::npos;
        }));
      },
      "qmdesk_source_journals",
      {"Source Journals", "Bank Code", "Reconciled Status: Open", "TDBANK", "Total for Bank Code:",
       "Report Total:"});
}

// Batch Entry on the set-up sample company: a new batch at TDBANK, a
// receipt from miscellaneous code 1000 under reference R1001, its line
// typed into the grid's blank row (RC, 4000, 250.00), saved, then posted
// with Show Post Form off (21341 answered by a click). The screen shows the batch posted and read-only;
// the runtime reads the batch posted and its transaction in QM0018.
// A receipt typed into Batch Entry's open batch as the bookkeeper types it:
// bank TDBANK, code 1000, reference R1001, one line of 250.00 on account
// 4000 under source code RC. Nothing is saved yet.
void TypeReceipt(Browser& b) {
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Keys(control("fecQMBCTL_BANKCODE") + " input",
                     "\xEE\x80\x89" "a" "\xEE\x80\x89" "TDBANK\xEE\x80\x84"));
  ASSERT_TRUE(b.Keys(control("fecQMBTHD_MISCCODE") + " input",
                     "\xEE\x80\x89" "a" "\xEE\x80\x89" "1000\xEE\x80\x84"));
  // A receipt is posted under its reference.
  ASSERT_TRUE(b.Keys(control("fecQMBTHD_REFERENCE") + " input", "R1001\xEE\x80\x84"));
  const std::string grid = control("avlcQMBTDT");
  const std::vector<std::string> fields = screens::batch_entry::DetailGridFields();
  auto col = [&](const char* field) {
    return std::to_string(std::find(fields.begin(), fields.end(), field) - fields.begin() + 1);
  };
  auto blank = [&](const char* field) {
    return grid + " tr.qm-blank-row td[data-col=\"" + col(field) + "\"]";
  };
  auto cell = [&](int row, const char* field) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" + col(field) +
           "\"]";
  };
  for (const auto& [field, text] : {std::pair<const char*, const char*>{"SRCECODE", "RC"},
                                    {"ACCTID", "4000"}, {"DEBITAMT", "250.00"}}) {
    const std::string target = field == std::string("SRCECODE") ? blank(field) : cell(1, field);
    ASSERT_FALSE(b.Find(target).empty()) << field;
    ASSERT_TRUE(b.DoubleClick(target)) << b.last().dump();
    // Whatever the cell shows is replaced (Ctrl+A first).
    ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit",
                       "\xEE\x80\x89" "a" "\xEE\x80\x89" + std::string(text) + "\xEE\x80\x87"));
    ASSERT_TRUE(b.Until([&] { return b.Text(cell(1, field)) == text ||
                                     b.Text(cell(1, field)).rfind(text, 0) == 0; }))
        << field << ": " << b.Text(cell(1, field));
  }
}

// The batch stored as posted, and TDBANK holding its one transaction.
void ExpectPostedWithOneTransaction(const AppOptions& options, const std::string& batch) {
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View control;
  ASSERT_TRUE(client.Open("QM0009", &control).ok());
  ASSERT_TRUE(control.Put("BATCHID", batch).ok());
  ASSERT_TRUE(control.Run(QM_OP_READ).ok());
  std::string status;
  ASSERT_TRUE(control.Get("STATUS", &status).ok());
  EXPECT_EQ(status, "3");
  host::client::View rows;
  ASSERT_TRUE(client.Open("QM0018", &rows).ok());
  ASSERT_TRUE(rows.Browse("BANKCODE = \"TDBANK      \"", true).ok());
  int transactions = 0;
  while (rows.Run(QM_OP_FETCH).ok()) ++transactions;
  EXPECT_EQ(transactions, 1);
}

TEST(Browser, AReceiptTypedInBatchEntryIsPosted) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms"});
  ASSERT_TRUE(env.made);
  // A session date inside the sample's open fiscal periods.
  env.options.settings.date = {20260302};
  const AppOptions& options = env.options;
  std::string batch;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  auto value = [&](const char* name) {
    const json v = b.Script("const e = document.querySelector('" + control(name) +
                            " input'); return e ? e.value : null;");
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_FALSE(b.Find(control("fecQMBCTL_BATCHID") + " input").empty());
  ASSERT_TRUE(b.Click(control("fecQMBCTL_BATCHID") + " .qm-new"));
  ASSERT_TRUE(b.Until([&] { return value("fecQMBCTL_BATCHID") == "000001"; }))
      << value("fecQMBCTL_BATCHID");
  batch = value("fecQMBCTL_BATCHID");
  ASSERT_NO_FATAL_FAILURE(TypeReceipt(b));
  b.Screenshot("qmdesk_batch_entry_receipt");
  const std::string save = control("APP_Save_Button");
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));
  ASSERT_TRUE(b.Click(control("APP_Post_Button")));
  ASSERT_FALSE(b.Find("[data-question=\"box\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"box\"] .qm-prompt").find("is not set to Ready To Post"),
            std::string::npos);
  ASSERT_TRUE(b.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  ASSERT_TRUE(b.Gone("[data-question=\"box\"]"));
  // The posting run reports what it posted; the display is closed.
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_EQ(b.Text("[data-question=\"errors\"] .qm-errors").find("error"), std::string::npos)
      << b.Text("[data-question=\"errors\"] .qm-errors");
  b.Screenshot("qmdesk_batch_entry_post_report");
  ASSERT_TRUE(b.Click("[data-question=\"errors\"] [data-answer=\"close\"]"));
  ASSERT_TRUE(b.WaitProperty(control("APP_Post_Button"), "disabled", true));
  EXPECT_TRUE(b.Property(save, "disabled"));
  EXPECT_TRUE(b.Property(control("APP_Delete_Button"), "disabled"));
  // Posted without errors: the drill-down to its transaction shows.
  EXPECT_EQ(b.Script("const e = document.querySelector('" + control("fecTransDrillDown") +
                     "'); return e !== null && e.offsetParent !== null;"),
            true);
  b.Screenshot("qmdesk_batch_entry_posted");
  desk.Stop();
  ExpectPostedWithOneTransaction(options, batch);
}

// The bookkeeper prints the cheque of the sample batch's payment: Batch
// Entry on batch 000001, entry 00002, Print, the reference question
// answered Yes; on Q/M Cheques/Receipts Print, File in the destination
// dialog, Yes to "Was the cheque printed correctly?". Batch Entry then
// shows a new entry, and through the view client the batch is Partially
// Posted and MAIN's next cheque 1002; the cheque shows 1001 and the payee.
TEST(Browser, TheChequeOfAPaymentIsPrintedFromBatchEntryAndPosted) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View form;
    ASSERT_TRUE(client.Open("QM0038", &form).ok());
    ASSERT_TRUE(form.Put("BANKCODE", "TDBANK").ok() && form.Put("RECORDTYPE", "C").ok() &&
                form.Put("UNIQUIFIER", "1").ok() && form.Run(QM_OP_READ).ok() &&
                form.Put("FMTFILENME", "QMCHEQUE.RPT").ok() && form.Run(QM_OP_UPDATE).ok());
  }
  host::testing::TempDir printed;
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string entry = "[data-form=\"AccpacQM1200UICtrl\"] ";
  const std::string cheque = "[data-form=\"AccpacQM2400UICtrl\"] ";
  auto in = [](const std::string& form, const char* name) {
    return form + "[data-control=\"" + name + "\"]";
  };
  auto value = [&](const char* name) {
    const json v = b.Script("const e = document.querySelector('" + in(entry, name) +
                            " input'); return e ? e.value : null;");
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_FALSE(b.Find(in(entry, "fecQMBCTL_BATCHID") + " input").empty());
  ASSERT_TRUE(Replace(b, in(entry, "fecQMBCTL_BATCHID") + " input", "000001"));
  ASSERT_TRUE(b.Until([&] { return value("fecQMBCTL_BATCHID") == "000001"; }));
  ASSERT_TRUE(Replace(b, in(entry, "fecQMBTHD_ENTRYNO") + " input", "00002"));
  ASSERT_TRUE(b.Until([&] { return value("fecQMBTHD_TEXTDESC") == "Office rent"; }))
      << value("fecQMBTHD_TEXTDESC");
  ASSERT_TRUE(b.WaitProperty(in(entry, "APP_Print_Button"), "disabled", false));
  b.Screenshot("qmdesk_cheque_batch_entry");
  ASSERT_TRUE(b.Click(in(entry, "APP_Print_Button")));
  ASSERT_FALSE(b.Find("[data-question=\"box\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"box\"] .qm-prompt").find("will be overwritten"),
            std::string::npos);
  ASSERT_TRUE(b.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  ASSERT_TRUE(b.WaitText(in(cheque, "APP_Print_Button"), "Print")) << b.Text(in(cheque, "APP_Print_Button"));
  b.Screenshot("qmdesk_cheque_screen");
  ASSERT_TRUE(b.Click(in(cheque, "APP_Print_Button")));
  EXPECT_TRUE(PrintToFolder(b, printed.path(), "qmdesk_cheque_destination"));
  ASSERT_FALSE(b.Find("[data-question=\"box\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"box\"] .qm-prompt").find("Was the cheque printed correctly?"),
            std::string::npos);
  b.Screenshot("qmdesk_cheque_accept");
  ASSERT_TRUE(b.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  ASSERT_TRUE(b.Gone(in(cheque, "APP_Print_Button")));
  ASSERT_TRUE(b.Until([&] { return value("fecQMBTHD_TEXTDESC").empty(); }))
      << value("fecQMBTHD_TEXTDESC");
  b.Screenshot("qmdesk_cheque_new_entry");
  env.Stop();
  ExpectPrinted(printed.path(), {"1001", "Acme Supplies", "Office rent"}, "qmdesk_cheque_printed");
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View batch, form;
  std::string status, next;
  ASSERT_TRUE(client.Open("QM0009", &batch).ok() && batch.Put("BATCHID", "000001").ok() &&
              batch.Run(QM_OP_READ).ok() && batch.Get("STATUS", &status).ok());
  EXPECT_EQ(status, "4");
  ASSERT_TRUE(client.Open("QM0038", &form).ok() && form.Put("BANKCODE", "TDBANK").ok() &&
              form.Put("RECORDTYPE", "C").ok() && form.Put("UNIQUIFIER", "1").ok() &&
              form.Run(QM_OP_READ).ok() && form.Get("NEXTNO", &next).ok());
  EXPECT_EQ(next, "1002");
}

// A run of cheques on Q/M Print Forms: the sample batch marked ready to
// post, the screen opened on the user's default bank TDBANK, Print, File in
// the destination dialog, Continue on the accept/reject dialog (accept all):
// "One cheque was processed.", MAIN's next cheque 1002, the cheque printed
// on 1001 with its payee.
TEST(Browser, ARunOfChequesIsPrintedAndAccepted) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View form, batch;
    ASSERT_TRUE(client.Open("QM0038", &form).ok());
    ASSERT_TRUE(form.Put("BANKCODE", "TDBANK").ok() && form.Put("RECORDTYPE", "C").ok() &&
                form.Put("UNIQUIFIER", "1").ok() && form.Run(QM_OP_READ).ok() &&
                form.Put("FMTFILENME", "QMCHEQUE.RPT").ok() && form.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(client.Open("QM0009", &batch).ok() && batch.Put("BATCHID", "000001").ok() &&
                batch.Run(QM_OP_READ).ok() && batch.Put("SWTOPOST", "1").ok() &&
                batch.Run(QM_OP_UPDATE).ok());
  }
  host::testing::TempDir printed;
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string run = "[data-form=\"AccpacQM2300UICtrl\"] ";
  const std::string dialog = "[data-form=\"frmQMPrAutoQuery\"] ";
  auto in = [](const std::string& form, const char* name) {
    return form + "[data-control=\"" + name + "\"]";
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM2300")));
  ASSERT_TRUE(b.WaitText(in(run, "APP_Print_Button"), "Print")) << b.Text(in(run, "APP_Print_Button"));
  ASSERT_TRUE(b.WaitProperty(in(run, "APP_Print_Button"), "disabled", false));
  b.Screenshot("qmdesk_form_run");
  ASSERT_TRUE(b.Click(in(run, "APP_Print_Button")));
  EXPECT_TRUE(PrintToFolder(b, printed.path(), "qmdesk_form_run_destination"));
  ASSERT_FALSE(b.Find(in(dialog, "APP_Save_Button")).empty());
  b.Screenshot("qmdesk_form_run_accept");
  ASSERT_TRUE(b.Click(in(dialog, "APP_Save_Button")));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("One cheque was processed."), std::string::npos)
      << b.Text("[data-question=\"errors\"]");
  b.Screenshot("qmdesk_form_run_processed");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  b.Screenshot("qmdesk_form_run_after");
  // The other modes: the receipt stocks (the demo bank has none: 21625),
  // and the bank's deposit numbering.
  ASSERT_TRUE(b.Click(run + "[data-control=\"optPrintType\"][data-index=\"1\"] input"));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("Locations for bank account TDBANK do not exist."),
            std::string::npos);
  b.Screenshot("qmdesk_form_run_receipts");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  EXPECT_NE(b.Text(run + "[data-control=\"avlcQMFORM\"]").find("Next Receipt Number"), std::string::npos);
  ASSERT_TRUE(b.Click(run + "[data-control=\"optPrintType\"][data-index=\"2\"] input"));
  ASSERT_TRUE(b.Until([&] {
    return b.Text(run + "[data-control=\"avlcQMBANK\"]").find("Next Deposit Number") != std::string::npos;
  }));
  b.Screenshot("qmdesk_form_run_deposits");
  env.Stop();
  ExpectPrinted(printed.path(), {"1001", "Acme Supplies", "Office rent"}, "qmdesk_form_run_printed");
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View form;
  std::string next;
  ASSERT_TRUE(client.Open("QM0038", &form).ok() && form.Put("BANKCODE", "TDBANK").ok() &&
              form.Put("RECORDTYPE", "C").ok() && form.Put("UNIQUIFIER", "1").ok() &&
              form.Run(QM_OP_READ).ok() && form.Get("NEXTNO", &next).ok());
  EXPECT_EQ(next, "1002");
}

// The bookkeeper's day from the Batch List on the demo company: New opens
// Batch Entry on the new batch, a receipt is typed and saved and Batch
// Entry closed; back in the list the batch's Ready To Post cell is clicked
// and Post (Show Post Form off) posts it directly; with posted batches
// shown the list has it Posted, as stored.
TEST(Browser, ABatchCreatedFromTheBatchListIsMarkedReadyAndPosted) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms"});
  ASSERT_TRUE(env.made);
  // A session date inside the sample's open fiscal periods.
  env.options.settings.date = {20260302};
  const AppOptions& options = env.options;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string list = "[data-form=\"AccpacQM1100UICtrl\"] ";
  const std::string entry = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto in = [](const std::string& form, const char* name) {
    return form + "[data-control=\"" + name + "\"]";
  };
  // Row 1 of the list, by its column (Batch Number 1, Ready To Post 4,
  // Status 6).
  auto cell = [&](int col) {
    return in(list, "avlcQMBCTL") + " td[data-row=\"1\"][data-col=\"" + std::to_string(col) + "\"]";
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM1100")));
  // Started once its captions are shown: no batch yet.
  ASSERT_TRUE(b.WaitText(in(list, "APP_New_Button"), "New")) << b.Text(in(list, "APP_New_Button"));
  b.Screenshot("qmdesk_batch_list_empty");
  ASSERT_TRUE(b.Click(in(list, "APP_New_Button")));
  ASSERT_TRUE(b.Until([&] {
    const json v = b.Script("const e = document.querySelector('" + in(entry, "fecQMBCTL_BATCHID") +
                            " input'); return e ? e.value : null;");
    return v.is_string() && v.get<std::string>() == "000001";
  })) << "Batch Entry did not open on batch 000001";
  ASSERT_NO_FATAL_FAILURE(TypeReceipt(b));
  const std::string save = in(entry, "APP_Save_Button");
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));
  b.Screenshot("qmdesk_batch_list_entry_saved");
  ASSERT_TRUE(b.Click(in(entry, "APP_Close_Button")));
  ASSERT_TRUE(b.Gone(in(entry, "APP_Save_Button")));
  // Back in the list: the new batch with its entry, not ready yet.
  ASSERT_TRUE(b.Click(in(list, "APP_Refresh_Button")));
  ASSERT_TRUE(b.WaitText(cell(1), "000001")) << b.Text(cell(1));
  EXPECT_TRUE(b.WaitText(cell(4), "No")) << b.Text(cell(4));
  ASSERT_TRUE(b.Click(cell(4)));
  EXPECT_TRUE(b.WaitText(cell(4), "Yes")) << b.Text(cell(4));
  b.Screenshot("qmdesk_batch_list_ready");
  ASSERT_TRUE(b.Click(in(list, "APP_Post_Button")));
  // The posting run reports what it posted; the report is closed.
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("1 batch was posted"), std::string::npos)
      << b.Text("[data-question=\"errors\"]");
  b.Screenshot("qmdesk_batch_list_post_report");
  ASSERT_TRUE(b.Click("[data-question=\"errors\"] [data-answer=\"close\"]"));
  ASSERT_TRUE(b.Gone("[data-question=\"errors\"]"));
  ASSERT_TRUE(b.Click(in(list, "chkShowFilter") + " input"));
  ASSERT_TRUE(b.WaitText(cell(1), "000001")) << b.Text(cell(1));
  EXPECT_TRUE(b.WaitText(cell(6), "Posted")) << b.Text(cell(6));
  b.Screenshot("qmdesk_batch_list_posted");
  desk.Stop();
  ExpectPostedWithOneTransaction(options, "000001");
}

// The source codes, the cash book's own G/L accounts (General Ledger off)
// and statement matching opened from the desktop list on the demo company,
// each on a record of the sample: the window's title, the record's fields
// in their boxes. Statement matching loads the bank formats on its first
// run, which its notice says.
TEST(Browser, SourceCodesAccountsAndStatementMatchingShowTheirRecords) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(env.options.settings.company, &data), 0);
    ASSERT_EQ(data->SetApplication({"GL", "68A"}), 0);
  }
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View account;
    ASSERT_TRUE(client.Open("QM0046", &account).ok());
    ASSERT_TRUE(account.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(account.Put("ACCTID", "1020").ok());
    ASSERT_TRUE(account.Put("TEXTDESC", "Bank - TD operating").ok());
    ASSERT_TRUE(account.Put("PERIOD1", "1250.00").ok());
    ASSERT_TRUE(account.Put("BUDGET1", "1000.00").ok());
    ASSERT_TRUE(account.Run(QM_OP_INSERT).ok());
    ASSERT_TRUE(account.Run(QM_OP_POST).ok());
    // The source codes' tax defaults come from the options' tax group.
    host::client::View options;
    ASSERT_TRUE(client.Open("QM0001", &options).ok());
    ASSERT_TRUE(options.Put("OPTIONID", "QM01").ok() && options.Run(QM_OP_READ).ok());
    ASSERT_TRUE(options.Put("DFTAXGROUP", "ONT").ok() && options.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(options.Run(QM_OP_POST).ok());
  }
  const auto replace = [](Browser& b, const std::string& css, const std::string& text) {
    return b.Keys(css, "\xEE\x80\x89" "a" "\xEE\x80\x80" + text + "\xEE\x80\x84");
  };
  const auto value = [](Browser& b, const std::string& css) {
    return b.Script("return document.querySelector(" + json(css).dump() + ").value;");
  };
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string codes = "[data-form=\"AccpacQM4300UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM4300")));
  EXPECT_EQ(b.Text(codes + ".qm-caption"), "Q/M Source Codes");
  ASSERT_TRUE(replace(b, codes + "[data-control=\"fecQMSRCE_SRCECODE\"] input", "RC"));
  const std::string description = codes + "[data-control=\"fecQMSRCE_SRCEDESC\"] input";
  EXPECT_TRUE(b.Until([&] { return value(b, description) == "Receipts"; }))
      << value(b, description);
  b.Screenshot("qmdesk_source_codes");
  ASSERT_TRUE(b.Click(codes + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(codes));

  const std::string accounts = "[data-form=\"AccpacQM4930UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM4930")));
  ASSERT_TRUE(replace(b, accounts + "[data-control=\"fecQMACCT_ACCTID\"] input", "1020"));
  const std::string name = accounts + "[data-control=\"fecQMACCT_TEXTDESC\"] input";
  EXPECT_TRUE(b.Until([&] { return value(b, name) == "Bank - TD operating"; })) << value(b, name);
  b.Screenshot("qmdesk_gl_accounts");
  ASSERT_TRUE(b.Click(accounts + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(accounts));

  // The two setup screens that show what the company has: each once its
  // texts are there, then closed.
  const std::tuple<const char*, const char*, const char*, const char*> setups[] = {
      {"QM4912", "Q/M Optional Fields", "REGION", "qmdesk_optional_fields"},
      {"QM4911", "Q/M Setup Wizard", "Create Bank Accounts", "qmdesk_setup_wizard"}};
  for (const auto& [program, title, shows, shot] : setups) {
    const std::string form = std::string("[data-form=\"Accpac") + program + "UICtrl\"] ";
    ASSERT_TRUE(b.Click(ScreenButton(program)));
    EXPECT_TRUE(b.Until([&] { return b.Text(form).find(shows) != std::string::npos; }))
        << b.Text(form);
    EXPECT_EQ(b.Text(form + ".qm-caption"), title);
    b.Screenshot(shot);
    if (std::string(program) == "QM4912") {
      // REGION's switches: the header location's Settings dialog.
      const std::string cell = form + "[data-control=\"optQMOFD\"] td[data-row=\"3\"][data-col=\"1\"]";
      ASSERT_TRUE(b.Click(cell));
      ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Settings_Button\"]"));
      const std::string settings = "[data-form=\"frmSettings\"] ";
      EXPECT_TRUE(b.Until([&] { return b.Text(settings).find("Sub-Ledgers") != std::string::npos; }))
          << b.Text(settings);
      b.Screenshot("qmdesk_optional_field_settings");
      ASSERT_TRUE(b.Click(settings + "[data-control=\"APP_Close_Button\"]"));
      EXPECT_TRUE(b.Gone(settings));
    }
    ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Close_Button\"]"));
    EXPECT_TRUE(b.Gone(form));
  }

  const std::string matching = "[data-form=\"AccpacQM6200UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM6200")));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("This is the first time you are running"),
            std::string::npos);
  b.Screenshot("qmdesk_statement_matching_first_run");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  // Then the catalogue's own notice that the formats were added.
  ASSERT_TRUE(b.Until([&] {
    return b.Text("[data-question=\"errors\"]").find("New bank formats added successfully.") !=
           std::string::npos;
  }));
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  const std::string bank = matching + "[data-control=\"fecQMPLIN_BANKCODE\"] input";
  ASSERT_FALSE(b.Find(bank).empty());
  EXPECT_TRUE(b.Until([&] { return value(b, bank) == "TDBANK"; })) << value(b, bank);
  b.Screenshot("qmdesk_statement_matching");
  env.Stop();
}

// The matching editor over the sample statement imported after the
// sample batch was posted: its lines, the current line's candidates and
// the balances, drawn as its user sees them; a match undone and made
// again by hand, and the first group of the multiple mode.
TEST(Browser, TheMatchingEditorShowsTheImportedStatement) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms", "post.qms", "statement.qms"});
  ASSERT_TRUE(env.made);
  AppOptions options = env.options;
  options.open = "QM6200";
  options.key = "P_TDBANK;GENERIC";
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM6200UICtrl\"] ";
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Plin_Button\"]")) << b.last().dump();
  const std::string editor = "[data-form=\"frmImpRecAdd\"] ";
  const std::string lines = editor + "[data-control=\"avlcQMRIMP\"]";
  ASSERT_FALSE(b.Find(lines + " td[data-row=\"3\"]").empty()) << b.last().dump();
  b.Script("document.querySelector('[data-form=\"frmImpRecAdd\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_matching_editor_opened");
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"2\"]")) << b.last().dump();
  EXPECT_FALSE(b.Find(editor + "[data-control=\"avlcQMTRHD\"] td[data-row=\"1\"]").empty());
  b.Screenshot("qmdesk_matching_editor");
  // F9 on the line: its details form, closed again.
  ASSERT_TRUE(b.Keys(lines, "\xEE\x80\xB9"));
  const std::string details = "[data-form=\"frmImpDtl\"] ";
  ASSERT_FALSE(b.Find(details + "[data-control=\"fecQMRIMP_REFERENCE\"]").empty()) << b.last().dump();
  b.Script("document.querySelector('[data-form=\"frmImpDtl\"]').scrollIntoView(); return 1;");
  // Drawn over the editor as soon as it shows: the details' overlay comes
  // after the editor's.
  EXPECT_EQ(b.Script("return [...document.querySelectorAll('.qm-modals > .qm-overlay > section')]"
                     ".map(w => w.dataset.form);"),
            json::array({"frmImpRecAdd", "frmImpDtl"}));
  b.Screenshot("qmdesk_matching_line_details");
  ASSERT_TRUE(b.Click(details + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(details));
  // Matching by hand: the first line's transaction unticked (the line
  // unmatched) and ticked again; then the multiple mode's first group
  // made from the question it asks.
  const std::string used = editor + "[data-control=\"avlcQMTRHD\"] td[data-row=\"1\"][data-col=\"1\"]";
  const std::string status = lines + " td[data-row=\"1\"][data-col=\"4\"]";
  const std::string candidate = editor + "[data-control=\"avlcQMTRHD\"] td[data-row=\"1\"][data-col=\"6\"]";
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"2\"][data-col=\"11\"]"));
  ASSERT_TRUE(b.WaitText(candidate, "Office rent")) << b.Text(candidate);
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"1\"][data-col=\"11\"]"));
  ASSERT_TRUE(b.WaitText(candidate, "Refund of overpayment")) << b.Text(candidate);
  ASSERT_TRUE(b.Click(used)) << b.last().dump();
  // Unmatched: the import status in its list's words.
  ASSERT_TRUE(b.WaitText(status, "Not Matched")) << b.Text(status);
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"2\"][data-col=\"11\"]"));
  ASSERT_TRUE(b.WaitText(candidate, "Office rent")) << b.Text(candidate);
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"1\"][data-col=\"11\"]"));
  ASSERT_TRUE(b.WaitText(candidate, "Refund of overpayment")) << b.Text(candidate);
  b.Screenshot("qmdesk_matching_by_hand_unmatched");
  ASSERT_TRUE(b.Click(used)) << b.last().dump();
  ASSERT_TRUE(b.WaitText(status, "Matched by Reference")) << b.Text(status);
  b.Screenshot("qmdesk_matching_by_hand_matched");
  ASSERT_TRUE(b.Click(editor + "[data-control=\"OptMode\"][data-index=\"1\"] input"));
  const std::string dialog = "[data-form=\"frmDialog\"] ";
  ASSERT_TRUE(b.Click(dialog + "[data-control=\"APP_Yes_Button\"]")) << b.last().dump();
  EXPECT_TRUE(b.Gone(dialog));
  ASSERT_FALSE(b.Find(editor + "[data-control=\"avlcQMRIMPMM\"] td[data-row=\"1\"]").empty())
      << b.last().dump();
  b.Script("document.querySelector('[data-form=\"frmImpRecAdd\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_matching_groups");
  ASSERT_TRUE(b.Click(editor + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(editor));
  desk.Stop();
}

// A statement imported and batched from the browser, on the sample company
// with its batch posted: rules template GENERIC whose bank-charge rule (FEE,
// category CHARGES) gives source code PY and account 6100, and the sample's
// statement file in the company's folder. Statement matching from the
// desktop list, bank and template typed, Browse and the file picked,
// Import; the editor shows the two posted amounts matched ("X") and the
// charge unmatched with the rule's defaults; No Match, All On, Batch, Yes.
// Read back: one new batch whose entry has PY, 6100 and the charge, the
// charge's line in it (SWFORBATCH 2), the two others matched to their
// transactions.
TEST(Browser, AStatementIsImportedMatchedAndBatchedInTheEditor) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  const std::string company = env.options.settings.company;
  {
    std::string script = qm::sample::StatementMatchingSetupScript();
    const char* rows[][3] = {{"OTHER", "DEFAULTCODE", ""}, {"CHARGES", "DEFAULTCODE", ""},
                             {"CHARGES", "FEE", "put d SRCECODE PY\nput d ACCT 6100\n"}};
    for (const auto& row : rows) {
      script += std::string("init d\nput d DFAULTCODE GENERIC\nput d BANKNO 301\nput d TRANSCODE ") +
                row[1] + "\nput d CATEGORY " + row[0] + "\nput d DFAULTDESC \"Generic\"\n" + row[2] +
                "insert d\nexpect 0\n";
    }
    script += "post d\nexpect 0\n";
    const fs::path file = env.dir.path() / "rules.qms";
    std::ofstream(file) << script;
    const auto run = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " run " +
                                          host::testing::ShellQuote(file.string()) + " --brief --company " +
                                          host::testing::ShellQuote(company));
    ASSERT_EQ(run.exit, 0) << run.output;
  }
  // The statement file beside the company, where the file dialog opens
  // while the field names no file.
  const std::string file_name = "statement.csv";
  fs::copy_file(fs::path(QM_SOURCE_DIR) / "modules/sample/statement.csv", env.dir.path() / file_name);
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM6200")));
  const std::string screen = "[data-form=\"AccpacQM6200UICtrl\"] ";
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMPLIN_BANKCODE\"] input", "TDBANK"));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMPLIN_DFAULTCODE\"] input", "GENERIC"));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"App_ImpBrowse_Button\"]"));
  ASSERT_FALSE(b.Find("[data-question=\"dialog\"] li.qm-file").empty());
  EXPECT_EQ(b.Script("const f = [...document.querySelectorAll('[data-question=\"dialog\"] li.qm-file')]"
                     ".find((l) => l.textContent === " + json(file_name).dump() + ");"
                     " if (!f) return false; f.scrollIntoView(); f.click(); return true;"),
            true);
  b.Screenshot("qmdesk_statement_matching_browse");
  ASSERT_TRUE(b.Click("[data-question=\"dialog\"] [data-answer=\"ok\"]"));
  ASSERT_TRUE(b.Gone("[data-question=\"dialog\"]"));
  ASSERT_TRUE(b.Until([&] {
    return b.Script("const e = document.querySelector('" + screen +
                    "[data-control=\"fecQMPLIN_IMPORTFILE\"] input'); return e ? e.value : '';")
               .get<std::string>()
               .ends_with(file_name);
  }));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Save_Button\"]"));
  // The import's message, closed.
  ASSERT_TRUE(b.Until([&] {
    return !b.Find("[data-question=\"errors\"]").empty() || !b.Find("[data-question=\"box\"]").empty();
  }));
  b.Screenshot("qmdesk_statement_matching_imported");
  ASSERT_TRUE(b.Click("[data-question] .qm-answer"));
  ASSERT_TRUE(b.Gone("[data-question]"));
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Plin_Button\"]"));
  const std::string editor = "[data-form=\"frmImpRecAdd\"] ";
  const std::string lines = editor + "[data-control=\"avlcQMRIMP\"]";
  ASSERT_FALSE(b.Find(lines + " td[data-row=\"3\"]").empty()) << b.last().dump();
  const std::string shown = b.Text(lines);
  b.Script("document.querySelector('[data-form=\"frmImpRecAdd\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_matching_editor_imported");
  // No Match: the charge alone, with its rule's defaults; All On, Batch, Yes.
  const std::string options = editor + "[data-control=\"lOptions\"]";
  ASSERT_TRUE(b.Choose(options, "No Match"));
  ASSERT_TRUE(b.Gone(lines + " td[data-row=\"2\"]"));
  const std::string charge = b.Text(lines);
  ASSERT_TRUE(b.Click(editor + "[data-control=\"optToggleBtch\"][data-index=\"0\"] input"));
  ASSERT_TRUE(b.Click(editor + "[data-control=\"App_Batch_Button\"]"));
  ASSERT_FALSE(b.Find("[data-question=\"box\"]").empty());
  const std::string asked = b.Text("[data-question]");
  ASSERT_TRUE(b.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  // The run's message after the question.
  std::string told;
  ASSERT_TRUE(b.Until([&] {
    told = b.Find("[data-question]").empty() ? std::string() : b.Text("[data-question]");
    return !told.empty() && told != asked;
  })) << asked;
  b.Screenshot("qmdesk_matching_editor_batched");
  ASSERT_TRUE(b.Click("[data-question] .qm-answer"));
  ASSERT_TRUE(b.Gone("[data-question]"));
  ASSERT_TRUE(b.Click(editor + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(editor));
  // Two lines "X" (matched), the charge's line with PY and 6100.
  std::size_t marks = 0;
  for (std::size_t at = shown.find("X"); at != std::string::npos; at = shown.find("X", at + 1)) ++marks;
  EXPECT_GE(marks, 2u) << shown;
  EXPECT_NE(charge.find("Bank charge"), std::string::npos) << charge;
  EXPECT_NE(charge.find("PY"), std::string::npos) << charge;
  EXPECT_NE(charge.find("6100"), std::string::npos) << charge;
  EXPECT_FALSE(told.empty());
  env.Stop();
  // Through the runtime.
  auto on = host::testing::SignOnTo(company, "ADMIN");
  const auto first = [&](const char* roto, const std::string& filter,
                         std::initializer_list<const char*> fields) {
    host::client::View v;
    std::vector<std::string> out;
    if (!on->client.Open(roto, &v).ok() || !v.Browse(filter, true).ok() || !v.Run(QM_OP_FETCH).ok())
      return out;
    for (const char* f : fields) {
      std::string text;
      v.Get(f, &text);
      const std::string trimmed = host::core::Trimmed(text);
      out.push_back(trimmed.substr(std::min(trimmed.size(), trimmed.find_first_not_of(' '))));
    }
    return out;
  };
  EXPECT_EQ(host::testing::FilterCount(company, "QM0009", "BANKCODE = \"TDBANK\""), 2);
  const auto line = first("QM0042", "BANKCODE = \"TDBANK\" AND REFERENCE = \"Bank charge\"",
                          {"SWFORBATCH", "BATCHID", "ENTRYNO", "SRCECODE", "ACCTID"});
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line[0], "2");
  EXPECT_EQ(line[3], "PY");
  EXPECT_EQ(line[4], "6100");
  const auto detail = first("QM0011", "BATCHID = \"" + line[1] + "\" AND ENTRYNO = \"" + line[2] + "\"",
                            {"SRCECODE", "ACCTID", "DTLAMOUNT"});
  ASSERT_EQ(detail.size(), 3u) << line[1] << " " << line[2];
  EXPECT_EQ(detail[0], "PY");
  EXPECT_EQ(detail[1], "6100");
  EXPECT_EQ(std::abs(std::stod(detail[2])), 12.0) << detail[2];
  for (const char* reference : {"1001", "1002"}) {
    const auto matched = first("QM0042", "BANKCODE = \"TDBANK\" AND REFERENCE = \"" +
                                             std::string(reference) + "\"",
                               {"IMPSTATUS", "QMREF"});
    EXPECT_EQ(matched, (std::vector<std::string>{"0", reference})) << reference;
  }
}

// The options list from the Options screen's File > Print: the setup list
// print screen, Preview in the destination dialog, the viewer's Open; the
// PDF the new tab shows is fetched there and read back with pdftotext.
TEST(Browser, TheOptionsListIsPreviewedAndOpenedInATabOfItsOwn) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  env.PrepareOptions([](host::client::Client& client) {
    host::client::View o;
    ASSERT_TRUE(client.Open("QM0001", &o).ok());
    ASSERT_TRUE(o.Put("OPTIONID", "QM01").ok() && o.Run(QM_OP_READ).ok());
    ASSERT_TRUE(o.Put("DEFBANK", "TDBANK").ok() && o.Put("HISTDAYS", "365").ok());
    ASSERT_TRUE(o.Run(QM_OP_UPDATE).ok() && o.Run(QM_OP_POST).ok());
  });
  if (::testing::Test::HasFatalFailure()) return;
  host::testing::TempDir scratch;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string options = "[data-form=\"AccpacQM4100UICtrl\"] ";
  ASSERT_TRUE(b.Click(OptionsButton()));
  ASSERT_FALSE(b.Find(options + "[data-control=\"SSTab\"]").empty());
  ASSERT_TRUE(b.Until([&] { return b.Click(options + "[data-control=\"mnuFile\"]"); }));
  ASSERT_TRUE(b.Until([&] { return b.Click(options + "[data-control=\"mnuFile_Print\"]"); }));
  const std::string print = "[data-form=\"AccpacQM4920UICtrl\"] ";
  EXPECT_TRUE(b.WaitText(print + ".qm-caption", "Q/M Print Report")) << b.Text(print + ".qm-caption");
  b.Screenshot("qmdesk_options_print");
  ASSERT_TRUE(b.Click(print + "[data-control=\"APP_Print_Button\"]"));
  const std::string dialog = "[data-form=\"frmPrintDestination\"] ";
  ASSERT_TRUE(b.Click(dialog + "[data-control=\"optDestination\"][data-index=\"2\"] input"));
  ASSERT_TRUE(b.Click(dialog + "[data-control=\"cmdOK\"]"));
  const std::string viewer = "[data-form=\"frmReportViewer\"] ";
  ASSERT_FALSE(b.Find(viewer + ".qm-open:not([hidden])").empty());
  b.Screenshot("qmdesk_options_preview");
  const json before = b.Session("GET", "/window/handles")["value"];
  ASSERT_TRUE(before.is_array());
  const std::string page = b.Session("GET", "/window")["value"].get<std::string>();
  ASSERT_TRUE(b.Click(viewer + ".qm-open"));
  std::string tab;
  ASSERT_TRUE(b.Until([&] {
    const json now = b.Session("GET", "/window/handles")["value"];
    for (const json& h : now)
      if (h.get<std::string>() != page) tab = h.get<std::string>();
    return !tab.empty();
  }));
  b.Session("POST", "/window", {{"handle", tab}});
  std::string shown;
  ASSERT_TRUE(b.Until([&] {
    const json href = b.Script("return location.href;");
    if (!href.is_string() || href.get<std::string>().rfind("blob:", 0) != 0) return false;
    shown = href.get<std::string>();
    return true;
  }));
  b.Screenshot("qmdesk_options_pdf_tab");
  b.Session("POST", "/window", {{"handle", page}});
  // The bytes the server serves for the viewer's document (what the page
  // fetched into the tab's blob), asked under the desk's token.
  const std::string url = desk.url();
  const std::size_t host_at = url.find("//") + 2, path_at = url.find('/', host_at);
  const std::string token = url.substr(url.find("token=") + 6);
  httplib::Client served("http://" + url.substr(host_at, path_at - host_at));
  const httplib::Headers headers = {{"X-QM-Token", token}};
  const auto snapshot = served.Get("/api/snapshot", headers);
  ASSERT_TRUE(snapshot && snapshot->status == 200);
  std::string document;
  const json shot = json::parse(snapshot->body, nullptr, false);
  ASSERT_TRUE(shot.is_object() && shot.contains("forms"));
  for (const json& f : shot["forms"]) {
    if (f.value("name", std::string()) == "frmReportViewer") document = f.value("document", std::string());
  }
  ASSERT_FALSE(document.empty()) << shot["forms"].dump();
  const auto bytes = served.Get("/api/document/" + document, headers);
  ASSERT_TRUE(bytes && bytes->status == 200);
  const std::string pdf = bytes->body;
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  const fs::path file = scratch.path() / "served.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  const auto text = host::testing::Shell("pdftotext -layout " + host::testing::ShellQuote(file.string()) + " -");
  EXPECT_NE(text.output.find("TDBANK"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("365"), std::string::npos) << text.output;
  ASSERT_TRUE(b.Click(viewer + "[data-control=\"cmdClose\"]"));
  EXPECT_TRUE(b.Gone(viewer));
  desk.Stop();
}

// The Bank Accounts screen from the desktop list on the sample company: a
// new bank with a G/L account from the finder and a cheque location typed
// into the Forms tab's blank row, saved, closed and shown again; the view
// client reads both back.
TEST(Browser, ANewBankWithAnAccountAndAChequeLocationIsSavedAndShownAgain) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  env.PrepareOptions();
  if (::testing::Test::HasFatalFailure()) return;
  const auto value = [](Browser& b, const std::string& css) {
    return b.Script("return document.querySelector(" + json(css).dump() + ").value;");
  };
  std::string account;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM4200UICtrl\"] ";
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  const std::string name = screen + "[data-control=\"fecQMBANK_BANKNAME\"] input";
  const std::string cheques = screen + "[data-control=\"avlcQMBANK_FORMS\"][data-index=\"0\"]";
  const auto cell = [&](int row, int col) {
    return cheques + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM4200")));
  EXPECT_EQ(b.Text(screen + ".qm-caption"), "Q/M Bank Accounts");
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMBANK_BANKCODE\"] input", "USBANK"));
  ASSERT_TRUE(b.Until([&] { return b.Text(save) == "Add"; })) << b.Text(save);
  ASSERT_TRUE(Replace(b, name, "US operating"));
  // Bank: the source codes a bank needs.
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"1\"]"));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMBANK_GLSOURCE\"] input", "BK"));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMBANK_VDSOURCE\"] input", "VD"));
  // Accounts: the bank account picked from the finder.
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"3\"]"));
  const std::string acct = screen + "[data-control=\"fecQMBANK_ACCTID\"] input";
  ASSERT_TRUE(b.Until([&] { return value(b, acct).is_string(); }));
  const std::string before = value(b, acct).get<std::string>();
  ASSERT_TRUE(b.Click(screen + "[data-control=\"fecQMBANK_ACCTID\"] .qm-finder"));
  const std::string finder = "[data-form=\"frmFinder\"] ";
  const std::string rows = finder + "[data-control=\"lstRows\"]";
  ASSERT_FALSE(b.Find(rows + " tr[data-row]").empty());
  b.Script("document.querySelector('[data-form=\"frmFinder\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_bank_account_finder");
  ASSERT_TRUE(b.Click(rows + " tr[data-row=\"0\"]"));
  ASSERT_TRUE(b.Click(finder + "[data-control=\"cmdSelect\"]"));
  EXPECT_TRUE(b.Gone(finder));
  // The first account listed, not the Bank Services bank's own.
  ASSERT_TRUE(b.Until([&] { return value(b, acct) != before; })) << before;
  account = value(b, acct).get<std::string>();
  // Forms: a cheque location typed into the blank row.
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"4\"]"));
  const std::string blank = cheques + " tr.qm-blank-row td[data-col=\"1\"]";
  ASSERT_FALSE(b.Find(blank).empty());
  ASSERT_TRUE(b.DoubleClick(blank)) << b.last().dump();
  ASSERT_TRUE(b.Keys(cheques + " input.qm-cell-edit", "FRONT\xEE\x80\x87"));
  ASSERT_TRUE(b.WaitText(cell(1, 1), "FRONT"));
  for (const auto& [col, text] : {std::pair<int, const char*>{2, "Front desk"}, {3, "5001"}}) {
    ASSERT_TRUE(b.DoubleClick(cell(1, col))) << b.last().dump();
    ASSERT_TRUE(b.Keys(cheques + " input.qm-cell-edit", std::string(text) + "\xEE\x80\x87"));
    ASSERT_TRUE(b.WaitText(cell(1, col), text));
  }
  b.Screenshot("qmdesk_bank_new_location");
  ASSERT_TRUE(b.Click(save));
  const bool saved = b.Until([&] { return b.Text(save) == "Save"; });
  if (!saved) b.Screenshot("qmdesk_bank_save_failed");
  ASSERT_TRUE(saved) << b.Text("body");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(screen));

  // Opened again: the bank and its location.
  ASSERT_TRUE(b.Click(ScreenButton("QM4200")));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMBANK_BANKCODE\"] input", "USBANK"));
  EXPECT_TRUE(b.Until([&] { return value(b, name) == "US operating"; })) << value(b, name);
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"4\"]"));
  EXPECT_TRUE(b.WaitText(cell(1, 1), "FRONT"));
  EXPECT_TRUE(b.WaitText(cell(1, 3), "5001"));
  b.Screenshot("qmdesk_bank_reopened");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(screen));
  desk.Stop();

  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View bank, form;
  ASSERT_TRUE(client.Open("QM0003", &bank).ok());
  ASSERT_TRUE(bank.Put("BANKCODE", "USBANK").ok());
  ASSERT_TRUE(bank.Run(QM_OP_READ).ok());
  std::string text;
  ASSERT_TRUE(bank.Get("BANKNAME", &text).ok());
  EXPECT_EQ(text, "US operating");
  ASSERT_TRUE(bank.Get("ACCTID", &text).ok());
  EXPECT_EQ(text, account);
  ASSERT_TRUE(client.Open("QM0038", &form).ok());
  ASSERT_TRUE(form.Put("BANKCODE", "USBANK").ok());
  ASSERT_TRUE(form.Put("RECORDTYPE", "C").ok());
  ASSERT_TRUE(form.Put("UNIQUIFIER", "1").ok());
  ASSERT_TRUE(form.Run(QM_OP_READ).ok());
  ASSERT_TRUE(form.Get("LOCATION", &text).ok());
  EXPECT_EQ(text, "FRONT");
  ASSERT_TRUE(form.Get("NEXTNO", &text).ok());
  EXPECT_EQ(text, "5001");
}

// A value the view refuses is reported as Tab leaves its field, not when
// another field is next typed into, and the focus goes back to the field:
// a phone number typed with its brackets, on the Bank Accounts screen.
TEST(Browser, AValueRefusedIsReportedAsTabLeavesItsFieldWhichTakesTheFocusBack) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  env.PrepareOptions();
  if (::testing::Test::HasFatalFailure()) return;
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM4200UICtrl\"] ";
  const std::string phone = screen + "[data-control=\"fecQMBANK_PHONE2\"]";
  const auto focused_in = [&](const std::string& css) {
    return b.Script("const a = document.activeElement; return !!a && !!a.closest(" +
                    json(css).dump() + ");") == true;
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM4200")));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMBANK_BANKCODE\"] input", "TDBANK"));
  ASSERT_TRUE(b.Until([&] {
    return b.Script("return document.querySelector(" +
                    json(screen + "[data-control=\"fecQMBANK_BANKNAME\"] input").dump() +
                    ").value;") != "";
  }));
  // Tab out of the refused value: the box comes up at once.
  ASSERT_TRUE(b.Keys(phone + " input", "(416) 555-0199\xEE\x80\x84"));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("Phone number 2 does not match its format"),
            std::string::npos)
      << b.Text("[data-question=\"errors\"]");
  b.Screenshot("qmdesk_bank_phone_refused");
  ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  EXPECT_TRUE(b.Gone("[data-question=\"errors\"]"));
  // The screen put the focus back in the field; the digits alone are taken.
  EXPECT_TRUE(b.Until([&] { return focused_in(phone); }))
      << b.Script("const a = document.activeElement; return a ? a.outerHTML.slice(0, 200) : '';");
  ASSERT_TRUE(b.Keys(phone + " input", "4165550199\xEE\x80\x84"));
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  EXPECT_TRUE(b.WaitProperty(save, "disabled", false));
  EXPECT_EQ(b.Script("return document.querySelector('[data-question]') === null;"), true);
  EXPECT_TRUE(b.Until([&] { return focused_in(screen + "[data-control=\"fecQMBANK_FAXNUMBER\"]"); }));
}

// The Miscellaneous Codes screen from the desktop list on the demo company
// with Yarrowpay active: the sample's code 1000 with a bank line and an EFT
// row, each tab shown, a second bank line typed and saved.
TEST(Browser, AMiscellaneousCodeShowsItsBanksAndEftRows) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(env.options.settings.company, &data), 0);
    ASSERT_EQ(data->SetApplication({"YP", "67A"}), 0);
  }
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    const auto write = [&](const char* view, const std::vector<std::pair<const char*, const char*>>& puts) {
      host::client::View v;
      ASSERT_TRUE(client.Open(view, &v).ok()) << view;
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok()) << view;
      for (const auto& [f, value] : puts) ASSERT_TRUE(v.Put(f, value).ok()) << view << " " << f;
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok()) << view;
      ASSERT_TRUE(v.Run(QM_OP_POST).ok()) << view;
    };
    write("QM0106", {{"BANKFORMAT", "PLAIN"}, {"FMTNAME", "Plain"}, {"FORMATTYPE", "0"}});
    write("QM0101", {{"BANKCODE", "TDBANK"}, {"XPRTPATH", "/srv/eft/"}, {"FILEEXT", "TXT"},
                     {"BANKFORMAT", "PLAIN"}});
    write("QM0008", {{"MISCCODE", "1000"}, {"BANKNAME", "Harbour Savings"}, {"ACCTBANK", "0042-118"}});
    write("QM0102", {{"MISCCODE", "1000"}, {"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"},
                     {"BANKNAME", "Harbour Savings"}, {"ACCOUNT", "0042-118"}, {"BRANCH", "Main St."},
                     {"SWDEFAULT", "1"}});
  }
  const auto value = [](Browser& b, const std::string& css) {
    return b.Script("return document.querySelector(" + json(css).dump() + ").value;");
  };
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM4500UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM4500")));
  EXPECT_EQ(b.Text(screen + ".qm-caption"), "Q/M Miscellaneous Codes");
  // The code is typed once the screen has drawn its tabs, as a person waits
  // for them: on a loaded machine the window shows while its start still
  // runs, and a code typed then meets a record the start is still making.
  ASSERT_TRUE(b.Until([&] {
    return b.Text(screen + "[data-control=\"SSTab\"]").find("Address") != std::string::npos;
  }));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMMISC_MISCCODE\"] input", "1000"));
  const std::string name = screen + "[data-control=\"fecQMMISC_MISCNAME\"] input";
  EXPECT_TRUE(b.Until([&] { return value(b, name) == "Office Supplies Ltd."; })) << value(b, name);
  b.Screenshot("qmdesk_misc_codes_address");
  // Each tab once what it shows is there.
  const std::tuple<const char*, const char*, const char*, const char*> tabs[] = {
      {"2", "avlcQMMISC_BANKS", "Harbour Savings", "qmdesk_misc_codes_banks"},
      {"3", "avlcQMMISC_EFT", "Main St.", "qmdesk_misc_codes_eft"},
      {"1", "lblCURRCODE_DESC", "Canadian Dollar", "qmdesk_misc_codes_options"}};
  for (const auto& [tab, control, shows, shot] : tabs) {
    ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"" + tab + "\"]"));
    const std::string where = screen + "[data-control=\"" + control + "\"]";
    EXPECT_TRUE(b.Until([&] { return b.Text(where).find(shows) != std::string::npos; }))
        << b.Text(where);
    b.Screenshot(shot);
  }
  // A second bank line typed into the blank row and saved.
  ASSERT_TRUE(b.Click(screen + "[data-control=\"SSTab\"] [data-tab=\"2\"]"));
  const std::string banks = screen + "[data-control=\"avlcQMMISC_BANKS\"]";
  const auto cell = [&](int row, int col) {
    return banks + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  const std::string blank = banks + " tr.qm-blank-row td[data-col=\"1\"]";
  ASSERT_FALSE(b.Find(blank).empty());
  ASSERT_TRUE(b.DoubleClick(blank)) << b.last().dump();
  ASSERT_TRUE(b.Keys(banks + " input.qm-cell-edit", "Lakeshore Credit\xEE\x80\x87"));
  ASSERT_TRUE(b.WaitText(cell(2, 1), "Lakeshore Credit"));
  ASSERT_TRUE(b.DoubleClick(cell(2, 2))) << b.last().dump();
  ASSERT_TRUE(b.Keys(banks + " input.qm-cell-edit", "7781-02\xEE\x80\x87"));
  ASSERT_TRUE(b.WaitText(cell(2, 2), "7781-02"));
  const std::string save = screen + "[data-control=\"APP_Save_Button\"]";
  ASSERT_TRUE(b.WaitProperty(save, "disabled", false));
  ASSERT_TRUE(b.Click(save));
  ASSERT_TRUE(b.WaitProperty(save, "disabled", true));
  b.Screenshot("qmdesk_misc_codes_bank_saved");
  ASSERT_TRUE(b.Click(screen + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(screen));
  env.Stop();
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View line;
  ASSERT_TRUE(client.Open("QM0008", &line).ok());
  ASSERT_TRUE(line.Put("MISCCODE", "1000").ok() && line.Put("LINENO", "2").ok());
  ASSERT_TRUE(line.Run(QM_OP_READ).ok());
  std::string text;
  ASSERT_TRUE(line.Get("ACCTBANK", &text).ok());
  EXPECT_EQ(text, "7781-02");
}

// The Distribution Sets screen from the desktop list: a stored set with a
// negative line drawn red, and its tax dialog opened from the line's
// purchase class column.
TEST(Browser, ADistributionSetShowsItsLinesAndItsTaxDialog) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  auto& profile = env.profile;
  auto& options = env.options;
  {
    // The options with the tax group ONT, a source code and the set OFFICE.
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    std::string why;
    ASSERT_TRUE(screens::setup::testing::PrepareOptionsCompany(client, &why)) << why;
    host::client::View o, src, h, l;
    ASSERT_TRUE(client.Open("QM0001", &o).ok());
    ASSERT_TRUE(o.Put("OPTIONID", "QM01").ok() && o.Run(QM_OP_READ).ok());
    for (const auto& [f, v] : {std::pair<const char*, const char*>{"DEFBANK", "TDBANK"},
                               {"DFTAXGROUP", "ONT"}}) {
      ASSERT_TRUE(o.Put(f, v).ok()) << f;
    }
    ASSERT_TRUE(o.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(o.Run(QM_OP_POST).ok());
    ASSERT_TRUE(client.Open("QM0004", &src).ok());
    ASSERT_TRUE(src.Run(QM_OP_INIT).ok());
    for (const auto& [f, v] : {std::pair<const char*, const char*>{"SRCECODE", "RN"},
                               {"SRCEDESC", "Rent"}, {"ACCTDFLT", "6000"}}) {
      ASSERT_TRUE(src.Put(f, v).ok()) << f;
    }
    ASSERT_TRUE(src.Run(QM_OP_INSERT).ok());
    ASSERT_TRUE(src.Run(QM_OP_POST).ok());
    ASSERT_TRUE(client.Open("QM0067", &h).ok());
    ASSERT_TRUE(client.Open("QM0068", &l).ok());
    const QmViewHandle lines[] = {l.handle()};
    const QmViewHandle header[] = {h.handle()};
    ASSERT_TRUE(h.Compose(lines).ok());
    ASSERT_TRUE(l.Compose(header).ok());
    ASSERT_TRUE(h.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(h.Put("DISTCODE", "OFFICE").ok());
    ASSERT_TRUE(h.Put("DISTDESC", "Office costs").ok());
    ASSERT_TRUE(h.Put("CODEMETH", "1").ok());
    for (const char* amount : {"120", "-20"}) {
      ASSERT_TRUE(l.Run(QM_OP_INIT).ok());
      ASSERT_TRUE(l.Put("SRCECODE", "RN").ok());
      ASSERT_TRUE(l.Put("DFAMOUNT", amount).ok());
      ASSERT_TRUE(l.Run(QM_OP_INSERT).ok());
    }
    ASSERT_TRUE(h.Run(QM_OP_INSERT).ok());
  }
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM4400UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM4400")));
  EXPECT_EQ(b.Text(screen + ".qm-caption"), "Q/M Distribution Sets");
  // Typed once the screen has drawn its labels (the window can show while
  // its start still runs on a loaded machine).
  ASSERT_TRUE(b.Until(
      [&] { return b.Text(screen).find("Distribution Method") != std::string::npos; }));
  ASSERT_TRUE(b.Keys(screen + "[data-control=\"fecQMDISTH_DISTCODE\"] input", "OFFICE\xEE\x80\x87"));
  const std::string grid = screen + "[data-control=\"avlcQMDISTD\"]";
  auto cell = [&](int row, int col) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  ASSERT_TRUE(b.WaitText(cell(2, 6), "-20.00"));
  EXPECT_EQ(b.Text(cell(1, 2)), "Rent");
  const json colour = b.Script("return getComputedStyle(document.querySelector(" +
                               json(cell(2, 6)).dump() + ")).color;");
  EXPECT_EQ(colour, "rgb(255, 0, 0)") << colour;
  b.Screenshot("qmdesk_distribution_set");
  ASSERT_TRUE(b.Click(cell(1, 7) + " .qm-cell-button"));
  const std::string tax = "[data-form=\"frmTax\"] ";
  ASSERT_FALSE(b.Find(tax + "[data-control=\"tabTaxDefaults\"]").empty());
  EXPECT_TRUE(b.WaitText(tax + "[data-control=\"lblTaxAuth_PU\"][data-index=\"2\"]",
                         "Provincial Sales Tax"));
  b.Screenshot("qmdesk_distribution_tax");
  ASSERT_TRUE(b.Click(tax + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(tax));
  desk.Stop();
}

// The other screens around posting as the bookkeeper opens them from the
// desktop list on the demo company with its batch posted: each shows its
// title and what there is to do, and closes with its Close button.
TEST(Browser, TheScreensAroundPostingOpenFromTheDesktopList) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  struct Screen {
    const char* program;
    const char* title;
    const char* control;  // one of its controls, and what it shows
    const char* shows;
    const char* button;  // the screen's own button, once started captioned
    const char* caption;
    const char* shot;
  };
  const Screen screens[] = {
      {"QM3300", "Q/M Create G/L Batch", "fecQMGLTR_THRPOSTSEQ", "1", "APP_Save_Button", "Process",
       "qmdesk_create_gl_batch"},
      {"QM5100", "Q/M Print Posting Journal", "fecQMPRJRNL_RANGE", "1", "APP_Print_Button", "Print",
       "qmdesk_posting_journal"},
      {"QM1400", "Q/M Retrieve From Other Systems", "cmbApps", "", "APP_Save_Button", "Retrieve",
       "qmdesk_retrieve"},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.program);
    const std::string form = std::string("[data-form=\"Accpac") + s.program + "UICtrl\"] ";
    ASSERT_TRUE(b.Click(ScreenButton(s.program)));
    ASSERT_FALSE(b.Find(form + "[data-control=\"" + s.control + "\"]").empty());
    EXPECT_TRUE(b.WaitText(form + ".qm-caption", s.title)) << b.Text(form + ".qm-caption");
    EXPECT_TRUE(b.WaitText(form + "[data-control=\"" + s.button + "\"]", s.caption))
        << b.Text(form + "[data-control=\"" + s.button + "\"]");
    if (*s.shows != '\0') {
      const std::string input = form + "[data-control=\"" + s.control + "\"] input";
      EXPECT_TRUE(b.Until([&] {
        const json v = b.Script("const e = document.querySelector('" + input +
                                "'); return e ? e.value : null;");
        return v.is_string() && v.get<std::string>() == s.shows;
      })) << input;
    }
    b.Screenshot(s.shot);
    ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Close_Button\"]"));
    EXPECT_TRUE(b.Gone(form + "[data-control=\"" + s.control + "\"]"));
  }
}

// Print Posting Journal opened while another session posts: the waiting
// form until the posting lock is given back, then the screen itself.
TEST(Browser, PrintPostingJournalWaitsWhileSomeonePosts) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.made);
  auto poster = host::testing::SignOnTo(env.options.settings.company, "ADMIN");
  host::client::View clearing;
  ASSERT_TRUE(poster->client.Open("QM0092", &clearing).ok());
  const auto command = [&](const char* c) {
    return clearing.Put("PROCESSCMD", c).ok() && clearing.Run(QM_OP_PROCESS).ok();
  };
  ASSERT_TRUE(command("14"));
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM5100")));
  const std::string waiting = "[data-form=\"frmWaiting\"] ";
  ASSERT_FALSE(b.Find(waiting + "[data-control=\"APP_Close_Button\"]").empty());
  EXPECT_TRUE(b.WaitText(waiting + ".qm-caption", "Waiting to Obtain Access"));
  b.Screenshot("qmdesk_posting_journal_waiting");
  EXPECT_TRUE(command("15"));
  EXPECT_TRUE(b.Gone(waiting + "[data-control=\"APP_Close_Button\"]"));
  const std::string screen = "[data-form=\"AccpacQM5100UICtrl\"] ";
  ASSERT_FALSE(b.Find(screen + "[data-control=\"APP_Print_Button\"]").empty());
  EXPECT_TRUE(b.WaitText(screen + ".qm-caption", "Q/M Print Posting Journal"));
  env.Stop();
  clearing.Close();
}

// Batch Entry opened from the desktop list on batch 000001, typed into the
// batch number; answers whether its first entry came.
template <typename Control>
bool OpenFirstBatch(Browser& b, const Control& control) {
  const std::string batch = control("fecQMBCTL_BATCHID") + " input";
  if (!b.Click(ScreenButton("QM1200")) || !b.Until([&] { return !b.Find(batch).empty(); }) ||
      !b.Keys(batch, "\xEE\x80\x89" "a" "\xEE\x80\x89" "000001\xEE\x80\x87")) {
    return false;
  }
  const std::string entry = control("fecQMBTHD_ENTRYNO") + " input";
  return b.Until([&] {
    const json v = b.Script("const e = document.querySelector('" + entry +
                            "'); return e ? e.value : null;");
    return v.is_string() && v.get<std::string>() == "00001";
  });
}

// Batch Entry on the demo company's open batch: the Settings menu with its
// switches, and Batch Control over the batch, closed without a change.
TEST(Browser, BatchEntryShowsItsSettingsAndBatchControl) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(OpenFirstBatch(b, control));
  b.Screenshot("qmdesk_batch_entry_open_batch");
  // Settings: Auto Clear switched on shows its check mark.
  const auto menu_click = [&](const char* item) {
    return b.Until([&] { return b.Click(control(item)); });
  };
  ASSERT_TRUE(menu_click("mnuSettings"));
  ASSERT_TRUE(menu_click("mnuSettings_AutoClear"));
  ASSERT_TRUE(menu_click("mnuSettings"));
  EXPECT_FALSE(b.Find(control("mnuSettings_AutoClear") + " .qm-menu-check").empty());
  b.Screenshot("qmdesk_batch_entry_settings");
  ASSERT_TRUE(menu_click("mnuSettings"));
  // Batch Control from the batch number's zoom. A click while the menu is
  // still closing can go to the menu: the zoom is clicked again until the
  // form shows.
  const std::string form = "[data-form=\"frmBtchB\"] ";
  const std::string description = form + "[data-control=\"fecQMBCTL_TEXTDESC\"]";
  auto clicked = std::chrono::steady_clock::time_point{};
  ASSERT_TRUE(b.Until([&] {
    if (b.Script("return document.querySelector('" + description + "') !== null;") == json(true))
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - clicked > std::chrono::seconds(5)) {
      clicked = now;
      b.Click(control("fecQMBCTL_BATCHID") + " .qm-zoom");
    }
    return false;
  }));
  EXPECT_TRUE(b.WaitText(form + ".qm-caption", "Batch Control Details"));
  // Drawn over the screen as its modal form.
  EXPECT_FALSE(b.Find(".qm-modal[data-form=\"frmBtchB\"]").empty());
  b.Screenshot("qmdesk_batch_control");
  ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(form + "[data-control=\"fecQMBCTL_TEXTDESC\"]"));
}

// Two qmdesk processes on one batch: ADMIN's (a child process, opened on
// 000001 by its key) holds the batch lock, so CLERK's Batch Entry may only
// look at 000001 (26118); once ADMIN moves to 000002, CLERK takes 000001.
// ADMIN's process killed by SIGKILL while it holds 000002 leaves that
// batch lockable.
TEST(Browser, TwoDesktopProcessesShareTheBatchLock) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(env.options.settings.company, &data), 0);
    for (const char* right : {"QM1200", "QMBTCHES"}) {
      ASSERT_EQ(data->SetRight("CLERK", right, true), 0);
    }
  }
  int up[2];
  ASSERT_EQ(::pipe(up), 0);
  const pid_t admin = ::fork();
  if (admin == 0) {
    AppOptions options = env.options;
    options.settings.user = "ADMIN";
    options.open = "QM1200";
    options.key = "P_QMBCTL000001";
    DesktopApp app(options);
    std::string error;
    const std::string url = app.Start(&error) ? app.Url() : std::string();
    const std::string line = url + "\n";
    if (::write(up[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        url.empty()) {
      ::_exit(2);
    }
    app.Run();
    ::_exit(0);
  }
  ASSERT_GT(admin, 0);
  std::string admin_url;
  for (char c = 0; ::read(up[0], &c, 1) == 1 && c != '\n';) admin_url += c;
  ::close(up[0]);
  ::close(up[1]);
  struct Reaped {
    pid_t pid;
    ~Reaped() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaped{admin};
  ASSERT_FALSE(admin_url.empty());

  AppOptions clerk_options = env.options;
  clerk_options.settings.user = "CLERK";
  RunningDesk clerk(clerk_options);
  ASSERT_FALSE(clerk.url().empty()) << clerk.error();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  const std::string errors = "[data-question=\"errors\"]";
  const std::string batch = control("fecQMBCTL_BATCHID") + " input";
  auto choose = [&](Browser& b, const std::string& number) {
    return b.Keys(batch, "\xEE\x80\x89" "a" "\xEE\x80\x89" + number + "\xEE\x80\x87");
  };
  auto value = [&](Browser& b, const char* name) {
    const json v = b.Script("const e = document.querySelector('" + control(name) +
                            " input'); return e ? e.value : null;");
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  Browser b(env.profile.path());
  ASSERT_TRUE(b.ok()) << "no WebDriver session";
  b.Go(clerk.url());
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_TRUE(b.Until([&] { return !b.Find(batch).empty(); }));
  ASSERT_TRUE(choose(b, "000001"));
  ASSERT_FALSE(b.Find(errors).empty());
  EXPECT_NE(b.Text(errors + " .qm-errors").find("Batch 000001 is being edited by another user."),
            std::string::npos)
      << b.Text(errors + " .qm-errors");
  // Said once, in the screen's words.
  EXPECT_EQ(b.Text(errors + " .qm-errors").find("resource lock"), std::string::npos);
  b.Screenshot("qmdesk_batch_entry_locked_elsewhere");
  ASSERT_TRUE(b.Click(errors + " [data-answer=\"close\"]"));
  ASSERT_TRUE(b.Gone(errors));

  // ADMIN moves on to 000002 in its own process's page.
  host::testing::TempDir admin_profile;
  {
    Browser a(admin_profile.path());
    ASSERT_TRUE(a.ok()) << "no WebDriver session";
    a.Go(admin_url);
    ASSERT_TRUE(a.Until([&] { return value(a, "fecQMBCTL_BATCHID") == "000001"; }));
    ASSERT_TRUE(choose(a, "000002"));
    ASSERT_TRUE(a.Until([&] { return value(a, "fecQMBTHD_ENTRYNO") != "" &&
                                     value(a, "fecQMBCTL_BATCHID") == "000002"; }));
    EXPECT_TRUE(a.Gone(errors));
  }
  // CLERK opens the screen again on 000001: now it is his to edit.
  ASSERT_TRUE(b.Click(control("APP_Close_Button")));
  ASSERT_TRUE(b.Gone(batch));
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_TRUE(b.Until([&] { return !b.Find(batch).empty(); }));
  // An editable batch starts a new entry: its entry type may be chosen.
  const std::string type = control("fecQMBTHD_ENTRYTYPE") + " select";
  ASSERT_TRUE(choose(b, "000001"));
  ASSERT_TRUE(b.WaitProperty(type, "disabled", false));
  EXPECT_TRUE(b.Gone(errors));
  // 000002 is ADMIN's until his process dies holding it.
  ASSERT_EQ(::kill(admin, SIGKILL), 0);
  ASSERT_EQ(::waitpid(admin, nullptr, 0), admin);
  reaped.pid = -1;
  ASSERT_TRUE(choose(b, "000002"));
  ASSERT_TRUE(b.Until([&] { return value(b, "fecQMBCTL_BATCHID") == "000002"; }));
  ASSERT_TRUE(b.WaitProperty(type, "disabled", false));
  EXPECT_TRUE(b.Gone(errors));
}

// Batch Entry on a batch at USBANK (US dollars, functional CAD): the bank
// currency band above the entry with the entry currency and its rate
// type; the entry type a drop-down, Print Cheque a check box.
TEST(Browser, BatchEntryShowsTheBankCurrencyBand) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  const std::string script = (env.dir / "usbank.qms").string();
  std::ofstream(script) << "open c QM0009\nput c BATCHID 000000\ninit c\n"
                           "put c BANKCODE USBANK\nupdate c\nexpect 0\n";
  const auto run = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " run " +
                                        host::testing::ShellQuote(script) + " --brief --company " +
                                        host::testing::ShellQuote(env.options.settings.company));
  ASSERT_EQ(run.exit, 0) << run.output;
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  const std::string batch = control("fecQMBCTL_BATCHID") + " input";
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_TRUE(b.Until([&] { return !b.Find(batch).empty(); }));
  ASSERT_TRUE(b.Keys(batch, "\xEE\x80\x89" "a" "\xEE\x80\x89" "000001\xEE\x80\x87"));
  auto shown = [&](const char* name) {
    return b.Script("const e = document.querySelector('" + control(name) +
                    "'); return e !== null && e.offsetParent !== null;") == true;
  };
  ASSERT_TRUE(b.Until([&] { return shown("frameBankCurrency"); }));
  auto top = [&](const char* name) {
    const json v = b.Script("return document.querySelector('" + control(name) +
                            "').getBoundingClientRect().top;");
    return v.is_number() ? v.get<double>() : -1.0;
  };
  EXPECT_TRUE(b.Until([&] { return shown("fecQMBTHD_BT2GLCURSR"); }));
  EXPECT_TRUE(b.Until([&] { return top("fecQMBTHD_BT2GLCURSR") < top("fecQMBTHD_ENTRYNO"); }))
      << top("fecQMBTHD_BT2GLCURSR") << " " << top("fecQMBTHD_ENTRYNO");
  EXPECT_FALSE(b.Find(control("fecQMBTHD_ENTRYTYPE") + " select").empty());
  EXPECT_FALSE(b.Find(control("fecQMBTHD_SWCHEQUE") + " input[type=checkbox]").empty());
  b.Screenshot("qmdesk_batch_entry_bank_currency");
}

// The Tax form of the first receipt of a batch at a bank that tracks tax
// (both authorities of ONT), drawn over Batch Entry as its modal form.
TEST(Browser, BatchEntryShowsTheTaxForm) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  const std::string tax = (env.dir.path() / "tax.qms").string();
  std::ofstream(tax) << "open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWTAXTRACK 1\n"
                        "put b TAXGROUP ONT\nupdate b\npost b\n";
  for (const std::string& script : {tax, std::string("modules/sample/batch.qms")}) {
    const auto run = host::testing::Shell(
        "cd " + host::testing::ShellQuote(QM_SOURCE_DIR) + " && " +
        host::testing::ShellQuote(QM_PROGRAM) + " run " + host::testing::ShellQuote(script) +
        " --brief --company " + host::testing::ShellQuote(env.options.settings.company));
    ASSERT_EQ(run.exit, 0) << run.output;
  }
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(OpenFirstBatch(b, control));
  ASSERT_TRUE(b.Until([&] { return b.Click(control("APP_Tax_Button")); }));
  const std::string form = "[data-form=\"frmTax\"] ";
  EXPECT_TRUE(b.WaitText(form + ".qm-caption", "Tax"));
  EXPECT_FALSE(b.Find(".qm-modal[data-form=\"frmTax\"]").empty());
  EXPECT_TRUE(b.WaitText(form + "[data-control=\"lblgridQMBTDT_Tax_DetailAuthority\"]",
                         "Tax Authority"));
  b.Screenshot("qmdesk_batch_entry_tax_form");
  ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(".qm-modal[data-form=\"frmTax\"]"));
  // The header's right column keeps above the grid.
  const json below = b.Script(
      "const g = document.querySelector('" + control("avlcQMBTDT") + "').getBoundingClientRect();"
      "const t = document.querySelector('" + control("fecQMBTHD_CLASSTYPE") +
      "').getBoundingClientRect(); return t.bottom <= g.top;");
  EXPECT_TRUE(below.is_boolean() && below.get<bool>());
  b.Screenshot("qmdesk_batch_entry_tax_header");
}

// The Yarrowpay bank codes on the demo company with a format that signs
// and asks two of the bank's values: TDBANK's settings as stored, the seed
// masked, the format's labels and required marks.
TEST(Browser, EftBankCodesShowABanksSettings) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(env.options.settings.company, &data), 0);
    ASSERT_EQ(data->SetApplication({"YP", "67A"}), 0);
  }
  {
    std::unique_ptr<host::desktop::DesktopSignOn> d;
    ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
    host::client::Client client(d->own().session(), d->own().link());
    host::client::View h, l, e;
    ASSERT_TRUE(client.Open("QM0106", &h).ok());
    ASSERT_TRUE(h.Run(QM_OP_INIT).ok());
    for (const auto& [f, v] : {std::pair<const char*, const char*>{"BANKFORMAT", "SIGNED"},
                               {"FMTNAME", "Signed payments"}, {"FORMATTYPE", "0"},
                               {"SWSEEDNO", "1"}}) {
      ASSERT_TRUE(h.Put(f, v).ok()) << f;
    }
    ASSERT_TRUE(h.Run(QM_OP_INSERT).ok() && h.Run(QM_OP_POST).ok());
    ASSERT_TRUE(client.Open("QM0107", &l).ok());
    int order = 0;
    for (const auto& [item, label] : {std::pair<const char*, const char*>{"7", ""},
                                      {"13", "Signing key"}, {"10", "Remark"}}) {
      ASSERT_TRUE(l.Run(QM_OP_INIT).ok());
      for (const auto& [f, v] : {std::pair<const char*, std::string>{"BANKFORMAT", "SIGNED"},
                                 {"FIELDTYPE", "D"}, {"FIELDCNT", std::to_string(order += 10)},
                                 {"FIELDDATA", item}, {"FIELDLEN", "10"}, {"OPTFIELD2", label}}) {
        ASSERT_TRUE(l.Put(f, v).ok()) << f;
      }
      ASSERT_TRUE(l.Run(QM_OP_INSERT).ok());
    }
    ASSERT_TRUE(l.Run(QM_OP_POST).ok());
    ASSERT_TRUE(client.Open("QM0101", &e).ok());
    ASSERT_TRUE(e.Run(QM_OP_INIT).ok());
    for (const auto& [f, v] : {std::pair<const char*, const char*>{"BANKCODE", "TDBANK"},
                               {"XPRTPATH", "/srv/eft/"}, {"FILEEXT", "TXT"},
                               {"BANKFORMAT", "SIGNED"}, {"SEEDNO", "K3y"},
                               {"TEXTDESC", "Payroll"}, {"MYNOLISTS", "2"}}) {
      ASSERT_TRUE(e.Put(f, v).ok()) << f;
    }
    ASSERT_TRUE(e.Run(QM_OP_INSERT).ok() && e.Run(QM_OP_POST).ok());
  }
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string form = "[data-form=\"AccpacYP1100UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("YP1100")));
  EXPECT_TRUE(b.WaitText(form + ".qm-caption", "Yarrowpay Bank Codes"));
  ASSERT_TRUE(b.Keys(form + "[data-control=\"fecQMBANK_BANKCODE\"] input",
                     "\xEE\x80\x89" "a" "\xEE\x80\x80" "TDBANK" "\xEE\x80\x84"));
  const std::string format = form + "[data-control=\"fecQMYPBANK_BANKFORMAT\"] input";
  const auto value = [&](const std::string& css) {
    const json v = b.Script("const e = document.querySelector(" + json(css).dump() +
                            "); return e ? e.value : null;");
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  EXPECT_TRUE(b.Until([&] { return value(format).rfind("SIGNED", 0) == 0; })) << value(format);
  EXPECT_EQ(value(form + "[data-control=\"fecYPBANK_SEEDNO\"] input").substr(0, 8), "********");
  b.Screenshot("qmdesk_eft_bank_codes");
  ASSERT_TRUE(b.Click(form + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(form));
}

// The Yarrowpay formats of the sample company (the catalogue's, seeded):
// one typed, its detail lines chosen in the line-type list.
TEST(Browser, TheDetailLinesOfAnEftFormatAreShown) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  auto& company = env.company;
  auto& profile = env.profile;
  auto& options = env.options;
  {
    auto on = host::testing::SignOnTo(
        company.path(), "ADMIN", true,
        host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
    host::client::View formats;
    ASSERT_TRUE(on->client.Open("QM0106", &formats).ok());
    ASSERT_TRUE(formats.Put("PROCESSCMD", "0").ok());
    ASSERT_TRUE(formats.Run(QM_OP_PROCESS).ok());
  }
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, profile.path()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click(ScreenButton("YP5100")));
  const std::string screen = "[data-form=\"AccpacYP5100UICtrl\"] ";
  ASSERT_TRUE(b.Keys(screen + "[data-control=\"fecQMYPFMTH_BANKFORMAT\"] input",
                     "STDLESOTHO\xEE\x80\x87"));
  // The format is on show once its description is: Delete is enabled with
  // no format too, and a line type chosen before the format is there is
  // ignored.
  const std::string description = screen + "[data-control=\"fecQMYPFMTH_FORMATDESC\"] input";
  ASSERT_TRUE(b.Until([&] { return !b.Value(description).empty(); }));
  const std::string delete_button = screen + "[data-control=\"APP_Delete_Button\"]";
  ASSERT_TRUE(b.WaitProperty(delete_button, "disabled", false));
  const std::string types = screen + "[data-control=\"lFieldType\"]";
  ASSERT_FALSE(b.Find(types).empty());
  ASSERT_TRUE(b.Choose(types, "Detail"));
  const std::string grid = screen + "[data-control=\"avlcQMYPFMTD_DETAIL\"]";
  EXPECT_TRUE(b.Until([&] { return b.Text(grid).find("35") != std::string::npos; })) << b.Text(grid);
  b.Screenshot("qmdesk_eft_formats_detail");
}

// The product update download from the desktop list with a download log in
// its product folder: the screen, then File > History with the log's four
// kinds of record, sorted by a header click.
TEST(Browser, TheUpdateDownloadShowsItsHistory) {
  QM_SKIP_WITHOUT_BROWSER();
  SampleDesk env;
  host::testing::TempDir programs;
  env.options.settings.program_folder = programs.path().string();
  const fs::path product = programs.path() / "QM67A";
  fs::create_directories(product / "Reports");
  using screens::update::LogRecord;
  const auto record = [&](const std::string& kind, const std::string& file, const char* process) {
    LogRecord r;
    r.written = {2026, 3, 4, 10, 11, 12};
    r.destination = file.empty() ? "" : (product / "Reports" / file).string();
    r.kind = kind;
    r.install_process = process;
    r.original_date = {2025, 11, 2, 9, 0, 0};
    r.new_file_date = "2026-03-01";
    r.start = {2026, 3, 4, 10, 11, 0};
    r.finish = {2026, 3, 4, 10, 11, 11};
    r.update_revision = 12;
    r.hotfix_revision = 3;
    r.size_kb = "25";
    ASSERT_TRUE(screens::update::AppendLogRecord((product / "QMUPDATE.LOG").string(), r));
  };
  record("1", "qmchk.rpt", "1");
  record("2", "QM4100.DLL", "2");
  record("Cancelled", "qmbank.rpt", "1");
  record("ErrorCouldn't connect to server", "qmtrhd.rpt", "1");
  record("Complete", "", "1");
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM8920")));
  const std::string screen = "[data-form=\"AccpacQM8920UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  EXPECT_TRUE(b.WaitText(control("APP_Update_Program_Button"), "Check for Product Updates"));
  b.Screenshot("qmdesk_update_download");
  const auto menu_click = [&](const std::string& css) {
    return b.Until([&] { return b.Click(css); });
  };
  ASSERT_TRUE(menu_click(control("mnuFile")));
  ASSERT_TRUE(menu_click(control("mnuHistory")));
  const std::string history = "[data-form=\"frmHistory\"] ";
  const std::string list = history + "[data-control=\"lstHistory\"] ";
  EXPECT_TRUE(b.WaitText(history + ".qm-caption", "Download History"));
  EXPECT_TRUE(b.Until([&] { return b.Text(list + "tr:nth-child(2) td") == "QMCHK.RPT"; }));
  // A row clicked is the selected one.
  ASSERT_TRUE(b.Click(list + "tr:nth-child(3) td"));
  EXPECT_TRUE(b.Until([&] { return b.Text(list + "tr.qm-current-row td") == "QM4100.DLL"; }));
  b.Screenshot("qmdesk_update_history");
  // The first click sorts descending, the next ascending.
  ASSERT_TRUE(b.Click(list + "th"));
  EXPECT_TRUE(b.Until([&] { return b.Text(list + "tr:nth-child(2) td") == "QMCHK.RPT"; }));
  ASSERT_TRUE(b.Click(list + "th"));
  EXPECT_TRUE(b.Until([&] {
    return b.Text(list + "tr:nth-child(2) td") == "Download Cancelled by User";
  }));
  b.Screenshot("qmdesk_update_history_sorted");
  ASSERT_TRUE(b.Click(history + "[data-control=\"APP_Cancel_Button\"]"));
  EXPECT_TRUE(b.Gone(list));
}

// A receipt applied to the job-related invoice INV-1100-01: the job form
// of the document (Go answered Yes to 26835 splits it over the invoice's
// job lines) and the job adjustment form with the document line chosen;
// then a G/L line's job form with a job line typed (the costing columns).
TEST(Browser, BatchEntryShowsTheJobForms) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "../../screens/batch-entry/tests/job_company.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  auto cell = [&](const std::string& list, const std::string& column, int row) {
    return list + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" + column + "\"]";
  };
  const std::vector<std::string> fields = screens::batch_entry::DetailGridFields();
  auto col = [&](const std::vector<std::string>& of, const char* field) {
    return std::to_string(std::find(of.begin(), of.end(), field) - of.begin() + 1);
  };
  const std::string grid = control("avlcQMBTDT");
  // Types the cells of a list's blank row, then of the row it became.
  auto type_row = [&](const std::string& list, const std::vector<std::string>& of,
                      const std::vector<std::pair<const char*, const char*>>& cells) {
    bool first = true;
    for (const auto& [field, text] : cells) {
      const std::string target = first ? list + " tr.qm-blank-row td[data-col=\"" + col(of, field) + "\"]"
                                       : cell(list, col(of, field), 1);
      first = false;
      if (b.Find(target).empty() || !b.DoubleClick(target)) return false;
      if (!b.Keys(list + " input.qm-cell-edit",
                  "\xEE\x80\x89" "a" "\xEE\x80\x89" + std::string(text) + "\xEE\x80\x87"))
        return false;
      if (!b.Until([&] { return b.Text(cell(list, col(of, field), 1)).find(text) != std::string::npos; }))
        return false;
    }
    return true;
  };
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_FALSE(b.Find(control("fecQMBCTL_BATCHID") + " input").empty());
  ASSERT_TRUE(Replace(b, control("fecQMBCTL_BATCHID") + " input", "000001"));
  // The entry type's drop-down: its choices are the types 0, 1, 2 in order.
  const std::string type = control("fecQMBTHD_ENTRYTYPE") + " select";
  auto choose_type = [&](int index) { return b.Choose(type, index); };
  ASSERT_TRUE(choose_type(2));  // a customer's
  ASSERT_TRUE(Replace(b, control("fecQMBTHD_MISCCODE") + " input", "1100"));
  ASSERT_TRUE(type_row(grid, fields, {{"SRCECODE", "RC"}, {"DEBITAMT", "2250.00"}}));
  const std::string allocate = control("APP_Allocate_Button");
  ASSERT_TRUE(b.Click(grid + " tr.qm-blank-row td[data-col=\"" + col(fields, "SRCECODE") + "\"]"));
  ASSERT_TRUE(b.WaitProperty(allocate, "disabled", true));
  ASSERT_TRUE(b.Click(cell(grid, col(fields, "SRCECODE"), 1)));
  ASSERT_TRUE(b.WaitProperty(allocate, "disabled", false));
  ASSERT_TRUE(b.Click(allocate));
  const std::string apply = "[data-form=\"frmBtchARAP\"] ";
  auto on_apply = [&](const char* name) { return apply + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Until([&] { return !b.Find(on_apply("cmdGo")).empty(); }));
  ASSERT_TRUE(b.Click(on_apply("cmdGo")));
  const std::string documents = on_apply("avlcQMBTSD");
  ASSERT_TRUE(b.Until([&] { return b.Text(cell(documents, "4", 1)) == "INV-1100-01"; }));
  ASSERT_TRUE(b.Click(cell(documents, "1", 1)));
  ASSERT_TRUE(b.Until([&] { return b.Text(cell(documents, "1", 1)) == "Yes"; }));
  ASSERT_TRUE(b.WaitProperty(on_apply("APP_Job_Button"), "disabled", false));
  ASSERT_TRUE(b.Click(on_apply("APP_Job_Button")));
  const std::string job = "[data-form=\"frmJob\"] ";
  auto on_job = [&](const char* name) { return job + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Until([&] { return !b.Find(on_job("cmdGo")).empty(); }));
  EXPECT_TRUE(b.WaitText(job + ".qm-caption", "Project and Job Costing Apply Details"));
  ASSERT_TRUE(b.Click(on_job("cmdGo")));
  ASSERT_TRUE(b.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  const std::string split = on_job("avlcQMBTPJSD");
  ASSERT_TRUE(b.Until([&] { return !b.Find(cell(split, "2", 2)).empty(); }));
  b.Screenshot("qmdesk_job_form_document");
  ASSERT_TRUE(b.Click(on_job("APP_Close_Button")));
  ASSERT_TRUE(b.Gone(on_job("cmdGo")));
  ASSERT_TRUE(b.WaitProperty(on_apply("APP_Adjustment_Button"), "disabled", false));
  ASSERT_TRUE(b.Click(on_apply("APP_Adjustment_Button")));
  const std::string adj = "[data-form=\"frmJobAdj\"] ";
  auto on_adj = [&](const char* name) { return adj + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Until([&] { return !b.Find(on_adj("avlcQMBTAD")).empty(); }));
  const std::vector<std::string> adj_fields = {"DOCLINE", "FMTCONTNO", "PROJECT", "CATEGORY",
                                               "COSTCLASS", "RESOURCE", "ACCTID",
                                               "customAcctDesc", "DISTAMOUNT", "CONTRACT"};
  ASSERT_TRUE(type_row(on_adj("avlcQMBTAD"), adj_fields,
                       {{"DOCLINE", "2"}, {"ACCTID", "4000"}, {"DISTAMOUNT", "10"}}));
  EXPECT_TRUE(b.WaitText(cell(on_adj("avlcQMBTAD"), "3", 1), "P-100"));
  b.Screenshot("qmdesk_job_adjustment");
  ASSERT_TRUE(b.Click(on_adj("APP_Close_Button")));
  ASSERT_TRUE(b.Gone(on_adj("avlcQMBTAD")));
  ASSERT_TRUE(b.Click(on_apply("APP_Save_Button")));
  ASSERT_TRUE(b.WaitProperty(on_apply("APP_Save_Button"), "disabled", true));
  ASSERT_TRUE(b.Click(on_apply("APP_Close_Button")));
  ASSERT_TRUE(b.Gone(on_apply("cmdGo")));
  // A G/L line of batch 000002 split in the detail context.
  ASSERT_TRUE(Replace(b, control("fecQMBCTL_BATCHID") + " input", "000002"));
  ASSERT_TRUE(choose_type(0));  // a miscellaneous code's
  ASSERT_TRUE(Replace(b, control("fecQMBTHD_MISCCODE") + " input", "1000"));
  ASSERT_TRUE(type_row(grid, fields, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100.00"}}));
  // The line left for the blank row (kept), then its job switch clicked on.
  ASSERT_TRUE(b.Click(grid + " tr.qm-blank-row td[data-col=\"" + col(fields, "SRCECODE") + "\"]"));
  ASSERT_TRUE(b.Until([&] { return b.Text(cell(grid, col(fields, "DEBITAMT"), 1)) == "100.00"; }));
  ASSERT_TRUE(b.Click(cell(grid, col(fields, "SWJOB"), 1)));
  ASSERT_TRUE(b.WaitProperty(control("APP_Jobs_Button"), "disabled", false));
  ASSERT_TRUE(b.Click(control("APP_Jobs_Button")));
  ASSERT_TRUE(b.Until([&] { return !b.Find(on_job("avlcQMBTPJSD")).empty(); }));
  const std::vector<std::string> job_fields = {
      "CONTRACT", "FMTCONTNO", "PROJECT", "CATEGORY", "customCostClass", "RESOURCE",
      "CHARGECODE", "APPLAMOUNT", "DISCOUNT", "BILLTYPE", "QUANTITY", "UNITCOST", "EXTCOST",
      "BILLRATE", "BILLAMT", "TRACCTID", "WPACCTID", "COMMENTS"};
  ASSERT_TRUE(type_row(split, job_fields,
                       {{"FMTCONTNO", "C-1000"}, {"PROJECT", "P-100"}, {"CATEGORY", "LABOR"},
                        {"RESOURCE", "ENG"}, {"EXTCOST", "100"}}));
  b.Screenshot("qmdesk_job_form_line");
  ASSERT_TRUE(b.Click(on_job("APP_Close_Button")));
  EXPECT_TRUE(b.Gone(on_job("avlcQMBTPJSD")));
}

// Batch Entry's Apply Amounts form in the browser: a receipt of 300.00 from
// customer 1400 of the apply test company, Allocate, Go, the 100.00 and
// 200.00 invoices ticked and Save; the two applications are then read back
// through the view client.
TEST(Browser, BatchEntryAppliesAReceiptToTwoInvoices) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "../../screens/batch-entry/tests/apply_company.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_FALSE(b.Find(control("fecQMBCTL_BATCHID") + " input").empty());
  ASSERT_TRUE(Replace(b, control("fecQMBCTL_BATCHID") + " input", "000002"));
  // The entry type's drop-down: its third choice (2, a customer's).
  const std::string type = control("fecQMBTHD_ENTRYTYPE") + " select";
  ASSERT_TRUE(b.Choose(type, 2));
  ASSERT_TRUE(Replace(b, control("fecQMBTHD_MISCCODE") + " input", "1400"));
  const std::string grid = control("avlcQMBTDT");
  const std::vector<std::string> fields = screens::batch_entry::DetailGridFields();
  auto col = [&](const std::vector<std::string>& of, const char* field) {
    return std::to_string(std::find(of.begin(), of.end(), field) - of.begin() + 1);
  };
  auto cell = [&](const std::string& list, const std::string& column, int row) {
    return list + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" + column + "\"]";
  };
  for (const auto& [field, text] :
       {std::pair<const char*, const char*>{"SRCECODE", "RC"}, {"DEBITAMT", "300.00"}}) {
    const std::string target = field == std::string("SRCECODE")
                                   ? grid + " tr.qm-blank-row td[data-col=\"" + col(fields, field) + "\"]"
                                   : cell(grid, col(fields, field), 1);
    ASSERT_FALSE(b.Find(target).empty()) << field;
    ASSERT_TRUE(b.DoubleClick(target)) << b.last().dump();
    ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit",
                       "\xEE\x80\x89" "a" "\xEE\x80\x89" + std::string(text) + "\xEE\x80\x87"));
    ASSERT_TRUE(b.Until([&] { return b.Text(cell(grid, col(fields, field), 1)).rfind(text, 0) == 0; }))
        << field;
  }
  // The line left for the blank row (Allocate is for the entry's first
  // line), then chosen again.
  const std::string allocate = control("APP_Allocate_Button");
  ASSERT_TRUE(b.Click(grid + " tr.qm-blank-row td[data-col=\"" + col(fields, "SRCECODE") + "\"]"));
  ASSERT_TRUE(b.WaitProperty(allocate, "disabled", true));
  ASSERT_TRUE(b.Click(cell(grid, col(fields, "SRCECODE"), 1)));
  ASSERT_TRUE(b.WaitProperty(allocate, "disabled", false));
  ASSERT_TRUE(b.Click(allocate));
  const std::string form = "[data-form=\"frmBtchARAP\"] ";
  auto item = [&](const char* name) { return form + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Until([&] { return !b.Find(item("cmdGo")).empty(); }));
  EXPECT_TRUE(b.WaitText(form + ".qm-caption", "Apply Amounts"));
  ASSERT_TRUE(b.Click(item("cmdGo")));
  const std::string list = item("avlcQMBTSD");
  ASSERT_TRUE(b.Until([&] { return b.Text(cell(list, "4", 2)) == "A-200"; }))
      << b.Text(cell(list, "4", 2));
  for (int row : {1, 2}) ASSERT_TRUE(b.Click(cell(list, "1", row)));
  ASSERT_TRUE(b.Until([&] { return b.Text(cell(list, "1", 2)) == "Yes"; }));
  b.Screenshot("qmdesk_apply_amounts_two_invoices");
  ASSERT_TRUE(b.WaitProperty(item("APP_Save_Button"), "disabled", false));
  ASSERT_TRUE(b.Click(item("APP_Save_Button")));
  ASSERT_TRUE(b.WaitProperty(item("APP_Save_Button"), "disabled", true));
  b.Screenshot("qmdesk_apply_amounts_saved");
  ASSERT_TRUE(b.Click(item("APP_Close_Button")));
  EXPECT_TRUE(b.Gone(item("cmdGo")));
  env.Stop();
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View applied;
  ASSERT_TRUE(client.Open("QM0012", &applied).ok());
  ASSERT_TRUE(applied.Browse("BATCHID = \"000002\" AND ENTRYNO = \"00001\"", true).ok());
  std::vector<std::pair<std::string, std::string>> rows;
  while (applied.Run(QM_OP_FETCH).ok()) {
    std::string document, amount;
    applied.Get("DOCNUMBER", &document);
    applied.Get("APPLAMOUNT", &amount);
    rows.emplace_back(host::core::Trimmed(document), amount);
  }
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"A-100", "100.000"},
                                                                     {"A-200", "200.000"}}));
}

// The Pairline history of the demo company's posted statement: the import's
// lines, the cash book transactions of a line, the details form (F9) read
// only, and the group layout of the option Multiple.
TEST(Browser, ThePairlineHistoryShowsThePostedImport) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDesk env({"setup.qms", "batch.qms", "post.qms", "statement.qms", "reconcile.qms"});
  ASSERT_TRUE(env.made);
  AppOptions options = env.options;
  options.open = "QM6207";
  options.key = "P_QMRECHD_00000001TDBANK";
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(options, env.profile.path()));
  Browser& b = desk.browser();
  const std::string screen = "[data-form=\"AccpacQM6207UICtrl\"] ";
  const std::string lines = screen + "[data-control=\"avlcQMRIMPHD\"]";
  ASSERT_FALSE(b.Find(lines + " td[data-row=\"1\"]").empty()) << b.last().dump();
  ASSERT_TRUE(b.Click(screen + "[data-control=\"chkFillQM\"] input")) << b.last().dump();
  ASSERT_TRUE(b.Click(lines + " td[data-row=\"1\"][data-col=\"2\"]")) << b.last().dump();
  EXPECT_FALSE(b.Find(screen + "[data-control=\"avlcQMTRHD\"] td[data-row=\"1\"]").empty());
  b.Script("document.querySelector('[data-form=\"AccpacQM6207UICtrl\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_pairline_history");
  ASSERT_TRUE(b.Keys(lines, "\xEE\x80\xB9"));
  const std::string details = "[data-form=\"frmImpDtl\"] ";
  ASSERT_FALSE(b.Find(details + "[data-control=\"fecQMRIMP_REFERENCE\"]").empty()) << b.last().dump();
  b.Script("document.querySelector('[data-form=\"frmImpDtl\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_pairline_history_details");
  ASSERT_TRUE(b.Click(details + "[data-control=\"APP_Close_Button\"]"));
  EXPECT_TRUE(b.Gone(details));
  const std::string options_list = screen + "[data-control=\"lOptions\"]";
  ASSERT_TRUE(b.Choose(options_list, "Multiple"));
  // The demo's import has no group: both grids empty.
  EXPECT_TRUE(b.Gone(lines + " td[data-row=\"1\"]"));
  b.Script("document.querySelector('[data-form=\"AccpacQM6207UICtrl\"]').scrollIntoView(); return 1;");
  b.Screenshot("qmdesk_pairline_history_multiple");
  desk.Stop();
}



// A grid typed into as a spreadsheet, without the mouse after the first
// click: typing on the selected cell of the blank row opens its editor and
// takes the keys, Tab goes across, Enter at the new line's end saves it and
// opens the next blank row's first cell; the focus never falls to the page
// body. A value the field refuses is said in the column's heading and the
// screen's words and leaves the cell in editing with the typed text;
// Escape restores the cell.
TEST(Browser, AGridIsTypedFromTheKeyboardAsASpreadsheetIs) {
  QM_SKIP_WITHOUT_BROWSER();
  GridDesk env;
  AddGridLines(env.options, 3);
  DeskInBrowser desk;
  ASSERT_TRUE(desk.Start(env.options, env.profile.path(), GridScreens()));
  Browser& b = desk.browser();
  ASSERT_TRUE(b.Click("[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"]"));
  const std::string grid = "[data-control=\"grdLines\"]";
  const auto cell = [&](int row, int col) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col) + "\"]";
  };
  const auto editing = [&](int row, int col) { return cell(row, col) + " input.qm-cell-edit"; };
  const auto focused_editor = [&] {
    return b.Script("const e = document.activeElement;"
                    " return e !== null && e.classList.contains('qm-cell-edit');") == true;
  };
  ASSERT_FALSE(b.Find(cell(3, 1)).empty());
  ASSERT_TRUE(b.Click(grid + " tr.qm-blank-row td[data-col=\"1\"]"));
  ASSERT_TRUE(b.Keys(grid, std::string("000010") + kTab + "Typed line" + kTab));
  ASSERT_FALSE(b.Find(editing(4, 3)).empty()) << b.last().dump();
  EXPECT_TRUE(b.WaitText(cell(4, 1), "000010"));
  EXPECT_TRUE(b.WaitText(cell(4, 2), "Typed line"));
  EXPECT_TRUE(focused_editor());
  b.Screenshot("qmdesk_grid_keyboard_new_line");
  // Enter at the end of the new line saves it and goes on to a new one.
  ASSERT_TRUE(b.Keys(editing(4, 3), std::string("7") + kEnter));
  ASSERT_FALSE(b.Find(grid + " tr.qm-blank-row td[data-col=\"1\"] input.qm-cell-edit").empty());
  EXPECT_TRUE(b.WaitText(cell(4, 3), "7"));
  EXPECT_TRUE(focused_editor());
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", kEscape));
  ASSERT_TRUE(b.Gone(grid + " input.qm-cell-edit"));
  EXPECT_EQ(b.Script("return document.activeElement === document.querySelector('" + grid + "');"),
            true);

  // A click on the selected cell opens its editor with its text selected:
  // what is typed replaces it.
  ASSERT_TRUE(b.Click(cell(2, 2)));
  ASSERT_TRUE(b.Until([&] { return b.Script("return document.querySelector('" + cell(2, 2) +
                                            "').closest('tr').classList.contains('qm-current-row');") == true; }));
  ASSERT_TRUE(b.Click(cell(2, 2)));
  ASSERT_FALSE(b.Find(editing(2, 2)).empty());
  EXPECT_EQ(b.Script("const e = document.querySelector('" + editing(2, 2) +
                     "'); return e.selectionStart === 0 && e.selectionEnd === e.value.length;"),
            true);
  ASSERT_TRUE(b.Keys(editing(2, 2), std::string("Renamed") + kTab));
  ASSERT_FALSE(b.Find(editing(2, 3)).empty());
  EXPECT_TRUE(b.WaitText(cell(2, 2), "Renamed"));

  // A flag that is no number: said in the heading's words, the cell left
  // in editing with what was typed; Escape then restores it.
  ASSERT_TRUE(b.Keys(editing(2, 3), std::string("abc") + kEnter));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  const std::string said = b.Text("[data-question=\"errors\"] .qm-errors");
  EXPECT_NE(said.find("Flag: abc is not a whole number"), std::string::npos) << said;
  EXPECT_EQ(said.find("FLAG"), std::string::npos) << said;
  EXPECT_EQ(said.find("dsLines"), std::string::npos) << said;
  b.Screenshot("qmdesk_grid_keyboard_refused");
  ASSERT_TRUE(b.Click("[data-question=\"errors\"] [data-answer=\"close\"]"));
  ASSERT_TRUE(b.Until([&] { return b.Value(editing(2, 3)) == "abc"; })) << b.Value(editing(2, 3));
  ASSERT_TRUE(b.Keys(editing(2, 3), kEscape));
  ASSERT_TRUE(b.Gone(grid + " input.qm-cell-edit"));
  EXPECT_TRUE(b.WaitText(cell(2, 3), "0"));
  desk.Stop();
  std::unique_ptr<host::desktop::DesktopSignOn> d;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(env.options.settings, &d), 0);
  host::client::Client client(d->own().session(), d->own().link());
  host::client::View view;
  ASSERT_TRUE(client.Open("QT0230", &view).ok());
  std::string text;
  ASSERT_TRUE(view.Put("CODE", "000010").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  ASSERT_TRUE(view.Get("NAME", &text).ok());
  EXPECT_EQ(text.substr(0, 10), "Typed line");
  ASSERT_TRUE(view.Get("FLAG", &text).ok());
  EXPECT_EQ(text, "7");
  ASSERT_TRUE(view.Put("CODE", "000002").ok());
  ASSERT_TRUE(view.Run(QM_OP_READ).ok());
  ASSERT_TRUE(view.Get("NAME", &text).ok());
  EXPECT_EQ(text.substr(0, 7), "Renamed");
  ASSERT_TRUE(view.Get("FLAG", &text).ok());
  EXPECT_EQ(text, "0");
}

// A list's item picked by a click and by the keys is the one the screen
// reads: on the cash book report screen Reconciliation takes the details
// switch away, the cash book (the arrow up) brings it back, and the first
// letter of Reconciliation takes it away again.
TEST(Browser, AListItemPickedByClickOrKeysIsTheOneTheScreenReads) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  ASSERT_TRUE(b.Click(ScreenButton("QM7100")));
  const std::string screen = "[data-form=\"AccpacQM7100UICtrl\"] ";
  const std::string list = screen + "select[data-control=\"lReport\"]";
  const std::string details = screen + "[data-control=\"chkDetails\"]";
  ASSERT_FALSE(b.Find(list + " option:nth-child(2)").empty());
  ASSERT_TRUE(b.WaitProperty(details, "hidden", false));
  const std::string second = b.Text(list + " option:nth-child(2)");
  ASSERT_FALSE(second.empty());
  ASSERT_TRUE(b.Click(list + " option:nth-child(2)"));
  EXPECT_TRUE(b.WaitProperty(details, "hidden", true));
  ASSERT_TRUE(b.Keys(list, kUp));
  EXPECT_TRUE(b.WaitProperty(details, "hidden", false));
  EXPECT_EQ(b.Script("return document.querySelector('" + list + "').selectedIndex;"), 0);
  ASSERT_TRUE(b.Keys(list, second.substr(0, 1)));
  EXPECT_TRUE(b.WaitProperty(details, "hidden", true));
  b.Screenshot("qmdesk_list_pick");
}

// qmdesk as a process: `--open PROGID` on a company; the address it prints
// once it serves is read from its output.
class DeskProcess {
 public:
  DeskProcess(const AppOptions& options, const std::string& program) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::freopen("/dev/null", "w", stderr);
      ::execl(QM_DESK_PROGRAM, QM_DESK_PROGRAM, "--company", options.settings.company.c_str(),
              "--resources", options.resources.c_str(), "--open", program.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The address line, as it comes (the process may stop before it).
    std::string line;
    char ch = 0;
    while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    ::close(out[0]);
    const std::string prefix = "qmdesk: open ";
    if (line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
  }
  ~DeskProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& url() const { return url_; }
  // SIGTERM, then whether the process ended within `bound`.
  bool EndsOnSignal(std::chrono::milliseconds bound) {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return ended_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Whether the desk's UI thread (the process's main thread) sleeps through
  // `span`: asleep when looked at before and after, no processor time used
  // between and woken at most once (its wait for input times out every
  // 250 ms). A screen starts, and answers what the page sends, on that
  // thread, so a screen done with its start (or with the input before) or a
  // box waiting for its answer leaves it so; a screen at work does not.
  bool UiThreadSleeps(std::chrono::milliseconds span = std::chrono::milliseconds(100)) const {
    struct Look {
      char state = '?';
      long long ticks = -1, switches = -1;
    };
    const std::string task = "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_);
    const auto look = [&task] {
      Look l;
      std::ifstream stat(task + "/stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t close = line.rfind(')');
      if (close == std::string::npos) return l;
      // After the name: the state, ten more fields, then user and system time.
      std::istringstream fields(line.substr(close + 1));
      std::string skip;
      long long user = 0, system = 0;
      fields >> l.state;
      for (int i = 0; i < 10; ++i) fields >> skip;
      if (fields >> user >> system) l.ticks = user + system;
      std::ifstream status(task + "/status");
      long long switches = 0;
      int found = 0;
      for (std::string key; status >> key;) {
        if (key != "voluntary_ctxt_switches:" && key != "nonvoluntary_ctxt_switches:") continue;
        long long n = 0;
        if (status >> n) switches += n, ++found;
      }
      if (found == 2) l.switches = switches;
      return l;
    };
    const Look before = look();
    std::this_thread::sleep_for(span);
    const Look after = look();
    return before.state == 'S' && after.state == 'S' && before.ticks >= 0 &&
           after.ticks == before.ticks && before.switches >= 0 &&
           after.switches - before.switches <= 1;
  }
  // The snapshot the page would draw, as JSON (null when not served).
  json Snapshot() const {
    const std::size_t at = url_.find("token=");
    if (at == std::string::npos) return nullptr;
    const std::string host = url_.substr(7, url_.find('/', 7) - 7);
    httplib::Client http("http://" + host);
    http.set_read_timeout(60, 0);
    const httplib::Result r =
        http.Get("/api/snapshot", {{std::string(kTokenHeader), url_.substr(at + 6)}});
    if (!r || r->status != 200) return nullptr;
    return json::parse(r->body, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string url_;
};

// Every screen of the screen table opened by --open serves its address,
// with its window or the box it asks while it starts on the page, and
// qmdesk ends on SIGTERM within 2 s whatever the screen waits for.
TEST(Browser, EveryScreenOpenedAtStartIsServedAndEndsOnSigterm) {
  QM_SKIP_WITHOUT_BROWSER();
  // A company not yet set up: screens tell so while they start.
  DemoDesk env({});
  ASSERT_TRUE(env.made);
  Browser b(env.profile.path());
  ASSERT_TRUE(b.ok()) << "no WebDriver session";
  std::vector<std::string> asking;
  for (const ScreenEntry& screen : BuiltScreens(host::services::LanguageLibraries(""))) {
    SCOPED_TRACE(screen.program_id);
    DeskProcess desk(env.options, screen.program_id);
    ASSERT_FALSE(desk.url().empty());
    // Served before the screen opens: its window, or the box it asks while
    // it starts, comes with a later snapshot. Its window comes first, a box
    // it asks as it starts a moment later: the start is over once the
    // window is shown and the UI thread sleeps with no box asked.
    json s;
    const auto deadline = std::chrono::steady_clock::now() + road::kWait;
    do {
      s = desk.Snapshot();
      ASSERT_TRUE(s.is_object());
      if (s["question"].is_object()) break;
      if (s["forms"].size() >= 2 && desk.UiThreadSleeps()) {
        s = desk.Snapshot();
        ASSERT_TRUE(s.is_object());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    if (s["question"].is_object()) {
      // The box is on the page; the run ends on SIGTERM with it open.
      asking.push_back(screen.program_id);
      b.Go(desk.url());
      EXPECT_FALSE(b.Find("[data-question] .qm-box-buttons button").empty());
      if (asking.size() == 1) b.Screenshot("qmdesk_open_with_start_box");
    } else {
      EXPECT_GE(s["forms"].size(), 2u) << s["forms"].dump();
    }
    EXPECT_TRUE(desk.EndsOnSignal(std::chrono::seconds(2)));
  }
  std::string list;
  for (const auto& p : asking) list += p + " ";
  std::cout << "screens asking while they start: " << list << "\n";
  EXPECT_FALSE(asking.empty());
}


// Calculate on Bank Reconciliation shows the calculator with the marked
// total and its buttons; a window wider than the room beside the desktop
// list (the statement history) opens in view and in front.
TEST(Browser, CalculateShowsItsFieldsAndAWideWindowOpensInView) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM6100UICtrl\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM6100")));
  const std::string code = screen + "[data-control=\"fecQMBANK_BANKCODE\"] input";
  ASSERT_FALSE(b.Find(code).empty());
  ASSERT_TRUE(b.Keys(code, std::string("TDBANK") + kTab));
  ASSERT_FALSE(b.Find(screen + "[data-control=\"avlcQMTRHD\"] td[data-row=\"1\"]").empty());
  ASSERT_TRUE(b.Click(screen + "[data-control=\"QM8_CALC\"]"));
  const std::string calculator = "[data-form=\"frmCalculator\"] ";
  const std::string value = calculator + "[data-control=\"txtValue\"]";
  ASSERT_FALSE(b.Find(value).empty());
  EXPECT_EQ(b.Script("const e = document.querySelector('" + value +
                     "'); const r = e.getBoundingClientRect(); return r.width > 100 && r.height > 10;"),
            true);
  EXPECT_TRUE(b.Until([&] { return !b.Value(value).empty(); }));
  EXPECT_EQ(b.Text(calculator + "[data-control=\"cmdOK\"]"), "OK");
  b.Screenshot("qmdesk_calculator");
  ASSERT_TRUE(b.Click(calculator + "[data-control=\"cmdOK\"]"));
  ASSERT_TRUE(b.Gone(calculator));

  // The history, wider than the room beside the list: in view, in front.
  ASSERT_TRUE(b.Click(ScreenButton("QM6207")));
  const std::string history = "[data-form=\"AccpacQM6207UICtrl\"]";
  ASSERT_FALSE(b.Find(history + " .qm-caption").empty());
  EXPECT_TRUE(b.Until([&] {
    return b.Script("const w = document.querySelector('" + history +
                    "'); const r = w.getBoundingClientRect(); const t = w.querySelector('.qm-caption');"
                    " const c = t.getBoundingClientRect();"
                    " const at = document.elementFromPoint(c.left + 2, c.top + c.height / 2);"
                    " return r.left >= 0 && r.right <= document.documentElement.clientWidth &&"
                    " r.top >= 0 && r.top < innerHeight && at !== null && w.contains(at);") == true;
  }));
  b.Screenshot("qmdesk_wide_window_in_view");
}


// The statement file's dialog opens in the company's folder (no file named
// yet) and takes a path typed there, outside the report folder; a path it
// cannot take is refused with why and the dialog stays; Cancel changes
// nothing.
TEST(Browser, TheFileDialogTakesATypedPathOutsideTheReportFolder) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  // The bank's format is a script: the dialog lists scripts first.
  const std::string statement = (fs::path(env.dir.path()) / "march.xml").string();
  std::ofstream(statement) << "<statement/>\n";
  fs::create_directories(env.dir.path() / "older");
  std::ofstream(env.dir.path() / "older" / "february.xml") << "<statement/>\n";
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM6200UICtrl\"] ";
  const std::string file = screen + "[data-control=\"fecQMPLIN_IMPORTFILE\"] input";
  const std::string browse = screen + "[data-control=\"App_ImpBrowse_Button\"]";
  const std::string dialog = "[data-question=\"dialog\"] ";
  ASSERT_TRUE(b.Click(ScreenButton("QM6200")));
  // The first run's notices, then a bank for the file.
  for (const char* notice : {"This is the first time", "New bank formats added"}) {
    ASSERT_TRUE(b.Until([&] {
      return b.Text("[data-question=\"errors\"]").find(notice) != std::string::npos;
    })) << notice;
    ASSERT_TRUE(b.Click("[data-answer=\"close\"]"));
  }
  ASSERT_TRUE(b.Gone("[data-question=\"errors\"]"));
  ASSERT_TRUE(Replace(b, screen + "[data-control=\"fecQMPLIN_BANKCODE\"] input", "TDBANK"));
  ASSERT_FALSE(b.Find(file).empty());
  ASSERT_TRUE(b.WaitProperty(browse, "disabled", false));
  ASSERT_TRUE(b.Click(browse));
  ASSERT_FALSE(b.Find(dialog + "input.qm-text").empty());
  // It opens in the company's folder, listing the statement there.
  EXPECT_EQ(b.Value(dialog + "input.qm-text").rfind(env.dir.path().string(), 0), 0u)
      << b.Value(dialog + "input.qm-text");
  EXPECT_TRUE(b.Until([&] { return b.Text(dialog + ".qm-files").find("march.xml") != std::string::npos; }));
  // A folder clicked opens: its files listed, its path in the box.
  ASSERT_TRUE(b.Until([&] {
    return b.Script("const f = [...document.querySelectorAll('[data-question=\"dialog\"] li.qm-file-folder')]"
                    ".find((l) => l.textContent === 'older/'); if (!f) return false; f.click(); return true;") == true;
  }));
  EXPECT_TRUE(b.Until([&] { return b.Text(dialog + ".qm-files").find("february.xml") != std::string::npos; }))
      << b.Text(dialog + ".qm-files");
  EXPECT_EQ(b.Text(dialog + ".qm-files").find("march.xml"), std::string::npos);
  EXPECT_EQ(b.Value(dialog + "input.qm-text"), (env.dir.path() / "older").string() + "/");
  b.Screenshot("qmdesk_file_dialog_folder_opened");
  // A path it cannot take: why, and the dialog stays.
  ASSERT_TRUE(Replace(b, dialog + "input.qm-text", "/nowhere/march.xml"));
  ASSERT_TRUE(b.Click(dialog + "[data-answer=\"ok\"]"));
  EXPECT_TRUE(b.Until([&] { return b.Text(dialog + ".qm-dialog-why").find("/nowhere/march.xml") != std::string::npos; }))
      << b.Text(dialog + ".qm-dialog-why");
  b.Screenshot("qmdesk_file_dialog_refused");
  ASSERT_TRUE(Replace(b, dialog + "input.qm-text", statement));
  ASSERT_TRUE(b.Click(dialog + "[data-answer=\"ok\"]"));
  ASSERT_TRUE(b.Gone("[data-question=\"dialog\"]"));
  EXPECT_TRUE(b.Until([&] { return b.Value(file) == statement; })) << b.Value(file);
  // Cancelled, the file stays.
  ASSERT_TRUE(b.Click(browse));
  ASSERT_FALSE(b.Find(dialog + "input.qm-text").empty());
  EXPECT_EQ(b.Value(dialog + "input.qm-text"), statement);
  ASSERT_TRUE(b.Click(dialog + "[data-answer=\"cancel\"]"));
  ASSERT_TRUE(b.Gone("[data-question=\"dialog\"]"));
  EXPECT_EQ(b.Value(file), statement);
}

// The labels of a window whose text does not show whole: each caption's
// text measured against the label and every box around it that clips
// (the window's body, a frame, the label itself), as "form: text".
constexpr char kCutLabels[] = R"js(
  const cut = [];
  for (const w of document.querySelectorAll('.qm-window[data-form]')) {
    if (w.dataset.form === 'frmDesktop') continue;
    const labels = w.querySelectorAll(
        '.qm-label, .qm-field-label, .qm-check > span, .qm-frame-caption');
    for (const e of labels) {
      const text = e.textContent.trim();
      if (text === '' || e.getClientRects().length === 0) continue;
      const range = document.createRange();
      range.selectNodeContents(e);
      const t = range.getBoundingClientRect();
      if (t.width === 0) continue;
      for (let a = e; a && a !== w; a = a.parentElement) {
        const style = getComputedStyle(a);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const r = a.getBoundingClientRect();
        if (t.left < r.left - 1 || t.right > r.right + 1 || t.top < r.top - 1 || t.bottom > r.bottom + 1) {
          cut.push(w.dataset.form + ': ' + text + ' (' + Math.round(t.width) + 'x' + Math.round(t.height) +
                   ' in ' + Math.round(r.width) + 'x' + Math.round(r.height) + ')');
          break;
        }
      }
    }
    // A list box shows its chosen item whole (beside its drop-down arrow).
    for (const e of w.querySelectorAll('select.qm-list:not(.qm-listbox)')) {
      if (e.getClientRects().length === 0 || e.selectedIndex < 0) continue;
      const text = e.options[e.selectedIndex].text;
      const c = document.createElement('canvas').getContext('2d');
      c.font = getComputedStyle(e).font;
      const need = c.measureText(text).width + 24;
      if (need > e.clientWidth + 1) {
        cut.push(w.dataset.form + ': ' + text + ' (' + Math.round(need) + ' in ' + e.clientWidth + ')');
      }
    }
  }
  return cut;
)js";

// Every screen of the screen table at 1280 x 800, opened by --open (a box
// it asks while it starts answered by its first button): no label of its
// windows, on each of their tabs, has its text cut.
TEST(Browser, NoLabelOfAnyScreenIsCutAt1280By800) {
  QM_SKIP_WITHOUT_BROWSER();
  // A ready batch, so that Post Batches stays open.
  DemoDesk env({"setup.qms", "batch.qms"});
  ASSERT_TRUE(env.made);
  Browser b(env.profile.path());
  ASSERT_TRUE(b.ok()) << "no WebDriver session";
  b.Session("POST", "/window/rect", {{"width", 1280}, {"height", 800}});
  std::vector<std::string> cut, windowless;
  const std::string count_windows =
      "return document.querySelectorAll('.qm-window[data-form]:not([data-form=\"frmDesktop\"])').length;";
  for (const ScreenEntry& screen : BuiltScreens(host::services::LanguageLibraries(""))) {
    SCOPED_TRACE(screen.program_id);
    DeskProcess desk(env.options, screen.program_id);
    ASSERT_FALSE(desk.url().empty());
    b.Go(desk.url());
    // The page has drawn what the desk shows once the desk's UI thread
    // sleeps and the page shows the desk's last snapshot, newer than
    // `after` (a box asked counts only where `box_ok`); then one frame more
    // is painted.
    const auto drawn = [&] {
      const json r = b.Script("return Number(document.body.dataset.revision || 0);");
      return r.is_number() ? r.get<std::uint64_t>() : std::uint64_t{0};
    };
    const auto settled = [&](std::uint64_t after, bool box_ok) {
      if (!desk.UiThreadSleeps()) return false;
      const json s = desk.Snapshot();
      if (!s.is_object() || !s["revision"].is_number() || (!box_ok && s["question"].is_object()))
        return false;
      const std::uint64_t page = drawn();
      if (page <= after || page != s["revision"].get<std::uint64_t>()) return false;
      b.Session("POST", "/execute/async",
                {{"script", "const done = arguments[arguments.length - 1];"
                            " requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"},
                 {"args", json::array()}});
      return true;
    };
    // Boxes asked while it starts are answered until its start is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string boxes;
    while (std::chrono::steady_clock::now() < deadline) {
      const json answered = b.Script(
          "const q = document.querySelector('[data-question]');"
          " if (!q) return null; const t = q.textContent;"
          " q.querySelector('.qm-box-buttons button').click(); return t;");
      if (answered.is_string()) {
        boxes += answered.get<std::string>() + " ";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      if (settled(0, false)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (b.Script(count_windows) == 0) {
      // A screen may close after the box it asks (G/L Accounts while the
      // general ledger keeps them); one that shows nothing at all is a fault.
      std::cout << screen.program_id << " closed after: " << boxes << "\n";
      if (boxes.empty()) windowless.push_back(screen.program_id);
      continue;
    }
    // Each tab of each window in turn (the first tab shown again last). The
    // page's answers to its inputs are counted (its fetch wrapped), so that
    // a tab's click the desk takes (answered 202) is waited for until the
    // page shows what came of it, and one it refuses is not.
    const json tabs = b.Script("return document.querySelectorAll('.qm-window .qm-tab').length;");
    const int tab_count = tabs.is_number() ? tabs.get<int>() : 0;
    for (int tab = 0; tab <= tab_count; ++tab) {
      const json found = b.Script(kCutLabels);
      ASSERT_TRUE(found.is_array()) << found;
      for (const json& f : found) {
        const std::string line = screen.program_id + " " + f.get<std::string>();
        if (std::find(cut.begin(), cut.end(), line) == cut.end()) cut.push_back(line);
      }
      if (tab == tab_count) break;
      const std::uint64_t before = drawn();
      const json answers = b.Script(
          "if (!window.qmInputAnswers) {"
          "  window.qmInputAnswers = []; const f = window.fetch;"
          "  window.fetch = (url, init) => { const p = f(url, init); if (url === '/api/input')"
          "    p.then((r) => qmInputAnswers.push(r.status), () => qmInputAnswers.push(0)); return p; };"
          "}"
          " const t = document.querySelectorAll('.qm-window .qm-tab')[" + std::to_string(tab) +
          "]; if (!t || t.disabled) return null; const n = qmInputAnswers.length; t.click(); return n;");
      if (!answers.is_number()) continue;
      json status;
      const bool answered = b.Until([&] {
        status = b.Script("return qmInputAnswers[" + answers.dump() + "] ?? null;");
        return status.is_number();
      });
      if (answered && status == 202 && !b.Until([&] { return settled(before, true); }))
        std::cout << screen.program_id << " tab " << tab << ": the page did not settle\n";
    }
    b.Screenshot("qmdesk_labels_" + screen.program_id);
    EXPECT_TRUE(desk.EndsOnSignal(std::chrono::seconds(2)));
  }
  std::string shown;
  for (const std::string& line : cut) shown += line + "\n";
  EXPECT_TRUE(cut.empty()) << shown;
  std::string none;
  for (const std::string& p : windowless) none += p + " ";
  EXPECT_TRUE(windowless.empty()) << "screens showing no window: " << none;
}

// Batch Entry's lines typed as a bookkeeper types them: one click on the
// fresh line's source code, then only keys. Tab goes across to the amount,
// 250 typed there is 250.00 (what the cell showed is replaced), and Enter
// goes on to the next cell with the focus kept in the grid's editor. An
// amount with more decimals than the column shows is refused in the
// column's heading and the screen's words, the cell left in editing with
// what was typed.
TEST(Browser, BatchEntryLinesAreTypedFromTheKeyboard) {
  QM_SKIP_WITHOUT_BROWSER();
  DemoDeskInBrowser env({"setup.qms"});
  ASSERT_TRUE(env.made);
  env.options.settings.date = {20260302};
  ASSERT_TRUE(env.Start());
  Browser& b = env.browser();
  const std::string screen = "[data-form=\"AccpacQM1200UICtrl\"] ";
  auto control = [&](const char* name) { return screen + "[data-control=\"" + name + "\"]"; };
  ASSERT_TRUE(b.Click(ScreenButton("QM1200")));
  ASSERT_FALSE(b.Find(control("fecQMBCTL_BATCHID") + " input").empty());
  ASSERT_TRUE(b.Click(control("fecQMBCTL_BATCHID") + " .qm-new"));
  ASSERT_TRUE(Replace(b, control("fecQMBCTL_BANKCODE") + " input", "TDBANK"));
  ASSERT_TRUE(Replace(b, control("fecQMBTHD_MISCCODE") + " input", "1000"));
  ASSERT_TRUE(Replace(b, control("fecQMBTHD_REFERENCE") + " input", "R1001"));
  const std::string grid = control("avlcQMBTDT");
  const std::vector<std::string> fields = screens::batch_entry::DetailGridFields();
  auto col = [&](const char* field) {
    return static_cast<int>(std::find(fields.begin(), fields.end(), field) - fields.begin()) + 1;
  };
  auto cell = [&](int row, const char* field) {
    return grid + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"" +
           std::to_string(col(field)) + "\"]";
  };
  // The column of the open editor (0: none).
  auto editing = [&] {
    const json c = b.Script("const e = document.querySelector('" + grid +
                            " input.qm-cell-edit'); return e && document.activeElement === e ?"
                            " Number(e.closest('td').dataset.col) : 0;");
    return c.is_number() ? c.get<int>() : 0;
  };
  ASSERT_TRUE(b.Click(grid + " tr.qm-blank-row td[data-col=\"" + std::to_string(col("SRCECODE")) + "\"]"))
      << b.last().dump();
  ASSERT_TRUE(b.Keys(grid, std::string("RC") + kTab));
  ASSERT_TRUE(b.Until([&] { return editing() > col("SRCECODE"); })) << editing();
  // Across to the account, then on to the amount.
  while (editing() != 0 && editing() < col("ACCTID")) ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", kTab));
  ASSERT_TRUE(b.Until([&] { return editing() == col("ACCTID"); })) << editing();
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", std::string("4000") + kTab));
  for (int i = 0; i < 8; ++i) {
    if (!b.Until([&] { return editing() > col("ACCTID"); })) b.Screenshot("qmdesk_batch_entry_keyboard_lost");
    const int at = editing();
    ASSERT_NE(at, 0) << "the focus left the grid";
    if (at == col("DEBITAMT")) break;
    ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", kTab));
    ASSERT_TRUE(b.Until([&] { return editing() != at; }));
  }
  ASSERT_EQ(editing(), col("DEBITAMT"));
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", std::string("250") + kEnter));
  EXPECT_TRUE(b.WaitText(cell(1, "DEBITAMT"), "250.00")) << b.Text(cell(1, "DEBITAMT"));
  EXPECT_TRUE(b.Until([&] { return editing() != 0 && editing() != col("DEBITAMT"); })) << editing();
  EXPECT_EQ(b.Text(cell(1, "ACCTID")).rfind("4000", 0), 0u) << b.Text(cell(1, "ACCTID"));
  b.Screenshot("qmdesk_batch_entry_keyboard_line");
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", kEscape));
  ASSERT_TRUE(b.Gone(grid + " input.qm-cell-edit"));
  EXPECT_TRUE(b.WaitText(cell(1, "DEBITAMT"), "250.00")) << b.Text(cell(1, "DEBITAMT"));

  // Too many decimals: said in the heading's words; the typed text stays.
  ASSERT_TRUE(b.Click(cell(1, "DEBITAMT")));
  ASSERT_TRUE(b.Until([&] { return editing() == col("DEBITAMT") ||
                                   b.Script("return document.querySelector('" + cell(1, "DEBITAMT") +
                                            "').classList.contains('qm-cursor');") == true; }));
  if (editing() != col("DEBITAMT")) ASSERT_TRUE(b.Click(cell(1, "DEBITAMT")));
  ASSERT_TRUE(b.Until([&] { return editing() == col("DEBITAMT"); }));
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", std::string("0.00250") + kEnter));
  ASSERT_FALSE(b.Find("[data-question=\"errors\"]").empty());
  const std::string said = b.Text("[data-question=\"errors\"] .qm-errors");
  EXPECT_NE(said.find(": 0.00250 has more than 2 decimals"), std::string::npos) << said;
  EXPECT_EQ(said.find("DEBITAMT"), std::string::npos) << said;
  EXPECT_EQ(said.find("dsQMBTDT"), std::string::npos) << said;
  b.Screenshot("qmdesk_batch_entry_amount_refused");
  ASSERT_TRUE(b.Click("[data-question=\"errors\"] [data-answer=\"close\"]"));
  EXPECT_TRUE(b.Until([&] { return b.Value(cell(1, "DEBITAMT") + " input.qm-cell-edit") == "0.00250"; }))
      << b.Value(cell(1, "DEBITAMT") + " input.qm-cell-edit");
  ASSERT_TRUE(b.Keys(grid + " input.qm-cell-edit", kEscape));
  EXPECT_TRUE(b.WaitText(cell(1, "DEBITAMT"), "250.00"));
}

}  // namespace
}  // namespace qmdesk
