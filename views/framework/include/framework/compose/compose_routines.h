// Composition routines a view's hooks and own code may call: the composed
// parent's key, and the subviews of the view's subview list.
//
// Subviews belong to the instance that opened them. Nothing opens them at
// Open: a slot opens when it is first needed (these routines, the key links
// of slot 1) and stays open until Close, except a slot whose entry has flag
// 2, which opens in one load-and-open call and is closed after use (by the
// verification tail for slot 1, by SubviewClose otherwise). Every call on
// another view goes through the view runtime and the status hand-back.
//
// Statuses: 100 when the subview's library cannot be loaded (message 32709
// with the roto ID); the subview's own status when it refuses to open (with
// 32709, 32711 or 32712 for 100, 101 and 102); 1000 with message 32715 when
// slot 1's key does not match the link map. A failed open leaves the slot
// empty and its library released.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/instance.h"

namespace qm::framework {

// Gets the parent-link key fields from the composed parent into the record
// (Get on the parent per segment), when a parent is linked in primary
// order; 0 and nothing changes otherwise. The first error stops.
Status ParentKeyRead(Instance& in);

// Opens subview slot `slot` (1 to the last) unless it is open. A slot
// without an entry, or an empty roto ID, has no view: 100.
Status SubviewEnsureOpen(Instance& in, int slot);
// Opens the slot if needed and gives its pair: 1, or 0 after posting message
// 38378 with `name` when the slot has no view.
int SubviewNeed(Instance& in, int slot, std::string_view name, QmViewHandle* out);
// Unless the instance mode is 6: opens the slot, puts `code` into field 1 of
// its view (no verification) and reads it; the Read's status. A slot without
// a view answers 100.
Status SubviewKeyRead(Instance& in, int slot, std::string_view code);

// Puts link key `key` of slot `slot` into the subview through the view's
// SubviewKeyPutHook, or VwSubviewKeyPut.
Status SubviewKeyPut(Instance& in, int slot, int key, bool verify);
// The template default: opens the slot and puts each own segment field of
// the link key into the subview field linked to it. Only slot 1 has key
// links: another slot or key answers 1000.
Status VwSubviewKeyPut(Instance& in, int slot, int key, bool verify);
// The common SubviewLoadHook: puts the link key (SubviewKeyPut) and answers
// 1 when the subview's record exists, else 0; a failing step answers 0 with
// its status in the pending status.
int SubviewLoadExists(Instance& in, int slot, int key);

// Closes slot `slot` if it is open (removing our registration first); a
// composed partner is never closed, only unregistered by Close.
void SubviewClose(Instance& in, int slot);

}  // namespace qm::framework
