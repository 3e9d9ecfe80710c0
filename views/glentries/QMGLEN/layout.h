// QM0036 QM G/L entry (table QMGLEN): the record layout, its field numbers
// and keys. One row per posted entry of a posting sequence; key 2 orders
// the consolidation (sequence, bank, date).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::glentries::QMGLEN {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0036";
inline constexpr const char* kTable = "QMGLEN";
inline constexpr const char* kSourceName = "qmglen";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 131;
inline constexpr std::uint16_t kDescriptions = 5430;  // the view's name; field n at + n

inline constexpr std::int32_t BSEQUENCE = 1;
inline constexpr std::int32_t ESEQUENCE = 2;
inline constexpr std::int32_t SOURCEAPP = 3;
inline constexpr std::int32_t SOURCETYPE = 4;
inline constexpr std::int32_t PSEQUENCE = 5;
inline constexpr std::int32_t ABATCHNUM = 6;
inline constexpr std::int32_t AENTRYNUM = 7;
inline constexpr std::int32_t BANK = 8;
inline constexpr std::int32_t DESC = 9;
inline constexpr std::int32_t TRANSDATE = 10;
inline constexpr std::int32_t FISCYEAR = 11;
inline constexpr std::int32_t FISCPERIOD = 12;
inline constexpr std::int32_t kLastField = 12;

// Instance mode in which the entries hold the control row's count until
// the view's Post instead of writing it at each insert and delete (the
// posting run's, which writes a sequence's entries alone under "QMPOST").
inline constexpr std::int16_t kModeCountHeld = 20;

inline constexpr int kBankSize = 12;
inline constexpr int kDescSize = 60;

inline constexpr framework::FieldRecord kStored[] = {
    {"BSEQUENCE", 0, 4, FieldType::kInt32, 0},
    {"ESEQUENCE", 4, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 8, 5, FieldType::kDate, 0},
    {"AUDTTIME", 13, 5, FieldType::kTime, 0},
    {"AUDTUSER", 18, 8, FieldType::kText, 0},
    {"AUDTORG", 26, 6, FieldType::kText, 0},
    {"SOURCEAPP", 32, 2, FieldType::kText, 0},
    {"SOURCETYPE", 34, 2, FieldType::kText, 0},
    {"PSEQUENCE", 36, 4, FieldType::kInt32, 0},
    {"ABATCHNUM", 40, 4, FieldType::kInt32, 0},
    {"AENTRYNUM", 44, 4, FieldType::kInt32, 0},
    {"BANK", 48, 12, FieldType::kText, 0},
    {"DESC", 60, 60, FieldType::kText, 0},
    {"TRANSDATE", 120, 5, FieldType::kDate, 0},
    {"FISCYEAR", 125, 4, FieldType::kText, 0},
    {"FISCPERIOD", 129, 2, FieldType::kText, 0},
};

inline constexpr std::int32_t kKey0[] = {BSEQUENCE, ESEQUENCE};
inline constexpr std::int32_t kKey1[] = {BSEQUENCE, ESEQUENCE, BANK, TRANSDATE};
// The consolidation's order: a sequence's entries by bank and date.
inline constexpr std::int32_t kKey2[] = {BSEQUENCE, BANK, TRANSDATE, ESEQUENCE};
// Key names follow the field descriptions.
inline constexpr framework::KeyEntry kKeys[] = {
    {kDescriptions + kLastField + 1, 0, kKey0},
    {kDescriptions + kLastField + 2, 0, kKey1},
    {kDescriptions + kLastField + 3, 0, kKey2},
};

}  // namespace qm::glentries::QMGLEN
