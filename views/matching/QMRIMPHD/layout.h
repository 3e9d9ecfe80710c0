// QM0066 import history lines (table QMRIMPHD): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four
// audit fields. Fields 28 to 85 but 68 are the statement lines'
// (QMRIMP/layout.h).
#pragma once

#include <cstdint>

#include "views/matching/QMRIMP/layout.h"

namespace qm::matching::QMRIMPHD {

using namespace statement_line_fields;
inline constexpr const char* kRotoId = "QM0066";
inline constexpr const char* kTable = "QMRIMPHD";

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t SEQUENCENO = 2;
inline constexpr std::int32_t COUNTER = 3;
inline constexpr std::int32_t REFERENCE = 4;
inline constexpr std::int32_t DATE = 5;
inline constexpr std::int32_t AMOUNT = 6;
inline constexpr std::int32_t QMREF = 7;
inline constexpr std::int32_t QMAMOUNT = 8;
inline constexpr std::int32_t STATUS = 9;
inline constexpr std::int32_t UNIQUIFIER = 10;
inline constexpr std::int32_t IMPSTATUS = 11;
inline constexpr std::int32_t PREVSTATUS = 12;
inline constexpr std::int32_t ENTRYTYPE = 13;
inline constexpr std::int32_t STMTNO = 14;
inline constexpr std::int32_t PREVRECAMT = 15;
inline constexpr std::int32_t SRCECODE = 16;
inline constexpr std::int32_t ACCTID = 17;
inline constexpr std::int32_t ACCTIDUF = 18;
inline constexpr std::int32_t TAXCODE = 19;
inline constexpr std::int32_t TAXTYPE = 20;
inline constexpr std::int32_t SWFORBATCH = 21;
inline constexpr std::int32_t TOTIMP = 22;
inline constexpr std::int32_t TOTMATCH = 23;
inline constexpr std::int32_t TOTPREV = 24;
inline constexpr std::int32_t SHOWSTATUS = 25;
inline constexpr std::int32_t IMPORTDESC = 26;
inline constexpr std::int32_t DFAULTCODE = 27;
inline constexpr std::int32_t SWPOSTTOQM = 68;
inline constexpr std::int32_t ZQMTCHSEQ = 86;
inline constexpr std::int32_t ZQTRNSCODE = 87;
inline constexpr std::int32_t ZQCATEGORY = 88;
inline constexpr std::int32_t ORIGCOUNT = 89;
inline constexpr std::int32_t BANKNO = 90;
inline constexpr std::int32_t ENTRYDATE = 91;
inline constexpr std::int32_t SWUSED = 92;
inline constexpr std::int32_t MTMUNIQ = 93;
inline constexpr std::int32_t SWMTMERROR = 94;

}  // namespace qm::matching::QMRIMPHD
