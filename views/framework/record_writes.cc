// Insert, Update, Delete and DeleteAll.
//
// A record step and what follows it (roll-ups into the parent, event 32 or
// 34) succeed or fail together: the write (record_write.h: into the table
// inside a savepoint, or into the revision cache) is kept when everything
// after it succeeded and undone, together with the roll-up, when anything
// failed. So a failed Insert leaves neither the record nor the parent's total
// changed, where writing the record and undoing only the total would leave
// the two disagreeing.
#include <functional>

#include "framework/operations.h"
#include "framework/routines.h"
#include "instance_access.h"
#include "perview/perview_routines.h"
#include "record_write.h"
#include "revisions/revisions.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kNameInsert = 32735, kNameUpdate = 32736, kNameDelete = 32737;

// The end common to Insert, Update and Delete once the record is written:
// the roll-up into the parent and the event, then either keep everything or
// undo the roll-up and the write.
Status Finish(Instance& in, RecordWrite& write, std::int32_t op, std::int32_t event,
              std::int32_t undo_op, Status s) {
  Own(in).revision.changed = true;
  s = Merge(s, RollupAll(in, op));
  if (!IsError(s)) s = Merge(s, RaiseEvent(in, event, op, 0));
  if (IsError(s)) {
    RollupBack(in, undo_op);
    write.End(false);
    return s;
  }
  return Merge(s, write.End(true));
}

}  // namespace

Status VwInsert(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionInsert, kNameInsert)) return p;
  // The views that compose their children refuse a new record while they
  // are composed, and post them before the record (perview_routines.h).
  if (Status c = InsertChildrenRefused(in)) return c;
  Status s = VwVerify(in, true);
  if (IsError(s)) return s;
  s = Merge(s, InsertChildrenPost(in));
  if (IsError(s)) return s;
  Own(in).positioned = false;
  Own(in).browse.positioned = false;
  Own(in).browse.restart = true;
  RecordWrite write(in);
  if (Status w = write.Insert()) return w;
  s = Finish(in, write, QM_OP_INSERT, kEventRecordWritten, QM_OP_DELETE, s);
  if (IsError(s)) return s;
  Own(in).positioned = Own(in).exists = true;
  Own(in).record_loaded = false;
  RollupSave(in);
  CleanRecord(in);
  return s;
}

Status VwUpdate(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionUpdate, kNameUpdate)) return p;
  Status s = VwVerify(in, false);
  if (IsError(s)) return s;
  RecordWrite write(in);
  if (Status w = write.Update()) return w;
  s = Finish(in, write, QM_OP_UPDATE, kEventRecordWritten, QM_OP_UPDATE, s);
  if (IsError(s)) return s;
  RollupSave(in);
  CleanRecord(in);
  return s;
}

Status VwDelete(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionDelete, kNameDelete)) return p;
  Status s = HandBack(QM_OP_DELETE, in.hooks().pre_delete ? in.hooks().pre_delete(in) : 0);
  if (IsError(s)) return s;
  s = Merge(s, RaiseEvent(in, kEventDeleting, QM_OP_DELETE, 0));
  if (IsError(s)) return s;
  RecordWrite write(in);
  if (Status w = write.Delete()) return w;
  s = Finish(in, write, QM_OP_DELETE, kEventDeleted, QM_OP_INSERT, s);
  if (IsError(s)) return s;
  Own(in).exists = Own(in).verified = Own(in).record_loaded = false;
  CleanRecord(in);
  return s;
}

Status OpInsert(Call& c) {
  Instance& in = c.in();
  return in.hooks().insert != nullptr ? in.hooks().insert(in) : VwInsert(in);
}

Status OpUpdate(Call& c) {
  Instance& in = c.in();
  return in.hooks().update != nullptr ? in.hooks().update(in) : VwUpdate(in);
}

Status OpDelete(Call& c) {
  Instance& in = c.in();
  return in.hooks().remove != nullptr ? in.hooks().remove(in) : VwDelete(in);
}

Status DeleteSet(Instance& in, std::int32_t operation, const std::function<Status()>& remove) {
  RevisionsDiscard(in);
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = Merge(s, RaiseEvent(in, kEventDeleting, operation, 0));
  if (!IsError(s)) s = Merge(s, remove());
  if (!IsError(s)) s = Merge(s, RaiseEvent(in, kEventDeleted, operation, 0));
  s = Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
  Own(in).revision = RevisionState{};
  Own(in).browse.positioned = false;
  Own(in).browse.restart = true;
  Own(in).positioned = Own(in).exists = false;
  CleanRecord(in);
  return s;
}

Status OpDeleteAll(Call& c) {
  Instance& in = c.in();
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  return DeleteSet(in, QM_OP_DELETE_ALL, [&in]() -> Status {
    Status s = 0;
    if (in.hooks().revision_event != nullptr)
      s = in.hooks().revision_event(in, QM_OP_DELETE_ALL);
    if (IsError(s)) return s;
    const Status d = Own(in).table->DeleteAll();
    return DbIsError(d) ? Merge(s, DbFail(in, d)) : s;
  });
}

}  // namespace qm::framework
