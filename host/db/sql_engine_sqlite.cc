// The SQLite engine: a company file opened in WAL mode with a bounded busy
// wait; BEGIN IMMEDIATE takes the file's write lock.
#include <sqlite3.h>

#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "sql_engine.h"
#include "sql_engine_impl.h"
#include "sqlite_setup.h"

namespace host::db::engine {
namespace {

constexpr Dialect kSqliteDialect{"BLOB",
                                 "INTEGER",
                                 "REAL",
                                 "\"host_row_id\" INTEGER PRIMARY KEY",
                                 " STRICT",
                                 "INTEGER PRIMARY KEY AUTOINCREMENT",
                                 "SELECT name FROM sqlite_schema",
                                 "x'",
                                 "'",
                                 "9e999",
                                 "PRAGMA user_version",
                                 "PRAGMA user_version = ",
                                 "TEXT",
                                 " COLLATE NOCASE",
                                 nullptr,
                                 "",
                                 nullptr,
                                 false,
                                 "SELECT name FROM pragma_index_info(?) ORDER BY seqno"};

Result FromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kDamaged;
    default:
      break;
  }
  switch (rc) {
    case SQLITE_OK:
      return kOk;
    case SQLITE_ROW:
      return kRow;
    case SQLITE_DONE:
      return kDone;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return kUnique;
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_PERM:
      return kRights;
    default:
      return kError;
  }
}

// Statements whose owners are done with them, reset and unbound, for the
// next Prepare of the same text on their connection: a screen's tables
// prepare the same reads each time it opens, on the connection a closed
// screen gave back. At most kMost are kept, the longest unused finalized
// first. A statement SQLite finds older than the schema it runs on is
// prepared again by SQLite itself at its next step.
class SpareStatements {
 public:
  static constexpr std::size_t kMost = 200;
  ~SpareStatements() { Close(); }

  // A kept statement of `sql`, or null.
  sqlite3_stmt* Take(std::string_view sql) {
    const auto it = by_text_.find(sql);
    if (it == by_text_.end()) return nullptr;
    const auto entry = it->second;
    sqlite3_stmt* stmt = entry->stmt;
    by_text_.erase(it);
    order_.erase(entry);
    return stmt;
  }
  // Keeps `stmt` (finalized once the connection has closed).
  void Give(sqlite3_stmt* stmt) {
    if (closed_) {
      sqlite3_finalize(stmt);
      return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    order_.push_back({sqlite3_sql(stmt), stmt});
    by_text_.emplace(order_.back().text, std::prev(order_.end()));
    if (order_.size() > kMost) {
      const auto oldest = order_.begin();
      for (auto [it, end] = by_text_.equal_range(oldest->text); it != end; ++it)
        if (it->second == oldest) {
          by_text_.erase(it);
          break;
        }
      sqlite3_finalize(oldest->stmt);
      order_.erase(oldest);
    }
  }
  // The connection closes: the kept statements are finalized, and those
  // given later too.
  void Close() {
    closed_ = true;
    by_text_.clear();
    for (const Entry& e : order_) sqlite3_finalize(e.stmt);
    order_.clear();
  }

 private:
  struct Entry {
    std::string text;
    sqlite3_stmt* stmt;
  };
  std::list<Entry> order_;  // the longest unused first
  std::unordered_multimap<std::string_view, std::list<Entry>::iterator> by_text_;
  bool closed_ = false;
};

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string* error,
                  std::shared_ptr<SpareStatements> spares)
      : db_(db), stmt_(stmt), error_(error), spares_(std::move(spares)) {}
  ~SqliteStatement() override { spares_->Give(stmt_); }

  void BindNull(int index) override { sqlite3_bind_null(stmt_, index); }
  void BindInt64(int index, std::int64_t value) override {
    sqlite3_bind_int64(stmt_, index, value);
  }
  void BindDouble(int index, double value) override { sqlite3_bind_double(stmt_, index, value); }
  void BindBlob(int index, const void* data, std::size_t size) override {
    // A zero-length blob is bound as an empty blob, not NULL.
    sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_STATIC);
  }
  void BindText(int index, std::string_view text) override {
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  int ParameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }
  Result Step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      if (rc == SQLITE_DONE) changes_ = sqlite3_changes64(db_);
      return FromSqlite(rc);
    }
    error_->clear();
    const int extended = sqlite3_extended_errcode(db_);
    return FromSqlite(extended);
  }
  void Reset() override { sqlite3_reset(stmt_); }
  int ColumnCount() const override { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int col) const override {
    const char* name = sqlite3_column_name(stmt_, col);
    return name ? name : "";
  }
  ColumnType Type(int col) const override {
    switch (sqlite3_column_type(stmt_, col)) {
      case SQLITE_INTEGER:
        return ColumnType::kInteger;
      case SQLITE_FLOAT:
        return ColumnType::kReal;
      case SQLITE_TEXT:
        return ColumnType::kText;
      case SQLITE_BLOB:
        return ColumnType::kBlob;
      default:
        return ColumnType::kNull;
    }
  }
  std::int64_t Int64(int col) const override { return sqlite3_column_int64(stmt_, col); }
  double Double(int col) const override { return sqlite3_column_double(stmt_, col); }
  std::span<const std::uint8_t> Bytes(int col) const override {
    // A text value's bytes come through the blob call unchanged (the
    // database is UTF-8), so no type is asked for each column read. The
    // blob call gives no pointer for an empty value: an empty text keeps
    // one (it is not NULL when bound again), so only then is the type asked.
    static constexpr std::uint8_t kEmpty[1] = {0};
    const void* p = sqlite3_column_blob(stmt_, col);
    if (p == nullptr && sqlite3_column_type(stmt_, col) == SQLITE_TEXT) p = kEmpty;
    const int n = sqlite3_column_bytes(stmt_, col);
    return {static_cast<const std::uint8_t*>(p), p ? static_cast<std::size_t>(n) : 0};
  }
  std::int64_t Changes() const override { return changes_; }
  bool ReadOnly() const override { return sqlite3_stmt_readonly(stmt_) != 0; }
  bool Busy() const override { return sqlite3_stmt_busy(stmt_) != 0; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::string* error_;  // the connection's refusal, cleared at a failure
  std::int64_t changes_ = 0;
  std::shared_ptr<SpareStatements> spares_;  // its connection's
};

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    for (const auto& [sql, stmt] : control_) sqlite3_finalize(stmt);
    spares_->Close();
    sqlite3_close_v2(db_);
  }

  CompanyEngine engine() const override { return CompanyEngine::kSqlite; }
  const Dialect& dialect() const override { return kSqliteDialect; }
  Result Prepare(std::string_view sql, std::unique_ptr<Statement>* out) override {
    out->reset();
    error_.clear();
    if (sqlite3_stmt* kept = spares_->Take(sql); kept != nullptr) {
      *out = std::make_unique<SqliteStatement>(db_, kept, &error_, spares_);
      return kOk;
    }
    return PrepareNew(sql, out);
  }
  Result PrepareNew(std::string_view sql, std::unique_ptr<Statement>* out) override {
    out->reset();
    error_.clear();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) return Failed(rc);
    if (!stmt) return Refused("no statement");
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
      if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        sqlite3_finalize(stmt);
        return Refused("one statement only");
      }
    *out = std::make_unique<SqliteStatement>(db_, stmt, &error_, spares_);
    return kOk;
  }
  Result Execute(std::string_view sql) override {
    error_.clear();
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? kOk : Failed(sqlite3_extended_errcode(db_));
  }
  // Transaction control runs often (a savepoint around every record
  // written): each text is prepared once and kept.
  Result BeginWrite() override { return Run("BEGIN IMMEDIATE"); }
  Result BeginRead() override { return Run("BEGIN"); }
  Result Commit() override { return Run("COMMIT"); }
  Result Rollback() override { return Run("ROLLBACK"); }
  Result Control(std::string_view verb, std::string_view name) override {
    control_text_.assign(verb);
    control_text_.append(name);
    return Run(control_text_);
  }
  bool InTransaction() const override { return !sqlite3_get_autocommit(db_); }
  bool WriteHeld() const override {
    return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
  }
  std::int64_t LastInsertId() const override { return sqlite3_last_insert_rowid(db_); }
  void* NativeHandle() const override { return db_; }
  bool ReadyForReuse() override {
    if (!sqlite3_get_autocommit(db_)) return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
      if (sqlite3_stmt_busy(s)) return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
      sqlite3_clear_bindings(s);
    return true;
  }
  std::string ErrorMessage() const override {
    return error_.empty() ? sqlite3_errmsg(db_) : error_;
  }

 private:
  Result Failed(int rc) { return FromSqlite(rc == SQLITE_OK ? SQLITE_ERROR : rc); }
  Result Refused(const char* why) {
    error_ = why;
    return kError;
  }
  Result Run(std::string_view sql) {
    error_.clear();
    auto it = control_.find(sql);
    if (it == control_.end()) {
      sqlite3_stmt* stmt = nullptr;
      const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
      if (rc != SQLITE_OK) return Failed(rc);
      it = control_.emplace(std::string(sql), stmt).first;
    }
    const int rc = sqlite3_step(it->second);
    sqlite3_reset(it->second);
    return rc == SQLITE_DONE ? kOk : Failed(sqlite3_extended_errcode(db_));
  }

  sqlite3* db_;
  // A refusal of the engine's own (ErrorMessage), cleared at each call.
  std::string error_;
  std::map<std::string, sqlite3_stmt*, std::less<>> control_;
  std::string control_text_;
  std::shared_ptr<SpareStatements> spares_ = std::make_shared<SpareStatements>();
};

}  // namespace

Result OpenSqlite(const std::string& path, const Options& options,
                  std::unique_ptr<Connection>* out, std::string* error) {
  InitializeSqlite();
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_NOMUTEX |
                    (options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    (options.create && !options.read_only ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *error = "cannot open the company database " + path + ": " +
             (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return kError;
  }
  sqlite3_extended_result_codes(db, 1);
  // A double-quoted name is always a name, never a text: an SQLite left to
  // itself reads a quoted column the table lacks as a string, so a table
  // that lost a field would be read (and its open taken) without a word.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  // A reader leaves the file's journal mode as its writers set it. The page
  // cache holds 16 MB (SQLite's default is 2 MB): a long run's transaction
  // (a posting, a reversal, a retrieval) keeps its changed pages until its
  // commit instead of spilling them into the log and reading them back.
  // The cache grows only as pages are used.
  const std::string pragmas =
      std::string(options.read_only || !options.wal ? "" : "PRAGMA journal_mode = WAL; ") +
      "PRAGMA synchronous = " + (options.durable ? "FULL" : "NORMAL") +
      "; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -16384";
  if (sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = "cannot open the company database " + path + ": " + sqlite3_errmsg(db);
    const Result r = FromSqlite(sqlite3_extended_errcode(db));
    sqlite3_close_v2(db);
    return r == kDamaged ? kDamaged : kError;
  }
  *out = std::make_unique<SqliteConnection>(db);
  return kOk;
}

}  // namespace host::db::engine
