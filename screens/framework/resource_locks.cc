/*
 * Takes and gives back exclusive use of named resources, by two routes. LockResource and
 * UnlockResource go through AcquireLock and ReleaseLock to the host's lock manager;
 * ClearLockExclViaView and PostLockExclViaView instead have the clearing process view run a lock
 * or unlock command. Each manager lives for one call on the shared session, so a lock is released
 * through another object than the one that took it. A missing session is recorded in LockErrorText
 * and LockErrorNumber, which a later success does not reset.
 */
#include "resource_locks.h"

#include "QMCLRE/layout.h"
#include "field_names.h"
#include "host/desktop/lock_manager.h"
#include "host/services/session.h"
#include "screen_messages.h"
#include "view_access.h"

namespace screens::framework {
namespace QMCLRE = qm::transactions::QMCLRE;

namespace lm = host::desktop;

namespace {

constexpr std::int16_t kCommandLockClearing = 12, kCommandUnlockClearing = 13;
constexpr std::int16_t kCommandLockPosting = 14, kCommandUnlockPosting = 15;

constexpr std::int32_t kReleaseFailed = 12400, kLockedByAnother = 12402, kCouldNotLock = 12404,
                       kLockedForPosting = 12408, kLockedForClearing = 12409;

// The clearing process view with one command run: True when Process
// answered 0. `opened` tells whether the view opened at all.
bool RunClearingCommand(const ScreenServices& services, std::int16_t command, bool* opened) {
  ViewAccess view(services);
  // A refused command is this routine's answer, not a message for the
  // screen: the view's refusal is taken off the session's error list again.
  view.SaveRestoreErrors(true);
  *opened = view.ViewOpen(QMCLRE::kRotoId, "QM") != 0;
  // The chain stops at the first failure, so nothing is put into a view that did not open. Process
  // must also leave a return code of 0, for its own answer alone does not count as success.
  bool done = *opened &&
              view.ViewPut(QM_FIELD(QMCLRE, PROCESSCMD),
                           host::ui::Value(static_cast<std::int32_t>(command))) &&
              view.ViewProcess() && view.xApiViewLastRetCode() == 0;
  if (*opened) view.ViewClose();
  // Only a refused command has its errors taken back; when the view did not open, they stay in the
  // session's list.
  if (*opened && !done) view.SaveRestoreErrors(false);
  return done;
}

}  // namespace

void ResourceLocks::ShowInfo(std::int32_t number, std::string_view argument) {
  if (services_.messages == nullptr) return;
  if (argument.empty())
    services_.messages->ShowInfoMsg("", number);
  else
    services_.messages->ShowInfoMsg("", number, host::ui::Value(std::string(argument)));
}

void ResourceLocks::ReleaseLock(std::int32_t scope, std::string_view resource) {
  // Only the resource scope needs a name; for other scopes an empty one goes on to the manager.
  if (resource.empty() && scope == lm::kLockScopeResource) return;
  if (services_.session == nullptr || !services_.session->IsOpened()) {
    LockErrorText = "No session.";
    LockErrorNumber = 91;
  } else {
    lm::LockManager manager(services_.session->session(), "QM");
    const int answer = manager.Release(scope, resource);
    if (answer != lm::kLockNotPossible) return;  // done, or not held: passed over
    LockErrorText = "The lock could not be released.";
    LockErrorNumber = answer;
  }
  // The message is loaded into MsgText and no box is opened from here; callers learn of the
  // failure from the text and the error fields.
  if (services_.messages != nullptr)
    services_.messages->LoadMsgText(&services_.messages->MsgText, kReleaseFailed, LockErrorText);
}

bool ResourceLocks::ClearLockExclViaView(bool lock) {
  bool opened = false;
  const bool done = RunClearingCommand(
      services_, lock ? kCommandLockClearing : kCommandUnlockClearing, &opened);
  if (!opened) {
    if (services_.messages != nullptr)
      services_.messages->ShowErrorMsg("Error locking QMCLRE resource exclusively.");
    return false;
  }
  // A refused lock is explained to the user, while a refused unlock only answers false.
  if (lock && !done) ShowInfo(kLockedForClearing);
  return done;
}

// Unlike ClearLockExclViaView, a refused lock answers false without a message, so telling the user
// is left to the caller.
bool ResourceLocks::PostLockExclViaView(bool lock) {
  bool opened = false;
  const bool done = RunClearingCommand(
      services_, lock ? kCommandLockPosting : kCommandUnlockPosting, &opened);
  if (!opened && services_.messages != nullptr)
    services_.messages->ShowErrorMsg("Error locking QMPOST resource exclusively.");
  return done;
}

bool ResourceLocks::LockResource(std::string_view resource) {
  if (resource.empty()) return true;
  // Pending window messages run first, so that a lock just given back by
  // another screen of this desktop is seen free.
  if (services_.desktop != nullptr) services_.desktop->DoEvents();
  // With show false, a lock held by another is answered silently; a missing session is still
  // shown.
  return AcquireLock(lm::kLockScopeResource, lm::kLockExclusive, resource, false) == 1;
}

// Answers 1 when the caller may go on and 0 when not.
std::int16_t ResourceLocks::AcquireLock(std::int32_t scope, std::int32_t kind,
                                        std::string_view resource, bool show) {
  if (services_.session == nullptr || !services_.session->IsOpened()) {
    LockErrorText = "No session.";
    LockErrorNumber = 91;
    ShowInfo(kCouldNotLock, LockErrorText);  // whatever show says
    return 0;
  }
  lm::LockManager manager(services_.session->session(), "QM");
  switch (manager.Lock(scope, kind, resource)) {
    case lm::kLockGranted:
      return 1;
    case lm::kLockHeldElsewhere:
      // Another holder stops only an exclusive request; for other kinds the caller may go on.
      if (kind != lm::kLockExclusive) return 1;
      if (show) {
        // The message depends on what is held: in the resource scope kPostingResource gives 12408
        // and kClearingResource 12409; any other name or scope gives 12402.
        ShowInfo(scope == lm::kLockScopeResource && resource == kPostingResource
                     ? kLockedForPosting
                 : scope == lm::kLockScopeResource && resource == kClearingResource
                     ? kLockedForClearing
                     : kLockedByAnother);
      }
      return 0;
    case lm::kLockNotPossible:
      if (show) ShowInfo(kCouldNotLock, LockErrorText);
      return 0;
    default:
      return 0;
  }
}

void ResourceLocks::UnlockResource(std::string_view resource) {
  // Matches LockResource, which answers true for an empty name without locking anything.
  if (resource.empty()) return;
  ReleaseLock(lm::kLockScopeResource, resource);
}

}  // namespace screens::framework
