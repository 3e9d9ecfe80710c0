// The per-view steps of reading, inserting and initialisation that the
// template's routines run for the views whose traits row carries them
// (view_traits.h), and the key read of a stand-alone subview.
//
// Each step answers 0 and does nothing for a view that does not carry it,
// so the template calls them unconditionally. Calls on other views go
// through the view runtime and the host's status hand-back under the
// operation sent; the first error stops a step and is answered.
#pragma once

#include <string_view>

#include "framework/instance.h"

namespace qm::framework {

// A new record refused because children are composed (InsertChildrenRefused).
inline constexpr Status kChildrenComposed = 1180;

// Cancel (26) on the views in subview slots 0 and 1, each that holds one, in
// slot order (the header views keep their details and header optional
// fields there: their pending changes belong to the record being left).
Status SubviewResetCancel(Instance& in);

// A record was just read or fetched (before its fields go to the linked
// subviews and event 31): marks it loaded and, in the views with
// kReadWithSubviewReset, runs SubviewResetCancel.
Status PerViewRecordLoaded(Instance& in);

// The end of the subview-reset initialisation forms, after event 30:
// SubviewResetCancel, then each segment field of key 0, from the last to the
// first, pushed into the subview field linked to it (hand-back with 9).
Status SubviewResetAfterInit(Instance& in);

// Insert of the views with kInsertWithChildren, whose children are composed
// in slots 1 to 3:
// - InsertChildrenRefused, after the permission check: a new record (none
//   read or fetched since the last initialisation, insert or delete) while
//   a view is present in slot 1, 2 or 3 posts a host error (database error
//   109 of operation 4) and answers 1180; the record is unchanged.
// - InsertChildrenPost, after the verification: Post (25) on each view
//   present in slots 1 to 3, in slot order.
Status InsertChildrenRefused(Instance& in);
Status InsertChildrenPost(Instance& in);

// Compose kind 1 of the child-links form (ComposeForm::kChildLinks), with
// the child's pair already in the slot: the child's key (its
// subview-list entry names the key number) must have more segments than
// our key 0, else message 32723 with the child's roto ID and 102. The
// child's fields of our key-0 segments are asked for their information; for
// slot 1 they become the fields our key segments are pushed into. 0 and
// nothing done for an empty pair or a view of another form.
// ChildLinkRefused tells Compose that this refusal has posted its message.
Status ComposeChildLink(Instance& in, int slot, QmViewHandle pair);
bool ChildLinkRefused(const Instance& in, Status s);

// The subview slots an instance keeps, by its open form (view_traits.h):
// a slot beyond them has no view (it is neither composed nor opened). The
// stand-alone slots of a view with plain subview slots are as many as its
// traits row's `slots` (its subview-list entries).
// A view whose form fixes no count keeps the template's slots.
bool SlotKept(const Instance& in, int slot);
bool StandaloneSlotKept(const Instance& in, int slot);
// The composition slots (of kSlotCount) a library's instances keep.
int CompositionSlotsKept(const ViewLibrary& library);

// True for the views whose Get of pseudo field 999999999 yields no bytes:
// they have no stored record (kGetWithoutStoredBlock).
bool WithoutStoredBlock(const Instance& in);

namespace standalone {

// SubviewKeyRead (the views with kSubviewKeyRead): unless the instance mode
// is 6 (then 0 and nothing is done), opens stand-alone subview slot 2
// (standalone_slots.h), gives its pair in *out, puts `code` blank-padded to
// 12 characters into field 1 of that view without verification and reads
// it; answers the Read's status (the Put's when it fails, 100 when the slot
// has no view).
Status SubviewKeyRead(Instance& in, std::string_view code, QmViewHandle* out);

}  // namespace standalone
}  // namespace qm::framework
