// The record cache behind revisions: one view instance's pending inserts,
// updates and deletes of one table, held until Post writes them in one
// transaction or Cancel discards them.
//
// Levels. A cache has one level or two. Level 1 is the outer one, written
// to the table by Post(1); level 2 sits on top of it and is merged into
// level 1 by Post(2) (RevisionPost with level 2). Insert, Update and Delete
// always change the innermost level. Reads see the innermost level over the
// lower one over the table: a pending record replaces or hides the stored
// record with the same key 0 values, a pending delete hides it.
//
// Identity. Records are identified by their key 0 values, so key 0 must be
// unique (Open refuses a table whose key 0 allows duplicates). Update and
// Delete act on the visible record with the same key 0 values as the record
// given; key 0 values cannot be changed by an Update.
//
// Order. Reads and walks merge the pending records with the table's rows in
// the order of the key asked for, as the table orders them
// (Table::CompareKeys). Records that tie on a key that allows duplicates
// come stored records first (in the table's own order), then pending ones in
// the order in which their pending change was first made.
//
// Walks follow Cursor (cursor.h): Read, First and Last position the walk,
// Next and Previous move from the position, First and Last with `fixed`
// segments start at the first (last) record whose first `fixed` segments
// equal those of *record, and without a filter Next and Previous then run
// on through the whole key order. SetFilter is the server-filter mode: the
// table's rows are selected in SQL (Filter::ToSql) and pending records by
// the same filter on the record (Filter::Match), and the segments that
// First or Last fixed hold for the whole walk. Insert and Update make the
// record they wrote the position; Delete leaves the position where the
// record was, so a walk goes on from there.
//
// Post(1) writes level 1 in one transaction (a savepoint when the caller
// already has one open): deletes, then updates, then inserts, each in key 0
// order, so that a pending delete frees a unique key before a pending insert
// takes it. After each record written the `flushed` callback gets the action
// (kInsert, kUpdate, kDelete) and the record; an error it answers stops the
// post. On success, and on any failure after the transaction began, both
// levels are discarded (the view reports a failed post and starts again
// from the table); on failure the transaction is rolled back, so nothing of
// the post stays in the table. A transaction that cannot begin (another
// connection keeps writing) leaves the pending records as they were. A record that another session changed in
// the meantime makes the post fail: an update or delete of a record that is
// no longer there answers 119, an insert of a key that is now stored 30030,
// a record another session has locked 30010, and an update or delete of a
// stored record whose row is no longer the one it started from
// kRecordChanged (30031, "... was changed by another user since it was
// read"), so that the other session's change is not overwritten.
//
// Lost updates. The first Update or Delete of a stored record (in any level)
// starts from the table's row as a read or walk of this cache last landed
// on it (Read, First, Last, Next, Previous: the row the caller saw), or, when
// the cache has not landed on it since it last posted, from the row as the
// table holds it at the change. Peek, Exists and later changes of the same
// record keep that starting row.
//
// Statuses: 0; status::kNotFound (119) from Read; status::kEndOfFetch (121)
// when First or Last find nothing or a walk runs past its end;
// status::kCursorLost (122) from Next and Previous without a position and
// from Update and Delete when no visible record has the key 0 values;
// kDuplicateKey (30030) when Insert or Update would repeat a unique key
// among the visible records; kInvalidValue or kOverflow for a record no
// table could store (checked at Insert and Update, so that Post cannot fail
// on it) or for a key or segment count the table does not have; the
// database's statuses for its own failures. Every failure is described in
// the database's last_error(). Apart from Post and RevisionList (see
// there), a call that fails changes no pending record, leaves the caller's
// buffer as it was and keeps the walk's position.
//
// Ownership and threads: the cache reads through the table's database
// connection and belongs to the thread that uses that connection. The table
// must outlive the cache. Other connections see nothing of a pending change
// before Post commits it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/core/status.h"
#include "host/db/filter.h"
#include "host/db/table.h"

namespace host::db {

// What a Post did with one pending record.
enum class CacheAction : int { kInsert = 1, kUpdate = 2, kDelete = 3 };

class RecordCache {
 public:
  // Called by Post after each record written: the action and the record
  // written (for a delete, the record as the table held it). An error
  // status (positive, not 10) stops the post; warnings are merged into
  // Post's answer.
  using Flushed = std::function<Status(CacheAction action, const std::uint8_t* record)>;
  // Called by RevisionList after each record it placed under the new key.
  using Listed = std::function<Status(const std::uint8_t* record)>;

  // A cache of `levels` levels (1 or 2) over `table`. kInvalidValue when
  // the level count is neither, or key 0 of the table allows duplicates.
  static Status Open(Table& table, int levels, std::unique_ptr<RecordCache>* out);

  ~RecordCache();
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  Table& table() const;
  int levels() const;

  // ---- Reading the merged records (see the walk rules above). ----
  // The first visible record whose key `key` values are those of *record.
  Status Read(int key, std::uint8_t* record);
  // Whether there is one; moves nothing.
  Status Exists(int key, const std::uint8_t* record, bool* found);
  // The visible record with *record's key 0 values, into *record: moves
  // nothing and does not count as a read of the record (see Lost updates).
  Status Peek(std::uint8_t* record);
  Status First(int key, int fixed, std::uint8_t* record);
  Status Last(int key, int fixed, std::uint8_t* record);
  // First and Last for a caller that ends the walk at the first record
  // past the range: without a filter too, Next and Previous then keep to
  // the records whose first `fixed` segments equal those of the start and
  // answer kEndOfFetch after the last of them, so no record past the range
  // is read. Insert or Update of a record outside the range makes the walk
  // run on through the whole key order from it, as after First.
  Status FirstInRange(int key, int fixed, std::uint8_t* record);
  Status LastInRange(int key, int fixed, std::uint8_t* record);
  // First and Last whose segment after the `fixed` ones also starts at the
  // value *record holds there (at or past it in the direction), found by one
  // seek: the rows before the bound are never read. The walk then runs on
  // as after First. kInvalidValue when no segment follows the fixed ones.
  Status FirstFromBound(int key, int fixed, std::uint8_t* record);
  Status LastFromBound(int key, int fixed, std::uint8_t* record);
  Status Next(std::uint8_t* record);
  Status Previous(std::uint8_t* record);
  // Server-filter mode; an empty filter ends it. kInvalidValue when the
  // filter names a field that is not stored (nothing changes then).
  Status SetFilter(const Filter& filter);
  // Rows read from the table per query in this mode; 0: growing blocks.
  void SetReadAhead(int records);

  // ---- Pending changes, made in the innermost level. ----
  Status Insert(const std::uint8_t* record);
  Status Update(const std::uint8_t* record);
  Status Delete(const std::uint8_t* record);

  // ---- Levels. ----
  // Level 1: write level 1 to the table (above). Level 2 of a two-level
  // cache: merge it into level 1. Any other level: 0, nothing done.
  Status Post(int level, const Flushed& flushed = nullptr);
  // Discards level `level` and every level above it (level 1 or less: all).
  void Cancel(int level);
  // Whether level `level` holds pending changes; a level beyond the cache's
  // levels asks the innermost one, a level below 1 the outer one.
  bool Dirty(int level) const;
  // Where the pending records stand: a number that every Insert, Update,
  // Delete, Post, Cancel and RevisionList called since moved on (numbers
  // are unique in the process, so two caches never share one but 0, which
  // means no change ever). An equal number later: no pending record was
  // added, changed, dropped or written since.
  std::uint64_t changes() const;

  // Moves (or copies) every visible pending record whose first `segments`
  // key 0 segments equal those of *old_key under the new values of those
  // segments, taken from *new_key, in key 0 order: the record with the new
  // key values is inserted in the innermost level and, when moving, the old
  // one deleted there; `listed` runs after each. Only pending records take
  // part; stored records stay where they are. A failure stops the walk: the
  // records placed before stay placed, the failing one is left as it was.
  // kInvalidValue when `segments` is not 1 to the number of key 0 segments.
  Status RevisionList(int segments, const std::uint8_t* old_key, const std::uint8_t* new_key,
                      bool copy, const Listed& listed = nullptr);

  // Numbers a new line: the last segment of key 0 of *record becomes the
  // value of that field in the last visible record (pending ones included)
  // whose other key 0 segments equal those of *record, plus `step`; the
  // field's blank value plus `step` when there is none. Texts count as
  // digits over the whole field ("0000000400" + 200 = "0000000600").
  // kOverflow when the result does not fit the field, kInvalidValue for a
  // field type that does not count (dates, times, booleans) or a text that
  // is not digits. Nothing changes on failure; the walk does not move.
  Status NextLineNumber(std::uint8_t* record, std::int64_t step);

  struct State;  // defined inside host_db only

 private:
  explicit RecordCache(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host::db
