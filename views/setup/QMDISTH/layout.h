// QM0067 distribution set headers (table QMDISTH): the field numbers that other views, screens
// and tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMDISTH {

inline constexpr const char* kRotoId = "QM0067";
inline constexpr const char* kTable = "QMDISTH";

inline constexpr std::int32_t DISTCODE = 1;
inline constexpr std::int32_t DISTDESC = 2;
inline constexpr std::int32_t CODEMETH = 3;
inline constexpr std::int32_t SWACTV = 4;
inline constexpr std::int32_t DATEINACTV = 5;
inline constexpr std::int32_t TOTDIST = 6;
inline constexpr std::int32_t TOTPCT = 7;
inline constexpr std::int32_t ADJLINE = 8;
inline constexpr std::int32_t CNTENTR = 9;

}  // namespace qm::setup::QMDISTH
