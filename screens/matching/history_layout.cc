// The Pairline history screen's layout: the frames, grids and buttons
// placed for the window's size and the splitter between the grids.
#include "history_screen.h"

#include <algorithm>

#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "history_parts.h"

namespace screens::matching {


namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;
using namespace history_parts;

// ---- Layout

void HistoryScreen::LayoutFrames() {
  // Places everything from the button row upwards: the buttons fix the bottom, the splitter's
  // share fixes the bar, and both frames take their heights from the bar.
  ui::Form& f = control();
  // A window smaller than the design is laid out as if it had the design size, so the parts do not
  // shrink any further.
  const double width = std::max<double>(kDesignWidth, f.Get(ui::props::kWidth).Number());
  const double height = std::max<double>(kDesignHeight, f.Get(ui::props::kHeight).Number());
  const double close_top = height - kButtonH - 240;
  ui::Control& bar = f.Item("pnlSplitter");
  ui::Control& import = f.Item("frameImport");
  ui::Control& cash = f.Item("frameQuillmark");
  const double lowest = kGridTop + (groups_shown_ ? kGroupHeight + 300 : 200);
  const double highest = close_top - 1350;
  double bar_top = kImportTop + splitter_ratio_ * (close_top - kImportTop);
  // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
  // requires; in a low window the lower limit wins.
  bar_top = std::clamp(bar_top, lowest, std::max(lowest, highest));
  const double inner = width - 2 * kGap;
  bar.Move(kGap, bar_top, inner, kSplitterH);
  const bool shown = Ticked("chkFillQM");
  // Without the cash book the import frame reaches down to the buttons instead of stopping above
  // the bar.
  const double import_bottom = shown ? bar_top - 100 : close_top - 90;
  import.Move(kGap, kImportTop, inner, import_bottom - kImportTop);
  const double grid_width = inner - 270;
  groups_->Move(135 + kGap, kGridTop, grid_width, kGroupHeight);
  const double lines_top = groups_shown_ ? kGridTop + kGroupHeight + 100 : kGridTop;
  lines_->Move(135 + kGap, lines_top, grid_width, std::max(0.0, import_bottom - 60 - lines_top));
  const double cash_top = bar_top + 45;
  cash.Move(kGap, cash_top, inner, std::max(600.0, close_top - 90 - cash_top));
  transactions_->Move(135 + kGap, cash_top + 300, grid_width,
                      std::max(300.0, close_top - 90 - cash_top - 300 - 120));
  // The balances stay at the import frame's right.
  ui::Control& panel = f.Item("pnlBalances");
  const double left = kGap + inner - 120 - panel.Width();
  // Taken before the panel moves, because the labels and amounts beside it are shifted by the same
  // distance. A second layout at the same size gives a shift of 0.
  const double shift = left - panel.Left();
  panel.Move(left, panel.Top(), panel.Width(), panel.Height());
  for (int i : {1, 3}) {
    for (const char* name : {"lblBalances", "Amt"}) {
      ui::Control& c = f.Item(name, i);
      c.Move(c.Left() + shift, c.Top(), c.Width(), c.Height());
    }
  }
  f.Item(kPrintButton).Move(kGap, close_top, kButtonW, kButtonH);
  f.Item(framework::kCloseButton).Move(kGap + inner - kButtonW, close_top, kButtonW, kButtonH);
}

// The lower limit of the drag keeps the same 1350 above the buttons as LayoutFrames does.
void HistoryScreen::SplitterDown() {
  ui::Form& f = control();
  const double close_top = f.Item(framework::kCloseButton).Top();
  splitter_->BeginDrag(f, f.Item("pnlSplitter"), 2115, static_cast<std::int16_t>(close_top - 1350), 0);
}

void HistoryScreen::SplitterUp() {
  if (!splitter_->dragging()) return;
  splitter_->EndDrag();
  ui::Form& f = control();
  const double close_top = f.Item(framework::kCloseButton).Top();
  const double top = f.Item("pnlSplitter").Top();
  // The reverse of the bar's position in LayoutFrames, kept as a share so that it survives
  // resizing. A bar 1000 below kImportTop with 4000 down to the buttons gives 0.25; when that
  // height becomes 6000 the bar goes to 1500, within its limits. The maximum avoids dividing by
  // zero.
  splitter_ratio_ = (top - kImportTop) / std::max(1.0, close_top - kImportTop);
  LayoutFrames();
}

}  // namespace screens::matching
