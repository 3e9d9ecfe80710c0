// QM0063 retrieval on request (process view QMCKRTRV, no table): the
// ranges and ledger a caller puts before Process, and the source batch and
// entry the run is working on.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMCKRTRV {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0063";
inline constexpr const char* kTable = "QMCKRTRV";
inline constexpr std::uint16_t kLength = 61;
inline constexpr std::uint16_t kDescriptions = 6340;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t BANKCODEFR = 2;
inline constexpr std::int32_t BANKCODETO = 3;
inline constexpr std::int32_t BTCHNBR = 4;
inline constexpr std::int32_t BTCHNBRFR = 5;
inline constexpr std::int32_t BTCHNBRTO = 6;
inline constexpr std::int32_t ENTRYNBR = 7;
inline constexpr std::int32_t SRCEAPP = 8;    // "AP" or "AR"
inline constexpr std::int32_t TRANSTYPE = 9;
inline constexpr std::int32_t ARREFUND = 10;  // with "AR": refunds instead of receipts
inline constexpr std::int32_t kLastField = 10;

inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"BANKCODEFR", 12, 12, FieldType::kText, 0},
    {"BANKCODETO", 24, 12, FieldType::kText, 0},
    {"BTCHNBR", 36, 5, FieldType::kDecimal, 0},
    {"BTCHNBRFR", 41, 5, FieldType::kDecimal, 0},
    {"BTCHNBRTO", 46, 5, FieldType::kDecimal, 0},
    {"ENTRYNBR", 51, 4, FieldType::kDecimal, 0},
    {"SRCEAPP", 55, 2, FieldType::kText, 0},
    {"TRANSTYPE", 57, 2, FieldType::kInt16, 0},
    {"ARREFUND", 59, 2, FieldType::kBool, 0},
};

}  // namespace qm::transactions::QMCKRTRV
