// QM0033 distribution codes (table QMDIST): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields; the
// computed fields start at 34.
#pragma once

#include <cstdint>

namespace qm::setup::QMDIST {

inline constexpr const char* kRotoId = "QM0033";
inline constexpr const char* kTable = "QMDIST";

inline constexpr std::int32_t DISTCODE = 1;
inline constexpr std::int32_t UNIQUIFIER = 2;
inline constexpr std::int32_t DISTDESC = 3;
inline constexpr std::int32_t SRCECODE = 4;
inline constexpr std::int32_t DFLTDESC = 5;
inline constexpr std::int32_t ACCTDFLT = 6;
inline constexpr std::int32_t DFTAXCODE = 7;
inline constexpr std::int32_t DFAMOUNT = 8;
inline constexpr std::int32_t DFCOMMENTS = 9;
inline constexpr std::int32_t ACCTDFLTUF = 10;
inline constexpr std::int32_t PUTXCLASS1 = 11;
inline constexpr std::int32_t PUTXCLASS2 = 12;
inline constexpr std::int32_t PUTXCLASS3 = 13;
inline constexpr std::int32_t PUTXCLASS4 = 14;
inline constexpr std::int32_t PUTXCLASS5 = 15;
inline constexpr std::int32_t PUTXINCL1 = 16;
inline constexpr std::int32_t PUTXINCL2 = 17;
inline constexpr std::int32_t PUTXINCL3 = 18;
inline constexpr std::int32_t PUTXINCL4 = 19;
inline constexpr std::int32_t PUTXINCL5 = 20;
inline constexpr std::int32_t SATXCLASS1 = 21;
inline constexpr std::int32_t SATXCLASS2 = 22;
inline constexpr std::int32_t SATXCLASS3 = 23;
inline constexpr std::int32_t SATXCLASS4 = 24;
inline constexpr std::int32_t SATXCLASS5 = 25;
inline constexpr std::int32_t SATXINCL1 = 26;
inline constexpr std::int32_t SATXINCL2 = 27;
inline constexpr std::int32_t SATXINCL3 = 28;
inline constexpr std::int32_t SATXINCL4 = 29;
inline constexpr std::int32_t SATXINCL5 = 30;
inline constexpr std::int32_t SWFORADJ = 31;
inline constexpr std::int32_t BLANKDESC = 34;
inline constexpr std::int32_t DFDISTCODE = 35;
inline constexpr std::int32_t TOTDIST = 36;

}  // namespace qm::setup::QMDIST
