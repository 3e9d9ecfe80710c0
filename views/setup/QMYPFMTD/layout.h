// QM0107 EFT format lines (table QMYPFMTD): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMYPFMTD {

inline constexpr const char* kRotoId = "QM0107";
inline constexpr const char* kTable = "QMYPFMTD";

inline constexpr std::int32_t BANKFORMAT = 1;
inline constexpr std::int32_t FIELDTYPE = 2;
inline constexpr std::int32_t FIELDCNT = 3;
inline constexpr std::int32_t FIELDNAME = 4;
inline constexpr std::int32_t FIELDDATA = 5;
inline constexpr std::int32_t FIELDLEN = 6;
inline constexpr std::int32_t FLDFORMAT = 7;
inline constexpr std::int32_t SWAPPEND = 8;
inline constexpr std::int32_t FLDDIVIDER = 9;
inline constexpr std::int32_t FLDOFFSET = 10;
inline constexpr std::int32_t OPTFIELD1 = 11;
inline constexpr std::int32_t OPTFIELD2 = 12;
inline constexpr std::int32_t TOTHDRFTRS = 13;
inline constexpr std::int32_t FMTDATE = 14;
inline constexpr std::int32_t IMPFLDTYPE = 15;

}  // namespace qm::setup::QMYPFMTD
