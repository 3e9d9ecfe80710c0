// The names the G/L batch stand-ins (GL0008 batches, GL0006 journal headers,
// GL0010 journal lines, GL0402 their optional fields) give the fields their
// hooks share; the numbers are the stand-ins' layouts (gl_layout.h).
#pragma once

#include <cstdint>

#include "modules/gl_layout.h"

namespace host::modules::gl {

namespace batch {
inline constexpr std::int32_t kBatchId = GL0008::BATCHID, kActive = GL0008::ACTIVESW,
                              kDescription = GL0008::BTCHDESC, kLedger = GL0008::SRCELEDGR,
                              kType = GL0008::BATCHTYPE, kStatus = GL0008::BATCHSTAT,
                              kPrinted = GL0008::SWPRINTED, kLastEntry = GL0008::LASTENTRY,
                              kEntries = GL0008::ENTRYCNT, kReady = GL0008::SWREADY;
}  // namespace batch

namespace header {
inline constexpr std::int32_t kBatchId = GL0006::BATCHID, kEntry = GL0006::BTCHENTRY;
}  // namespace header

namespace line {
inline constexpr std::int32_t kBatchId = GL0010::BATCHNBR, kEntry = GL0010::JOURNALID,
                              kLine = GL0010::TRANSNBR, kAmount = GL0010::TRANSAMT,
                              kSourceDecimals = GL0010::SCURNDEC, kSourceAmount = GL0010::SCURNAMT,
                              kHomeCurrency = GL0010::HCURNCODE, kRateType = GL0010::RATETYPE,
                              kSourceCurrency = GL0010::SCURNCODE, kRate = GL0010::CONVRATE,
                              kRateOperation = GL0010::RATEOPER,
                              kProcessCommand = GL0010::PROCESSCMD;
}  // namespace line

}  // namespace host::modules::gl
