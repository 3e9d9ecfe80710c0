// QM0092 clearing (process view QMCLRE, no table): the switches, dates and
// thresholds the clearing screen puts before each command, and what the
// view hands back (the bank's name, the amount a bank's clearing removed).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMCLRE {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0092";
inline constexpr const char* kTable = "QMCLRE";
inline constexpr std::uint16_t kLength = 158;
inline constexpr std::uint16_t kDescriptions = 6800;  // the view's name; field n at + n

inline constexpr std::int32_t CLEARBANK = 1;    // command 0: move to history
inline constexpr std::int32_t BANKCODE = 2;
inline constexpr std::int32_t BANKFROM = 3;     // commands 8, 9
inline constexpr std::int32_t BANKTO = 4;
inline constexpr std::int32_t BANKNAME = 5;
inline constexpr std::int32_t DATEPDSTRT = 6;   // the bank's reconciliation period start
inline constexpr std::int32_t DATEUNTIL = 7;    // move transactions up to this date
inline constexpr std::int32_t DATEHUNTIL = 8;   // purge history up to this date
inline constexpr std::int32_t DATEHIST = 9;     // before it: removed without history
inline constexpr std::int32_t CLEARHIST = 10;
inline constexpr std::int32_t CLEARPJNL = 11;
inline constexpr std::int32_t CLEARPERR = 12;
inline constexpr std::int32_t CLEARREG = 13;    // command 8: the register type to mark
inline constexpr std::int32_t CLEARCHQ = 14;
inline constexpr std::int32_t CLEARRCPT = 15;
inline constexpr std::int32_t CLEARBATCH = 16;
inline constexpr std::int32_t WRKBANKBAL = 17;  // bank amount a command 0 removed
inline constexpr std::int32_t PROCESSCMD = 18;
inline constexpr std::int32_t THRPJNLSEQ = 19;  // commands 5-7: first sequence
inline constexpr std::int32_t THRPERRSEQ = 20;  // commands 5-7: last sequence
inline constexpr std::int32_t THRBATCHID = 21;
inline constexpr std::int32_t CLEARRTRV = 22;   // the screens'; nothing here acts on it
inline constexpr std::int32_t RESETPJNL = 23;
inline constexpr std::int32_t RESETBATCH = 24;
inline constexpr std::int32_t PRINTREG = 25;    // the screens'
inline constexpr std::int32_t FROMWEB = 26;     // meter switch and row counter
inline constexpr std::int32_t kLastField = 26;

inline constexpr framework::FieldRecord kStored[] = {
    {"CLEARBANK", 0, 2, FieldType::kInt16, 0},
    {"BANKCODE", 2, 12, FieldType::kText, 0},
    {"BANKFROM", 14, 12, FieldType::kText, 0},
    {"BANKTO", 26, 12, FieldType::kText, 0},
    {"BANKNAME", 38, 50, FieldType::kText, 0},
    {"DATEPDSTRT", 88, 5, FieldType::kDate, 0},
    {"DATEUNTIL", 93, 5, FieldType::kDate, 0},
    {"DATEHUNTIL", 98, 5, FieldType::kDate, 0},
    {"DATEHIST", 103, 5, FieldType::kDate, 0},
    {"CLEARHIST", 108, 2, FieldType::kInt16, 0},
    {"CLEARPJNL", 110, 2, FieldType::kInt16, 0},
    {"CLEARPERR", 112, 2, FieldType::kInt16, 0},
    {"CLEARREG", 114, 2, FieldType::kInt16, 0},
    {"CLEARCHQ", 116, 2, FieldType::kInt16, 0},
    {"CLEARRCPT", 118, 2, FieldType::kInt16, 0},
    {"CLEARBATCH", 120, 2, FieldType::kInt16, 0},
    {"WRKBANKBAL", 122, 10, FieldType::kDecimal, 3},
    {"PROCESSCMD", 132, 2, FieldType::kInt16, 0},
    {"THRPJNLSEQ", 134, 4, FieldType::kInt32, 0},
    {"THRPERRSEQ", 138, 4, FieldType::kInt32, 0},
    {"THRBATCHID", 142, 6, FieldType::kText, 0},
    {"CLEARRTRV", 148, 2, FieldType::kInt16, 0},
    {"RESETPJNL", 150, 2, FieldType::kInt16, 0},
    {"RESETBATCH", 152, 2, FieldType::kInt16, 0},
    {"PRINTREG", 154, 2, FieldType::kInt16, 0},
    {"FROMWEB", 156, 2, FieldType::kInt16, 0},
};

}  // namespace qm::transactions::QMCLRE
