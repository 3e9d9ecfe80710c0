// QM0091 Create G/L Batch (no table): the field numbers that screens and tests call the view
// by, its two fields.
#pragma once

#include <cstdint>

namespace qm::glentries::QMGLTR {

inline constexpr const char* kRotoId = "QM0091";

inline constexpr std::int32_t SWCREATEGL = 1;
inline constexpr std::int32_t THRPOSTSEQ = 2;

}  // namespace qm::glentries::QMGLTR
