// QM0057 links of transaction headers to statement lines (table QMTRZQ):
// the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields. Fields 1
// to 27 are those of the history links QM0058 too (QMHSZQ/layout.h).
#pragma once

#include <cstdint>

namespace qm::matching {

// The fields both link views have.
namespace statement_link_fields {
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t UNIQUIFIER = 2;
inline constexpr std::int32_t COUNTER = 3;
inline constexpr std::int32_t REFERENCE = 4;
inline constexpr std::int32_t DATE = 5;
inline constexpr std::int32_t AMOUNT = 6;
inline constexpr std::int32_t TRANSCODE = 7;
inline constexpr std::int32_t TRANSDESC = 8;
inline constexpr std::int32_t STMTNO = 9;
inline constexpr std::int32_t CATEGORY = 10;
inline constexpr std::int32_t COMPMETH = 11;
inline constexpr std::int32_t ENTRYTYPE = 12;
inline constexpr std::int32_t DISTCODE = 13;
inline constexpr std::int32_t AUTOALLOC = 14;
inline constexpr std::int32_t AUTONUMB = 15;
inline constexpr std::int32_t PREFIX = 16;
inline constexpr std::int32_t NEXTNUMB = 17;
inline constexpr std::int32_t ALLOCCNT = 18;
inline constexpr std::int32_t DFAULTCODE = 19;
inline constexpr std::int32_t IMPFILE = 20;
inline constexpr std::int32_t QMREF = 21;
inline constexpr std::int32_t MISCCODE = 22;
inline constexpr std::int32_t SRCECODE = 23;
inline constexpr std::int32_t ACCTID = 24;
inline constexpr std::int32_t BANKNO = 25;
inline constexpr std::int32_t BANKAMOUNT = 26;
inline constexpr std::int32_t COMPARDESC = 27;
}  // namespace statement_link_fields

namespace QMTRZQ {

using namespace statement_link_fields;
inline constexpr const char* kRotoId = "QM0057";
inline constexpr const char* kTable = "QMTRZQ";

inline constexpr std::int32_t ZQMTCHSEQ = 28;
inline constexpr std::int32_t ZQTRNSCODE = 29;
inline constexpr std::int32_t ZQCATEGORY = 30;

}  // namespace QMTRZQ
}  // namespace qm::matching
