// QM0009 batch control (table QMBCTL): the field numbers that other views, screens and tests call
// the view by. Numbers follow the stored fields, skipping the four audit fields; the computed
// fields start at 32.
#pragma once

#include <cstdint>

namespace qm::batch::QMBCTL {

// Gives the batch control view's identifier, table name and field numbers as constants, so that
// callers address a field by name. The numbers are neither offsets nor record positions: the
// definition's field table translates them, and its loops rely on stored fields ending at
// EFTPRODATE and computed ones running from BANKNAME to DEFTAXMETH.
inline constexpr const char* kRotoId = "QM0009";
inline constexpr const char* kTable = "QMBCTL";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t BANKCODE = 2;
// "A" on a new batch and "I" once it is deleted; a deletion that fails after its views are open
// sets "A" again.
inline constexpr std::int32_t ACTIVESW = 3;
inline constexpr std::int32_t TEXTDESC = 4;
inline constexpr std::int32_t SRCELEDGER = 5;
inline constexpr std::int32_t DATECREATE = 6;
inline constexpr std::int32_t DATEEDITED = 7;
inline constexpr std::int32_t BATCHTYPE = 8;
inline constexpr std::int32_t ENTRYTYPE = 9;
// Holds a BatchStatus value. Deletion keeps the row and sets 2, kDeleted, together with ACTIVESW
// "I".
inline constexpr std::int32_t STATUS = 10;
inline constexpr std::int32_t POSTSEQ = 11;
inline constexpr std::int32_t TOTDEBIT = 12;
inline constexpr std::int32_t TOTCREDIT = 13;
inline constexpr std::int32_t CNTENTRY = 14;
// Starts at 1 in a new batch, not at 0.
inline constexpr std::int32_t NEXTENTRY = 15;
inline constexpr std::int32_t CNTERROR = 16;
// A new batch takes the home currency's decimals when multicurrency is off, and otherwise 3, which
// also stands if the currency is not found.
inline constexpr std::int32_t BTCHDEC = 17;
inline constexpr std::int32_t SWPRINTDEP = 18;
inline constexpr std::int32_t DEPNO = 19;
inline constexpr std::int32_t DEPPREF = 20;
inline constexpr std::int32_t SWMULTLOCK = 21;
inline constexpr std::int32_t DATEPOST = 22;
inline constexpr std::int32_t SWTOPOST = 23;
inline constexpr std::int32_t ADJAMOUNT = 24;
inline constexpr std::int32_t USERID = 25;
inline constexpr std::int32_t SINGLEREF = 26;
inline constexpr std::int32_t NOEFTENTRY = 27;
inline constexpr std::int32_t EFTPRODATE = 28;
// 29 to 31 stay unused between the two ranges, and a computed field's record position is its
// number minus 32.
inline constexpr std::int32_t BANKNAME = 32;
inline constexpr std::int32_t CNTNEXTDEP = 33;
inline constexpr std::int32_t DEPNOPREF = 34;
inline constexpr std::int32_t SWTAXTRACK = 35;
inline constexpr std::int32_t TAXGROUP = 36;
inline constexpr std::int32_t RATETYPE = 37;
inline constexpr std::int32_t TAXDESC = 38;
inline constexpr std::int32_t SWCASHACCT = 39;
inline constexpr std::int32_t SWAUTALLOC = 40;
inline constexpr std::int32_t SWINCLDISC = 41;
inline constexpr std::int32_t DATEPDSTRT = 42;
inline constexpr std::int32_t DATEPDEND = 43;
inline constexpr std::int32_t ACCTTRFCLR = 44;
inline constexpr std::int32_t ACCTCSHCLR = 45;
inline constexpr std::int32_t ACCTARCLR = 46;
inline constexpr std::int32_t ACCTAPCLR = 47;
inline constexpr std::int32_t ACCTPRCLR = 48;
inline constexpr std::int32_t ACCTJCCLR = 49;
inline constexpr std::int32_t BKCURR = 50;
inline constexpr std::int32_t SWMCON = 51;
// The last bank put here is kept in the instance state, and RecordDefaults prefers it to the
// user's default bank for the next new batch.
inline constexpr std::int32_t NEWBANK = 52;
inline constexpr std::int32_t CLASSTYPE = 53;
inline constexpr std::int32_t SWAPADJ = 54;
inline constexpr std::int32_t SWARADJ = 55;
inline constexpr std::int32_t QMERRNUM = 56;
inline constexpr std::int32_t QMERRDESC = 57;
inline constexpr std::int32_t QMERRFUNC = 58;
inline constexpr std::int32_t SWDUPCHECK = 59;
inline constexpr std::int32_t TAXCLASS1 = 60;
inline constexpr std::int32_t TAXCLASS2 = 61;
inline constexpr std::int32_t TAXCLASS3 = 62;
inline constexpr std::int32_t TAXCLASS4 = 63;
inline constexpr std::int32_t TAXCLASS5 = 64;
inline constexpr std::int32_t TAXINCL1 = 65;
inline constexpr std::int32_t TAXINCL2 = 66;
inline constexpr std::int32_t TAXINCL3 = 67;
inline constexpr std::int32_t TAXINCL4 = 68;
inline constexpr std::int32_t TAXINCL5 = 69;
inline constexpr std::int32_t MAXDEBIT = 70;
inline constexpr std::int32_t MAXCREDIT = 71;
inline constexpr std::int32_t DEFSRCCODE = 72;
inline constexpr std::int32_t SWCLRACCT = 73;
inline constexpr std::int32_t SWCLRACCPJ = 74;
inline constexpr std::int32_t ACCTBANK = 75;
inline constexpr std::int32_t SWTAXONLY = 76;
inline constexpr std::int32_t SWDFLTSRCE = 77;
// A command rather than data: 1 deletes the batch, and record defaults set it to 0.
inline constexpr std::int32_t PROCESSCMD = 78;
inline constexpr std::int32_t SWINACTIVE = 79;
// The field table's size derives from this number, so a field added after it also needs kLastField
// moved.
inline constexpr std::int32_t DEFTAXMETH = 80;

}  // namespace qm::batch::QMBCTL
