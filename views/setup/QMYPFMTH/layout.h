// QM0106 EFT format headers (table QMYPFMTH): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields; the
// computed fields follow them (from 29).
#pragma once

#include <cstdint>

namespace qm::setup::QMYPFMTH {

inline constexpr const char* kRotoId = "QM0106";
inline constexpr const char* kTable = "QMYPFMTH";

inline constexpr std::int32_t BANKFORMAT = 1;
inline constexpr std::int32_t FORMATDESC = 2;
inline constexpr std::int32_t FMTNAME = 3;
inline constexpr std::int32_t DISPNAME = 4;
inline constexpr std::int32_t ACTLBNKNME = 5;
inline constexpr std::int32_t COUNTRY = 6;
inline constexpr std::int32_t GROUP = 7;
inline constexpr std::int32_t FORMATTYPE = 8;
inline constexpr std::int32_t FORMATDELM = 9;
inline constexpr std::int32_t FMTAMOUNT = 10;
inline constexpr std::int32_t FMTDATE = 11;
inline constexpr std::int32_t SECUREFMT = 12;
inline constexpr std::int32_t SWSEEDNO = 13;
inline constexpr std::int32_t FIELDTYPE = 14;
inline constexpr std::int32_t SWOPTFMT = 15;
inline constexpr std::int32_t SWCITIFMT = 16;
inline constexpr std::int32_t OPTFIELD1 = 17;
inline constexpr std::int32_t OPTFIELD2 = 18;
inline constexpr std::int32_t OPTFIELD3 = 19;
inline constexpr std::int32_t OPTFIELD4 = 20;
inline constexpr std::int32_t OPTFIELD5 = 21;
inline constexpr std::int32_t OPTFIELD6 = 22;
inline constexpr std::int32_t OPTFIELD7 = 23;
inline constexpr std::int32_t OPTFIELD8 = 24;
inline constexpr std::int32_t OPTFIELD9 = 25;
inline constexpr std::int32_t OPTFIELD10 = 26;
inline constexpr std::int32_t URL = 27;
inline constexpr std::int32_t CLOSEFILE = 28;
inline constexpr std::int32_t PROCESSCMD = 29;

}  // namespace qm::setup::QMYPFMTH
