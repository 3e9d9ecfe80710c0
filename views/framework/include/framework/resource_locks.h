// Named resource locks as views take them: work that must not run twice at
// once in one company (posting, clearing, batch generation and numbering,
// a form location's printing set-up) is kept apart by agreed names.
//
// A name is the company ID (6 characters, blank-padded) followed by the
// caller's name, 20 characters in all; a longer caller name counts with its
// first 14 characters. The host is given the text only as far as the
// caller's name goes, so "ABCDEFQMPOST" taken by a view meets the same name
// taken by a screen. A lock guards nothing by itself: every operation that
// needs the exclusion takes or tests the name first.
//
// Locks are the session's (Session::locks()): re-entrant and counted per
// session, refused at once to another session, freed when the session ends.
// A session opened without a lock file cannot lock: its calls answer
// kHostFailure. A refused lock posts nothing: the routines answer the
// host's status, and the caller reports the refusal with its own status
// (and its own message, where it has one), or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "host/services/lock_table.h"

namespace qm::framework {

inline constexpr int kResourceNameSize = 20;

// The name handed to the host: `company_id` blank-padded to 6 characters,
// then `name` up to its first zero byte, cut at 20 characters in all.
std::string ResourceName(std::string_view company_id, std::string_view name);

// Takes `name` for the instance's session, writing the trace lines
// "Locking Resource: " and the name whatever the outcome. Answers the host's
// status unchanged: 0 granted, kLockBusy held by another session.
Status ResourceLock(Instance& in, std::string_view name);
// Gives one count of `name` back (trace "Unlocking Resource: " and the
// name); kLockNotHeld when the session does not hold it. Inside the
// session's database transaction the name stays held until the transaction
// ends (LockOwner::HoldReleases): what was written under it is final before
// another session takes it.
Status ResourceUnlock(Instance& in, std::string_view name);
// The test pattern: lock and, when granted, release at once (also inside a
// transaction). Answers the lock's status; the name is free again
// afterwards either way.
Status ResourceTest(Instance& in, std::string_view name);

// The markers a batch generation holds while it runs. Each is exactly 14
// characters, so that with the company ID it fills the 20 positions.
struct GenerationMarker {
  std::string_view name;
  Status refused;  // what the caller answers when another session holds it
};
inline constexpr GenerationMarker kMarkerMatchedLines{"QMPLINBTCHGEN ", 9005};
inline constexpr GenerationMarker kMarkerAdjustments{"QMADJBTCHGEN  ", 9007};
inline constexpr GenerationMarker kMarkerReversal{"QMREVBTCHGEN  ", 9006};

// Tests the marker (ResourceTest): 0, or the marker's status when it is held.
Status MarkerTest(Instance& in, const GenerationMarker& marker);
// Takes the marker to hold it for a run: 0 (release it with ResourceUnlock
// on every way out of the run), or the marker's status when it is held.
Status MarkerTake(Instance& in, const GenerationMarker& marker);

// The options counter lock: the company ID followed by "QM_OPTIONS" in a
// 20-byte field of zero bytes, so the name ends in four zero bytes (which
// the host keeps: it differs from the blank-padded "QM_OPTIONS" resource).
std::string OptionsCounterName(std::string_view company_id);

struct OptionsWait {
  // How long and how often the lock is tried; the host's wait is bounded.
  host::services::LockWait lock;
  // Show a meter while waiting (caption 38308, text 38309), refreshed on
  // each refused try; the batch numbering does this.
  bool meter = false;
};

// Advances a counter of the options record under the options counter lock:
// begins a transaction level (so the company's write lock is held before
// the counter's, in the order of a run that writes and then numbers), waits
// for the lock, runs `update` and releases the lock whatever `update`
// answered (inside a transaction: when the transaction ends, so that no
// other session reads the counter before the new value is committed); the
// level is committed after an update that succeeded, else rolled back.
// Answers update's status, or the wait's (kLockTimeout once the bound has
// passed, with the host's error naming "QM_OPTIONS", since no caller knows
// of the bound; kHostFailure) without running `update`.
Status OptionsCounterUpdate(Instance& in, const std::function<Status()>& update,
                            const OptionsWait& wait = {});

}  // namespace qm::framework
