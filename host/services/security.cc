/*
 * Answers whether a session's user holds a right, granting it without asking the company data when
 * application security is off or the user is kAdminUser.
 */
#include "host/services/security.h"

#include "host/services/session.h"

namespace host::services {

Status HasRight(const Session& session, std::string_view resource, bool* granted) {
  if (!session.application_security() || session.user_id() == kAdminUser) {
    *granted = true;
    return status::kOk;
  }
  return session.data().UserRight(session.user_id(), resource, granted);
}

}  // namespace host::services
