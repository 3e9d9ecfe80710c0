// A position in an open table, walked in key order: the table steps of a
// view instance (read by key, exists, first and last with fixed leading
// segments, next and previous, insert, rewrite, delete, record locks).
//
// Record buffers are table.def().record_length bytes (the stored layout).
// Keys are numbered as in the definition; a walk runs in the order of the
// key last used to position the cursor (Read, First, Last), by the key's
// segments and, for keys that allow duplicates, then by rowid.
//
// Statuses: 0 success; status::kNotFound (119) when Read finds no record;
// status::kEndOfFetch (121) when First or Last find none or Next or
// Previous run past the end; status::kCursorLost (122) when Next, Previous,
// Rewrite or Delete have no current record to work from (never positioned,
// or the record was deleted); status::kLockBusy when another connection
// holds the record's lock; kDuplicateKey when a write would repeat a unique
// key; kInvalidValue or kOverflow for a record that cannot be stored (a bad
// packed field, a value beyond the column's range); kInvalidValue for a key
// number or segment count the table does not have. A call that fails leaves
// the caller's record buffer and the cursor's position as they were.
//
// Reading ahead: Next and Previous fetch rows in blocks and serve them from
// a buffer. The buffer is dropped whenever this connection writes, so the
// connection always reads its own changes; changes that other connections
// commit while a block is buffered are seen from the next block on. A locked
// read always re-reads the record after locking it.
//
// Record locks: a locked read (lock = true) locks the record for this
// connection and releases the record this cursor locked before (a cursor
// holds one lock). Unlock and destroying the cursor release it. Inside a
// transaction a release takes effect when the outermost level ends. Rewrite
// and Delete refuse a record that another connection has locked.
//
// Lost updates: Rewrite and Delete of a record this cursor does not hold
// locked first compare the stored row with the record as this cursor last
// read or wrote it; a row changed since then answers kRecordChanged (the
// error text says it "was changed by another user since it was read") and
// writes nothing. A locked read keeps the record as it is until the write.
//
// Server-filter mode: SetWhere adds a condition (a translated filter: the
// key-range and stored-field parts) to First, Last, Next and Previous, and
// SetReadAhead fixes the block size: each block is one query of up to that
// many rows; a block that comes back short marks the end, so the call after
// its last record answers 121 without another query. In this mode the
// segments that First or Last fix hold for the whole walk, as they do in the
// query such a walk stands for; without a condition, Next and Previous run
// on through the whole key order.
#pragma once

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "host/core/status.h"
#include "host/db/filter.h"
#include "host/db/table.h"

namespace host::db::engine {
class Statement;
}  // namespace host::db::engine

namespace host::db {

struct SeekShape;

class Cursor {
 public:
  // The table must outlive the cursor.
  explicit Cursor(Table& table);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  Table& table() const { return *table_; }

  // The record whose key `key` values are those in *record (the first in
  // rowid order for a key that allows duplicates). Found: the record is
  // filled in and becomes current. The where condition does not apply.
  Status Read(int key, std::uint8_t* record, bool lock = false);
  // Whether such a record exists; moves nothing.
  Status Exists(int key, const std::uint8_t* record, bool* found);
  // The first (last) record in key `key` order whose first `fixed` segments
  // equal those of *record (0: of the whole table). `bounded`: and whose
  // next segment is at or after (at or before, for Last) the value *record
  // holds there, so a walk of a range with a bound starts at the bound
  // instead of walking up to it.
  Status First(int key, int fixed, std::uint8_t* record, bool lock = false, bool bounded = false);
  Status Last(int key, int fixed, std::uint8_t* record, bool lock = false, bool bounded = false);
  // First and Last for a walk that ends with its range: Next and Previous
  // stay among the records whose first `fixed` segments equal those of
  // *record, and answer 121 past them without reading the record after the
  // range. A write that leaves the cursor on a record outside the range
  // lets the walk run on through the whole key order, as after First.
  Status FirstInRange(int key, int fixed, std::uint8_t* record, bool lock = false);
  Status LastInRange(int key, int fixed, std::uint8_t* record, bool lock = false);
  // The record after (before) the current position in the current key.
  Status Next(std::uint8_t* record, bool lock = false);
  Status Previous(std::uint8_t* record, bool lock = false);

  // Inserts the record; it becomes current.
  Status Insert(const std::uint8_t* record);
  // Replaces the current record (key values may change); 122 when there is
  // none or it was deleted meanwhile.
  Status Rewrite(const std::uint8_t* record);
  // Deletes the current record. The position stays where the record was, so
  // Next and Previous go on from there.
  Status Delete();
  // 0 when the cursor stands on a record that still exists, else 122.
  Status Check();
  // The record the cursor stands on as it last read it, when that is
  // provably the stored row now: read inside the present write hold (no
  // other connection can write meanwhile) and no write of the row since by
  // this connection. Null otherwise (a row written since, or read outside
  // the hold), when only a fresh read can tell.
  const std::uint8_t* StoredAsRead() const;
  // Releases the record lock this cursor holds (0 also when it holds none).
  Status Unlock();

  // Stands on the row `rowid`, whose record is `record`, as Read(0) would
  // leave the cursor, for a caller that read the row itself while holding
  // the write lock (hold: Database::hold_serial then) at `stamp` (the
  // table's row writes then) and found no row write since that touched it:
  // Rewrite and Delete then check the row as they check one read here.
  void Place(const std::uint8_t* record, std::int64_t rowid, std::uint64_t hold,
             Database::WriteStamp stamp);

  // Server-filter mode (see above). An empty clause removes the condition;
  // read-ahead 0 goes back to the adaptive block size of plain walks.
  void SetWhere(SqlClause where);
  void SetReadAhead(int records);
  // Queries run to fill blocks and rows they returned, since the cursor was
  // made (how much a walk examined).
  std::int64_t fills() const { return fills_; }
  std::int64_t rows_read() const { return rows_read_; }

 private:
  struct WhereStatements;
  engine::Statement* SeekStatement(const SeekShape& shape, bool use_where, Status* s);
  Status Fill(int key, bool descending, int fixed, const std::uint8_t* values, bool after,
              bool bounded, bool use_where, int limit);
  Status FillPart(const SeekShape& shape, const std::uint8_t* values, bool use_where, int limit);
  Status Take(std::uint8_t* record, bool lock, bool* took);
  Status Position(int key, bool descending, int fixed, std::uint8_t* record, bool lock,
                  bool use_where, Status none, bool bounded = false, bool in_range = false);
  Status Step(bool descending, std::uint8_t* record, bool lock);
  Status AcquireLock(std::int64_t rowid);
  Status Refetch(std::int64_t rowid, std::uint8_t* out, bool* found);
  // 0 when the row may be rewritten or deleted: not changed by another
  // since this cursor read it (else kRecordChanged). *as_stored: the row is
  // known to hold the current record.
  Status UnchangedSinceRead(const char* action, bool* as_stored);
  // Reads by a unique key kept inside the present write hold (KeptRead).
  struct KeptRead;
  KeptRead* FindKept(int key, const std::uint8_t* record);
  void Keep(int key, const std::uint8_t* record, bool found);
  Status WriteFailed(Status s, int field, const char* action);
  std::string LockName(std::int64_t rowid) const;
  // True when the block is as the table now stands: no change since its
  // read but row writes of other tables and rewrites in place that it does
  // not hold (Database::StillGood); a filtered walk's block only the
  // rewrite of the current record, since a rewrite elsewhere may change
  // which rows its filter takes.
  bool BlockGood();
  void LeaveRangeFor(const std::uint8_t* record);

  Table* table_;
  Database* db_;
  int record_length_;

  // Position: the current record as last read or written, and its rowid.
  int key_ = 0;
  bool has_position_ = false;  // a walk can go on from current_
  bool on_record_ = false;     // current_ is a record in the table
  std::int64_t rowid_ = 0;
  std::vector<std::uint8_t> current_;

  // Read-ahead block: rows after the position in one key and direction.
  std::vector<std::uint8_t> rows_;
  std::vector<std::int64_t> rowids_;
  std::size_t next_ = 0;
  int block_key_ = -1;
  bool block_descending_ = false;
  bool block_short_ = false;  // the query gave all there was
  std::uint64_t block_generation_ = 0;
  Database::WriteStamp block_stamp_;  // the table's row writes at the read
  // The block read, and current_ taken, while this connection held the
  // write lock: its hold_serial() then (0: not held), and for current_ the
  // table's row writes at its read. A rewrite or delete inside that same
  // hold, with no write of the row since, needs no second read of it.
  std::uint64_t block_hold_ = 0;
  std::uint64_t read_hold_ = 0;
  Database::WriteStamp read_stamp_;
  int adaptive_size_ = 0;
  int walk_fixed_ = 0;  // segments First or Last fixed for a filtered walk
  // The walk ends with the walk_fixed_ segments First or Last fixed
  // (FirstInRange, LastInRange), with or without a condition.
  bool range_walk_ = false;

  // The last reads by a unique key inside a write hold, found or not: the
  // same read again, in the same hold and with no row write of the table
  // since that could change its answer, needs no query. (The posting run
  // looks the same accounts and optional-field setups up at every entry.)
  struct KeptRead {
    std::vector<std::uint8_t> record;  // the record found, or the key looked for
    bool found = false;
    std::int64_t rowid = 0;
    int key = 0;
    std::uint64_t hold = 0;  // 0: empty
    Database::WriteStamp stamp;
    std::uint64_t used = 0;
  };
  static constexpr int kKeptReads = 4;
  KeptRead kept_[kKeptReads];
  std::uint64_t kept_clock_ = 0;
  // The last record under a prefix (a Last of a unique key, without a lock
  // or condition, inside the write hold), kept and moved on by this
  // cursor's own inserts under the prefix: a search for the next number of
  // a sequence that this cursor then inserts (the G/L entries of a posting
  // run) needs no query at the next entry. `prefix` holds the key values
  // searched for; `last` the record found (`found`).
  struct LastUnder {
    std::uint64_t hold = 0;  // 0: none
    Database::WriteStamp stamp;
    int key = 0, fixed = 0;
    bool found = false;
    std::int64_t rowid = 0;
    std::vector<std::uint8_t> prefix, last;
  };
  LastUnder last_under_;
  bool LastUnderHolds(int key, int fixed, const std::uint8_t* record);
  void NoteLastUnder(int key, int fixed, const std::uint8_t* prefix, bool found);
  void MoveLastUnder(const std::uint8_t* inserted);

  SqlClause where_;
  int read_ahead_ = 0;
  std::unique_ptr<WhereStatements> where_statements_;

  std::string lock_name_;
  std::int64_t fills_ = 0;
  std::int64_t rows_read_ = 0;
};

}  // namespace host::db
