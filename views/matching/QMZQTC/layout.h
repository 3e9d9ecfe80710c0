// QM0050 bank transaction codes of statement import formats (table QMZQTC): the field numbers
// that other views, screens and tests call the view by. Numbers follow the stored fields, skipping
// the four audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMZQTC {

inline constexpr const char* kRotoId = "QM0050";
inline constexpr const char* kTable = "QMZQTC";

inline constexpr std::int32_t BANKNO = 1;
inline constexpr std::int32_t TRANSCODE = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t CATEGORY = 4;
inline constexpr std::int32_t ZQMTCHSEQ = 5;

}  // namespace qm::matching::QMZQTC
