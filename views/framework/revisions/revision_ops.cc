// Post, Cancel and RevisionDirty of the revisioned build, and the revision
// steps other operations run (discard, write, parent-link change).
#include <algorithm>

#include "framework/compose/compose_routines.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr int kClearMode = 8;

// Level 1 goes to the table in one transaction; level 2 of the two-level form
// is merged into level 1. A level the instance does not keep (in the
// one-level form every level but 1) is left alone: 0 and no event.
Status PostLevel(Instance& in, std::int32_t level) {
  if (level < 1 || level > std::max(RevisionLevels(in), 1)) return 0;
  Status s = RaiseEvent(in, kEventPostStarting, level, 0);
  // Refused before anything began: the pending records stay.
  if (!IsError(s)) s = Merge(s, TransactionBegin(in));
  if (IsError(s)) return Merge(s, RaiseEvent(in, kEventRevisionCancelled, level, 1));
  if (level == 1)
    s = Merge(s, RevisionsWrite(in, false));
  else
    Own(in).cache->Post(level);
  if (!IsError(s)) {
    Own(in).revision.changed = false;
    s = Merge(s, RevisionEvent(in, QM_OP_REVISION_POST));
  }
  s = Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
  return Merge(s, IsError(s) ? RaiseEvent(in, kEventRevisionCancelled, level, 1)
                             : RaiseEvent(in, kEventRevisionPosted, level, 0));
}

// What a cancel ends with once level `level` is discarded: the revision
// state starts again, the view's revision event for Cancel, event 21 with
// the level and 1, and a new record (mode 8, the parent link kept). An
// error stops.
Status Cancelled(Instance& in, std::int32_t level, Status s) {
  Own(in).revision = RevisionState{};
  s = Merge(s, RevisionEvent(in, QM_OP_REVISION_CANCEL));
  if (!IsError(s)) s = Merge(s, RaiseEvent(in, kEventRevisionCancelled, level, 1));
  if (IsError(s)) return s;
  return Merge(s, RecordInit(in, kClearMode));
}

// Discards level `level` and those above it (level 1 or less: all) and takes
// the parent's key again before the new record.
Status CancelLevel(Instance& in, std::int32_t level) {
  if (Own(in).cache != nullptr) Own(in).cache->Cancel(level);
  const Status s = ParentKeyRead(in);
  return IsError(s) ? s : Cancelled(in, level, s);
}

}  // namespace

Status RevisionEvent(Instance& in, std::int32_t operation) {
  if (in.hooks().revision_event == nullptr) return 0;
  return HandBack(operation, in.hooks().revision_event(in, operation));
}

void RevisionsDiscard(Instance& in) {
  if (Own(in).cache != nullptr) Own(in).cache->Cancel(1);
  Own(in).revision = RevisionState{};
}

Status RevisionsWrite(Instance& in, bool merge_upper) {
  if (Own(in).cache == nullptr) return 0;
  if (merge_upper) Own(in).cache->Post(2);
  bool refused = false;
  const Status s = Own(in).cache->Post(1, [&](host::db::CacheAction action, const std::uint8_t*) {
    const Status e = RaiseEvent(in, kEventRecordPosted, 1, static_cast<std::intptr_t>(action));
    refused = IsError(e);
    return e;
  });
  // A listener's refusal is its own status; the store's failures come with
  // their details.
  return IsError(s) && !refused ? DbFail(in, s) : s;
}

Status RevisionParentLinkChanged(Instance& in) {
  if (Own(in).cache == nullptr) return RecordInit(in, kClearMode);
  // The parent's level: level 2 holds a two-level view's changes for one
  // parent record, level 1 a one-level view's.
  const int level = Own(in).cache->levels();
  Own(in).cache->Cancel(level);
  return Cancelled(in, level, 0);
}

Status OpPost(Call& c) { return LibraryRevisioned(c.library) ? PostLevel(c.in(), 1) : FlatPost(c); }

// RevisionPost (-10101): word 3 level.
Status OpRevisionPost(Call& c) {
  return LibraryRevisioned(c.library) ? PostLevel(c.in(), c.request.word3) : FlatRevisionPost(c);
}

Status OpCancel(Call& c) { return LibraryRevisioned(c.library) ? CancelLevel(c.in(), 1) : FlatCancel(c); }

// RevisionCancel (-10100): word 3 level.
Status OpRevisionCancel(Call& c) {
  return LibraryRevisioned(c.library) ? CancelLevel(c.in(), c.request.word3) : FlatRevisionCancel(c);
}

// RevisionDirty (-10103): word 3 level, word 5 out 32-bit, bit 1 set when
// the level holds pending changes. The one-level form answers for its one
// level whatever level is asked.
Status OpRevisionDirty(Call& c) {
  if (Own(c.in()).cache == nullptr) return FlatRevisionDirty(c);
  return WriteOut(c.request.ptr[0],
                  static_cast<std::int32_t>(RevisionsPending(c.in(), c.request.word3)));
}

}  // namespace qm::framework
