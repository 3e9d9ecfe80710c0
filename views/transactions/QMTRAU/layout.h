// QM0060 transaction reconciliation audit (table QMTRAU): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMTRAU {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0060";
inline constexpr const char* kTable = "QMTRAU";
inline constexpr const char* kSourceName = "qmtrau";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 72;
inline constexpr std::uint16_t kDescriptions = 4200;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t UNIQUIFIER = 2;
inline constexpr std::int32_t COUNTER = 3;
inline constexpr std::int32_t RECONCILED = 4;
inline constexpr std::int32_t STATUS = 5;
inline constexpr std::int32_t BANKBAL = 6;
inline constexpr std::int32_t RECSRCEAPP = 7;
inline constexpr std::int32_t USERTREDIT = 8;
inline constexpr std::int32_t DATEEDIT = 9;
inline constexpr std::int32_t kLastField = 9;

inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"COUNTER", 16, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 20, 5, FieldType::kDate, 0},
    {"AUDTTIME", 25, 5, FieldType::kTime, 0},
    {"AUDTUSER", 30, 8, FieldType::kText, 0},
    {"AUDTORG", 38, 6, FieldType::kText, 0},
    {"RECONCILED", 44, 2, FieldType::kInt16, 0},
    {"STATUS", 46, 1, FieldType::kText, 0},
    {"BANKBAL", 47, 10, FieldType::kDecimal, 3},
    {"RECSRCEAPP", 57, 2, FieldType::kText, 0},
    {"USERTREDIT", 59, 8, FieldType::kText, 0},
    {"DATEEDIT", 67, 5, FieldType::kDate, 0},
};

inline constexpr std::int32_t kKey0[] = {BANKCODE, UNIQUIFIER, COUNTER};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4210, 0, kKey0},
};

}  // namespace qm::transactions::QMTRAU
