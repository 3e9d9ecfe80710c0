// The pieces the composition sources share (compose*.cc): slot entries and
// kinds, the notification routine's registration, the parent link and slot
// 1's key-link map. Not for view code: hooks use compose_routines.h.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// The subview-list entry of a slot, or null when the list has none.
const SubviewEntry* EntryOf(const Instance& in, int slot);
// The compose kind of a slot (-1 none; 0 parent; 1 to 3 per-view compose
// routines; 3 to 5 open lazily with entry flag 2).
int SlotKind(const Instance& in, int slot);
// True when the slot is opened in one load-and-open call and closed after use.
bool SlotLazy(const Instance& in, int slot);

// Registers the instance's notification routine with the slot's view when
// the slot's entry asks for it (flag 1); 0, or the view's refusal (the slot
// is then not marked registered). Unregister removes it again when it was
// registered; it never fails (a partner that is gone has dropped it).
Status Register(Instance& in, int slot);
void Unregister(Instance& in, int slot);

// Links the parent in slot 0 (Compose kind 0); `pair` may be empty. On
// failure slot 0 is left empty and nothing stays registered.
Status ComposeParent(Instance& in, QmViewHandle pair);
// Forgets the parent: unregisters, empties slot 0, drops the roll-up buffer.
void ParentUnlink(Instance& in);

// Slot 1 just opened: order its view by the entry's key, match that key's
// segments with our link keys and record the linked fields. 1000 with
// message 32715 when the segment counts differ.
Status MapKeyLinks(Instance& in);

}  // namespace qm::framework
