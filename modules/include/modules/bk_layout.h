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

// BK0840 Bank Services transaction details (table BKTRAND). The fields the
// cash book reads by role; the numbers past 9 are the stand-in's own.
namespace BK0840 {
inline constexpr const char* kRotoId = "BK0840";
inline constexpr const char* kTable = "BKTRAND";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t SERIAL = 2;
inline constexpr std::int32_t LINE = 3;
inline constexpr std::int32_t SRCEAPP = 4;     // "AP", "AR", "UP", "CP"
inline constexpr std::int32_t TRANSTYPE = 5;   // A/R: 1 refund, 2 receipt
inline constexpr std::int32_t STATUS = 6;
inline constexpr std::int32_t REFERENCE = 7;
inline constexpr std::int32_t IDREMIT = 8;
inline constexpr std::int32_t DATEREMIT = 9;   // the transaction date
inline constexpr std::int32_t DATEFISC = 10;   // the date of its fiscal period
inline constexpr std::int32_t BTCHNBR = 11;
inline constexpr std::int32_t ENTRYNBR = 12;
inline constexpr std::int32_t SRCENUMBER = 13;  // packed source batch and entry
inline constexpr std::int32_t SRCEDOCNUM = 14;
inline constexpr std::int32_t PAYORID = 15;
inline constexpr std::int32_t SRCEAMT = 18;
inline constexpr std::int32_t FUNCAMT = 19;
inline constexpr std::int32_t RATETYPE = 20;
inline constexpr std::int32_t SRCECURN = 21;
inline constexpr std::int32_t RATEDATE = 22;
inline constexpr std::int32_t RATE = 23;
inline constexpr std::int32_t RATESPREAD = 24;
inline constexpr std::int32_t RATEOP = 25;
inline constexpr std::int32_t PAYEECODE = 26;
inline constexpr std::int32_t TEXTDESC = 27;
inline constexpr std::int32_t COMMENT = 28;
inline constexpr std::int32_t TEXTPAYOR = 29;
inline constexpr std::int32_t PAYEENAME = 30;
inline constexpr int kRemittanceKey = 6;  // BANK, IDREMIT, DATEREMIT
}  // namespace BK0840

// BK0855 Bank Services transaction reversals (table BKREVS).
namespace BK0855 {
inline constexpr const char* kRotoId = "BK0855";
inline constexpr const char* kTable = "BKREVS";
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t REVTYPE = 3;
inline constexpr std::int32_t REVDATE = 5;
inline constexpr std::int32_t REASON = 8;
inline constexpr std::int32_t SERIAL = 9;
inline constexpr std::int32_t LINE = 10;
inline constexpr std::int32_t POSTED = 11;
inline constexpr std::int32_t PAYEE = 22;
inline constexpr std::int32_t PROCESSCMD = 100;
inline constexpr std::int32_t BANK = 101;
inline constexpr std::int32_t DOCTYPE = 102;
inline constexpr std::int32_t SWRANGE = 103;
inline constexpr std::int32_t SWREFUND = 104;
}  // namespace BK0855

}  // namespace host::modules
