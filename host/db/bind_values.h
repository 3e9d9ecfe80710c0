// Binding the parameters of a translated filter or a query (SqlValue:
// BLOB, INTEGER or REAL) to a statement.
#pragma once

#include <sqlite3.h>

#include <span>

#include "host/db/filter.h"

namespace host::db {

// Binds `values` from parameter `first` on; SQLite's result code. BLOBs are
// bound SQLITE_STATIC: `values` must outlive the statement's use.
int BindValues(sqlite3_stmt* stmt, int first, std::span<const SqlValue> values);

}  // namespace host::db
