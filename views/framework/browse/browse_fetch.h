// The fetch loop behind Fetch, FetchLock, FilterFetch and FilterDelete, and
// the counting walk behind FilterCount.
//
// A browse (BrowseState) walks one key range of the current key order: the
// leading segments its filter fixes by equality (at least the parent link
// while a parent is linked in primary order), then the bounds of the next
// segment. The first fetch of a browse, and every fetch after Read, Exists,
// Order, Init, a key-field Put or the end of the range (the restart flag),
// starts at the start of that range in the browse's direction; later
// fetches go on from the record the walk stands on. Each candidate gets
// CalcFieldsHook and is tested against the filter; the first match becomes
// the current record.
//
// Records come from the instance's walker (browse_walker.h). When the walk
// lost its position (122), it goes on after the record the instance was on,
// re-reading it by key; when that record is gone, from the start of the
// range past the records up to its key.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

// Fetch mode word.
inline constexpr int kFetchLock = 1;      // lock the record fetched
inline constexpr int kFetchReverse = 2;   // the browse starts its range afresh
// Filtered: without kFetchReverse, skip a candidate whose key 0 is that of
// the record the instance stood on before the fetch.
inline constexpr int kFetchFiltered = 4;

// One fetch over `b` (the instance's browse, or a filter operation's own).
// A match: the record is fetched (exists, positioned, clean, not verified),
// slot 1's linked fields and the roll-up values are updated, event 31 is
// raised with the running operation, and the merged status is answered.
// Anything else leaves the record and the table position as they were
// before the fetch (the record cleaned) and answers: 121 at the end of the
// range (the browse restarts at the next fetch), a store failure, a
// CalcFieldsHook error, or a filter error.
Status FetchLoop(Instance& in, BrowseState& b, int mode);

// Counts the records of `b`'s range that match its filter by walking them
// (for filters that name computed fields). The record, its state and the
// table position are as before; no event is raised. 0, or what ended the
// walk (a store failure, a CalcFieldsHook error, a filter error).
Status CountByWalk(Instance& in, BrowseState& b, std::int64_t* count);

}  // namespace qm::framework
