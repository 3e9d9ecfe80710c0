// The field numbers of the Tax Services stand-in views (tx/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// TX0001 Tax Services tax classes (table TXCLASS).
namespace TX0001 {
// Being inline constexpr, these constants can be included by many source files and still be one
// entity in the program. The pointer is to plain text, so == on it compares addresses; compare the
// characters instead.
inline constexpr const char* kRotoId = "TX0001";
inline constexpr const char* kTable = "TXCLASS";
// Each number holds only inside its own namespace. AUTHORITY is 1 here but 2 in TX0011, and both
// are plain 32-bit integers, so the compiler accepts one view's number used on another.
inline constexpr std::int32_t AUTHORITY = 1;
inline constexpr std::int32_t CLASSTYPE = 2;
inline constexpr std::int32_t CLASSAXIS = 3;
inline constexpr std::int32_t CLASS = 4;
inline constexpr std::int32_t DESC = 5;
}  // namespace TX0001

// TX0002 Tax Services tax authorities (table TXAUTH).
namespace TX0002 {
inline constexpr const char* kRotoId = "TX0002";
inline constexpr const char* kTable = "TXAUTH";
inline constexpr std::int32_t AUTHORITY = 1;
inline constexpr std::int32_t DESC = 2;
inline constexpr std::int32_t SRCECURN = 3;
// MAXTAX comes before MINTAX here, while TX0901 has them the other way round (MINTAX 2, MAXTAX 3).
// Copy between the two views by name, not by position.
inline constexpr std::int32_t MAXTAX = 4;
inline constexpr std::int32_t MINTAX = 5;
// The numbers skip from 5 to 7, then to 9 and 14. They are field numbers, not positions in this
// list, so closing the gaps would make the constants name other fields.
inline constexpr std::int32_t INCLUDABLE = 7;
inline constexpr std::int32_t LIABILITY = 9;
inline constexpr std::int32_t SWTAXRECVB = 14;
inline constexpr std::int32_t RATERECOV = 15;
inline constexpr std::int32_t ACCTRECOV = 16;
inline constexpr std::int32_t SWEXPSEP = 17;
inline constexpr std::int32_t ACCTEXP = 18;
}  // namespace TX0002

// TX0003 Tax Services tax groups (table TXGRP).
namespace TX0003 {
inline constexpr const char* kRotoId = "TX0003";
inline constexpr const char* kTable = "TXGRP";
inline constexpr std::int32_t GROUPID = 1;
inline constexpr std::int32_t TTYPE = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t SRCECURN = 4;
// The five authorities have consecutive numbers, so slot n is AUTHORITY1 + n - 1: slot 3 is 5 + 2
// = 7. A sixth step gives 10, which is SWAUTH1, so a loop must stop at five.
inline constexpr std::int32_t AUTHORITY1 = 5;
inline constexpr std::int32_t AUTHORITY2 = 6;
inline constexpr std::int32_t AUTHORITY3 = 7;
inline constexpr std::int32_t AUTHORITY4 = 8;
inline constexpr std::int32_t AUTHORITY5 = 9;
// This run keeps the slot order of the authorities, five numbers higher: AUTHORITY2 is 6 and
// SWAUTH2 is 11.
inline constexpr std::int32_t SWAUTH1 = 10;
inline constexpr std::int32_t SWAUTH2 = 11;
inline constexpr std::int32_t SWAUTH3 = 12;
inline constexpr std::int32_t SWAUTH4 = 13;
inline constexpr std::int32_t SWAUTH5 = 14;
// This run starts at 17, not 15, so it doesn't follow straight on from SWAUTH5. Its distance from
// the authority of the same slot is 12: slot 4 is 8 + 12 = 20.
inline constexpr std::int32_t SWSECOND1 = 17;
inline constexpr std::int32_t SWSECOND2 = 18;
inline constexpr std::int32_t SWSECOND3 = 19;
inline constexpr std::int32_t SWSECOND4 = 20;
inline constexpr std::int32_t SWSECOND5 = 21;
// The distance from the authority of the same slot is 17 here: slot 5 is 9 + 17 = 26. One step
// further is RATETYPE.
inline constexpr std::int32_t AUTHREF1 = 22;
inline constexpr std::int32_t AUTHREF2 = 23;
inline constexpr std::int32_t AUTHREF3 = 24;
inline constexpr std::int32_t AUTHREF4 = 25;
inline constexpr std::int32_t AUTHREF5 = 26;
inline constexpr std::int32_t RATETYPE = 27;
}  // namespace TX0003

// TX0004 Tax Services tax rates (table TXRATE).
namespace TX0004 {
inline constexpr const char* kRotoId = "TX0004";
inline constexpr const char* kTable = "TXRATE";
inline constexpr std::int32_t AUTHORITY = 1;
inline constexpr std::int32_t TTYPE = 2;
inline constexpr std::int32_t BUYERCLASS = 3;
// Rate n has the number ITEMRATE1 + n - 1, so rate 10 is 4 + 9 = 13. Counting must start at 1,
// since n = 0 gives 3, which is BUYERCLASS.
inline constexpr std::int32_t ITEMRATE1 = 4;
inline constexpr std::int32_t ITEMRATE2 = 5;
inline constexpr std::int32_t ITEMRATE3 = 6;
inline constexpr std::int32_t ITEMRATE4 = 7;
inline constexpr std::int32_t ITEMRATE5 = 8;
inline constexpr std::int32_t ITEMRATE6 = 9;
inline constexpr std::int32_t ITEMRATE7 = 10;
inline constexpr std::int32_t ITEMRATE8 = 11;
inline constexpr std::int32_t ITEMRATE9 = 12;
inline constexpr std::int32_t ITEMRATE10 = 13;
}  // namespace TX0004

// TX0011 tax audit headers (table TXAUDH).
namespace TX0011 {
inline constexpr const char* kRotoId = "TX0011";
inline constexpr const char* kTable = "TXAUDH";
// TX0012 has a field of the same name, also numbered 1, but the names the two views share mostly
// differ in number: TAXCLASS is 12 here and 2 there, RATE 21 here and 6 there.
inline constexpr std::int32_t AUDITKEY = 1;
inline constexpr std::int32_t AUTHORITY = 2;
inline constexpr std::int32_t CLASSTYPE = 3;
inline constexpr std::int32_t FISCYEAR = 4;
inline constexpr std::int32_t FISCPERIOD = 5;
inline constexpr std::int32_t PARTYCODE = 6;
inline constexpr std::int32_t DOCDATE = 7;
inline constexpr std::int32_t SRCEAPP = 8;
inline constexpr std::int32_t GLSOURCE = 9;
inline constexpr std::int32_t DOCREF = 10;
inline constexpr std::int32_t TAXCLASS = 12;
inline constexpr std::int32_t DOCDESC = 15;
inline constexpr std::int32_t SWMULTICUR = 16;
inline constexpr std::int32_t FUNCCUR = 17;
inline constexpr std::int32_t RATETYPE = 18;
inline constexpr std::int32_t SRCECUR = 19;
inline constexpr std::int32_t RATEDATE = 20;
inline constexpr std::int32_t RATE = 21;
inline constexpr std::int32_t ENTRYDESC = 22;
inline constexpr std::int32_t SRCEDEC = 23;
inline constexpr std::int32_t DOCAMT = 24;
inline constexpr std::int32_t DOCAMTHC = 25;
inline constexpr std::int32_t SWRECOV = 26;
inline constexpr std::int32_t SWEXPENSED = 27;
inline constexpr std::int32_t RATERECOV = 28;
// RECOVHC comes before RECOVTC, the reverse of DOCAMT and DOCAMTHC above, so adding one to a
// number doesn't reach the HC field in both pairs.
inline constexpr std::int32_t RECOVHC = 29;
inline constexpr std::int32_t RECOVTC = 30;
inline constexpr std::int32_t RPTCUR = 31;
// No constant here has the number 32; RPTRATETYP is 33, two above this one.
inline constexpr std::int32_t RPTRATETYP = 33;
inline constexpr std::int32_t RPTRATEDT = 34;
inline constexpr std::int32_t RPTRATE = 35;
inline constexpr std::int32_t RPTRATEOP = 36;
inline constexpr std::int32_t RPTRATEOP2 = 37;
inline constexpr std::int32_t RECOVTAX = 38;
}  // namespace TX0011

// TX0012 tax audit details (table TXAUDD).
namespace TX0012 {
inline constexpr const char* kRotoId = "TX0012";
inline constexpr const char* kTable = "TXAUDD";
inline constexpr std::int32_t AUDITKEY = 1;
inline constexpr std::int32_t TAXCLASS = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t BASE = 4;
inline constexpr std::int32_t BASEHC = 5;
inline constexpr std::int32_t RATE = 6;
inline constexpr std::int32_t TAX = 7;
inline constexpr std::int32_t TAXHC = 8;
inline constexpr std::int32_t BASESRCE = 9;
inline constexpr std::int32_t TAXRC = 10;
}  // namespace TX0012

// TX0901 Tax Services tax calculation (table TXCALC).
namespace TX0901 {
inline constexpr const char* kRotoId = "TX0901";
inline constexpr const char* kTable = "TXCALC";
inline constexpr std::int32_t AUTHORITY = 1;
inline constexpr std::int32_t MINTAX = 2;
inline constexpr std::int32_t MAXTAX = 3;
inline constexpr std::int32_t AUTHDATA = 4;
inline constexpr std::int32_t DECIMALS = 5;
// LINES and LINE differ by one letter and one number, and swapping them still compiles.
inline constexpr std::int32_t LINES = 6;
inline constexpr std::int32_t LINE = 7;
inline constexpr std::int32_t LINEAUTH = 8;
inline constexpr std::int32_t AMOUNT = 10;
inline constexpr std::int32_t RATE = 11;
inline constexpr std::int32_t TAXINCL = 12;
inline constexpr std::int32_t GRPSWITCH = 13;
inline constexpr std::int32_t CALCCMD = 14;
inline constexpr std::int32_t INCLMODE = 15;
inline constexpr std::int32_t CALCOPTION = 16;
inline constexpr std::int32_t TAXRATE = 19;
inline constexpr std::int32_t TAXAMOUNT = 26;
inline constexpr std::int32_t TAXBASE = 37;
// This is not next to GRPSWITCH: 13 + 1 is CALCCMD, so the second switch must be reached by its
// own name.
inline constexpr std::int32_t GRPSWITCH2 = 38;
inline constexpr std::int32_t GRPREF = 39;
}  // namespace TX0901

}  // namespace host::modules
