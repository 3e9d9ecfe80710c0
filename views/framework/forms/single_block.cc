#include "framework/forms/single_block.h"

#include <cstring>

#include "framework/compose_routines.h"
#include "framework/forms/form_tables.h"
#include "framework/routines.h"
#include "framework/subview_calls.h"

namespace qm::framework {

int CascadeSlot(const Instance& in) {
  return CascadeSlotZero(in.constants().roto_id) ? 0 : 1;
}

Status CascadeRevision(Instance& in, std::int32_t operation, std::int32_t level) {
  const int slot = CascadeSlot(in);
  const auto& list = in.def().subviews;
  if (static_cast<std::size_t>(slot) >= list.size() || list[slot].roto_id == nullptr ||
      list[slot].roto_id[0] == '\0')
    return 0;
  if (slot == 0) {
    // The composed detail: only once it was composed.
    if (in.slots[0].pair.instance == 0) return 0;
  } else if (Status s = SubviewEnsureOpen(in, slot); IsError(s)) {
    return s;
  }
  const ViewPair view = in.slots[slot].pair;
  const Status s = operation == QM_OP_REVISION_POST ? SvRevisionPost(view, level)
                                                    : SvRevisionCancel(view, level);
  return HandBack(operation, s);
}

Status SbInsert(Instance& in) {
  const Status s = CascadeRevision(in, QM_OP_REVISION_POST, kRevisionLevelRow);
  return IsError(s) ? s : Merge(s, VwInsert(in));
}

Status SbUpdate(Instance& in) {
  const Status s = CascadeRevision(in, QM_OP_REVISION_POST, kRevisionLevelRow);
  return IsError(s) ? s : Merge(s, VwUpdate(in));
}

Status SbRowLoaded(Instance& in) {
  return CascadeRevision(in, QM_OP_REVISION_CANCEL, kRevisionLevelRow);
}

}  // namespace qm::framework
