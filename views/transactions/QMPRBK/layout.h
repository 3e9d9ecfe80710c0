// QM0056 cash-flow projection (process view QMPRBK, no table): the record's
// fields and their numbers. The record holds the projection's parameters,
// the dates of its periods (results) and the command; the per-period
// amounts are held for the screens and not filled by the view. Field n of
// a thirteen-fold group is its first field + n - 1.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMPRBK {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0056";
inline constexpr const char* kTable = "QMPRBK";
// The end of the last field: PROCESSCMD starts at 895 and takes 2 bytes, giving 897.
inline constexpr std::uint16_t kLength = 897;
inline constexpr std::uint16_t kDescriptions = 6200;  // the view's name; field n at + n
// Also the spacing of the field groups (DATESTRT1 3, DATEEND1 16, INFLOW1 29) and the size of the
// compute's arrays, so it cannot change without renumbering the fields.
inline constexpr int kMaxPeriods = 13;

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t BANKNAME = 2;
// BuildPeriods adds a period index counted from 0, so the third period's start goes to field 5.
inline constexpr std::int32_t DATESTRT1 = 3;
// The end date belongs to its period: Classify accepts a date equal to it.
inline constexpr std::int32_t DATEEND1 = 16;
inline constexpr std::int32_t INFLOW1 = 29;
inline constexpr std::int32_t OUTFLOW1 = 42;
// Not the BUDGET1 that LoadCashBookBudgets reads, which is QMACCT's field of the same name.
inline constexpr std::int32_t BUDGET1 = 55;
inline constexpr std::int32_t ACCBUDGT1 = 68;
// Held as text and parsed by the compute; text with no leading digits gives year 0.
inline constexpr std::int32_t FISCYR = 81;
// Both input and result. The compute clamps it to 0 to 13, caps it at the first year's period
// count and writes back the periods found: 13 asked in a 12-period year gives at most 12. Zero
// ends in message 33517.
inline constexpr std::int32_t NOPERIODS = 82;
// Values below 1 count as 1. Four periods from 11 in 12-period years are 11 and 12, then 1 and 2
// of the next year.
inline constexpr std::int32_t STRTPERIOD = 83;
// Zero or less means the budgets start at STRTPERIOD. Otherwise they shift against the movements:
// with STRTPERIOD 7 and STRTBUDGET 1, the first column pairs period 7's movement with period 1's
// budget.
inline constexpr std::int32_t STRTBUDGET = 84;
inline constexpr std::int32_t BUDGETSET = 85;
inline constexpr std::int32_t BANKCOUNT = 86;
// 1 also makes the passes read the bank-currency amount and tax fields of each line instead of the
// home-currency ones.
inline constexpr std::int32_t CURROPT = 87;
// 0 groups by account, 1 by source code, 2 by segment value. It also decides what ACCTIDFR and
// ACCTIDTO are compared with.
inline constexpr std::int32_t SORTSEQ = 88;
// Both bounds are inclusive. Source codes use only their first 4 characters; segment values
// compare as text, so 10 lies between 1 and 9.
inline constexpr std::int32_t ACCTIDFR = 89;
inline constexpr std::int32_t ACCTIDTO = 90;
// Parsed as a number n that picks the field ACSEGVAL01 + n - 1. Zero takes the whole formatted
// account as the segment value.
inline constexpr std::int32_t SEGCODE = 91;
inline constexpr std::int32_t SEGDESC = 92;
inline constexpr std::int32_t SEGLENGTH = 93;
// Budgets only fill rows that movements have already created; an account with a budget alone gets
// no row.
inline constexpr std::int32_t SWBUDGETS = 94;
// Also affects the opening balance, since the history pass takes its movements off it too.
inline constexpr std::int32_t SWHISTORY = 95;
// Moves tax into the rows without changing the opening balance: amount 100, excluded tax 10 and
// included tax 5 give a movement of 110 when on and 95 when off, and 110 comes off the balance
// either way.
inline constexpr std::int32_t SWINCLTAX = 96;
inline constexpr std::int32_t PROCESSCMD = 97;
inline constexpr std::int32_t kLastField = PROCESSCMD;

// Entry n - 1 describes field n, and each offset is the previous offset plus its size (62 + 5 =
// 67), so inserting or resizing a field moves all that follow, and kLength with them.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"BANKNAME", 12, 50, FieldType::kText, 0},
    {"DATESTRT1", 62, 5, FieldType::kDate, 0},
    {"DATESTRT2", 67, 5, FieldType::kDate, 0},
    {"DATESTRT3", 72, 5, FieldType::kDate, 0},
    {"DATESTRT4", 77, 5, FieldType::kDate, 0},
    {"DATESTRT5", 82, 5, FieldType::kDate, 0},
    {"DATESTRT6", 87, 5, FieldType::kDate, 0},
    {"DATESTRT7", 92, 5, FieldType::kDate, 0},
    {"DATESTRT8", 97, 5, FieldType::kDate, 0},
    {"DATESTRT9", 102, 5, FieldType::kDate, 0},
    {"DATESTRT10", 107, 5, FieldType::kDate, 0},
    {"DATESTRT11", 112, 5, FieldType::kDate, 0},
    {"DATESTRT12", 117, 5, FieldType::kDate, 0},
    {"DATESTRT13", 122, 5, FieldType::kDate, 0},
    {"DATEEND1", 127, 5, FieldType::kDate, 0},
    {"DATEEND2", 132, 5, FieldType::kDate, 0},
    {"DATEEND3", 137, 5, FieldType::kDate, 0},
    {"DATEEND4", 142, 5, FieldType::kDate, 0},
    {"DATEEND5", 147, 5, FieldType::kDate, 0},
    {"DATEEND6", 152, 5, FieldType::kDate, 0},
    {"DATEEND7", 157, 5, FieldType::kDate, 0},
    {"DATEEND8", 162, 5, FieldType::kDate, 0},
    {"DATEEND9", 167, 5, FieldType::kDate, 0},
    {"DATEEND10", 172, 5, FieldType::kDate, 0},
    {"DATEEND11", 177, 5, FieldType::kDate, 0},
    {"DATEEND12", 182, 5, FieldType::kDate, 0},
    {"DATEEND13", 187, 5, FieldType::kDate, 0},
    {"INFLOW1", 192, 10, FieldType::kDecimal, 3},
    {"INFLOW2", 202, 10, FieldType::kDecimal, 3},
    {"INFLOW3", 212, 10, FieldType::kDecimal, 3},
    {"INFLOW4", 222, 10, FieldType::kDecimal, 3},
    {"INFLOW5", 232, 10, FieldType::kDecimal, 3},
    {"INFLOW6", 242, 10, FieldType::kDecimal, 3},
    {"INFLOW7", 252, 10, FieldType::kDecimal, 3},
    {"INFLOW8", 262, 10, FieldType::kDecimal, 3},
    {"INFLOW9", 272, 10, FieldType::kDecimal, 3},
    {"INFLOW10", 282, 10, FieldType::kDecimal, 3},
    {"INFLOW11", 292, 10, FieldType::kDecimal, 3},
    {"INFLOW12", 302, 10, FieldType::kDecimal, 3},
    {"INFLOW13", 312, 10, FieldType::kDecimal, 3},
    {"OUTFLOW1", 322, 10, FieldType::kDecimal, 3},
    {"OUTFLOW2", 332, 10, FieldType::kDecimal, 3},
    {"OUTFLOW3", 342, 10, FieldType::kDecimal, 3},
    {"OUTFLOW4", 352, 10, FieldType::kDecimal, 3},
    {"OUTFLOW5", 362, 10, FieldType::kDecimal, 3},
    {"OUTFLOW6", 372, 10, FieldType::kDecimal, 3},
    {"OUTFLOW7", 382, 10, FieldType::kDecimal, 3},
    {"OUTFLOW8", 392, 10, FieldType::kDecimal, 3},
    {"OUTFLOW9", 402, 10, FieldType::kDecimal, 3},
    {"OUTFLOW10", 412, 10, FieldType::kDecimal, 3},
    {"OUTFLOW11", 422, 10, FieldType::kDecimal, 3},
    {"OUTFLOW12", 432, 10, FieldType::kDecimal, 3},
    {"OUTFLOW13", 442, 10, FieldType::kDecimal, 3},
    {"BUDGET1", 452, 10, FieldType::kDecimal, 3},
    {"BUDGET2", 462, 10, FieldType::kDecimal, 3},
    {"BUDGET3", 472, 10, FieldType::kDecimal, 3},
    {"BUDGET4", 482, 10, FieldType::kDecimal, 3},
    {"BUDGET5", 492, 10, FieldType::kDecimal, 3},
    {"BUDGET6", 502, 10, FieldType::kDecimal, 3},
    {"BUDGET7", 512, 10, FieldType::kDecimal, 3},
    {"BUDGET8", 522, 10, FieldType::kDecimal, 3},
    {"BUDGET9", 532, 10, FieldType::kDecimal, 3},
    {"BUDGET10", 542, 10, FieldType::kDecimal, 3},
    {"BUDGET11", 552, 10, FieldType::kDecimal, 3},
    {"BUDGET12", 562, 10, FieldType::kDecimal, 3},
    {"BUDGET13", 572, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT1", 582, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT2", 592, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT3", 602, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT4", 612, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT5", 622, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT6", 632, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT7", 642, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT8", 652, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT9", 662, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT10", 672, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT11", 682, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT12", 692, 10, FieldType::kDecimal, 3},
    {"ACCBUDGT13", 702, 10, FieldType::kDecimal, 3},
    {"FISCYR", 712, 4, FieldType::kText, 0},
    {"NOPERIODS", 716, 2, FieldType::kInt16, 0},
    {"STRTPERIOD", 718, 2, FieldType::kInt16, 0},
    {"STRTBUDGET", 720, 2, FieldType::kInt16, 0},
    {"BUDGETSET", 722, 1, FieldType::kText, 0},
    {"BANKCOUNT", 723, 2, FieldType::kInt16, 0},
    {"CURROPT", 725, 2, FieldType::kInt16, 0},
    {"SORTSEQ", 727, 2, FieldType::kInt16, 0},
    {"ACCTIDFR", 729, 45, FieldType::kText, 0},
    {"ACCTIDTO", 774, 45, FieldType::kText, 0},
    {"SEGCODE", 819, 6, FieldType::kText, 0},
    {"SEGDESC", 825, 60, FieldType::kText, 0},
    {"SEGLENGTH", 885, 4, FieldType::kDecimal, 0},
    {"SWBUDGETS", 889, 2, FieldType::kBool, 0},
    {"SWHISTORY", 891, 2, FieldType::kBool, 0},
    {"SWINCLTAX", 893, 2, FieldType::kBool, 0},
    {"PROCESSCMD", 895, 2, FieldType::kInt16, 0},
};

}  // namespace qm::transactions::QMPRBK
