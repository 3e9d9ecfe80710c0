/*
 * Runs SQL text given by a caller against the company database: reading statements row by row
 * through Query, a single value through QueryFirstValue, and UPDATE statements through UpdateRows.
 * Both Query::Open and UpdateRows first compile the text and check its parameter count, then look
 * at its first word, and bind values only once the statement is accepted. Values are bound without
 * being copied, so each path keeps its own copy for as long as its statement lives. Refusals and
 * engine failures go through the Database, which holds the reason.
 */
#include "host/db/query.h"

#include <cctype>

#include "bind_values.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "write_scope.h"

namespace host::db {

namespace {

// Skips leading white space and takes the letters that follow, in upper case: "  select* from t"
// gives "SELECT". Text that begins with anything else, such as "(SELECT 1)" or an SQL comment,
// gives an empty word and so is refused by both callers.
std::string FirstWord(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word;
}

// Not enough alone: WITH can also lead into an INSERT, UPDATE or DELETE, so Open asks the compiled
// statement whether it is read-only as well.
bool StartsAsQuery(const std::string& sql) {
  const std::string word = FirstWord(sql);
  return word == "SELECT" || word == "WITH" || word == "VALUES";
}

// Compiles one statement of `what` with `params` bound: 0, or kInvalidValue
// (reason in last_error) for SQL that does not compile, holds more than one
// statement, or takes another number of parameters. `params` must outlive
// the statement (bound as they are).
Status Prepare(Database& db, const std::string& text, std::span<const SqlValue> params,
               const char* what, std::unique_ptr<engine::Statement>* out) {
  engine::Result r = db.connection().Prepare(text, out);
  // Reached only when compiling succeeded; a failure of either step is reported as the same
  // kInvalidValue.
  if (r == engine::kOk) r = (*out)->Describe();
  if (r != engine::kOk) {
    db.Fail(r, what);
    return status::kInvalidValue;
  }
  const int expected = (*out)->ParameterCount();
  if (expected != static_cast<int>(params.size()))
    return db.Refuse(status::kInvalidValue,
                     std::string(what) + ": " + std::to_string(expected) +
                         " parameters expected, " + std::to_string(params.size()) + " given");
  return status::kOk;
}

}  // namespace

Query::Query(Database& db, std::unique_ptr<engine::Statement> stmt, std::vector<SqlValue> params)
    : db_(&db), stmt_(std::move(stmt)), params_(std::move(params)) {}

Query::~Query() = default;

Status Query::Open(Database& db, std::string_view sql, std::span<const SqlValue> params,
                   std::unique_ptr<Query>* out) {
  const std::string text(sql);
  std::unique_ptr<engine::Statement> stmt;
  if (Status s = Prepare(db, text, params, "query", &stmt); s != status::kOk) return s;
  if (!StartsAsQuery(text) || !stmt->ReadOnly())
    return db.Refuse(status::kInvalidValue, "query: only statements that read are run");
  std::unique_ptr<Query> q(new Query(db, std::move(stmt), {params.begin(), params.end()}));
  // Bound from the Query's own copy, since the caller's span may be gone by the time Next steps
  // the statement.
  BindValues(q->stmt_.get(), 1, q->params_);
  *out = std::move(q);
  return status::kOk;
}

// Once the rows end or a step fails, done_ keeps the statement from being stepped again, which
// could start it over. A failure is thus reported once, and later calls return kEndOfFetch.
Status Query::Next() {
  if (done_) return status::kEndOfFetch;
  const engine::Result r = stmt_->Step();
  if (r == engine::kRow) return status::kOk;
  done_ = true;
  stmt_->Reset();
  if (r == engine::kDone) return status::kEndOfFetch;
  return db_->Fail(r, "query");
}

int Query::columns() const { return stmt_->ColumnCount(); }

std::string Query::column_name(int col) const { return stmt_->ColumnName(col); }

// Text and blobs are copied out, so the value stays good after the next step.
QueryValue Query::Value(int col) const {
  switch (stmt_->Type(col)) {
    case engine::ColumnType::kInteger:
      return stmt_->Int64(col);
    case engine::ColumnType::kReal:
      return stmt_->Double(col);
    case engine::ColumnType::kText:
      return std::string(stmt_->Text(col));
    case engine::ColumnType::kBlob: {
      const auto b = stmt_->Bytes(col);
      return std::vector<std::uint8_t>(b.begin(), b.end());
    }
    default:
      return std::monostate{};
  }
}

// A NULL in the first row gives kOk with an empty value, unlike no row at all, which is kNotFound.
// Further rows are not read.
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
  // Declared before stmt, so it is destroyed after the statement that refers to it.
  const std::vector<SqlValue> bound(params.begin(), params.end());
  std::unique_ptr<engine::Statement> stmt;
  Status s = Prepare(db, text, bound, "update", &stmt);
  if (s != status::kOk) return s;
  if (FirstWord(text) != "UPDATE")
    return db.Refuse(status::kInvalidValue, "update: only an UPDATE statement is run");
  // The change is whole or nothing, also inside the caller's transaction.
  WriteScope scope(db);
  if (scope.status() != status::kOk) return scope.status();
  BindValues(stmt.get(), 1, bound);
  NoteWriteFor(WriteKind::kUpdateSet, {});
  if (engine::Result r = stmt->Step(); r != engine::kDone) return db.Fail(r, "update");
  // Handed out only after the commit succeeds, so on failure *changed keeps its old value.
  const std::int64_t n = stmt->Changes();
  if (s = scope.Commit(); s != status::kOk) return s;
  db.NoteWrite();
  if (changed) *changed = n;
  return status::kOk;
}

}  // namespace host::db
