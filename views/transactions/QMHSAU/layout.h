// QM0061 history reconciliation audit (table QMHSAU): the layout of QMTRAU, field for field
// and key for key (history keeps the open rows as they were); its own
// roto ID, name and strings.
#pragma once

#include "QMTRAU/layout.h"

namespace qm::transactions::QMHSAU {

using namespace transactions::QMTRAU;

inline constexpr const char* kRotoId = "QM0061";
inline constexpr const char* kTable = "QMHSAU";
inline constexpr const char* kSourceName = "qmhsau";
inline constexpr std::uint16_t kDescriptions = 4690;
inline constexpr framework::KeyEntry kKeys[] = {
    {4700, 0, kKey0},
};

}  // namespace qm::transactions::QMHSAU
