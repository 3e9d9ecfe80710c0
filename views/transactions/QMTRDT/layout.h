// QM0019 transaction detail (table QMTRDT): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"

namespace qm::transactions::QMTRDT {

using host::core::FieldType;

// transaction_detail.cc passes this id to its LibraryConstants and reaches the header, QM0018, as
// the first entry of its subview list.
inline constexpr const char* kRotoId = "QM0019";
// The ViewDefinition in transaction_detail.cc spells the table name out as a literal, and its
// LibraryConstants do the same with the trace name below. A renaming therefore has to be made in
// both files.
inline constexpr const char* kTable = "QMTRDT";
inline constexpr const char* kSourceName = "qmtrdt";  // names the view in trace lines
// Bytes in one stored record, which is the end of the last stored field: RVDETAILNO starts at 1728
// and takes 10, giving 1738. A changed width moves this number and also the offset of each field
// behind the changed one.
inline constexpr std::uint16_t kLength = 1738;
// Field 157 has its description at 3930 + 157 = 4087, and the key names in kKeys go on from 4088.
// A field added at the end would land on the number of the first key name, so the key names must
// move up with it.
inline constexpr std::uint16_t kDescriptions = 3930;  // the view's name; field n at + n

// Fields 1 to 40, which the history detail (QMHSDT/layout.h) numbers alike.
inline namespace as_in_history {
// These are field numbers, not positions in kStored. Numbers 1 to 4 sit at index n - 1, but the
// audit fields stand behind DETAILNO, so from SRCECODE on the index is n + 3: field 5 is
// kStored[8].
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
// RecordDefaults puts 1 here first and then calls TakeParentKey with kFromHeader, which pairs
// BANKCODE, REFERENCE and this field with the header's. Those three have the same numbers in both
// views; from 4 on they part, 4 being DETAILNO here and DATE in the header.
inline constexpr std::int32_t UNIQUIFIER = 3;
// The one segment of key 0 that kFromHeader does not supply. It is text of 10 bytes and starts as
// "0000000001", with zeros in front so that text order is also number order: "0000000002" sorts
// before "0000000010", while a bare "2" would sort after "10".
inline constexpr std::int32_t DETAILNO = 4;
inline constexpr std::int32_t SRCECODE = 5;
inline constexpr std::int32_t ACCTID = 6;
inline constexpr std::int32_t ACCTDESC = 7;
inline constexpr std::int32_t TEXTDESC = 8;
// RecordDefaults starts a line with "01", which fills the 2 bytes of this text field exactly.
inline constexpr std::int32_t TAXCODE = 9;
inline constexpr std::int32_t TAXTYPE = 10;
inline constexpr std::int32_t TAXPERCNT = 11;
// This is not the tax that reaches the header: kRollups feeds the header's TAXAMOUNT from TOTTAX
// (46), not from the field of the same name here.
inline constexpr std::int32_t TAXAMOUNT = 12;
inline constexpr std::int32_t GLAMOUNT = 13;
// Rolls up under another name, into the header's BANKAMOUNT (16). GLAMOUNT keeps its name but not
// its number, 13 here and 17 there, so code that handles both views must qualify the constants
// with their namespace.
inline constexpr std::int32_t AMOUNT = 14;
inline constexpr std::int32_t QUANTITY = 15;
inline constexpr std::int32_t COMMENTS = 16;
inline constexpr std::int32_t RCPTNO = 17;
inline constexpr std::int32_t SWCASH = 18;
inline constexpr std::int32_t RCPTDESC = 19;
inline constexpr std::int32_t MISCCODE = 20;
inline constexpr std::int32_t MISCBKLINE = 21;
inline constexpr std::int32_t RCPTENTRY = 22;
inline constexpr std::int32_t ACCTIDUF = 23;
inline constexpr std::int32_t INTERTYPE = 24;
inline constexpr std::int32_t CUSTCHQNO = 25;
inline constexpr std::int32_t SWREVERSED = 26;
// RecordDefaults fills this through FillSessionDate, before the key is taken from the header, so
// the step is done even when TakeParentKey then returns an error.
inline constexpr std::int32_t DATERVSE = 27;
inline constexpr std::int32_t RVSEREASON = 28;
inline constexpr std::int32_t RVSEUSERID = 29;
// This and the next two amounts roll up into header fields of the same names, numbered 64, 15 and
// 18 there. Both sides are 10-byte decimals with 3 places, so the sums keep the scale of the
// lines.
inline constexpr std::int32_t ORIGAMOUNT = 30;
inline constexpr std::int32_t SRCEAMOUNT = 31;
inline constexpr std::int32_t MISCAMOUNT = 32;
inline constexpr std::int32_t ARAPBATCH = 33;
inline constexpr std::int32_t ARAPENTRY = 34;
inline constexpr std::int32_t GLBATCH = 35;
inline constexpr std::int32_t GLENTRY = 36;
inline constexpr std::int32_t SWJOB = 37;
inline constexpr std::int32_t REVERSE = 38;
inline constexpr std::int32_t SWALLOCATE = 39;
// The last number shared with the history detail. A field inserted at or before this point would
// shift the numbers there too, so a field meant for this view alone belongs behind it.
inline constexpr std::int32_t HTYPE = 40;
}  // namespace as_in_history
inline constexpr std::int32_t SERIAL = 41;
// Text of 10 bytes like DETAILNO, and the third segment of key 3.
inline constexpr std::int32_t SRDPDTLNO = 42;
inline constexpr std::int32_t BTCHENTTOT = 43;
inline constexpr std::int32_t CLEARDINBS = 44;
inline constexpr std::int32_t BKLINENO = 45;
// The source of the header's TAXAMOUNT (20) in kRollups. A change to a line's tax shows in the
// header only through this field.
inline constexpr std::int32_t TOTTAX = 46;
// Despite the SW in its name this is a kInt16, as are SWTAXINCL1 to 5 and SWBTCHSRCE, while
// SWCASH, SWREVERSED, SWJOB and SWALLOCATE are kBool. Both types take 2 bytes, so the offsets do
// not show a mix-up; look at the type in the record table.
inline constexpr std::int32_t SWMANLTX = 47;
// First of several series of five. Within a series the numbers are consecutive, so member i is the
// first number plus i - 1: BASETAX3 is 48 + 2 = 50. A field put inside a series would break that
// step.
inline constexpr std::int32_t BASETAX1 = 48;
inline constexpr std::int32_t BASETAX2 = 49;
inline constexpr std::int32_t BASETAX3 = 50;
inline constexpr std::int32_t BASETAX4 = 51;
inline constexpr std::int32_t BASETAX5 = 52;
// The class series follows the base series here, but in the header it comes before it (TAXCLASS1
// is 114 and BASETAX1 119). No single offset turns a line's tax fields into the header's.
inline constexpr std::int32_t TAXCLASS1 = 53;
inline constexpr std::int32_t TAXCLASS2 = 54;
inline constexpr std::int32_t TAXCLASS3 = 55;
inline constexpr std::int32_t TAXCLASS4 = 56;
inline constexpr std::int32_t TAXCLASS5 = 57;
inline constexpr std::int32_t SWTAXINCL1 = 58;
inline constexpr std::int32_t SWTAXINCL2 = 59;
inline constexpr std::int32_t SWTAXINCL3 = 60;
inline constexpr std::int32_t SWTAXINCL4 = 61;
inline constexpr std::int32_t SWTAXINCL5 = 62;
// The rates take 8 bytes with 5 decimals, unlike the 10-byte amounts with 3 around them. The
// header has no such series of five.
inline constexpr std::int32_t RATETAX1 = 63;
inline constexpr std::int32_t RATETAX2 = 64;
inline constexpr std::int32_t RATETAX3 = 65;
inline constexpr std::int32_t RATETAX4 = 66;
inline constexpr std::int32_t RATETAX5 = 67;
inline constexpr std::int32_t AMTTAX1 = 68;
inline constexpr std::int32_t AMTTAX2 = 69;
inline constexpr std::int32_t AMTTAX3 = 70;
inline constexpr std::int32_t AMTTAX4 = 71;
inline constexpr std::int32_t AMTTAX5 = 72;
inline constexpr std::int32_t MISCTAX1 = 73;
inline constexpr std::int32_t MISCTAX2 = 74;
inline constexpr std::int32_t MISCTAX3 = 75;
inline constexpr std::int32_t MISCTAX4 = 76;
inline constexpr std::int32_t MISCTAX5 = 77;
inline constexpr std::int32_t GLTAXAMT1 = 78;
inline constexpr std::int32_t GLTAXAMT2 = 79;
inline constexpr std::int32_t GLTAXAMT3 = 80;
inline constexpr std::int32_t GLTAXAMT4 = 81;
inline constexpr std::int32_t GLTAXAMT5 = 82;
inline constexpr std::int32_t BKTAXAMT1 = 83;
inline constexpr std::int32_t BKTAXAMT2 = 84;
inline constexpr std::int32_t BKTAXAMT3 = 85;
inline constexpr std::int32_t BKTAXAMT4 = 86;
inline constexpr std::int32_t BKTAXAMT5 = 87;
// A 4-byte integer that ends the run of tax series. The header has a field of the same name at 93,
// but kRollups does not link the two.
inline constexpr std::int32_t VALUES = 88;
inline constexpr std::int32_t TAXGROUP = 89;
inline constexpr std::int32_t CLASSTYPE = 90;
inline constexpr std::int32_t CLASSAXIS = 91;
inline constexpr std::int32_t TXINCLTC = 92;
inline constexpr std::int32_t TXINCLHC = 93;
inline constexpr std::int32_t TXINCLBC = 94;
inline constexpr std::int32_t TXINCLMC = 95;
// Not part of the roll-up in spite of its name; the header's BANKAMOUNT is fed from AMOUNT (14).
inline constexpr std::int32_t BKAMOUNT = 96;
inline constexpr std::int32_t AMTTAXREC1 = 97;
inline constexpr std::int32_t AMTTAXREC2 = 98;
inline constexpr std::int32_t AMTTAXREC3 = 99;
inline constexpr std::int32_t AMTTAXREC4 = 100;
inline constexpr std::int32_t AMTTAXREC5 = 101;
inline constexpr std::int32_t AMTTAXEXP1 = 102;
inline constexpr std::int32_t AMTTAXEXP2 = 103;
inline constexpr std::int32_t AMTTAXEXP3 = 104;
inline constexpr std::int32_t AMTTAXEXP4 = 105;
inline constexpr std::int32_t AMTTAXEXP5 = 106;
inline constexpr std::int32_t AMTTAXTOBE = 107;
inline constexpr std::int32_t TXAMT1RC = 108;
inline constexpr std::int32_t TXAMT2RC = 109;
inline constexpr std::int32_t TXAMT3RC = 110;
inline constexpr std::int32_t TXAMT4RC = 111;
inline constexpr std::int32_t TXAMT5RC = 112;
inline constexpr std::int32_t TXTOTRC = 113;
inline constexpr std::int32_t TXALLRC = 114;
// In the RC fields the TXEXP series comes before TXREC, at 115 and 120. In the HC fields below it
// is the other way round, TXREC at 130 and TXEXP at 135, so the two groups cannot be walked with
// one common offset.
inline constexpr std::int32_t TXEXP1RC = 115;
inline constexpr std::int32_t TXEXP2RC = 116;
inline constexpr std::int32_t TXEXP3RC = 117;
inline constexpr std::int32_t TXEXP4RC = 118;
inline constexpr std::int32_t TXEXP5RC = 119;
inline constexpr std::int32_t TXREC1RC = 120;
inline constexpr std::int32_t TXREC2RC = 121;
inline constexpr std::int32_t TXREC3RC = 122;
inline constexpr std::int32_t TXREC4RC = 123;
inline constexpr std::int32_t TXREC5RC = 124;
inline constexpr std::int32_t TXBSE1HC = 125;
inline constexpr std::int32_t TXBSE2HC = 126;
inline constexpr std::int32_t TXBSE3HC = 127;
inline constexpr std::int32_t TXBSE4HC = 128;
inline constexpr std::int32_t TXBSE5HC = 129;
inline constexpr std::int32_t TXREC1HC = 130;
inline constexpr std::int32_t TXREC2HC = 131;
inline constexpr std::int32_t TXREC3HC = 132;
inline constexpr std::int32_t TXREC4HC = 133;
inline constexpr std::int32_t TXREC5HC = 134;
inline constexpr std::int32_t TXEXP1HC = 135;
inline constexpr std::int32_t TXEXP2HC = 136;
inline constexpr std::int32_t TXEXP3HC = 137;
inline constexpr std::int32_t TXEXP4HC = 138;
inline constexpr std::int32_t TXEXP5HC = 139;
// A single field in front of its own series of five, TXALL1HC to TXALL5HC. TXALLRC (114) has no
// such series behind it, and the TC series that starts at 146 has no single field in front.
inline constexpr std::int32_t TXALLHC = 140;
inline constexpr std::int32_t TXALL1HC = 141;
inline constexpr std::int32_t TXALL2HC = 142;
inline constexpr std::int32_t TXALL3HC = 143;
inline constexpr std::int32_t TXALL4HC = 144;
inline constexpr std::int32_t TXALL5HC = 145;
inline constexpr std::int32_t TXALL1TC = 146;
inline constexpr std::int32_t TXALL2TC = 147;
inline constexpr std::int32_t TXALL3TC = 148;
inline constexpr std::int32_t TXALL4TC = 149;
inline constexpr std::int32_t TXALL5TC = 150;
// The four TXEXCL fields run in the same order as TXINCLTC to TXINCLMC, 59 numbers higher: 92 + 59
// = 151 and 95 + 59 = 154.
inline constexpr std::int32_t TXEXCLTC = 151;
inline constexpr std::int32_t TXEXCLHC = 152;
inline constexpr std::int32_t TXEXCLBC = 153;
inline constexpr std::int32_t TXEXCLMC = 154;
// Last segment of key 5, behind ARAPBATCH and ARAPENTRY, so lines with the same batch and entry
// are ordered by this value.
inline constexpr std::int32_t SWBTCHSRCE = 155;
inline constexpr std::int32_t REVUNIQ = 156;
// Has the width and type of DETAILNO, text of 10 bytes, so a line number fits here with its
// leading zeros.
inline constexpr std::int32_t RVDETAILNO = 157;
// Sizes the field table, which has kLastField + 1 = 158 entries, and the list of exposed fields.
// It equals the last stored field because the view passes an empty list of computed fields to
// RecordFields.
inline constexpr std::int32_t kLastField = 157;

// The leading stored fields, which the history detail (QMHSDT/layout.h) begins
// with alike; the rest are this view's own.
inline namespace as_in_history {
// Holds 44 records, the 40 shared fields and the 4 audit fields, and covers bytes 0 to 719: HTYPE
// starts at 718 and takes 2. Each offset is the previous offset plus the previous width, with no
// padding between fields of different types.
inline constexpr framework::FieldRecord kLeadingStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"DETAILNO", 28, 10, FieldType::kText, 0},
    {"AUDTDATE", 38, 5, FieldType::kDate, 0},
    {"AUDTTIME", 43, 5, FieldType::kTime, 0},
    {"AUDTUSER", 48, 8, FieldType::kText, 0},
    {"AUDTORG", 56, 6, FieldType::kText, 0},
    {"SRCECODE", 62, 4, FieldType::kText, 0},
    {"ACCTID", 66, 45, FieldType::kText, 0},
    {"ACCTDESC", 111, 60, FieldType::kText, 0},
    {"TEXTDESC", 171, 60, FieldType::kText, 0},
    {"TAXCODE", 231, 2, FieldType::kText, 0},
    {"TAXTYPE", 233, 2, FieldType::kInt16, 0},
    {"TAXPERCNT", 235, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 245, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 255, 10, FieldType::kDecimal, 3},
    {"AMOUNT", 265, 10, FieldType::kDecimal, 3},
    {"QUANTITY", 275, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 285, 120, FieldType::kText, 0},
    {"RCPTNO", 405, 12, FieldType::kText, 0},
    {"SWCASH", 417, 2, FieldType::kBool, 0},
    {"RCPTDESC", 419, 60, FieldType::kText, 0},
    {"MISCCODE", 479, 12, FieldType::kText, 0},
    {"MISCBKLINE", 491, 4, FieldType::kInt32, 0},
    {"RCPTENTRY", 495, 5, FieldType::kText, 0},
    {"ACCTIDUF", 500, 45, FieldType::kText, 0},
    {"INTERTYPE", 545, 2, FieldType::kInt16, 0},
    {"CUSTCHQNO", 547, 24, FieldType::kText, 0},
    {"SWREVERSED", 571, 2, FieldType::kBool, 0},
    {"DATERVSE", 573, 5, FieldType::kDate, 0},
    {"RVSEREASON", 578, 60, FieldType::kText, 0},
    {"RVSEUSERID", 638, 8, FieldType::kText, 0},
    {"ORIGAMOUNT", 646, 10, FieldType::kDecimal, 3},
    {"SRCEAMOUNT", 656, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 666, 10, FieldType::kDecimal, 3},
    {"ARAPBATCH", 676, 9, FieldType::kText, 0},
    {"ARAPENTRY", 685, 9, FieldType::kText, 0},
    {"GLBATCH", 694, 9, FieldType::kText, 0},
    {"GLENTRY", 703, 9, FieldType::kText, 0},
    {"SWJOB", 712, 2, FieldType::kBool, 0},
    {"REVERSE", 714, 2, FieldType::kInt16, 0},
    {"SWALLOCATE", 716, 2, FieldType::kBool, 0},
    {"HTYPE", 718, 2, FieldType::kInt16, 0},
};
}  // namespace as_in_history
// Offsets count from the start of the whole record, not of this table, so SERIAL begins at 720
// where HTYPE ends. The order has to match the constants from SERIAL (41) on, since field numbers
// follow position.
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"SERIAL", 720, 4, FieldType::kInt32, 0},
    {"SRDPDTLNO", 724, 10, FieldType::kText, 0},
    {"BTCHENTTOT", 734, 10, FieldType::kDecimal, 3},
    {"CLEARDINBS", 744, 2, FieldType::kInt16, 0},
    {"BKLINENO", 746, 4, FieldType::kInt32, 0},
    {"TOTTAX", 750, 10, FieldType::kDecimal, 3},
    {"SWMANLTX", 760, 2, FieldType::kInt16, 0},
    {"BASETAX1", 762, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 772, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 782, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 792, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 802, 10, FieldType::kDecimal, 3},
    {"TAXCLASS1", 812, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 814, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 816, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 818, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 820, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 822, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 824, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 826, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 828, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 830, 2, FieldType::kInt16, 0},
    {"RATETAX1", 832, 8, FieldType::kDecimal, 5},
    {"RATETAX2", 840, 8, FieldType::kDecimal, 5},
    {"RATETAX3", 848, 8, FieldType::kDecimal, 5},
    {"RATETAX4", 856, 8, FieldType::kDecimal, 5},
    {"RATETAX5", 864, 8, FieldType::kDecimal, 5},
    {"AMTTAX1", 872, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 882, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 892, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 902, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 912, 10, FieldType::kDecimal, 3},
    {"MISCTAX1", 922, 10, FieldType::kDecimal, 3},
    {"MISCTAX2", 932, 10, FieldType::kDecimal, 3},
    {"MISCTAX3", 942, 10, FieldType::kDecimal, 3},
    {"MISCTAX4", 952, 10, FieldType::kDecimal, 3},
    {"MISCTAX5", 962, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT1", 972, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT2", 982, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT3", 992, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT4", 1002, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT5", 1012, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT1", 1022, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT2", 1032, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT3", 1042, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT4", 1052, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT5", 1062, 10, FieldType::kDecimal, 3},
    {"VALUES", 1072, 4, FieldType::kInt32, 0},
    {"TAXGROUP", 1076, 12, FieldType::kText, 0},
    {"CLASSTYPE", 1088, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 1090, 2, FieldType::kInt16, 0},
    {"TXINCLTC", 1092, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 1102, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 1112, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 1122, 10, FieldType::kDecimal, 3},
    {"BKAMOUNT", 1132, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC1", 1142, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC2", 1152, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC3", 1162, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC4", 1172, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC5", 1182, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP1", 1192, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP2", 1202, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP3", 1212, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP4", 1222, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP5", 1232, 10, FieldType::kDecimal, 3},
    {"AMTTAXTOBE", 1242, 10, FieldType::kDecimal, 3},
    {"TXAMT1RC", 1252, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1262, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1272, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1282, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1292, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1302, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1312, 10, FieldType::kDecimal, 3},
    {"TXEXP1RC", 1322, 10, FieldType::kDecimal, 3},
    {"TXEXP2RC", 1332, 10, FieldType::kDecimal, 3},
    {"TXEXP3RC", 1342, 10, FieldType::kDecimal, 3},
    {"TXEXP4RC", 1352, 10, FieldType::kDecimal, 3},
    {"TXEXP5RC", 1362, 10, FieldType::kDecimal, 3},
    {"TXREC1RC", 1372, 10, FieldType::kDecimal, 3},
    {"TXREC2RC", 1382, 10, FieldType::kDecimal, 3},
    {"TXREC3RC", 1392, 10, FieldType::kDecimal, 3},
    {"TXREC4RC", 1402, 10, FieldType::kDecimal, 3},
    {"TXREC5RC", 1412, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1422, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1432, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1442, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1452, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1462, 10, FieldType::kDecimal, 3},
    {"TXREC1HC", 1472, 10, FieldType::kDecimal, 3},
    {"TXREC2HC", 1482, 10, FieldType::kDecimal, 3},
    {"TXREC3HC", 1492, 10, FieldType::kDecimal, 3},
    {"TXREC4HC", 1502, 10, FieldType::kDecimal, 3},
    {"TXREC5HC", 1512, 10, FieldType::kDecimal, 3},
    {"TXEXP1HC", 1522, 10, FieldType::kDecimal, 3},
    {"TXEXP2HC", 1532, 10, FieldType::kDecimal, 3},
    {"TXEXP3HC", 1542, 10, FieldType::kDecimal, 3},
    {"TXEXP4HC", 1552, 10, FieldType::kDecimal, 3},
    {"TXEXP5HC", 1562, 10, FieldType::kDecimal, 3},
    {"TXALLHC", 1572, 10, FieldType::kDecimal, 3},
    {"TXALL1HC", 1582, 10, FieldType::kDecimal, 3},
    {"TXALL2HC", 1592, 10, FieldType::kDecimal, 3},
    {"TXALL3HC", 1602, 10, FieldType::kDecimal, 3},
    {"TXALL4HC", 1612, 10, FieldType::kDecimal, 3},
    {"TXALL5HC", 1622, 10, FieldType::kDecimal, 3},
    {"TXALL1TC", 1632, 10, FieldType::kDecimal, 3},
    {"TXALL2TC", 1642, 10, FieldType::kDecimal, 3},
    {"TXALL3TC", 1652, 10, FieldType::kDecimal, 3},
    {"TXALL4TC", 1662, 10, FieldType::kDecimal, 3},
    {"TXALL5TC", 1672, 10, FieldType::kDecimal, 3},
    {"TXEXCLTC", 1682, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1692, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1702, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1712, 10, FieldType::kDecimal, 3},
    {"SWBTCHSRCE", 1722, 2, FieldType::kInt16, 0},
    {"REVUNIQ", 1724, 4, FieldType::kInt32, 0},
    {"RVDETAILNO", 1728, 10, FieldType::kText, 0},
};
// The leading part has to come first. Swapped, the offsets would still be right, but the positions
// would no longer agree with the field numbers.
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);

// Segments are field numbers, here 1, 2, 3 and 4. They are also the first 38 bytes of the record
// in the same order (12 + 12 + 4 + 10), and this key takes no duplicates, so the four values
// identify a line.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO};
// Orders a bank's lines by account. It contains the four segments of key 0, so it can refuse
// duplicates although many lines share an account.
inline constexpr std::int32_t kKey1[] = {BANKCODE, ACCTID, REFERENCE, UNIQUIFIER, DETAILNO};
// The same pattern with SRCECODE in second place: the key 0 segments behind it keep lines with one
// source code apart.
inline constexpr std::int32_t kKey2[] = {BANKCODE, SRCECODE, REFERENCE, UNIQUIFIER, DETAILNO};
// Leaves out REFERENCE and DETAILNO, so several lines can carry the same values. SRDPDTLNO is
// field 42, outside the range shared with the history detail.
inline constexpr std::int32_t kKey3[] = {BANKCODE, UNIQUIFIER, SRDPDTLNO, RCPTENTRY};
// Key 3 without SRDPDTLNO. With that segment gone, RCPTENTRY directly orders the lines of one
// UNIQUIFIER.
inline constexpr std::int32_t kKey4[] = {BANKCODE, UNIQUIFIER, RCPTENTRY};
// Finds lines by batch and entry without their transaction. Several lines may match, so a reader
// has to go on until the segments change.
inline constexpr std::int32_t kKey5[] = {BANKCODE, ARAPBATCH, ARAPENTRY, SWBTCHSRCE};
// The position in kKeys is the key number, and the name numbers run in step with it: this is key 6
// and 4088 + 6 = 4094. A new key goes at the end, so that the existing key numbers keep their
// meaning.
inline constexpr std::int32_t kKey6[] = {BANKCODE, RCPTNO};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4088, 0, kKey0},
    {4089, 0, kKey1},
    {4090, 0, kKey2},
    {4091, 3, kKey3},
    {4092, 3, kKey4},
    {4093, 3, kKey5},
    {4094, 3, kKey6},
};

}  // namespace qm::transactions::QMTRDT
