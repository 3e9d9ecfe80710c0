// Controls of the UI control model: a name (and an index for an element of
// a control array), a kind, a container, absolute twips geometry and a bag
// of properties reached by name, plus events with handlers.
//
// Properties are the ones a control of that kind has (kind_properties);
// any other name raises 438, as does geometry on a kind without any (a
// timer, a menu, a data source). Names compare without regard to case.
// Geometry is in twips, 15 to a pixel, measured from the form's client
// area (absolute, not from the container), so that a renderer draws every
// control without walking containers.
//
// Events: one handler per event name; a handler gets the arguments as a
// mutable list, so an argument passed by reference (a cancel flag, a
// pStatus) is changed in place and read back by the raiser. Whatever a
// handler throws stays inside Fire: it becomes the current error of the
// control's screen (error.h) and the desktop's unhandled-error list.
//
// A control belongs to its form and is used by the desktop's UI thread
// only; other threads see it through the desktop's snapshot (desktop.h).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/names.h"
#include "host/ui/value.h"

namespace host::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kNoIndex = -1;

enum class ControlKind {
  kForm,
  kUserControl,
  kLabel,
  kTextBox,
  kCommandButton,
  kCheckBox,
  kOptionButton,
  kFrame,
  kPictureBox,
  kComboBox,
  kListBox,
  kDriveList,
  kLine,
  kShape,
  kImage,
  kTimer,
  kHScrollBar,
  kVScrollBar,
  kMenu,
  kTabControl,
  kTabStrip,
  kToolbar,
  kImageList,
  kProgressBar,
  kSlider,
  kUpDown,
  kCommonDialog,
  kTreeView,
  kListView,
  kDatePicker,
  kDataSource,
  kFieldEdit,
  kFieldGroup,
  kSageFrame,
  kGoButton,
  kViewList,
  kGrid,
  kPeriodPicker,
  kOptionalFieldGrid,
};

std::string_view KindName(ControlKind kind);
// Left, Top, Width and Height (a line has X1, Y1, X2, Y2 instead).
bool HasGeometry(ControlKind kind);
// A window of its own: hWnd, focus, TabIndex and TabStop.
bool HasWindow(ControlKind kind);

// A control's font: the members of the standard font object. Bold and
// Weight follow each other (Bold is a weight of 700 or more).
struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  bool bold = false, italic = false, underline = false, strikethrough = false;
  std::int16_t weight = 400;
  std::int16_t charset = 0;
  bool operator==(const Font&) const = default;
  // Sets a member by its property name (Name, Size, Bold, Italic,
  // Underline, Strikethrough, Weight, Charset; letter case ignored); raises
  // 438 for another name and 380 for a size or weight that is no positive
  // number.
  void Set(std::string_view property, const Value& value);
};
// Whether a control of the kind has a font (not menus, data sources, common
// dialogs, field groups, lines, scroll bars, images, image lists, progress
// bars, shapes, sliders, timers, toolbars, up-downs), and a heading font
// (the grids and the view list).
bool HasFont(ControlKind kind);
bool HasHeaderFont(ControlKind kind);

// What a user does to a cell (a grid row and column, a tab, a list item).
// What a user does to a grid's cell: kButton presses the cell's button,
// kRightClick is a right-button press on the cell.
// kEdit opens a grid cell's editor as the keyboard does (no DblClick);
// kTypeAcross and kTypeDown type the cell and then open the editor of the
// next cell that takes typing, across (Tab) or down (Enter); kEditAcross and
// kEditDown move so without typing; kRestore gives up an edit (Escape): the
// cell shows its record's value again.
enum class CellAction {
  kClick, kType, kZoom, kDblClick, kButton, kRightClick,
  kEdit, kTypeAcross, kTypeDown, kEditAcross, kEditDown, kRestore
};
// Whether the action puts typed text into the cell.
inline bool CellTyping(CellAction a) {
  return a == CellAction::kType || a == CellAction::kTypeAcross || a == CellAction::kTypeDown;
}

// A grid cell's format as the grid's CellFormat event answers it: colours
// are the screens' colour values, 0x00BBGGRR (red is 0x0000FF).
struct CellFormat {
  bool bold = false;
  std::int32_t fore = 0;         // black
  std::int32_t back = 0xFFFFFF;  // white
  bool operator==(const CellFormat&) const = default;
};

struct Event {
  std::string name;
  std::vector<Value> args;  // by reference: handlers may change them
};
using Handler = std::function<void(Event&)>;

class Form;
class Control;

// An event's handler and listeners found once, to raise it many times (a
// grid's cell events, for every cell drawn) without finding them each time
// or allocating its arguments anew: each Fire runs what Control::Prepare
// found then, as Control::Fire would.
class PreparedEvent {
 public:
  // Whether anything runs: without a handler or listener the arguments come
  // back as they were given.
  bool handled() const { return !run_.empty(); }
  // Raises the event with `args`; answers it as the handlers left it (until
  // the next Fire). The arguments are set in place: their room is kept
  // from one cell to the next.
  template <typename... Args>
  Event& Fire(const Args&... args) {
    event_.args.resize(sizeof...(Args));
    std::size_t at = 0;
    (Set(event_.args[at++], args), ...);
    return Run();
  }

 private:
  friend class Control;
  Event& Run();
  static void Set(Value& to, const std::string& text) { to.SetText(text); }
  template <typename T>
  static void Set(Value& to, const T& value) {
    to = Value(value);
  }
  Control* control_ = nullptr;
  std::vector<Handler> run_;
  Event event_;
};

class Control {
 public:
  // Made by Form::Add; `container` is null for a control placed on the form.
  Control(Form* form, ControlKind kind, std::string name, int index, Control* container);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  // The element's index in its control array; kNoIndex when not in one.
  int index() const { return index_; }
  ControlKind kind() const { return kind_; }
  Form* form() const { return form_; }
  Control* container() const { return container_; }
  // The 32-bit window ID; 0 for a kind without a window.
  std::int32_t window() const { return window_; }

  // Properties by name; an unknown name raises 438. Set of a read-only
  // property (Name, Index, hWnd) raises 383 ("read-only").
  Value Get(std::string_view property) const;
  void Set(std::string_view property, Value value);
  bool Has(std::string_view property) const;
  // Has and Get in one look-up: the property's value as Get answers it, or
  // false (value untouched) when the control has no such property.
  bool TryGet(std::string_view property, Value* value) const;
  // The names this control has, in upper case, sorted.
  std::vector<std::string> PropertyNames() const;

  // Twips; raise 438 on a kind without geometry.
  double Left() const { return Get(props::kLeft).Number(); }
  double Top() const { return Get(props::kTop).Number(); }
  double Width() const { return Get(props::kWidth).Number(); }
  double Height() const { return Get(props::kHeight).Number(); }
  // Move: a negative width or height raises 380 (invalid property value).
  void Move(double left, double top, double width, double height);
  void Move(double left, double top, double width);

  // Own flags and those of every container (and the form's visibility).
  bool EffectiveVisible() const;
  bool EffectiveEnabled() const;
  // Visible, enabled and a tab stop (the tab manager's rule).
  bool CanTakeFocus() const;

  void On(std::string event, Handler handler);
  bool Handles(std::string_view event) const;
  // A further listener of the event, run after the handler with the same
  // (by-reference) arguments: the published wrappers relay events this way
  // without taking the screen's own handler. Answers an ID for Unlisten.
  int Listen(std::string event, Handler listener);
  void Unlisten(int id);
  // Raises the event; answers it with the arguments as the handler left them.
  Event Fire(std::string_view event, std::vector<Value> args = {});
  // The event's handler and listeners as they are now, to raise it many times.
  PreparedEvent Prepare(std::string_view event);

  // The control's font and heading font; null for a kind without one.
  // Setting either on a kind without it raises 438.
  const Font* font() const { return has_font_ ? &font_ : nullptr; }
  const Font* header_font() const { return has_header_font_ ? &header_font_ : nullptr; }
  void SetFont(const Font& font);
  void SetHeaderFont(const Font& font);

  // List items of a combo box, list box, tab strip ...: AddItem, List(i).
  std::vector<std::string>& items() { return items_; }
  const std::vector<std::string>& items() const { return items_; }

  // Input the desktop dispatches, after its checks. Click fires "Click"
  // (a check box toggles Value first, an option button sets it); Type sets
  // the text and fires "Change"; Key fires "KeyDown".
  virtual void Click();
  virtual void Type(std::string_view text);
  virtual void Key(int key_code, int shift);
  // A button of the control (the field edit control's finder, New, zoom);
  // a control without buttons raises 438.
  virtual void Button(std::int32_t kind);
  // A cell of a grid (row and column from 1), a tab (row from 0), an item
  // of a tree or list view (row from 0) or the item a user picks from a
  // combo box or list box (row from 0: ListIndex and Text, then Click); a
  // control without cells raises 438.
  virtual void Cell(CellAction action, int row, int col, std::string_view text);

 protected:
  // Called after a property changed through Set or Move.
  virtual void Changed(std::string_view property_upper);
  // A property the control works out when it is read (it is in the bag for
  // its name only); such a property is read-only. Fills *value when given.
  virtual bool Computed(std::string_view /*property_upper*/, Value* /*value*/) const {
    return false;
  }
  void SetQuietly(std::string_view property, Value value);

 private:
  // Runs one handler; its failure becomes the form's current error.
  void RunHandler(const Handler& handler, Event& e);
  friend class Form;
  friend class PreparedEvent;
  Form* form_;
  ControlKind kind_;
  std::string name_;
  int index_;
  Control* container_;
  std::int32_t window_ = 0;
  // Names stored in upper case and found in any case without a copy: a
  // property or event is looked up for every cell a grid draws.
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::map<std::string, Value, NoCaseLess> properties_;  // upper-case names
  std::map<std::string, Handler, NoCaseLess> handlers_;  // upper-case names
  struct Listener {
    int id;
    std::string event;  // upper case
    Handler handler;
  };
  std::vector<Listener> listeners_;
  int next_listener_ = 1;
  std::vector<std::string> items_;
  bool has_font_ = false, has_header_font_ = false;
  Font font_, header_font_;
};

// The name in upper case (ASCII).
std::string Upper(std::string_view text);

}  // namespace host::ui
