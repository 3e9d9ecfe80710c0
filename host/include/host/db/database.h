// One session's connection to a company database.
//
// A company is one SQLite file (WAL journal, synchronous FULL, a bounded
// busy wait) shared by every session and process that opens it; records
// are locked per connection through the company's lock file (the named
// lock table of host/services), so a record locked here is refused at once
// to every other connection, in this process or another.
//
// Open refuses a file that is not a company database (foreign, damaged or
// missing) with a message that names the file, and writes nothing to it.
//
// Transactions nest up to kMaxTransactionDepth deep: the outermost level is
// a SQLite write transaction (BEGIN IMMEDIATE, so it never fails half way
// for a lock it could not upgrade), inner levels are savepoints. An inner
// rollback undoes only its own level; the work of the outer levels stays.
// An inner level opens its savepoint only when the connection's next change
// comes (OpenLevels): a level that writes nothing costs SQLite nothing, and
// the levels begun one after the other with no change between them share
// one savepoint, since they all start from the same state.
// A crash at any point leaves the database as of the last outer commit.
// Record locks released inside a transaction are held until the outermost
// level ends, so a changed record stays locked until its change is final.
//
// Threads: a Database and everything opened on it (tables, cursors,
// queries) are used by one thread at a time. Tables, cursors and queries
// must be destroyed before the Database that opened them.
//
// Every failing call keeps its reason in last_error() (the host's "last
// database error"): the operation and the table it concerns, never the
// company file's path, since views post it to the user's error list. Open
// alone names the file, for the administrator who gave it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/status.h"
#include "host/db/store_status.h"
#include "host/db/table_def.h"

struct sqlite3;

namespace host::services {
class LockOwner;
}

namespace host::db::engine {
class Connection;
class Statement;
enum Result : int;
}  // namespace host::db::engine

namespace host::db {

// The layouts a connection read from the dictionary outside a write
// transaction, kept with the connection (also when it serves the next
// Database of the process, kept_connections.h) while the stamp they were
// read under still holds: the connection's data version (another
// connection's commit moves it), the schema's version (any connection's
// table or index made, changed or dropped) and the rows this connection
// changed (its own writes, the dictionary's among them). SQLite only.
struct ConnectionLayouts {
  struct Stamp {
    std::int64_t data_version = -1, schema_version = -1, changes = -1;
    bool operator==(const Stamp&) const = default;
  };
  Stamp stamp;
  // Tables opened under the stamp: their layouts, proved against the
  // schema by the open.
  std::map<std::string, TableDef, std::less<>> tables;
};

class Table;
struct KeptRanges;  // the record caches' kept range reads (record_cache_state.h)
struct KeyTail;     // the end of a key-0 range known in a write hold (key_tail.h)

struct DatabaseOptions {
  // How long a write waits while another connection writes; past it the
  // call answers status::kLockTimeout.
  std::chrono::milliseconds busy_timeout{30000};
  // The session's lock owner for record locks (not owned; must outlive the
  // database). Null: the database opens an owner of its own on the
  // company's lock file.
  services::LockOwner* locks = nullptr;
  // True: every outer commit is on disk before it returns (synchronous
  // FULL). False: commits are left to the operating system to write; a
  // killed process still loses nothing committed and the file stays sound,
  // but a machine that stops may forget the last commits. For tests and
  // bulk loads.
  bool durable = true;
};

class Database {
 public:
  // Opens the company database at `path`. kHostFailure when the file is
  // missing, is not a company database, was made by a newer program, or
  // cannot be opened; *error (when given) then says why and names the file,
  // *out is unchanged and nothing has been written.
  static Status Open(const std::string& path, std::unique_ptr<Database>* out,
                     std::string* error = nullptr, const DatabaseOptions& options = {});

  // Rolls back an open transaction and releases the record locks.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const { return path_; }
  const std::string& last_error() const { return last_error_; }

  // Tables of views: one SQLite table per definition, one index per key,
  // the stored layout in the dictionary. Each call is atomic.
  //
  // Create: 0 (also when the table exists with this very layout: its rows
  // are kept); kTableMismatch when it exists with another layout;
  // kInvalidValue for a definition no table can have (last_error says why).
  Status CreateTable(const TableDef& def);
  // CreateTable for each definition, all or none: 0 when every table exists
  // with its layout afterwards; the first refusal otherwise, and nothing is
  // created. A name given twice must come with one layout.
  Status CreateTables(std::span<const TableDef> defs);
  // 0, or kTableNotFound.
  Status DropTable(std::string_view name);
  // The stored layout; kTableNotFound when there is none.
  Status DescribeTable(std::string_view name, TableDef* out);
  // The storage indexes the schema holds for the table of *def (a stored
  // layout, as DescribeTable gives it) into def->indexes: 0, or the store's
  // status (kTableMismatch for an index on a column the layout lacks).
  Status ReadStorageIndexes(TableDef* def);
  // Adds `key` (segments: positions in the stored fields) to the stored
  // table `name` as its key `number`, index and layout together: a table
  // made before its view's definition had the key. 0 when added;
  // status::kDbOk (32766) when key `number` is stored as this key already;
  // kTableNotFound; kTableMismatch when key `number` is stored as another
  // key; status::kInvalidValue when `number` is not the next key or a
  // segment names no stored field; kDuplicateKey when rows already stored
  // would repeat a unique key. Nothing changes unless it answers 0.
  Status AddKey(std::string_view name, int number, const KeyDef& key);
  // Opens the table for a view's definition and checks that the definition
  // fits the stored layout (see CheckFit in docs/store.md): a stored record
  // that is longer is accepted and the table then works with the stored
  // layout, so its extra bytes are kept. `exact`: the layouts must be equal.
  // kTableNotFound, or kTableMismatch when the definition does not fit.
  Status OpenTable(const TableDef& def, std::unique_ptr<Table>* out, bool exact = false);
  // Opens a table by name with its stored layout (for counting or emptying a
  // table whose view is not at hand).
  Status OpenTable(std::string_view name, std::unique_ptr<Table>* out);

  // Transactions. Begin: 0, kTooManyTransactions at depth 10 (nothing
  // changes), kLockTimeout when another connection keeps writing past the
  // busy wait. Commit, Rollback: 0, or kNoTransaction at depth 0; a commit
  // or rollback that fails rolls back every level and leaves depth 0.
  Status Begin();
  // An inner level that stands or falls with the transaction around it: it
  // takes no savepoint of its own (the levels inside it take theirs on the
  // level below it, so a long run of short levels inside it does not keep
  // one savepoint open under all of them), and rolling it back rolls back
  // the whole transaction, whose outermost commit then rolls back too and
  // fails. At depth 0, Begin.
  Status BeginJoined();
  // A level that is all or nothing with everything begun inside it: the
  // levels begun inside it (at any depth) take no savepoints of their own
  // and stand on this level's, so that a run of many small levels inside
  // it costs one savepoint. Rolling back one of them rolls this whole
  // level back at once (to its savepoint) and leaves it doomed: its
  // rollback then undoes what was written since, its commit rolls it back,
  // fails and ends every level. Inside such a level already, or at depth
  // 0, it is Begin.
  Status BeginWhole();
  Status Commit();
  Status Rollback();
  int transaction_depth() const { return depth_; }
  // Gives the inner levels begun since the connection's last change the
  // savepoint they roll back to; every change of the file through this
  // connection calls it first (the store's own writes do). 0, or the
  // store's status when the savepoint cannot be opened (nothing may then be
  // written).
  Status OpenLevels() {
    if (reading_) EndReadSnapshot();
    return marked_ < depth_ ? MarkLevels() : status::kOk;
  }
  // A read snapshot outside any transaction: the reads until
  // EndReadSnapshot see the file as of the first of them, under one shared
  // lock rather than one taken and given back per statement (a long walk
  // of checks). Nothing is ever written under it: a change or a
  // transaction begun ends it first. Inside a transaction, or with one
  // open already, BeginReadSnapshot does nothing. 0, or the store's status
  // when SQLite refuses the BEGIN.
  Status BeginReadSnapshot();
  void EndReadSnapshot();

  // ---- Used by the store's own classes (table, cursor, query). ----
  // The connection to the company's database, on its engine.
  engine::Connection& connection() const { return *db_; }
  // The SQLite handle of a company file (null on PostgreSQL), for the
  // SQLite engine's own set-up and for code that still reads the file
  // directly.
  sqlite3* handle() const;
  // Records the engine's failure `r` during `what` in last_error and
  // answers the store's status for it: kDuplicateKey for a unique key
  // violation, kLockTimeout for a busy database, kHostFailure otherwise.
  Status Fail(engine::Result r, std::string_view what);
  // Records a failure of the store's own (e.g. a value refused) in
  // last_error and answers `s`.
  Status Refuse(Status s, std::string_view what);
  // Bumped by every change made through this connection (and by rollbacks),
  // so that read-ahead buffers know when they are stale.
  std::uint64_t write_generation() const { return write_generation_; }
  void NoteWrite() {
    ++write_generation_;
    ++reset_generation_;
  }
  // The row writes of one table through this connection, shared by every
  // Table of that name: what a read-ahead block of the table needs to know
  // to stay good across the connection's other changes. Row writes of other
  // tables leave it good, and so does a rewrite in place (every key as it
  // was) of a row the block does not hold ahead of its position; any other
  // change (a transaction rolled back, a set of rows deleted, a table
  // restructured) spoils every block (NoteWrite).
  struct RowWrites {
    static constexpr std::uint64_t kKept = 4;
    std::uint64_t generation = 0;  // one per row write of the table
    // The last kKept writes by generation % kKept: the row, whether it was
    // a rewrite in place, and the keys (bit k: key k; every bit for an
    // insert or delete) whose order it may have changed.
    std::int64_t rowid[kKept] = {};
    bool in_place[kKept] = {};
    std::uint32_t moved[kKept] = {};
    // Complete range reads of the table that the record caches of this
    // connection keep for one another (made by the first cache that keeps
    // one; see RecordCache).
    std::shared_ptr<KeptRanges> kept_ranges;
    // The last row under a leading part of key 0, moved on by the
    // connection's inserts (KeyTail).
    std::shared_ptr<KeyTail> key_tail;
  };
  // Where a block was read: the connection's other changes and the table's
  // row writes at that moment.
  struct WriteStamp {
    std::uint64_t reset = 0, table = 0;
  };
  RowWrites& RowWritesOf(std::string_view table);
  void NoteRowWrite(RowWrites& w, std::int64_t rowid, bool in_place) {
    NoteRowWriteMoving(w, rowid, in_place ? 0 : ~std::uint32_t{0});
  }
  // A rewrite that changed the values of the keys in `moved` (bit k: key k;
  // keys past the 32nd count as changed with any bit).
  void NoteRowWriteMoving(RowWrites& w, std::int64_t rowid, std::uint32_t moved) {
    ++write_generation_;
    ++w.generation;
    w.rowid[w.generation % RowWrites::kKept] = rowid;
    w.in_place[w.generation % RowWrites::kKept] = moved == 0;
    w.moved[w.generation % RowWrites::kKept] = moved;
  }
  WriteStamp StampOf(const RowWrites& w) const { return {reset_generation_, w.generation}; }
  // True when a block read at *stamp is still good: nothing spoilt every
  // block since, and each of the table's row writes since was a rewrite in
  // place of a row for which held(rowid) is false (a row the block does
  // not hold ahead of its position). A good block takes the present stamp.
  template <class Held>
  bool StillGood(const RowWrites& w, WriteStamp* stamp, Held held) const {
    return StillGoodFor(w, stamp, -1, held);
  }
  // StillGood for a block in the order of key `key`: a rewrite that kept
  // that key's values (other keys' may have changed) left the row in its
  // place in that order, and counts as in place. Key -1: every key.
  template <class Held>
  bool StillGoodFor(const RowWrites& w, WriteStamp* stamp, int key, Held held) const {
    if (stamp->reset != reset_generation_) return false;
    if (w.generation - stamp->table > RowWrites::kKept) return false;
    for (std::uint64_t g = stamp->table + 1; g <= w.generation; ++g) {
      const std::uint64_t i = g % RowWrites::kKept;
      const bool kept = key >= 0 && key < 32 ? (w.moved[i] & (std::uint32_t{1} << key)) == 0
                                             : w.in_place[i];
      if (!kept || held(w.rowid[i])) return false;
    }
    stamp->table = w.generation;
    return true;
  }
  // Whether no other connection can write the file now: this connection
  // holds SQLite's write lock inside a transaction of its own. Two moments
  // that are both held and have the same hold_serial() lie inside one write
  // transaction, so only this connection changed the file between them
  // (the serial changes whenever the outermost transaction ends).
  bool WriteHeld() const;
  std::uint64_t hold_serial() const { return hold_serial_; }
  // Table names the dictionary was found not to hold inside the present
  // write hold, with no rollback, dictionary change or other change that
  // spoils every block (NoteWrite) since: looking one up again needs no
  // query. (A company without card numbers looks its sealed-card tables up
  // at every transaction it writes.) Names as given, case and all.
  bool KnownAbsent(std::string_view table) const;
  void NoteAbsent(std::string_view table);
  // The stored layout of a table opened inside the present write hold,
  // under the same rule: with no rollback, dictionary change or other
  // change that spoils every block since, the dictionary and the schema
  // still hold what that open read and proved (the table's columns), so a
  // later open of the name needs neither. False when none is kept.
  bool KeptLayout(std::string_view table, TableDef* out) const;
  // The records that key-ordered walks (cursors, seeks) have read through
  // this connection: what a search examined, for measurements.
  std::int64_t rows_read() const { return rows_read_; }
  void NoteRowsRead(std::int64_t n) { rows_read_ += n; }
  // Record locks by name, counted per connection: 0 or status::kLockBusy.
  Status LockRecord(const std::string& name);
  void UnlockRecord(const std::string& name);
  // 0 when no other connection holds the record, else status::kLockBusy.
  Status CheckRecordFree(const std::string& name);
  // The statement of `sql` prepared once per connection and text (kept
  // until the connection closes): for statements of fixed text that run
  // often. The engine's answer; *out is null on failure.
  engine::Result Prepared(std::string_view sql, engine::Statement** out);
  // The connection is closed with the Database, never handed to the next
  // Database of the process on the file: for a connection whose settings
  // were changed (a bulk load's cache).
  void KeepNoConnection() { keep_connection_ = false; }

 private:
  Database(std::string path, std::unique_ptr<engine::Connection> db);
  Status MarkLevels();
  // Makes the storage indexes of `def` (TableDef::indexes) that the schema
  // lacks, where this connection may write now; a failure changes nothing
  // and is not the open's.
  void MakeStorageIndexes(const TableDef& def);
  Status EndInner(bool commit);
  Status RollBackJoined();
  Status EndOuter(bool commit);
  engine::Result SavepointStep(int verb, int number);
  void ReleaseDeferredLocks();

  std::string path_;
  std::unique_ptr<engine::Connection> db_;
  std::string last_error_;
  int depth_ = 0;
  bool reading_ = false;  // a read snapshot is open (BeginReadSnapshot)
  std::set<std::string> indexed_;  // storage indexes found in the schema
  bool doomed_ = false;   // a joined level rolled back: the commit rolls back
  bool joined_[kMaxTransactionDepth + 2] = {};  // by level (BeginJoined)
  // By level: the levels begun inside it join it (BeginWhole, and every
  // level begun inside such a level).
  bool whole_[kMaxTransactionDepth + 2] = {};
  // The level (> 1) a level joined to it rolled back: its commit fails.
  int doomed_level_ = 0;
  // Levels 1 to marked_ have a state to roll back to: level 1 the
  // transaction's start, level d > 1 savepoint mark_[d] (1, 2, ...: open
  // savepoints, innermost last, so marks never fall with the level). The
  // levels above marked_ were begun after the last change and hold nothing.
  int marked_ = 0;
  int savepoints_ = 0;
  std::uint8_t mark_[kMaxTransactionDepth + 1] = {};
  // The names of the savepoints (qm_tx2, qm_tx3, ...), made at first use.
  std::string savepoint_names_[kMaxTransactionDepth + 1];
  std::uint64_t write_generation_ = 0;
  std::uint64_t reset_generation_ = 0;
  std::uint64_t hold_serial_ = 1;
  // KnownAbsent's names, and the hold and reset generation they hold for.
  std::vector<std::string> absent_;
  std::uint64_t absent_hold_ = 0, absent_reset_ = 0;
  // By table name in capitals (SQLite's names ignore case); the map's nodes
  // stay where they are, so Tables keep pointers into it.
  std::unordered_map<std::string, RowWrites> row_writes_;
  std::int64_t rows_read_ = 0;
  std::unique_ptr<services::LockOwner> own_locks_;
  services::LockOwner* locks_ = nullptr;
  // Record locks this connection holds, with the number of holders; 0
  // holders means released inside a transaction and kept until it ends.
  std::unordered_map<std::string, int> record_locks_;
  // Prepared's statements by their text, freed with the connection.
  std::map<std::string, std::unique_ptr<engine::Statement>, std::less<>> prepared_;
  // KeptLayout's layouts by table name as given, and the hold and reset
  // generation they hold for.
  void KeepLayout(std::string_view name, const TableDef& stored);
  // The stamp the connection's layouts would be read under now: false
  // where none is kept (a server, a write transaction of this connection).
  bool LayoutStamp(ConnectionLayouts::Stamp* out);
  // The layout of `table` kept with the connection under `stamp` (which
  // becomes the kept layouts' stamp, dropping those of another).
  bool ConnectionLayout(const ConnectionLayouts::Stamp& stamp, std::string_view table,
                        TableDef* out);
  ConnectionLayouts connection_layouts_;
  std::map<std::string, TableDef, std::less<>> layouts_;
  std::uint64_t layouts_hold_ = 0, layouts_reset_ = 0;
  // The file's key among the kept connections (kept_connections.h); empty
  // on a server, whose connections are never handed on.
  std::string kept_key_;
  bool keep_connection_ = true;
};

}  // namespace host::db
