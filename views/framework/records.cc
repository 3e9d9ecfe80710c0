// Read, ReadLock, Exists, Dirty, Verify, Unlock and Process.
#include <cstring>

#include "compose/compose_links.h"
#include "framework/browse/browse_walker.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "instance_access.h"
#include "perview/perview_routines.h"
#include "revisions/revisions.h"

namespace qm::framework {
namespace {

using msg::kNameRead;

Status ReadRecord(Instance& in, bool lock) {
  if (Status s = PermissionCheck(in, kPermissionRead, kNameRead)) return s;
  Own(in).browse.restart = true;
  Own(in).browse.positioned = false;
  // The table, or with revisions the pending records over it (the walker
  // reads where fetches read; the record cache keeps no locks).
  RevisionPathOpen(in);
  Status s = WalkerOf(in).Read(Own(in).key, Own(in).blocks[0].current.data(), lock);
  if (s != 0) {
    Own(in).exists = false;
    // Not found is the caller's to report; anything else is the store's failure.
    return s == host::status::kNotFound ? DbHandBack(in, s) : DbFail(in, s);
  }
  Own(in).exists = true;
  if (in.hooks().calc_fields != nullptr)
    s = HandBack(Own(in).request.operation, in.hooks().calc_fields(in));
  if (!RecordLoaded(in, &s)) return s;
  Own(in).browse.reverse = false;
  return s;
}

}  // namespace

bool RecordLoaded(Instance& in, Status* s) {
  // The per-view step of a loaded record (perview_routines.h).
  const Status loaded = PerViewRecordLoaded(in);
  *s = Merge(*s, loaded);
  if (IsError(loaded)) return false;
  for (std::int32_t f : in.def().exposed) *s = Merge(*s, SubviewPushField(in, f));
  RollupSave(in);
  *s = Merge(*s, RaiseEvent(in, kEventRecordLoaded, Own(in).request.operation, 0));
  CleanRecord(in);
  Own(in).verified = false;
  Own(in).positioned = true;
  return true;
}

Status OpRead(Call& c) { return ReadRecord(c.in(), false); }
Status OpReadLock(Call& c) { return ReadRecord(c.in(), true); }

Status OpExists(Call& c) {
  Instance& in = c.in();
  if (c.request.ptr[0] == nullptr) return vs::kBufferSize;
  bool found = false;
  Status s = RecordExists(in, &found);
  if (s == host::status::kNotFound) s = 0;
  if (s != 0) found = false;
  Own(in).exists = found;
  Own(in).browse.restart = true;
  WriteOut(c.request.ptr[0], static_cast<std::int32_t>(found));
  return s != 0 ? DbFail(in, s) : 0;
}

Status OpDirty(Call& c) {
  Instance& in = c.in();
  if (c.request.ptr[0] == nullptr) return vs::kBufferSize;
  std::int32_t dirty = Own(in).dirty ? 1 : 0;
  Status s = 0;
  if (!dirty && in.hooks().dirty_extension != nullptr) s = in.hooks().dirty_extension(in, &dirty);
  return Merge(s, WriteOut(c.request.ptr[0], dirty));
}

Status OpVerify(Call& c) {
  Instance& in = c.in();
  return in.hooks().verify != nullptr ? in.hooks().verify(in) : VwVerify(in, true);
}

Status OpUnlock(Call& c) {
  Instance& in = c.in();
  // With revisions the table's cursor holds the lock of a locked read too.
  return DbFail(in, Own(in).cursor->Unlock());
}

Status OpProcess(Call& c) {
  Instance& in = c.in();
  if (in.hooks().process != nullptr) return in.hooks().process(in);
  return HandBack(QM_OP_PROCESS, 0);
}

}  // namespace qm::framework
