/*
 * Translates the screens' lock requests into calls on the session's lock owner and its answers
 * back into the desktop's codes. Resource locks go by a name built from company and resource;
 * application and company locks go by a key within the company. A session without a lock owner, or
 * an unknown scope, gets kLockNotPossible.
 */
#include "host/desktop/lock_manager.h"

#include "host/core/status.h"
#include "host/services/lock_table.h"
#include "host/services/session.h"

namespace host::desktop {

namespace {

constexpr std::size_t kCompanyIdSize = 6;
constexpr std::size_t kNameSize = 20;

int Answer(Status s) {
  if (s == status::kOk) return kLockGranted;
  if (s == status::kLockBusy) return kLockHeldElsewhere;
  return kLockNotPossible;
}

}  // namespace

// The company ID is cut or padded to 6 characters, which leaves 14 for the resource: "ABC" and
// "ORDER" give "ABC", three spaces, "ORDER". Resources alike in their first 14 characters share a
// lock.
std::string ResourceName(std::string_view company_id, std::string_view resource) {
  std::string name(company_id.substr(0, kCompanyIdSize));
  name.resize(kCompanyIdSize, ' ');
  name += resource;
  if (name.size() > kNameSize) name.resize(kNameSize);
  return name;
}

// Scope 1: the company alone; scope 0: the application and the user.
std::string LockManager::ApplicationKey(int scope) const {
  // The empty key makes a company lock the same for every application and user.
  return scope == kLockScopeCompany ? std::string() : application_ + "/" + session_.user_id();
}

int LockManager::Lock(int scope, int kind, std::string_view resource) {
  services::LockOwner* locks = session_.locks();
  if (locks == nullptr) return kLockNotPossible;
  if (scope == kLockScopeResource) {
    const std::string name = ResourceName(session_.company_id(), resource);
    return Answer(kind == kLockExclusive ? locks->Lock(name) : locks->LockShared(name));
  }
  if (scope != kLockScopeApplication && scope != kLockScopeCompany) return kLockNotPossible;
  // Application locks have one kind: a shared request takes them exclusively.
  const int answer = locks->ApplicationLock(session_.company_id(), ApplicationKey(scope), 1);
  return answer == services::kAppLockDone   ? kLockGranted
         : answer == services::kAppLockBusy ? kLockHeldElsewhere
                                            : kLockNotPossible;
}

// Gives 0 when released. For a resource, 1 means it was not held; for the other scopes, 1 covers
// every other answer.
int LockManager::Release(int scope, std::string_view resource) {
  services::LockOwner* locks = session_.locks();
  if (locks == nullptr) return kLockNotPossible;
  if (scope == kLockScopeResource) {
    const Status s = locks->Unlock(ResourceName(session_.company_id(), resource));
    return s == status::kOk ? 0 : s == status::kLockNotHeld ? 1 : kLockNotPossible;
  }
  if (scope != kLockScopeApplication && scope != kLockScopeCompany) return kLockNotPossible;
  const int answer = locks->ApplicationLock(session_.company_id(), ApplicationKey(scope), 0);
  return answer == services::kAppLockDone ? 0 : 1;
}

}  // namespace host::desktop
