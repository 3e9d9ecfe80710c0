#include "sql_exec.h"

#include "host/db/database.h"
#include "statement.h"

namespace host::db {

Status RunSql(Database& db, std::string_view sql, std::initializer_list<SqlArg> args,
              const std::function<void(sqlite3_stmt*)>& row, std::string_view what) {
  // A statement with arguments has fixed text: the connection keeps it
  // prepared (the dictionary writes one per field of every table created).
  // One still running (a row callback running the same text) is not reused.
  Statement own;
  sqlite3_stmt* stmt = nullptr;
  if (args.size() != 0)
    if (int rc = db.Prepared(sql, &stmt); rc != SQLITE_OK) return db.Fail(rc, what);
  if (stmt == nullptr || sqlite3_stmt_busy(stmt)) {
    if (int rc = own.Prepare(db.handle(), sql); rc != SQLITE_OK) return db.Fail(rc, what);
    stmt = own.get();
  }
  // A change opens the savepoints of the caller's levels first.
  if (!sqlite3_stmt_readonly(stmt))
    if (Status s = db.OpenLevels(); s != status::kOk) return s;
  const StatementUse use(stmt);
  int index = 1;
  for (const SqlArg& a : args) {
    int rc;
    if (const auto* i = std::get_if<std::int64_t>(&a))
      rc = sqlite3_bind_int64(stmt, index, *i);
    else {
      const std::string_view t = std::get<std::string_view>(a);
      rc = sqlite3_bind_text(stmt, index, t.data(), static_cast<int>(t.size()),
                             SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return db.Fail(rc, what);
    ++index;
  }
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return status::kOk;
    if (rc != SQLITE_ROW) return db.Fail(rc, what);
    if (row) row(stmt);
  }
}

std::string_view ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)))
           : std::string_view();
}

}  // namespace host::db
