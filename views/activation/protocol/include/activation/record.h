// The activation record: the one 19-byte record of every activation view
// (QM0100, QM0105, ZQ0100), which the host reads and writes through Get and
// Put. The views read ACTIVE and LEVEL and write OPERAND, ACTIVE, VERSION
// and LEVEL; OPERATION, STOREAP, STOREAR and PGMFROM are kept for the host.
#pragma once

#include <array>
#include <cstdint>

#include "framework/definition.h"

namespace qm::activation::record {

using host::core::FieldType;

inline constexpr std::uint16_t kLength = 19;

inline constexpr std::int32_t OPERATION = 1;
inline constexpr std::int32_t OPERAND = 2;  // the step running (kOperand...)
inline constexpr std::int32_t ACTIVE = 3;   // 1 once the own register entry is written
inline constexpr std::int32_t VERSION = 4;  // "67A" with ACTIVE
inline constexpr std::int32_t LEVEL = 5;    // 1 with ACTIVE
inline constexpr std::int32_t PGMID = 6;    // the application ID
inline constexpr std::int32_t STOREAP = 7;
inline constexpr std::int32_t STOREAR = 8;
inline constexpr std::int32_t PGMFROM = 9;
inline constexpr std::int32_t kLastField = PGMFROM;

// OPERAND while tables are created or upgraded, and while the register
// entry is written.
inline constexpr std::int16_t kOperandTables = 3;
inline constexpr std::int16_t kOperandRegister = 2;

inline constexpr framework::FieldRecord kStored[] = {
    {"OPERATION", 0, 2, FieldType::kInt16, 0}, {"OPERAND", 2, 2, FieldType::kInt16, 0},
    {"ACTIVE", 4, 2, FieldType::kBool, 0},     {"VERSION", 6, 3, FieldType::kText, 0},
    {"LEVEL", 9, 2, FieldType::kInt16, 0},     {"PGMID", 11, 2, FieldType::kText, 0},
    {"STOREAP", 13, 2, FieldType::kInt16, 0},  {"STOREAR", 15, 2, FieldType::kInt16, 0},
    {"PGMFROM", 17, 2, FieldType::kInt16, 0},
};

// Field n is stored field n - 1 (the record has no audit fields), described
// by string kDescriptions + n.
inline constexpr std::uint16_t kDescriptions = 6900;
constexpr std::array<framework::FieldEntry, kLastField + 1> MakeFields() {
  std::array<framework::FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n)
    f[n] = {static_cast<std::uint16_t>(kDescriptions + n), 0, n - 1, nullptr, nullptr, 0, 0};
  return f;
}
inline constexpr auto kFields = MakeFields();
inline constexpr std::array<std::int32_t, kLastField> kExposed{1, 2, 3, 4, 5, 6, 7, 8, 9};

// The definition of an activation view named `table`: the record alone, no
// keys and no subviews.
constexpr framework::ViewDefinition Definition(const char* table) {
  return {{table, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, {}, {}, {}};
}

// The constants of an activation view: view version "65A" of 20170818 and
// its description string (534, or 514 for QM0105) as its name.
constexpr framework::LibraryConstants Constants(const char* roto_id, const char* source,
                                                std::uint16_t description) {
  using framework::kSlotNone;
  return {roto_id, source, "65A", host::core::Date{20170818}, description, description,
          31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};
}

}  // namespace qm::activation::record
