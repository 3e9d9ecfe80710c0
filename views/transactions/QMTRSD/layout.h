// QM0020 transaction applied document (table QMTRSD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMTRSD {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0020";
inline constexpr const char* kTable = "QMTRSD";
inline constexpr const char* kSourceName = "qmtrsd";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 149;
inline constexpr std::uint16_t kDescriptions = 4100;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DETAILNO = 4;
inline constexpr std::int32_t DOCNUMBER = 5;
inline constexpr std::int32_t PAYNUMBER = 6;
inline constexpr std::int32_t DOCTYPE = 7;
inline constexpr std::int32_t APPLAMOUNT = 8;
inline constexpr std::int32_t DISCOUNT = 9;
inline constexpr std::int32_t DATEDOC = 10;
inline constexpr std::int32_t RCPTNO = 11;
inline constexpr std::int32_t CUSTID = 12;
inline constexpr std::int32_t ADJAMOUNT = 13;
inline constexpr std::int32_t SWJOB = 14;
inline constexpr std::int32_t kLastField = 14;

inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"DETAILNO", 28, 10, FieldType::kText, 0},
    {"DOCNUMBER", 38, 22, FieldType::kText, 0},
    {"PAYNUMBER", 60, 2, FieldType::kInt16, 0},
    {"DOCTYPE", 62, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 64, 5, FieldType::kDate, 0},
    {"AUDTTIME", 69, 5, FieldType::kTime, 0},
    {"AUDTUSER", 74, 8, FieldType::kText, 0},
    {"AUDTORG", 82, 6, FieldType::kText, 0},
    {"APPLAMOUNT", 88, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 98, 10, FieldType::kDecimal, 3},
    {"DATEDOC", 108, 5, FieldType::kDate, 0},
    {"RCPTNO", 113, 12, FieldType::kText, 0},
    {"CUSTID", 125, 12, FieldType::kText, 0},
    {"ADJAMOUNT", 137, 10, FieldType::kDecimal, 3},
    {"SWJOB", 147, 2, FieldType::kBool, 0},
};

inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO, DOCNUMBER, PAYNUMBER, DOCTYPE};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4115, 0, kKey0},
};

}  // namespace qm::transactions::QMTRSD
