// What the table store is told about a table: the stored block of a view's
// definition (table header, field records in stored order, key list).
//
// This mirrors the 24-byte table header, the 18-byte field records and the
// key list that a view library hands to the host at Create and TableOpen; the
// framework converts its static tables into a TableDef.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/field_type.h"

namespace host::db {

struct FieldDef {
  std::string name;  // up to 10 characters, trailing blanks removed
  int offset = 0;    // byte offset in the record
  int size = 0;      // bytes
  core::FieldType type = core::FieldType::kText;
  int decimals = 0;  // packed decimals only

  core::FieldShape shape() const { return {type, size, decimals}; }
};

struct KeyDef {
  // 0: unique; other values are handed over unchanged by the views (3 on the
  // batch views' secondary keys) and mean "duplicates allowed".
  std::uint16_t flags = 0;
  std::vector<int> segments;  // 0-based positions in TableDef::fields

  bool unique() const { return flags == 0; }
};

struct TableDef {
  std::string name;  // up to 8 characters, trailing blanks removed
  int record_length = 0;
  std::vector<FieldDef> fields;  // stored order, audit fields included
  std::vector<KeyDef> keys;      // key 0 is the primary key
  // Storage indexes: field positions (0-based, as key segments) of indexes
  // that serve the store's own queries where no key does (a filter on
  // fields no key leads with). They are no keys: nothing is ordered or
  // found by them, the dictionary does not hold them, and a layout is the
  // same with or without them. Made with the table, and by an open of a
  // table made without them (Database::OpenTable).
  std::vector<std::vector<int>> indexes;

  // Index of a field by name (exact, case-sensitive), or -1.
  int FieldIndex(const std::string& field_name) const;
};

}  // namespace host::db
