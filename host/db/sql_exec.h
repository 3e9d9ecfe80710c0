// Small statements of the store's own bookkeeping (dictionary, register,
// company data), prepared for one use: bind the arguments, step, and hand
// each row to a callback. Hot paths keep prepared statements instead.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "host/core/status.h"
#include "sql_engine.h"

namespace host::db {

class Database;

// An argument: INTEGER or TEXT.
using SqlArg = std::variant<std::int64_t, std::string_view>;

// Runs `sql` with `args`; `row` (optional) sees each result row; *changes
// (when given) receives the rows it wrote. 0, or the
// store's status for the engine's failure (Database::Fail, with `what`).
Status RunSql(Database& db, std::string_view sql, std::initializer_list<SqlArg> args,
              const std::function<void(engine::Statement&)>& row = {},
              std::string_view what = "bookkeeping", std::int64_t* changes = nullptr);

// Column text as a string (empty for NULL).
inline std::string_view ColumnText(const engine::Statement& stmt, int col) {
  return stmt.Text(col);
}

}  // namespace host::db
