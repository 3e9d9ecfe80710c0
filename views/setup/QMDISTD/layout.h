// QM0068 distribution set lines (table QMDISTD): the field numbers that other views, screens and
// tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMDISTD {

// The header view QM0067 composes its lines by the literal "QM0068", not by this constant, so a
// change here must be made there too.
inline constexpr const char* kRotoId = "QM0068";
inline constexpr const char* kTable = "QMDISTD";

inline constexpr std::int32_t DISTCODE = 1;
inline constexpr std::int32_t CNTLINE = 2;
inline constexpr std::int32_t SRCECODE = 3;
inline constexpr std::int32_t DFLTDESC = 4;
inline constexpr std::int32_t ACCTDFLT = 5;
inline constexpr std::int32_t DFTAXCODE = 6;
// An update of a header with CODEMETH 2 or 3 reads this field from each line of the set as a
// packed decimal, and the sum must equal TOTDIST.
inline constexpr std::int32_t DFAMOUNT = 7;
inline constexpr std::int32_t DFCOMMENTS = 8;
inline constexpr std::int32_t ACCTDFLTUF = 9;
// The tax fields run in unbroken fives: class n is PUTXCLASS1 + n - 1, so class 4 is 10 + 3 = 13,
// and its PUTXINCL partner lies 5 higher, at 18.
inline constexpr std::int32_t PUTXCLASS1 = 10;
inline constexpr std::int32_t PUTXCLASS2 = 11;
inline constexpr std::int32_t PUTXCLASS3 = 12;
inline constexpr std::int32_t PUTXCLASS4 = 13;
inline constexpr std::int32_t PUTXCLASS5 = 14;
inline constexpr std::int32_t PUTXINCL1 = 15;
inline constexpr std::int32_t PUTXINCL2 = 16;
inline constexpr std::int32_t PUTXINCL3 = 17;
inline constexpr std::int32_t PUTXINCL4 = 18;
inline constexpr std::int32_t PUTXINCL5 = 19;
inline constexpr std::int32_t SATXCLASS1 = 20;
inline constexpr std::int32_t SATXCLASS2 = 21;
inline constexpr std::int32_t SATXCLASS3 = 22;
inline constexpr std::int32_t SATXCLASS4 = 23;
inline constexpr std::int32_t SATXCLASS5 = 24;
inline constexpr std::int32_t SATXINCL1 = 25;
inline constexpr std::int32_t SATXINCL2 = 26;
inline constexpr std::int32_t SATXINCL3 = 27;
inline constexpr std::int32_t SATXINCL4 = 28;
inline constexpr std::int32_t SATXINCL5 = 29;
inline constexpr std::int32_t SWFORADJ = 30;
inline constexpr std::int32_t DISTPCT = 31;
// When CODEMETH changes on a set with a nonzero total, the header view puts kClear here and then
// runs Process on the composed lines.
inline constexpr std::int32_t PROCESSCMD = 32;

}  // namespace qm::setup::QMDISTD
