// QM0501 optional-field locations (table QMOFH): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMOFH {

inline constexpr const char* kRotoId = "QM0501";
inline constexpr const char* kTable = "QMOFH";

inline constexpr std::int32_t LOCATION = 1;
inline constexpr std::int32_t VALUES = 2;

}  // namespace qm::setup::QMOFH
