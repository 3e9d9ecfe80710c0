// QM0054 reversal of posted transactions (work table QMTRANR) and, built
// with QM_WEB, QM0072 the same for web requests (work table QMTRANRW): the
// work row layout, its field numbers and key. Numbers follow the stored
// fields, skipping the four audit fields; the computed fields follow them
// (from 30). The web view has two more computed fields (59, 60).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMTRANR {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0054";
// Both builds use this header and the same namespace, so the web view's own values need separate
// names beside the plain ones.
inline constexpr const char* kWebRotoId = "QM0072";
inline constexpr const char* kTable = "QMTRANR";
inline constexpr const char* kWebTable = "QMTRANRW";
// Holds for both work tables, since they share kStored: SWBTCHSRCE starts at 601 and takes 2
// bytes. Computed fields are not counted here.
inline constexpr std::uint16_t kLength = 603;
inline constexpr std::uint16_t kDescriptions = 5800;  // the view's name; field n at + n
// The same field number is described 100 higher in the web view: DATE, number 34, is 5834 in one
// and 5934 in the other.
inline constexpr std::uint16_t kWebDescriptions = 5900;

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t COUNTER = 4;
// The audit fields are stored just before this one, so from here up to number 29 the place in
// kStored is the number plus 3: DETAILNO, number 5, is kStored[8].
inline constexpr std::int32_t DETAILNO = 5;
inline constexpr std::int32_t EDESC = 6;
inline constexpr std::int32_t EDATE = 7;
// Belongs to the row. The computed REVDATE (35) is a different field with a similar name, and the
// same goes for RVREASON (9) and REASON (36), EDESC (6) and DESC (33), EDATE (7) and DATE (34),
// and TOTTAX (20) and TOTALTAX (43). Mixing them up still compiles, as all are plain integers.
inline constexpr std::int32_t REVDTE = 8;
inline constexpr std::int32_t RVREASON = 9;
inline constexpr std::int32_t FISCALYR = 10;
inline constexpr std::int32_t FISCALPR = 11;
inline constexpr std::int32_t RCPTNO = 12;
inline constexpr std::int32_t RCPTENTRY = 13;
inline constexpr std::int32_t CUSTCHQNO = 14;
// Takes one of the kRow values at the end of this header. Open is 0, so a row whose numbers are
// zeroed counts as open; 3 stands for a row reversed only in part.
inline constexpr std::int32_t SWREV = 15;
inline constexpr std::int32_t BANKAMOUNT = 16;
inline constexpr std::int32_t FUNCAMOUNT = 17;
inline constexpr std::int32_t SRCEAMOUNT = 18;
inline constexpr std::int32_t MISCAMOUNT = 19;
inline constexpr std::int32_t TOTTAX = 20;
inline constexpr std::int32_t SRCECURN = 21;
inline constexpr std::int32_t MISCCODE = 22;
inline constexpr std::int32_t MISCNAME = 23;
inline constexpr std::int32_t COMMENTS = 24;
inline constexpr std::int32_t SRCECODE = 25;
// Tells what kind of code names the payer: 0 a miscellaneous code, 1 a vendor, 2 a customer.
// PayerName needs it together with the code to find the name.
inline constexpr std::int32_t INTERTYPE = 26;
inline constexpr std::int32_t ACCTID = 27;
inline constexpr std::int32_t TEXTDESC = 28;
inline constexpr std::int32_t SWBTCHSRCE = 29;
// The first computed field. It is not part of the stored row, and its place in kComputed is its
// number less 30.
inline constexpr std::int32_t PROCESSCMD = 30;
inline constexpr std::int32_t PSRCEAPP = 31;
inline constexpr std::int32_t SWDEPBTCH = 32;
inline constexpr std::int32_t DESC = 33;
inline constexpr std::int32_t DATE = 34;
// The reversal date, reason, year and period are also kept in ReversalState, because they have to
// outlast record initialisations and loads; RefreshComputed fills the computed fields again from
// the instance.
inline constexpr std::int32_t REVDATE = 35;
inline constexpr std::int32_t REASON = 36;
inline constexpr std::int32_t RVSEUSERID = 37;
inline constexpr std::int32_t FISCYR = 38;
inline constexpr std::int32_t FISCPER = 39;
inline constexpr std::int32_t REVFISCYR = 40;
inline constexpr std::int32_t REVFISCPER = 41;
inline constexpr std::int32_t TOTAMOUNT = 42;
inline constexpr std::int32_t TOTALTAX = 43;
inline constexpr std::int32_t TOTREV = 44;
inline constexpr std::int32_t HTYPE = 45;
inline constexpr std::int32_t SWRANGE = 46;
inline constexpr std::int32_t REFFROM = 47;
inline constexpr std::int32_t REFTO = 48;
inline constexpr std::int32_t DATEFM = 49;
inline constexpr std::int32_t DATETO = 50;
inline constexpr std::int32_t SWSHOWMISC = 51;
inline constexpr std::int32_t NOENTRIES = 52;
inline constexpr std::int32_t SWSRBTCH = 53;
inline constexpr std::int32_t SLCTDREF = 54;
// This and the next three are set together by SetSelected, in the order reference, receipt, payer,
// cheque. Their sizes match REFERENCE, RCPTNO, MISCNAME and CUSTCHQNO, so a row's text fits
// without being cut.
inline constexpr std::int32_t SLCTDRCPT = 55;
inline constexpr std::int32_t SLCTDMISC = 56;
inline constexpr std::int32_t SLCTDCUSTC = 57;
inline constexpr std::int32_t SWCBRVONLY = 58;
// The web-only fields have to stay last: the plain view ends at 58, so a field meant for both
// views must come before them and renumber them.
inline constexpr std::int32_t ERRFORWEB = 59;  // web view only
inline constexpr std::int32_t SWFROMWEB = 60;  // web view only
inline constexpr std::int32_t kLastField = 58;
inline constexpr std::int32_t kWebLastField = 60;

// Sizes and offsets run on without gaps, audit fields included: AUDTORG at 50 with 6 bytes puts
// DETAILNO at 56. Changing a size shifts all later offsets and kLength.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"COUNTER", 28, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 32, 5, FieldType::kDate, 0},
    {"AUDTTIME", 37, 5, FieldType::kTime, 0},
    {"AUDTUSER", 42, 8, FieldType::kText, 0},
    {"AUDTORG", 50, 6, FieldType::kText, 0},
    {"DETAILNO", 56, 10, FieldType::kText, 0},
    {"EDESC", 66, 60, FieldType::kText, 0},
    {"EDATE", 126, 5, FieldType::kDate, 0},
    {"REVDTE", 131, 5, FieldType::kDate, 0},
    {"RVREASON", 136, 60, FieldType::kText, 0},
    {"FISCALYR", 196, 4, FieldType::kText, 0},
    {"FISCALPR", 200, 2, FieldType::kText, 0},
    {"RCPTNO", 202, 12, FieldType::kText, 0},
    {"RCPTENTRY", 214, 5, FieldType::kText, 0},
    {"CUSTCHQNO", 219, 24, FieldType::kText, 0},
    {"SWREV", 243, 2, FieldType::kInt16, 0},
    {"BANKAMOUNT", 245, 10, FieldType::kDecimal, 3},
    {"FUNCAMOUNT", 255, 10, FieldType::kDecimal, 3},
    {"SRCEAMOUNT", 265, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 275, 10, FieldType::kDecimal, 3},
    {"TOTTAX", 285, 10, FieldType::kDecimal, 3},
    {"SRCECURN", 295, 3, FieldType::kText, 0},
    {"MISCCODE", 298, 12, FieldType::kText, 0},
    {"MISCNAME", 310, 60, FieldType::kText, 0},
    {"COMMENTS", 370, 120, FieldType::kText, 0},
    {"SRCECODE", 490, 4, FieldType::kText, 0},
    {"INTERTYPE", 494, 2, FieldType::kInt16, 0},
    {"ACCTID", 496, 45, FieldType::kText, 0},
    {"TEXTDESC", 541, 60, FieldType::kText, 0},
    {"SWBTCHSRCE", 601, 2, FieldType::kInt16, 0},
};

// Offsets start again at 0, because these fields are laid out apart from the stored record. Order
// matters as well: entry i has to be field 30 + i, so SWCBRVONLY, entry 28, is field 58.
inline constexpr framework::FieldRecord kComputed[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"PSRCEAPP", 2, 2, FieldType::kInt16, 0},
    {"SWDEPBTCH", 4, 2, FieldType::kBool, 0},
    {"DESC", 6, 60, FieldType::kText, 0},
    {"DATE", 66, 5, FieldType::kDate, 0},
    {"REVDATE", 71, 5, FieldType::kDate, 0},
    {"REASON", 76, 60, FieldType::kText, 0},
    {"RVSEUSERID", 136, 8, FieldType::kText, 0},
    {"FISCYR", 144, 4, FieldType::kText, 0},
    {"FISCPER", 148, 2, FieldType::kText, 0},
    {"REVFISCYR", 150, 4, FieldType::kText, 0},
    {"REVFISCPER", 154, 2, FieldType::kText, 0},
    {"TOTAMOUNT", 156, 10, FieldType::kDecimal, 3},
    {"TOTALTAX", 166, 10, FieldType::kDecimal, 3},
    {"TOTREV", 176, 10, FieldType::kDecimal, 3},
    {"HTYPE", 186, 2, FieldType::kInt16, 0},
    {"SWRANGE", 188, 2, FieldType::kInt16, 0},
    {"REFFROM", 190, 12, FieldType::kText, 0},
    {"REFTO", 202, 12, FieldType::kText, 0},
    {"DATEFM", 214, 5, FieldType::kDate, 0},
    {"DATETO", 219, 5, FieldType::kDate, 0},
    {"SWSHOWMISC", 224, 2, FieldType::kBool, 0},
    {"NOENTRIES", 226, 4, FieldType::kInt32, 0},
    {"SWSRBTCH", 230, 2, FieldType::kBool, 0},
    {"SLCTDREF", 232, 12, FieldType::kText, 0},
    {"SLCTDRCPT", 244, 12, FieldType::kText, 0},
    {"SLCTDMISC", 256, 60, FieldType::kText, 0},
    {"SLCTDCUSTC", 316, 24, FieldType::kText, 0},
    {"SWCBRVONLY", 340, 2, FieldType::kBool, 0},
    {"ERRFORWEB", 342, 4, FieldType::kInt32, 0},
    {"SWFROMWEB", 346, 2, FieldType::kInt16, 0},
};
// Ends after SWCBRVONLY (340 + 2), leaving out the two web fields. These add 4 and 2 bytes, which
// gives the web view's 348.
inline constexpr std::uint16_t kComputedLength = 342;
inline constexpr std::uint16_t kWebComputedLength = 348;
// Numbers 30 to 58 make 29 entries. This count, kComputedLength and kLastField all cut the list at
// the same field and have to change together.
inline constexpr std::size_t kComputedCount = 29;  // the web view: all 31

// COUNTER lets one transaction have several work rows. With the bank first, the rows of one bank
// lie together in key order, and the bank is also the unit by which an instance holds work rows
// (held_bank) and deletes them (DeleteBankRows).
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, COUNTER};

// The row states of SWREV.
inline constexpr std::int16_t kRowOpen = 0, kRowMarked = 1, kRowReversed = 2,
                              kRowPartlyReversed = 3;

}  // namespace qm::transactions::QMTRANR
