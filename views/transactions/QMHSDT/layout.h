// QM0024 history detail (table QMHSDT): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"
#include "QMTRDT/layout.h"
#include "views/batch/QMBTDT/layout.h"

namespace qm::transactions::QMHSDT {

using host::core::FieldType;

// The two history views name each other by literal ID: history_header.cc composes this view as
// Sub("QM0024"), and history_detail.cc lists the header as Sub("QM0023"). Changing this string
// alone would leave the header asking for the old ID.
inline constexpr const char* kRotoId = "QM0024";
inline constexpr const char* kTable = "QMHSDT";
inline constexpr const char* kSourceName = "qmhsdt";  // names the view in trace lines
// The end of the last row of kOwnStored: SERIAL starts at 1710 and takes 4 bytes, 1710 + 4 = 1714.
// kDefinition is given the length and the rows separately, so a field added at the end has to
// raise this number as well.
inline constexpr std::uint16_t kLength = 1714;
// With 154 fields the descriptions run from 4431 to 4584 (CLEARDINBS, field 41, is 4471), and the
// first key name in kKeys is 4585. A field 155 would land on that key name unless the key numbers
// move up with it.
inline constexpr std::uint16_t kDescriptions = 4430;  // the view's name; field n at + n

// Fields 1 to 40 and the leading stored fields are the transaction detail's
// (QMTRDT/layout.h), number for number and offset for offset.
using namespace QMTRDT::as_in_history;

// The first number after the shared 1 to 40, and the first row of kOwnStored. Many names from here
// on also exist in QMHSHD with other numbers: CLEARDINBS is 41 here and 87 there, VALUES is 84
// here and 89 there. Code that handles both records has to qualify them, as history_detail.cc does
// with its header alias.
inline constexpr std::int32_t CLEARDINBS = 41;
inline constexpr std::int32_t TOTTAX = 42;
inline constexpr std::int32_t SWMANLTX = 43;
// From here to BKTAXAMT5 the numbers form eight runs of five, so member n of a run is its first
// constant plus n - 1: BASETAX4 is 44 + 3 = 47. The same n in the next run is 5 higher; from
// BASETAX2 (45) to RATETAX2 (60) is three runs, or 15. A field inserted inside a run breaks both
// sums.
inline constexpr std::int32_t BASETAX1 = 44;
inline constexpr std::int32_t BASETAX2 = 45;
inline constexpr std::int32_t BASETAX3 = 46;
inline constexpr std::int32_t BASETAX4 = 47;
inline constexpr std::int32_t BASETAX5 = 48;
inline constexpr std::int32_t TAXCLASS1 = 49;
inline constexpr std::int32_t TAXCLASS2 = 50;
inline constexpr std::int32_t TAXCLASS3 = 51;
inline constexpr std::int32_t TAXCLASS4 = 52;
inline constexpr std::int32_t TAXCLASS5 = 53;
inline constexpr std::int32_t SWTAXINCL1 = 54;
inline constexpr std::int32_t SWTAXINCL2 = 55;
inline constexpr std::int32_t SWTAXINCL3 = 56;
inline constexpr std::int32_t SWTAXINCL4 = 57;
inline constexpr std::int32_t SWTAXINCL5 = 58;
// The rates keep 5 decimals in 8 bytes, where the amounts keep 3 decimals in 10. A rate such as
// 8.87525 would lose its last two digits in an amount field, so the two kinds are not
// interchangeable.
inline constexpr std::int32_t RATETAX1 = 59;
inline constexpr std::int32_t RATETAX2 = 60;
inline constexpr std::int32_t RATETAX3 = 61;
inline constexpr std::int32_t RATETAX4 = 62;
inline constexpr std::int32_t RATETAX5 = 63;
inline constexpr std::int32_t AMTTAX1 = 64;
inline constexpr std::int32_t AMTTAX2 = 65;
inline constexpr std::int32_t AMTTAX3 = 66;
inline constexpr std::int32_t AMTTAX4 = 67;
inline constexpr std::int32_t AMTTAX5 = 68;
inline constexpr std::int32_t MISCTAX1 = 69;
inline constexpr std::int32_t MISCTAX2 = 70;
inline constexpr std::int32_t MISCTAX3 = 71;
inline constexpr std::int32_t MISCTAX4 = 72;
inline constexpr std::int32_t MISCTAX5 = 73;
inline constexpr std::int32_t GLTAXAMT1 = 74;
inline constexpr std::int32_t GLTAXAMT2 = 75;
inline constexpr std::int32_t GLTAXAMT3 = 76;
inline constexpr std::int32_t GLTAXAMT4 = 77;
inline constexpr std::int32_t GLTAXAMT5 = 78;
inline constexpr std::int32_t BKTAXAMT1 = 79;
inline constexpr std::int32_t BKTAXAMT2 = 80;
inline constexpr std::int32_t BKTAXAMT3 = 81;
inline constexpr std::int32_t BKTAXAMT4 = 82;
inline constexpr std::int32_t BKTAXAMT5 = 83;
inline constexpr std::int32_t VALUES = 84;
inline constexpr std::int32_t TAXGROUP = 85;
inline constexpr std::int32_t CLASSTYPE = 86;
inline constexpr std::int32_t CLASSAXIS = 87;
inline constexpr std::int32_t TXINCLTC = 88;
inline constexpr std::int32_t TXINCLHC = 89;
inline constexpr std::int32_t TXINCLBC = 90;
inline constexpr std::int32_t TXINCLMC = 91;
// The numbers jump from 92 to 151 in this list, but the record has no gap: the 58 fields between
// them get their constants from the using directive below, while their rows stand in kOwnStored
// between BKAMOUNT and SWBTCHSRCE.
inline constexpr std::int32_t BKAMOUNT = 92;
// Fields 93 to 150 are the entry detail line's tax amounts (QMBTDT/layout.h).
using namespace qm::batch::detail_tax_share_fields;
// This value counts on the shared block ending at 150. One more field in that block would take
// 151, and the four constants here, kLastField, the rows and the key names would all have to move
// up by one.
inline constexpr std::int32_t SWBTCHSRCE = 151;
inline constexpr std::int32_t REVUNIQ = 152;
inline constexpr std::int32_t RVDETAILNO = 153;
inline constexpr std::int32_t SERIAL = 154;
inline constexpr std::int32_t kLastField = 154;

// Each row gives name, byte offset, size, type and decimals. The rows stand in field-number order,
// the first being field 41, and are packed without padding: BASETAX1 is the fourth row, so field
// 44, at 720 + 2 + 10 + 2 = 734. A row inserted in the middle shifts the offsets of all rows after
// it and the numbers of their constants.
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"CLEARDINBS", 720, 2, FieldType::kInt16, 0},
    {"TOTTAX", 722, 10, FieldType::kDecimal, 3},
    {"SWMANLTX", 732, 2, FieldType::kInt16, 0},
    {"BASETAX1", 734, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 744, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 754, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 764, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 774, 10, FieldType::kDecimal, 3},
    {"TAXCLASS1", 784, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 786, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 788, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 790, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 792, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 794, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 796, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 798, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 800, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 802, 2, FieldType::kInt16, 0},
    {"RATETAX1", 804, 8, FieldType::kDecimal, 5},
    {"RATETAX2", 812, 8, FieldType::kDecimal, 5},
    {"RATETAX3", 820, 8, FieldType::kDecimal, 5},
    {"RATETAX4", 828, 8, FieldType::kDecimal, 5},
    {"RATETAX5", 836, 8, FieldType::kDecimal, 5},
    {"AMTTAX1", 844, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 854, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 864, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 874, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 884, 10, FieldType::kDecimal, 3},
    {"MISCTAX1", 894, 10, FieldType::kDecimal, 3},
    {"MISCTAX2", 904, 10, FieldType::kDecimal, 3},
    {"MISCTAX3", 914, 10, FieldType::kDecimal, 3},
    {"MISCTAX4", 924, 10, FieldType::kDecimal, 3},
    {"MISCTAX5", 934, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT1", 944, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT2", 954, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT3", 964, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT4", 974, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT5", 984, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT1", 994, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT2", 1004, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT3", 1014, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT4", 1024, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT5", 1034, 10, FieldType::kDecimal, 3},
    {"VALUES", 1044, 4, FieldType::kInt32, 0},
    {"TAXGROUP", 1048, 12, FieldType::kText, 0},
    {"CLASSTYPE", 1060, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 1062, 2, FieldType::kInt16, 0},
    {"TXINCLTC", 1064, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 1074, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 1084, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 1094, 10, FieldType::kDecimal, 3},
    {"BKAMOUNT", 1104, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC1", 1114, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC2", 1124, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC3", 1134, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC4", 1144, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC5", 1154, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP1", 1164, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP2", 1174, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP3", 1184, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP4", 1194, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP5", 1204, 10, FieldType::kDecimal, 3},
    {"AMTTAXTOBE", 1214, 10, FieldType::kDecimal, 3},
    {"TXAMT1RC", 1224, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1234, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1244, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1254, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1264, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1274, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1284, 10, FieldType::kDecimal, 3},
    {"TXEXP1RC", 1294, 10, FieldType::kDecimal, 3},
    {"TXEXP2RC", 1304, 10, FieldType::kDecimal, 3},
    {"TXEXP3RC", 1314, 10, FieldType::kDecimal, 3},
    {"TXEXP4RC", 1324, 10, FieldType::kDecimal, 3},
    {"TXEXP5RC", 1334, 10, FieldType::kDecimal, 3},
    {"TXREC1RC", 1344, 10, FieldType::kDecimal, 3},
    {"TXREC2RC", 1354, 10, FieldType::kDecimal, 3},
    {"TXREC3RC", 1364, 10, FieldType::kDecimal, 3},
    {"TXREC4RC", 1374, 10, FieldType::kDecimal, 3},
    {"TXREC5RC", 1384, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1394, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1404, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1414, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1424, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1434, 10, FieldType::kDecimal, 3},
    {"TXREC1HC", 1444, 10, FieldType::kDecimal, 3},
    {"TXREC2HC", 1454, 10, FieldType::kDecimal, 3},
    {"TXREC3HC", 1464, 10, FieldType::kDecimal, 3},
    {"TXREC4HC", 1474, 10, FieldType::kDecimal, 3},
    {"TXREC5HC", 1484, 10, FieldType::kDecimal, 3},
    {"TXEXP1HC", 1494, 10, FieldType::kDecimal, 3},
    {"TXEXP2HC", 1504, 10, FieldType::kDecimal, 3},
    {"TXEXP3HC", 1514, 10, FieldType::kDecimal, 3},
    {"TXEXP4HC", 1524, 10, FieldType::kDecimal, 3},
    {"TXEXP5HC", 1534, 10, FieldType::kDecimal, 3},
    {"TXALLHC", 1544, 10, FieldType::kDecimal, 3},
    {"TXALL1HC", 1554, 10, FieldType::kDecimal, 3},
    {"TXALL2HC", 1564, 10, FieldType::kDecimal, 3},
    {"TXALL3HC", 1574, 10, FieldType::kDecimal, 3},
    {"TXALL4HC", 1584, 10, FieldType::kDecimal, 3},
    {"TXALL5HC", 1594, 10, FieldType::kDecimal, 3},
    {"TXALL1TC", 1604, 10, FieldType::kDecimal, 3},
    {"TXALL2TC", 1614, 10, FieldType::kDecimal, 3},
    {"TXALL3TC", 1624, 10, FieldType::kDecimal, 3},
    {"TXALL4TC", 1634, 10, FieldType::kDecimal, 3},
    {"TXALL5TC", 1644, 10, FieldType::kDecimal, 3},
    {"TXEXCLTC", 1654, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1664, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1674, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1684, 10, FieldType::kDecimal, 3},
    {"SWBTCHSRCE", 1694, 2, FieldType::kInt16, 0},
    {"REVUNIQ", 1696, 4, FieldType::kInt32, 0},
    {"RVDETAILNO", 1700, 10, FieldType::kText, 0},
    {"SERIAL", 1710, 4, FieldType::kInt32, 0},
};
// The shared rows have to come first and end at byte 720, where CLEARDINBS begins; otherwise
// offsets and field numbers no longer agree with the constants above. kLeadingStored is found
// through the using directive.
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);

// The first three segments are the ones history_detail.cc copies from the header (kFromHeader),
// which keeps the lines of one header next to each other. DETAILNO has to stay last, because
// RecordDefaults calls NextLastSegment when a new line's number is to be generated.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO};
// Orders a bank's lines by account. The remaining segments complete key 0, so two lines on the
// same account still differ here and kKeys can give this key 0 instead of 3. A put of ACCTID moves
// the line in this order but leaves its place in key 0 alone.
inline constexpr std::int32_t kKey1[] = {BANKCODE, ACCTID, REFERENCE, UNIQUIFIER, DETAILNO};
// Orders a bank's lines by SRCECODE and, within one code, as key 0 does. Dropping any of the last
// three segments would let lines collide, and the 0 in kKeys would no longer hold.
inline constexpr std::int32_t kKey2[] = {BANKCODE, SRCECODE, REFERENCE, UNIQUIFIER, DETAILNO};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4585, 0, kKey0},
    {4586, 0, kKey1},
    {4587, 0, kKey2},
};

}  // namespace qm::transactions::QMHSDT
