// The session's lock manager as screens use it: requests by scope and kind
// on the company's named locks (host/services/lock_table.h), answered with
// the three answers screens test.
//
// Scopes: 0 the application for the company and the signed-on user, 1 the
// whole company, 2 a named resource. Kind 1 is exclusive, any other kind
// shared. Answers: 0 granted, 1 held elsewhere, 2 could not lock (no lock
// file, an I/O failure, an unknown scope).
//
// A resource is named as views name it (ResourceName: the company ID
// blank-padded to 6 characters, then the resource, 20 characters in all),
// so that a screen's "QMPOST" and a view's "QMPOST" are one lock whatever
// the company ID's length. Scopes 0 and 1 live among the application locks,
// where no resource name reaches: scope 1 is the company with an empty
// application, scope 0 the company with the application and the user.
#pragma once

#include <string>
#include <string_view>

namespace host::services {
class Session;
}

namespace host::desktop {

inline constexpr int kLockScopeApplication = 0;
inline constexpr int kLockScopeCompany = 1;
inline constexpr int kLockScopeResource = 2;
inline constexpr int kLockExclusive = 1;

inline constexpr int kLockGranted = 0;
inline constexpr int kLockHeldElsewhere = 1;
inline constexpr int kLockNotPossible = 2;

// The company ID blank-padded (or cut) to 6 characters, then the resource,
// cut at 20 characters in all.
std::string ResourceName(std::string_view company_id, std::string_view resource);

class LockManager {
 public:
  // The session's locks under `application` (e.g. "QM").
  LockManager(services::Session& session, std::string application)
      : session_(session), application_(std::move(application)) {}

  // Takes a lock of the scope; `resource` (scope 2) without the company ID.
  int Lock(int scope, int kind, std::string_view resource);
  // Gives one count back: answers 0 done, 1 not held by this session, 2
  // could not release. Scope 0 and 1 give back what Lock of that scope took.
  int Release(int scope, std::string_view resource);

 private:
  std::string ApplicationKey(int scope) const;
  services::Session& session_;
  std::string application_;
};

}  // namespace host::desktop
