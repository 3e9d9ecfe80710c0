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
// The reconciliation in progress: its fiscal year and period, the two
// dates a clearing sets while it runs (both empty before one starts; the
// reconciliation posting, BK0101, empties them) and the bank balance the
// clearing corrects. 27, 28, 33 and 34 are written in view mode 10 only.
inline constexpr std::int32_t RECYEAR = 27;
inline constexpr std::int32_t RECPERIOD = 28;
inline constexpr std::int32_t RECSTARTED = 33;
inline constexpr std::int32_t RECRUNDATE = 34;
inline constexpr std::int32_t RECBALANCE = 35;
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
// Reconciliation of the line (written in view mode 10 only): its status
// (5 cleared) and date. Key 0 (BANK, SERIAL, LINE) walks a transaction's
// lines.
inline constexpr std::int32_t RECSTATUS = 35;
inline constexpr std::int32_t RECDATE = 39;
inline constexpr int kSerialKey = 0;
}  // namespace BK0840

// BK0845 Bank Services transaction headers (table BKTRANH), key 0 bank and
// serial. Only a header in state 3 can be cleared; kind 1 is a withdrawal.
// The reconciliation fields (33, 38, 39, 40) are written in a view mode
// other than 0 only (10, 10003 or 6).
namespace BK0845 {
inline constexpr const char* kRotoId = "BK0845";
inline constexpr const char* kTable = "BKTRANH";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t SERIAL = 2;
inline constexpr std::int32_t TRANSTYPE = 5;
inline constexpr std::int32_t AMOUNT = 14;
inline constexpr std::int32_t STATUS = 21;
inline constexpr std::int32_t RECAMOUNT = 33;
inline constexpr std::int32_t RECDATE = 38;
inline constexpr std::int32_t RECSTATUS = 39;
inline constexpr std::int32_t RECCOMMENT = 40;
inline constexpr std::int32_t RECFISCYR = 128;
inline constexpr std::int32_t RECPOSTED = 129;  // 1 once the reconciliation posting took it
inline constexpr std::int16_t kWithdrawal = 1;
inline constexpr std::int16_t kClearable = 3;
inline constexpr std::int16_t kCleared = 5, kClearedWithDifference = 6;
}  // namespace BK0845

// BK0003 Bank Services transaction types (table BKTT).
namespace BK0003 {
inline constexpr const char* kRotoId = "BK0003";
inline constexpr const char* kTable = "BKTT";
inline constexpr std::int32_t TTYPE = 1;
inline constexpr std::int32_t DESC = 2;
}  // namespace BK0003

// BK0105 Bank Services reconciliation process: a command (3 reconcile) and
// a stage (0 start, 1 finish).
namespace BK0105 {
inline constexpr const char* kRotoId = "BK0105";
inline constexpr const char* kTable = "BKPROC";
inline constexpr std::int32_t PROCESSCMD = 1;
inline constexpr std::int32_t STAGE = 2;
inline constexpr std::int16_t kReconcile = 3;
}  // namespace BK0105

// BK0101 Bank Services reconciliation posting: command 1 posts the cleared
// transactions of the banks from BANKFROM to BANKTO.
namespace BK0101 {
inline constexpr const char* kRotoId = "BK0101";
inline constexpr const char* kTable = "BKPOST";
inline constexpr std::int32_t PROCESSCMD = 1;
inline constexpr std::int32_t BANKFROM = 2;
inline constexpr std::int32_t BANKTO = 3;
inline constexpr std::int16_t kPost = 1;
}  // namespace BK0101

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

// BK0870 Bank Services statement entries (table BKSTMT).
namespace BK0870 {
inline constexpr const char* kRotoId = "BK0870";
inline constexpr const char* kTable = "BKSTMT";
inline constexpr std::int32_t BANK = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t ENTRYDATE = 5;
inline constexpr std::int32_t TRANSCODE = 6;
inline constexpr std::int32_t REFERENCE = 8;
inline constexpr std::int32_t ALTREF = 9;
inline constexpr std::int32_t AMOUNT = 10;
inline constexpr std::int32_t HOMECUR = 12;
inline constexpr std::int32_t RATETYPE = 16;
inline constexpr std::int32_t SOURCECUR = 17;
inline constexpr std::int32_t DRCR = 25;
inline constexpr std::int32_t RETRIEVED = 30;
}  // namespace BK0870

}  // namespace host::modules
