// The field numbers of the G/L batch stand-ins (GL0008 batches, GL0006
// journal headers, GL0010 journal lines, GL0402 their optional fields) that
// their hooks share.
#pragma once

#include <cstdint>

namespace host::modules::gl {

namespace batch {
inline constexpr std::int32_t kBatchId = 1, kActive = 2, kDescription = 3, kLedger = 4, kType = 7,
                              kStatus = 8, kPrinted = 13, kLastEntry = 14, kEntries = 15,
                              kReady = 30;
}  // namespace batch

namespace header {
inline constexpr std::int32_t kBatchId = 1, kEntry = 2;
}  // namespace header

namespace line {
inline constexpr std::int32_t kBatchId = 1, kEntry = 2, kLine = 3, kAmount = 6,
                              kSourceDecimals = 8, kSourceAmount = 9, kHomeCurrency = 10,
                              kRateType = 11, kSourceCurrency = 12, kRate = 14, kRateOperation = 17,
                              kProcessCommand = 25;
}  // namespace line

}  // namespace host::modules::gl
