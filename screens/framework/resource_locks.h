// MUFUNC, the resource locks of the screens: a screen holds or tests named
// locks so that two users or two screens do not work on the same thing at
// once (a batch, a bank being posted, posting "QMPOST", clearing "QMCLRE").
//
// Every member takes the resource without the company ID. The session's
// lock manager (host/desktop/lock_manager.h) names it as views do: the
// company ID padded to 6 characters, then the resource. A view's "QMPOST"
// and a screen's are therefore one lock whatever the company ID's length
// (with the company ID simply followed by the resource, a company ID of
// fewer than 6 characters would give the screen and the posting view two
// different locks).
//
// The posting and clearing locks can also be taken through the clearing
// process view QM0092 (PROCESSCMD 14/15 posting, 12/13 clearing), which
// holds them for the screen's session until given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen_services.h"

namespace screens::framework {

inline constexpr char kPostingResource[] = "QMPOST";
inline constexpr char kClearingResource[] = "QMCLRE";

class ResourceLocks {
 public:
  explicit ResourceLocks(const ScreenServices& services) : services_(services) {}

  // Gives one count back: scope 0 what the application holds for the
  // company and user, 1 what the company holds, 2 the named resource.
  // Nothing for an empty resource (scope 2). A failure of the call keeps
  // its text as the last lock failure and loads 12400 into the message
  // module's MsgText; a lock that was not held is passed over.
  void ReleaseLock(std::int32_t scope, std::string_view resource);
  // The clearing and posting locks through QM0092: take (lock true) or give
  // back. True when the view's Process answered 0.
  bool ClearLockExclViaView(bool lock);
  bool PostLockExclViaView(bool lock);
  // Exclusive, silent: True when granted, and for an empty resource.
  bool LockResource(std::string_view resource);
  // 1 when granted (a shared request also when another holds the lock),
  // else 0; with `show` the refusal is told (12408 posting, 12409 clearing,
  // 12402 anything else; 12404 when the lock could not be asked for).
  std::int16_t AcquireLock(std::int32_t scope, std::int32_t kind, std::string_view resource,
                           bool show = true);
  void UnlockResource(std::string_view resource);

  std::string LockErrorText;
  std::int32_t LockErrorNumber = 0;

 private:
  void ShowInfo(std::int32_t number, std::string_view argument = {});
  ScreenServices services_;
};

}  // namespace screens::framework
