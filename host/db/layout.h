// Checks on definition blocks: whether a TableDef can become a table, and
// whether a definition fits the layout stored in the dictionary.
#pragma once

#include <string>

#include "host/core/status.h"
#include "host/db/table_def.h"

namespace host::db {

// 0, or kInvalidValue with the reason in *why: a name that is not 1 to 8
// letters, digits or underscores (or begins with "sqlite"); a record length
// outside 1 to 65535; no fields, or a field whose name is not 1 to 10 such
// characters, repeats another's (SQLite compares names without case), is
// "rowid", "oid" or "_rowid_", has a type outside 1 to 9, a size its type
// cannot have, or lies outside the record; no keys, a key without segments
// or with a segment that names no field.
Status ValidateTableDef(const TableDef& def, std::string* why);

// Same fields (name, offset, size, type, decimals) and keys (uniqueness and
// segments) in the same order, and the same record length.
bool SameLayout(const TableDef& a, const TableDef& b);

// Whether the definition `def` fits the stored layout `stored` as an open
// requires. `exact`: the layouts must be the same. Otherwise the stored
// table may be longer: at least the record length, field and key counts of
// the definition, the definition's fields and keys as its first ones, the
// same name and the same number of segments in key 0. kTableMismatch with
// the reason in *why when it does not.
Status CheckFit(const TableDef& def, const TableDef& stored, bool exact, std::string* why);

}  // namespace host::db
