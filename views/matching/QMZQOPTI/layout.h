// QM0069 statement-matching options, one record (key 0 OPTIONID "ZQ01"): the fields and their numbers.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::matching::QMZQOPTI {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0069";
inline constexpr const char* kTable = "QMZQOPTI";
// End of the last stored field: AUTOPOSTQM starts at byte 34 and takes 2.
inline constexpr std::uint16_t kLength = 36;
inline constexpr std::uint16_t kDescriptions = 9400;  // the view's name; field n at + n

// View numbers leave out the four audit fields, so from ARRCPTALLO on, field n is entry n + 3 of
// kStored: 2 maps to 5.
inline constexpr std::int32_t OPTIONID = 1;
inline constexpr std::int32_t ARRCPTALLO = 2;
inline constexpr std::int32_t ARRFNDALLO = 3;
inline constexpr std::int32_t APPAYMALLO = 4;
inline constexpr std::int32_t AUTOPOSTQM = 5;
// Bounds the field and exposed-number tables the view builds, so it must name the highest number.
inline constexpr std::int32_t kLastField = AUTOPOSTQM;

// Found by position: reordering entries would bind view fields to the wrong columns.
inline constexpr framework::FieldRecord kStored[] = {
    {"OPTIONID", 0, 4, FieldType::kText, 0},
    {"AUDTDATE", 4, 5, FieldType::kDate, 0},
    {"AUDTTIME", 9, 5, FieldType::kTime, 0},
    {"AUDTUSER", 14, 8, FieldType::kText, 0},
    {"AUDTORG", 22, 6, FieldType::kText, 0},
    {"ARRCPTALLO", 28, 2, FieldType::kInt16, 0},
    {"ARRFNDALLO", 30, 2, FieldType::kInt16, 0},
    {"APPAYMALLO", 32, 2, FieldType::kInt16, 0},
    {"AUTOPOSTQM", 34, 2, FieldType::kBool, 0},
};

}  // namespace qm::matching::QMZQOPTI
