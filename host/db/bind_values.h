// Binding the parameters of a translated filter or a query (SqlValue:
// BLOB, INTEGER or REAL) to a statement.
#pragma once

#include <span>

#include "host/db/filter.h"
#include "sql_engine.h"

namespace host::db {

// Binds `values` from parameter `first` on. BLOBs are bound without a
// copy: `values` must outlive the statement's use.
void BindValues(engine::Statement* stmt, int first, std::span<const SqlValue> values);

}  // namespace host::db
