#include "host/db/query.h"

#include <sqlite3.h>

#include <cctype>

#include "bind_values.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "write_scope.h"

namespace host::db {

namespace {

bool OnlySpace(const char* p) {
  for (; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') return false;
  return true;
}

// SELECT, WITH or VALUES first: transaction control, ATTACH and PRAGMA also
// count as read-only to SQLite, yet would upset the connection's state.
std::string FirstWord(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word;
}

bool StartsAsQuery(const std::string& sql) {
  const std::string word = FirstWord(sql);
  return word == "SELECT" || word == "WITH" || word == "VALUES";
}

// Compiles one statement of `what` with `params` bound: 0, or kInvalidValue
// (reason in last_error) for SQL that does not compile, holds more than one
// statement, or takes another number of parameters. `params` must outlive
// the statement (bound as they are).
Status Prepare(Database& db, const std::string& text, std::span<const SqlValue> params,
               const char* what, sqlite3_stmt** out) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (int rc = sqlite3_prepare_v2(db.handle(), text.c_str(), static_cast<int>(text.size()), &raw,
                                  &tail);
      rc != SQLITE_OK) {
    db.Fail(rc, what);
    return status::kInvalidValue;
  }
  *out = raw;
  if (!raw) return db.Refuse(status::kInvalidValue, std::string(what) + ": no statement");
  if (tail && !OnlySpace(tail))
    return db.Refuse(status::kInvalidValue, std::string(what) + ": one statement only");
  if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size()))
    return db.Refuse(status::kInvalidValue,
                     std::string(what) + ": " + std::to_string(sqlite3_bind_parameter_count(raw)) +
                         " parameters expected, " + std::to_string(params.size()) + " given");
  return status::kOk;
}

}  // namespace

Query::Query(Database& db, sqlite3_stmt* stmt, std::vector<SqlValue> params)
    : db_(&db), stmt_(stmt), params_(std::move(params)) {}

Query::~Query() { sqlite3_finalize(stmt_); }

Status Query::Open(Database& db, std::string_view sql, std::span<const SqlValue> params,
                   std::unique_ptr<Query>* out) {
  const std::string text(sql);
  sqlite3_stmt* raw = nullptr;
  const Status prepared = Prepare(db, text, params, "query", &raw);
  std::unique_ptr<Query> q(new Query(db, raw, {params.begin(), params.end()}));
  if (prepared != status::kOk) return prepared;
  if (!StartsAsQuery(text) || !sqlite3_stmt_readonly(raw))
    return db.Refuse(status::kInvalidValue, "query: only statements that read are run");
  if (int rc = BindValues(raw, 1, q->params_); rc != SQLITE_OK) return db.Fail(rc, "query");
  *out = std::move(q);
  return status::kOk;
}

Status Query::Next() {
  if (done_) return status::kEndOfFetch;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return status::kOk;
  done_ = true;
  sqlite3_reset(stmt_);
  if (rc == SQLITE_DONE) return status::kEndOfFetch;
  return db_->Fail(rc, "query");
}

int Query::columns() const { return sqlite3_column_count(stmt_); }

std::string Query::column_name(int col) const {
  const char* name = sqlite3_column_name(stmt_, col);
  return name ? name : "";
}

QueryValue Query::Value(int col) const {
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt_, col);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, col);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
      return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
      return std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(stmt_, col));
    }
    default:
      return std::monostate{};
  }
}

Status QueryFirstValue(Database& db, std::string_view sql, std::span<const SqlValue> params,
                       QueryValue* out) {
  std::unique_ptr<Query> q;
  if (Status s = Query::Open(db, sql, params, &q); s != status::kOk) return s;
  const Status s = q->Next();
  if (s == status::kEndOfFetch) return db.Refuse(status::kNotFound, "query: no row");
  if (s != status::kOk) return s;
  *out = q->Value(0);
  return status::kOk;
}

Status UpdateRows(Database& db, std::string_view sql, std::span<const SqlValue> params,
                  std::int64_t* changed) {
  const std::string text(sql);
  const std::vector<SqlValue> bound(params.begin(), params.end());
  sqlite3_stmt* raw = nullptr;
  Status s = Prepare(db, text, bound, "update", &raw);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  if (s != status::kOk) return s;
  if (FirstWord(text) != "UPDATE")
    return db.Refuse(status::kInvalidValue, "update: only an UPDATE statement is run");
  // The change is whole or nothing, also inside the caller's transaction.
  WriteScope scope(db);
  if (scope.status() != status::kOk) return scope.status();
  if (int rc = BindValues(raw, 1, bound); rc != SQLITE_OK) return db.Fail(rc, "update");
  NoteWriteFor(WriteKind::kUpdateSet, {});
  if (int rc = sqlite3_step(raw); rc != SQLITE_DONE) return db.Fail(rc, "update");
  const std::int64_t n = sqlite3_changes64(db.handle());
  if (s = scope.Commit(); s != status::kOk) return s;
  db.NoteWrite();
  if (changed) *changed = n;
  return status::kOk;
}

}  // namespace host::db
