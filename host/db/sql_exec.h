// Small statements of the store's own bookkeeping (dictionary, register,
// company data), prepared for one use: bind the arguments, step, and hand
// each row to a callback. Hot paths keep prepared statements instead.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "host/core/status.h"

namespace host::db {

class Database;

// An argument: INTEGER or TEXT.
using SqlArg = std::variant<std::int64_t, std::string_view>;

// Runs `sql` with `args`; `row` (optional) sees each result row. 0, or the
// store's status for SQLite's failure (Database::Fail, with `what`).
Status RunSql(Database& db, std::string_view sql, std::initializer_list<SqlArg> args,
              const std::function<void(sqlite3_stmt*)>& row = {},
              std::string_view what = "bookkeeping");

// Column text as a string (empty for NULL).
std::string_view ColumnText(sqlite3_stmt* stmt, int col);

}  // namespace host::db
