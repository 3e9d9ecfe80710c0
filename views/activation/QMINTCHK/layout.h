// QM0093 integrity-check options (table QMINTCHK): the field numbers that
// the integrity check and the tests call the view by. Numbers follow the
// stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::activation::QMINTCHK {

inline constexpr const char* kRotoId = "QM0093";
inline constexpr const char* kTable = "QMINTCHK";

inline constexpr std::int32_t RECID = 1;
inline constexpr std::int32_t CHKBATCH = 2;
inline constexpr std::int32_t FIXBATCH = 3;
inline constexpr std::int32_t CHKTRANS = 4;
inline constexpr std::int32_t FIXTRANS = 5;
inline constexpr std::int32_t CHKHIST = 6;
inline constexpr std::int32_t FIXHIST = 7;
inline constexpr std::int32_t CHKOPTION = 8;
inline constexpr std::int32_t FIXOPTION = 9;
inline constexpr std::int32_t CHKORPHAN = 10;
inline constexpr std::int32_t FIXORPHAN = 11;
inline constexpr std::int32_t CHKPOSTBT = 12;
inline constexpr std::int32_t FIXPOSTBT = 13;
inline constexpr std::int32_t BANKCODEFR = 14;
inline constexpr std::int32_t BANKCODETO = 15;
inline constexpr std::int32_t CHKBALS = 16;
inline constexpr std::int32_t FIXBALS = 17;
inline constexpr std::int32_t kLastField = FIXBALS;

}  // namespace qm::activation::QMINTCHK
