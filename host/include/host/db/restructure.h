// The table restructure: a stored table brought to a newer layout in place,
// without losing a row. Fields are inserted after an anchor field (the bytes
// behind the anchor move up by the new fields' sizes, every existing row
// gets the field's default) and keys are added, removed or given other
// segments. The SQL table, its indexes and the dictionary change in one
// step: a transaction of its own, or a savepoint inside the caller's, so a
// refused or interrupted restructure leaves table, rows and dictionary as
// they were.
//
// Existing rows are not rewritten: a new column carries its default in the
// table's schema, so the cost does not grow with the rows (a key built on
// the rows does). Tables and cursors opened before a restructure keep the
// old layout; reopen them afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"
#include "host/db/table_def.h"

namespace host::db {

class Database;

// One field to insert. Its offset comes from where it goes: the stored
// offset of `after` plus that field's size.
struct FieldInsertion {
  std::string name;  // 1 to 10 letters, digits or _
  int size = 0;
  core::FieldType type = core::FieldType::kText;
  int decimals = 0;
  // The field after which it goes: a stored field, or a field inserted
  // earlier in the same request.
  std::string after;
  // The value existing rows receive: exactly `size` bytes, or empty for 0
  // (numbers, booleans, decimals) and zero bytes (dates, times, texts).
  std::vector<std::uint8_t> default_bytes;
};

enum class KeyOperation { kAdd = 5, kRemove = 6, kChange = 7 };

// One key change, segments named by field. kAdd: `number` must be the
// table's next key (a key stored as this very key already is left as it
// is); kRemove: the keys behind it move down by one; kChange: the key gets
// these flags and segments.
struct KeyChange {
  KeyOperation operation = KeyOperation::kAdd;
  int number = 0;
  std::uint16_t flags = 0;  // 0 unique, else duplicates allowed
  std::vector<std::string> segments;
};

struct RestructureRequest {
  std::string table;
  std::vector<FieldInsertion> fields;  // applied in list order
  std::vector<KeyChange> keys;         // applied after the fields, in order
};

// Applies the request. 0 when the table changed; status::kDbOk (32766) when
// it already had everything asked (nothing changed); kTableNotFound for a
// table the dictionary does not hold; status::kInvalidValue, with the name
// in last_error(), for an anchor or key segment that names no field, a new
// field whose name the table has, a default of the wrong size or one its
// field cannot hold, a key number out of range, or a layout no table can
// have; kDuplicateKey when the rows would repeat a unique key. Nothing
// changes unless it answers 0.
Status Restructure(Database& db, const RestructureRequest& request);

// The layout `stored` with `request` applied, without touching the
// database (what Restructure checks and then stores). Statuses as above;
// *why names what is refused.
Status PlanRestructure(const TableDef& stored, const RestructureRequest& request, TableDef* out,
                       std::string* why);

}  // namespace host::db
