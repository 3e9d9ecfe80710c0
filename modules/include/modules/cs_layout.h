// The field numbers of the Common Services stand-in views (cs/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// CS0002 fiscal calendar years (table CSFSC).
namespace CS0002 {
inline constexpr const char* kRotoId = "CS0002";
inline constexpr const char* kTable = "CSFSC";
inline constexpr std::int32_t FSCYEAR = 1;
inline constexpr std::int32_t PERIODS = 2;
// The start and end of period n (1 to 13): BGNDATE1 + n - 1, ENDDATE1 + n - 1.
inline constexpr std::int32_t BGNDATE1 = 3;
inline constexpr std::int32_t ENDDATE1 = 16;
}  // namespace CS0002

// CS0003 currency codes (table CSCCD).
namespace CS0003 {
inline constexpr const char* kRotoId = "CS0003";
inline constexpr const char* kTable = "CSCCD";
inline constexpr std::int32_t CURID = 1;
inline constexpr std::int32_t CURNAME = 2;
inline constexpr std::int32_t DECIMALS = 3;
}  // namespace CS0003

// CS0004 rate types (table CSRTC).
namespace CS0004 {
inline constexpr const char* kRotoId = "CS0004";
inline constexpr const char* kTable = "CSRTC";
inline constexpr std::int32_t RATETYPE = 1;
inline constexpr std::int32_t DESC = 2;
}  // namespace CS0004

// CS0005 rate tables (table CSCRH).
namespace CS0005 {
inline constexpr const char* kRotoId = "CS0005";
inline constexpr const char* kTable = "CSCRH";
inline constexpr std::int32_t HOMECUR = 1;
inline constexpr std::int32_t RATETYPE = 2;
inline constexpr std::int32_t SOURCECUR = 3;
inline constexpr std::int32_t RATEOPER = 4;
inline constexpr std::int32_t DATEMATCH = 5;
}  // namespace CS0005

// CS0006 currency rates (table CSCRD).
namespace CS0006 {
inline constexpr const char* kRotoId = "CS0006";
inline constexpr const char* kTable = "CSCRD";
inline constexpr std::int32_t HOMECUR = 1;
inline constexpr std::int32_t RATETYPE = 2;
inline constexpr std::int32_t SOURCECUR = 3;
inline constexpr std::int32_t RATEDATE = 4;
inline constexpr std::int32_t RATE = 5;
inline constexpr std::int32_t SPREAD = 6;
inline constexpr std::int32_t DATEMATCH = 7;
inline constexpr std::int32_t RATEOPER = 8;
}  // namespace CS0006

// CS0011 optional-field headers (table CSOPTFH).
namespace CS0011 {
inline constexpr const char* kRotoId = "CS0011";
inline constexpr const char* kTable = "CSOPTFH";
inline constexpr std::int32_t OPTFIELD = 1;
inline constexpr std::int32_t FDESC = 2;
inline constexpr std::int32_t TYPE = 3;
inline constexpr std::int32_t LENGTH = 4;
inline constexpr std::int32_t DECIMALS = 5;
inline constexpr std::int32_t ALLOWNULL = 6;
inline constexpr std::int32_t VALIDATE = 7;
}  // namespace CS0011

// CS0012 optional-field values (table CSOPTFD).
namespace CS0012 {
inline constexpr const char* kRotoId = "CS0012";
inline constexpr const char* kTable = "CSOPTFD";
inline constexpr std::int32_t OPTFIELD = 1;
inline constexpr std::int32_t VALUE = 2;
inline constexpr std::int32_t VDESC = 4;
inline constexpr std::int32_t TYPE = 5;
inline constexpr std::int32_t LENGTH = 6;
inline constexpr std::int32_t DECIMALS = 7;
inline constexpr std::int32_t VALIN = 20;
inline constexpr std::int32_t VALINDEX = 21;
inline constexpr std::int32_t VALIFTEXT = 22;
inline constexpr std::int32_t VALIFMONEY = 23;
inline constexpr std::int32_t VALIFNUM = 24;
inline constexpr std::int32_t VALIFLONG = 25;
inline constexpr std::int32_t VALIFBOOL = 26;
inline constexpr std::int32_t VALIFDATE = 27;
inline constexpr std::int32_t VALIFTIME = 28;
}  // namespace CS0012

// CS0120 the query view (table CSQUERY).
namespace CS0120 {
inline constexpr const char* kRotoId = "CS0120";
inline constexpr const char* kTable = "CSQUERY";
inline constexpr std::int32_t QUERYID = 1;
inline constexpr std::int32_t ROWNUM = 2;
inline constexpr std::int32_t COLUMNS = 3;
inline constexpr std::int32_t ROWS = 4;
inline constexpr std::int32_t PARAM1 = 11;
inline constexpr std::int32_t PARAM2 = 12;
inline constexpr std::int32_t PARAM3 = 13;
inline constexpr std::int32_t PARAM4 = 14;
inline constexpr std::int32_t PARAM5 = 15;
inline constexpr std::int32_t PARAM6 = 16;
inline constexpr std::int32_t PARAM7 = 17;
inline constexpr std::int32_t PARAM8 = 18;
inline constexpr std::int32_t COL1 = 21;
inline constexpr std::int32_t COL2 = 22;
inline constexpr std::int32_t COL3 = 23;
inline constexpr std::int32_t COL4 = 24;
inline constexpr std::int32_t COL5 = 25;
inline constexpr std::int32_t COL6 = 26;
inline constexpr std::int32_t COL7 = 27;
inline constexpr std::int32_t COL8 = 28;
inline constexpr std::int32_t NUM1 = 31;
inline constexpr std::int32_t NUM2 = 32;
inline constexpr std::int32_t NUM3 = 33;
inline constexpr std::int32_t NUM4 = 34;
inline constexpr std::int32_t NUM5 = 35;
inline constexpr std::int32_t NUM6 = 36;
inline constexpr std::int32_t NUM7 = 37;
inline constexpr std::int32_t NUM8 = 38;
}  // namespace CS0120

}  // namespace host::modules
