// Opening a screen's data sources for its program and closing them on the
// way out.
#pragma once

#include <string>

#include "host/ui/data_source.h"
#include "shell.h"

namespace screens::framework {

// Opens `d` for the screen: the program name `program`, the screen's
// session and company link, then active unless it already is.
inline void OpenSource(ScreenShell& screen, host::ui::DataSource& d, const std::string& program) {
  d.Set(host::ui::props::kProgramName, program);
  d.SetSession(&screen.UISession()->session(), screen.company_link()->handle());
  if (!d.active()) d.Set(host::ui::props::kActive, true);
}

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
