// QM0005 miscellaneous codes (table QMMISC): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields; the
// computed fields follow them (from 28).
#pragma once

#include <cstdint>

namespace qm::setup::QMMISC {

inline constexpr const char* kRotoId = "QM0005";
inline constexpr const char* kTable = "QMMISC";

inline constexpr std::int32_t MISCCODE = 1;
inline constexpr std::int32_t MISCNAME = 2;
inline constexpr std::int32_t ADDRESS1 = 3;
inline constexpr std::int32_t ADDRESS2 = 4;
inline constexpr std::int32_t ADDRESS3 = 5;
inline constexpr std::int32_t ADDRESS4 = 6;
inline constexpr std::int32_t POSTCODE = 7;
inline constexpr std::int32_t PHONE1 = 8;
inline constexpr std::int32_t PHONE2 = 9;
inline constexpr std::int32_t FAXNUMBER = 10;
inline constexpr std::int32_t CONTACT = 11;
inline constexpr std::int32_t COMMENTS = 12;
inline constexpr std::int32_t DFLTDIST = 13;
inline constexpr std::int32_t SWKEEPTOT = 14;
inline constexpr std::int32_t YTDAMT = 15;
inline constexpr std::int32_t LYAMT = 16;
inline constexpr std::int32_t SWMULTICUR = 17;
inline constexpr std::int32_t CURRCODE = 18;
inline constexpr std::int32_t RATETYPE = 19;
inline constexpr std::int32_t MISCNODEC = 20;
inline constexpr std::int32_t CITY = 21;
inline constexpr std::int32_t STATE = 22;
inline constexpr std::int32_t COUNTRY = 23;
inline constexpr std::int32_t EMAILADDR = 24;
inline constexpr std::int32_t URLADDR = 25;
inline constexpr std::int32_t BRN = 26;
inline constexpr std::int32_t IDN = 27;
inline constexpr std::int32_t DISTDESC = 28;
inline constexpr std::int32_t COMMAND = 29;

}  // namespace qm::setup::QMMISC
