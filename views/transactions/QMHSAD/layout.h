// QM0026 history applied-document adjustment (table QMHSAD): the layout of QMTRAD, field for field
// and key for key (history keeps the open rows as they were); its own
// roto ID, name and strings.
#pragma once

#include "QMTRAD/layout.h"

namespace qm::transactions::QMHSAD {

using namespace transactions::QMTRAD;

inline constexpr const char* kRotoId = "QM0026";
inline constexpr const char* kTable = "QMHSAD";
inline constexpr const char* kSourceName = "qmhsad";
inline constexpr std::uint16_t kDescriptions = 4610;
inline constexpr framework::KeyEntry kKeys[] = {
    {4638, 0, kKey0},
};

}  // namespace qm::transactions::QMHSAD
