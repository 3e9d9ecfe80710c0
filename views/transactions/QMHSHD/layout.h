// QM0023 history header (table QMHSHD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"
#include "QMTRHD/layout.h"

namespace qm::transactions::QMHSHD {

using host::core::FieldType;

// history_detail.cc lists this ID first among its subviews, in the slot its constants mark
// kSlotParent, and takes the key of a new line from there. That list holds the ID as a literal and
// has to change together with this one.
inline constexpr const char* kRotoId = "QM0023";
inline constexpr const char* kTable = "QMHSHD";
inline constexpr const char* kSourceName = "qmhshd";  // names the view in trace lines
// ENTEREDBY, the last row, starts at 2386 and takes 8 bytes: 2386 + 8 = 2394. The rows do not set
// this length by themselves, so both have to be changed together.
inline constexpr std::uint16_t kLength = 2394;
// Field 184 has description 4220 + 184 = 4404, and the thirteen key names follow as 4405 to 4417.
// Added fields push the key names up, and there is room for 12 more numbers before the range
// reaches 4430, the name of QMHSDT.
inline constexpr std::uint16_t kDescriptions = 4220;  // the view's name; field n at + n

// Fields 1 to 80, the leading stored fields and keys 0 to 7 are the
// transaction header's (QMTRHD/layout.h), number for number and offset for
// offset.
using namespace QMTRHD::as_in_history;

// The first number declared here, but not the first row of kOwnStored: the 69 rows from ENTRYNO to
// GLENTRY come before it. Those fields share their numbers with the transaction header, while
// their rows are spelled out in this file, so a change to one of them touches both layouts.
inline constexpr std::int32_t FISCYR = 81;
inline constexpr std::int32_t CCTYPE = 82;
// Held as 32 raw bytes (kBytes), unlike the text fields CCTYPE, CCNAME and CCAUTHCODE around it,
// because the number is kept sealed. kCard in history_header.cc passes this constant to the card
// hooks; if it no longer matched the CCNUMBER row, the hooks would work on some other field.
inline constexpr std::int32_t CCNUMBER = 83;
inline constexpr std::int32_t CCNAME = 84;
inline constexpr std::int32_t CCAUTHCODE = 85;
inline constexpr std::int32_t CCEXP = 86;
inline constexpr std::int32_t CLEARDINBS = 87;
inline constexpr std::int32_t DATALEVEL = 88;
inline constexpr std::int32_t VALUES = 89;
inline constexpr std::int32_t CLASSTYPE = 90;
inline constexpr std::int32_t CLASSAXIS = 91;
// A stored field of this record, 2 bytes at 1005. The clearing view QMCLRE has a field of the same
// name with number 18, so the constant has to be taken from the right namespace.
inline constexpr std::int32_t PROCESSCMD = 92;
inline constexpr std::int32_t SWFROMPLIN = 93;
// Six runs of five start here and end with SWTAXINCL5, again with member n at the first constant
// plus n - 1: TAXAUTH3 is 94 + 2 = 96. TXAU1DESC to TXAU5DESC belong to this pattern too, although
// the digit stands inside the name.
inline constexpr std::int32_t TAXAUTH1 = 94;
inline constexpr std::int32_t TAXAUTH2 = 95;
inline constexpr std::int32_t TAXAUTH3 = 96;
inline constexpr std::int32_t TAXAUTH4 = 97;
inline constexpr std::int32_t TAXAUTH5 = 98;
// The descriptions are stored in the row, 60 bytes each from 1069 to 1368, and are not computed
// fields. Text n is the number of TAXAUTHn plus 5, and the two have to be written as a pair to
// stay in step.
inline constexpr std::int32_t TXAU1DESC = 99;
inline constexpr std::int32_t TXAU2DESC = 100;
inline constexpr std::int32_t TXAU3DESC = 101;
inline constexpr std::int32_t TXAU4DESC = 102;
inline constexpr std::int32_t TXAU5DESC = 103;
inline constexpr std::int32_t TAXCLASS1 = 104;
inline constexpr std::int32_t TAXCLASS2 = 105;
inline constexpr std::int32_t TAXCLASS3 = 106;
inline constexpr std::int32_t TAXCLASS4 = 107;
inline constexpr std::int32_t TAXCLASS5 = 108;
// The runs stand in another order than in the detail, so a distance worked out for one record is
// wrong for the other. From BASETAX1 to AMTTAX1 is 5 here (109 to 114) but 20 in QMHSDT (44 to
// 64).
inline constexpr std::int32_t BASETAX1 = 109;
inline constexpr std::int32_t BASETAX2 = 110;
inline constexpr std::int32_t BASETAX3 = 111;
inline constexpr std::int32_t BASETAX4 = 112;
inline constexpr std::int32_t BASETAX5 = 113;
inline constexpr std::int32_t AMTTAX1 = 114;
inline constexpr std::int32_t AMTTAX2 = 115;
inline constexpr std::int32_t AMTTAX3 = 116;
inline constexpr std::int32_t AMTTAX4 = 117;
inline constexpr std::int32_t AMTTAX5 = 118;
inline constexpr std::int32_t SWTAXINCL1 = 119;
inline constexpr std::int32_t SWTAXINCL2 = 120;
inline constexpr std::int32_t SWTAXINCL3 = 121;
inline constexpr std::int32_t SWTAXINCL4 = 122;
inline constexpr std::int32_t SWTAXINCL5 = 123;
// These five fields describe one more rate, with the same 8 bytes and 7 decimals as BK2GLRATE, but
// they do not follow the naming of the BK2GL, BT2GL and MS2GL blocks. kRateBlocks in
// history_header.cc lists just those three prefixes, so FillRateBlocks is not asked to fill this
// rate in a new record.
inline constexpr std::int32_t RATERC = 124;
inline constexpr std::int32_t RATETYPERC = 125;
inline constexpr std::int32_t RATEOPRC = 126;
inline constexpr std::int32_t RATEDATERC = 127;
inline constexpr std::int32_t CODECURNRC = 128;
inline constexpr std::int32_t TXAMT1RC = 129;
inline constexpr std::int32_t TXAMT2RC = 130;
inline constexpr std::int32_t TXAMT3RC = 131;
inline constexpr std::int32_t TXAMT4RC = 132;
inline constexpr std::int32_t TXAMT5RC = 133;
inline constexpr std::int32_t TXTOTRC = 134;
inline constexpr std::int32_t TXALLRC = 135;
// A single field here, where the detail has a run of five (TXEXP1RC to TXEXP5RC); TXRECRC
// likewise. Adding n - 1 to this number would reach TXRECRC (137) and then AMTRECTAX (138), so
// code that loops over the detail's run cannot be reused for the header.
inline constexpr std::int32_t TXEXPRC = 136;
inline constexpr std::int32_t TXRECRC = 137;
inline constexpr std::int32_t AMTRECTAX = 138;
inline constexpr std::int32_t AMTEXPTAX = 139;
inline constexpr std::int32_t TXBSE1HC = 140;
inline constexpr std::int32_t TXBSE2HC = 141;
inline constexpr std::int32_t TXBSE3HC = 142;
inline constexpr std::int32_t TXBSE4HC = 143;
inline constexpr std::int32_t TXBSE5HC = 144;
// The five TXAMT numbers follow the five TXBSE ones, so member n is TXBSE n plus 5: TXBSE2HC is
// 141 and TXAMT2HC is 146. The detail has no fields of these names and splits its HC amounts into
// TXREC, TXEXP and TXALL runs instead.
inline constexpr std::int32_t TXAMT1HC = 145;
inline constexpr std::int32_t TXAMT2HC = 146;
inline constexpr std::int32_t TXAMT3HC = 147;
inline constexpr std::int32_t TXAMT4HC = 148;
inline constexpr std::int32_t TXAMT5HC = 149;
// The ten account fields take 45 bytes each, 450 in all, from 1719 to 2168. ACCTEXPn is ACCTRECn
// plus 5, and the offset of ACCTREC3 is 1719 + 2 * 45 = 1809. Code that copies one of them needs
// room for the full 45 characters.
inline constexpr std::int32_t ACCTREC1 = 150;
inline constexpr std::int32_t ACCTREC2 = 151;
inline constexpr std::int32_t ACCTREC3 = 152;
inline constexpr std::int32_t ACCTREC4 = 153;
inline constexpr std::int32_t ACCTREC5 = 154;
inline constexpr std::int32_t ACCTEXP1 = 155;
inline constexpr std::int32_t ACCTEXP2 = 156;
inline constexpr std::int32_t ACCTEXP3 = 157;
inline constexpr std::int32_t ACCTEXP4 = 158;
inline constexpr std::int32_t ACCTEXP5 = 159;
// Two runs of four with the suffixes in the same order, so a TXINCL field is its TXEXCL partner
// plus 4: TXEXCLBC is 162 and TXINCLBC is 166. In the detail the two runs are apart and TXINCL
// comes first, so this distance does not hold there.
inline constexpr std::int32_t TXEXCLTC = 160;
inline constexpr std::int32_t TXEXCLHC = 161;
inline constexpr std::int32_t TXEXCLBC = 162;
inline constexpr std::int32_t TXEXCLMC = 163;
inline constexpr std::int32_t TXINCLTC = 164;
inline constexpr std::int32_t TXINCLHC = 165;
inline constexpr std::int32_t TXINCLBC = 166;
inline constexpr std::int32_t TXINCLMC = 167;
inline constexpr std::int32_t ZQMTONEBAL = 168;
// This field and the next have the type and size of SWPLIN and PLINREF (a 2-byte bool and 30
// characters of text), so a value can pass between the pairs without being cut. A change of width
// on one side needs the same on the other.
inline constexpr std::int32_t SWPLINORIG = 169;
inline constexpr std::int32_t PLINRFORIG = 170;
// Second segment of kKey10. The key stores this constant and not an offset, so a renumbering
// carries through by name, but the constant and its row have to move together.
inline constexpr std::int32_t ZQUNIQORIG = 171;
inline constexpr std::int32_t ZQIMPSTAT = 172;
inline constexpr std::int32_t ZQDATE = 173;
inline constexpr std::int32_t ZQAMOUNT = 174;
inline constexpr std::int32_t UNFMTREF = 175;
inline constexpr std::int32_t NEXTAUDCNT = 176;
inline constexpr std::int32_t SWZQSTATUS = 177;
inline constexpr std::int32_t ZQMTCHSEQ = 178;
inline constexpr std::int32_t ZQTRNSCODE = 179;
inline constexpr std::int32_t ZQCATEGORY = 180;
inline constexpr std::int32_t REVUNIQ = 181;
inline constexpr std::int32_t SERIAL = 182;
inline constexpr std::int32_t ZQMTMUNIQ = 183;
inline constexpr std::int32_t ENTEREDBY = 184;
// Equal to ENTEREDBY: the stored fields end the list and no computed ones follow. MakeFields in
// history_header.cc builds kLastField + 1 = 185 entries and sets f[BANKCODE].validate by field
// number, which works because the index is the number itself.
inline constexpr std::int32_t kLastField = 184;

// The rows are packed without padding, and 5-byte dates and 3-byte currency codes put later
// numbers on odd offsets: DATECHQPRN at 624 pushes SWCHQPRN to 629. The bytes can't be read
// through an ordinary struct. The three rate blocks are 33 bytes each with the same inner order,
// so BK2GLRATE is at 406, BT2GLRATE at 439 and MS2GLRATE at 472. Their prefixes are repeated in
// kRateBlocks, and a rename here has to be made there too.
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"ENTRYNO", 154, 6, FieldType::kText, 0},
    {"POSTSEQ", 160, 4, FieldType::kInt32, 0},
    {"POSTENTRY", 164, 4, FieldType::kInt32, 0},
    {"SRCEAMOUNT", 168, 10, FieldType::kDecimal, 3},
    {"BANKAMOUNT", 178, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 188, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 198, 10, FieldType::kDecimal, 3},
    {"RECONAMNT", 208, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 218, 10, FieldType::kDecimal, 3},
    {"TAXPERCNT", 228, 10, FieldType::kDecimal, 3},
    {"RECCOMMENT", 238, 120, FieldType::kText, 0},
    {"BKCHRGAMT", 358, 10, FieldType::kDecimal, 3},
    {"BKCHRGCODE", 368, 2, FieldType::kText, 0},
    {"DATESTMT", 370, 5, FieldType::kDate, 0},
    {"MISCCODE", 375, 12, FieldType::kText, 0},
    {"DISTCODE", 387, 6, FieldType::kText, 0},
    {"BK2GLCURHM", 393, 3, FieldType::kText, 0},
    {"BK2GLRTTYP", 396, 2, FieldType::kText, 0},
    {"BK2GLCURSR", 398, 3, FieldType::kText, 0},
    {"BK2GLDATE", 401, 5, FieldType::kDate, 0},
    {"BK2GLRATE", 406, 8, FieldType::kDecimal, 7},
    {"BK2GLSPRD", 414, 8, FieldType::kDecimal, 7},
    {"BK2GLOP", 422, 2, FieldType::kInt16, 0},
    {"BK2GLDTMTH", 424, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 426, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 429, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 431, 3, FieldType::kText, 0},
    {"BT2GLDATE", 434, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 439, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 447, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 455, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 457, 2, FieldType::kInt16, 0},
    {"MS2GLCURHM", 459, 3, FieldType::kText, 0},
    {"MS2GLRTTYP", 462, 2, FieldType::kText, 0},
    {"MS2GLCURSR", 464, 3, FieldType::kText, 0},
    {"MS2GLDATE", 467, 5, FieldType::kDate, 0},
    {"MS2GLRATE", 472, 8, FieldType::kDecimal, 7},
    {"MS2GLSPRD", 480, 8, FieldType::kDecimal, 7},
    {"MS2GLOP", 488, 2, FieldType::kInt16, 0},
    {"MS2GLDTMTH", 490, 2, FieldType::kInt16, 0},
    {"COMMENTS", 492, 120, FieldType::kText, 0},
    {"SRCELEDGER", 612, 4, FieldType::kText, 0},
    {"BATCHTYPE", 616, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 618, 2, FieldType::kInt16, 0},
    {"SWMARKED", 620, 2, FieldType::kInt16, 0},
    {"NODETAILS", 622, 2, FieldType::kInt16, 0},
    {"DATECHQPRN", 624, 5, FieldType::kDate, 0},
    {"SWCHQPRN", 629, 2, FieldType::kBool, 0},
    {"DATERVSE", 631, 5, FieldType::kDate, 0},
    {"RVSEREASON", 636, 60, FieldType::kText, 0},
    {"USERID", 696, 8, FieldType::kText, 0},
    {"RVSEUSERID", 704, 8, FieldType::kText, 0},
    {"ORIGAMOUNT", 712, 10, FieldType::kDecimal, 3},
    {"BTCHNODEC", 722, 2, FieldType::kInt16, 0},
    {"MISCNODEC", 724, 2, FieldType::kInt16, 0},
    {"TAXGROUP", 726, 12, FieldType::kText, 0},
    {"CUSTCHQNO", 738, 24, FieldType::kText, 0},
    {"INTERTYPE", 762, 2, FieldType::kInt16, 0},
    {"SWPLIN", 764, 2, FieldType::kBool, 0},
    {"PLINREF", 766, 30, FieldType::kText, 0},
    {"PLINUNIQ", 796, 4, FieldType::kInt32, 0},
    {"ACCTNAT", 800, 12, FieldType::kText, 0},
    {"SWDEPBTCH", 812, 2, FieldType::kBool, 0},
    {"PROFILEID", 814, 8, FieldType::kText, 0},
    {"SWINTERCO", 822, 2, FieldType::kBool, 0},
    {"ARAPBATCH", 824, 9, FieldType::kText, 0},
    {"ARAPENTRY", 833, 9, FieldType::kText, 0},
    {"GLBATCH", 842, 9, FieldType::kText, 0},
    {"GLENTRY", 851, 9, FieldType::kText, 0},
    {"FISCYR", 860, 4, FieldType::kText, 0},
    {"CCTYPE", 864, 12, FieldType::kText, 0},
    {"CCNUMBER", 876, 32, FieldType::kBytes, 0},
    {"CCNAME", 908, 60, FieldType::kText, 0},
    {"CCAUTHCODE", 968, 20, FieldType::kText, 0},
    {"CCEXP", 988, 5, FieldType::kDate, 0},
    {"CLEARDINBS", 993, 2, FieldType::kInt16, 0},
    {"DATALEVEL", 995, 2, FieldType::kInt16, 0},
    {"VALUES", 997, 4, FieldType::kInt32, 0},
    {"CLASSTYPE", 1001, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 1003, 2, FieldType::kInt16, 0},
    {"PROCESSCMD", 1005, 2, FieldType::kInt16, 0},
    {"SWFROMPLIN", 1007, 2, FieldType::kBool, 0},
    {"TAXAUTH1", 1009, 12, FieldType::kText, 0},
    {"TAXAUTH2", 1021, 12, FieldType::kText, 0},
    {"TAXAUTH3", 1033, 12, FieldType::kText, 0},
    {"TAXAUTH4", 1045, 12, FieldType::kText, 0},
    {"TAXAUTH5", 1057, 12, FieldType::kText, 0},
    {"TXAU1DESC", 1069, 60, FieldType::kText, 0},
    {"TXAU2DESC", 1129, 60, FieldType::kText, 0},
    {"TXAU3DESC", 1189, 60, FieldType::kText, 0},
    {"TXAU4DESC", 1249, 60, FieldType::kText, 0},
    {"TXAU5DESC", 1309, 60, FieldType::kText, 0},
    {"TAXCLASS1", 1369, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 1371, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 1373, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 1375, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 1377, 2, FieldType::kInt16, 0},
    {"BASETAX1", 1379, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 1389, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 1399, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 1409, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 1419, 10, FieldType::kDecimal, 3},
    {"AMTTAX1", 1429, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 1439, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 1449, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 1459, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 1469, 10, FieldType::kDecimal, 3},
    {"SWTAXINCL1", 1479, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 1481, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 1483, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 1485, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 1487, 2, FieldType::kInt16, 0},
    {"RATERC", 1489, 8, FieldType::kDecimal, 7},
    {"RATETYPERC", 1497, 2, FieldType::kText, 0},
    {"RATEOPRC", 1499, 2, FieldType::kInt16, 0},
    {"RATEDATERC", 1501, 5, FieldType::kDate, 0},
    {"CODECURNRC", 1506, 3, FieldType::kText, 0},
    {"TXAMT1RC", 1509, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1519, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1529, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1539, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1549, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1559, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1569, 10, FieldType::kDecimal, 3},
    {"TXEXPRC", 1579, 10, FieldType::kDecimal, 3},
    {"TXRECRC", 1589, 10, FieldType::kDecimal, 3},
    {"AMTRECTAX", 1599, 10, FieldType::kDecimal, 3},
    {"AMTEXPTAX", 1609, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1619, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1629, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1639, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1649, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1659, 10, FieldType::kDecimal, 3},
    {"TXAMT1HC", 1669, 10, FieldType::kDecimal, 3},
    {"TXAMT2HC", 1679, 10, FieldType::kDecimal, 3},
    {"TXAMT3HC", 1689, 10, FieldType::kDecimal, 3},
    {"TXAMT4HC", 1699, 10, FieldType::kDecimal, 3},
    {"TXAMT5HC", 1709, 10, FieldType::kDecimal, 3},
    {"ACCTREC1", 1719, 45, FieldType::kText, 0},
    {"ACCTREC2", 1764, 45, FieldType::kText, 0},
    {"ACCTREC3", 1809, 45, FieldType::kText, 0},
    {"ACCTREC4", 1854, 45, FieldType::kText, 0},
    {"ACCTREC5", 1899, 45, FieldType::kText, 0},
    {"ACCTEXP1", 1944, 45, FieldType::kText, 0},
    {"ACCTEXP2", 1989, 45, FieldType::kText, 0},
    {"ACCTEXP3", 2034, 45, FieldType::kText, 0},
    {"ACCTEXP4", 2079, 45, FieldType::kText, 0},
    {"ACCTEXP5", 2124, 45, FieldType::kText, 0},
    {"TXEXCLTC", 2169, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 2179, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 2189, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 2199, 10, FieldType::kDecimal, 3},
    {"TXINCLTC", 2209, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 2219, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 2229, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 2239, 10, FieldType::kDecimal, 3},
    {"ZQMTONEBAL", 2249, 10, FieldType::kDecimal, 3},
    {"SWPLINORIG", 2259, 2, FieldType::kBool, 0},
    {"PLINRFORIG", 2261, 30, FieldType::kText, 0},
    {"ZQUNIQORIG", 2291, 4, FieldType::kInt32, 0},
    {"ZQIMPSTAT", 2295, 2, FieldType::kInt16, 0},
    {"ZQDATE", 2297, 5, FieldType::kDate, 0},
    {"ZQAMOUNT", 2302, 10, FieldType::kDecimal, 3},
    {"UNFMTREF", 2312, 12, FieldType::kText, 0},
    {"NEXTAUDCNT", 2324, 4, FieldType::kInt32, 0},
    {"SWZQSTATUS", 2328, 2, FieldType::kInt16, 0},
    {"ZQMTCHSEQ", 2330, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 2332, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 2362, 12, FieldType::kText, 0},
    {"REVUNIQ", 2374, 4, FieldType::kInt32, 0},
    {"SERIAL", 2378, 4, FieldType::kInt32, 0},
    {"ZQMTMUNIQ", 2382, 4, FieldType::kInt32, 0},
    {"ENTEREDBY", 2386, 8, FieldType::kText, 0},
};
// The own rows up to GLENTRY are fields 12 to 80, so the leading rows have to supply fields 1 to
// 11 and end at byte 154, where ENTRYNO begins. Swapping the two arguments would put the rows out
// of field-number order.
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);

// Groups a bank's headers by SWPLIN and sorts each group by amount. Like keys 9 to 12 it lacks
// REFERENCE and UNIQUIFIER, so different headers can share one key value and kKeys has to allow
// duplicates.
inline constexpr std::int32_t kKey8[] = {BANKCODE, SWPLIN, BANKAMOUNT};
// Sorts by amount within one day. Two headers of 100.000 at the same bank on the same date have
// the same key value, so a read by this key may find the first of several and the caller has to
// step on to see the others.
inline constexpr std::int32_t kKey9[] = {BANKCODE, DATE, BANKAMOUNT};
// Leads from a ZQUNIQORIG value to its headers within one bank. Headers that hold the same value,
// zero included, lie together as duplicates.
inline constexpr std::int32_t kKey10[] = {BANKCODE, ZQUNIQORIG};
// Finds an amount in a bank whatever its date or SWPLIN. Keys 8 and 9 also end in BANKAMOUNT, but
// they need their middle segment fixed before the amount narrows the search.
inline constexpr std::int32_t kKey11[] = {BANKCODE, BANKAMOUNT};
// The last of the thirteen keys. A key's place in kKeys is its number, and its name is 4405 plus
// that number: key 12 is 4417. A new key therefore goes at the end, so that callers that select a
// key by number keep the one they mean.
inline constexpr std::int32_t kKey12[] = {BANKCODE, ZQMTMUNIQ};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4405, 0, kKey0},
    {4406, 3, kKey1},
    {4407, 3, kKey2},
    {4408, 3, kKey3},
    {4409, 3, kKey4},
    {4410, 3, kKey5},
    {4411, 3, kKey6},
    {4412, 3, kKey7},
    {4413, 3, kKey8},
    {4414, 3, kKey9},
    {4415, 3, kKey10},
    {4416, 3, kKey11},
    {4417, 3, kKey12},
};

}  // namespace qm::transactions::QMHSHD
