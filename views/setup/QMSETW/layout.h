// QM0097 setup wizard (table QMSETW): the field numbers that other views, screens and tests call
// the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMSETW {

inline constexpr const char* kRotoId = "QM0097";
inline constexpr const char* kTable = "QMSETW";

inline constexpr std::int32_t PROCESSCMD = 1;

}  // namespace qm::setup::QMSETW
