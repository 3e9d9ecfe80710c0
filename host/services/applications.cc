#include "host/services/applications.h"

#include "host/services/session.h"
#include "key_text.h"

namespace host::services {

using internal::TrimKey;

Status ApplicationActive(const Session& session, std::string_view code, std::string_view version,
                         VersionMatch match, bool* active) {
  std::vector<Application> applications;
  Status s = session.data().Applications(&applications);
  if (s != status::kOk) return s;
  bool found = false;
  for (const Application& app : applications) {
    if (TrimKey(app.code) != TrimKey(code)) continue;
    std::string_view have = TrimKey(app.version);
    std::string_view want = TrimKey(version);
    found = match == VersionMatch::kExact ? have == want : have >= want;
    break;
  }
  *active = found;
  return status::kOk;
}

}  // namespace host::services
