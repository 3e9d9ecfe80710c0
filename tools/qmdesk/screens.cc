// The screens qmdesk lists and opens.
#include "desktop_app.h"

namespace qmdesk {

std::vector<ScreenEntry> BuiltScreens(const host::services::LanguageLibraries&) { return {}; }

}  // namespace qmdesk
