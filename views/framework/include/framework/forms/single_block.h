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
// - ShortPutKeyChange<Own> in place of ShortPutFieldChanged<Own> in the views
//   that pass a key-field change down: when the Put changed a parent-link
//   segment while a parent is linked in key order 0 (the template has then
//   dropped the parent's pending revisions and re-initialised the record
//   with mode 8), RevisionCancel (level 2) goes to the cascaded subview
//   before `Own` runs; without revisions nothing is sent. Its failing status
//   is the Put's answer, `Own` does not run and the template Put puts the
//   record back.
// - SbRecordInit<OwnInit, Changed, FromParent> as record_init: the view's
//   own RecordInitHook `OwnInit` (null: none), then RevisionCancel (level 3)
//   to the cascaded subview, then the view's field-changed routine `Changed`
//   for each key-0 segment after the first `FromParent` (the segments it
//   does not take from its parent), from the last to the first, each with
//   its current value, so that what the view derives from its key follows
//   the initialised key. The first error stops and is answered; the record
//   keeps what was done. The row-loaded step that follows in the same
//   initialisation sends nothing again (SingleBlockState), so a
//   view that puts SbRecordInit into its hooks puts SbRowLoaded as
//   calc_fields too. `Changed` is called directly: the short Put's "only
//   for a changed value" does not apply to initialisation.
// The cascaded subview is slot 1 of the subview list (slot 0, the composed
// detail, in the views of CascadeSlotZeroViews); a view whose slot has no
// entry, or an empty roto ID, skips the step. The subview is opened on first
// use as any slot (compose_routines.h); a subview that cannot be opened
// answers its open status. Statuses of the subview come back through the
// host's hand-back under the operation sent.
#pragma once

#include <cstdint>

#include "framework/instance.h"
#include "framework/status_rules.h"

namespace qm::framework {

inline constexpr std::int32_t kRevisionLevelRow = 3;  // around row steps
inline constexpr std::int32_t kRevisionLevelKey = 2;  // on a key change

// The cascaded subview's slot of the instance's view: 0 or 1.
int CascadeSlot(const Instance& in);
// Sends RevisionPost or RevisionCancel (`operation`) with `level` to the
// cascaded subview; 0 without one.
Status CascadeRevision(Instance& in, std::int32_t operation, std::int32_t level);

using FieldChangedFn = Status (*)(Instance& in, std::int32_t field, const std::uint8_t* value,
                                  std::int32_t size);

// The key-field step of ShortPutKeyChange for a field the Put changed.
Status SbKeyChanged(Instance& in, std::int32_t field);
// The steps of SbRecordInit.
Status SbRecordInitSteps(Instance& in, Status (*own_init)(Instance&), FieldChangedFn changed,
                         int from_parent);

Status SbInsert(Instance& in);
Status SbUpdate(Instance& in);
Status SbRowLoaded(Instance& in);

template <FieldChangedFn Own>
Status ShortPutFieldChanged(Instance& in, std::int32_t field, const std::uint8_t* value,
                            std::int32_t size) {
  return PutChanged(in) ? Own(in, field, value, size) : 0;
}

template <FieldChangedFn Own>
Status ShortPutKeyChange(Instance& in, std::int32_t field, const std::uint8_t* value,
                         std::int32_t size) {
  if (!PutChanged(in)) return 0;
  const Status s = SbKeyChanged(in, field);
  return IsError(s) ? s : Merge(s, Own(in, field, value, size));
}

template <Status (*OwnInit)(Instance&), FieldChangedFn Changed, int FromParent>
Status SbRecordInit(Instance& in) {
  return SbRecordInitSteps(in, OwnInit, Changed, FromParent);
}

// A field-changed rule for views that have none: the short Put alone.
inline Status NoChangeRule(Instance&, std::int32_t, const std::uint8_t*, std::int32_t) {
  return 0;
}

// The short Put without a rule of its own as the view's field_changed:
// marked short and inert (hooks.h), so that a Put keeps for its undo only
// what it can change.
inline void ShortPutWithoutRule(Hooks& h) {
  h.field_changed = h.field_changed_short = h.field_changed_inert =
      ShortPutFieldChanged<NoChangeRule>;
}

// The hooks of a single-block table view whose own behaviour is its record
// defaults: the short Put and `record_init` (null: none).
inline Hooks SingleBlockHooks(Status (*record_init)(Instance&)) {
  Hooks h;
  ShortPutWithoutRule(h);
  h.record_init = record_init;
  return h;
}

}  // namespace qm::framework
