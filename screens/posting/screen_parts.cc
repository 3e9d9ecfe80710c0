/*
 * Switches controls on or off, hides menu items, registers a screen's window before its data
 * sources open, and changes the mouse pointer for a scope. A name that is not found is passed over
 * silently, so a misspelt one shows only as a control that did not change. The hourglass keeps a
 * reference to the desktop, which must outlive it.
 */
#include "screen_parts.h"

#include "host/ui/desktop.h"
#include "host/ui/names.h"
#include "posting_screens.h"

namespace screens::posting {

namespace ui = host::ui;

void EnableControl(framework::ScreenShell& screen, std::string_view name, bool on, int index) {
  // Wrappers are keyed by text: element 1 of an array is sought as its name followed by (1).
  const std::string key = index == ui::kNoIndex
                              ? std::string(name)
                              : std::string(name) + "(" + std::to_string(index) + ")";
  if (framework::ACCPACControl* w = screen.UIAppControls().Find(key); w != nullptr) {
    w->SetUIEnabledFlag(on);
  } else if (ui::Control* c = screen.control().Find(name, index); c != nullptr) {
    c->Set(ui::props::kEnabled, on);
  }
}

void HideItems(framework::ScreenShell& screen, std::initializer_list<const char*> items) {
  for (const char* item : items) {
    for (const std::string& name : {std::string(item), "pop" + std::string(item)}) {
      if (framework::ACCPACControl* w = screen.UIAppControls().Find(name); w != nullptr) {
        w->SetUIVisibleFlag(false);
      }
    }
  }
}

void NamedWindowScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), window_name_);
    ScreenShell::OpenDataSources();
  } catch (...) {
    // Closes whatever was opened before the failure, then passes the error on.
    CloseDataSources();
    throw;
  }
}

Hourglass::Hourglass(ui::Desktop& desktop) : desktop_(desktop), before_(desktop.mouse_pointer) {
  desktop_.mouse_pointer = ui::kPointerHourglass;
}

Hourglass::~Hourglass() { desktop_.mouse_pointer = before_; }

}  // namespace screens::posting
