/*
 * Looks for the first application in the company's list whose code matches and reports whether its
 * version satisfies the request; an absent application counts as inactive, not as an error.
 */
#include "host/services/applications.h"

#include "host/services/session.h"
#include "host/core/text.h"

namespace host::services {


Status ApplicationActive(const Session& session, std::string_view code, std::string_view version,
                         VersionMatch match, bool* active) {
  std::vector<Application> applications;
  Status s = session.data().Applications(&applications);
  if (s != status::kOk) return s;
  bool found = false;
  for (const Application& app : applications) {
    if (core::TrimTrailingBlanksAndNuls(app.code) != core::TrimTrailingBlanksAndNuls(code)) continue;
    std::string_view have = core::TrimTrailingBlanksAndNuls(app.version);
    std::string_view want = core::TrimTrailingBlanksAndNuls(version);
    // Versions compare as text, character by character, so "65A" satisfies a request for at least
    // "64B".
    found = match == VersionMatch::kExact ? have == want : have >= want;
    break;
  }
  *active = found;
  return status::kOk;
}

}  // namespace host::services
