// Inside the record cache: the pending levels, the key-ordered indexes of
// the visible pending records, and the walk that merges them with the table.
//
// A level maps key 0 values to one entry: the record as it is to be (an
// insert or update) or a deletion. `stored` says whether the record existed
// below the level when the level first touched it, which for level 1 means
// in the table: Post inserts an entry that is not stored, rewrites one that
// is, deletes a stored deletion. A deletion of a record that was not stored
// below leaves no entry.
//
// The effective entry of a key is the innermost level's entry for it; the
// visible pending records (effective entries that are not deletions) are
// kept in one ordered set per key, so that reads and walks in any key order
// find their place without sorting. Every change of a level goes through
// Put, Index, Unindex, Hide and Reshow, or Discard, which keep the sets in
// step.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/db/record_cache.h"
#include "host/db/table.h"
#include "table_seek.h"

namespace host::db {

using RecordBytes = std::vector<std::uint8_t>;

// A visible pending record in a key's set, or a position probe: stored
// records (rank 0) sort before pending ones (rank 1) of the same key values.
// A hidden item belongs to a level 1 entry that level 2 shadows: it keeps
// its place for when the entry shows again, and every reader skips it.
struct PendingItem {
  // Changed in place only to an image with the same key values.
  mutable const std::uint8_t* image;
  int rank;
  std::uint64_t seq;
  mutable bool hidden = false;  // not part of the order
};
// A probe that compares only the segments of `def`'s single key (the first
// segments of a table key, see State::PrefixDef).
struct KeyPrefix {
  const std::uint8_t* image;
  const TableDef* def;
};
struct PendingLess {
  using is_transparent = void;
  const Table* table;
  int key;
  bool operator()(const PendingItem& a, const PendingItem& b) const;
  bool operator()(const PendingItem& a, const KeyPrefix& b) const;
  bool operator()(const KeyPrefix& a, const PendingItem& b) const;
};
using PendingSet = std::set<PendingItem, PendingLess>;

struct CacheEntry {
  RecordBytes image;  // for a deletion: the record's key 0 values
  bool deleted = false;
  bool stored = false;
  std::uint64_t seq = 0;  // when the key was first touched: the tie order
  // A stored record first touched by this entry: the table's row as it was
  // read (State::as_read) or, unread, as it was at the change; Post writes
  // only over that same row. Empty when a lower level's entry keeps it.
  RecordBytes original;
  // Where the entry's record sits in each key's pending set (their items
  // point into `image`), while it is the effective, visible entry of its
  // key or a level 1 entry level 2 shadows (its items hidden); else empty.
  // Taken out by these, without a search.
  std::vector<PendingSet::iterator> indexed;
};

// Orders a level by key 0; looks up by a record buffer without copying it.
struct Key0Less {
  using is_transparent = void;
  const Table* table;
  bool operator()(const RecordBytes& a, const RecordBytes& b) const {
    return Less(a.data(), b.data());
  }
  bool operator()(const RecordBytes& a, const std::uint8_t* b) const { return Less(a.data(), b); }
  bool operator()(const std::uint8_t* a, const RecordBytes& b) const { return Less(a, b.data()); }
  bool Less(const std::uint8_t* a, const std::uint8_t* b) const {
    return table->CompareKeys(0, a, b) < 0;
  }
};
using CacheLevel = std::map<RecordBytes, CacheEntry, Key0Less>;

// A level 2 entry and its key's place in level 1, found when level 2 first
// touched the key: a merge or cancel then needs no search in level 1, whose
// size is not bounded by level 2's. While level 2 holds entries, level 1
// changes only when both are dropped or by a merge, which goes in key order
// (an entry it erases sorts after every key that has it as the next one),
// so `below` stays valid until used.
struct UpperEntry {
  CacheEntry entry;
  CacheLevel::iterator below;  // level 1's entry of the key, else the next one
  bool shadows = false;        // level 1 has an entry of the key
};
using UpperLevel = std::map<RecordBytes, UpperEntry, Key0Less>;

// A record the merged walk can land on.
struct CacheCandidate {
  const std::uint8_t* image = nullptr;
  bool pending = false;
  std::int64_t rowid = 0;  // stored records
  std::uint64_t seq = 0;   // pending records
};

// Table rows in walk order, read ahead; `request` says how to read on.
struct TableBlock {
  SeekRequest request;
  RecordBytes values;  // the fixed segments' values
  RecordBytes after;   // where the next read starts
  SeekRows rows;
  std::size_t next = 0;
  bool valid = false;
  std::uint64_t generation = 0;  // the database's write generation at the read
  Database::WriteStamp stamp;    // the table's row writes at the read
  bool adaptive = false;         // blocks grow up to kLargestBlock
};

// Complete reads of a range's table rows (a Fill from the range's start
// that gave fewer rows than it asked for), kept so that a read the kept one
// covers needs no query: the same range again, or a narrower one inside it
// (more leading segments fixed, a look-up by the whole key), in either
// direction for a unique key. The posting run walks an entry's lines twice,
// reads an applied document's rows through three views, and looks the same
// options and accounts up at every entry. The reads are kept per table and
// connection (Database::RowWrites::kept_ranges), for every record cache of
// the table: they hold table rows only, and each cache merges its own
// pending records into them. A kept read answers while this connection holds
// the write lock in the same transaction (`hold`; 0: the slot is empty), so
// nobody else can have written the table, and while none of the
// connection's own row writes of the table since (`stamp`) can have changed
// the range: no insert or delete, no rewrite that moved a row in the walk's
// key, no rewrite of a row the read holds (of any row, for a filtered read).
// A filtered read (the cache's filter as SQL) answers only the cache whose
// filter chose its rows (`owner`, the cache's serial), until it sets
// another filter.
struct KeptRange {
  std::uint64_t hold = 0;
  Database::WriteStamp stamp;
  SeekRequest request;  // its pointers are not kept
  RecordBytes values;
  SeekRows rows;
  std::uint64_t used = 0;
  std::uint64_t owner = 0;  // 0: unfiltered
  int record_length = 0;
};
struct KeptRanges {
  static constexpr int kSlots = 8;
  KeptRange slots[kSlots];
  std::uint64_t clock = 0;
};

struct RecordCache::State {
  State(Table& table, int levels);

  Table* table;
  int levels;
  int record_length;
  TableSeek seek;
  Cursor writer;                    // Post's writes and key 0 look-ups
  CacheLevel level1;
  UpperLevel level2;  // empty with one level
  std::vector<PendingSet> pending;  // per key
  // Per key: a unique secondary key that a write must be checked against
  // (one that holds every key 0 segment never repeats on another record).
  std::vector<bool> guarded_keys;
  // The leading key 0 segments that every guarded key holds as well (0:
  // none, or no guarded key). A record under a prefix of that many
  // segments that the table holds no row of can repeat no stored row's
  // key 0 nor any guarded key (the entry fact).
  int shared_segments = 0;
  std::uint64_t next_seq = 1;
  // RecordCache::changes(): taken from a process-wide count at each change.
  std::uint64_t changes = 0;
  void Changing();
  // Level 1 images a merge replaced, which level 2's next new entries take:
  // a merge frees none, since freeing one reaches into heap memory level 1
  // has left cold (glibc looks at the neighbouring chunks), at a cost that
  // grows with level 1. A few are enough for the usual one-record level 2.
  static constexpr std::size_t kSpareImages = 16;
  std::vector<RecordBytes> spare_images;
  // By key, then number of segments (PrefixDef): made at first use.
  std::vector<std::vector<std::unique_ptr<TableDef>>> prefix_defs;

  // The walk.
  bool filtered = false;
  Filter filter;
  int read_ahead = 0;
  bool positioned = false;
  int key = 0;
  int walk_fixed = 0;
  // walk_fixed holds without a filter: the walk ends with the range that
  // FirstInRange or LastInRange started it in.
  bool range_walk = false;
  CacheCandidate position;  // its image points into position_image
  RecordBytes position_image;
  TableBlock block;
  // What the last search for a line number found of the table: no stored
  // record whose key 0 values but the last equal those of `prefix` sorts
  // after `last` (with `any` false: there is no such stored record at
  // all). It holds while this connection keeps the write lock in the same
  // transaction (`hold`, Database::hold_serial; 0: never) and has written
  // no row of the table since (`stamp`): nobody else can have written one.
  struct LineFact {
    std::uint64_t hold = 0;
    Database::WriteStamp stamp;
    RecordBytes prefix, last;
    bool any = false;
  };
  LineFact line_fact;
  // What the last look under a prefix of shared_segments found: the table
  // holds no row under `prefix` (`empty`), or some. Empty holds as a line
  // fact does (same transaction under the write lock, no row of the table
  // written since); rows found are not looked for again under that prefix.
  struct EntryFact {
    std::uint64_t hold = 0;
    Database::WriteStamp stamp;
    RecordBytes prefix;
    bool empty = false;
  };
  EntryFact entry_fact;
  // Whether the table is known to hold no row under `record`'s prefix of
  // shared_segments; looks once per prefix (and again after a write of the
  // table that found it empty).
  Status KnownEmptyEntry(const std::uint8_t* record, bool* empty);
  // Whether the fact holds now for a record with `record`'s key 0 prefix.
  bool LineFactHolds(const std::uint8_t* record);
  // Whether a stored record with `record`'s key 0 values is known to be
  // missing without asking the table (the line fact rules it out).
  bool KnownUnstored(const std::uint8_t* record);

  // Complete range reads are kept for every cache of the table on this
  // connection (KeptRanges); `serial` tells this cache's filtered ones.
  std::uint64_t serial;
  KeptRanges& Kept();
  // Gives *b (its request set up as Fill sets it, without a position) the
  // rows of a kept read that covers its range; false when none answers.
  bool RecallRange(TableBlock* b);
  // Keeps the rows *b has just read, when they are all the range has.
  void KeepRange(const TableBlock& b);
  // Drops the kept reads this cache's filter chose.
  void ForgetRanges();

  // The table row a read or walk last landed on (empty: none yet, or the
  // cache posted since): what the caller saw of that stored record.
  RecordBytes as_read;

  Database& db() const { return table->database(); }
  const TableDef& def() const { return table->def(); }
  int Segments(int key) const { return static_cast<int>(def().keys[key].segments.size()); }
  // kInvalidValue (described in last_error) unless `key` is a key of the
  // table with at least `fixed` segments.
  Status CheckKey(int key, int fixed);

  // ---- Levels (record_cache.cc). ----
  int Innermost() const { return levels - 1; }
  // The innermost entry for the key 0 values of `record`, or null.
  const CacheEntry* Effective(const std::uint8_t* record) const;
  CacheEntry* Effective(const std::uint8_t* record);
  // The innermost level's own entry, or null.
  CacheEntry* Own(const std::uint8_t* record);
  // Refuses what Insert (`insert`) or Update may not write: a record no
  // table could store, a key 0 that is (not) visible, a unique key taken.
  Status CheckWrite(const std::uint8_t* record, bool insert);
  // The row a first change of the stored record with `record`'s key 0
  // values starts from (CacheEntry::original): left empty when an entry of
  // a lower level has it already.
  Status Original(const std::uint8_t* record, RecordBytes* original);
  // Writes the record into the innermost level and makes it the position;
  // `stored` and `original` for a new entry: whether the record is visible
  // below, and its row as read.
  void Write(const std::uint8_t* record, bool stored, RecordBytes original);
  // Sets (or, with nullopt, removes) the entry of level[index] for the key
  // 0 values of `record`, keeping the pending sets in step.
  void Put(int index, const std::uint8_t* record, std::optional<CacheEntry> entry);
  // Adds (removes) an effective entry to (from) the pending sets; a
  // deletion or null is in none. Index shows the items of an entry that has
  // them hidden.
  void Index(CacheEntry* e);
  void Unindex(CacheEntry* e);
  // Hides the items of a level 1 entry that level 2 now shadows.
  void Hide(CacheEntry* e);
  // Gives level 1's `e` its new `image` (merged from level 2) and shows its
  // hidden items again, pointing at it: in place where the key's values did
  // not change, else put back in order. The image it replaces is kept spare.
  void Reshow(CacheEntry* e, RecordBytes image);
  // Keeps a replaced image for a next entry, up to kSpareImages.
  void KeepSpare(RecordBytes image);
  // Drops both levels and so every pending record.
  void Discard();
  // A definition whose one key is the first `segments` segments of `key`.
  const TableDef& PrefixDef(int key, int segments);

  // ---- Reads (record_cache_walk.cc). ----
  // Starts `b` at the first table rows of a range (after = null) or after
  // a position, in the walk's direction; `bounded`: from the bound `values`
  // holds in the segment after the fixed ones (a part of the range, neither
  // kept nor recalled as one).
  Status Fill(TableBlock* b, int key, bool descending, int fixed, const std::uint8_t* values,
              const CacheCandidate* after, bool use_where, bool bounded = false);
  // True when the block's rows are as the table now stands (the walk's
  // Step reads the table again otherwise).
  bool BlockGood(TableBlock* b);
  // The block's next visible row (null when there is none), reading on as
  // needed; does not take it.
  Status PeekTable(TableBlock* b, const std::uint8_t** row, std::int64_t* rowid);
  // The first visible pending record from `bound` on in the direction
  // (backwards: the ones before `bound`) whose first `fixed` segments equal
  // those of `prefix` and, with `use_filter`, that matches the filter.
  std::optional<CacheCandidate> PeekPending(int key, bool descending, PendingSet::iterator bound,
                                            int fixed, const std::uint8_t* prefix, bool use_filter);
  // Takes the one of the two that comes first in the direction.
  Status Choose(TableBlock* b, int key, bool descending,
                const std::optional<CacheCandidate>& pending, std::optional<CacheCandidate>* out);
  // The first (last) visible record whose first `fixed` segments of `key`
  // equal those of `values` (and, when `bounded`, whose next segment is at
  // or past the value `values` holds there); `b` is left ready to walk on
  // from it.
  Status Find(TableBlock* b, int key, int fixed, bool descending, const std::uint8_t* values,
              bool use_where, std::optional<CacheCandidate>* out, bool bounded = false);
  // The first visible record with all of `record`'s key `key` values; a
  // stored one lies in `b`.
  Status Lookup(TableBlock* b, int key, const std::uint8_t* record,
                std::optional<CacheCandidate>* out);
  Status Step(bool descending, std::uint8_t* record);
  void SetPosition(int key, const CacheCandidate& c);
  // Whether a visible record other than the one with `record`'s key 0
  // values has `record`'s key `key` values.
  Status Taken(int key, const std::uint8_t* record, bool* taken);
  // Whether a record with `record`'s key 0 values is visible. `inserting`:
  // for an insert, which most often comes after the last line of its
  // parent, inside a write transaction a stored record is looked for among
  // the last ones under its line prefix, which leaves the line fact.
  Status Visible(const std::uint8_t* record, bool* visible, bool inserting = false);
  // Whether a stored record has `record`'s key 0 values, answered from a
  // kept range read that covers the key (false: none does); with `row`, a
  // record found and its rowid too.
  bool RecallStored(const std::uint8_t* record, bool* stored, RecordBytes* row = nullptr,
                    std::int64_t* rowid = nullptr);
  // Whether a stored record has `record`'s key 0 values, from the last
  // stored records under its line prefix (and the key itself only when it
  // sorts before them all); notes the line fact.
  Status StoredBeforeInsert(const std::uint8_t* record, bool* stored);
  // Notes what a search under `record`'s line prefix from the last record
  // down found in block `b` (read just now, none of it taken yet).
  void NoteLineFact(const TableBlock& b, const std::uint8_t* record);
};

}  // namespace host::db
