// Field numbers of the views the transfer to G/L reads and writes besides
// the QM G/L entry views (whose layouts are in QMGLCO/, QMGLEN/, QMGLDT/):
// the banks, the G/L stand-ins and the statuses it answers.
#pragma once

#include <cstdint>

#include "host/core/status.h"

namespace qm::glentries {

inline constexpr host::Status kFailed = 1000;
// The pseudo field of the instance mode; mode 10 is a system writer.
inline constexpr std::int32_t kInstanceMode = 999999997;

// QMBANK (QM0003).
namespace qm_bank {
inline constexpr std::int32_t kCode = 1, kName = 2, kGlSource = 15;
}  // namespace qm_bank

// The G/L views.
namespace gl {
// GL0008 batches.
inline constexpr std::int32_t kBatchId = 1, kDescription = 3, kLedger = 4, kType = 7,
                              kPrinted = 13, kLastEntry = 14, kEntries = 15, kReady = 30;
// GL0006 journal headers.
inline constexpr std::int32_t kHeaderBatch = 1, kHeaderEntry = 2;
// GL0010 journal lines.
inline constexpr std::int32_t kLineAccount = 4, kLineAmount = 6, kLineSourceAmount = 9,
                              kLineHomeCurrency = 10, kLineRateType = 11, kLineCurrency = 12,
                              kLineProcessCommand = 25;
// GL0402 optional fields of a line, GL0401 those of an account.
inline constexpr std::int32_t kValueField = 4, kValue = 5;
inline constexpr std::int32_t kAccountValueAccount = 1, kAccountValueField = 2;
// GL0002 source codes.
inline constexpr std::int32_t kSourceLedger = 1, kSourceType = 2, kSourceDescription = 3;
// GL0005 options: batches wait for approval before posting.
inline constexpr std::int32_t kOptionsApproval = 12;
}  // namespace gl

}  // namespace qm::glentries
