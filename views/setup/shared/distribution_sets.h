// The names the distribution set header (QM0067, table QMDISTH) and its
// lines (QM0068, table QMDISTD) give the fields they read of each other, and
// that other views read of them (the entry header's set expansion, the
// miscellaneous codes' default set); the numbers are the views' layouts.
#pragma once

#include <cstdint>

#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"

namespace qm::setup::distribution_sets {

// QM0067.
namespace header {
inline constexpr std::int32_t kDistCode = QMDISTH::DISTCODE;
inline constexpr std::int32_t kDistDesc = QMDISTH::DISTDESC;
inline constexpr std::int32_t kCodeMeth = QMDISTH::CODEMETH;
inline constexpr std::int32_t kSwActv = QMDISTH::SWACTV;
inline constexpr std::int32_t kDateInactv = QMDISTH::DATEINACTV;
inline constexpr std::int32_t kTotDist = QMDISTH::TOTDIST;
inline constexpr std::int32_t kTotPct = QMDISTH::TOTPCT;
inline constexpr std::int32_t kAdjLine = QMDISTH::ADJLINE;
inline constexpr std::int32_t kCntEntr = QMDISTH::CNTENTR;
}  // namespace header

// QM0068.
namespace line {
inline constexpr std::int32_t kDistCode = QMDISTD::DISTCODE;
inline constexpr std::int32_t kCntLine = QMDISTD::CNTLINE;
inline constexpr std::int32_t kSrceCode = QMDISTD::SRCECODE;
inline constexpr std::int32_t kDfltDesc = QMDISTD::DFLTDESC;
inline constexpr std::int32_t kAcctDflt = QMDISTD::ACCTDFLT;
inline constexpr std::int32_t kDfTaxCode = QMDISTD::DFTAXCODE;
inline constexpr std::int32_t kDfAmount = QMDISTD::DFAMOUNT;
inline constexpr std::int32_t kDfComments = QMDISTD::DFCOMMENTS;
inline constexpr std::int32_t kAcctDfltUf = QMDISTD::ACCTDFLTUF;
inline constexpr std::int32_t kPuTxClass1 = QMDISTD::PUTXCLASS1;
inline constexpr std::int32_t kPuTxIncl1 = QMDISTD::PUTXINCL1;
inline constexpr std::int32_t kSaTxClass1 = QMDISTD::SATXCLASS1;
inline constexpr std::int32_t kSaTxIncl1 = QMDISTD::SATXINCL1;
inline constexpr std::int32_t kSwForAdj = QMDISTD::SWFORADJ;
inline constexpr std::int32_t kDistPct = QMDISTD::DISTPCT;
inline constexpr std::int32_t kProcessCmd = QMDISTD::PROCESSCMD;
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
