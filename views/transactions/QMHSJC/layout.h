// QM0027 history job-cost line (table QMHSJC): the layout of QMTRJC, field for field
// and key for key (history keeps the open rows as they were); its own
// roto ID, name and strings.
#pragma once

#include "QMTRJC/layout.h"

namespace qm::transactions::QMHSJC {

using namespace transactions::QMTRJC;

inline constexpr const char* kRotoId = "QM0027";
inline constexpr const char* kTable = "QMHSJC";
inline constexpr const char* kSourceName = "qmhsjc";
inline constexpr std::uint16_t kDescriptions = 4640;
inline constexpr framework::KeyEntry kKeys[] = {
    {4688, 0, kKey0},
};

}  // namespace qm::transactions::QMHSJC
