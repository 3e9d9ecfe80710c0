// QM0034 QM G/L control row (table QMGLCO): the record layout, its field
// numbers and key. One row per posting sequence; field numbers follow the
// stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::glentries::QMGLCO {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0034";
inline constexpr const char* kTable = "QMGLCO";
inline constexpr const char* kSourceName = "qmglco";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 97;
inline constexpr std::uint16_t kDescriptions = 5400;  // the view's name; field n at + n

inline constexpr std::int32_t BSEQUENCE = 1;
inline constexpr std::int32_t SOURCEAPP = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t COMPANYID = 4;
inline constexpr std::int32_t FUNCCUR = 5;
inline constexpr std::int32_t FUNCCURDEC = 6;
inline constexpr std::int32_t NENTRIES = 7;
inline constexpr std::int32_t NEXTENTRY = 8;
inline constexpr std::int32_t SWPOSTGL = 9;
inline constexpr std::int32_t DATEPOSTGL = 10;
inline constexpr std::int32_t SWGLCONSL = 11;
inline constexpr std::int32_t DATEPRINT = 12;
inline constexpr std::int32_t SWPRINTED = 13;
inline constexpr std::int32_t kLastField = 13;

inline constexpr int kDescSize = 30;
inline constexpr int kCompanyIdSize = 8;

inline constexpr framework::FieldRecord kStored[] = {
    {"BSEQUENCE", 0, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 4, 5, FieldType::kDate, 0},
    {"AUDTTIME", 9, 5, FieldType::kTime, 0},
    {"AUDTUSER", 14, 8, FieldType::kText, 0},
    {"AUDTORG", 22, 6, FieldType::kText, 0},
    {"SOURCEAPP", 28, 2, FieldType::kText, 0},
    {"DESC", 30, 30, FieldType::kText, 0},
    {"COMPANYID", 60, 8, FieldType::kText, 0},
    {"FUNCCUR", 68, 3, FieldType::kText, 0},
    {"FUNCCURDEC", 71, 2, FieldType::kInt16, 0},
    {"NENTRIES", 73, 4, FieldType::kInt32, 0},
    {"NEXTENTRY", 77, 4, FieldType::kInt32, 0},
    {"SWPOSTGL", 81, 2, FieldType::kInt16, 0},
    {"DATEPOSTGL", 83, 5, FieldType::kDate, 0},
    {"SWGLCONSL", 88, 2, FieldType::kInt16, 0},
    {"DATEPRINT", 90, 5, FieldType::kDate, 0},
    {"SWPRINTED", 95, 2, FieldType::kInt16, 0},
};

inline constexpr std::int32_t kKey0[] = {BSEQUENCE};
// Key names follow the field descriptions.
inline constexpr framework::KeyEntry kKeys[] = {
    {kDescriptions + kLastField + 1, 0, kKey0},
};

}  // namespace qm::glentries::QMGLCO
