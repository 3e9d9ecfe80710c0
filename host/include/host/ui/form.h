// Forms and the user control: containers of controls with a life cycle.
//
// Life cycle events, in order: Initialize (first Load), Load, Activate
// (each Show), QueryUnload (args: cancel by reference, unload mode; mode 0
// the close box, 1 code) and Unload (cancel by reference), either of which
// cancels by setting its cancel argument non-zero, then Terminate when the
// desktop destroys the form. Resize fires when a loaded form's size
// changes. Show with modal runs the desktop's nested loop (desktop.h) until
// the form is hidden or unloaded.
//
// Controls are reached by name, or by name and index for an element of a
// control array: a name that is an array without an index, an index on a
// name that is no array, or an index the array lacks raise 343; an unknown
// name raises 438.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/ui/control.h"
#include "host/ui/error.h"

namespace host::ui {

inline constexpr int kWindowNormal = 0;
inline constexpr int kWindowMinimized = 1;
inline constexpr int kWindowMaximized = 2;

class Desktop;

inline constexpr int kUnloadCloseBox = 0;
inline constexpr int kUnloadCode = 1;

class Form : public Control {
 public:
  // Made by Desktop::NewForm.
  Form(Desktop* desktop, std::string name, ControlKind kind);
  ~Form() override;

  Desktop& desktop() const { return *desktop_; }
  ErrorState& errors() { return errors_; }

  // A control of a standard kind. A second control of the same name needs
  // an index (control array); a name and index taken twice raise 457.
  Control& Add(ControlKind kind, std::string name, int index = kNoIndex,
               Control* container = nullptr);
  // A control of a class of the model (data source, field edit ...): its
  // constructor takes (Form*, name, index, container, args...).
  template <typename C, typename... Args>
  C& Make(std::string name, int index, Control* container, Args&&... args) {
    auto control = std::make_unique<C>(this, std::move(name), index, container,
                                       std::forward<Args>(args)...);
    C& ref = *control;
    Adopt(std::move(control));
    return ref;
  }

  Control& Item(std::string_view name) const;
  Control& Item(std::string_view name, int index) const;
  Control* Find(std::string_view name, int index = kNoIndex) const;
  // Every control in the order added.
  std::vector<Control*> Controls() const;

  bool loaded() const { return loaded_; }
  bool shown() const { return loaded_ && Get(props::kVisible).Bool(); }
  bool modal() const { return modal_; }
  Form* owner() const { return owner_; }

  void Load();
  // Loads, shows and activates; modal: runs the nested loop and returns
  // when the form is hidden or unloaded. Showing a form modally over a
  // modal form that is not its owner's loop is allowed (it stacks).
  void Show(bool modal = false, Form* owner = nullptr);
  void Hide();
  // False when QueryUnload or Unload cancelled.
  bool Unload(int mode = kUnloadCode);

  // The control with the focus on this form, or null.
  Control* active_control() const { return active_; }
  // Moves the focus (LostFocus on the old, GotFocus on the new); a control
  // that cannot take the focus raises 5. `asked`: the user put the focus
  // there (the desktop's input); any other move is the program's own.
  void SetFocus(Control& control, bool asked = false);
  // How many times the program moved the focus itself: a page showing the
  // form moves its own focus when this changes (a refused field taking it
  // back, a screen going on to its next field).
  std::uint64_t focus_moves() const { return focus_moves_; }
  // The next (or previous) control in tab order that can take the focus.
  Control* NextTabStop(Control* from, bool backwards) const;
  // While set, Enter moves to the next control as Tab does.
  bool enter_as_tab = false;
  // The state of the form's host window (the page's window of a screen):
  // kWindowNormal, kWindowMinimized or kWindowMaximized.
  int window_state = 0;
  // The title of the form's host window when the form has no Caption (a
  // screen control: the screen's title).
  std::string window_title;

  // F1 on one of the form's controls (or of a form it owns that takes no
  // help of its own) with the control's help context; null: no help.
  std::function<void(std::int32_t help_context)> on_help;

  // Called by Desktop when it destroys the form: Terminate.
  void Terminate();

 protected:
  void Changed(std::string_view property_upper) override;

 private:
  friend class Control;
  void Adopt(std::unique_ptr<Control> control);
  // The controls of `name` (any case), or null.
  const std::vector<Control*>* Named(std::string_view name) const;

  Desktop* desktop_;
  ErrorState errors_;
  std::vector<std::unique_ptr<Control>> controls_;
  // The controls by upper-cased name, in the order added (an array's
  // elements under its one name): filled as controls are adopted, so a
  // look-up upper-cases the name asked for and nothing else.
  std::unordered_map<std::string, std::vector<Control*>> by_name_;
  bool initialized_ = false;
  bool loaded_ = false;
  bool modal_ = false;
  bool terminated_ = false;
  Form* owner_ = nullptr;
  Control* active_ = nullptr;
  std::uint64_t focus_moves_ = 0;
};

}  // namespace host::ui
