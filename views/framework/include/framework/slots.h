// What a view's own code takes from its instance beside its record: the
// views open on its slots and the pending status.
//
// A view opens the views it works with in two forms, each numbering its
// own slots: composed slots (Compose, compose_routines.h; ComposedPair) and
// stand-alone slots, one per subview-list entry (standalone_slots.h;
// standalone::SubviewPair, SlotView). Some views use both, so a slot number
// always goes with its form.
//
// A view named in a subview list may belong to a later part of the system
// that no library serves yet. SlotView answers false for such a view
// without opening anything or posting a message, so that the caller can
// answer as if the view held no records; a served view that refuses to open
// answers false after the open has posted its own message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "framework/status_rules.h"
#include "host/runtime/request.h"

namespace qm::framework {

// The status the hooks want reported after them (merged into the
// operation's status when the request ends).
inline Status& PendingOf(Instance& in) { return in.request.pending; }

// True when a view library serves the roto ID in this process.
bool ViewServed(std::string_view roto_id);
// Opens stand-alone slot `slot` when needed and gives its pair; false when
// the slot's view is not served or cannot be opened.
bool SlotView(Instance& in, int slot, QmViewHandle* out);
// The pair of stand-alone slot `slot` when it is open; false (opening
// nothing) when it is not.
bool OpenSlotView(const Instance& in, int slot, QmViewHandle* out);

// The CloseHook of a view with stand-alone slots: closes its slots, then
// the template's Close (which frees the instance).
Status CloseWithSlots(Instance& in);

// What a view that holds its deletes until Post does at its revision event
// with the rows that depend on the records it deleted (their keys in
// *held): at Post (-10101) runs `at_post` for each key, inside the Post's
// transaction, stopping at the first error; Cancel and the delete-all
// operations forget them; RevisionList keeps them. Answers the first error.
Status HeldDeletesEvent(std::vector<std::string>* held, std::int32_t operation,
                        const std::function<Status(const std::string&)>& at_post);

}  // namespace qm::framework
