// The single-block table form: routines for table views whose record is the
// stored block alone (no computed block, no roll-ups).
//
// A single-block library puts these into its hooks:
// - ShortPutFieldChanged<Own> as field_changed: the short Put. The view's own
//   field-changed routine `Own` runs once when a Put stored a different value
//   and not at all when the value put equals the one held (the template runs
//   it for every accepted value). Refusals, conversion and validation are the
//   template Put's.
// - SbInsert and SbUpdate as insert and update: RevisionPost (level 3) goes
//   to the cascaded subview first; its failing status is the answer and no
//   row is written. Then the template's write.
// - SbRowLoaded as calc_fields: the form runs no computed-field step; that
//   point of Read, of each fetched row and of record initialisation (after
//   RecordInitHook) passes RevisionCancel (level 3) to the cascaded subview,
//   so pending revisions below never outlive the row they belong to.
// The cascaded subview is slot 1 of the subview list (slot 0, the composed
// detail, in the views of CascadeSlotZeroViews); a view whose slot has no
// entry, or an empty roto ID, skips the step. The subview is opened on first
// use as any slot (compose_routines.h); a subview that cannot be opened
// answers its open status. Statuses of the subview come back through the
// host's hand-back under the operation sent.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

inline constexpr std::int32_t kRevisionLevelRow = 3;  // around row steps
inline constexpr std::int32_t kRevisionLevelKey = 2;  // on a key change

// The cascaded subview's slot of the instance's view: 0 or 1.
int CascadeSlot(const Instance& in);
// Sends RevisionPost or RevisionCancel (`operation`) with `level` to the
// cascaded subview; 0 without one.
Status CascadeRevision(Instance& in, std::int32_t operation, std::int32_t level);

Status SbInsert(Instance& in);
Status SbUpdate(Instance& in);
Status SbRowLoaded(Instance& in);

template <Status (*Own)(Instance&, std::int32_t, const std::uint8_t*, std::int32_t)>
Status ShortPutFieldChanged(Instance& in, std::int32_t field, const std::uint8_t* value,
                            std::int32_t size) {
  return in.request.changed ? Own(in, field, value, size) : 0;
}

}  // namespace qm::framework
