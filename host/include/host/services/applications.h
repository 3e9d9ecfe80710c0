// The applications active for the session's company, with their versions.
//
// Views switch parts of their work on and off by what is installed: G/L,
// A/P, A/R and job cost count at version "67A" exactly, payroll (UP or CP) at
// "67A" or later. Versions compare as their 3-character texts
// ("67A" < "68A" < "70A").
#pragma once

#include <string_view>
#include <vector>

#include "host/core/status.h"
#include "host/services/company_data.h"

namespace host::services {

class Session;

inline constexpr std::string_view kDataVersion = "67A";

enum class VersionMatch { kExact, kAtLeast };

// Whether the company has the application at the version. An application
// that is not installed is simply not active; the store's status on failure
// (*active untouched).
Status ApplicationActive(const Session& session, std::string_view code, std::string_view version,
                         VersionMatch match, bool* active);

}  // namespace host::services
