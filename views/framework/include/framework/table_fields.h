// Adding fields to a stored table behind an anchor: the upgrade step of the
// views whose tables gained fields after a company was made.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "host/core/field_type.h"

namespace qm::framework {

// One field that TableAddFields adds: 10-character name, type, size,
// decimals, and the bytes existing rows receive (empty: 0 for numbers, zero
// bytes for dates and texts; else exactly `size` bytes).
struct NewField {
  std::string name;
  host::core::FieldType type = host::core::FieldType::kText;
  int size = 0;
  int decimals = 0;
  std::vector<std::uint8_t> default_bytes;
};

// TableAddFields' results.
inline constexpr int kFieldsNotAdded = 0, kFieldsAdded = 1, kFieldsPresent = 2;

// Adds `fields` to the stored table `table`, one behind the other after the
// field `anchor`, in one restructure (inside the caller's transaction when
// one is open). In mode 1 a table whose dictionary holds the first field
// already is left alone: kFieldsPresent. Otherwise the meter text shows
// message 37415 with `description` (blank-padded to 30), the table is
// restructured and, on success, the meter advances two steps from
// *meter_position (the position the caller last set; each step adds 1, never
// past 100; null: the meter is not moved): kFieldsAdded. A refusal (an
// unknown table or anchor, a field that exists, a default its field cannot
// hold, a busy database) posts the store's reason and message 37277 with the
// table name (37278 in other modes): kFieldsNotAdded, and table and
// dictionary are as before.
int TableAddFields(Instance& in, std::string_view table, std::span<const NewField> fields,
                   std::string_view description, std::string_view anchor, int mode,
                   int* meter_position);

}  // namespace qm::framework
