// Post, Cancel and the revision operations of the non-revisioned build
// (revision_ops.cc picks the build): record steps went straight to the
// table, so no record is pending. Post writes a warning to the trace, runs
// the view's revision event hook (-10101: what a view keeps beside its
// records until Post, e.g. a count it holds for its parent) and raises its
// events; Cancel re-initialises the record. RevisionQuery is the same in
// both builds.
#include <cstring>
#include <string>

#include "framework/operations.h"
#include "framework/routines.h"
#include "host/runtime/completion.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

Status FlatPostLevel(Instance& in, const char* name, std::int32_t level) {
  host::runtime::Trace(std::string("WARNING: ") + in.constants().source_name + name +
                           " is no longer supported on non-revisioned views.",
                       Own(in).session_id);
  Status s = RaiseEvent(in, kEventPostStarting, level, 0);
  if (!IsError(s)) s = Merge(s, RevisionEvent(in, QM_OP_REVISION_POST));
  Own(in).revision.changed = false;
  s = Merge(s, IsError(s) ? RaiseEvent(in, kEventRevisionCancelled, level, 1)
                          : RaiseEvent(in, kEventRevisionPosted, level, 0));
  return s;
}

Status FlatCancelLevel(Instance& in, std::int32_t level) {
  Status s = RaiseEvent(in, kEventRevisionCancelled, level, 1);
  if (IsError(s)) return s;
  return Merge(s, RecordInit(in, 8));
}

}  // namespace

Status FlatPost(Call& c) { return FlatPostLevel(c.in(), "Post", 1); }
Status FlatRevisionPost(Call& c) { return FlatPostLevel(c.in(), "RevisionPost", c.request.word3); }
Status FlatCancel(Call& c) { return FlatCancelLevel(c.in(), 1); }
Status FlatRevisionCancel(Call& c) { return FlatCancelLevel(c.in(), c.request.word3); }
Status OpRevisionQuery(Call&) { return vs::kUnsupported; }

// Bit 1: the level holds changes; without revisions, writes since the last
// Post count for level 1.
Status FlatRevisionDirty(Call& c) {
  return WriteOut(c.request.ptr[0],
                  static_cast<std::int32_t>(c.request.word3 <= 1 && Own(c.in()).revision.changed));
}

// No pending records to move or copy.
Status FlatRevisionList(Call&) { return 0; }

}  // namespace qm::framework
