// The query service: set-based reads over a company's tables for the query
// view and reports. A query is one SQL SELECT (or another statement that
// only reads) with "?" parameters; every value from outside travels as a
// parameter, never as SQL text. Statements that would change the database
// are refused: changes go through tables and cursors, which keep the
// dictionary and record locks right, except the set updates of a fixed
// list that UpdateRows runs.
//
// Tables and columns are named as the store creates them: the table name
// and the field names, double-quoted (docs/store.md gives the column types).
//
// A Query holds its statement open between rows, and with it a read
// snapshot of the database: step it to the end or destroy it soon. It must
// be destroyed before its Database.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/core/status.h"
#include "host/db/filter.h"

namespace host::db::engine {
class Statement;
}  // namespace host::db::engine

namespace host::db {

class Database;

// A column value of a result row: NULL, INTEGER, REAL, TEXT or BLOB.
using QueryValue =
    std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

class Query {
 public:
  // Prepares `sql` with `params` (in "?" order). kInvalidValue (reason in
  // db.last_error()) for SQL that does not compile, holds more than one
  // statement, would write, or takes another number of parameters.
  static Status Open(Database& db, std::string_view sql, std::span<const SqlValue> params,
                     std::unique_ptr<Query>* out);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Moves to the next row: 0, or status::kEndOfFetch after the last one
  // (the statement is then closed and its snapshot released).
  Status Next();
  int columns() const;
  std::string column_name(int col) const;
  // The current row's value of column `col` (0-based).
  QueryValue Value(int col) const;

 private:
  Query(Database& db, std::unique_ptr<engine::Statement> stmt, std::vector<SqlValue> params);

  Database* db_;
  std::unique_ptr<engine::Statement> stmt_;
  std::vector<SqlValue> params_;  // bound without a copy: kept while the statement lives
  bool done_ = false;
};

// Runs one UPDATE statement of a fixed list (the query view's named
// changes, never text from outside) with `params` in "?" order, whole or not
// at all: in a savepoint of its own inside the caller's transaction, else
// in a transaction of its own. Like the set counts and deletes of a table it
// does not look at record locks. *changed (when given) is the number of
// rows changed. kInvalidValue (reason in db.last_error()) for SQL that does
// not compile, is no UPDATE, holds more than one statement or takes another
// number of parameters; the store's status when it cannot run.
Status UpdateRows(Database& db, std::string_view sql, std::span<const SqlValue> params,
                  std::int64_t* changed = nullptr);

// The first column of the first row; status::kNotFound when there is no
// row (*out unchanged).
Status QueryFirstValue(Database& db, std::string_view sql, std::span<const SqlValue> params,
                       QueryValue* out);

}  // namespace host::db
