// What the benchmarks' fixtures share to make a large company in a moment:
// set-based copies and changes of its rows, run through the table store
// (host/db/sql_access.h) on a connection of the fixture's own. The plain
// SQLite sides keep connections of their own (plain_sqlite.h). A failure
// stops the program at once (a fixture that half ran measures nothing).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/db/table_def.h"

namespace qm::bench {

[[noreturn]] inline void StopOn(const host::db::Database& db, const std::string& what) {
  std::fprintf(stderr, "company: %s\n  %s\n", db.last_error().c_str(), what.c_str());
  std::abort();
}

// The company at `path` with a transaction begun, for a fixture's changes:
// Commit them, and close the connection before the company is saved or
// signed on to.
inline std::unique_ptr<host::db::Database> OpenForFixture(const std::string& path) {
  host::db::DatabaseOptions options;
  options.durable = false;
  std::unique_ptr<host::db::Database> db;
  std::string error;
  if (host::db::Database::Open(path, &db, &error, options) != 0) {
    std::fprintf(stderr, "company: %s\n", error.c_str());
    std::abort();
  }
  if (db->Begin() != 0) StopOn(*db, "begin");
  return db;
}

inline void Commit(host::db::Database& db) {
  if (db.Commit() != 0) StopOn(db, "commit");
}

inline void Exec(host::db::Database& db, const std::string& sql,
                 const std::vector<host::db::SqlValue>& params = {}) {
  if (host::db::ExecuteSql(db, sql, params) != 0) StopOn(db, sql);
}

// The stored layout of `table`.
inline host::db::TableDef Layout(host::db::Database& db, const std::string& table) {
  host::db::TableDef def;
  if (db.DescribeTable(table, &def) != 0) StopOn(db, "the layout of " + table);
  return def;
}

// The columns of `table` but the store's row ID.
inline std::vector<std::string> Columns(host::db::Database& db, const std::string& table) {
  std::vector<std::string> columns;
  for (const host::db::FieldDef& f : Layout(db, table).fields) columns.push_back(f.name);
  return columns;
}

// Copies the rows of `table` matching `where` (one row, as a rule) to the
// numbers n = 2 to `count`, the columns in `changed` taking their SQL
// expressions of n, the others their values.
inline void CopyRows(host::db::Database& db, const std::string& table, const std::string& where,
                     int count, const std::map<std::string, std::string>& changed) {
  std::string names, values;
  for (const std::string& c : Columns(db, table)) {
    const auto at = changed.find(c);
    names += (names.empty() ? "\"" : ", \"") + c + "\"";
    values += (values.empty() ? "" : ", ") + (at != changed.end() ? at->second : "\"" + c + "\"");
  }
  Exec(db,
       "WITH RECURSIVE seq(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM seq WHERE n < ?) "
       "INSERT INTO \"" + table + "\" (" + names + ") SELECT " + values + " FROM \"" + table +
           "\", seq WHERE " + where,
       {std::int64_t{count}});
}

// A row of `table` with every text blank and every number 0 but `values`
// (texts blank-padded to their field's size, numbers in decimal).
inline void InsertDefaultRow(host::db::Database& db, const std::string& table,
                             const std::map<std::string, std::string>& values) {
  using host::core::FieldType;
  std::string names, marks;
  std::vector<host::db::SqlValue> params;
  for (const host::db::FieldDef& f : Layout(db, table).fields) {
    const bool text = f.type == FieldType::kText || f.type == FieldType::kBytes;
    const auto at = values.find(f.name);
    std::string v = at != values.end() ? at->second : (text ? "" : "0");
    if (text) {
      v.resize(static_cast<std::size_t>(f.size), ' ');
      params.push_back(host::db::SqlBytes(v));
    } else if (f.type == FieldType::kReal) {
      params.emplace_back(std::in_place_type<double>, std::stod(v));
    } else {
      params.emplace_back(std::in_place_type<std::int64_t>, std::stoll(v));
    }
    names += (names.empty() ? "\"" : ", \"") + f.name + "\"";
    marks += marks.empty() ? "?" : ", ?";
  }
  Exec(db, "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")", params);
}

// The first column of the first row of `sql` on the company at `path`, as
// an integer; -1 when there is none.
inline std::int64_t CountOn(const std::string& path, const std::string& sql) {
  std::unique_ptr<host::db::Database> db;
  std::int64_t n = -1;
  if (host::db::Database::Open(path, &db) == 0 && host::db::QueryInteger(*db, sql, {}, &n) != 0)
    n = -1;
  return n;
}

}  // namespace qm::bench
