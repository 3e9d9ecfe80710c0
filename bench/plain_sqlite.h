// What the plain SQLite sides of the benchmarks share: statements run on the
// company file itself, a failure stopping the program at once (a plain side
// that half ran measures nothing).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qm::bench {

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "plain SQLite: %s\n  %s\n", error != nullptr ? error : "", sql.c_str());
    std::abort();
  }
}

// The columns of `table` but the store's row ID.
inline std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> columns;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_info('" + table + "')").c_str(), -1,
                         &st, nullptr) != SQLITE_OK)
    std::abort();
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (c != "host_row_id") columns.push_back(c);
  }
  sqlite3_finalize(st);
  return columns;
}

// A prepared statement, finalized with the object.
struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "plain SQLite: %s\n  %s\n", sqlite3_errmsg(db), sql.c_str());
      std::abort();
    }
  }
  ~Statement() { sqlite3_finalize(st); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Steps once to its end and resets for the next bindings.
  void Run() {
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }
};

}  // namespace qm::bench
