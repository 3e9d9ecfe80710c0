/*
 * Keeps the pending revisions of one cascaded subview in step with the row steps of the instance's
 * own view. Insert and update post them before the row is written; row load, key change and record
 * initialisation cancel them. These paths meet in CascadeRevision, which picks the slot and sends
 * the operation. Record initialisation also leaves a one-shot flag that SbRowLoaded consumes.
 */
#include "framework/forms/single_block.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "compose/compose_links.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "host/runtime/subview_calls.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// What the form keeps of an instance: its record initialisation has sent
// the cascaded subview's RevisionCancel, so the row-loaded step that follows
// in the same initialisation sends nothing again.
struct SingleBlockState {
  bool cascade_cancelled = false;
};

}  // namespace

int CascadeSlot(const Instance& in) {
  return TraitsOf(in).cascade_slot_zero ? 0 : 1;
}

Status CascadeRevision(Instance& in, std::int32_t operation, std::int32_t level) {
  const int slot = CascadeSlot(in);
  const auto& list = in.def().subviews;
  if (static_cast<std::size_t>(slot) >= list.size() || list[slot].roto_id == nullptr ||
      list[slot].roto_id[0] == '\0')
    return 0;
  if (slot == 0) {
    // The composed detail: only once it was composed.
    if (Own(in).slots[0].pair.instance == 0) return 0;
  } else if (Status s = SubviewEnsureOpen(in, slot); IsError(s)) {
    return s;
  }
  // Read after the open step, which may have just filled the slot.
  const QmViewHandle view = Own(in).slots[slot].pair;
  // An operation other than QM_OP_REVISION_POST goes out as a cancel.
  const Status s = operation == QM_OP_REVISION_POST ? SvRevisionPost(view, level)
                                                    : SvRevisionCancel(view, level);
  return HandBack(operation, s);
}

Status SbInsert(Instance& in) {
  const Status s = CascadeRevision(in, QM_OP_REVISION_POST, kRevisionLevelRow);
  // A non-error status from the post lets the write run and is merged into its answer.
  return IsError(s) ? s : Merge(s, VwInsert(in));
}

Status SbUpdate(Instance& in) {
  const Status s = CascadeRevision(in, QM_OP_REVISION_POST, kRevisionLevelRow);
  return IsError(s) ? s : Merge(s, VwUpdate(in));
}

Status SbRowLoaded(Instance& in) {
  // The initialisation that runs this step has already cancelled below.
  if (std::exchange(FormStateOf<SingleBlockState>(in).cascade_cancelled, false)) return 0;
  return CascadeRevision(in, QM_OP_REVISION_CANCEL, kRevisionLevelRow);
}

// Answers 0 unless the field links to a parent that is in place, key 0 is in use and the view has
// revision levels; other changes leave the subview's pending revisions alone.
Status SbKeyChanged(Instance& in, std::int32_t field) {
  // The template's parent-link step ran for the same condition.
  if (!IsParentLinkField(in, field) || !ParentLinked(in) || Own(in).key != 0 ||
      RevisionLevels(in) == 0)
    return 0;
  return CascadeRevision(in, QM_OP_REVISION_CANCEL, kRevisionLevelKey);
}

Status SbRecordInitSteps(Instance& in, Status (*own_init)(Instance&), FieldChangedFn changed,
                         int from_parent) {
  SingleBlockState& state = FormStateOf<SingleBlockState>(in);
  // Cleared first, so an initialisation that fails before its cancel cannot make a later
  // SbRowLoaded skip its own.
  state.cascade_cancelled = false;
  Status s = own_init != nullptr ? own_init(in) : 0;
  if (IsError(s)) return s;
  s = Merge(s, CascadeRevision(in, QM_OP_REVISION_CANCEL, kRevisionLevelRow));
  if (IsError(s)) return s;
  state.cascade_cancelled = true;
  const auto& keys = in.def().keys;
  if (changed == nullptr || keys.empty()) return s;
  const auto& key0 = keys[0].fields;
  // Runs the key 0 fields from last to first, down to `from_parent`: with four fields and
  // from_parent 1, positions 3, 2 and 1 run and position 0 is left out. A negative from_parent
  // counts as 0.
  for (auto i = static_cast<int>(key0.size()) - 1; i >= std::max(from_parent, 0) && !IsError(s);
       --i) {
    const std::int32_t field = key0[i];
    if (!FieldDefined(in.def(), field)) continue;
    s = Merge(s, HandBack(QM_OP_PUT, changed(in, field, in.FieldPtr(field),
                                             FieldOf(in.def(), field).size)));
  }
  return s;
}

}  // namespace qm::framework
