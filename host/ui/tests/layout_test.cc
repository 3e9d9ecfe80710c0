// The layout manager, the splitter bar and the tab manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"

namespace {

using namespace host::ui;

struct Box {
  double left, top, width, height;
};

Box Place(const Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

class Layout : public ::testing::Test {
 protected:
  Desktop desktop_;
  Form& form_ = desktop_.NewForm("frmLayout");
};

// Each control starts in a 10000 x 8000 container; the container then
// grows to 12000 x 9000 (or narrows to 1000 x 8000).
TEST_F(Layout, ControlsFollowTheirFlags) {
  const struct {
    const char* what;
    ControlKind kind;
    std::int32_t flags;
    Box start;
    float width, height;
    Box expected;
  } cases[] = {
      {"flag 3 moves with the right edge", ControlKind::kCommandButton, 3, {8000, 100, 1000, 300},
       12000, 9000, {10000, 100, 1000, 300}},
      {"flag 2 stretches, left stays", ControlKind::kFrame, 2, {500, 100, 8500, 300}, 12000, 9000,
       {500, 100, 10500, 300}},
      {"flag 12 moves down", ControlKind::kCommandButton, 12, {100, 7000, 1000, 400}, 12000, 9000,
       {100, 8000, 1000, 400}},
      {"flag 15 moves with the corner", ControlKind::kCommandButton, 15, {8000, 7000, 1000, 400},
       12000, 9000, {10000, 8000, 1000, 400}},
      {"flag 10 stretches both ways", ControlKind::kFrame, 10, {100, 100, 9000, 7000}, 12000, 9000,
       {100, 100, 11000, 8000}},
      {"combo box with flag 10 widens only", ControlKind::kComboBox, 10, {100, 100, 9000, 315},
       12000, 9000, {100, 100, 11000, 315}},
      {"negative left shortens the right edge", ControlKind::kFrame, 2, {-200, 100, 9200, 300},
       12000, 9000, {-200, 100, 11000, 300}},
      {"negative width raised by 75000", ControlKind::kFrame, 2, {5000, 100, 4000, 300}, 1000,
       8000, {5000, 100, 70000, 300}},
  };
  int n = 0;
  for (const auto& c : cases) {
    Control& ctl = form_.Add(c.kind, "ctl" + std::to_string(n++));
    ctl.Move(c.start.left, c.start.top, c.start.width, c.start.height);
    std::vector<LayoutEntry> entries{{&ctl, c.flags}};
    LayoutSaveMargins(0, 10000, 0, 8000, entries);
    LayoutApply(0, c.width, 0, c.height, entries);
    const Box b = Place(ctl);
    EXPECT_EQ(b.left, c.expected.left) << c.what;
    EXPECT_EQ(b.top, c.expected.top) << c.what;
    EXPECT_EQ(b.width, c.expected.width) << c.what;
    EXPECT_EQ(b.height, c.expected.height) << c.what;
  }
}

TEST_F(Layout, AReversedLineStaysReversed) {
  Control& line = form_.Add(ControlKind::kLine, "linRule");
  line.Set("X1", 9000.0);
  line.Set("X2", 1000.0);
  line.Set("Y1", 500.0);
  line.Set("Y2", 500.0);
  std::vector<LayoutEntry> entries{{&line, kLayoutRightFollows}};
  LayoutSaveMargins(0, 10000, 0, 8000, entries);
  LayoutApply(0, 12000, 0, 8000, entries);
  EXPECT_EQ(line.Get("X1").Number(), 11000);
  EXPECT_EQ(line.Get("X2").Number(), 1000);
}

// The older build passes over what it cannot move and has no 75000 rule;
// neither build stops at a control that fails.
TEST_F(Layout, OlderBuildLeavesANegativeWidthUnmovedAndBothPassOverFailures) {
  Control& frame = form_.Add(ControlKind::kFrame, "fraWide");
  frame.Move(5000, 100, 4000, 300);
  Control& timer = form_.Add(ControlKind::kTimer, "tmrTick");
  Control& button = form_.Add(ControlKind::kCommandButton, "cmdClose");
  button.Move(8000, 100, 1000, 300);
  std::vector<LayoutEntry> entries{{&frame, 2}, {&timer, 3}, {nullptr, 3}, {&button, 3}};
  LayoutSaveMargins(0, 10000, 0, 8000, entries);
  LayoutApply(0, 1000, 0, 8000, entries, LayoutBuild::kOlder);
  EXPECT_EQ(frame.Width(), 4000);
  EXPECT_EQ(button.Left(), -1000);
}

// A screen 1000 pixels down, a panel 30 pixels thick at pixel 200 of the
// form, limits 2115 twips (141 px) and 6000 twips (+ the panel: 430 px).
class ScreenAt : public ScreenPixels {
 public:
  int CursorX() const override { return 0; }
  int CursorY() const override { return cursor; }
  int ClientOriginX(const Form&) const override { return 0; }
  int ClientOriginY(const Form&) const override { return 1000; }
  int cursor = 0;
};

TEST_F(Layout, SplitterClampsAtItsLimitsAndPressReleaseLeavesThePanel) {
  ScreenAt screen;
  Splitter splitter(screen);
  Control& panel = form_.Add(ControlKind::kPictureBox, "picSplit");
  panel.Move(0, 3000, 9000, 450);  // 200 px, 30 px thick

  screen.cursor = 1000 + 210;
  splitter.BeginDrag(form_, panel, 2115, 6000, 0);
  EXPECT_EQ(splitter.capture(), form_.window());
  EXPECT_EQ(splitter.lower_limit(), 1141);
  EXPECT_EQ(splitter.upper_limit(), 1430);
  EXPECT_EQ(splitter.last_drawn(), 1215);  // the bar's middle
  splitter.EndDrag();
  EXPECT_EQ(panel.Top(), 3000);
  EXPECT_FALSE(splitter.dragging());
  EXPECT_EQ(splitter.capture(), 0);

  const struct {
    int cursor;
    int drawn;
    double top;
  } drags[] = {{1000 + 50, 1141 + 15, 2115},    // above the lower limit
               {1000 + 900, 1430 - 15, 6000},   // below the upper limit
               {1000 + 260, 1265, 3750}};       // inside
  for (const auto& d : drags) {
    panel.Set("Top", 3000.0);
    screen.cursor = 1000 + 210;
    splitter.BeginDrag(form_, panel, 2115, 6000, 0);
    splitter.BeginDrag(form_, panel, 0, 0, 0);  // under way: ignored
    screen.cursor = d.cursor;
    splitter.DragMove();
    EXPECT_EQ(splitter.last_drawn(), d.drawn) << d.cursor;
    splitter.EndDrag();
    EXPECT_EQ(panel.Top(), d.top) << d.cursor;
  }
  panel.Set("Top", 3000.0);
  splitter.BeginDrag(form_.window(), panel, 2115, 6000, 0);  // by the owner's window
  screen.cursor = 1000 + 400;
  splitter.DragMove();
  splitter.CancelDrag();
  EXPECT_EQ(panel.Top(), 3000);
  EXPECT_FALSE(splitter.bar_shown());
}

// The page drags a splitter panel and sends only where the button was
// released: the panel's own mouse handlers run the splitter over the
// desktop's pointer.
TEST_F(Layout, ADragInputRunsTheSplitterToItsFinalPlace) {
  Splitter splitter(desktop_.pixels());
  Control& panel = form_.Add(ControlKind::kPictureBox, "picSplit");
  std::vector<std::string> seen;
  panel.On("MouseDown", [&](Event& e) {
    seen.push_back("down " + e.args[3].Text());
    splitter.BeginDrag(form_, panel, 2115, 6000, 0);
  });
  panel.On("MouseMove", [&](Event&) { splitter.DragMove(); });
  panel.On("MouseUp", [&](Event& e) {
    seen.push_back("up " + e.args[3].Text());
    splitter.EndDrag();
  });
  form_.Show();
  const struct {
    double y;    // released at, twips
    double top;  // where the panel ends
  } drags[] = {{3900, 3675}, {500, 2115}, {9000, 6000}};
  for (const auto& d : drags) {
    panel.Move(0, 3000, 9000, 450);
    seen.clear();
    Input in;
    in.kind = Input::Kind::kDrag;
    in.control = "picSplit";
    in.x = 4500;
    in.y = d.y;
    desktop_.Post(in);
    desktop_.DoEvents();
    EXPECT_EQ(panel.Top(), d.top) << d.y;
    EXPECT_EQ(seen, (std::vector<std::string>{"down 3225", "up " + Value(d.y).Text()})) << d.y;
    EXPECT_FALSE(splitter.dragging());
  }
  // A disabled panel takes no drag.
  panel.Move(0, 3000, 9000, 450);
  panel.Set("Enabled", false);
  Input in;
  in.kind = Input::Kind::kDrag;
  in.control = "picSplit";
  in.y = 3900;
  desktop_.Post(in);
  desktop_.DoEvents();
  EXPECT_EQ(panel.Top(), 3000);
  ASSERT_FALSE(desktop_.refused().empty());
  EXPECT_EQ(desktop_.refused().back().why, "control is disabled");
  // The snapshot tells the page which controls take a drag: not a grid
  // that handles MouseDown for its right-press menu.
  form_.Make<ViewGrid>("grdRows", kNoIndex, nullptr).On("MouseDown", [](Event&) {});
  desktop_.Publish();
  for (const ControlSnapshot& c : desktop_.snapshot()->controls) {
    EXPECT_EQ(c.drag, c.name == "picSplit") << c.name;
  }
}

TEST_F(Layout, ShiftTabFromAnotherForegroundWindowDoesNotMoveTheFocusTheNextDoes) {
  Control& first = form_.Add(ControlKind::kTextBox, "txtFirst");
  Control& last = form_.Add(ControlKind::kTextBox, "txtLast");
  Control& hidden = form_.Add(ControlKind::kTextBox, "txtHidden");
  form_.Add(ControlKind::kLabel, "lblNote");  // no window: no slot
  hidden.Set("Visible", false);
  form_.Show();
  form_.SetFocus(first);
  std::int32_t foreground = 100;
  bool shift_tab = true;
  TabManager tabs({[&] { return shift_tab; }, [&] { return foreground; }});
  EXPECT_FALSE(tabs.ClassConstruct(nullptr));
  const std::vector<Control*> controls = form_.Controls();
  ASSERT_TRUE(tabs.ClassConstruct(&controls));
  EXPECT_EQ(tabs.GetLastFocusableTabStop(), &last);

  foreground = 200;  // the user came from another application
  EXPECT_FALSE(tabs.ProcessEnterFocus());
  EXPECT_EQ(form_.active_control(), &first);
  EXPECT_TRUE(tabs.ProcessEnterFocus());
  EXPECT_EQ(form_.active_control(), &last);

  shift_tab = false;
  form_.SetFocus(first);
  EXPECT_FALSE(tabs.ProcessEnterFocus());
  EXPECT_EQ(form_.active_control(), &first);
}

}  // namespace
