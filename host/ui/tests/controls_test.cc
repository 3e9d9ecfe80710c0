// The desktop's progress form, popup menus, tabs, tree and list views, the
// period and date pickers.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include "host/desktop/desktop_meter.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"

namespace {

using namespace host::ui;

class MapTexts : public TextSource {
 public:
  std::string Text(std::int32_t number) const override {
    auto it = texts.find(number);
    return it == texts.end() ? std::string() : it->second;
  }
  std::map<std::int32_t, std::string> texts{{kTextCancel, "Cancel"}, {kTextOk, "OK"}};
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override { desktop_.set_texts(texts_); }
  std::shared_ptr<MapTexts> texts_ = std::make_shared<MapTexts>();
  Desktop desktop_;
  ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
};

// A long run opened from a button's handler: the Cancel click queued behind
// it is dispatched by the meter's refresh, and the run stops; input for the
// screen behind the progress form is refused meanwhile.
TEST_F(Controls, CancelReachesALongRunThroughTheProgressForm) {
  Form& screen = desktop_.NewForm("frmScreen");
  int other_clicks = 0;
  screen.Add(ControlKind::kCommandButton, "cmdOther").On("Click", [&](Event&) { ++other_clicks; });
  int steps = 0;
  std::string caption;
  const host::meter::MeterFactory meters = host::meter::DesktopMeters(desktop_);
  screen.Add(ControlKind::kCommandButton, "cmdRun").On("Click", [&](Event&) {
    auto meter = meters();
    ASSERT_TRUE(meter->Open("Posting", 1, 0));
    caption = desktop_.snapshot()->forms.back().caption;
    for (int i = 0; i < 100; ++i, ++steps) {
      meter->SetPosition(i);
      if (meter->Refresh() == 1) break;
    }
    meter->Close();
  });
  screen.Show();
  user_.Click("cmdRun");
  user_.Click("cmdOther", kNoIndex, screen.window());  // behind the progress form
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_EQ(steps, 0);  // the first refresh ran the queued cancel
  EXPECT_EQ(other_clicks, 0);
  EXPECT_EQ(caption, "Posting");
  ASSERT_EQ(desktop_.refused().size(), 1u);
  EXPECT_TRUE(desktop_.modal_stack().empty());

  // A run that cannot be cancelled shows no Cancel button and never stops.
  host::meter::DesktopMeter meter(desktop_);
  ASSERT_TRUE(meter.Open("Loading", 0, 0));
  EXPECT_FALSE(meter.form()->Item("cmdCancel").Get("Visible").Bool());
  EXPECT_EQ(meter.form()->Item("cmdCancel").Get("Caption").Text(), "Cancel");
  user_.Click("cmdCancel");
  EXPECT_EQ(meter.Refresh(), 0);
  meter.Close();
}

TEST_F(Controls, PopupMenuTakesOnlyItsItemsAndAnswersTheChoice) {
  Form& f = desktop_.NewForm("frmMenus");
  Control& popup = f.Add(ControlKind::kMenu, "mnuPopup");
  popup.Set("Visible", false);  // a popup menu is a hidden top-level menu
  Control& copy = f.Add(ControlKind::kMenu, "mnuCopy", kNoIndex, &popup);
  Control& paste = f.Add(ControlKind::kMenu, "mnuPaste", kNoIndex, &popup);
  paste.Set("Enabled", false);
  f.Add(ControlKind::kCommandButton, "cmdBehind");
  int copied = 0;
  copy.On("Click", [&](Event&) { ++copied; });
  f.Show();
  user_.Click("cmdBehind");
  user_.Click("mnuPaste");
  user_.Click("mnuCopy");
  EXPECT_EQ(desktop_.PopupMenu(popup), &copy);
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(desktop_.refused().size(), 2u);
  EXPECT_EQ(desktop_.PopupMenu(popup), nullptr);  // nothing queued: it closes
  EXPECT_EQ(desktop_.open_popup(), nullptr);
  // Escape closes it with nothing chosen; what comes after goes to the form.
  int behind = 0;
  f.Item("cmdBehind").On("Click", [&](Event&) { ++behind; });
  user_.Key(kKeyEscape);
  user_.Click("mnuCopy");
  user_.Click("cmdBehind");
  EXPECT_EQ(desktop_.PopupMenu(popup), nullptr);
  EXPECT_EQ(desktop_.open_popup(), nullptr);
  desktop_.DoEvents();
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(behind, 1);
}

TEST_F(Controls, TabsTreeAndListViewsWithCheckBoxes) {
  Form& f = desktop_.NewForm("frmCells");
  Control& tabs = f.Add(ControlKind::kTabControl, "tabMain");
  tabs.Set("Tabs", 3);
  std::vector<int> previous;
  tabs.On("Click", [&](Event& e) { previous.push_back(e.args[0].Int()); });
  auto& tree = f.Make<ItemView>("tvwRights", kNoIndex, nullptr, ControlKind::kTreeView);
  tree.Set("Checkboxes", true);
  tree.AddItem("QM", "Cash book");
  tree.AddItem("QM1200", "Batch entry", "QM");
  std::vector<std::string> checked;
  tree.On("NodeCheck", [&](Event& e) { checked.push_back(e.args[0].Text()); });
  auto& list = f.Make<ItemView>("lvwFiles", kNoIndex, nullptr, ControlKind::kListView);
  list.AddItem("a", "a.csv");
  f.Show();
  user_.Cell("tabMain", CellAction::kClick, 2);
  user_.Cell("tabMain", CellAction::kClick, 1);
  user_.Cell("tvwRights", CellAction::kClick, 1);
  user_.Cell("lvwFiles", CellAction::kClick, 0);  // no check boxes: only the click
  desktop_.DoEvents();
  EXPECT_EQ(previous, (std::vector<int>{0, 2}));
  EXPECT_EQ(tabs.Get("Tab").Int(), 1);
  EXPECT_EQ(checked, std::vector<std::string>{"QM1200"});
  EXPECT_TRUE(tree.FindItem("QM1200")->checked);
  EXPECT_FALSE(list.FindItem("a")->checked);
  EXPECT_EQ(list.Get("Text").Text(), "a.csv");
  user_.Cell("tabMain", CellAction::kClick, 3);  // no such tab
  desktop_.DoEvents();
  EXPECT_EQ(f.errors().current().number, kErrInvalidCall);
}

// A report view: the columns of each item, a header click raised with the
// column's number, sorting by a column in both orders with the selection
// kept on its item, and the snapshot's headers and lines.
TEST_F(Controls, AListViewInReportViewSortsByItsColumns) {
  Form& f = desktop_.NewForm("frmReport");
  auto& list = f.Make<ItemView>("lvwLog", kNoIndex, nullptr, ControlKind::kListView);
  for (const char* h : {"Name", "Size"}) list.AddColumn(h);
  const struct { const char* key; const char* name; const char* size; } rows[] = {
      {"k1", "beta", "2"}, {"k2", "Alpha", "3"}, {"k3", "gamma", ""}};
  for (const auto& r : rows) list.AddItem(r.key, r.name).sub_items = {r.size};
  std::vector<int> clicked;
  list.On("ColumnClick", [&](Event& e) { clicked.push_back(e.args[0].Int()); });
  f.Show();
  user_.Cell("lvwLog", CellAction::kClick, -1, 2);
  user_.Cell("lvwLog", CellAction::kClick, 0);
  desktop_.DoEvents();
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(list.selected(), 0);
  const auto column = [&](int col) {
    std::vector<std::string> out;
    for (int r = 0; r < 3; ++r) out.push_back(list.ColumnText(r, col));
    return out;
  };
  list.SortBy(1, false);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(list.selected(), 1);  // "beta" moved, its selection with it
  list.SortBy(2, true);
  EXPECT_EQ(column(2), (std::vector<std::string>{"3", "2", ""}));
  EXPECT_EQ(list.ColumnText(0, 3), "");  // past the last sub-item
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  for (const ControlSnapshot& c : snapshot->controls) {
    if (c.name != "lvwLog") continue;
    EXPECT_EQ(c.headers, (std::vector<std::string>{"Name", "Size"}));
    ASSERT_EQ(c.cells.size(), 3u);
    EXPECT_EQ(c.cells[0], (std::vector<std::string>{"Alpha", "3"}));
    EXPECT_EQ(c.row, 1);
  }
  user_.Cell("lvwLog", CellAction::kClick, -1, 3);  // no such column
  desktop_.DoEvents();
  EXPECT_EQ(f.errors().current().number, kErrInvalidCall);
}

TEST_F(Controls, ItemListsSortRemoveAndPick) {
  Form& f = desktop_.NewForm("frmItems");
  auto& tree = f.Make<ItemView>("tvwShow", kNoIndex, nullptr, ControlKind::kTreeView);
  tree.AddItem("A", "top");
  tree.AddItem("A1", "child", "A");
  tree.AddItem("A11", "grandchild", "A1");
  tree.AddItem("B", "other");
  auto keys = [](const ItemView& v) {
    std::vector<std::string> out;
    for (const ItemView::Item& i : v.item_list()) out.push_back(i.key);
    return out;
  };
  // Removing a node takes everything below it; a key nobody has is no removal.
  EXPECT_TRUE(tree.RemoveItem("A1"));
  EXPECT_EQ(keys(tree), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(tree.RemoveItem("A11"));
  tree.Clear();
  EXPECT_TRUE(tree.item_list().empty());

  // A sorted list places each item by its text, letter case ignored, equal
  // texts in the order added; unsorted, at the end.
  auto& list = f.Make<ItemView>("lvwProfiles", kNoIndex, nullptr, ControlKind::kListView);
  list.Set("Sorted", true);
  for (const char* id : {"b", "C", "a", "B2", "A"}) list.AddItem(std::string("k") + id, id);
  EXPECT_EQ(keys(list), (std::vector<std::string>{"ka", "kA", "kb", "kB2", "kC"}));
  list.Set("Sorted", false);
  list.AddItem("k0", "0");
  EXPECT_EQ(keys(list).back(), "k0");

  // Picking an item of a combo box sets ListIndex and Text, then Click.
  Control& combo = f.Add(ControlKind::kComboBox, "cboProfile");
  combo.items() = {"P1", "P2"};
  std::vector<std::string> clicked;
  combo.On("Click", [&](Event&) { clicked.push_back(combo.Get("Text").Text()); });
  f.Show();
  user_.Cell("cboProfile", CellAction::kClick, 1);
  desktop_.DoEvents();
  EXPECT_EQ(clicked, std::vector<std::string>{"P2"});
  EXPECT_EQ(combo.Get("ListIndex").Int(), 1);
  user_.Cell("cboProfile", CellAction::kClick, 2);  // no such item
  desktop_.DoEvents();
  EXPECT_EQ(f.errors().current().number, kErrInvalidCall);
  EXPECT_EQ(clicked.size(), 1u);

  // The page draws a tree from the snapshot: each item's text, its level
  // and its check box, as a click left it.
  tree.Set("Checkboxes", true);
  tree.AddItem("A", "top");
  tree.AddItem("A1", "child", "A");
  tree.AddItem("A11", "grandchild", "A1");
  user_.Cell("tvwShow", CellAction::kClick, 2);  // "grandchild"
  desktop_.DoEvents();
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                  [](const ControlSnapshot& c) { return c.name == "tvwShow"; });
  ASSERT_NE(shown, snapshot->controls.end());
  EXPECT_EQ(shown->items, (std::vector<std::string>{"top", "child", "grandchild"}));
  EXPECT_EQ(shown->levels, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(shown->checked, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(shown->checkboxes);
}

TEST_F(Controls, PeriodAndDatePickersTakeOnlyValidValues) {
  Form& f = desktop_.NewForm("frmPick");
  auto& period = f.Make<PeriodPicker>("perFiscal", kNoIndex, nullptr);
  auto& date = f.Make<DatePicker>("dtpFrom", kNoIndex, nullptr);
  int errors = 0;
  period.On("Error", [&](Event&) { ++errors; });
  date.On("Error", [&](Event&) { ++errors; });
  f.Show();
  const struct {
    const char* control;
    const char* text;
    bool taken;
  } cases[] = {{"perFiscal", "2026-03", true},   {"perFiscal", "12 - 2025", true},
               {"perFiscal", "2026-14", false},  {"perFiscal", "soon", false},
               {"dtpFrom", "2026-02-28", true},  {"dtpFrom", "2026-02-30", false},
               {"dtpFrom", "1899-12-31", false}, {"dtpFrom", "2026/02/28", false}};
  int expected_errors = 0;
  for (const auto& c : cases) {
    user_.Type(c.control, c.text);
    desktop_.DoEvents();
    if (!c.taken) ++expected_errors;
    EXPECT_EQ(errors, expected_errors) << c.control << " " << c.text;
  }
  EXPECT_EQ(period.Get("Year").Int(), 2025);
  EXPECT_EQ(period.Get("Period").Int(), 12);
  EXPECT_EQ(period.Get("Text").Text(), "2025 - 12");
  EXPECT_EQ(date.date(), host::core::Date{20260228});
  // The page draws the picker's year and period from the snapshot (the
  // year and period the page sends back as "YYYY-PP" are taken).
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                  [](const ControlSnapshot& c) { return c.name == "perFiscal"; });
  ASSERT_NE(shown, snapshot->controls.end());
  EXPECT_EQ(shown->year, 2025);
  EXPECT_EQ(shown->period, 12);
}

}  // namespace

namespace {

// Timers run on the desktop's tick clock: a modal form waiting on a timer
// (as the waiting-for-access form retries its lock) ends when the timer's
// handler unloads it; a disabled timer never fires.
TEST(Timers, FireOnTheInjectedClockInsideTheModalLoop) {
  ManualTickClock ticks;
  Desktop desktop(host::core::SystemClock(), ticks);
  ScriptedDriver user(desktop, [](const std::string& why) { ADD_FAILURE() << why; });
  Form& f = desktop.NewForm("frmWaiting");
  Control& timer = f.Add(ControlKind::kTimer, "tmrRetry");
  Control& off = f.Add(ControlKind::kTimer, "tmrOff");
  timer.Set("Interval", 250);
  off.Set("Interval", 10);
  off.Set("Enabled", false);
  int tries = 0, off_fired = 0;
  timer.On("Timer", [&](Event&) {
    if (++tries == 3) f.Unload();
  });
  off.On("Timer", [&](Event&) { ++off_fired; });
  f.Show();
  EXPECT_EQ(desktop.DoEvents(), 0);  // first seen: counts from now
  ticks.Advance(249);
  EXPECT_EQ(desktop.DoEvents(), 0);
  ticks.Advance(1);
  EXPECT_EQ(desktop.DoEvents(), 1);
  // The rest inside a modal loop: each scripted call moves the clock on.
  f.Hide();
  user.Call([&] { ticks.Advance(250); });
  user.Call([&] { ticks.Advance(250); });
  f.Show(true);
  EXPECT_EQ(tries, 3);
  EXPECT_FALSE(f.loaded());
  EXPECT_EQ(off_fired, 0);
}

}  // namespace

namespace {

TEST(Texts, ALanguageLibrarysStringsReachTheHostsControlsInUtf8) {
  host::services::Localizer::Contents contents;
  contents.strings[kTextCancel] = "Annul\xE9";
  auto texts = std::make_shared<LocalizerTexts>(
      std::make_shared<host::services::Localizer>("ACCPACTmplResFRA", contents));
  Desktop desktop;
  desktop.set_texts(texts);
  host::meter::DesktopMeter meter(desktop);
  ASSERT_TRUE(meter.Open("x", 1, 0));
  EXPECT_EQ(meter.form()->Item("cmdCancel").Get("Caption").Text(), "Annul\xC3\xA9");
  EXPECT_EQ(texts->Text(kTextOk), "");
}

}  // namespace
