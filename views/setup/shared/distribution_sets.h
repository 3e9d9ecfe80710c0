// The field numbers the distribution set header (QM0067, table QMDISTH) and
// its lines (QM0068, table QMDISTD) read of each other, and what other
// views read of them (the entry header's set expansion, the miscellaneous
// codes' default set).
#pragma once

#include <cstdint>

namespace qm::setup::distribution_sets {

// QM0067.
namespace header {
enum Field : std::int32_t {
  kDistCode = 1, kDistDesc, kCodeMeth, kSwActv, kDateInactv, kTotDist, kTotPct, kAdjLine,
  kCntEntr,
};
}  // namespace header

// QM0068.
namespace line {
enum Field : std::int32_t {
  kDistCode = 1, kCntLine, kSrceCode, kDfltDesc, kAcctDflt, kDfTaxCode, kDfAmount, kDfComments,
  kAcctDfltUf, kPuTxClass1, kPuTxIncl1 = 15, kSaTxClass1 = 20, kSaTxIncl1 = 25, kSwForAdj = 30,
  kDistPct, kProcessCmd,
};
}  // namespace line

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
