// Statements by SQL text on a company's database, for the few callers
// outside the store that must write or read rows no view writes or reads:
// a test that damages a company or counts its rows, a benchmark that fills
// a table in bulk. Everything else goes through tables, cursors and
// queries, which keep the dictionary, the record caches and the record
// locks right; these calls keep none of that beyond telling the
// connection's read-ahead that the tables changed.
//
// Values travel only as bound parameters ("?" in order); the text is SQL
// that both engines take, with tables and columns named as the store
// creates them (docs/store.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"
#include "host/db/filter.h"

namespace host::db {

class Database;

// A text or byte string as a parameter, bound as the store keeps them
// (BLOB).
SqlValue SqlBytes(std::string_view text);

// Runs one statement that changes the database (INSERT, UPDATE, DELETE, or
// a CREATE or DROP of a table, index or trigger), whole or not at all: in a
// savepoint inside the caller's transaction, else in a transaction of its
// own. With no parameters `sql` may hold several statements separated by
// ";", run in order under that one scope. Transaction control, PRAGMA,
// ATTACH and the like are refused: they would upset the connection's
// state. *changed (when given): the rows the last statement inserted,
// changed or deleted. 0, kInvalidValue for SQL that does not compile or is
// refused, or the store's status when it cannot run (reason in
// db.last_error()).
Status ExecuteSql(Database& db, std::string_view sql, const std::vector<SqlValue>& params = {},
                  std::int64_t* changed = nullptr);

// Result rows of a query with every column as text: NULL as "", an integer
// in decimal, a real as SQL prints it, text and byte strings as their
// bytes.
using TextRows = std::vector<std::vector<std::string>>;

// The rows of one query (see Query::Open for what is run); *out is
// replaced. 0, or the store's status.
Status QueryText(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                 TextRows* out);

// The first column of the first row as an integer (a count, a sum):
// 0, status::kNotFound when there is no row or it is NULL, or the store's
// status.
Status QueryInteger(Database& db, std::string_view sql, const std::vector<SqlValue>& params,
                    std::int64_t* out);

// One table or index of the database (the store's bookkeeping included)
// with its definition as the engine keeps it (empty for one the engine
// made itself, a unique key's index).
struct SchemaEntry {
  enum Type { kTable, kIndex, kOther } type = kOther;
  std::string name;
  std::string definition;
};

// Every table and index of the database, in order of name: what a test
// compares between two companies made two ways, or walks to read every row.
Status ReadSchema(Database& db, std::vector<SchemaEntry>* out);

// The engine's own check of the database's structure (pages, indexes):
// 0 with *problems empty when it is sound, 0 with one line per problem
// found, or the store's status when the check cannot run.
Status CheckStoreStructure(Database& db, std::vector<std::string>* problems);

}  // namespace host::db
