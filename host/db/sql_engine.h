// The store's engines (internal to host/db): one connection to a company's
// database, SQLite or PostgreSQL, behind one interface of prepared
// statements with "?" parameters. What differs between the two engines
// lives here and in the Dialect: the store writes its statements once,
// with the dialect's words where the two differ.
//
// Meanings that hold on both engines:
// - Values travel only as bound parameters (BLOB, INTEGER, REAL, TEXT,
//   NULL); a BLOB keeps zero bytes and compares byte by byte as unsigned
//   (memcmp), so blob order is key order on either engine.
// - One writer at a time: BeginWrite starts a transaction that holds the
//   company's write lock until it ends (SQLite: BEGIN IMMEDIATE; PostgreSQL:
//   a transaction-scoped advisory lock taken at BEGIN), so what the store
//   reads inside its own write transaction no other connection changes
//   before it ends. A second writer waits up to the busy wait and then
//   gets kBusy. Savepoints nest inside it.
// - A statement that fails inside a transaction (a duplicate key) fails
//   alone: the transaction and what it wrote before stay (PostgreSQL would
//   abort the whole transaction; its engine runs each statement inside a
//   transaction under a savepoint of its own, see Guarded).
// - A connection that is lost (the server gone, the session ended) answers
//   kLost from then on; the server rolls its open transaction back, as a
//   killed SQLite process leaves its file at the last commit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/db/company_address.h"

namespace host::db::engine {

// Answers of the engines' calls.
enum Result : int {
  kOk = 0,
  kRow,        // Step: a row is ready
  kDone,       // Step: no (more) rows
  kUnique,     // a unique key (index or constraint) would repeat
  kBusy,       // the write lock or a row stayed held past the busy wait
  kRights,     // the role lacks the rights the statement needs
  kLost,       // the connection is gone
  kDamaged,    // the database is damaged or is no database (SQLite: the file)
  kError,      // anything else (message in ErrorMessage)
};

enum class ColumnType { kNull, kInteger, kReal, kText, kBlob };

class Statement {
 public:
  virtual ~Statement() = default;
  // Parameters are 1-based. Blob and text bytes are not copied: they must
  // stay as they are until the statement has stepped.
  virtual void BindNull(int index) = 0;
  virtual void BindInt64(int index, std::int64_t value) = 0;
  virtual void BindDouble(int index, double value) = 0;
  virtual void BindBlob(int index, const void* data, std::size_t size) = 0;
  virtual void BindText(int index, std::string_view text) = 0;
  virtual int ParameterCount() const = 0;
  // Runs the statement (at the first step) and moves to its next row.
  virtual Result Step() = 0;
  // Ends the run (the statement may be bound and stepped again); bindings
  // stay.
  virtual void Reset() = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int col) const = 0;
  virtual ColumnType Type(int col) const = 0;
  virtual std::int64_t Int64(int col) const = 0;
  virtual double Double(int col) const = 0;
  // Bytes of a blob or text column (empty for NULL), valid until the next
  // step or reset.
  virtual std::span<const std::uint8_t> Bytes(int col) const = 0;
  std::string_view Text(int col) const {
    const auto b = Bytes(col);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  // Rows the last run inserted, changed or deleted.
  virtual std::int64_t Changes() const = 0;
  // Whether the statement only reads (it may still lock rows it reads).
  virtual bool ReadOnly() const = 0;
  // Whether a run is under way (stepped and not yet reset).
  virtual bool Busy() const = 0;
  // Has the engine judge the statement before its first run (a server
  // prepares it only then): kOk, or why it cannot run (a table it names
  // is missing). SQLite judged it at Prepare already.
  virtual Result Describe() { return kOk; }
};

// The words of the statements that the engines spell differently.
struct Dialect {
  const char* blob;                // column type of texts and byte strings
  const char* integer;             // 64-bit integers
  const char* real;                // doubles
  const char* row_id;              // the row id column's definition
  const char* table_suffix;        // after a CREATE TABLE's column list
  const char* counter_key;         // an integer key numbered 1, 2, ... by the engine, never reused
  // A statement that lists every name the schema holds (tables, indexes,
  // sequences) in its one column.
  const char* schema_names;
  // A byte string literal: open, the bytes in hex, close (for the defaults
  // of columns added to a table, which no parameter can give).
  const char* blob_literal_open;
  const char* blob_literal_close;
  const char* infinity;            // a REAL literal of positive infinity
  // The layout version of the host's own tables: the statement that reads
  // it (one row, one column), and the start of the one that sets it (the
  // program's own number follows).
  const char* read_schema_version;
  const char* write_schema_version;
  const char* text;                // column type of the host's own texts
  const char* nocase;              // after a text column compared without case ("" where not)
  // The statement that makes the filter's functions (kLikeFunction) in a
  // new company's database; null where each connection registers its own
  // (SQLite: RegisterFilterFunctions).
  const char* filter_functions;
  // After an INSERT: what makes it answer the new row's id as a row ("":
  // the engine's LastInsertId tells it).
  const char* insert_returning;
  // After rows were inserted with their row ids given (a company copied):
  // the statement that makes the table's next row id follow the highest,
  // with the table's quoted name and that id as its parameters; null where
  // the engine follows them on its own (SQLite's rowid).
  const char* row_id_restart = nullptr;
  // Whether the index of a key that allows duplicates names the row id as
  // its last column, so that it holds the rows in the store's order of the
  // key (its segments, then the row id) and a seek of the key's range in
  // that order reads it without a sort; SQLite's indexes end with the
  // rowid on their own. Without it the server's planner may take any index
  // with the key's first segment and sort what it filtered, a walk of the
  // table per seek.
  bool index_row_id = false;
  // A statement that answers the column names of the index named by its one
  // parameter, in the index's order: no row when the schema holds none.
  const char* index_columns = nullptr;
  // Whether a subquery in FROM may name the columns of the items before it
  // (CROSS JOIN LATERAL).
  bool lateral = false;
};

struct Options {
  std::chrono::milliseconds busy_timeout{30000};
  bool durable = true;  // SQLite: synchronous FULL; PostgreSQL: the server's setting
  bool create = false;  // SQLite: make the file when it is missing
  bool wal = true;      // SQLite: put the file in WAL journal mode (a company's is in it)
  bool read_only = false;  // reads only (SQLite: the file opened read only)
  // Writes outside BeginWrite take the company's write lock (see above).
  // Off for a connection whose writes must never wait for a writer of the
  // company's tables (the process log): each of its statements then commits
  // on its own.
  bool write_lock = true;
};

class Connection {
 public:
  // Opens `company` (a path or a PostgreSQL URI, EngineOf). kOk, or the
  // failure with *error naming the company as CompanyDisplayName shows it
  // (never a password) and saying why.
  static Result Open(const std::string& company, const Options& options,
                     std::unique_ptr<Connection>* out, std::string* error);
  virtual ~Connection() = default;

  virtual CompanyEngine engine() const = 0;
  virtual const Dialect& dialect() const = 0;
  // Prepares one statement. On failure *out is null and ErrorMessage says
  // why; text that holds no statement, or more than one, is refused (kError).
  // A statement of the same text that its last owner gave up may serve
  // (SQLite): it runs as one prepared now would.
  virtual Result Prepare(std::string_view sql, std::unique_ptr<Statement>* out) = 0;
  // Prepares the statement anew, never serving one given up: for a
  // statement whose preparing proves the schema holds what it names.
  virtual Result PrepareNew(std::string_view sql, std::unique_ptr<Statement>* out) {
    return Prepare(sql, out);
  }
  // Runs statements without parameters (several, separated by ';').
  virtual Result Execute(std::string_view sql) = 0;

  // Transactions: BeginWrite takes the company's write lock (see above).
  virtual Result BeginWrite() = 0;
  virtual Result Commit() = 0;
  virtual Result Rollback() = 0;
  Result Savepoint(std::string_view name) { return Control("SAVEPOINT ", name); }
  Result Release(std::string_view name) { return Control("RELEASE SAVEPOINT ", name); }
  Result RollbackTo(std::string_view name) { return Control("ROLLBACK TO SAVEPOINT ", name); }
  virtual bool InTransaction() const = 0;
  // A read snapshot: the reads until Commit (or Rollback) see the database
  // as of the first of them, and nothing is written under it.
  virtual Result BeginRead() = 0;
  // Whether this connection holds the company's write lock in a transaction.
  virtual bool WriteHeld() const = 0;
  // The row id the last insert of this connection gave its row.
  virtual std::int64_t LastInsertId() const = 0;
  // The engine's own handle of the connection: the sqlite3 of a SQLite
  // connection (for the SQLite engine's own set-up: functions, pragmas);
  // null on PostgreSQL.
  virtual void* NativeHandle() const { return nullptr; }
  // Whether the connection may serve another session of the process: no
  // transaction open and no statement under way; every statement's
  // parameters are then cleared, so none points into what its last user
  // bound. PostgreSQL connections are never handed on (false).
  virtual bool ReadyForReuse() { return false; }

  // The reason of the last failure, as the engine gave it (no password: the
  // engines never put the connection string in a message).
  virtual std::string ErrorMessage() const = 0;

 protected:
  // Runs the savepoint statement `verb` + `name` (a name of the store's own)
  // as it stands.
  virtual Result Control(std::string_view verb, std::string_view name) = 0;
};

}  // namespace host::db::engine
