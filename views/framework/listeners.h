// Listener snapshots and the three notifications the dispatcher runs around
// the outermost request on an instance that has listeners.
//
// The snapshot copies the record images (value snapshot, for the operations
// that change values) and the attribute words, and clears the change marks.
// After the handler, the notifications compare against it: event 0 for each
// exposed field whose bytes changed (fields with attribute 0x200 are
// skipped), event 2 for each exposed field whose attribute word changed
// (bit 1 ignored), and, when the view flagged fields, event 2 or 1 per mark.
// Each listener result is merged into the operation's status.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

void TakeSnapshot(Instance& in, bool values);
Status NotifyAfter(Instance& in, bool values, Status status);

}  // namespace qm::framework
