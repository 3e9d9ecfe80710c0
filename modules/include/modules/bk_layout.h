// The field numbers of the Bank Services stand-in views (bk/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// BK0001 Bank Services banks (table BKACCT).
namespace BK0001 {
inline constexpr const char* kRotoId = "BK0001";
inline constexpr const char* kTable = "BKACCT";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t NAME = 2;
inline constexpr std::int32_t ADDR1 = 3;
inline constexpr std::int32_t ADDR2 = 4;
inline constexpr std::int32_t ADDR3 = 5;
inline constexpr std::int32_t ADDR4 = 6;
inline constexpr std::int32_t CITY = 7;
inline constexpr std::int32_t STATE = 8;
inline constexpr std::int32_t COUNTRY = 9;
inline constexpr std::int32_t POSTAL = 10;
inline constexpr std::int32_t CONTACT = 11;
inline constexpr std::int32_t PHONE = 14;
inline constexpr std::int32_t FAX = 15;
inline constexpr std::int32_t MULTICUR = 17;
inline constexpr std::int32_t CURNSTMT = 18;
inline constexpr std::int32_t INACTIVE = 19;
inline constexpr std::int32_t INACTDATE = 20;
inline constexpr std::int32_t BKACCT = 21;
inline constexpr std::int32_t IDACCT = 23;
inline constexpr std::int32_t IDACCTWO = 24;
}  // namespace BK0001

// BK0002 the currencies a Bank Services bank carries (table BKCUR).
namespace BK0002 {
inline constexpr const char* kRotoId = "BK0002";
inline constexpr const char* kTable = "BKCUR";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t CURN = 2;
inline constexpr std::int32_t RATETYPE = 3;
inline constexpr std::int32_t RNDACCT = 7;
}  // namespace BK0002

// BK0008 Bank Services cheque stocks (table BKFORM).
namespace BK0008 {
inline constexpr const char* kRotoId = "BK0008";
inline constexpr const char* kTable = "BKFORM";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t STKCODE = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t NEXTCHK = 4;
inline constexpr std::int32_t STKKIND = 5;
inline constexpr std::int32_t LINES = 8;
}  // namespace BK0008

}  // namespace host::modules
