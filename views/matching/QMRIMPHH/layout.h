// QM0065 import history headers (table QMRIMPHH): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four
// audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMRIMPHH {

inline constexpr const char* kRotoId = "QM0065";
inline constexpr const char* kTable = "QMRIMPHH";

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t SEQUENCENO = 2;
inline constexpr std::int32_t STMTNO = 3;
inline constexpr std::int32_t PLINDATEFR = 4;
inline constexpr std::int32_t PLINDATETO = 5;
inline constexpr std::int32_t TEMPLATE = 6;
inline constexpr std::int32_t FORMAT = 7;
inline constexpr std::int32_t DFAULTCODE = 8;
inline constexpr std::int32_t DFAULTDESC = 9;
inline constexpr std::int32_t BANKNO = 10;
inline constexpr std::int32_t SWAMOUNTS = 11;
inline constexpr std::int32_t SWCLEAR = 12;
inline constexpr std::int32_t SWUNRECON = 13;
inline constexpr std::int32_t SWPURGE = 14;
inline constexpr std::int32_t SWREVERSE = 15;
inline constexpr std::int32_t BANKINFILE = 16;
inline constexpr std::int32_t IMPORTFILE = 17;
inline constexpr std::int32_t REMARKS = 18;
inline constexpr std::int32_t DATE = 19;
inline constexpr std::int32_t FMTNAME = 20;
inline constexpr std::int32_t STMTDATE = 21;
inline constexpr std::int32_t CUTOFFDATE = 22;
inline constexpr std::int32_t LSTSTMTDTE = 23;
inline constexpr std::int32_t BALRUNBANK = 24;
inline constexpr std::int32_t PLINIMP = 25;
inline constexpr std::int32_t PLINMATCH = 26;
inline constexpr std::int32_t PLINPREV = 27;
inline constexpr std::int32_t BALRUNCURR = 28;
inline constexpr std::int32_t STATUS = 29;
inline constexpr std::int32_t PROCESSCMD = 30;

}  // namespace qm::matching::QMRIMPHH
