// QM0018 transaction header (table QMTRHD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"

namespace qm::transactions::QMTRHD {

using host::core::FieldType;

// The detail view lists this id first among its subviews and takes the header's field numbers from
// this namespace for its roll-ups and key copy. Renumbering a field here therefore reaches the
// lines as well.
inline constexpr const char* kRotoId = "QM0018";
inline constexpr const char* kTable = "QMTRHD";
inline constexpr const char* kSourceName = "qmtrhd";  // names the view in trace lines
// Covers the stored fields only: ENTEREDBY starts at 2394 and takes 8, giving 2402. The computed
// fields have offsets and a length of their own, in kComputed and kComputedLength.
inline constexpr std::uint16_t kLength = 2402;
// The last field, 203, has its description at 3903, and the key names take 3904 to 3918. The
// detail's numbers start at 3930, so new fields and keys together have 3919 to 3929 to grow into
// before they meet them.
inline constexpr std::uint16_t kDescriptions = 3700;  // the view's name; field n at + n

// Fields 1 to 80, which the history header (QMHSHD/layout.h) numbers alike.
inline namespace as_in_history {
// Field numbers differ from positions in kStored. Fields 1 to 3 sit at index n - 1; the audit
// fields stand behind UNIQUIFIER, so from DATE on the index is n + 3, and field 4 is kStored[7].
// In the detail the shift comes one field later, behind DETAILNO.
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
// With BANKCODE and REFERENCE this is what a new line copies from its header. The reconciliation
// audit rows carry BANKCODE and UNIQUIFIER without the reference.
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DATE = 4;
inline constexpr std::int32_t TEXTDESC = 5;
inline constexpr std::int32_t RECONDESC = 6;
inline constexpr std::int32_t PERIOD = 7;
// A 2-byte integer, as in the audit row of QMTRAU, and the second segment of key 5, which groups a
// bank's transactions by this value and then by date.
inline constexpr std::int32_t RECONCILED = 8;
inline constexpr std::int32_t PDRECON = 9;
inline constexpr std::int32_t DATERECON = 10;
// The last field whose stored record is shared with the history header through kLeadingStored.
inline constexpr std::int32_t BATCHID = 11;
// From here to GLENTRY only the number is shared with the history header. The stored record is in
// kOwnStored, so the agreement of numbers says nothing about offsets or widths there.
inline constexpr std::int32_t ENTRYNO = 12;
inline constexpr std::int32_t POSTSEQ = 13;
inline constexpr std::int32_t POSTENTRY = 14;
// The detail's roll-up maintains this and the next three amounts from the lines: SRCEAMOUNT (31),
// AMOUNT (14), GLAMOUNT (13) and MISCAMOUNT (32), in that order. Only BANKAMOUNT takes its value
// from a field of another name.
inline constexpr std::int32_t SRCEAMOUNT = 15;
inline constexpr std::int32_t BANKAMOUNT = 16;
inline constexpr std::int32_t GLAMOUNT = 17;
inline constexpr std::int32_t MISCAMOUNT = 18;
inline constexpr std::int32_t RECONAMNT = 19;
// Fed from the TOTTAX of the lines. TAXPERCNT next to it is not in the roll-up list, as a
// percentage cannot be summed over lines.
inline constexpr std::int32_t TAXAMOUNT = 20;
inline constexpr std::int32_t TAXPERCNT = 21;
inline constexpr std::int32_t RECCOMMENT = 22;
inline constexpr std::int32_t BKCHRGAMT = 23;
inline constexpr std::int32_t BKCHRGCODE = 24;
inline constexpr std::int32_t DATESTMT = 25;
inline constexpr std::int32_t MISCCODE = 26;
inline constexpr std::int32_t DISTCODE = 27;
// First of three sets of eight fields, BK2GL, BT2GL and MS2GL, each in the same order. Adding 8 to
// a number moves to the same field of the next set: the rates are 32, 40 and 48. In the record a
// set takes 33 bytes, so those rates start at 405, 438 and 471.
inline constexpr std::int32_t BK2GLCURHM = 28;
inline constexpr std::int32_t BK2GLRTTYP = 29;
inline constexpr std::int32_t BK2GLCURSR = 30;
inline constexpr std::int32_t BK2GLDATE = 31;
// Rates and spreads have 7 decimals in 8 bytes. The detail's RATETAX fields are also 8 bytes wide
// but have 5 decimals, so the width does not tell the scale.
inline constexpr std::int32_t BK2GLRATE = 32;
inline constexpr std::int32_t BK2GLSPRD = 33;
inline constexpr std::int32_t BK2GLOP = 34;
inline constexpr std::int32_t BK2GLDTMTH = 35;
inline constexpr std::int32_t BT2GLCURHM = 36;
inline constexpr std::int32_t BT2GLRTTYP = 37;
inline constexpr std::int32_t BT2GLCURSR = 38;
inline constexpr std::int32_t BT2GLDATE = 39;
inline constexpr std::int32_t BT2GLRATE = 40;
inline constexpr std::int32_t BT2GLSPRD = 41;
inline constexpr std::int32_t BT2GLOP = 42;
inline constexpr std::int32_t BT2GLDTMTH = 43;
inline constexpr std::int32_t MS2GLCURHM = 44;
inline constexpr std::int32_t MS2GLRTTYP = 45;
inline constexpr std::int32_t MS2GLCURSR = 46;
inline constexpr std::int32_t MS2GLDATE = 47;
inline constexpr std::int32_t MS2GLRATE = 48;
inline constexpr std::int32_t MS2GLSPRD = 49;
inline constexpr std::int32_t MS2GLOP = 50;
inline constexpr std::int32_t MS2GLDTMTH = 51;
inline constexpr std::int32_t COMMENTS = 52;
inline constexpr std::int32_t SRCELEDGER = 53;
inline constexpr std::int32_t BATCHTYPE = 54;
inline constexpr std::int32_t ENTRYTYPE = 55;
// A kInt16, not a kBool, and the last segment of key 1. SWUSED and SWZQSTATUS are integers too,
// while SWCHQPRN, SWPLIN, SWDEPBTCH and SWINTERCO are kBool of the same 2 bytes.
inline constexpr std::int32_t SWMARKED = 56;
inline constexpr std::int32_t NODETAILS = 57;
inline constexpr std::int32_t DATECHQPRN = 58;
inline constexpr std::int32_t SWCHQPRN = 59;
inline constexpr std::int32_t DATERVSE = 60;
inline constexpr std::int32_t RVSEREASON = 61;
inline constexpr std::int32_t USERID = 62;
inline constexpr std::int32_t RVSEUSERID = 63;
// Rolled up from the field of the same name in the lines, which has number 30 there.
inline constexpr std::int32_t ORIGAMOUNT = 64;
inline constexpr std::int32_t BTCHNODEC = 65;
inline constexpr std::int32_t MISCNODEC = 66;
inline constexpr std::int32_t TAXGROUP = 67;
inline constexpr std::int32_t CUSTCHQNO = 68;
inline constexpr std::int32_t INTERTYPE = 69;
inline constexpr std::int32_t SWPLIN = 70;
inline constexpr std::int32_t PLINREF = 71;
// The number lies in the range shared with the history header, but key 10, which is built on it,
// is this view's own.
inline constexpr std::int32_t PLINUNIQ = 72;
inline constexpr std::int32_t ACCTNAT = 73;
inline constexpr std::int32_t SWDEPBTCH = 74;
inline constexpr std::int32_t PROFILEID = 75;
inline constexpr std::int32_t SWINTERCO = 76;
inline constexpr std::int32_t ARAPBATCH = 77;
inline constexpr std::int32_t ARAPENTRY = 78;
inline constexpr std::int32_t GLBATCH = 79;
// The end of the shared numbers. A field inserted before this point would have to be inserted in
// the history header as well, and would shift the numbers behind it.
inline constexpr std::int32_t GLENTRY = 80;
}  // namespace as_in_history
// In the detail the field of this name is 38 and lies inside the range shared with history; here
// it is the first number outside it.
inline constexpr std::int32_t REVERSE = 81;
inline constexpr std::int32_t SWUSED = 82;
inline constexpr std::int32_t STATUS = 83;
// Text of 4 bytes, the width that WKYRFROM and WKYRTO repeat among the computed fields.
inline constexpr std::int32_t FISCYR = 84;
inline constexpr std::int32_t CCTYPE = 85;
// Stored as kBytes, 32 of them, unlike the text fields around it, so it is not to be read or set
// as text.
inline constexpr std::int32_t CCNUMBER = 86;
inline constexpr std::int32_t CCNAME = 87;
inline constexpr std::int32_t CCAUTHCODE = 88;
inline constexpr std::int32_t CCEXP = 89;
inline constexpr std::int32_t SERIAL = 90;
inline constexpr std::int32_t CLEARDINBS = 91;
inline constexpr std::int32_t DATALEVEL = 92;
// A 4-byte integer like the field of the same name in a line, which is number 88 there. CLASSTYPE
// and CLASSAXIS follow at once here, while in the detail TAXGROUP stands between.
inline constexpr std::int32_t VALUES = 93;
inline constexpr std::int32_t CLASSTYPE = 94;
inline constexpr std::int32_t CLASSAXIS = 95;
inline constexpr std::int32_t PROCESSCMD = 96;
inline constexpr std::int32_t SWFROMPLIN = 97;
inline constexpr std::int32_t ZQMTONEBAL = 98;
inline constexpr std::int32_t SWLOCKED = 99;
inline constexpr std::int32_t SWPLINORIG = 100;
inline constexpr std::int32_t PLINRFORIG = 101;
inline constexpr std::int32_t ZQUNIQORIG = 102;
inline constexpr std::int32_t ZQIMPSTAT = 103;
// Start of the tax series of five. The names and descriptions, TAXAUTH and TXAU1DESC onward, are
// in the header alone; the lines hold their classes, bases and amounts by the same positions 1 to
// 5 without repeating them.
inline constexpr std::int32_t TAXAUTH1 = 104;
inline constexpr std::int32_t TAXAUTH2 = 105;
inline constexpr std::int32_t TAXAUTH3 = 106;
inline constexpr std::int32_t TAXAUTH4 = 107;
inline constexpr std::int32_t TAXAUTH5 = 108;
inline constexpr std::int32_t TXAU1DESC = 109;
inline constexpr std::int32_t TXAU2DESC = 110;
inline constexpr std::int32_t TXAU3DESC = 111;
inline constexpr std::int32_t TXAU4DESC = 112;
inline constexpr std::int32_t TXAU5DESC = 113;
inline constexpr std::int32_t TAXCLASS1 = 114;
inline constexpr std::int32_t TAXCLASS2 = 115;
inline constexpr std::int32_t TAXCLASS3 = 116;
inline constexpr std::int32_t TAXCLASS4 = 117;
inline constexpr std::int32_t TAXCLASS5 = 118;
// Stands behind TAXCLASS here and in front of it in a line. Copying tax values between header and
// line must go field by field through the names, since BASETAX1 is 119 here and 48 there, but
// TAXCLASS1 is 114 and 53.
inline constexpr std::int32_t BASETAX1 = 119;
inline constexpr std::int32_t BASETAX2 = 120;
inline constexpr std::int32_t BASETAX3 = 121;
inline constexpr std::int32_t BASETAX4 = 122;
inline constexpr std::int32_t BASETAX5 = 123;
inline constexpr std::int32_t AMTTAX1 = 124;
inline constexpr std::int32_t AMTTAX2 = 125;
inline constexpr std::int32_t AMTTAX3 = 126;
inline constexpr std::int32_t AMTTAX4 = 127;
inline constexpr std::int32_t AMTTAX5 = 128;
inline constexpr std::int32_t SWTAXINCL1 = 129;
inline constexpr std::int32_t SWTAXINCL2 = 130;
inline constexpr std::int32_t SWTAXINCL3 = 131;
inline constexpr std::int32_t SWTAXINCL4 = 132;
inline constexpr std::int32_t SWTAXINCL5 = 133;
// Has 7 decimals in 8 bytes, like the rates of the three sets above, but its companions come in
// another order: rate, rate type, operator, date, then currency code.
inline constexpr std::int32_t RATERC = 134;
inline constexpr std::int32_t RATETYPERC = 135;
inline constexpr std::int32_t RATEOPRC = 136;
inline constexpr std::int32_t RATEDATERC = 137;
inline constexpr std::int32_t CODECURNRC = 138;
inline constexpr std::int32_t TXAMT1RC = 139;
inline constexpr std::int32_t TXAMT2RC = 140;
inline constexpr std::int32_t TXAMT3RC = 141;
inline constexpr std::int32_t TXAMT4RC = 142;
inline constexpr std::int32_t TXAMT5RC = 143;
inline constexpr std::int32_t TXTOTRC = 144;
inline constexpr std::int32_t TXALLRC = 145;
// One field for the TXEXP amount and one for TXREC, where a line has a series of five for each, at
// 115 and 120.
inline constexpr std::int32_t TXEXPRC = 146;
inline constexpr std::int32_t TXRECRC = 147;
inline constexpr std::int32_t AMTRECTAX = 148;
inline constexpr std::int32_t AMTEXPTAX = 149;
inline constexpr std::int32_t TXBSE1HC = 150;
inline constexpr std::int32_t TXBSE2HC = 151;
inline constexpr std::int32_t TXBSE3HC = 152;
inline constexpr std::int32_t TXBSE4HC = 153;
inline constexpr std::int32_t TXBSE5HC = 154;
// This series is in the header only. In a line the HC bases are followed by the TXREC and TXEXP
// series instead.
inline constexpr std::int32_t TXAMT1HC = 155;
inline constexpr std::int32_t TXAMT2HC = 156;
inline constexpr std::int32_t TXAMT3HC = 157;
inline constexpr std::int32_t TXAMT4HC = 158;
inline constexpr std::int32_t TXAMT5HC = 159;
// Two series of five accounts, ACCTREC and ACCTEXP, each account 45 bytes like ACCTID in a line.
// Together they take 450 bytes of the record, from 1777 up to TXEXCLTC at 2227.
inline constexpr std::int32_t ACCTREC1 = 160;
inline constexpr std::int32_t ACCTREC2 = 161;
inline constexpr std::int32_t ACCTREC3 = 162;
inline constexpr std::int32_t ACCTREC4 = 163;
inline constexpr std::int32_t ACCTREC5 = 164;
inline constexpr std::int32_t ACCTEXP1 = 165;
inline constexpr std::int32_t ACCTEXP2 = 166;
inline constexpr std::int32_t ACCTEXP3 = 167;
inline constexpr std::int32_t ACCTEXP4 = 168;
inline constexpr std::int32_t ACCTEXP5 = 169;
// The TXEXCL fields come directly before the TXINCL fields here, so adding 4 leads from one to the
// other. In a line the TXINCL fields come first and the two groups lie 59 numbers apart.
inline constexpr std::int32_t TXEXCLTC = 170;
inline constexpr std::int32_t TXEXCLHC = 171;
inline constexpr std::int32_t TXEXCLBC = 172;
inline constexpr std::int32_t TXEXCLMC = 173;
inline constexpr std::int32_t TXINCLTC = 174;
inline constexpr std::int32_t TXINCLHC = 175;
inline constexpr std::int32_t TXINCLBC = 176;
inline constexpr std::int32_t TXINCLMC = 177;
inline constexpr std::int32_t ZQDATE = 178;
inline constexpr std::int32_t ZQAMOUNT = 179;
inline constexpr std::int32_t SWTRLOCKED = 180;
// Text of 12 bytes like REFERENCE, and the segment that takes its place in key 8.
inline constexpr std::int32_t UNFMTREF = 181;
// The counter behind the audit rows of this transaction: COUNTER in QMTRAU has the same 4-byte
// integer type and is the last segment of the key there. That key takes no duplicates, so a value
// used twice for one bank and UNIQUIFIER would collide.
inline constexpr std::int32_t NEXTAUDCNT = 182;
inline constexpr std::int32_t SWZQSTATUS = 183;
inline constexpr std::int32_t ZQMTCHSEQ = 184;
inline constexpr std::int32_t ZQTRNSCODE = 185;
inline constexpr std::int32_t ZQCATEGORY = 186;
inline constexpr std::int32_t REVUNIQ = 187;
inline constexpr std::int32_t ZQMTMUNIQ = 188;
// The last stored field. A new stored field goes behind it, which moves VARIANCE and the other
// computed fields up by one, and kLength, kLastField and the key names with them.
inline constexpr std::int32_t ENTEREDBY = 189;
// First computed field. From here the position is in kComputed, not kStored: field n is
// kComputed[n - 190], so WKBANKCODE (193) is kComputed[3].
inline constexpr std::int32_t VARIANCE = 190;
// This and the computed fields behind it have the types and widths of the stored fields they
// resemble: 5-byte dates, 12 bytes for bank and reference, 2 for a period and 4 for a year. If a
// stored width changes, the matching one in kComputed needs the same change.
inline constexpr std::int32_t WKDATEFROM = 191;
inline constexpr std::int32_t WKDATETO = 192;
inline constexpr std::int32_t WKBANKCODE = 193;
inline constexpr std::int32_t WKAMTBF = 194;
inline constexpr std::int32_t WKAMTCF = 195;
inline constexpr std::int32_t WKAMTBR = 196;
inline constexpr std::int32_t WKBALTYPE = 197;
inline constexpr std::int32_t WKPDFROM = 198;
inline constexpr std::int32_t WKPDTO = 199;
inline constexpr std::int32_t WKYRFROM = 200;
inline constexpr std::int32_t WKYRTO = 201;
inline constexpr std::int32_t WKREFTO = 202;
inline constexpr std::int32_t WKSWHIST = 203;
// Counts the computed fields too, unlike the constant of the detail, which has none: 189 stored
// and 14 computed fields give 203.
inline constexpr std::int32_t kLastField = 203;

// The leading stored fields, which the history header (QMHSHD/layout.h) begins
// with alike; the rest are this view's own.
inline namespace as_in_history {
// The sharing of records ends at byte 153, with BATCHID at 148 taking 6, long before the sharing
// of field numbers ends at 80. The table has 15 records, fields 1 to 11 and the four audit fields.
inline constexpr framework::FieldRecord kLeadingStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 28, 5, FieldType::kDate, 0},
    {"AUDTTIME", 33, 5, FieldType::kTime, 0},
    {"AUDTUSER", 38, 8, FieldType::kText, 0},
    {"AUDTORG", 46, 6, FieldType::kText, 0},
    {"DATE", 52, 5, FieldType::kDate, 0},
    {"TEXTDESC", 57, 60, FieldType::kText, 0},
    {"RECONDESC", 117, 20, FieldType::kText, 0},
    {"PERIOD", 137, 2, FieldType::kText, 0},
    {"RECONCILED", 139, 2, FieldType::kInt16, 0},
    {"PDRECON", 141, 2, FieldType::kText, 0},
    {"DATERECON", 143, 5, FieldType::kDate, 0},
    {"BATCHID", 148, 6, FieldType::kText, 0},
};
}  // namespace as_in_history
// Continues at byte 154, where BATCHID ends; offsets are counted from the start of the record.
// Each one is the sum of the widths before it, so a new width in the middle means new offsets down
// to ENTEREDBY.
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"ENTRYNO", 154, 5, FieldType::kText, 0},
    {"POSTSEQ", 159, 4, FieldType::kInt32, 0},
    {"POSTENTRY", 163, 4, FieldType::kInt32, 0},
    {"SRCEAMOUNT", 167, 10, FieldType::kDecimal, 3},
    {"BANKAMOUNT", 177, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 187, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 197, 10, FieldType::kDecimal, 3},
    {"RECONAMNT", 207, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 217, 10, FieldType::kDecimal, 3},
    {"TAXPERCNT", 227, 10, FieldType::kDecimal, 3},
    {"RECCOMMENT", 237, 120, FieldType::kText, 0},
    {"BKCHRGAMT", 357, 10, FieldType::kDecimal, 3},
    {"BKCHRGCODE", 367, 2, FieldType::kText, 0},
    {"DATESTMT", 369, 5, FieldType::kDate, 0},
    {"MISCCODE", 374, 12, FieldType::kText, 0},
    {"DISTCODE", 386, 6, FieldType::kText, 0},
    {"BK2GLCURHM", 392, 3, FieldType::kText, 0},
    {"BK2GLRTTYP", 395, 2, FieldType::kText, 0},
    {"BK2GLCURSR", 397, 3, FieldType::kText, 0},
    {"BK2GLDATE", 400, 5, FieldType::kDate, 0},
    {"BK2GLRATE", 405, 8, FieldType::kDecimal, 7},
    {"BK2GLSPRD", 413, 8, FieldType::kDecimal, 7},
    {"BK2GLOP", 421, 2, FieldType::kInt16, 0},
    {"BK2GLDTMTH", 423, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 425, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 428, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 430, 3, FieldType::kText, 0},
    {"BT2GLDATE", 433, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 438, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 446, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 454, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 456, 2, FieldType::kInt16, 0},
    {"MS2GLCURHM", 458, 3, FieldType::kText, 0},
    {"MS2GLRTTYP", 461, 2, FieldType::kText, 0},
    {"MS2GLCURSR", 463, 3, FieldType::kText, 0},
    {"MS2GLDATE", 466, 5, FieldType::kDate, 0},
    {"MS2GLRATE", 471, 8, FieldType::kDecimal, 7},
    {"MS2GLSPRD", 479, 8, FieldType::kDecimal, 7},
    {"MS2GLOP", 487, 2, FieldType::kInt16, 0},
    {"MS2GLDTMTH", 489, 2, FieldType::kInt16, 0},
    {"COMMENTS", 491, 120, FieldType::kText, 0},
    {"SRCELEDGER", 611, 4, FieldType::kText, 0},
    {"BATCHTYPE", 615, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 617, 2, FieldType::kInt16, 0},
    {"SWMARKED", 619, 2, FieldType::kInt16, 0},
    {"NODETAILS", 621, 2, FieldType::kInt16, 0},
    {"DATECHQPRN", 623, 5, FieldType::kDate, 0},
    {"SWCHQPRN", 628, 2, FieldType::kBool, 0},
    {"DATERVSE", 630, 5, FieldType::kDate, 0},
    {"RVSEREASON", 635, 60, FieldType::kText, 0},
    {"USERID", 695, 8, FieldType::kText, 0},
    {"RVSEUSERID", 703, 8, FieldType::kText, 0},
    {"ORIGAMOUNT", 711, 10, FieldType::kDecimal, 3},
    {"BTCHNODEC", 721, 2, FieldType::kInt16, 0},
    {"MISCNODEC", 723, 2, FieldType::kInt16, 0},
    {"TAXGROUP", 725, 12, FieldType::kText, 0},
    {"CUSTCHQNO", 737, 24, FieldType::kText, 0},
    {"INTERTYPE", 761, 2, FieldType::kInt16, 0},
    {"SWPLIN", 763, 2, FieldType::kBool, 0},
    {"PLINREF", 765, 30, FieldType::kText, 0},
    {"PLINUNIQ", 795, 4, FieldType::kInt32, 0},
    {"ACCTNAT", 799, 12, FieldType::kText, 0},
    {"SWDEPBTCH", 811, 2, FieldType::kBool, 0},
    {"PROFILEID", 813, 8, FieldType::kText, 0},
    {"SWINTERCO", 821, 2, FieldType::kBool, 0},
    {"ARAPBATCH", 823, 9, FieldType::kText, 0},
    {"ARAPENTRY", 832, 9, FieldType::kText, 0},
    {"GLBATCH", 841, 9, FieldType::kText, 0},
    {"GLENTRY", 850, 9, FieldType::kText, 0},
    {"REVERSE", 859, 2, FieldType::kInt16, 0},
    {"SWUSED", 861, 2, FieldType::kInt16, 0},
    {"STATUS", 863, 1, FieldType::kText, 0},
    {"FISCYR", 864, 4, FieldType::kText, 0},
    {"CCTYPE", 868, 12, FieldType::kText, 0},
    {"CCNUMBER", 880, 32, FieldType::kBytes, 0},
    {"CCNAME", 912, 60, FieldType::kText, 0},
    {"CCAUTHCODE", 972, 20, FieldType::kText, 0},
    {"CCEXP", 992, 5, FieldType::kDate, 0},
    {"SERIAL", 997, 4, FieldType::kInt32, 0},
    {"CLEARDINBS", 1001, 2, FieldType::kInt16, 0},
    {"DATALEVEL", 1003, 2, FieldType::kInt16, 0},
    {"VALUES", 1005, 4, FieldType::kInt32, 0},
    {"CLASSTYPE", 1009, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 1011, 2, FieldType::kInt16, 0},
    {"PROCESSCMD", 1013, 2, FieldType::kInt16, 0},
    {"SWFROMPLIN", 1015, 2, FieldType::kBool, 0},
    {"ZQMTONEBAL", 1017, 10, FieldType::kDecimal, 3},
    {"SWLOCKED", 1027, 2, FieldType::kBool, 0},
    {"SWPLINORIG", 1029, 2, FieldType::kBool, 0},
    {"PLINRFORIG", 1031, 30, FieldType::kText, 0},
    {"ZQUNIQORIG", 1061, 4, FieldType::kInt32, 0},
    {"ZQIMPSTAT", 1065, 2, FieldType::kInt16, 0},
    {"TAXAUTH1", 1067, 12, FieldType::kText, 0},
    {"TAXAUTH2", 1079, 12, FieldType::kText, 0},
    {"TAXAUTH3", 1091, 12, FieldType::kText, 0},
    {"TAXAUTH4", 1103, 12, FieldType::kText, 0},
    {"TAXAUTH5", 1115, 12, FieldType::kText, 0},
    {"TXAU1DESC", 1127, 60, FieldType::kText, 0},
    {"TXAU2DESC", 1187, 60, FieldType::kText, 0},
    {"TXAU3DESC", 1247, 60, FieldType::kText, 0},
    {"TXAU4DESC", 1307, 60, FieldType::kText, 0},
    {"TXAU5DESC", 1367, 60, FieldType::kText, 0},
    {"TAXCLASS1", 1427, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 1429, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 1431, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 1433, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 1435, 2, FieldType::kInt16, 0},
    {"BASETAX1", 1437, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 1447, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 1457, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 1467, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 1477, 10, FieldType::kDecimal, 3},
    {"AMTTAX1", 1487, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 1497, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 1507, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 1517, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 1527, 10, FieldType::kDecimal, 3},
    {"SWTAXINCL1", 1537, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 1539, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 1541, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 1543, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 1545, 2, FieldType::kInt16, 0},
    {"RATERC", 1547, 8, FieldType::kDecimal, 7},
    {"RATETYPERC", 1555, 2, FieldType::kText, 0},
    {"RATEOPRC", 1557, 2, FieldType::kInt16, 0},
    {"RATEDATERC", 1559, 5, FieldType::kDate, 0},
    {"CODECURNRC", 1564, 3, FieldType::kText, 0},
    {"TXAMT1RC", 1567, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1577, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1587, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1597, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1607, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1617, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1627, 10, FieldType::kDecimal, 3},
    {"TXEXPRC", 1637, 10, FieldType::kDecimal, 3},
    {"TXRECRC", 1647, 10, FieldType::kDecimal, 3},
    {"AMTRECTAX", 1657, 10, FieldType::kDecimal, 3},
    {"AMTEXPTAX", 1667, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1677, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1687, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1697, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1707, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1717, 10, FieldType::kDecimal, 3},
    {"TXAMT1HC", 1727, 10, FieldType::kDecimal, 3},
    {"TXAMT2HC", 1737, 10, FieldType::kDecimal, 3},
    {"TXAMT3HC", 1747, 10, FieldType::kDecimal, 3},
    {"TXAMT4HC", 1757, 10, FieldType::kDecimal, 3},
    {"TXAMT5HC", 1767, 10, FieldType::kDecimal, 3},
    {"ACCTREC1", 1777, 45, FieldType::kText, 0},
    {"ACCTREC2", 1822, 45, FieldType::kText, 0},
    {"ACCTREC3", 1867, 45, FieldType::kText, 0},
    {"ACCTREC4", 1912, 45, FieldType::kText, 0},
    {"ACCTREC5", 1957, 45, FieldType::kText, 0},
    {"ACCTEXP1", 2002, 45, FieldType::kText, 0},
    {"ACCTEXP2", 2047, 45, FieldType::kText, 0},
    {"ACCTEXP3", 2092, 45, FieldType::kText, 0},
    {"ACCTEXP4", 2137, 45, FieldType::kText, 0},
    {"ACCTEXP5", 2182, 45, FieldType::kText, 0},
    {"TXEXCLTC", 2227, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 2237, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 2247, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 2257, 10, FieldType::kDecimal, 3},
    {"TXINCLTC", 2267, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 2277, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 2287, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 2297, 10, FieldType::kDecimal, 3},
    {"ZQDATE", 2307, 5, FieldType::kDate, 0},
    {"ZQAMOUNT", 2312, 10, FieldType::kDecimal, 3},
    {"SWTRLOCKED", 2322, 2, FieldType::kBool, 0},
    {"UNFMTREF", 2324, 12, FieldType::kText, 0},
    {"NEXTAUDCNT", 2336, 4, FieldType::kInt32, 0},
    {"SWZQSTATUS", 2340, 2, FieldType::kInt16, 0},
    {"ZQMTCHSEQ", 2342, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 2344, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 2374, 12, FieldType::kText, 0},
    {"REVUNIQ", 2386, 4, FieldType::kInt32, 0},
    {"ZQMTMUNIQ", 2390, 4, FieldType::kInt32, 0},
    {"ENTEREDBY", 2394, 8, FieldType::kText, 0},
};
// Yields 15 + 178 = 193 records, and ENTEREDBY, field 189, is the last at index 192. The leading
// table must stay first for this count to agree with the field numbers.
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);
// Offsets start again at 0 because these fields lie outside the stored record. The order has to
// follow the constants from VARIANCE (190) to WKSWHIST (203).
inline constexpr framework::FieldRecord kComputed[] = {
    {"VARIANCE", 0, 10, FieldType::kDecimal, 3},
    {"WKDATEFROM", 10, 5, FieldType::kDate, 0},
    {"WKDATETO", 15, 5, FieldType::kDate, 0},
    {"WKBANKCODE", 20, 12, FieldType::kText, 0},
    {"WKAMTBF", 32, 10, FieldType::kDecimal, 3},
    {"WKAMTCF", 42, 10, FieldType::kDecimal, 3},
    {"WKAMTBR", 52, 10, FieldType::kDecimal, 3},
    {"WKBALTYPE", 62, 2, FieldType::kInt16, 0},
    {"WKPDFROM", 64, 2, FieldType::kText, 0},
    {"WKPDTO", 66, 2, FieldType::kText, 0},
    {"WKYRFROM", 68, 4, FieldType::kText, 0},
    {"WKYRTO", 72, 4, FieldType::kText, 0},
    {"WKREFTO", 76, 12, FieldType::kText, 0},
    {"WKSWHIST", 88, 2, FieldType::kBool, 0},
};
// The end of the last computed field: WKSWHIST starts at 88 and takes 2. It is kept by hand, so a
// field added to kComputed has to be added here as well.
inline constexpr std::uint16_t kComputedLength = 90;

// Keys 0 to 7, which the history header has alike.
inline namespace as_in_history {
// The only key of the header without duplicates. Its segments are also the first 28 bytes of the
// record, and UNIQUIFIER is what separates transactions of one bank that have the same reference.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER};
// A bank's transactions by date, with the mark as last segment, so to find marked ones the whole
// range of dates has to be passed through.
inline constexpr std::int32_t kKey1[] = {BANKCODE, DATE, SWMARKED};
inline constexpr std::int32_t kKey2[] = {BANKCODE, DATE, REFERENCE};
inline constexpr std::int32_t kKey3[] = {BANKCODE, TEXTDESC, DATE};
// Here the amount comes before the date and in key 9 after it. Use this one to find an amount over
// a range of dates, and key 9 for the amounts of one day.
inline constexpr std::int32_t kKey4[] = {BANKCODE, BANKAMOUNT, DATE};
inline constexpr std::int32_t kKey5[] = {BANKCODE, RECONCILED, DATE};
inline constexpr std::int32_t kKey6[] = {BANKCODE, RECONAMNT, DATE};
// The first two segments of key 0. Without UNIQUIFIER the values can repeat, so a read by this key
// may find one of several transactions with the same reference.
inline constexpr std::int32_t kKey7[] = {BANKCODE, REFERENCE};
}  // namespace as_in_history
// Built like key 0 with UNFMTREF for REFERENCE, but entered as a key with duplicates. UNFMTREF is
// field 181, outside the range shared with history, and so is the key.
inline constexpr std::int32_t kKey8[] = {BANKCODE, UNFMTREF, UNIQUIFIER};
inline constexpr std::int32_t kKey9[] = {BANKCODE, DATE, BANKAMOUNT};
// Finds the transaction by bank and PLINUNIQ alone. Transactions that hold the same value there,
// such as a common default, share one key value.
inline constexpr std::int32_t kKey10[] = {BANKCODE, PLINUNIQ};
// Follows a batch through its entries. BATCHID and ENTRYNO are text of 6 and 5 bytes and sort as
// text, while POSTSEQ is an integer and sorts by value.
inline constexpr std::int32_t kKey11[] = {BANKCODE, BATCHID, ENTRYNO, POSTSEQ};
// Key 4 without the date: transactions of one bank and amount are all equal under it, where key 4
// would order them by date.
inline constexpr std::int32_t kKey12[] = {BANKCODE, BANKAMOUNT};
// SWUSED comes before ZQMTMUNIQ, so a search by the latter must also give a value for SWUSED, or
// go through its values one by one.
inline constexpr std::int32_t kKey13[] = {BANKCODE, SWUSED, ZQMTMUNIQ};
// The last key, number 14, with its name at 3904 + 14 = 3918. The keys shared with the history
// header take numbers 0 to 7, so a key of this view's own is added behind this one.
inline constexpr std::int32_t kKey14[] = {BANKCODE, ZQUNIQORIG};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {3904, 0, kKey0},
    {3905, 3, kKey1},
    {3906, 3, kKey2},
    {3907, 3, kKey3},
    {3908, 3, kKey4},
    {3909, 3, kKey5},
    {3910, 3, kKey6},
    {3911, 3, kKey7},
    {3912, 3, kKey8},
    {3913, 3, kKey9},
    {3914, 3, kKey10},
    {3915, 3, kKey11},
    {3916, 3, kKey12},
    {3917, 3, kKey13},
    {3918, 3, kKey14},
};

}  // namespace qm::transactions::QMTRHD
