// Registers on a SQLite connection the SQL function that translated filters
// call for LIKE (kLikeFunction). Header-only so that the filter library does
// not link SQLite; include it where the connection is opened (the target must
// link SQLite) and call it once per connection.
#pragma once

#include <sqlite3.h>

#include "host/db/filter.h"

namespace host::db {

namespace filter_sqlite_detail {
inline void Like(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // Blob access first, size second: the size then describes these bytes.
  const void* value = sqlite3_value_blob(argv[0]);
  const std::size_t value_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
  const void* pattern = sqlite3_value_blob(argv[1]);
  const std::size_t pattern_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[1]));
  const std::string_view p(static_cast<const char*>(pattern), pattern ? pattern_size : 0);
  sqlite3_result_int(ctx, FilterLikeMatch(p, static_cast<const std::uint8_t*>(value),
                                          value ? value_size : 0));
}
}  // namespace filter_sqlite_detail

// SQLITE_OK, or SQLite's error code.
inline int RegisterFilterFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(db, kLikeFunction, 2,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, &filter_sqlite_detail::Like, nullptr, nullptr,
                                    nullptr);
}

}  // namespace host::db
