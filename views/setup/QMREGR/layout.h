// QM0043 the cheque and receipt register (table QMREGR): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMREGR {

inline constexpr const char* kRotoId = "QM0043";
inline constexpr const char* kTable = "QMREGR";

inline constexpr std::int32_t REGTYPE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t BANKCODE = 3;
inline constexpr std::int32_t STATUS = 4;
inline constexpr std::int32_t DATEENTRY = 5;
inline constexpr std::int32_t DATEPRINT = 6;
inline constexpr std::int32_t BATCHID = 7;
inline constexpr std::int32_t ENTRYNO = 8;
inline constexpr std::int32_t SRCECURR = 9;
inline constexpr std::int32_t TEXTDESC = 10;
inline constexpr std::int32_t MISCCODE = 11;
inline constexpr std::int32_t SRCEAMOUNT = 12;
inline constexpr std::int32_t BANKAMOUNT = 13;
inline constexpr std::int32_t BTCHNODEC = 14;
inline constexpr std::int32_t MISCNODEC = 15;
inline constexpr std::int32_t TAXGROUP = 16;
inline constexpr std::int32_t SWPRINTED = 17;

}  // namespace qm::setup::QMREGR
