// QM0044 reversal register (table QMRVSE): one row per reversed bank
// transaction. Field numbers follow the stored fields, skipping the four
// audit fields.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMRVSE {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0044";
inline constexpr const char* kTable = "QMRVSE";
inline constexpr const char* kSourceName = "qmrvse";  // names the view in trace lines
// Has to equal the end of the last stored field: SWPRINTED starts at 239 and takes 2 bytes, which
// gives 241.
inline constexpr std::uint16_t kLength = 241;
inline constexpr std::uint16_t kDescriptions = 6100;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
// From here a field's number and its place in kStored part ways, because the four audit fields are
// stored between UNIQUIFIER and DATE: number 3 is kStored[2], but number 4 is kStored[7].
inline constexpr std::int32_t DATE = 4;
inline constexpr std::int32_t TEXTDESC = 5;
inline constexpr std::int32_t BANKAMOUNT = 6;
inline constexpr std::int32_t GLAMOUNT = 7;
inline constexpr std::int32_t TAXAMOUNT = 8;
inline constexpr std::int32_t TAXPERCNT = 9;
inline constexpr std::int32_t DATERVSE = 10;
inline constexpr std::int32_t RVSEREASON = 11;
inline constexpr std::int32_t USERID = 12;
inline constexpr std::int32_t TYPE = 13;
inline constexpr std::int32_t SWINACCPAC = 14;
inline constexpr std::int32_t DATEPRINT = 15;
inline constexpr std::int32_t SWPRINTED = 16;
// Sizes the field and exposed lists in reversal_register.cc, so it has to rise with a new field:
// 20 stored fields less 4 audit fields leave 16.
inline constexpr std::int32_t kLastField = 16;

// The fields lie end to end, so each offset is the previous offset plus the previous size: AUDTORG
// at 46 with 6 bytes puts DATE at 52. Widening a field moves every later offset and kLength.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 28, 5, FieldType::kDate, 0},
    {"AUDTTIME", 33, 5, FieldType::kTime, 0},
    {"AUDTUSER", 38, 8, FieldType::kText, 0},
    {"AUDTORG", 46, 6, FieldType::kText, 0},
    {"DATE", 52, 5, FieldType::kDate, 0},
    {"TEXTDESC", 57, 60, FieldType::kText, 0},
    {"BANKAMOUNT", 117, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 127, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 137, 10, FieldType::kDecimal, 3},
    {"TAXPERCNT", 147, 10, FieldType::kDecimal, 3},
    {"DATERVSE", 157, 5, FieldType::kDate, 0},
    {"RVSEREASON", 162, 60, FieldType::kText, 0},
    {"USERID", 222, 8, FieldType::kText, 0},
    {"TYPE", 230, 2, FieldType::kInt16, 0},
    {"SWINACCPAC", 232, 2, FieldType::kBool, 0},
    {"DATEPRINT", 234, 5, FieldType::kDate, 0},
    {"SWPRINTED", 239, 2, FieldType::kInt16, 0},
};

// The parts cover the first 28 bytes of the record (12 + 12 + 4). UNIQUIFIER comes last and keeps
// rows with the same bank and reference apart.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER};
inline constexpr framework::KeyEntry kKeys[] = {{6120, 0, kKey0}};

}  // namespace qm::transactions::QMRVSE
