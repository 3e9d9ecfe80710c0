// What the distribution set header (QM0067, table QMDISTH) and its lines
// (QM0068, table QMDISTD) share beside their layouts: the spread methods and
// line commands, the sizes of codes, amounts and percentages, and the
// messages of the set's checks.
#pragma once

#include <cstdint>

#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"

namespace qm::setup::distribution_sets {

// CODEMETH: how the header's total is spread over the lines.
enum Method : std::int16_t { kAmountsTyped = 1, kByPercentage = 2, kEqualParts = 3 };
// PROCESSCMD of the lines.
enum Command : std::int16_t { kNoCommand = 0, kSpread = 1, kClear = 2 };

inline constexpr int kCodeSize = 6;
inline constexpr int kAmountSize = 10, kAmountDecimals = 3;
inline constexpr int kPercentSize = 5, kPercentDecimals = 3;

inline constexpr std::int32_t kMsgNoLines = 35451, kMsgPercentAbove = 35452,
                              kMsgPercentBelow = 35453, kMsgNoTotal = 35454,
                              kMsgTotalDiffers = 35455, kMsgPercentZero = 35480,
                              kMsgPercentNegative = 35481;

}  // namespace qm::setup::distribution_sets
