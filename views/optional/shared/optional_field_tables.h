// The stored layouts of the optional-field location tables: QMOFH, one row
// a location and level (VALUES counts its setup rows), and QMOFD, the setup
// rows. The setup views QM0501 and QM0500 own the tables; the value views
// read their rows straight from them and the test stand-ins of the tables
// keep them, so that all of them agree on one layout.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/definition.h"
#include "host/core/field_type.h"

namespace qm::optional {

inline constexpr int kLocationsRecordLength = 30;
inline constexpr framework::FieldRecord kLocationsStored[] = {
    {"LOCATION", 0, 2, host::core::FieldType::kInt16, 0},
    {"AUDTDATE", 2, 5, host::core::FieldType::kDate, 0},
    {"AUDTTIME", 7, 5, host::core::FieldType::kTime, 0},
    {"AUDTUSER", 12, 8, host::core::FieldType::kText, 0},
    {"AUDTORG", 20, 6, host::core::FieldType::kText, 0},
    {"VALUES", 26, 4, host::core::FieldType::kInt32, 0},
};

inline constexpr int kSetupRecordLength = 130;
inline constexpr framework::FieldRecord kSetupStored[] = {
    {"LOCATION", 0, 2, host::core::FieldType::kInt16, 0},
    {"OPTFIELD", 2, 12, host::core::FieldType::kText, 0},
    {"AUDTDATE", 14, 5, host::core::FieldType::kDate, 0},
    {"AUDTTIME", 19, 5, host::core::FieldType::kTime, 0},
    {"AUDTUSER", 24, 8, host::core::FieldType::kText, 0},
    {"AUDTORG", 32, 6, host::core::FieldType::kText, 0},
    {"DEFVAL", 38, 60, host::core::FieldType::kText, 0},
    {"TYPE", 98, 2, host::core::FieldType::kInt16, 0},
    {"LENGTH", 100, 2, host::core::FieldType::kInt16, 0},
    {"DECIMALS", 102, 2, host::core::FieldType::kInt16, 0},
    {"ALLOWNULL", 104, 2, host::core::FieldType::kBool, 0},
    {"VALIDATE", 106, 2, host::core::FieldType::kBool, 0},
    {"INITFLAG", 108, 2, host::core::FieldType::kInt16, 0},
    {"SWBANK", 110, 2, host::core::FieldType::kInt16, 0},
    {"SWCB", 112, 2, host::core::FieldType::kInt16, 0},
    {"SWCLEARING", 114, 2, host::core::FieldType::kInt16, 0},
    {"SWTAXRECOV", 116, 2, host::core::FieldType::kInt16, 0},
    {"SWTAXEXP", 118, 2, host::core::FieldType::kInt16, 0},
    {"SWAP", 120, 2, host::core::FieldType::kInt16, 0},
    {"SWAR", 122, 2, host::core::FieldType::kInt16, 0},
    {"SWJC", 124, 2, host::core::FieldType::kInt16, 0},
    {"SWREQUIRED", 126, 2, host::core::FieldType::kInt16, 0},
    {"SWSET", 128, 2, host::core::FieldType::kInt16, 0},
};

// The offset of the field `name` of a layout; a name the layout lacks does
// not compile.
template <std::size_t N>
consteval int OffsetOf(const framework::FieldRecord (&layout)[N], std::string_view name) {
  for (const framework::FieldRecord& f : layout)
    if (name == f.name) return f.offset;
  throw "no such field";
}

}  // namespace qm::optional
