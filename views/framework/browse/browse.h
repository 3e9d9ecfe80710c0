// The browse and order steps that one operation runs inside another:
// FilterSelect is Order and then Browse in one request.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

// Browse: event 12 with the mode value and the text (an error stops before
// anything changes), then a new browse in that direction with `text`
// compiled (null: every record) and bound to the current key order; the
// next fetch starts at the start of its range. `inside` marks the Browse of
// FilterSelect, which keeps the reverse flag; a direct Browse clears it. A
// text that does not compile answers the filter error and leaves a browse
// whose fetches answer that error too.
Status BrowseSet(Instance& in, const char* text, bool ascending, bool inside);

// Order: makes `key` the current key order (keys.cc). 0 at once for the
// current key; 1121 with message 32700 for a key neither the definition
// nor the table has. Otherwise the key segments' attribute bit 8 moves to
// the new key, the browse is bound to it and restarts, and event 11 is
// raised with the key.
Status OrderSet(Instance& in, std::int32_t key);

}  // namespace qm::framework
