// Closing a screen's data sources on the way out.
#pragma once

#include "host/ui/data_source.h"
#include "shell.h"

namespace screens::framework {

// Closes the form's data source `name` when it is active; one that cannot
// be closed (or is not on the form) is passed over, its error cleared, so
// the others still close.
inline void DeactivateQuietly(ScreenShell& screen, const char* name) {
  try {
    auto& d = static_cast<host::ui::DataSource&>(screen.control().Item(name));
    if (d.active()) d.Set(host::ui::props::kActive, false);
  } catch (const host::ui::UiException&) {
    screen.errors().Clear();
  }
}

}  // namespace screens::framework
