// ZQ0100 statement matching activation (process view ZQINIT, no table): its
// record is the activation record (activation/record.h); it writes the
// application register entry "ZQ" and creates no tables.
#pragma once

#include <cstdint>

#include "activation/record.h"

namespace qm::activation::ZQINIT {

using namespace record;

inline constexpr const char* kRotoId = "ZQ0100";
inline constexpr const char* kApplication = "ZQ";
inline constexpr const char* kTable = "ZQINIT";

}  // namespace qm::activation::ZQINIT
