#include "sql_exec.h"

#include "host/db/database.h"
#include "statement.h"

namespace host::db {

Status RunSql(Database& db, std::string_view sql, std::initializer_list<SqlArg> args,
              const std::function<void(engine::Statement&)>& row, std::string_view what,
              std::int64_t* changes) {
  // A statement with arguments has fixed text: the connection keeps it
  // prepared (the dictionary writes one per field of every table created).
  // One still running (a row callback running the same text) is not reused.
  Statement own;
  engine::Statement* stmt = nullptr;
  if (args.size() != 0)
    if (engine::Result r = db.Prepared(sql, &stmt); r != engine::kOk) return db.Fail(r, what);
  if (stmt == nullptr || stmt->Busy()) {
    if (engine::Result r = own.Prepare(db.connection(), sql); r != engine::kOk)
      return db.Fail(r, what);
    stmt = own.get();
  }
  // A change opens the savepoints of the caller's levels first.
  if (!stmt->ReadOnly())
    if (Status s = db.OpenLevels(); s != status::kOk) return s;
  const StatementUse use(stmt);
  int index = 1;
  // Texts are bound without a copy: the arguments outlive the run.
  for (const SqlArg& a : args) {
    if (const auto* i = std::get_if<std::int64_t>(&a))
      stmt->BindInt64(index, *i);
    else
      stmt->BindText(index, std::get<std::string_view>(a));
    ++index;
  }
  for (;;) {
    const engine::Result r = stmt->Step();
    if (r == engine::kDone) {
      if (changes) *changes = stmt->Changes();
      return status::kOk;
    }
    if (r != engine::kRow) return db.Fail(r, what);
    if (row) row(*stmt);
  }
}

}  // namespace host::db
