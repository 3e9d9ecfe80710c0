// The stand-alone form of subviews: a view that takes no composition
// partners opens the views it works with itself, one slot for each entry of
// its subview list (numbered from 0; no parent slot, no key links), the
// first time its own code needs them. Slots stay open for the life of the
// instance; the view's Close runs SubviewsClose (and a slot still open when
// the instance is freed is closed then).
//
// Every call on another view goes through the view runtime and the status
// hand-back. Slot numbers outside the subview list do nothing and answer 0.
// A subview opened from an entry with flag 1 gets the instance's
// notification routine: when someone else closes that view, the slot is
// emptied (a lazy slot keeps its handles). Flag 2 opens and closes the
// subview in one runtime call each.
//
// Statuses of an open: 100 with message 32709 (the roto ID) when the library
// cannot be loaded; the subview's own status when it refuses to open (with
// 32709, 32711 or 32712 for 100, 101 and 102). A failed open leaves the
// slot empty and its library and own link released.
//
// These routines carry the names of the template's subview routines
// (compose_routines.h) and live in their own namespace: a view uses one
// form or the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/instance.h"

namespace qm::framework::standalone {

// Opens the slot with the flags the instance passes on (its open flags
// masked with 0xF7C0 when it was opened with 0x800, else none), no data.
Status SubviewEnsureOpen(Instance& in, int slot);
// Opens the slot unless it is open, with `flags` plus the entry's open
// flags; an entry with flag 2 goes to SubviewOpenLazy. A subview of version
// "42A" or later, or one given data, is opened with OpenEx.
Status SubviewOpen(Instance& in, int slot, std::uint32_t flags, const void* data = nullptr,
                   std::size_t length = 0);
// Loads and opens the slot in one runtime call, when it has no view.
Status SubviewOpenLazy(Instance& in, int slot);
// Makes sure the slot is open and gives its pair: 1, or 0 after posting
// message 38235 with the first 24 characters of `name` when it has no view.
int SubviewNeed(Instance& in, int slot, QmViewHandle* out, std::string_view name);
// The slot's pair (empty when it is not open).
QmViewHandle SubviewPair(const Instance& in, int slot);
// True when the slot's view is a generated stub ("CA-GENSTUB").
bool SubviewIsStub(const Instance& in, int slot);

// Closes an open slot: removes our registration, closes the view, releases
// its library and own link. A lazy slot goes to SubviewCloseSlot.
void SubviewClose(Instance& in, int slot);
// Closes and releases a lazy slot in one runtime call.
void SubviewCloseSlot(Instance& in, int slot);
// Closes every slot in order from 0.
void SubviewsClose(Instance& in);

// One subview to compose with its partners: the slot, then up to 11
// partner slots in the order its Compose takes them (-1: an empty pair).
inline constexpr int kMaxPartners = 11;
struct ComposeRow {
  int slot;
  int count;
  std::array<int, kMaxPartners> partners;
};
// Composes the rows' subviews in order: announces each one's partner count
// to the runtime and composes it with its partners' pairs. The first
// non-zero status stops and is answered; the rows composed before stay
// composed.
Status SubviewsCompose(Instance& in, std::span<const ComposeRow> rows);

}  // namespace qm::framework::standalone
