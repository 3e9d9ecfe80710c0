// The layout manager: controls glued to the right and bottom edges.
#include "host/ui/layout.h"

#include <algorithm>

namespace host::ui {
namespace {

// Menus are skipped in every build. The other four kinds are skipped only when the build is not
// kOlder, so under kOlder LayoutApply still tries to place them and relies on its per-control
// catch if that throws.
bool SkippedByLayout(ControlKind kind, LayoutBuild build) {
  if (kind == ControlKind::kMenu) return true;
  if (build == LayoutBuild::kOlder) return false;
  return kind == ControlKind::kDataSource || kind == ControlKind::kCommonDialog ||
         kind == ControlKind::kFieldGroup || kind == ControlKind::kTimer;
}

bool ResizesWidthOnly(ControlKind kind) {
  return kind == ControlKind::kComboBox || kind == ControlKind::kDriveList;
}

}  // namespace

// Stores how far each control's far edges lie from the container's right and bottom. With left 0
// and width 400, a control at 300 that is 80 wide gets a right margin of 20. LayoutApply reads
// these margins back, so this has to run first, while the positions are still the designed ones.
void LayoutSaveMargins(float left, float width, float top, float height,
                       std::vector<LayoutEntry>& entries) {
  const float right = left + width;
  const float bottom = top + height;
  for (LayoutEntry& e : entries) {
    if (e.control == nullptr) continue;
    try {
      Control& c = *e.control;
      if (c.kind() == ControlKind::kLine) {
        // A line's two ends may come in either order, so the larger coordinate counts as its far
        // edge.
        e.right_margin = right - static_cast<float>(std::max(c.Get("X1").Number(), c.Get("X2").Number()));
        e.bottom_margin = bottom - static_cast<float>(std::max(c.Get("Y1").Number(), c.Get("Y2").Number()));
      } else {
        e.right_margin = right - static_cast<float>(c.Left() + c.Width());
        e.bottom_margin = bottom - static_cast<float>(c.Top() + c.Height());
      }
    } catch (const UiException&) {
      // A control without geometry keeps no margins.
    }
  }
}

void LayoutApply(float left, float width, float top, float height,
                 std::vector<LayoutEntry>& entries, LayoutBuild build) {
  const double right = left + width;
  const double bottom = top + height;
  for (LayoutEntry& e : entries) {
    if (e.control == nullptr || SkippedByLayout(e.control->kind(), build)) continue;
    Control& c = *e.control;
    try {
      const bool line = c.kind() == ControlKind::kLine;
      double lo_x, hi_x, lo_y, hi_y;
      // Remembers which end held the lower coordinate, so that the new edges go back to the same
      // ends and the line keeps its slant.
      bool x1_low = true, y1_low = true;
      if (line) {
        const double x1 = c.Get("X1").Number(), x2 = c.Get("X2").Number();
        const double y1 = c.Get("Y1").Number(), y2 = c.Get("Y2").Number();
        x1_low = x2 >= x1;
        y1_low = y2 >= y1;
        lo_x = std::min(x1, x2);
        hi_x = std::max(x1, x2);
        lo_y = std::min(y1, y2);
        hi_y = std::max(y1, y2);
      } else {
        lo_x = c.Left();
        hi_x = lo_x + c.Width();
        lo_y = c.Top();
        hi_y = lo_y + c.Height();
      }
      // The size is taken before any edge moves, because the keep flags below rebuild the near
      // edge from it.
      const double w = hi_x - lo_x;
      const double h = hi_y - lo_y;
      // With a margin of 20 and a container grown from 400 to 500, a control spanning 300 to 380
      // gets a far edge of 480. Alone, this flag stretches it to 180 wide; with kLayoutKeepWidth
      // it moves to 400 and stays 80 wide.
      if (e.flags & kLayoutRightFollows) {
        hi_x = right - e.right_margin;
        // A control hanging over the left edge keeps its visible width.
        if (build == LayoutBuild::kCurrent && lo_x < 0 && hi_x > 0) hi_x += lo_x;
      }
      if (e.flags & kLayoutKeepWidth) lo_x = hi_x - w;
      if (e.flags & kLayoutBottomFollows) hi_y = bottom - e.bottom_margin;
      if (e.flags & kLayoutKeepHeight) lo_y = hi_y - h;

      if (line) {
        // If X1 was 90 and X2 was 10, the low edge is written to X2 and the high edge to X1.
        c.Set(x1_low ? "X1" : "X2", lo_x);
        c.Set(x1_low ? "X2" : "X1", hi_x);
        c.Set(y1_low ? "Y1" : "Y2", lo_y);
        c.Set(y1_low ? "Y2" : "Y1", hi_y);
      } else if (ResizesWidthOnly(c.kind())) {
        // No height is passed for these kinds. Following the bottom therefore moves them only when
        // kLayoutKeepHeight has also shifted lo_y.
        c.Move(lo_x, lo_y, hi_x - lo_x);
      } else {
        // A narrow container would give a negative width; the control is
        // pushed far right instead of failing (the current build only).
        if (build == LayoutBuild::kCurrent && hi_x - lo_x < 0) hi_x += 75000;
        // With lo_x 50 and hi_x 20, the current build passes a width of 74970 and leaves the left
        // edge at 50; other builds pass -30. Height gets no such adjustment.
        c.Move(lo_x, lo_y, hi_x - lo_x, hi_y - lo_y);
      }
    } catch (const UiException&) {
      // One control's failure does not stop the others.
    }
  }
}

}  // namespace host::ui
