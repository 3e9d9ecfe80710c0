// QM0037 cash-flow table (QMCFLW): the record layout, its field numbers and
// key. The cash-flow projection (QM0056) writes one row per group of a
// projection and its total and balance rows; the cash-flow report reads
// them. Field n of a thirteen-fold group is its first field + n - 1.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMCFLW {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0037";
inline constexpr const char* kTable = "QMCFLW";
inline constexpr const char* kSourceName = "qmcflw";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 287;
inline constexpr std::uint16_t kDescriptions = 5750;  // the view's name; field n at + n

inline constexpr std::int32_t RECORDTYPE = 1;
inline constexpr std::int32_t ACCTID = 2;   // the group's key; blank on total rows
inline constexpr std::int32_t ACCTDESC = 3;
inline constexpr std::int32_t SWBUDGET1 = 4;  // 1: the period's amount is a budget
inline constexpr std::int32_t AMOUNT1 = 17;
inline constexpr std::int32_t kLastField = 29;
inline constexpr int kPeriods = 13;

// RECORDTYPE of each kind of row.
enum RowType : std::int16_t {
  kOpening = 0,
  kInflow = 1,
  kTotalInflows = 2,
  kOutflow = 3,
  kTotalOutflows = 4,
  kNet = 5,
  kClosing = 6,
};

inline constexpr framework::FieldRecord kStored[] = {
    {"RECORDTYPE", 0, 2, FieldType::kInt16, 0},
    {"ACCTID", 2, 45, FieldType::kText, 0},
    {"AUDTDATE", 47, 5, FieldType::kDate, 0},
    {"AUDTTIME", 52, 5, FieldType::kTime, 0},
    {"AUDTUSER", 57, 8, FieldType::kText, 0},
    {"AUDTORG", 65, 6, FieldType::kText, 0},
    {"ACCTDESC", 71, 60, FieldType::kText, 0},
    {"SWBUDGET1", 131, 2, FieldType::kBool, 0},
    {"SWBUDGET2", 133, 2, FieldType::kBool, 0},
    {"SWBUDGET3", 135, 2, FieldType::kBool, 0},
    {"SWBUDGET4", 137, 2, FieldType::kBool, 0},
    {"SWBUDGET5", 139, 2, FieldType::kBool, 0},
    {"SWBUDGET6", 141, 2, FieldType::kBool, 0},
    {"SWBUDGET7", 143, 2, FieldType::kBool, 0},
    {"SWBUDGET8", 145, 2, FieldType::kBool, 0},
    {"SWBUDGET9", 147, 2, FieldType::kBool, 0},
    {"SWBUDGET10", 149, 2, FieldType::kBool, 0},
    {"SWBUDGET11", 151, 2, FieldType::kBool, 0},
    {"SWBUDGET12", 153, 2, FieldType::kBool, 0},
    {"SWBUDGET13", 155, 2, FieldType::kBool, 0},
    {"AMOUNT1", 157, 10, FieldType::kDecimal, 3},
    {"AMOUNT2", 167, 10, FieldType::kDecimal, 3},
    {"AMOUNT3", 177, 10, FieldType::kDecimal, 3},
    {"AMOUNT4", 187, 10, FieldType::kDecimal, 3},
    {"AMOUNT5", 197, 10, FieldType::kDecimal, 3},
    {"AMOUNT6", 207, 10, FieldType::kDecimal, 3},
    {"AMOUNT7", 217, 10, FieldType::kDecimal, 3},
    {"AMOUNT8", 227, 10, FieldType::kDecimal, 3},
    {"AMOUNT9", 237, 10, FieldType::kDecimal, 3},
    {"AMOUNT10", 247, 10, FieldType::kDecimal, 3},
    {"AMOUNT11", 257, 10, FieldType::kDecimal, 3},
    {"AMOUNT12", 267, 10, FieldType::kDecimal, 3},
    {"AMOUNT13", 277, 10, FieldType::kDecimal, 3},
};

inline constexpr std::int32_t kKey0[] = {RECORDTYPE, ACCTID};
inline constexpr framework::KeyEntry kKeys[] = {
    {5780, 0, kKey0},
};

}  // namespace qm::transactions::QMCFLW
