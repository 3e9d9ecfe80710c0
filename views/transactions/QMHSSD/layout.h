// QM0025 history applied document (table QMHSSD): the layout of QMTRSD, field for field
// and key for key (history keeps the open rows as they were); its own
// roto ID, name and strings.
#pragma once

#include "QMTRSD/layout.h"

namespace qm::transactions::QMHSSD {

using namespace transactions::QMTRSD;

inline constexpr const char* kRotoId = "QM0025";
inline constexpr const char* kTable = "QMHSSD";
inline constexpr const char* kSourceName = "qmhssd";
inline constexpr std::uint16_t kDescriptions = 4590;
inline constexpr framework::KeyEntry kKeys[] = {
    {4605, 0, kKey0},
};

}  // namespace qm::transactions::QMHSSD
