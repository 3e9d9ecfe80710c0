// What an instance keeps of its composition beside its slots (Slot in
// instance.h): which partners it registered its notification routine with,
// the database links it opened for subviews, the parent link and the field
// links of subview slot 1, and how far the last roll-up got.
//
// All of it belongs to the instance and is released by CompositionRelease
// (operations.h) at Close and after a failed Open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/definition.h"

namespace qm::framework {

struct SlotLink {
  bool registered = false;   // our notification routine is registered with the slot's view
  std::uint16_t own_link = 0;  // a database link opened for this subview alone, or 0
};

struct Composition {
  std::array<SlotLink, kSlotCount> slots;
  // The parent link is made: a parent is composed in slot 0 and its key was
  // matched against ours (roll-ups, the keep count and IdList depend on it).
  bool parent_linked = false;
  // The parent's field for each segment of our parent link that the parent's
  // key has (at most the parent link's segment count).
  std::vector<std::int32_t> parent_fields;
  // A view without a parent link of its own (the first-generation forms keep
  // none) whose key 0 begins with its parent's whole key, field for field:
  // those fields. Only a browse in key 0 uses them, to walk the parent's
  // records alone; record initialisation and revisions keep nothing.
  std::vector<std::int32_t> header_fields;
  // Per own field number: the field of slot 1's subview that the field links
  // to through a key link, or 0. Filled when slot 1 opens.
  std::vector<std::int32_t> subview_field;
  // Roll-up pairs (by index) that the last RollupAll applied: the undo of a
  // failed record step takes back those and no others.
  std::size_t rollup_done = std::numeric_limits<std::size_t>::max();
};

}  // namespace qm::framework
