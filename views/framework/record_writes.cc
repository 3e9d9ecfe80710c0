// Insert, Update, Delete and DeleteAll (non-revisioned build: every step goes
// straight to the table).
//
// A record step and what follows it (roll-ups into the parent, event 32 or
// 34) succeed or fail together: the write runs inside a savepoint that is
// released when everything after it succeeded and rolled back, together with
// the roll-up, when anything failed. So a failed Insert leaves neither the row
// nor the parent's total changed, where writing the row and undoing only the
// total would leave the two disagreeing.
#include <vector>

#include "framework/operations.h"
#include "framework/routines.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kPermissionInsert = 1, kPermissionUpdate = 2, kPermissionDelete = 4;
constexpr std::int32_t kNameInsert = 32735, kNameUpdate = 32736, kNameDelete = 32737;

// The savepoint around one record step.
class WriteScope {
 public:
  explicit WriteScope(Instance& in) : in_(in) {}
  ~WriteScope() {
    if (open_) in_.database->Rollback();
  }
  Status Begin() {
    const Status s = in_.database->Begin();
    open_ = !DbIsError(s);
    return open_ ? 0 : DbFail(in_, s);
  }
  Status End(bool keep) {
    open_ = false;
    const Status s = keep ? in_.database->Commit() : in_.database->Rollback();
    return DbIsError(s) ? DbFail(in_, s) : 0;
  }

 private:
  Instance& in_;
  bool open_ = false;
};

// Makes the cursor stand on the record of the current key, unless the
// record was read and is current: re-read by key with a lock into a scratch
// image, so that the values the caller put stay as they are.
Status Position(Instance& in) {
  if (in.exists && in.positioned) return 0;
  const Status check = in.cursor->Check();
  if (check == 0 || check == 124 || check == host::status::kDbOk) return 0;
  std::vector<std::uint8_t> scratch = in.blocks[0].current;
  const Status s = in.cursor->Read(in.key, scratch.data(), true);
  return s == 0 ? 0 : DbFail(in, s);
}

// A rewrite or delete that lost the cursor re-positions by key once more.
template <typename Step>
Status WithReposition(Instance& in, Step step) {
  Status s = step();
  if (s == host::status::kCursorLost) {
    std::vector<std::uint8_t> scratch = in.blocks[0].current;
    s = in.cursor->Read(in.key, scratch.data(), true);
    if (s == 0) s = step();
  }
  return s == 0 ? 0 : DbFail(in, s);
}

// Steps 5 and 6 common to the three writes: roll-up and event, then either
// keep everything or undo the roll-up and the write.
Status Finish(Instance& in, WriteScope& scope, std::int32_t op, std::int32_t event,
              std::int32_t undo_op, Status s) {
  in.revision.changed = true;
  s = Merge(s, RollupAll(in, op));
  if (!IsError(s)) s = Merge(s, RaiseEvent(in, event, op, 0));
  if (IsError(s)) {
    RollupBack(in, undo_op);
    scope.End(false);
    return s;
  }
  return Merge(s, scope.End(true));
}

}  // namespace

Status VwInsert(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionInsert, kNameInsert)) return p;
  Status s = VwVerify(in, true);
  if (IsError(s)) return s;
  in.positioned = false;
  in.browse.positioned = false;
  in.browse.restart = true;
  WriteScope scope(in);
  if (Status b = scope.Begin()) return b;
  const Status w = in.cursor->Insert(in.blocks[0].current.data());
  if (DbIsError(w)) return DbFail(in, w);
  s = Finish(in, scope, QM_OP_INSERT, 32, QM_OP_DELETE, s);
  if (IsError(s)) return s;
  in.positioned = in.exists = true;
  RollupSave(in);
  CleanRecord(in);
  return s;
}

Status VwUpdate(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionUpdate, kNameUpdate)) return p;
  Status s = VwVerify(in, false);
  if (IsError(s)) return s;
  WriteScope scope(in);
  if (Status b = scope.Begin()) return b;
  if (Status p = Position(in)) return p;
  const std::uint8_t* record = in.blocks[0].current.data();
  if (Status w = WithReposition(in, [&] { return in.cursor->Rewrite(record); })) return w;
  s = Finish(in, scope, QM_OP_UPDATE, 32, QM_OP_UPDATE, s);
  if (IsError(s)) return s;
  RollupSave(in);
  CleanRecord(in);
  return s;
}

Status VwDelete(Instance& in) {
  if (Status p = PermissionCheck(in, kPermissionDelete, kNameDelete)) return p;
  Status s = HandBack(QM_OP_DELETE, in.hooks().pre_delete ? in.hooks().pre_delete(in) : 0);
  if (IsError(s)) return s;
  s = Merge(s, RaiseEvent(in, 33, QM_OP_DELETE, 0));
  if (IsError(s)) return s;
  WriteScope scope(in);
  if (Status b = scope.Begin()) return b;
  if (Status p = Position(in)) return p;
  if (Status w = WithReposition(in, [&] { return in.cursor->Delete(); })) return w;
  s = Finish(in, scope, QM_OP_DELETE, 34, QM_OP_INSERT, s);
  if (IsError(s)) return s;
  in.exists = in.verified = false;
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

Status OpDeleteAll(Call& c) {
  Instance& in = c.in();
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = Merge(s, RaiseEvent(in, 33, QM_OP_DELETE_ALL, 0));
  if (!IsError(s) && in.hooks().revision_event != nullptr)
    s = Merge(s, in.hooks().revision_event(in, QM_OP_DELETE_ALL));
  if (!IsError(s)) {
    const Status d = in.table->DeleteAll();
    s = DbIsError(d) ? Merge(s, DbFail(in, d)) : s;
  }
  if (!IsError(s)) s = Merge(s, RaiseEvent(in, 34, QM_OP_DELETE_ALL, 0));
  s = Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
  in.revision = RevisionState{};
  in.browse.positioned = false;
  in.browse.restart = true;
  in.positioned = in.exists = false;
  CleanRecord(in);
  return s;
}

}  // namespace qm::framework
