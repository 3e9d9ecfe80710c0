// QM0102 payee bank details (table QMYPMISC): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMYPMISC {

// Gives the payee view's fields fixed numbers, which its rules, field table and audit use to reach
// values in the record.
inline constexpr const char* kRotoId = "QM0102";
inline constexpr const char* kTable = "QMYPMISC";

inline constexpr std::int32_t MISCCODE = 1;
// Set MISCCODE first: the EFT bank check passes unchecked while that is empty.
inline constexpr std::int32_t BANKCODE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
// From here on the stored index is the number plus 3, past the audit stamp: 4 gives index 7. In
// the 6.2 layout Field lowers these numbers by one, so 4 becomes 3.
inline constexpr std::int32_t EFTDESC = 4;
inline constexpr std::int32_t BANKNAME = 5;
inline constexpr std::int32_t ACCOUNT = 6;
inline constexpr std::int32_t BRANCH = 7;
inline constexpr std::int32_t ACCTYPE = 8;
inline constexpr std::int32_t BANKID = 9;
inline constexpr std::int32_t COVERTYPE = 10;
inline constexpr std::int32_t COVERINFO = 11;
inline constexpr std::int32_t BENCODE = 12;
inline constexpr std::int32_t EITYPE = 13;
inline constexpr std::int32_t PAYDETL = 14;
inline constexpr std::int32_t BOPCATG = 15;
inline constexpr std::int32_t BOPREF = 16;
inline constexpr std::int32_t BOPDESC = 17;
inline constexpr std::int32_t SWIFTCTY = 18;
inline constexpr std::int32_t ADDINFO1 = 19;
inline constexpr std::int32_t ADDINFO2 = 20;
inline constexpr std::int32_t SWAPPROVED = 21;
// Base of the description parts: the rules add a part's offset to 22, so the numbers up to
// BENNOLISTS must stay contiguous and in order.
inline constexpr std::int32_t MYSTMTDESC = 22;
inline constexpr std::int32_t BENSTMTDSC = 23;
inline constexpr std::int32_t OWNSTMTDSC = 24;
inline constexpr std::int32_t MYSTMTDSC2 = 25;
inline constexpr std::int32_t BENSTMTDS2 = 26;
inline constexpr std::int32_t OWNSTMTDS2 = 27;
inline constexpr std::int32_t MYSTMTDSC3 = 28;
inline constexpr std::int32_t BENSTMTDS3 = 29;
inline constexpr std::int32_t OWNSTMTDS3 = 30;
inline constexpr std::int32_t MYDIVIDER1 = 31;
inline constexpr std::int32_t MYOWNDIV1 = 32;
inline constexpr std::int32_t BENDIVIDR1 = 33;
inline constexpr std::int32_t BOWNDIVID1 = 34;
inline constexpr std::int32_t MYDIVIDER2 = 35;
inline constexpr std::int32_t MYOWNDIV2 = 36;
inline constexpr std::int32_t BENDIVIDR2 = 37;
inline constexpr std::int32_t BOWNDIVID2 = 38;
// At 0, Insert and Update copy the EFT bank's parts for this side.
inline constexpr std::int32_t MYNOLISTS = 39;
inline constexpr std::int32_t BENNOLISTS = 40;
// Absent from the 6.2 layout, whose numbers end at 39.
inline constexpr std::int32_t SWDEFAULT = 41;

}  // namespace qm::setup::QMYPMISC
