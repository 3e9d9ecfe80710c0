#include "bind_values.h"

namespace host::db {

int BindValues(sqlite3_stmt* stmt, int first, std::span<const SqlValue> values) {
  int index = first;
  for (const SqlValue& v : values) {
    int rc;
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
      // A zero-length blob still binds as a BLOB (not NULL) with a non-null pointer.
      rc = sqlite3_bind_blob(stmt, index, b->empty() ? "" : static_cast<const void*>(b->data()),
                             static_cast<int>(b->size()), SQLITE_STATIC);
    else if (const auto* i = std::get_if<std::int64_t>(&v))
      rc = sqlite3_bind_int64(stmt, index, *i);
    else
      rc = sqlite3_bind_double(stmt, index, std::get<double>(v));
    if (rc != SQLITE_OK) return rc;
    ++index;
  }
  return SQLITE_OK;
}

}  // namespace host::db
