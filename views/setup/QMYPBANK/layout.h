// QM0101 EFT bank settings (table QMYPBANK): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMYPBANK {

inline constexpr const char* kRotoId = "QM0101";
inline constexpr const char* kTable = "QMYPBANK";

// The code also keys the bank's sealed seed in QMYPSEED and is bound into its encryption, so a
// seed sealed under one code does not open under another.
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t EFTNAME = 2;
inline constexpr std::int32_t EFTARRAY = 3;
inline constexpr std::int32_t XPRTPATH = 4;
inline constexpr std::int32_t FILEEXT = 5;
// The five numbers run without a gap, so OPTFIELD1 + i works for i from 0 to 4; i = 5 gives 11,
// which is DATEPROC.
inline constexpr std::int32_t OPTFIELD1 = 6;
inline constexpr std::int32_t OPTFIELD2 = 7;
inline constexpr std::int32_t OPTFIELD3 = 8;
inline constexpr std::int32_t OPTFIELD4 = 9;
inline constexpr std::int32_t OPTFIELD5 = 10;
inline constexpr std::int32_t DATEPROC = 11;
inline constexpr std::int32_t OPTFORMAT = 12;
inline constexpr std::int32_t OPTCITTYPE = 13;
// Three sets of three in the same order: adding 3 moves to the same text of the next set, so 14
// leads to 17 and then 20.
inline constexpr std::int32_t MYSTMTDESC = 14;
inline constexpr std::int32_t BENSTMTDSC = 15;
inline constexpr std::int32_t OWNSTMTDSC = 16;
inline constexpr std::int32_t MYSTMTDSC2 = 17;
inline constexpr std::int32_t BENSTMTDS2 = 18;
inline constexpr std::int32_t OWNSTMTDS2 = 19;
inline constexpr std::int32_t MYSTMTDSC3 = 20;
inline constexpr std::int32_t BENSTMTDS3 = 21;
inline constexpr std::int32_t OWNSTMTDS3 = 22;
// Two sets of four, 23 to 26 and 27 to 30, so a divider's counterpart in the second set is its
// number plus 4.
inline constexpr std::int32_t MYDIVIDER1 = 23;
inline constexpr std::int32_t MYOWNDIV1 = 24;
inline constexpr std::int32_t BENDIVIDR1 = 25;
inline constexpr std::int32_t BOWNDIVID1 = 26;
inline constexpr std::int32_t MYDIVIDER2 = 27;
inline constexpr std::int32_t MYOWNDIV2 = 28;
inline constexpr std::int32_t BENDIVIDR2 = 29;
inline constexpr std::int32_t BOWNDIVID2 = 30;
inline constexpr std::int32_t MYNOLISTS = 31;
inline constexpr std::int32_t BENNOLISTS = 32;
inline constexpr std::int32_t SECUREFMT = 33;
inline constexpr std::int32_t ACCOUNTNO = 34;
inline constexpr std::int32_t BRANCHCODE = 35;
inline constexpr std::int32_t SORTCODE = 36;
inline constexpr std::int32_t TEXTDESC = 37;
inline constexpr std::int32_t REMITNAME = 38;
// Reading this field tells only whether a seed is stored; the seed itself comes from
// eft_seed::Reveal.
inline constexpr std::int32_t SEEDNO = 39;
inline constexpr std::int32_t REFERENCE = 40;
// The same name is field 1 in QMYPFMTD, so qualify it with the right namespace.
inline constexpr std::int32_t BANKFORMAT = 41;
inline constexpr std::int32_t SWPROOFPAY = 42;

}  // namespace qm::setup::QMYPBANK
