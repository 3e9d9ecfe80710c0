// QM0502 optional-field command process (table QMOFCMD): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMOFCMD {

inline constexpr const char* kRotoId = "QM0502";
inline constexpr const char* kTable = "QMOFCMD";

inline constexpr std::int32_t PROCESSCMD = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t VALUE = 3;
inline constexpr std::int32_t LOCATION = 4;

}  // namespace qm::setup::QMOFCMD
