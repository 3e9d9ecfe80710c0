// What the posting screens share beyond the framework: enabling and hiding
// through the controls' wrappers, and the hourglass around a run.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/ui/form.h"
#include "screens/framework/shell.h"

namespace screens::posting {

// Enables or disables a control through its wrapper's UI flag, so the
// template's and the customisation's flags still apply; a control without
// a wrapper gets Enabled directly. `index` names an element of an array.
void EnableControl(framework::ScreenShell& screen, std::string_view name, bool on,
                   int index = host::ui::kNoIndex);
// Hides menu items (and their popup twins when given) of the screen.
void HideItems(framework::ScreenShell& screen, std::initializer_list<const char*> items);

// The hourglass for a scope; the pointer shown before comes back.
class Hourglass {
 public:
  explicit Hourglass(host::ui::Desktop& desktop);
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  host::ui::Desktop& desktop_;
  int before_;
};

}  // namespace screens::posting
