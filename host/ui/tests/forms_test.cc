// Forms, controls, properties by name, the modal loop and boxes, driven by
// the scripted user.
#include <gtest/gtest.h>

#include <functional>

#include "host/ui/desktop.h"
#include "host/ui/script.h"

namespace {

using namespace host::ui;

class Forms : public ::testing::Test {
 protected:
  Desktop desktop_;
  ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::vector<std::string> events_;
};

// The error a call raises (0 when it raises none).
template <typename F>
int Raised(F&& f) {
  try {
    f();
  } catch (const UiException& e) {
    return e.error().number;
  }
  return 0;
}

// A form of labels, buttons, a text box and a control array, shown modally:
// a scripted click on OK unloads it and ends the loop.
TEST_F(Forms, ModalFormEndsWhenAScriptedClickUnloadsIt) {
  Form& f = desktop_.NewForm("frmDemo");
  f.Add(ControlKind::kLabel, "lblName").Set("Caption", "Name");
  Control& text = f.Add(ControlKind::kTextBox, "txtName");
  Control& ok = f.Add(ControlKind::kCommandButton, "cmdOK");
  for (int i = 0; i < 3; ++i) f.Add(ControlKind::kOptionButton, "optKind", i);
  std::vector<std::string> events;
  f.On("Load", [&](Event&) { events.push_back("Load"); });
  f.On("Activate", [&](Event&) { events.push_back("Activate"); });
  f.On("QueryUnload", [&](Event& e) { events.push_back("QueryUnload " + e.args[1].Text()); });
  f.On("Unload", [&](Event&) { events.push_back("Unload"); });
  text.On("Change", [&](Event&) { events.push_back("Change " + text.Get("Text").Text()); });
  ok.On("Click", [&](Event&) { f.Unload(); });

  user_.Type("txtName", "Ada");
  user_.Click("optKind", 2);
  user_.Click("cmdOK");
  f.Show(true);

  EXPECT_FALSE(f.loaded());
  EXPECT_TRUE(desktop_.modal_stack().empty());
  EXPECT_EQ(events, (std::vector<std::string>{"Load", "Activate", "Change Ada", "QueryUnload 1",
                                              "Unload"}));
  EXPECT_TRUE(f.Item("optKind", 2).Get("Value").Bool());
  EXPECT_FALSE(f.Item("optKind", 0).Get("Value").Bool());
  EXPECT_TRUE(user_.faults().empty());
}

TEST_F(Forms, UnknownPropertyRaises438AndBadIndex343) {
  Form& f = desktop_.NewForm("frmDemo");
  Control& label = f.Add(ControlKind::kLabel, "lblName");
  f.Add(ControlKind::kTextBox, "txtLine", 0);
  f.Add(ControlKind::kTextBox, "txtLine", 1);
  f.Add(ControlKind::kMenu, "mnuFile");
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } cases[] = {
      {"label Text", [&] { label.Get("Text"); }, kErrUnknownProperty},
      {"label set Bogus", [&] { label.Set("Bogus", 1); }, kErrUnknownProperty},
      {"menu Left (no geometry)", [&] { f.Item("mnuFile").Left(); }, kErrUnknownProperty},
      {"label hWnd (no window)", [&] { label.Get("hWnd"); }, kErrUnknownProperty},
      {"unknown control", [&] { f.Item("txtNone"); }, kErrUnknownProperty},
      {"array without index", [&] { f.Item("txtLine"); }, kErrBadIndex},
      {"index outside the array", [&] { f.Item("txtLine", 2); }, kErrBadIndex},
      {"index on a plain control", [&] { f.Item("lblName", 0); }, kErrBadIndex},
      {"caption in any case", [&] { label.Set("caPTion", "x"); }, 0},
      {"element by index", [&] { f.Item("TXTLINE", 1).Set("Text", "t"); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Raised(c.call), c.error) << c.what;
  EXPECT_EQ(Raised([&] { f.Add(ControlKind::kLabel, "txtLine"); }), kErrKeyInUse);
}

TEST_F(Forms, BoxRecordsPromptTitleAndStyleAndAnswersFromTheScript) {
  user_.AnswerBox(kAnswerNo);
  user_.AnswerBox(kAnswerRetry);
  EXPECT_EQ(desktop_.MsgBox("Delete it?", kBoxYesNo + kBoxQuestion + kBoxDefaultButton2, "QM"),
            kAnswerNo);
  EXPECT_EQ(desktop_.MsgBox("Try again?", kBoxRetryCancel), kAnswerRetry);
  ASSERT_EQ(user_.boxes_asked().size(), 2u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "Delete it?");
  EXPECT_EQ(user_.boxes_asked()[0].title, "QM");
  EXPECT_EQ(user_.boxes_asked()[0].style, 4 + 32 + 256);
}

TEST_F(Forms, BoxButtonSetsAndTheAnswerWhenNotShown) {
  const struct {
    int style;
    std::vector<int> buttons;
  } sets[] = {{kBoxOk, {1}},
              {kBoxOkCancel, {1, 2}},
              {kBoxYesNoCancel + kBoxExclamation, {6, 7, 2}},
              {kBoxYesNo + kBoxDefaultButton2, {6, 7}},
              {kBoxRetryCancel + kBoxCritical, {4, 2}}};
  for (const auto& s : sets) EXPECT_EQ(BoxButtons(s.style), s.buttons) << s.style;
  Desktop bare;
  EXPECT_EQ(bare.MsgBox("Anyone?", kBoxYesNo), kAnswerNone);
}

// Faults of a script: each reaches the fault hook at once, nothing hangs.
TEST(ScriptFaults, StalledLoopUnscriptedBoxAndWrongButtonAreFaults) {
  Desktop desktop;
  std::vector<std::string> faults;
  ScriptedDriver user(desktop, [&](const std::string& why) { faults.push_back(why); });
  Form& f = desktop.NewForm("frmWait");
  f.Show(true);  // no input queued
  EXPECT_FALSE(f.shown());
  EXPECT_EQ(desktop.MsgBox("Sure?", kBoxYesNo), kAnswerNone);
  user.AnswerBox(kAnswerOk);
  EXPECT_EQ(desktop.MsgBox("Sure?", kBoxYesNo), kAnswerNone);
  EXPECT_EQ(faults.size(), 3u);
}

TEST_F(Forms, QueryUnloadCancelKeepsTheFormAndCloseBoxPassesMode0) {
  Form& f = desktop_.NewForm("frmKeep");
  int asked = 0;
  f.On("QueryUnload", [&](Event& e) {
    ++asked;
    EXPECT_EQ(e.args[1].Int(), kUnloadCloseBox);
    if (asked == 1) e.args[0] = 1;
  });
  user_.Close();
  user_.Close();
  f.Show(true);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(f.loaded());
}

// Input for a control that is disabled, hidden or not on the top modal form
// is refused; the handler never runs.
TEST_F(Forms, InputRefusedForDisabledHiddenAndNonTopModalControls) {
  Form& main = desktop_.NewForm("frmMain");
  Control& go = main.Add(ControlKind::kCommandButton, "cmdGo");
  Form& dialog = desktop_.NewForm("frmDialog");
  Control& off = dialog.Add(ControlKind::kCommandButton, "cmdOff");
  Control& hidden = dialog.Add(ControlKind::kCommandButton, "cmdHidden");
  Control& frame = dialog.Add(ControlKind::kFrame, "fraBox");
  Control& inner = dialog.Add(ControlKind::kCommandButton, "cmdInner", kNoIndex, &frame);
  dialog.Add(ControlKind::kCommandButton, "cmdDone").On("Click", [&](Event&) { dialog.Hide(); });
  off.Set("Enabled", false);
  hidden.Set("Visible", false);
  frame.Set("Enabled", false);
  int clicks = 0;
  for (Control* c : {&go, &off, &hidden, &inner}) c->On("Click", [&](Event&) { ++clicks; });
  main.Show();
  user_.Click("cmdGo", kNoIndex, main.window());
  user_.Click("cmdOff");
  user_.Click("cmdHidden");
  user_.Click("cmdInner");
  user_.Click("cmdDone");
  dialog.Show(true, &main);
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(desktop_.refused().size(), 4u);
  EXPECT_EQ(desktop_.refused()[0].why, "not on the top modal form");
  EXPECT_EQ(desktop_.refused()[1].why, "control is disabled");
  EXPECT_EQ(desktop_.refused()[2].why, "control is hidden");
  EXPECT_EQ(desktop_.refused()[3].why, "control is disabled");
  user_.Click("cmdGo");
  desktop_.DoEvents();
  EXPECT_EQ(clicks, 1);
}

// Input aimed at a form whose start (its load here) takes the queue is held
// and lands after the start, in order; input for another form and for a
// modal form the start shows is taken at once, and boxes are answered.
TEST_F(Forms, TypingForAStartingFormLandsAfterItsStartInOrder) {
  Form& main = desktop_.NewForm("frmMain");
  Control& other = main.Add(ControlKind::kTextBox, "txtOther");
  Form& slow = desktop_.NewForm("frmSlow");
  Control& a = slow.Add(ControlKind::kTextBox, "txtA");
  Control& b = slow.Add(ControlKind::kTextBox, "txtB");
  Form& ask = desktop_.NewForm("frmAsk");
  ask.Add(ControlKind::kCommandButton, "cmdOK").On("Click", [&](Event&) {
    events_.push_back("ask OK");
    ask.Hide();
  });
  for (Control* c : {&other, &a, &b})
    c->On("Change", [&, c](Event&) { events_.push_back(c->name() + " " + c->Get("Text").Text()); });
  slow.On("Load", [&](Event&) {
    events_.push_back("load");
    desktop_.DoEvents();
    events_.push_back("box " + std::to_string(desktop_.MsgBox("Go on?", kBoxYesNo)));
    user_.Click("cmdOK");  // the top modal form: the one the load shows
    ask.Show(true, &slow);
    events_.push_back("loaded");
  });
  main.Show();
  user_.AnswerBox(kAnswerYes);
  user_.Type("txtA", "one", kNoIndex, slow.window());
  user_.Type("txtOther", "x", kNoIndex, main.window());
  user_.Type("txtB", "two", kNoIndex, slow.window());
  slow.Show();
  EXPECT_TRUE(a.Get("Text").Text().empty());
  desktop_.DoEvents();
  EXPECT_EQ(events_, (std::vector<std::string>{"load", "txtOther x",
                                               "box " + std::to_string(kAnswerYes), "ask OK",
                                               "loaded", "txtA one", "txtB two"}));
  EXPECT_TRUE(desktop_.refused().empty());
  EXPECT_EQ(slow.active_control(), &b);
}

// A start marked beyond the form's Show (a hosted screen's open sequence)
// holds its input till the outermost start ends; calls run meanwhile, and
// the snapshot tells the window is starting.
TEST_F(Forms, InputWaitsForTheOutermostStart) {
  Form& f = desktop_.NewForm("frmScreen");
  Control& text = f.Add(ControlKind::kTextBox, "txtKey");
  {
    Desktop::Start start(desktop_, f);
    f.Show();
    user_.Type("txtKey", "A1");
    user_.Call([&] { events_.push_back("call"); });
    desktop_.DoEvents();
    EXPECT_TRUE(desktop_.starting(f));
    EXPECT_TRUE(desktop_.snapshot()->forms.at(0).starting);
    EXPECT_TRUE(text.Get("Text").Text().empty());
    EXPECT_EQ(events_, std::vector<std::string>{"call"});
  }
  EXPECT_FALSE(desktop_.starting(f));
  EXPECT_FALSE(desktop_.snapshot()->forms.at(0).starting);  // the busy pointer goes at once
  desktop_.DoEvents();
  EXPECT_EQ(text.Get("Text").Text(), "A1");
}

// A starting form handed to a modal loop takes its input there: what was
// typed before the loop and what comes during it reach the form in order,
// and the loop ends by the form's own button (nothing waits for good).
TEST_F(Forms, AStartingFormInAModalLoopTakesItsInput) {
  struct Case {
    const char* name;
    // Shows `f` under a start marked around its Show (as the desktop host
    // marks a hosted screen's) and runs the loop that waits for its OK;
    // answers whether the OK came while the loop ran.
    std::function<bool(Desktop&, Form&, const bool& ok)> show;
  };
  const Case cases[] = {
      {"shown modally", [](Desktop& d, Form& f, const bool& ok) {
         Desktop::Start start(d, f);
         f.Show(true);
         return ok;
       }},
      {"a loop of its own as the top modal form", [](Desktop& d, Form& f, const bool& ok) {
         Desktop::Start start(d, f);
         f.Show();
         d.BeginModal(f);
         for (int pass = 0; pass < 10 && !ok; ++pass) d.DoEvents();
         d.EndModal(f);
         return ok;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop desktop;
    std::vector<std::string> faults;
    ScriptedDriver user(desktop, [&](const std::string& why) { faults.push_back(why); });
    Form& f = desktop.NewForm("frmDialog");
    Control& name = f.Add(ControlKind::kTextBox, "txtName");
    bool ok = false;
    std::string at_ok;
    f.Add(ControlKind::kCommandButton, "cmdOK").On("Click", [&](Event&) {
      ok = true;
      at_ok = name.Get("Text").Text();
      f.Hide();
    });
    user.Type("txtName", "typed before", kNoIndex, f.window());
    f.On("Load", [&](Event&) {
      desktop.DoEvents();  // the start takes the typing: it is held
      user.Click("cmdOK", kNoIndex, f.window());
    });
    EXPECT_TRUE(c.show(desktop, f, ok));
    EXPECT_EQ(at_ok, "typed before");
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_TRUE(desktop.refused().empty());
  }
}

// Input held for a starting form that closes before its start ends is
// refused, never given to the form shown after it.
TEST_F(Forms, InputHeldForAFormThatClosesInItsStartIsRefused) {
  Form& main = desktop_.NewForm("frmMain");
  Control& other = main.Add(ControlKind::kTextBox, "txtKey");
  Form& f = desktop_.NewForm("frmScreen");
  f.Add(ControlKind::kTextBox, "txtKey");
  main.Show();
  {
    Desktop::Start start(desktop_, f);
    f.Show();
    user_.Type("txtKey", "A1");  // no form named: the window shown last
    desktop_.DoEvents();
    f.Unload();
  }
  desktop_.DoEvents();
  EXPECT_TRUE(other.Get("Text").Text().empty());
  ASSERT_EQ(desktop_.refused().size(), 1u);
  EXPECT_EQ(desktop_.refused().front().input.form, f.window());
}

// A handler's error stays in the dispatch: it is the screen's current error.
TEST_F(Forms, HandlerErrorStaysInsideTheDispatch) {
  Form& f = desktop_.NewForm("frmErr");
  Control& b = f.Add(ControlKind::kCommandButton, "cmdBad");
  b.On("Click", [&](Event&) { b.Get("NoSuchThing"); });
  f.Show();
  user_.Click("cmdBad");
  EXPECT_EQ(desktop_.DoEvents(), 1);
  EXPECT_EQ(f.errors().current().number, kErrUnknownProperty);
  ASSERT_EQ(desktop_.unhandled().size(), 1u);
  // Resume mode: the failing step answers its neutral result.
  ErrorState state;
  EXPECT_EQ(state.Resume<int>([] { Raise(kErrBadIndex); return 7; }, 0), 0);
  EXPECT_EQ(state.current().number, kErrBadIndex);
}

TEST_F(Forms, TabEnterAsTabFocusAndThePointerInTheSnapshot) {
  Form& f = desktop_.NewForm("frmTabs");
  Control& a = f.Add(ControlKind::kTextBox, "txtA");
  Control& b = f.Add(ControlKind::kTextBox, "txtB");
  Control& c = f.Add(ControlKind::kTextBox, "txtC");
  c.Set("TabIndex", 0);  // tab order: C, A, B
  a.Set("TabIndex", 1);
  b.Set("TabIndex", 2);
  f.Show();
  EXPECT_EQ(f.active_control(), &c);
  user_.Key(kKeyTab);
  user_.Key(kKeyEnter);  // not a move while Enter-as-Tab is off
  desktop_.DoEvents();
  EXPECT_EQ(f.active_control(), &a);
  f.enter_as_tab = true;
  user_.Key(kKeyEnter);
  user_.Key(kKeyTab, kShiftMask);
  user_.Key(kKeyTab, kShiftMask);
  desktop_.DoEvents();
  EXPECT_EQ(f.active_control(), &c);
  desktop_.mouse_pointer = kPointerHourglass;
  desktop_.Publish();
  auto s = desktop_.snapshot();
  EXPECT_EQ(s->mouse_pointer, 11);
  ASSERT_EQ(s->forms.size(), 1u);
  EXPECT_EQ(s->forms[0].focus, "txtC");
  EXPECT_EQ(s->forms[0].id, f.window());
}

// The focus the user puts on a control moves the form's focus at once, so
// the control left sees LostFocus before anything is typed; a control that
// cannot take it is passed over without a refusal. The snapshot counts only
// the program's own moves (a handler putting the focus back), which a page
// follows; the user's own are not counted.
TEST_F(Forms, AFocusInputMovesTheFocusAndOnlyTheProgramsMovesAreCounted) {
  Form& f = desktop_.NewForm("frmFocus");
  Control& a = f.Add(ControlKind::kTextBox, "txtA");
  Control& b = f.Add(ControlKind::kTextBox, "txtB");
  Control& off = f.Add(ControlKind::kTextBox, "txtOff");
  off.Set(props::kEnabled, false);
  std::vector<std::string> seen;
  bool refuse_a = false;
  a.On(events::kLostFocus, [&](Event&) {
    seen.push_back("A lost");
    if (refuse_a) f.SetFocus(a);  // as a screen does after a refused value
  });
  b.On(events::kGotFocus, [&](Event&) { seen.push_back("B got"); });
  f.Show();
  f.SetFocus(a);
  desktop_.Publish();
  const std::uint64_t at_start = desktop_.snapshot()->forms[0].focus_moves;
  const std::size_t refused = desktop_.refused().size();

  user_.Focus("txtB");
  desktop_.DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"A lost", "B got"}));
  EXPECT_EQ(f.active_control(), &b);
  user_.Focus("txtOff");
  desktop_.DoEvents();
  EXPECT_EQ(f.active_control(), &b);
  EXPECT_EQ(desktop_.refused().size(), refused);
  desktop_.Publish();
  EXPECT_EQ(desktop_.snapshot()->forms[0].focus_moves, at_start);

  user_.Focus("txtA");
  desktop_.DoEvents();
  refuse_a = true;
  user_.Focus("txtB");
  desktop_.DoEvents();
  EXPECT_EQ(f.active_control(), &a);
  desktop_.Publish();
  EXPECT_EQ(desktop_.snapshot()->forms[0].focus, "txtA");
  EXPECT_EQ(desktop_.snapshot()->forms[0].focus_moves, at_start + 1);
}

TEST_F(Forms, ResizeFiresOnSizeChangesOfALoadedForm) {
  Form& f = desktop_.NewForm("frmSize");
  int resized = 0;
  f.On("Resize", [&](Event&) { ++resized; });
  f.Move(0, 0, 6000, 4000);  // not loaded yet
  f.Show();
  f.Set("Width", 7000.0);
  f.Set("Width", 7000.0);  // unchanged
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(f.Get("ScaleWidth").Number(), 7000);
  EXPECT_EQ(Raised([&] { f.Set("Height", -1.0); }), 380);
}

}  // namespace
