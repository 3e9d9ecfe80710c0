// Geometry and focus helpers every screen carries: the layout manager that
// keeps chosen controls glued to the right and bottom edges, the splitter
// bar dragged between two areas of a form, and the tab manager that puts
// the focus on the last tab stop when it enters the screen backwards.
//
// The layout manager works in twips. The splitter works in screen pixels
// over the pointer positions and a pixel converter (ScreenPixels), and
// converts with the twips per pixel it is given; rounding is to the nearest
// whole number, halves to even. All of it runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/ui/form.h"

namespace host::ui {

// Layout flags.
inline constexpr std::int32_t kLayoutKeepWidth = 1;
inline constexpr std::int32_t kLayoutRightFollows = 2;
inline constexpr std::int32_t kLayoutKeepHeight = 4;
inline constexpr std::int32_t kLayoutBottomFollows = 8;

struct LayoutEntry {
  Control* control = nullptr;  // null: skipped
  std::int32_t flags = 0;
  float right_margin = 0;
  float bottom_margin = 0;
};

// The current build skips data sources, common dialogs, field groups,
// menus and timers, shortens a right edge by a negative left and raises a
// negative width by 75000 twips. The older build (the Post Batches screen)
// skips only menus and does neither of the two.
enum class LayoutBuild { kCurrent, kOlder };

// Records each entry's right and bottom margins from the controls' present
// places. A control without geometry is passed over.
void LayoutSaveMargins(float left, float width, float top, float height,
                       std::vector<LayoutEntry>& entries);
// Moves and sizes each control by its flags and margins; a control that
// fails (no such property, a width still negative) is passed over.
void LayoutApply(float left, float width, float top, float height,
                 std::vector<LayoutEntry>& entries, LayoutBuild build = LayoutBuild::kCurrent);

// Where things are on the screen, in pixels.
class ScreenPixels {
 public:
  virtual ~ScreenPixels() = default;
  virtual int CursorX() const = 0;
  virtual int CursorY() const = 0;
  // The screen position of the client area's top-left corner of the form.
  virtual int ClientOriginX(const Form& form) const = 0;
  virtual int ClientOriginY(const Form& form) const = 0;
};

inline constexpr int kSplitterNone = -999;

// The splitter bar (only the horizontal bar, orientation 0, is used; a
// vertical one is treated the same way along y). One drag at a time.
class Splitter {
 public:
  explicit Splitter(const ScreenPixels& screen, double twips_per_pixel = kTwipsPerPixel)
      : screen_(screen), tpp_(twips_per_pixel) {}

  // Limits in twips from the form's top. A drag already under way: nothing.
  void BeginDrag(Form& form, Control& panel, std::int16_t lower, std::int16_t upper,
                 std::int16_t orientation);
  // The variant that takes the owner window's handle instead of a form:
  // the form of that window ID on the panel's desktop.
  void BeginDrag(std::int32_t owner_window, Control& panel, std::int16_t lower,
                 std::int16_t upper, std::int16_t orientation);
  void DragMove();
  void EndDrag();
  void CancelDrag();

  bool dragging() const { return dragging_; }
  // The bar's last drawn position in screen pixels (kSplitterNone: none).
  int last_drawn() const { return last_; }
  bool bar_shown() const { return shown_; }
  // The window holding the mouse capture; 0 when none.
  std::int32_t capture() const { return capture_; }
  int lower_limit() const { return lower_; }
  int upper_limit() const { return upper_; }

 private:
  void Draw(int position);

  const ScreenPixels& screen_;
  double tpp_;
  bool dragging_ = false;
  bool shown_ = false;
  Form* form_ = nullptr;
  Control* panel_ = nullptr;
  std::int16_t orientation_ = 0;
  int thickness_ = 0;
  int offset_ = 0;
  int last_ = kSplitterNone;
  int lower_ = 0;
  int upper_ = 0;
  std::int32_t capture_ = 0;
};

// What the tab manager reads of the keyboard and the window manager.
struct TabManagerInputs {
  std::function<bool()> tab_and_shift_down;
  std::function<std::int32_t()> foreground_window;
};

class TabManager {
 public:
  explicit TabManager(TabManagerInputs inputs) : inputs_(std::move(inputs)) {}

  // Builds the tab order from the controls (null: answers False): each
  // control with a window goes into the slot of its TabIndex.
  bool ClassConstruct(const std::vector<Control*>* controls);
  // Shift+Tab from the host with the foreground window unchanged: the focus
  // goes to the last tab stop that can take it and the answer is True.
  bool ProcessEnterFocus();
  bool ProcessExitFocus();
  Control* GetLastFocusableTabStop() const;
  bool active() const { return active_; }

 private:
  TabManagerInputs inputs_;
  bool active_ = false;
  std::vector<Control*> stops_;
  std::int32_t foreground_ = 0;
};

}  // namespace host::ui
