// Field numbers of the views the transfer to G/L reads besides the QM G/L
// entry views (whose layouts are in QMGLCO/, QMGLEN/, QMGLDT/) and the G/L
// stand-ins (modules/gl_layout.h): the banks, and the status it answers.
#pragma once

#include <cstdint>

#include "QMBANK/layout.h"
#include "host/core/status.h"

namespace qm::glentries {

inline constexpr host::Status kFailed = 1000;

// QMBANK (QM0003).
namespace qm_bank {
namespace layout = qm::setup::QMBANK;
inline constexpr std::int32_t kCode = layout::BANKCODE, kName = layout::BANKNAME,
                              kGlSource = layout::GLSOURCE;
}  // namespace qm_bank

}  // namespace qm::glentries
