/*
 * Builds the SELECT that walks a table along one key: the conditions the shape asks for are joined
 * with AND, the rows ordered by that key and their number limited by a parameter.
 */
#include "sql_names.h"
#include "table_statements.h"

namespace host::db {

std::string SeekSql(const TableDef& def, const SeekShape& shape, std::string_view where) {
  std::string conds = KeyEquals(def, shape.key, shape.fixed);
  auto add = [&conds](const std::string& c) {
    if (!conds.empty()) conds += " AND ";
    conds += c;
  };
  if (shape.after) {
    if (shape.part == SeekShape::kInRun)
      add(KeyRunAfter(def, shape.key, shape.fixed, shape.descending));
    else if (shape.part == SeekShape::kPastRun)
      add(KeyPast(def, shape.key, shape.fixed, shape.descending));
    else
      add(KeyAfter(def, shape.key, shape.fixed, shape.descending));
  }
  if (shape.bounded) add(KeyBound(def, shape.key, shape.fixed, shape.descending));
  // The parentheses keep an OR inside `where` from escaping the key conditions, as AND binds
  // tighter.
  if (!where.empty()) add("(" + std::string(where) + ")");
  std::string sql = "SELECT " + SelectList(def) + " FROM " + Quoted(def.name);
  if (!conds.empty()) sql += " WHERE " + conds;
  sql += " ORDER BY " + KeyOrder(def, shape.key, shape.descending) + " LIMIT ?";
  return sql;
}

}  // namespace host::db
