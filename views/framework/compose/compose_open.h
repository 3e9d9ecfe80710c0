// Opening the view of one subview-list entry by roto ID through the runtime,
// and closing it again: what every form of subview slot does underneath.
//
// A plain open loads the library (its handle becomes the pair's library
// handle, owned by the slot), asks its version ("41A" offered; a view that
// does not answer counts as old) and opens it with OpenEx when it is "42A" or
// later or data is given, else with Open. A lazy open loads and opens in one
// call (always OpenEx). An entry with its own-link word opens on a new
// database link of the instance's session. The generated-stub check asks the
// opened view's name (pseudo field 999999998) for "CA-GENSTUB".
//
// Failures: 100 with message 32709 (the roto ID) when the library cannot be
// loaded; the subview's own status when it refuses to open (with 32709,
// 32711 or 32712 for 100, 101 and 102). Nothing stays loaded, open or
// linked after a failure, and *out is left empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

struct OpenedView {
  QmViewHandle pair{0, 0};     // library handle of our own, instance
  bool stub = false;           // the view is a generated stub
  std::uint16_t own_link = 0;  // the link opened for this view alone, or 0
};

// The open flags an instance passes on to its subviews: its own masked with
// 0xF7C0 when it was opened with 0x800, else none.
std::uint32_t InheritedFlags(const Instance& in);

// Opens the entry's view with `flags` plus the entry's open flags.
Status OpenEntry(Instance& in, const SubviewEntry& e, bool lazy, std::uint32_t flags,
                 const void* data, std::size_t length, OpenedView* out);

// Closes the view, releases its library handle and closes its own link.
void CloseEntry(OpenedView& view);

}  // namespace qm::framework
