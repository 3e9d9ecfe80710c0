#include "host/db/sql_access.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "bind_values.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "sql_engine.h"
#include "write_scope.h"

namespace host::db {

namespace {

std::string FirstWord(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == ';')) ++i;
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

bool OnlySpace(std::string_view text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') return false;
  return true;
}

// The statements of `sql`, each ended where SQLite's tokenizer ends one:
// a ';' inside quotes, a comment or a trigger's BEGIN ... END does not end
// it. The tokenizer is a pure function of the text, so it splits the same
// text for either engine.
std::vector<std::string> Statements(std::string_view sql) {
  std::vector<std::string> out;
  std::string current;
  for (char c : sql) {
    current += c;
    if (c == ';' && sqlite3_complete(current.c_str())) {
      if (!OnlySpace(current)) out.push_back(std::move(current));
      current.clear();
    }
  }
  if (!OnlySpace(current)) out.push_back(std::move(current));
  return out;
}

std::string Text(const QueryValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    std::string text = buffer;
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
    return std::string(b->begin(), b->end());
  return {};
}

}  // namespace

SqlValue SqlBytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

Status ExecuteSql(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                  std::int64_t* changed) {
  const std::vector<std::string> statements = Statements(sql);
  if (!params.empty() && statements.size() > 1)
    return db.Refuse(status::kInvalidValue, "statement: one statement only with parameters");
  for (const std::string& text : statements)
    if (ControlsConnection(text))
      return db.Refuse(status::kInvalidValue, "statement: transaction and connection control is not run");
  WriteScope scope(db);
  if (scope.status() != status::kOk) return scope.status();
  std::int64_t last = 0;
  for (const std::string& text : statements) {
    std::unique_ptr<engine::Statement> stmt;
    // A statement that does not prepare is the caller's text at fault,
    // whatever the engine calls it.
    if (engine::Result r = db.connection().Prepare(text, &stmt); r != engine::kOk) {
      db.Fail(r, "statement");
      return status::kInvalidValue;
    }
    if (stmt->ParameterCount() != static_cast<int>(params.size()))
      return db.Refuse(status::kInvalidValue,
                       "statement: " + std::to_string(stmt->ParameterCount()) +
                           " parameters expected, " + std::to_string(params.size()) + " given");
    BindValues(stmt.get(), 1, params);
    if (Status s = db.OpenLevels(); s != status::kOk) return s;
    engine::Result r;
    while ((r = stmt->Step()) == engine::kRow) {
    }
    if (r != engine::kDone) return db.Fail(r, "statement");
    last = stmt->Changes();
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
  const char* sql =
      db.connection().engine() == CompanyEngine::kSqlite
          ? "SELECT type, name, sql FROM sqlite_schema ORDER BY name"
          : "SELECT 'table', tablename, '' FROM pg_tables WHERE schemaname = current_schema() "
            "UNION ALL SELECT 'index', indexname, indexdef FROM pg_indexes "
            "WHERE schemaname = current_schema() ORDER BY 2";
  if (Status s = QueryText(db, sql, {}, &rows)) return s;
  for (std::vector<std::string>& row : rows) {
    SchemaEntry e;
    e.type = row[0] == "table" ? SchemaEntry::kTable
             : row[0] == "index" ? SchemaEntry::kIndex
                                 : SchemaEntry::kOther;
    e.name = std::move(row[1]);
    e.definition = std::move(row[2]);
    out->push_back(std::move(e));
  }
  return status::kOk;
}

Status CheckStoreStructure(Database& db, std::vector<std::string>* problems) {
  problems->clear();
  // A server checks its own storage; the check is SQLite's file check.
  if (db.connection().engine() != CompanyEngine::kSqlite) return status::kOk;
  std::unique_ptr<engine::Statement> stmt;
  if (engine::Result r = db.connection().Prepare("PRAGMA integrity_check", &stmt); r != engine::kOk)
    return db.Fail(r, "structure check");
  engine::Result r;
  while ((r = stmt->Step()) == engine::kRow) {
    const std::string text(stmt->Text(0));
    if (text != "ok") problems->push_back(text);
  }
  return r == engine::kDone ? status::kOk : db.Fail(r, "structure check");
}

}  // namespace host::db
