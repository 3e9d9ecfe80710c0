// QM0055 G/L drill-down (table QMDLDN): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMDLDN {

inline constexpr const char* kRotoId = "QM0055";
inline constexpr const char* kTable = "QMDLDN";

inline constexpr std::int32_t SRCETYPE = 1;
inline constexpr std::int32_t DRILLDWNLK = 2;
inline constexpr std::int32_t DRILLTYPE = 3;
inline constexpr std::int32_t ROTOID = 4;
inline constexpr std::int32_t PARAMETERS = 5;
inline constexpr std::int32_t DRILLKEY = 6;

}  // namespace qm::setup::QMDLDN
