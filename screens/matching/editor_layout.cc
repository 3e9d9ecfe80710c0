/*
 * Computes the position of the editor's buttons, frames and grids from the form's size and the
 * splitter's top. A Resize goes through Layout, which scales the splitter with the height, and the
 * end of a drag goes through ApplySplitterPosition; both finish in PlacePanels, which limits the
 * splitter and fits the rest around it. Wire has to run before a drag, as it creates the splitter
 * object, and RememberSize before the first Resize that should scale. Layout does nothing until
 * the editor is loaded.
 */
#include "editor_layout.h"

#include <algorithm>
#include <cstdint>

#include "host/ui/desktop.h"
#include "matching_editor.h"

namespace screens::matching {

namespace ui = host::ui;

namespace {

constexpr double kMinHeight = 7875, kMinWidth = 14010;
constexpr double kGap = kEditorButtonGap;
// The splitter's limits: at least 2115 from the top, at most 1350 above
// the command buttons.
constexpr std::int16_t kSplitterMin = 2115;
constexpr double kSplitterBelow = 1350;

}  // namespace

EditorLayout::EditorLayout(MatchingEditor& editor) : editor_(editor) {}

EditorLayout::~EditorLayout() = default;

// The handlers keep a pointer to this object, so it must live as long as the form can raise these
// events.
void EditorLayout::Wire() {
  ui::Form& f = editor_.form();
  f.On(ui::events::kResize, [this](ui::Event&) { Layout(); });
  splitter_ = std::make_unique<ui::Splitter>(editor_.screen().desktop().pixels());
  ui::Control& bar = f.Item("pnlSplitter");
  bar.On(ui::events::kMouseDown, [this](ui::Event&) {
    ui::Form& form = editor_.form();
    ui::Control& panel = form.Item("pnlSplitter");
    const double close_top = form.Item("APP_Close_Button").Top();
    // The lower limit is taken from the Close button when the drag starts, because each Resize
    // moves that button.
    splitter_->BeginDrag(form, panel, kSplitterMin, static_cast<std::int16_t>(close_top - kSplitterBelow), 0);
  });
  bar.On(ui::events::kMouseMove, [this](ui::Event&) { splitter_->DragMove(); });
  bar.On(ui::events::kMouseUp, [this](ui::Event&) {
    // A button released without a drag in progress must not place the panels again.
    if (!splitter_->dragging()) return;
    splitter_->EndDrag();
    ApplySplitterPosition();
  });
}

void EditorLayout::RememberSize() {
  ui::Form& f = editor_.form();
  last_scale_height_ = f.Get(ui::props::kHeight).Number();
  last_scale_width_ = f.Get(ui::props::kWidth).Number();
}

void EditorLayout::Layout() {
  // Setting the height or width below can raise Resize again; the flag stops that nested call.
  if (!editor_.loaded() || laying_out_) return;
  ui::Form& f = editor_.form();
  if (f.window_state == ui::kWindowMinimized) return;
  laying_out_ = true;
  // The earlier state is kept and put back at the end, so a caller that had already suppressed the
  // list events still has them suppressed.
  const bool suppressed = editor_.SuppressListEvents(true);
  try {
    if (f.Get(ui::props::kHeight).Number() < kMinHeight) f.Set(ui::props::kHeight, kMinHeight);
    if (f.Get(ui::props::kWidth).Number() < kMinWidth) f.Set(ui::props::kWidth, kMinWidth);
    const double height = f.Get(ui::props::kHeight).Number();
    const double width = f.Get(ui::props::kWidth).Number();
    ui::Control& close = f.Item("APP_Close_Button");
    const double top = height - close.Height() - kGap;
    for (const char* name :
         {"APP_Print_Button", "App_Batch_Button", "APP_Renumber_Button", "APP_BatchList_Button",
          "APP_Post_Button", "APP_History_Button", "APP_Close_Button", "APP_Refresh_Button"})
      f.Item(name).Set(ui::props::kTop, top);
    close.Set(ui::props::kLeft, width - kGap - close.Width());
    ui::Control& refresh = f.Item("APP_Refresh_Button");
    refresh.Set(ui::props::kLeft, close.Left() - kGap - refresh.Width());
    ui::Control& bar = f.Item("pnlSplitter");
    // A bar at 3000 moves to 3750 when the height goes from 8000 to 10000. Without a remembered
    // height it stays where it is.
    const double scale = last_scale_height_ > 0 ? height / last_scale_height_ : 1.0;
    bar.Set(ui::props::kWidth, width - 180);
    PlacePanels(bar.Top() * scale);
    // Recorded only after the panels are placed, as the base for the next Resize.
    last_scale_height_ = height;
    last_scale_width_ = width;
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
  editor_.SuppressListEvents(suppressed);
  laying_out_ = false;
}

void EditorLayout::ApplySplitterPosition() {
  try {
    PlacePanels(editor_.form().Item("pnlSplitter").Top());
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
}

void EditorLayout::PlacePanels(double splitter_top) {
  ui::Form& f = editor_.form();
  const double width = f.Get(ui::props::kWidth).Number();
  const double close_top = f.Item("APP_Close_Button").Top();
  ui::Control& bar = f.Item("pnlSplitter");
  // The upper limit wins on a form too low for both: with the Close button at 3000 the lower limit
  // is 1650, and the bar still stands at 2115.
  const double st = std::max<double>(kSplitterMin, std::min(splitter_top, close_top - kSplitterBelow));
  bar.Set(ui::props::kTop, st);
  const double below = st + bar.Height();
  ui::Control& cash = f.Item("frameQuillmark");
  cash.Move(90, below, width - 180, close_top - below - 100);
  editor_.transactions().Move(cash.Left() + 135, cash.Top() + 692, cash.Width() - 280, cash.Height() - 835);
  ui::Control& import = f.Item("frameImport");
  // With the cash book unticked the statement frame also takes that panel's height; otherwise it
  // ends 90 above the splitter.
  const bool shown = editor_.Ticked("chkFillQM");
  import.Move(90, 90, width - 180, shown ? st - 180 : st + 50 + cash.Height());
  // The balances panel keeps to the frame's right edge, its captions
  // beside it.
  ui::Control& panel = f.Item("pnlBalances");
  const double panel_left = import.Left() + import.Width() - panel.Width() - 127;
  // The panel, the controls in it and the captions move by one common distance, which keeps their
  // spacing.
  const double shift = panel_left - panel.Left();
  if (shift != 0) {
    for (ui::Control* c : f.Controls()) {
      if (c == &panel || c->container() == &panel || (c->name() == "lblBalances"))
        c->Set(ui::props::kLeft, c->Left() + shift);
    }
  }
  // The grids keep the arrangement of the mode (ArrangeGridsForMode).
  const double grid_width = import.Width() - 240;
  editor_.groups().Set(ui::props::kWidth, grid_width);
  // The hidden groups grid still gives the top in single mode; in multiple mode the lines start 60
  // below it.
  const double lines_top =
      editor_.multiple() ? editor_.groups().Top() + editor_.groups().Height() + 60 : editor_.groups().Top();
  editor_.lines().Move(import.Left() + 45, lines_top, grid_width,
                       import.Top() + import.Height() - 160 - lines_top);
}

}  // namespace screens::matching
