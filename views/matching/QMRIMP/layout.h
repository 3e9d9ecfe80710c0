// QM0042 imported statement lines (table QMRIMP): the field numbers that
// other views, screens and tests call the view by. Numbers follow the stored
// fields, skipping the four audit fields behind COUNTER. Fields 1 to 27 are
// those of the bank adjustments QM0059 too (QMADJ/layout.h), fields 28 to 85
// but 68 those of the adjustments and of the import history lines QM0066
// (QMRIMPHD/layout.h).
#pragma once

#include <cstdint>

namespace qm::matching {

// The fields the statement lines and the bank adjustments have.
namespace statement_line_head_fields {
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t COUNTER = 3;
inline constexpr std::int32_t DATE = 4;
inline constexpr std::int32_t AMOUNT = 5;
inline constexpr std::int32_t QMREF = 6;
inline constexpr std::int32_t QMAMOUNT = 7;
inline constexpr std::int32_t STATUS = 8;
inline constexpr std::int32_t UNIQUIFIER = 9;
inline constexpr std::int32_t IMPSTATUS = 10;
inline constexpr std::int32_t PREVSTATUS = 11;
inline constexpr std::int32_t ENTRYTYPE = 12;
inline constexpr std::int32_t STMTNO = 13;
inline constexpr std::int32_t PREVRECAMT = 14;
inline constexpr std::int32_t SRCECODE = 15;
inline constexpr std::int32_t ACCTID = 16;
inline constexpr std::int32_t ACCTIDUF = 17;
inline constexpr std::int32_t TAXCODE = 18;
inline constexpr std::int32_t TAXTYPE = 19;
inline constexpr std::int32_t SWFORBATCH = 20;
inline constexpr std::int32_t TOTIMP = 21;
inline constexpr std::int32_t TOTMATCH = 22;
inline constexpr std::int32_t TOTPREV = 23;
inline constexpr std::int32_t SHOWSTATUS = 24;
inline constexpr std::int32_t IMPORTDESC = 25;
inline constexpr std::int32_t DFAULTCODE = 26;
inline constexpr std::int32_t BANKNO = 27;
}  // namespace statement_line_head_fields

// The fields the statement lines, their import history and the bank
// adjustments have.
namespace statement_line_fields {
inline constexpr std::int32_t CATEGORY = 28;
inline constexpr std::int32_t TRANSCODE = 29;
inline constexpr std::int32_t DFAULTUNIQ = 30;
inline constexpr std::int32_t DFAULTDESC = 31;
inline constexpr std::int32_t FORMATDESC = 32;
inline constexpr std::int32_t CATEGDESC = 33;
inline constexpr std::int32_t ENTRYDESC = 34;
inline constexpr std::int32_t COMPARDESC = 35;
inline constexpr std::int32_t COMPARMETH = 36;
inline constexpr std::int32_t IENTRYTYPE = 37;
inline constexpr std::int32_t DISTCODE = 38;
inline constexpr std::int32_t MISCCODE = 39;
inline constexpr std::int32_t AUTOALLOC = 40;
inline constexpr std::int32_t COMMENTS = 41;
inline constexpr std::int32_t AUTONUMBER = 42;
inline constexpr std::int32_t PREFIX = 43;
inline constexpr std::int32_t NEXTNUMBER = 44;
inline constexpr std::int32_t STMTAMOUNT = 45;
inline constexpr std::int32_t TAXAUTH1 = 46;
inline constexpr std::int32_t TAXAUTH2 = 47;
inline constexpr std::int32_t TAXAUTH3 = 48;
inline constexpr std::int32_t TAXAUTH4 = 49;
inline constexpr std::int32_t TAXAUTH5 = 50;
inline constexpr std::int32_t TAXCLASS1 = 51;
inline constexpr std::int32_t TAXCLASS2 = 52;
inline constexpr std::int32_t TAXCLASS3 = 53;
inline constexpr std::int32_t TAXCLASS4 = 54;
inline constexpr std::int32_t TAXCLASS5 = 55;
inline constexpr std::int32_t SWTAXINCL1 = 56;
inline constexpr std::int32_t SWTAXINCL2 = 57;
inline constexpr std::int32_t SWTAXINCL3 = 58;
inline constexpr std::int32_t SWTAXINCL4 = 59;
inline constexpr std::int32_t SWTAXINCL5 = 60;
inline constexpr std::int32_t ALLOCCOUNT = 61;
inline constexpr std::int32_t TAXGROUP = 62;
inline constexpr std::int32_t CLASSTYPE = 63;
inline constexpr std::int32_t CLASSAXIS = 64;
inline constexpr std::int32_t SWBTCHPOST = 65;
inline constexpr std::int32_t BATCHID = 66;
inline constexpr std::int32_t ENTRYNO = 67;
inline constexpr std::int32_t VALUES = 69;
inline constexpr std::int32_t PROCESSCMD = 70;
inline constexpr std::int32_t BT2GLCURHM = 71;
inline constexpr std::int32_t BT2GLRTTYP = 72;
inline constexpr std::int32_t BT2GLCURSR = 73;
inline constexpr std::int32_t BT2GLDATE = 74;
inline constexpr std::int32_t BT2GLRATE = 75;
inline constexpr std::int32_t BT2GLSPRD = 76;
inline constexpr std::int32_t BT2GLOP = 77;
inline constexpr std::int32_t BT2GLDTMTH = 78;
inline constexpr std::int32_t HTAXCLASS1 = 79;
inline constexpr std::int32_t HTAXCLASS2 = 80;
inline constexpr std::int32_t HTAXCLASS3 = 81;
inline constexpr std::int32_t HTAXCLASS4 = 82;
inline constexpr std::int32_t HTAXCLASS5 = 83;
inline constexpr std::int32_t PERIOD = 84;
inline constexpr std::int32_t FISCYR = 85;
}  // namespace statement_line_fields

namespace QMRIMP {

using namespace statement_line_head_fields;
using namespace statement_line_fields;
inline constexpr const char* kRotoId = "QM0042";
inline constexpr const char* kTable = "QMRIMP";

inline constexpr std::int32_t SWPOSTTOQM = 68;
inline constexpr std::int32_t IMPORTFILE = 86;
inline constexpr std::int32_t ZQMTCHSEQ = 87;
inline constexpr std::int32_t ZQTRNSCODE = 88;
inline constexpr std::int32_t ZQCATEGORY = 89;
inline constexpr std::int32_t ENTRYDATE = 90;
inline constexpr std::int32_t SWUSED = 91;
inline constexpr std::int32_t MTMUNIQ = 92;
inline constexpr std::int32_t SWMTMERROR = 93;
inline constexpr std::int32_t kLastField = SWMTMERROR;
// Key 5 (BANKCODE, COUNTER): how other views find the line of a bank's
// counter.
inline constexpr int kKeyByCounter = 5;
// Key 9 (BANKCODE, CATEGORY, PREFIX, DATE): the lines by their numbering
// prefix.
inline constexpr int kKeyByPrefix = 9;

}  // namespace QMRIMP
}  // namespace qm::matching
