// What the shared routines of a screen reach through: its desktop, its
// session and company link, its message module, its own language library
// and the table of views it opened without a data source (view_access.h).
// ScreenShell::services() answers it for an open screen; the members are
// null before the session opens and after it closes.
#pragma once

#include <memory>

#include "host/desktop/session_manager.h"
#include "host/services/localizer.h"
#include "host/ui/desktop.h"

namespace screens::framework {

class MessageModule;
class ViewTable;
class SharedModule;

struct ScreenServices {
  host::ui::Desktop* desktop = nullptr;
  host::desktop::UiSession* session = nullptr;
  host::desktop::DbLink* company_link = nullptr;
  MessageModule* messages = nullptr;
  std::shared_ptr<const host::services::Localizer> screen_resources;
  ViewTable* views = nullptr;
  // The screen's shared start-up (whether it succeeded); null outside a screen.
  const SharedModule* shared = nullptr;
  // The screen's deliverable ("AccpacQM1200"): chooses per-screen versions.
  const char* deliverable = "";

  // A text of the screen's own library, or `fallback` when it has none.
  std::string ScreenText(std::int32_t number, std::string fallback) const;
};

}  // namespace screens::framework
