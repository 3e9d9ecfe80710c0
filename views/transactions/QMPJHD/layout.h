// QM0028 posting-journal header (table QMPJHD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMPJHD {

using host::core::FieldType;

// Describes one QMPJHD record entirely through compile-time constants; nothing here runs. Callers
// and the key arrays name a field by its number, while kStored gives its offset, width and type in
// the 1877-byte record. The two sequences part after POSTENTRY: the audit columns stand in kStored
// but have no number, so field n from 3 upward is kStored[n + 3]. Description numbers follow the
// field numbers and run on into the key names. Adding or moving a field therefore means changing
// the numbers, the offsets, the length and the keys together.
inline constexpr const char* kRotoId = "QM0028";
inline constexpr const char* kTable = "QMPJHD";
inline constexpr const char* kSourceName = "qmpjhd";  // names the view in trace lines
// The end of the last column: ENTEREDBY starts at 1869 and takes 8 bytes, 1869 + 8 = 1877. Nothing
// here computes it, so a column added, widened or removed in kStored changes this number as well
// as the offsets behind that column.
inline constexpr std::uint16_t kLength = 1877;
// POSTSEQ is described by 4711 and ENTEREDBY by 4710 + 150 = 4860. The key names in kKeys begin at
// 4861, so a field 151 would claim the number of the first key name unless the key names move up
// too.
inline constexpr std::uint16_t kDescriptions = 4710;  // the view's name; field n at + n

// POSTSEQ and POSTENTRY together identify a header. The optional-field view (QMPJHDO) and the
// sub-detail views (QMPJSD, QMPJJC) also number them 1 and 2, and the sub-detail records hold them
// at the same offsets, 0 and 4.
inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
// Numbers and stored positions part here: AUDTDATE to AUDTORG fill bytes 8 to 31 without a number,
// so BATCHID is field 3 but kStored[6], at offset 32. BATCHID and ENTRYNO are six-character text,
// while POSTENTRY is a 32-bit integer.
inline constexpr std::int32_t BATCHID = 3;
inline constexpr std::int32_t ENTRYNO = 4;
inline constexpr std::int32_t BANKCODE = 5;
// Two characters of text, not an integer. FISCYR, also text, stands far from it as field 65.
inline constexpr std::int32_t PERIOD = 6;
inline constexpr std::int32_t REFERENCE = 7;
inline constexpr std::int32_t DATE = 8;
inline constexpr std::int32_t TEXTDESC = 9;
inline constexpr std::int32_t SRCELEDGER = 10;
inline constexpr std::int32_t BATCHTYPE = 11;
inline constexpr std::int32_t ENTRYTYPE = 12;
inline constexpr std::int32_t RECTYPE = 13;
inline constexpr std::int32_t NODETAILS = 14;
// SWCHQPRN, SWERRORS, SWDEPBTCH and SWINTERCO are kBool, but SWPRINTED and the five SWTAXINCL
// fields are kInt16 despite the shared prefix. Both types take two bytes, so a mix-up would not
// show in the offsets; go by the type in kStored.
inline constexpr std::int32_t SWCHQPRN = 15;
inline constexpr std::int32_t SWERRORS = 16;
inline constexpr std::int32_t SRCEAMOUNT = 17;
inline constexpr std::int32_t BANKAMOUNT = 18;
inline constexpr std::int32_t GLAMOUNT = 19;
inline constexpr std::int32_t MISCAMOUNT = 20;
inline constexpr std::int32_t TAXAMOUNT = 21;
// Stored like the amounts around it, 10 bytes with 3 in the last column, and not like BK2GLRATE or
// RATERC, which have 8 bytes and 7.
inline constexpr std::int32_t TAXPERCNT = 22;
inline constexpr std::int32_t BKCHRGAMT = 23;
inline constexpr std::int32_t BKCHRGCODE = 24;
inline constexpr std::int32_t MISCCODE = 25;
inline constexpr std::int32_t DISTCODE = 26;
// First of three parallel blocks of eight fields, BK2GL, BT2GL and MS2GL, with the same suffixes
// in the same order. Adding 8 to a number gives the same field of the next block: BK2GLRATE 31,
// BT2GLRATE 39, MS2GLRATE 47. In the record the step is 33 bytes: 253, 286, 319. A field put into
// just one block would break both steps.
inline constexpr std::int32_t BK2GLCURHM = 27;
inline constexpr std::int32_t BK2GLRTTYP = 28;
inline constexpr std::int32_t BK2GLCURSR = 29;
inline constexpr std::int32_t BK2GLDATE = 30;
inline constexpr std::int32_t BK2GLRATE = 31;
inline constexpr std::int32_t BK2GLSPRD = 32;
inline constexpr std::int32_t BK2GLOP = 33;
inline constexpr std::int32_t BK2GLDTMTH = 34;
inline constexpr std::int32_t BT2GLCURHM = 35;
inline constexpr std::int32_t BT2GLRTTYP = 36;
inline constexpr std::int32_t BT2GLCURSR = 37;
inline constexpr std::int32_t BT2GLDATE = 38;
inline constexpr std::int32_t BT2GLRATE = 39;
inline constexpr std::int32_t BT2GLSPRD = 40;
inline constexpr std::int32_t BT2GLOP = 41;
inline constexpr std::int32_t BT2GLDTMTH = 42;
inline constexpr std::int32_t MS2GLCURHM = 43;
inline constexpr std::int32_t MS2GLRTTYP = 44;
inline constexpr std::int32_t MS2GLCURSR = 45;
inline constexpr std::int32_t MS2GLDATE = 46;
inline constexpr std::int32_t MS2GLRATE = 47;
inline constexpr std::int32_t MS2GLSPRD = 48;
inline constexpr std::int32_t MS2GLOP = 49;
inline constexpr std::int32_t MS2GLDTMTH = 50;
inline constexpr std::int32_t BTCHNODEC = 51;
inline constexpr std::int32_t MISCNODEC = 52;
inline constexpr std::int32_t TAXGROUP = 53;
inline constexpr std::int32_t CUSTCHQNO = 54;
inline constexpr std::int32_t INTERTYPE = 55;
inline constexpr std::int32_t MISCNAME = 56;
inline constexpr std::int32_t ACCTNAT = 57;
inline constexpr std::int32_t SWDEPBTCH = 58;
inline constexpr std::int32_t PROFILEID = 59;
inline constexpr std::int32_t SWINTERCO = 60;
// ARAPBATCH, ARAPENTRY, GLBATCH and GLENTRY hold nine characters each, against six for BATCHID and
// ENTRYNO, so a full value from here does not fit those fields.
inline constexpr std::int32_t ARAPBATCH = 61;
inline constexpr std::int32_t ARAPENTRY = 62;
inline constexpr std::int32_t GLBATCH = 63;
inline constexpr std::int32_t GLENTRY = 64;
inline constexpr std::int32_t FISCYR = 65;
inline constexpr std::int32_t CCTYPE = 66;
// The only kBytes column, 32 bytes at offset 497 between the text columns CCTYPE and CCNAME. The
// CC fields can't be handled as one run of text: this one is binary and CCEXP is a date.
inline constexpr std::int32_t CCNUMBER = 67;
inline constexpr std::int32_t CCNAME = 68;
inline constexpr std::int32_t CCAUTHCODE = 69;
inline constexpr std::int32_t CCEXP = 70;
inline constexpr std::int32_t VALUES = 71;
inline constexpr std::int32_t CLASSTYPE = 72;
inline constexpr std::int32_t CLASSAXIS = 73;
// From here many fields come in sets of five, for slots 1 to 5. Slot k has the number of the set's
// first member plus k - 1: BASETAX3 is 89 + 2 = 91 and AMTTAX3 is 94 + 2 = 96. That arithmetic
// holds only while each set stays contiguous and in slot order. The slot digit ends some names
// (TAXAUTH3) and sits inside others (TXAU3DESC, TXAMT3RC).
inline constexpr std::int32_t TAXAUTH1 = 74;
inline constexpr std::int32_t TAXAUTH2 = 75;
inline constexpr std::int32_t TAXAUTH3 = 76;
inline constexpr std::int32_t TAXAUTH4 = 77;
inline constexpr std::int32_t TAXAUTH5 = 78;
inline constexpr std::int32_t TXAU1DESC = 79;
inline constexpr std::int32_t TXAU2DESC = 80;
inline constexpr std::int32_t TXAU3DESC = 81;
inline constexpr std::int32_t TXAU4DESC = 82;
inline constexpr std::int32_t TXAU5DESC = 83;
inline constexpr std::int32_t TAXCLASS1 = 84;
inline constexpr std::int32_t TAXCLASS2 = 85;
inline constexpr std::int32_t TAXCLASS3 = 86;
inline constexpr std::int32_t TAXCLASS4 = 87;
inline constexpr std::int32_t TAXCLASS5 = 88;
inline constexpr std::int32_t BASETAX1 = 89;
inline constexpr std::int32_t BASETAX2 = 90;
inline constexpr std::int32_t BASETAX3 = 91;
inline constexpr std::int32_t BASETAX4 = 92;
inline constexpr std::int32_t BASETAX5 = 93;
inline constexpr std::int32_t AMTTAX1 = 94;
inline constexpr std::int32_t AMTTAX2 = 95;
inline constexpr std::int32_t AMTTAX3 = 96;
inline constexpr std::int32_t AMTTAX4 = 97;
inline constexpr std::int32_t AMTTAX5 = 98;
inline constexpr std::int32_t SWTAXINCL1 = 99;
inline constexpr std::int32_t SWTAXINCL2 = 100;
inline constexpr std::int32_t SWTAXINCL3 = 101;
inline constexpr std::int32_t SWTAXINCL4 = 102;
inline constexpr std::int32_t SWTAXINCL5 = 103;
// The fields 104 to 108 run rate, type, operator, date, currency, which is not the order of the
// BK2GL, BT2GL and MS2GL blocks, and they have no SPRD or DTMTH member. Copying between them and
// such a block needs a field-by-field mapping, not a fixed step.
inline constexpr std::int32_t RATERC = 104;
inline constexpr std::int32_t RATETYPERC = 105;
inline constexpr std::int32_t RATEOPRC = 106;
inline constexpr std::int32_t RATEDATERC = 107;
inline constexpr std::int32_t CODECURNRC = 108;
inline constexpr std::int32_t TXAMT1RC = 109;
inline constexpr std::int32_t TXAMT2RC = 110;
inline constexpr std::int32_t TXAMT3RC = 111;
inline constexpr std::int32_t TXAMT4RC = 112;
inline constexpr std::int32_t TXAMT5RC = 113;
// The set TXAMT1RC to TXAMT5RC ends at 113, so a loop that takes one step too many lands on this
// field, which has the same type and width. Mind the order that follows: TXEXPRC comes before
// TXRECRC, but AMTRECTAX comes before AMTEXPTAX.
inline constexpr std::int32_t TXTOTRC = 114;
inline constexpr std::int32_t TXALLRC = 115;
inline constexpr std::int32_t TXEXPRC = 116;
inline constexpr std::int32_t TXRECRC = 117;
inline constexpr std::int32_t AMTRECTAX = 118;
inline constexpr std::int32_t AMTEXPTAX = 119;
// The TXBSE and TXAMT sets adjoin, so adding 5 leads from one to the other for the same slot:
// TXBSE2HC is 121 and TXAMT2HC is 126. The same step links BASETAX2 to AMTTAX2 (90, 95) and
// ACCTREC2 to ACCTEXP2 (131, 136).
inline constexpr std::int32_t TXBSE1HC = 120;
inline constexpr std::int32_t TXBSE2HC = 121;
inline constexpr std::int32_t TXBSE3HC = 122;
inline constexpr std::int32_t TXBSE4HC = 123;
inline constexpr std::int32_t TXBSE5HC = 124;
inline constexpr std::int32_t TXAMT1HC = 125;
inline constexpr std::int32_t TXAMT2HC = 126;
inline constexpr std::int32_t TXAMT3HC = 127;
inline constexpr std::int32_t TXAMT4HC = 128;
inline constexpr std::int32_t TXAMT5HC = 129;
inline constexpr std::int32_t ACCTREC1 = 130;
inline constexpr std::int32_t ACCTREC2 = 131;
inline constexpr std::int32_t ACCTREC3 = 132;
inline constexpr std::int32_t ACCTREC4 = 133;
inline constexpr std::int32_t ACCTREC5 = 134;
inline constexpr std::int32_t ACCTEXP1 = 135;
inline constexpr std::int32_t ACCTEXP2 = 136;
inline constexpr std::int32_t ACCTEXP3 = 137;
inline constexpr std::int32_t ACCTEXP4 = 138;
inline constexpr std::int32_t ACCTEXP5 = 139;
// Four TXEXCL fields and then four TXINCL fields, both with the suffixes TC, HC, BC, MC, so adding
// 4 gives the counterpart: TXEXCLBC 142, TXINCLBC 146.
inline constexpr std::int32_t TXEXCLTC = 140;
inline constexpr std::int32_t TXEXCLHC = 141;
inline constexpr std::int32_t TXEXCLBC = 142;
inline constexpr std::int32_t TXEXCLMC = 143;
inline constexpr std::int32_t TXINCLTC = 144;
inline constexpr std::int32_t TXINCLHC = 145;
inline constexpr std::int32_t TXINCLBC = 146;
inline constexpr std::int32_t TXINCLMC = 147;
inline constexpr std::int32_t DATEPRINT = 148;
inline constexpr std::int32_t SWPRINTED = 149;
inline constexpr std::int32_t ENTEREDBY = 150;
// Equal to ENTEREDBY, the last stored field, so this view declares no computed fields. It has to
// follow the highest number in use: the sibling views size their field arrays as kLastField + 1 in
// order to index them by field number.
inline constexpr std::int32_t kLastField = 150;

// Name, offset, width, type and a last number that is non-zero only for decimals. Columns are
// packed without padding, each offset being the previous offset plus width: DATE at 70 takes 5
// bytes, so TEXTDESC starts at 75. Integers can thus fall on odd offsets, such as BATCHTYPE at
// 139, and a plain struct laid over the record would not match; copy values out by bytes.
inline constexpr framework::FieldRecord kStored[] = {
    {"POSTSEQ", 0, 4, FieldType::kInt32, 0},
    {"POSTENTRY", 4, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 8, 5, FieldType::kDate, 0},
    {"AUDTTIME", 13, 5, FieldType::kTime, 0},
    {"AUDTUSER", 18, 8, FieldType::kText, 0},
    {"AUDTORG", 26, 6, FieldType::kText, 0},
    {"BATCHID", 32, 6, FieldType::kText, 0},
    {"ENTRYNO", 38, 6, FieldType::kText, 0},
    {"BANKCODE", 44, 12, FieldType::kText, 0},
    {"PERIOD", 56, 2, FieldType::kText, 0},
    {"REFERENCE", 58, 12, FieldType::kText, 0},
    {"DATE", 70, 5, FieldType::kDate, 0},
    {"TEXTDESC", 75, 60, FieldType::kText, 0},
    {"SRCELEDGER", 135, 4, FieldType::kText, 0},
    {"BATCHTYPE", 139, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 141, 2, FieldType::kInt16, 0},
    {"RECTYPE", 143, 1, FieldType::kText, 0},
    {"NODETAILS", 144, 2, FieldType::kInt16, 0},
    {"SWCHQPRN", 146, 2, FieldType::kBool, 0},
    {"SWERRORS", 148, 2, FieldType::kBool, 0},
    {"SRCEAMOUNT", 150, 10, FieldType::kDecimal, 3},
    {"BANKAMOUNT", 160, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 170, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 180, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 190, 10, FieldType::kDecimal, 3},
    {"TAXPERCNT", 200, 10, FieldType::kDecimal, 3},
    {"BKCHRGAMT", 210, 10, FieldType::kDecimal, 3},
    {"BKCHRGCODE", 220, 2, FieldType::kText, 0},
    {"MISCCODE", 222, 12, FieldType::kText, 0},
    {"DISTCODE", 234, 6, FieldType::kText, 0},
    {"BK2GLCURHM", 240, 3, FieldType::kText, 0},
    {"BK2GLRTTYP", 243, 2, FieldType::kText, 0},
    {"BK2GLCURSR", 245, 3, FieldType::kText, 0},
    {"BK2GLDATE", 248, 5, FieldType::kDate, 0},
    {"BK2GLRATE", 253, 8, FieldType::kDecimal, 7},
    {"BK2GLSPRD", 261, 8, FieldType::kDecimal, 7},
    {"BK2GLOP", 269, 2, FieldType::kInt16, 0},
    {"BK2GLDTMTH", 271, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 273, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 276, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 278, 3, FieldType::kText, 0},
    {"BT2GLDATE", 281, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 286, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 294, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 302, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 304, 2, FieldType::kInt16, 0},
    {"MS2GLCURHM", 306, 3, FieldType::kText, 0},
    {"MS2GLRTTYP", 309, 2, FieldType::kText, 0},
    {"MS2GLCURSR", 311, 3, FieldType::kText, 0},
    {"MS2GLDATE", 314, 5, FieldType::kDate, 0},
    {"MS2GLRATE", 319, 8, FieldType::kDecimal, 7},
    {"MS2GLSPRD", 327, 8, FieldType::kDecimal, 7},
    {"MS2GLOP", 335, 2, FieldType::kInt16, 0},
    {"MS2GLDTMTH", 337, 2, FieldType::kInt16, 0},
    {"BTCHNODEC", 339, 2, FieldType::kInt16, 0},
    {"MISCNODEC", 341, 2, FieldType::kInt16, 0},
    {"TAXGROUP", 343, 12, FieldType::kText, 0},
    {"CUSTCHQNO", 355, 24, FieldType::kText, 0},
    {"INTERTYPE", 379, 2, FieldType::kInt16, 0},
    {"MISCNAME", 381, 40, FieldType::kText, 0},
    {"ACCTNAT", 421, 12, FieldType::kText, 0},
    {"SWDEPBTCH", 433, 2, FieldType::kBool, 0},
    {"PROFILEID", 435, 8, FieldType::kText, 0},
    {"SWINTERCO", 443, 2, FieldType::kBool, 0},
    {"ARAPBATCH", 445, 9, FieldType::kText, 0},
    {"ARAPENTRY", 454, 9, FieldType::kText, 0},
    {"GLBATCH", 463, 9, FieldType::kText, 0},
    {"GLENTRY", 472, 9, FieldType::kText, 0},
    {"FISCYR", 481, 4, FieldType::kText, 0},
    {"CCTYPE", 485, 12, FieldType::kText, 0},
    {"CCNUMBER", 497, 32, FieldType::kBytes, 0},
    {"CCNAME", 529, 60, FieldType::kText, 0},
    {"CCAUTHCODE", 589, 20, FieldType::kText, 0},
    {"CCEXP", 609, 5, FieldType::kDate, 0},
    {"VALUES", 614, 4, FieldType::kInt32, 0},
    {"CLASSTYPE", 618, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 620, 2, FieldType::kInt16, 0},
    {"TAXAUTH1", 622, 12, FieldType::kText, 0},
    {"TAXAUTH2", 634, 12, FieldType::kText, 0},
    {"TAXAUTH3", 646, 12, FieldType::kText, 0},
    {"TAXAUTH4", 658, 12, FieldType::kText, 0},
    {"TAXAUTH5", 670, 12, FieldType::kText, 0},
    {"TXAU1DESC", 682, 60, FieldType::kText, 0},
    {"TXAU2DESC", 742, 60, FieldType::kText, 0},
    {"TXAU3DESC", 802, 60, FieldType::kText, 0},
    {"TXAU4DESC", 862, 60, FieldType::kText, 0},
    {"TXAU5DESC", 922, 60, FieldType::kText, 0},
    {"TAXCLASS1", 982, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 984, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 986, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 988, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 990, 2, FieldType::kInt16, 0},
    {"BASETAX1", 992, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 1002, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 1012, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 1022, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 1032, 10, FieldType::kDecimal, 3},
    {"AMTTAX1", 1042, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 1052, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 1062, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 1072, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 1082, 10, FieldType::kDecimal, 3},
    {"SWTAXINCL1", 1092, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 1094, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 1096, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 1098, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 1100, 2, FieldType::kInt16, 0},
    {"RATERC", 1102, 8, FieldType::kDecimal, 7},
    {"RATETYPERC", 1110, 2, FieldType::kText, 0},
    {"RATEOPRC", 1112, 2, FieldType::kInt16, 0},
    {"RATEDATERC", 1114, 5, FieldType::kDate, 0},
    {"CODECURNRC", 1119, 3, FieldType::kText, 0},
    {"TXAMT1RC", 1122, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1132, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1142, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1152, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1162, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1172, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1182, 10, FieldType::kDecimal, 3},
    {"TXEXPRC", 1192, 10, FieldType::kDecimal, 3},
    {"TXRECRC", 1202, 10, FieldType::kDecimal, 3},
    {"AMTRECTAX", 1212, 10, FieldType::kDecimal, 3},
    {"AMTEXPTAX", 1222, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1232, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1242, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1252, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1262, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1272, 10, FieldType::kDecimal, 3},
    {"TXAMT1HC", 1282, 10, FieldType::kDecimal, 3},
    {"TXAMT2HC", 1292, 10, FieldType::kDecimal, 3},
    {"TXAMT3HC", 1302, 10, FieldType::kDecimal, 3},
    {"TXAMT4HC", 1312, 10, FieldType::kDecimal, 3},
    {"TXAMT5HC", 1322, 10, FieldType::kDecimal, 3},
    {"ACCTREC1", 1332, 45, FieldType::kText, 0},
    {"ACCTREC2", 1377, 45, FieldType::kText, 0},
    {"ACCTREC3", 1422, 45, FieldType::kText, 0},
    {"ACCTREC4", 1467, 45, FieldType::kText, 0},
    {"ACCTREC5", 1512, 45, FieldType::kText, 0},
    {"ACCTEXP1", 1557, 45, FieldType::kText, 0},
    {"ACCTEXP2", 1602, 45, FieldType::kText, 0},
    {"ACCTEXP3", 1647, 45, FieldType::kText, 0},
    {"ACCTEXP4", 1692, 45, FieldType::kText, 0},
    {"ACCTEXP5", 1737, 45, FieldType::kText, 0},
    {"TXEXCLTC", 1782, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1792, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1802, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1812, 10, FieldType::kDecimal, 3},
    {"TXINCLTC", 1822, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 1832, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 1842, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 1852, 10, FieldType::kDecimal, 3},
    {"DATEPRINT", 1862, 5, FieldType::kDate, 0},
    {"SWPRINTED", 1867, 2, FieldType::kInt16, 0},
    {"ENTEREDBY", 1869, 8, FieldType::kText, 0},
};

// Key parts are field numbers, not positions in kStored. Both parts are 32-bit integers, and the
// key allows no duplicates.
inline constexpr std::int32_t kKey0[] = {POSTSEQ, POSTENTRY};
// The same pair the other way round, so it is just as unique, but it brings together the records
// that share a POSTENTRY across posting sequences.
inline constexpr std::int32_t kKey1[] = {POSTENTRY, POSTSEQ};
// These parts are fields 5, 3, 4 and 1, at offsets 44, 32, 38 and 0. Taking them for kStored
// positions would go wrong: kStored[3] is AUDTTIME, while field 3 is BATCHID. This is the one key
// here that allows duplicates, so a full match need not be a single header.
inline constexpr std::int32_t kKey2[] = {BANKCODE, BATCHID, ENTRYNO, POSTSEQ};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4861, 0, kKey0},
    {4862, 0, kKey1},
    {4863, 3, kKey2},
};

}  // namespace qm::transactions::QMPJHD
