// QM0038 form locations (table QMFORM): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields; the computed
// fields follow them (from 12).
#pragma once

#include <cstdint>

namespace qm::setup::QMFORM {

inline constexpr const char* kRotoId = "QM0038";
inline constexpr const char* kTable = "QMFORM";

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t RECORDTYPE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t LOCATION = 4;
inline constexpr std::int32_t TEXTDESC = 5;
inline constexpr std::int32_t NEXTNO = 6;
inline constexpr std::int32_t PREFIX = 7;
inline constexpr std::int32_t REPSTYLE = 8;
inline constexpr std::int32_t REPFORMAT = 9;
inline constexpr std::int32_t LINESPPAGE = 10;
inline constexpr std::int32_t FMTFILENME = 11;
inline constexpr std::int32_t PRINTTYPE = 12;
inline constexpr std::int32_t NXTRECEIPT = 13;
inline constexpr std::int32_t PROCESSCMD = 14;
inline constexpr std::int32_t RESTOLOCK = 15;
inline constexpr std::int32_t BATCHID = 16;

}  // namespace qm::setup::QMFORM
