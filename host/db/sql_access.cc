#include "host/db/sql_access.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "bind_values.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "write_scope.h"

namespace host::db {

namespace {

std::string FirstWord(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == ';')) ++i;
  // The word is upper-cased for the comparison with the keyword list: " ;commit;" gives "COMMIT".
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word;
}

// Statements that would change the connection's own state rather than the
// company's tables.
bool ControlsConnection(std::string_view sql) {
  const std::string word = FirstWord(sql);
  for (const char* w : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA",
                        "ATTACH", "DETACH", "VACUUM", "ANALYZE", "REINDEX"})
    if (word == w) return true;
  return false;
}

// True for empty text too. Semicolons count as space, so the ";" after a last statement does not
// start another round.
bool OnlySpace(const char* p) {
  for (; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') return false;
  return true;
}

// NULL becomes an empty string, so in the resulting rows it looks the same as an empty text. Blob
// bytes are taken over unchanged.
std::string Text(const QueryValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    std::string text = buffer;
    // Keeps a real recognisable as one: 3.0 prints as "3" and becomes "3.0", while "2.5" and
    // "1e+20" stay. The "n" catches "inf" and "nan".
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
    return std::string(b->begin(), b->end());
  return {};
}

}  // namespace

// Makes a BLOB parameter, which matters in comparisons: SQLite never finds a BLOB equal to a TEXT
// of the same bytes.
SqlValue SqlBytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

Status ExecuteSql(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                  std::int64_t* changed) {
  // The copy supplies the terminating zero that OnlySpace and the prepare call with length -1 rely
  // on.
  const std::string text(sql);
  WriteScope scope(db);
  if (scope.status() != status::kOk) return scope.status();
  const char* next = text.c_str();
  std::int64_t last = 0;
  bool ran = false;
  while (!OnlySpace(next)) {
    if (ControlsConnection(next))
      return db.Refuse(status::kInvalidValue, "statement: transaction and connection control is not run");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (int rc = sqlite3_prepare_v2(db.handle(), next, -1, &raw, &tail); rc != SQLITE_OK) {
      db.Fail(rc, "statement");
      return status::kInvalidValue;
    }
    // Finalizes on each way out of the pass, so no statement is still open when the scope commits.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    // A trailing comment gets past the loop's test but compiles to no statement, which SQLite
    // reports as success with a null handle.
    if (raw == nullptr) break;
    // The tail is looked at before the step, so "INSERT ...; DELETE ..." with parameters is
    // refused before either has run.
    if (!params.empty() && (ran || !OnlySpace(tail)))
      return db.Refuse(status::kInvalidValue, "statement: one statement only with parameters");
    // SQLite would read a parameter left unbound as NULL without complaint, so the counts must
    // match exactly.
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size()))
      return db.Refuse(status::kInvalidValue,
                       "statement: " + std::to_string(sqlite3_bind_parameter_count(raw)) +
                           " parameters expected, " + std::to_string(params.size()) + " given");
    if (int rc = BindValues(raw, 1, params); rc != SQLITE_OK) return db.Fail(rc, "statement");
    if (Status s = db.OpenLevels(); s != status::kOk) return s;
    int rc;
    // Rows are dropped, but stepping must go on to SQLITE_DONE for the statement to finish.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return db.Fail(rc, "statement");
    // Overwritten on each pass, not summed: deletes of 3 and then 2 rows report 2.
    last = sqlite3_changes64(db.handle());
    ran = true;
    next = tail;
  }
  if (Status s = scope.Commit(); s != status::kOk) return s;
  db.NoteWrite();
  if (changed) *changed = last;
  return status::kOk;
}

Status QueryText(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                 TextRows* out) {
  out->clear();
  std::unique_ptr<Query> q;
  if (Status s = Query::Open(db, sql, params, &q); s != status::kOk) return s;
  for (;;) {
    const Status s = q->Next();
    // The end of the rows is the normal way out; after any other failure, rows already read stay
    // in *out.
    if (s == status::kEndOfFetch) return status::kOk;
    if (s != status::kOk) return s;
    std::vector<std::string> row;
    for (int c = 0; c < q->columns(); ++c) row.push_back(Text(q->Value(c)));
    out->push_back(std::move(row));
  }
}

Status QueryInteger(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                    std::int64_t* out) {
  QueryValue v;
  if (Status s = QueryFirstValue(db, sql, params, &v); s != status::kOk) return s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    *out = *i;
    return status::kOk;
  }
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (const auto* d = std::get_if<double>(&v)) {
    *out = static_cast<std::int64_t>(*d);
    return status::kOk;
  }
  if (std::holds_alternative<std::monostate>(v))
    return db.Refuse(status::kNotFound, "query: no value");
  return db.Refuse(status::kInvalidValue, "query: the value is no number");
}

Status ReadSchema(Database& db, std::vector<SchemaEntry>* out) {
  out->clear();
  TextRows rows;
  if (Status s = QueryText(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", {}, &rows))
    return s;
  for (std::vector<std::string>& row : rows) {
    SchemaEntry e;
    e.type = row[0] == "table" ? SchemaEntry::kTable
             : row[0] == "index" ? SchemaEntry::kIndex
                                 : SchemaEntry::kOther;
    e.name = std::move(row[1]);
    // Empty for the indexes SQLite makes itself for UNIQUE and PRIMARY KEY, whose sql column is
    // NULL.
    e.definition = std::move(row[2]);
    out->push_back(std::move(e));
  }
  return status::kOk;
}

// kOk means only that the check ran to its end; the caller must look at *problems for damage
// found.
Status CheckStoreStructure(Database& db, std::vector<std::string>* problems) {
  problems->clear();
  sqlite3_stmt* raw = nullptr;
  if (int rc = sqlite3_prepare_v2(db.handle(), "PRAGMA integrity_check", -1, &raw, nullptr);
      rc != SQLITE_OK)
    return db.Fail(rc, "structure check");
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const std::string text = line ? line : "";
    if (text != "ok") problems->push_back(text);
  }
  return rc == SQLITE_DONE ? status::kOk : db.Fail(rc, "structure check");
}

}  // namespace host::db
