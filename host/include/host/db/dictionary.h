// The data dictionary of a company: the stored layout of every view table
// (record length, fields in stored order with offsets, sizes, types and
// decimals, keys with their flags and segments), as CreateTable wrote it and
// a restructure changes it. Table names are found without regard to case,
// as SQLite finds tables.
//
// Reads answer kTableNotFound for a table the dictionary does not hold and
// status::kNotFound for a field or key the table does not have; *out is
// then unchanged. A stored layout that no table could have (the rules of
// ValidateTableDef, layout.h: a record of 1 to 65535 bytes, every field
// inside it with a size its type can have, names of letters, digits and _,
// keys of existing fields) is never handed out: the read answers
// kTableMismatch, the error naming the table and what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"
#include "host/db/table_def.h"

namespace host::db {

class Database;

Status ReadLayout(Database& db, std::string_view table, TableDef* out);
// The names of every table the dictionary holds, in name order.
Status ListLayouts(Database& db, std::vector<std::string>* names);
// The stored field named `field` and its 0-based position.
Status ReadFieldLayout(Database& db, std::string_view table, std::string_view field,
                       FieldDef* out, int* position = nullptr);
Status ReadKeyLayout(Database& db, std::string_view table, int key, KeyDef* out);

// Records `def` as the stored layout of its table, replacing any layout
// recorded before. Callers hold a transaction (the table's SQL and its
// layout change together).
Status WriteLayout(Database& db, const TableDef& def);
Status EraseLayout(Database& db, std::string_view table);

}  // namespace host::db
