// The walk behind Fetch, FetchLock, FilterFetch and the filter operations:
// where records come from, one at a time, in key order.
//
// The fetch loop (browse_fetch.h) knows nothing of tables or caches; it asks
// a BrowseWalker. Without revisions the walker is the instance's table
// cursor (host::db::Cursor); the revisioned build puts a walker over its
// record cache (pending records merged with the table's) into
// Instance::walker, and the fetch loop runs unchanged over it.
//
// The contract is the cursor's (host/db/cursor.h): records are the stored
// layout (the instance's block 0); First and Last position the walk at the
// first (last) record of key `key` whose first `fixed` segments equal those
// of *record; Next and Previous move from the position; Read positions on
// the record with the key values of *record. Statuses: 0; 119 when Read finds
// nothing; 121 when First or Last find nothing or a walk runs past its end;
// 122 when Next or Previous have no position to move from; the store's own
// failures. A failing call leaves *record and the position as they were.
// `lock` asks for a record lock; a walker without locks ignores it.
//
// Server-filter mode: SetServerFilter gives the walk its condition (the
// filter when it names stored fields only, else an empty filter, and the
// same as SQL over the stored columns: the key-range part and the
// stored-field part) and the read-ahead block size. It holds for every later
// First, Last, Next and Previous; the segments First or Last fixed hold for
// the whole walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/instance.h"

namespace qm::framework {

class BrowseWalker {
 public:
  virtual ~BrowseWalker() = default;

  virtual Status Read(int key, std::uint8_t* record, bool lock) = 0;
  virtual Status First(int key, int fixed, std::uint8_t* record, bool lock) = 0;
  virtual Status Last(int key, int fixed, std::uint8_t* record, bool lock) = 0;
  // First and Last whose next segment after the fixed ones also starts at
  // the value the record holds there (the range's bound), as Cursor::First
  // and Last take it. A walker that cannot seek so starts where First and
  // Last do: the range test still holds every candidate to the range.
  virtual Status FirstFromBound(int key, int fixed, std::uint8_t* record, bool lock) {
    return First(key, fixed, record, lock);
  }
  virtual Status LastFromBound(int key, int fixed, std::uint8_t* record, bool lock) {
    return Last(key, fixed, record, lock);
  }
  // First and Last for a fetch that ends at the first record past the
  // range (its fixed segments): Next and Previous may then answer 121 there
  // instead of reading that record. A walker that cannot starts where First
  // and Last do.
  virtual Status FirstInRange(int key, int fixed, std::uint8_t* record, bool lock) {
    return First(key, fixed, record, lock);
  }
  virtual Status LastInRange(int key, int fixed, std::uint8_t* record, bool lock) {
    return Last(key, fixed, record, lock);
  }
  virtual Status Next(std::uint8_t* record, bool lock) = 0;
  virtual Status Previous(std::uint8_t* record, bool lock) = 0;
  virtual Status SetServerFilter(const host::db::Filter& stored, const host::db::SqlClause& where,
                                 int read_ahead) = 0;
  // Whether the records walked are the view's table's (a count may then be
  // the table's count); false for a walker that streams them from
  // elsewhere, whose records only a walk counts.
  virtual bool WalksTable() const { return true; }
  // For a walker that streams its records from elsewhere: the number of
  // records the filter `text` selects, counted where they come from without
  // walking them, in *count (*status the source's status). False when the
  // walker cannot count so (the records are then counted by a walk).
  virtual bool CountWithoutWalk(const std::string& /*text*/, std::int64_t* /*count*/,
                                Status* /*status*/) {
    return false;
  }
};

// The instance's walker: Instance::walker, made over the table cursor the
// first time it is asked for when nothing else was put there.
BrowseWalker& WalkerOf(Instance& in);
// Puts `walker` behind the instance's fetches in place of the table cursor's
// walk: a view whose records are not its table's rows.
inline void UseWalker(Instance& in, std::shared_ptr<BrowseWalker> walker) {
  in.walker = std::move(walker);
}

}  // namespace qm::framework
