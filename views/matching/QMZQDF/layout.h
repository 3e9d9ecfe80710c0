// QM0051 transaction rules (table QMZQDF): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the
// four audit fields behind UNIQUIFIER; 59 to 68 are computed.
#pragma once

#include <cstdint>

namespace qm::matching::QMZQDF {

inline constexpr const char* kRotoId = "QM0051";
inline constexpr const char* kTable = "QMZQDF";

// Numbers 1 to 5 are the unique key and map to stored index n - 1; the default-rule probe indexes
// the stored table that way, which holds for these five only.
inline constexpr std::int32_t DFAULTCODE = 1;
inline constexpr std::int32_t BANKNO = 2;
inline constexpr std::int32_t CATEGORY = 3;
inline constexpr std::int32_t TRANSCODE = 4;
inline constexpr std::int32_t UNIQUIFIER = 5;
// From here to ZQCATEGORY the stored index is n + 3, so 6 gives 9.
inline constexpr std::int32_t DFAULTDESC = 6;
inline constexpr std::int32_t FORMATDESC = 7;
inline constexpr std::int32_t CATEGDESC = 8;
inline constexpr std::int32_t ENTRYDESC = 9;
inline constexpr std::int32_t COMPARDESC = 10;
// Accepts 0 to 4. Putting the "always" method blanks COMPARDESC, and a rule made from a statement
// line gets 2, contained text.
inline constexpr std::int32_t COMPARMETH = 11;
// Accepts 0 to 2. A put clears MISCCODE; a nonzero type also clears DISTCODE and ACCT, while 0
// resets AUTOALLOC.
inline constexpr std::int32_t ENTRYTYPE = 12;
inline constexpr std::int32_t SRCECODE = 13;
inline constexpr std::int32_t ACCT = 14;
inline constexpr std::int32_t DISTCODE = 15;
inline constexpr std::int32_t MISCCODE = 16;
inline constexpr std::int32_t AUTOALLOC = 17;
inline constexpr std::int32_t COMMENTS = 18;
inline constexpr std::int32_t AUTONUMBER = 19;
inline constexpr std::int32_t PREFIX = 20;
inline constexpr std::int32_t NEXTNUMBER = 21;
inline constexpr std::int32_t STMTAMOUNT = 22;
// The authorities, classes and inclusion switches must each stay five consecutive numbers, because
// loops address them as first + i: TAXCLASS1 + 2 is TAXCLASS3, 30.
inline constexpr std::int32_t TAXAUTH1 = 23;
inline constexpr std::int32_t TAXAUTH2 = 24;
inline constexpr std::int32_t TAXAUTH3 = 25;
inline constexpr std::int32_t TAXAUTH4 = 26;
inline constexpr std::int32_t TAXAUTH5 = 27;
inline constexpr std::int32_t TAXCLASS1 = 28;
inline constexpr std::int32_t TAXCLASS2 = 29;
inline constexpr std::int32_t TAXCLASS3 = 30;
inline constexpr std::int32_t TAXCLASS4 = 31;
inline constexpr std::int32_t TAXCLASS5 = 32;
inline constexpr std::int32_t SWTAXINCL1 = 33;
inline constexpr std::int32_t SWTAXINCL2 = 34;
inline constexpr std::int32_t SWTAXINCL3 = 35;
inline constexpr std::int32_t SWTAXINCL4 = 36;
inline constexpr std::int32_t SWTAXINCL5 = 37;
inline constexpr std::int32_t TAXGROUP = 38;
// Accepts 1 or 2, and decides which set of the bank's tax classes becomes the header defaults.
inline constexpr std::int32_t CLASSTYPE = 39;
inline constexpr std::int32_t CLASSAXIS = 40;
inline constexpr std::int32_t VALUES = 41;
// Chooses what Process does. 0 to 6 pass the check, but 3 and 4 have no case and return 0 without
// doing anything.
inline constexpr std::int32_t PROCESSCMD = 42;
inline constexpr std::int32_t BT2GLCURHM = 43;
inline constexpr std::int32_t BT2GLRTTYP = 44;
inline constexpr std::int32_t BT2GLCURSR = 45;
inline constexpr std::int32_t BT2GLDATE = 46;
inline constexpr std::int32_t BT2GLRATE = 47;
inline constexpr std::int32_t BT2GLSPRD = 48;
inline constexpr std::int32_t BT2GLOP = 49;
inline constexpr std::int32_t BT2GLDTMTH = 50;
inline constexpr std::int32_t HTAXCLASS1 = 51;
inline constexpr std::int32_t HTAXCLASS2 = 52;
inline constexpr std::int32_t HTAXCLASS3 = 53;
inline constexpr std::int32_t HTAXCLASS4 = 54;
inline constexpr std::int32_t HTAXCLASS5 = 55;
inline constexpr std::int32_t ZQMTCHSEQ = 56;
inline constexpr std::int32_t ZQTRNSCODE = 57;
inline constexpr std::int32_t ZQCATEGORY = 58;
// First computed field, at computed index n - 59. With COUNTER it locates the statement line that
// commands 5 and 6 make a rule from.
inline constexpr std::int32_t BANKCODE = 59;
inline constexpr std::int32_t NEWCATEGRY = 60;
inline constexpr std::int32_t NEWUNIQUE = 61;
inline constexpr std::int32_t COUNTER = 62;
inline constexpr std::int32_t NEWPREFIX = 63;
inline constexpr std::int32_t NEWNEXTNO = 64;
inline constexpr std::int32_t QMZQDFHORH = 65;
inline constexpr std::int32_t QMZQDFHOVW = 66;
inline constexpr std::int32_t QMZQDFDORH = 67;
inline constexpr std::int32_t QMZQDFDOVW = 68;

// Keys: 0 (unique) DFAULTCODE, BANKNO, CATEGORY, TRANSCODE, UNIQUIFIER;
// 1 DFAULTCODE, CATEGORY; 2 DFAULTCODE, BANKNO, TRANSCODE, COMPARDESC, COMPARMETH.
inline constexpr std::int16_t kKeyRule = 0, kKeyCategory = 1, kKeyCode = 2;

}  // namespace qm::matching::QMZQDF
