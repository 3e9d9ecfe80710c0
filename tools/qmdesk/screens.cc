// The screens qmdesk lists and opens.
#include "desktop_app.h"
#include "options_screen.h"

namespace qmdesk {

std::vector<ScreenEntry> BuiltScreens(const host::services::LanguageLibraries& libraries) {
  const host::services::LanguageLibraries* l = &libraries;
  return {
      {"QM4100", "Q/M Options",
       [l](host::ui::Desktop& desktop) { return screens::setup::MakeOptionsScreen(desktop, *l); }},
  };
}

}  // namespace qmdesk
