// The splitter bar and the tab manager.
#include <cmath>

#include "host/ui/desktop.h"
#include "host/ui/layout.h"

namespace host::ui {
namespace {

// Lets a user drag a bar that moves a panel along its form, and steers Shift+Tab focus into a list
// of controls. BeginDrag turns the panel's edges and limits into screen pixels, Draw clamps and
// remembers the bar's centre, and EndDrag writes that place back to the panel, while CancelDrag
// leaves the panel where it was. ClassConstruct must fill the tab stops before ProcessEnterFocus
// can find one to focus.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void Splitter::BeginDrag(Form& form, Control& panel, std::int16_t lower, std::int16_t upper,
                         std::int16_t orientation) {
  if (dragging_) return;
  dragging_ = true;
  form_ = &form;
  panel_ = &panel;
  orientation_ = orientation;
  last_ = kSplitterNone;
  shown_ = false;
  capture_ = form.window();
  const int origin = screen_.ClientOriginY(form);
  const int rect_top = origin + RoundEven(panel.Top() / tpp_);
  const int rect_bottom = origin + RoundEven((panel.Top() + panel.Height()) / tpp_);
  thickness_ = rect_bottom - rect_top;
  lower_ = origin + RoundEven(lower / tpp_);
  // The limits apply to the panel's top edge, so its height is added here. With tpp_ 15, Height 60
  // and upper 600 the band may reach down to pixel 44 of the form, which puts its top at 40, or
  // 600 again.
  upper_ = origin + RoundEven((upper + panel.Height()) / tpp_);
  // Keeps the distance from the cursor to the bar's centre, so the bar does not jump when it is
  // grabbed off centre.
  offset_ = RoundEven(rect_top + thickness_ / 2.0 - screen_.CursorY());
  Draw(screen_.CursorY() + offset_);
}

void Splitter::BeginDrag(std::int32_t owner_window, Control& panel, std::int16_t lower,
                         std::int16_t upper, std::int16_t orientation) {
  Form* owner = panel.form() != nullptr ? panel.form()->desktop().FindForm(owner_window) : nullptr;
  if (owner != nullptr) BeginDrag(*owner, panel, lower, upper, orientation);
}

void Splitter::Draw(int position) {
  shown_ = false;  // the band drawn last is inverted again: erased
  // last_ is left alone here, because EndDrag erases the band first and then reads the final
  // position from it.
  if (position == kSplitterNone) return;
  const double half = thickness_ / 2.0;
  if (position > upper_ - half) position = RoundEven(upper_ - half);
  // Tested after the upper limit, so the lower limit wins when the range is narrower than the
  // band.
  if (lower_ + half > position) position = RoundEven(lower_ + half);
  last_ = position;
  shown_ = true;
}

void Splitter::DragMove() {
  if (dragging_) Draw(screen_.CursorY() + offset_);
}

void Splitter::EndDrag() {
  if (!dragging_) return;
  capture_ = 0;
  Draw(kSplitterNone);
  const int origin = screen_.ClientOriginY(*form_);
  const int x = RoundEven(panel_->Left() / tpp_);
  // last_ is a centre in screen pixels; half the band and the form's origin come off to give the
  // panel's top within the form.
  const int y = RoundEven(last_ - thickness_ / 2.0) - origin;
  panel_->Set(props::kLeft, x * tpp_);
  panel_->Set(props::kTop, y * tpp_);
  dragging_ = false;
}

void Splitter::CancelDrag() {
  if (!dragging_) return;
  capture_ = 0;
  Draw(kSplitterNone);
  dragging_ = false;
}

bool TabManager::ClassConstruct(const std::vector<Control*>* controls) {
  active_ = false;
  stops_.clear();
  if (controls == nullptr) return false;
  std::vector<Control*> slots(controls->size(), nullptr);
  for (Control* c : *controls) {
    if (c == nullptr || c->window() == 0) continue;
    try {
      const int i = c->Get(props::kTabIndex).Int();
      // The later of two controls with the same index wins, and an index not below the number of
      // controls is dropped: indexes 2, 0, 0 leave the third control, then the first.
      if (i >= 0 && static_cast<std::size_t>(i) < slots.size()) slots[i] = c;
    } catch (const UiException&) {
      // A control without a tab index leaves its slot empty.
    }
  }
  for (Control* c : slots) {
    if (c != nullptr) stops_.push_back(c);
  }
  foreground_ = inputs_.foreground_window ? inputs_.foreground_window() : 0;
  active_ = true;
  return true;
}

// Reads the properties at each call, so a control hidden or disabled since ClassConstruct is
// passed over.
Control* TabManager::GetLastFocusableTabStop() const {
  for (auto it = stops_.rbegin(); it != stops_.rend(); ++it) {
    try {
      if ((*it)->Get(props::kVisible).Bool() && (*it)->Get(props::kEnabled).Bool() &&
          (*it)->Get(props::kTabStop).Bool()) {
        return *it;
      }
    } catch (const UiException&) {
      // A control that cannot say cannot take the focus.
    }
  }
  return nullptr;
}

bool TabManager::ProcessEnterFocus() {
  if (!inputs_.tab_and_shift_down || !inputs_.tab_and_shift_down()) return false;
  const std::int32_t now = inputs_.foreground_window ? inputs_.foreground_window() : 0;
  Control* last = GetLastFocusableTabStop();
  // Focus moves only while the foreground window is still the recorded one; after a change the new
  // window is just recorded.
  if (last != nullptr && now == foreground_) {
    // Focus by window handle: the control's own form moves it.
    last->form()->SetFocus(*last);
    return true;
  }
  foreground_ = now;
  return false;
}

bool TabManager::ProcessExitFocus() {
  foreground_ = inputs_.foreground_window ? inputs_.foreground_window() : 0;
  return true;
}

}  // namespace host::ui
