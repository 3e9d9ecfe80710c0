// The session block of first-generation views (SupportState::session_block)
// and the loaders that fill it from the session services, once, in the
// view's OpenHook; nothing refreshes it afterwards.
//
// Each loader answers 0 or the host's status; a failing loader leaves the
// fields it fills as they were. The loaders read the instance's live
// session: an ended session answers the runtime's kBadHandle.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// The switches of the company's applications: AR, AP, GL, PM and YP at
// version "67A" exactly, UP or CP at "67A" or later; each entry of the list
// sets the switch of the first rule it meets. The YP switch also needs the
// table QMYPMISC in the company database. When the list cannot be read, its
// status comes back through the database hand-back (with the reason posted)
// and no switch is set.
Status AppsInstalledCheck(Instance& in);
// Company ID, name, home currency, multicurrency indicator and default rate
// type from the company profile image (company_profile.h).
Status CompanyProfileLoad(Instance& in);
// Session date, user ID, the security switch and the language.
Status SessionInfoLoad(Instance& in);
// The three loaders in that order; the first non-zero status stops them.
Status SessionBlockLoad(Instance& in);
// The loaders the view's roto ID runs (first_generation.h): all three, the
// application check and the profile, the application check alone, or none.
Status SessionBlockOpen(Instance& in);

}  // namespace qm::framework
