// QM0064 / QM0999 Bank Services clearing (process view QMRECBS, no table):
// the record's fields and their numbers. The screen opens the view as
// QM0064; the library's own definition names QM0999, and the registry
// serves both IDs from it.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::activation::QMRECBS {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0999";
inline constexpr const char* kScreenRotoId = "QM0064";
inline constexpr const char* kTable = "QMRECBS";
inline constexpr std::uint16_t kLength = 150;
inline constexpr std::uint16_t kDescriptions = 6400;  // the view's name; field n at + n

inline constexpr std::int32_t PROCESSCMD = 1;
inline constexpr std::int32_t BANKCODE = 2;
inline constexpr std::int32_t CLEARFROM = 3;
inline constexpr std::int32_t CLRFMDATE = 4;
inline constexpr std::int32_t CLRTODATE = 5;
inline constexpr std::int32_t SWCLRFMHST = 6;
inline constexpr std::int32_t SWCANCLED = 7;
inline constexpr std::int32_t MESSAGE = 8;
inline constexpr std::int32_t kLastField = MESSAGE;

inline constexpr std::int16_t kCmdClear = 1;

inline constexpr framework::FieldRecord kStored[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"BANKCODE", 2, 12, FieldType::kText, 0},
    {"CLEARFROM", 14, 2, FieldType::kInt16, 0},
    {"CLRFMDATE", 16, 5, FieldType::kDate, 0},
    {"CLRTODATE", 21, 5, FieldType::kDate, 0},
    {"SWCLRFMHST", 26, 2, FieldType::kBool, 0},
    {"SWCANCLED", 28, 2, FieldType::kBool, 0},
    {"MESSAGE", 30, 120, FieldType::kText, 0},
};

}  // namespace qm::activation::QMRECBS
