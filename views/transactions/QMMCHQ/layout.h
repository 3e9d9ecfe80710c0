// QM0040 missing cheques (table QMMCHQ): the record layout, its field
// numbers and key. One row per cheque number of a bank that no transaction
// carries, as the transaction header's command 4 found them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMMCHQ {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0040";
inline constexpr const char* kTable = "QMMCHQ";
inline constexpr const char* kSourceName = "qmmchq";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 48;
inline constexpr std::uint16_t kDescriptions = 5700;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;  // the cheque number, right-aligned in 12
inline constexpr std::int32_t kLastField = 2;

inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},
    {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},
    {"REFERENCE", 36, 12, FieldType::kText, 0},
};

inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE};
inline constexpr framework::KeyEntry kKeys[] = {
    {5703, 0, kKey0},
};

}  // namespace qm::transactions::QMMCHQ
