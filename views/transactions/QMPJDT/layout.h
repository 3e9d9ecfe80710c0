// QM0029 posting-journal detail (table QMPJDT): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMPJDT {

using host::core::FieldType;

// The header view QMPJHD names this same ID as a literal, Sub("QM0029"), in the first slot of its
// subview list, and this view's first slot names the header back as QM0028. A change here
// therefore has to be made in that list as well, since the compiler cannot link the two.
inline constexpr const char* kRotoId = "QM0029";
inline constexpr const char* kTable = "QMPJDT";
inline constexpr const char* kSourceName = "qmpjdt";  // names the view in trace lines
// The end of the last stored field: TXEXCLMC starts at 1405 and is 10 bytes wide, so 1405 + 10 =
// 1415. A field appended to kStored moves this value by its width.
inline constexpr std::uint16_t kLength = 1415;
// AMOUNT, field 11, is described by string 4870 + 11 = 4881, and the last field by 4870 + 135 =
// 5005. The key's name is 5006, directly after that, so a new field at the end would take the
// number the key uses now.
inline constexpr std::uint16_t kDescriptions = 4870;  // the view's name; field n at + n

// The first two key segments link a line to its header. RecordDefaults sets both to 1 and then has
// TakeParentKey bring in the header's POSTSEQ and POSTENTRY, so the defaults have to be written
// before that call or they would overwrite the header's values.
inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
// The segment that tells the lines of one entry apart. It has no counterpart in kFromHeader, and
// RecordDefaults goes on to NextLastSegment only when TakeParentKey gave no error and a generated
// key was requested.
inline constexpr std::int32_t POSTDETAIL = 3;
// From here a field's place in kStored runs ahead of its number, because the four audit fields sit
// between POSTDETAIL and BATCHID. BATCHID is field 4 but the eighth entry, at index 7; for fields
// 4 to 135 the index is the number plus 3.
inline constexpr std::int32_t BATCHID = 4;
inline constexpr std::int32_t ENTRYNO = 5;
// Stored as text, 10 wide, yet it is the first roll-up pair: it stands for the line itself, and
// the hook turns it into a count in the header's NODETAILS instead of adding its content. Rollup
// also writes its opening trace line when it is called for this field.
inline constexpr std::int32_t DETAILNO = 6;
inline constexpr std::int32_t SRCECODE = 7;
inline constexpr std::int32_t ACCTID = 8;
inline constexpr std::int32_t ACCTDESC = 9;
inline constexpr std::int32_t TEXTDESC = 10;
// Rolls up into the header under another name, SRCEAMOUNT. The pairing is by field number in
// kRollups, so neither matching names nor matching positions are needed.
inline constexpr std::int32_t AMOUNT = 11;
// Two characters wide, which the default "01" from RecordDefaults fills exactly. It is text, so
// the leading zero is part of the value.
inline constexpr std::int32_t TAXCODE = 12;
inline constexpr std::int32_t TAXTYPE = 13;
inline constexpr std::int32_t TAXPERCNT = 14;
// The tax figure that reaches the header; TOTTAX, field 28, has no roll-up pair. It is also the
// last pair in kRollups, and Rollup takes that position as its cue for the closing trace line, so
// a pair added behind it would move the cue.
inline constexpr std::int32_t TAXAMOUNT = 15;
inline constexpr std::int32_t RCPTNO = 16;
inline constexpr std::int32_t SWCASH = 17;
inline constexpr std::int32_t RCPTDESC = 18;
inline constexpr std::int32_t MISCCODE = 19;
inline constexpr std::int32_t MISCBKLINE = 20;
inline constexpr std::int32_t RCPTENTRY = 21;
inline constexpr std::int32_t ACCTIDUF = 22;
inline constexpr std::int32_t ARAPBATCH = 23;
inline constexpr std::int32_t ARAPENTRY = 24;
inline constexpr std::int32_t GLBATCH = 25;
inline constexpr std::int32_t GLENTRY = 26;
// A kBool stored in two bytes, like SWCASH. The SW prefix does not settle the type: SWMANLTX and
// the five SWTAXINCL fields are kInt16, also two bytes wide, so check kStored before reading or
// setting one.
inline constexpr std::int32_t SWJOB = 27;
inline constexpr std::int32_t TOTTAX = 28;
inline constexpr std::int32_t SWMANLTX = 29;
// First of the tax fields that come in runs of five consecutive numbers. Slot n is the first
// constant plus n - 1, so slot 3 of this run is 30 + 2 = 32, which is BASETAX3. Code that steps
// through the slots this way relies on no number being inserted inside a run.
inline constexpr std::int32_t BASETAX1 = 30;
inline constexpr std::int32_t BASETAX2 = 31;
inline constexpr std::int32_t BASETAX3 = 32;
inline constexpr std::int32_t BASETAX4 = 33;
inline constexpr std::int32_t BASETAX5 = 34;
inline constexpr std::int32_t TAXCLASS1 = 35;
inline constexpr std::int32_t TAXCLASS2 = 36;
inline constexpr std::int32_t TAXCLASS3 = 37;
inline constexpr std::int32_t TAXCLASS4 = 38;
inline constexpr std::int32_t TAXCLASS5 = 39;
inline constexpr std::int32_t SWTAXINCL1 = 40;
inline constexpr std::int32_t SWTAXINCL2 = 41;
inline constexpr std::int32_t SWTAXINCL3 = 42;
inline constexpr std::int32_t SWTAXINCL4 = 43;
inline constexpr std::int32_t SWTAXINCL5 = 44;
// The five rates differ from the amounts around them: 8 bytes with 5 in the last column of
// kStored, where the amounts have 10 bytes and 3. TAXPERCNT, despite being a percentage by name,
// is stored like the amounts.
inline constexpr std::int32_t RATETAX1 = 45;
inline constexpr std::int32_t RATETAX2 = 46;
inline constexpr std::int32_t RATETAX3 = 47;
inline constexpr std::int32_t RATETAX4 = 48;
inline constexpr std::int32_t RATETAX5 = 49;
inline constexpr std::int32_t AMTTAX1 = 50;
inline constexpr std::int32_t AMTTAX2 = 51;
inline constexpr std::int32_t AMTTAX3 = 52;
inline constexpr std::int32_t AMTTAX4 = 53;
inline constexpr std::int32_t AMTTAX5 = 54;
inline constexpr std::int32_t MISCTAX1 = 55;
inline constexpr std::int32_t MISCTAX2 = 56;
inline constexpr std::int32_t MISCTAX3 = 57;
inline constexpr std::int32_t MISCTAX4 = 58;
inline constexpr std::int32_t MISCTAX5 = 59;
inline constexpr std::int32_t GLTAXAMT1 = 60;
inline constexpr std::int32_t GLTAXAMT2 = 61;
inline constexpr std::int32_t GLTAXAMT3 = 62;
inline constexpr std::int32_t GLTAXAMT4 = 63;
inline constexpr std::int32_t GLTAXAMT5 = 64;
inline constexpr std::int32_t BKTAXAMT1 = 65;
inline constexpr std::int32_t BKTAXAMT2 = 66;
inline constexpr std::int32_t BKTAXAMT3 = 67;
inline constexpr std::int32_t BKTAXAMT4 = 68;
inline constexpr std::int32_t BKTAXAMT5 = 69;
// A four-byte kInt32 between two stretches of ten-byte decimals. BKTAXAMT5 ends at 761 and
// TXINCLTC starts at 765, so stepping through the record in tens goes wrong here.
inline constexpr std::int32_t VALUES = 70;
// The suffixes run TC, HC, BC, MC here, and the TXEXCL fields at 132 to 135 repeat that order. The
// two groups are 61 numbers apart: TXINCLBC is 73 and TXEXCLBC is 134.
inline constexpr std::int32_t TXINCLTC = 71;
inline constexpr std::int32_t TXINCLHC = 72;
inline constexpr std::int32_t TXINCLBC = 73;
inline constexpr std::int32_t TXINCLMC = 74;
// This and the next two fields roll up into the header, BKAMOUNT under the name BANKAMOUNT. Their
// order here differs from the order in kRollups, which lists BKAMOUNT before GLAMOUNT and
// MISCAMOUNT.
inline constexpr std::int32_t MISCAMOUNT = 75;
inline constexpr std::int32_t GLAMOUNT = 76;
inline constexpr std::int32_t BKAMOUNT = 77;
inline constexpr std::int32_t AMTTAXREC1 = 78;
inline constexpr std::int32_t AMTTAXREC2 = 79;
inline constexpr std::int32_t AMTTAXREC3 = 80;
inline constexpr std::int32_t AMTTAXREC4 = 81;
inline constexpr std::int32_t AMTTAXREC5 = 82;
inline constexpr std::int32_t AMTTAXEXP1 = 83;
inline constexpr std::int32_t AMTTAXEXP2 = 84;
inline constexpr std::int32_t AMTTAXEXP3 = 85;
inline constexpr std::int32_t AMTTAXEXP4 = 86;
inline constexpr std::int32_t AMTTAXEXP5 = 87;
inline constexpr std::int32_t AMTTAXTOBE = 88;
inline constexpr std::int32_t TXAMT1RC = 89;
inline constexpr std::int32_t TXAMT2RC = 90;
inline constexpr std::int32_t TXAMT3RC = 91;
inline constexpr std::int32_t TXAMT4RC = 92;
inline constexpr std::int32_t TXAMT5RC = 93;
inline constexpr std::int32_t TXTOTRC = 94;
inline constexpr std::int32_t TXALLRC = 95;
// In the RC group the TXEXP run comes before the TXREC run, the reverse of the AMTTAXREC and
// AMTTAXEXP runs above and of the HC group below. A fixed distance between the two kinds therefore
// does not carry over from one group to another: TXREC1RC is TXEXP1RC + 5, but TXREC1HC is
// TXEXP1HC - 5.
inline constexpr std::int32_t TXEXP1RC = 96;
inline constexpr std::int32_t TXEXP2RC = 97;
inline constexpr std::int32_t TXEXP3RC = 98;
inline constexpr std::int32_t TXEXP4RC = 99;
inline constexpr std::int32_t TXEXP5RC = 100;
inline constexpr std::int32_t TXREC1RC = 101;
inline constexpr std::int32_t TXREC2RC = 102;
inline constexpr std::int32_t TXREC3RC = 103;
inline constexpr std::int32_t TXREC4RC = 104;
inline constexpr std::int32_t TXREC5RC = 105;
inline constexpr std::int32_t TXBSE1HC = 106;
inline constexpr std::int32_t TXBSE2HC = 107;
inline constexpr std::int32_t TXBSE3HC = 108;
inline constexpr std::int32_t TXBSE4HC = 109;
inline constexpr std::int32_t TXBSE5HC = 110;
inline constexpr std::int32_t TXREC1HC = 111;
inline constexpr std::int32_t TXREC2HC = 112;
inline constexpr std::int32_t TXREC3HC = 113;
inline constexpr std::int32_t TXREC4HC = 114;
inline constexpr std::int32_t TXREC5HC = 115;
inline constexpr std::int32_t TXEXP1HC = 116;
inline constexpr std::int32_t TXEXP2HC = 117;
inline constexpr std::int32_t TXEXP3HC = 118;
inline constexpr std::int32_t TXEXP4HC = 119;
inline constexpr std::int32_t TXEXP5HC = 120;
// The unnumbered field stands before its five slots, so slot n is TXALL1HC + n - 1 or, counted
// from here, TXALLHC + n. The TC run at 127 has no such field in front, and the RC group has
// TXALLRC without slots.
inline constexpr std::int32_t TXALLHC = 121;
inline constexpr std::int32_t TXALL1HC = 122;
inline constexpr std::int32_t TXALL2HC = 123;
inline constexpr std::int32_t TXALL3HC = 124;
inline constexpr std::int32_t TXALL4HC = 125;
inline constexpr std::int32_t TXALL5HC = 126;
inline constexpr std::int32_t TXALL1TC = 127;
inline constexpr std::int32_t TXALL2TC = 128;
inline constexpr std::int32_t TXALL3TC = 129;
inline constexpr std::int32_t TXALL4TC = 130;
inline constexpr std::int32_t TXALL5TC = 131;
inline constexpr std::int32_t TXEXCLTC = 132;
inline constexpr std::int32_t TXEXCLHC = 133;
inline constexpr std::int32_t TXEXCLBC = 134;
inline constexpr std::int32_t TXEXCLMC = 135;
// Equals TXEXCLMC, so no computed fields follow the stored ones: 139 stored entries less 4 audit
// fields give 135. The view's field table is sized kLastField + 1, which leaves room for index 0
// because numbering starts at 1.
inline constexpr std::int32_t kLastField = 135;

// Entries read as name, offset, width, type and, for decimals, the number of places. The fields
// lie end to end with no gaps: AMOUNT at 227 plus 10 gives 237, where TAXCODE starts. Some numbers
// thus fall on odd offsets, such as MISCBKLINE at 347, so a plain C++ struct with default
// alignment would not match the record. Inserting an entry shifts the offsets behind it, the field
// numbers, kLength, kLastField and the description numbers together.
inline constexpr framework::FieldRecord kStored[] = {
    {"POSTSEQ", 0, 4, FieldType::kInt32, 0},
    {"POSTENTRY", 4, 4, FieldType::kInt32, 0},
    {"POSTDETAIL", 8, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},
    {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},
    {"BATCHID", 36, 6, FieldType::kText, 0},
    {"ENTRYNO", 42, 6, FieldType::kText, 0},
    {"DETAILNO", 48, 10, FieldType::kText, 0},
    {"SRCECODE", 58, 4, FieldType::kText, 0},
    {"ACCTID", 62, 45, FieldType::kText, 0},
    {"ACCTDESC", 107, 60, FieldType::kText, 0},
    {"TEXTDESC", 167, 60, FieldType::kText, 0},
    {"AMOUNT", 227, 10, FieldType::kDecimal, 3},
    {"TAXCODE", 237, 2, FieldType::kText, 0},
    {"TAXTYPE", 239, 2, FieldType::kInt16, 0},
    {"TAXPERCNT", 241, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 251, 10, FieldType::kDecimal, 3},
    {"RCPTNO", 261, 12, FieldType::kText, 0},
    {"SWCASH", 273, 2, FieldType::kBool, 0},
    {"RCPTDESC", 275, 60, FieldType::kText, 0},
    {"MISCCODE", 335, 12, FieldType::kText, 0},
    {"MISCBKLINE", 347, 4, FieldType::kInt32, 0},
    {"RCPTENTRY", 351, 5, FieldType::kText, 0},
    {"ACCTIDUF", 356, 45, FieldType::kText, 0},
    {"ARAPBATCH", 401, 9, FieldType::kText, 0},
    {"ARAPENTRY", 410, 9, FieldType::kText, 0},
    {"GLBATCH", 419, 9, FieldType::kText, 0},
    {"GLENTRY", 428, 9, FieldType::kText, 0},
    {"SWJOB", 437, 2, FieldType::kBool, 0},
    {"TOTTAX", 439, 10, FieldType::kDecimal, 3},
    {"SWMANLTX", 449, 2, FieldType::kInt16, 0},
    {"BASETAX1", 451, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 461, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 471, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 481, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 491, 10, FieldType::kDecimal, 3},
    {"TAXCLASS1", 501, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 503, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 505, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 507, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 509, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 511, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 513, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 515, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 517, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 519, 2, FieldType::kInt16, 0},
    {"RATETAX1", 521, 8, FieldType::kDecimal, 5},
    {"RATETAX2", 529, 8, FieldType::kDecimal, 5},
    {"RATETAX3", 537, 8, FieldType::kDecimal, 5},
    {"RATETAX4", 545, 8, FieldType::kDecimal, 5},
    {"RATETAX5", 553, 8, FieldType::kDecimal, 5},
    {"AMTTAX1", 561, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 571, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 581, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 591, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 601, 10, FieldType::kDecimal, 3},
    {"MISCTAX1", 611, 10, FieldType::kDecimal, 3},
    {"MISCTAX2", 621, 10, FieldType::kDecimal, 3},
    {"MISCTAX3", 631, 10, FieldType::kDecimal, 3},
    {"MISCTAX4", 641, 10, FieldType::kDecimal, 3},
    {"MISCTAX5", 651, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT1", 661, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT2", 671, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT3", 681, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT4", 691, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT5", 701, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT1", 711, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT2", 721, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT3", 731, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT4", 741, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT5", 751, 10, FieldType::kDecimal, 3},
    {"VALUES", 761, 4, FieldType::kInt32, 0},
    {"TXINCLTC", 765, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 775, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 785, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 795, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 805, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 815, 10, FieldType::kDecimal, 3},
    {"BKAMOUNT", 825, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC1", 835, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC2", 845, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC3", 855, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC4", 865, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC5", 875, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP1", 885, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP2", 895, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP3", 905, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP4", 915, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP5", 925, 10, FieldType::kDecimal, 3},
    {"AMTTAXTOBE", 935, 10, FieldType::kDecimal, 3},
    {"TXAMT1RC", 945, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 955, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 965, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 975, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 985, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 995, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1005, 10, FieldType::kDecimal, 3},
    {"TXEXP1RC", 1015, 10, FieldType::kDecimal, 3},
    {"TXEXP2RC", 1025, 10, FieldType::kDecimal, 3},
    {"TXEXP3RC", 1035, 10, FieldType::kDecimal, 3},
    {"TXEXP4RC", 1045, 10, FieldType::kDecimal, 3},
    {"TXEXP5RC", 1055, 10, FieldType::kDecimal, 3},
    {"TXREC1RC", 1065, 10, FieldType::kDecimal, 3},
    {"TXREC2RC", 1075, 10, FieldType::kDecimal, 3},
    {"TXREC3RC", 1085, 10, FieldType::kDecimal, 3},
    {"TXREC4RC", 1095, 10, FieldType::kDecimal, 3},
    {"TXREC5RC", 1105, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1115, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1125, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1135, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1145, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1155, 10, FieldType::kDecimal, 3},
    {"TXREC1HC", 1165, 10, FieldType::kDecimal, 3},
    {"TXREC2HC", 1175, 10, FieldType::kDecimal, 3},
    {"TXREC3HC", 1185, 10, FieldType::kDecimal, 3},
    {"TXREC4HC", 1195, 10, FieldType::kDecimal, 3},
    {"TXREC5HC", 1205, 10, FieldType::kDecimal, 3},
    {"TXEXP1HC", 1215, 10, FieldType::kDecimal, 3},
    {"TXEXP2HC", 1225, 10, FieldType::kDecimal, 3},
    {"TXEXP3HC", 1235, 10, FieldType::kDecimal, 3},
    {"TXEXP4HC", 1245, 10, FieldType::kDecimal, 3},
    {"TXEXP5HC", 1255, 10, FieldType::kDecimal, 3},
    {"TXALLHC", 1265, 10, FieldType::kDecimal, 3},
    {"TXALL1HC", 1275, 10, FieldType::kDecimal, 3},
    {"TXALL2HC", 1285, 10, FieldType::kDecimal, 3},
    {"TXALL3HC", 1295, 10, FieldType::kDecimal, 3},
    {"TXALL4HC", 1305, 10, FieldType::kDecimal, 3},
    {"TXALL5HC", 1315, 10, FieldType::kDecimal, 3},
    {"TXALL1TC", 1325, 10, FieldType::kDecimal, 3},
    {"TXALL2TC", 1335, 10, FieldType::kDecimal, 3},
    {"TXALL3TC", 1345, 10, FieldType::kDecimal, 3},
    {"TXALL4TC", 1355, 10, FieldType::kDecimal, 3},
    {"TXALL5TC", 1365, 10, FieldType::kDecimal, 3},
    {"TXEXCLTC", 1375, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1385, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1395, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1405, 10, FieldType::kDecimal, 3},
};

// The order matters: POSTDETAIL has to stay last, since it is the segment that sets lines apart
// under one header, while the two before it are copied from that header. The three fill the first
// 12 bytes of the record. The optional-field view QMPJDTO gives the same three names the same
// numbers, 1 to 3.
inline constexpr std::int32_t kKey0[] = {POSTSEQ, POSTENTRY, POSTDETAIL};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {5006, 0, kKey0},
};

}  // namespace qm::transactions::QMPJDT
