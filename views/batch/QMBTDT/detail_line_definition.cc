// QM0011 detail lines: the record of table QMBTDT (1792 bytes, fields 1 to
// 153 stored, 154 to 167 computed, without gaps), its two keys,
// presentations, subviews and the roll-up pairs into the entry header. Data
// only; the behaviour is in the view's other files.
#include <array>

#include "detail_line.h"

namespace qm::batch::line {
namespace {

using namespace framework;
using host::core::FieldType;

// SWNODEFS is field 154, the first number after the stored RVDETAILNO (153). Fields below it lie
// in the 1792-byte table record; those from it up to SWIGNORE (167) lie in the separate computed
// area. A new stored field therefore moves this boundary and the number of every computed field.
constexpr std::int32_t kFirstComputed = QMBTDT::SWNODEFS;
// Field n takes its description from message 12100 + n, so ACCTID (field 6) has 12106. Renumbering
// fields without moving the messages would put the wrong text on every later field.
constexpr std::uint16_t kDescriptionBase = 12100;  // 12101 is BATCHID's

// Each column starts where the one before it ends: DTLAMOUNT at 178 with 10 bytes puts QUANTITY at
// 188. A changed size shifts every later offset and the record length. The four AUDT columns stand
// in the record but have no field number, so SRCECODE is the eighth row here yet field 4, and from
// there on a row's position is its field number plus 4. The runs of five must stay unbroken,
// because authority n is reached as the first field plus n - 1.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},
    {"AUDTDATE", 21, 5, FieldType::kDate, 0},
    {"AUDTTIME", 26, 5, FieldType::kTime, 0},
    {"AUDTUSER", 31, 8, FieldType::kText, 0},
    {"AUDTORG", 39, 6, FieldType::kText, 0},
    {"SRCECODE", 45, 4, FieldType::kText, 0},
    {"TEXTDESC", 49, 60, FieldType::kText, 0},
    {"ACCTID", 109, 45, FieldType::kText, 0},
    {"TAXCODE", 154, 2, FieldType::kText, 0},
    {"TAXTYPE", 156, 2, FieldType::kInt16, 0},
    {"TAXPERCNT", 158, 10, FieldType::kDecimal, 3},
    {"TAXAMOUNT", 168, 10, FieldType::kDecimal, 3},
    {"DTLAMOUNT", 178, 10, FieldType::kDecimal, 3},
    {"QUANTITY", 188, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 198, 120, FieldType::kText, 0},
    {"RCPTNO", 318, 12, FieldType::kText, 0},
    {"SWCASH", 330, 2, FieldType::kBool, 0},
    {"RCPTDESC", 332, 60, FieldType::kText, 0},
    {"MISCCODE", 392, 12, FieldType::kText, 0},
    {"MISCBKLINE", 404, 4, FieldType::kInt32, 0},
    {"RCPTENTRY", 408, 5, FieldType::kText, 0},
    {"ACCTIDUF", 413, 45, FieldType::kText, 0},
    {"ALLOCMODE", 458, 2, FieldType::kInt16, 0},
    {"ACCTDESC", 460, 60, FieldType::kText, 0},
    {"ACCTQTYSW", 520, 2, FieldType::kInt16, 0},
    {"ACCTTAX", 522, 45, FieldType::kText, 0},
    {"ACCTTAXUF", 567, 45, FieldType::kText, 0},
    {"TAXDESC", 612, 60, FieldType::kText, 0},
    {"TAXQTYSW", 672, 2, FieldType::kInt16, 0},
    {"ADJAMOUNT", 674, 10, FieldType::kDecimal, 3},
    {"SWJOB", 684, 2, FieldType::kBool, 0},
    {"DEBITAMT", 686, 10, FieldType::kDecimal, 3},
    {"CREDITAMT", 696, 10, FieldType::kDecimal, 3},
    {"SWALLOCATE", 706, 2, FieldType::kBool, 0},
    {"PJCAMT", 708, 10, FieldType::kDecimal, 3},
    {"PJCDISC", 718, 10, FieldType::kDecimal, 3},
    {"ENTRYTYPE", 728, 2, FieldType::kInt16, 0},
    {"DOCNUMBER", 730, 22, FieldType::kText, 0},
    {"TOTTAX", 752, 10, FieldType::kDecimal, 3},
    {"SWMANLTX", 762, 2, FieldType::kInt16, 0},
    {"BASETAX1", 764, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 774, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 784, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 794, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 804, 10, FieldType::kDecimal, 3},
    {"TAXCLASS1", 814, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 816, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 818, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 820, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 822, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 824, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 826, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 828, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 830, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 832, 2, FieldType::kInt16, 0},
    {"RATETAX1", 834, 8, FieldType::kDecimal, 5},
    {"RATETAX2", 842, 8, FieldType::kDecimal, 5},
    {"RATETAX3", 850, 8, FieldType::kDecimal, 5},
    {"RATETAX4", 858, 8, FieldType::kDecimal, 5},
    {"RATETAX5", 866, 8, FieldType::kDecimal, 5},
    {"AMTTAX1", 874, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 884, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 894, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 904, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 914, 10, FieldType::kDecimal, 3},
    {"MISCTAX1", 924, 10, FieldType::kDecimal, 3},
    {"MISCTAX2", 934, 10, FieldType::kDecimal, 3},
    {"MISCTAX3", 944, 10, FieldType::kDecimal, 3},
    {"MISCTAX4", 954, 10, FieldType::kDecimal, 3},
    {"MISCTAX5", 964, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT1", 974, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT2", 984, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT3", 994, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT4", 1004, 10, FieldType::kDecimal, 3},
    {"GLTAXAMT5", 1014, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT1", 1024, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT2", 1034, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT3", 1044, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT4", 1054, 10, FieldType::kDecimal, 3},
    {"BKTAXAMT5", 1064, 10, FieldType::kDecimal, 3},
    {"TCAMTINCTX", 1074, 10, FieldType::kDecimal, 3},
    {"GLAMTINCTX", 1084, 10, FieldType::kDecimal, 3},
    {"BKAMTINCTX", 1094, 10, FieldType::kDecimal, 3},
    {"MSAMTINCTX", 1104, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 1114, 10, FieldType::kDecimal, 3},
    {"GLAMOUNT", 1124, 10, FieldType::kDecimal, 3},
    {"BKAMOUNT", 1134, 10, FieldType::kDecimal, 3},
    {"TOTAPPLAMT", 1144, 10, FieldType::kDecimal, 3},
    {"TOTAPPLDSC", 1154, 10, FieldType::kDecimal, 3},
    {"TOTUNAPPL", 1164, 10, FieldType::kDecimal, 3},
    {"PJCCOST", 1174, 10, FieldType::kDecimal, 3},
    {"NOSUBDETL", 1184, 4, FieldType::kInt32, 0},
    {"VALUES", 1188, 4, FieldType::kInt32, 0},
    {"PROCESSCMD", 1192, 2, FieldType::kInt16, 0},
    {"AMTTAXREC1", 1194, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC2", 1204, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC3", 1214, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC4", 1224, 10, FieldType::kDecimal, 3},
    {"AMTTAXREC5", 1234, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP1", 1244, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP2", 1254, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP3", 1264, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP4", 1274, 10, FieldType::kDecimal, 3},
    {"AMTTAXEXP5", 1284, 10, FieldType::kDecimal, 3},
    {"AMTTAXTOBE", 1294, 10, FieldType::kDecimal, 3},
    {"TXAMT1RC", 1304, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1314, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1324, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1334, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1344, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1354, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1364, 10, FieldType::kDecimal, 3},
    {"TXEXP1RC", 1374, 10, FieldType::kDecimal, 3},
    {"TXEXP2RC", 1384, 10, FieldType::kDecimal, 3},
    {"TXEXP3RC", 1394, 10, FieldType::kDecimal, 3},
    {"TXEXP4RC", 1404, 10, FieldType::kDecimal, 3},
    {"TXEXP5RC", 1414, 10, FieldType::kDecimal, 3},
    {"TXREC1RC", 1424, 10, FieldType::kDecimal, 3},
    {"TXREC2RC", 1434, 10, FieldType::kDecimal, 3},
    {"TXREC3RC", 1444, 10, FieldType::kDecimal, 3},
    {"TXREC4RC", 1454, 10, FieldType::kDecimal, 3},
    {"TXREC5RC", 1464, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1474, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1484, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1494, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1504, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1514, 10, FieldType::kDecimal, 3},
    {"TXREC1HC", 1524, 10, FieldType::kDecimal, 3},
    {"TXREC2HC", 1534, 10, FieldType::kDecimal, 3},
    {"TXREC3HC", 1544, 10, FieldType::kDecimal, 3},
    {"TXREC4HC", 1554, 10, FieldType::kDecimal, 3},
    {"TXREC5HC", 1564, 10, FieldType::kDecimal, 3},
    {"TXEXP1HC", 1574, 10, FieldType::kDecimal, 3},
    {"TXEXP2HC", 1584, 10, FieldType::kDecimal, 3},
    {"TXEXP3HC", 1594, 10, FieldType::kDecimal, 3},
    {"TXEXP4HC", 1604, 10, FieldType::kDecimal, 3},
    {"TXEXP5HC", 1614, 10, FieldType::kDecimal, 3},
    {"TXALLHC", 1624, 10, FieldType::kDecimal, 3},
    {"TXALL1HC", 1634, 10, FieldType::kDecimal, 3},
    {"TXALL2HC", 1644, 10, FieldType::kDecimal, 3},
    {"TXALL3HC", 1654, 10, FieldType::kDecimal, 3},
    {"TXALL4HC", 1664, 10, FieldType::kDecimal, 3},
    {"TXALL5HC", 1674, 10, FieldType::kDecimal, 3},
    {"TXALL1TC", 1684, 10, FieldType::kDecimal, 3},
    {"TXALL2TC", 1694, 10, FieldType::kDecimal, 3},
    {"TXALL3TC", 1704, 10, FieldType::kDecimal, 3},
    {"TXALL4TC", 1714, 10, FieldType::kDecimal, 3},
    {"TXALL5TC", 1724, 10, FieldType::kDecimal, 3},
    {"TXEXCLTC", 1734, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1744, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1754, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1764, 10, FieldType::kDecimal, 3},
    {"REVUNIQ", 1774, 4, FieldType::kInt32, 0},
    {"NEWREVUNIQ", 1778, 4, FieldType::kInt32, 0},
    {"RVDETAILNO", 1782, 10, FieldType::kText, 0},
};

// The offsets start again at 0, since these fields have their own area and are not part of the
// table record. The last one, SWIGNORE at 332 with 2 bytes, gives the length of 334 passed in
// kDefinition. The rows must keep the order of field numbers 154 to 167.
constexpr FieldRecord kComputed[] = {
    {"SWNODEFS", 0, 2, FieldType::kBool, 0},
    {"QMBTHDRVH", 2, 4, FieldType::kInt32, 0},
    {"QMBTHDVW", 6, 4, FieldType::kInt32, 0},
    {"QMBTSDRVH", 10, 4, FieldType::kInt32, 0},
    {"QMBTSDVW", 14, 4, FieldType::kInt32, 0},
    {"QMERRNUM", 18, 4, FieldType::kInt32, 0},
    {"QMERRDESC", 22, 240, FieldType::kText, 0},
    {"QMERRFUNC", 262, 60, FieldType::kText, 0},
    {"SWNOTAXVAL", 322, 2, FieldType::kBool, 0},
    {"SWREFUND", 324, 2, FieldType::kBool, 0},
    {"SWZEROENT", 326, 2, FieldType::kBool, 0},
    {"SWAUTALLOC", 328, 2, FieldType::kBool, 0},
    {"SWINCLDISC", 330, 2, FieldType::kBool, 0},
    {"SWIGNORE", 332, 2, FieldType::kBool, 0},
};

// All four lists share these values and differ only in how many they take from the front: the
// no/yes list uses 0 and 1, the command list all seven. A list with an eighth value, or with
// values that are not 0, 1, 2 and so on, needs more entries or an array of its own.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6};
// Strings pair with values by position, so ALLOCMODE 0 shows 12010 and 3 shows 12013.
constexpr std::uint16_t kAllocModeStrings[] = {12010, 12011, 12012, 12013};
// The numbers run downwards on purpose of position: value 0 takes 12015 and value 1 takes 12014.
// Sorting them would swap the two texts on every switch that uses the list.
constexpr std::uint16_t kNoYesStrings[] = {12015, 12014};
// The message numbers have gaps, so a command's text can't be computed as 12016 plus the command.
// Command 2 (RecalculateEntryCurrency) shows 12019, not 12018, and command 6 shows 12026.
constexpr std::uint16_t kCommandStrings[] = {12016, 12017, 12019, 12020, 12021, 12022, 12026};
// The positions follow kTaxCalculated, kTaxEntered and kTaxOnly (0, 1, 2), the values SWMANLTX
// holds.
constexpr std::uint16_t kTaxMethodStrings[] = {12023, 12024, 12025};
// The count must match the length of the string array and stay within kValues. It is written by
// hand here and in the three lists below, so adding a string means raising the count as well.
constexpr Presentation kAllocModeList{'L', 4, 0, nullptr, kValues, kAllocModeStrings};
// Serves the switches stored as booleans (SWJOB, SWALLOCATE) and the five SWTAXINCL fields, which
// are 16-bit integers.
constexpr Presentation kNoYesList{'L', 2, 0, nullptr, kValues, kNoYesStrings};
constexpr Presentation kCommandList{'L', 7, 0, nullptr, kValues, kCommandStrings};
constexpr Presentation kTaxMethodList{'L', 3, 0, nullptr, kValues, kTaxMethodStrings};
constexpr Presentation kBatchMask = Mask(12000);
constexpr Presentation kEntryMask = Mask(12001);
constexpr Presentation kSourceMask = Mask(12003);
// One mask for four fields: ACCTID, ACCTIDUF, ACCTTAX and ACCTTAXUF. A change to message 12004
// changes how all of them are entered.
constexpr Presentation kAccountMask = Mask(12004);
constexpr Presentation kTaxCodeMask = Mask(12005);
constexpr Presentation kCodeMask = Mask(12006);

// Each row gives a first and last field number, both included: {24, 25} is ACCTTAX and ACCTTAXUF,
// {49, 53} the five SWTAXINCL switches. These are field numbers, not row positions in kStored, so
// the AUDT columns are not counted. The numbers are literals and do not follow if the layout is
// renumbered; the same holds for kMaintained and kChecked.
constexpr PresentedRange kPresented[] = {
    {{1, 1}, &kBatchMask},     {{2, 2}, &kEntryMask},       {{4, 4}, &kSourceMask},
    {{6, 6}, &kAccountMask},   {{20, 20}, &kAccountMask},   {{24, 25}, &kAccountMask},
    {{7, 7}, &kTaxCodeMask},   {{17, 17}, &kCodeMask},      {{21, 21}, &kAllocModeList},
    {{29, 29}, &kNoYesList},   {{32, 32}, &kNoYesList},     {{49, 53}, &kNoYesList},
    {{92, 92}, &kCommandList}, {{38, 38}, &kTaxMethodList},
};
// The fields the view or its partners maintain (attribute 0x10).
constexpr FieldRange kMaintained[] = {
    {8, 8}, {28, 28}, {30, 31}, {33, 34}, {37, 37}, {64, 91}, {93, 150}, {154, 158}, {162, 164},
};

// The validation routines by field (detail_checks.cc).
constexpr CheckedRange kChecked[] = {
    {{1, 2}, AcceptAll},      {{9, 9}, AcceptAll},         {{21, 21}, AcceptAll},
    {{23, 23}, AcceptAll},    {{29, 29}, AcceptAll},       {{32, 32}, AcceptAll},
    {{92, 92}, AcceptAll},    {{4, 4}, ValidSrce},         {{6, 6}, ValidAcctIdField},
    {{15, 15}, ValidSwCash},  {{17, 17}, ValidMiscCode},    {{39, 43}, ValidBaseTax},
    {{44, 48}, ValidTaxClass}, {{49, 53}, ValidTaxIncl},    {{59, 63}, ValidAmtTax},
    {{88, 88}, ValidTotUnappl},
};

// The rates, whose flags word holds 0x10 too.
constexpr std::array<FieldEntry, SWIGNORE + 1> MakeFields() {
  // The array has SWIGNORE + 1 = 168 entries so that a field number is its own index; entry 0
  // belongs to no field. The three range tables are independent, and a field may be in several:
  // TOTUNAPPL (88) is maintained and also checked by ValidTotUnappl. PROCESSCMD (92) falls between
  // the maintained ranges 64 to 91 and 93 to 150, so it goes without that attribute.
  auto f = BatchFieldTable<SWIGNORE>({kDescriptionBase, 3, RVDETAILNO, kFirstComputed},
                                       kPresented, kMaintained, kChecked);
  // Covers fields 54 to 58. The assignment replaces the whole flags word instead of adding a bit,
  // so it has to come after the table is built and drops whatever flags the builder gave the
  // rates.
  for (std::int32_t n = RATETAX1; n < RATETAX1 + kAuthorities; ++n) f[n].flags = kAttrMaintained;
  return f;
}
// Built at compile time, so an index beyond the table in the loop above stops the build instead of
// writing past the array at run time.
constexpr std::array<FieldEntry, SWIGNORE + 1> kFields = MakeFields();

// Takes in all of 1 to 167, the computed switches as well as the stored fields.
constexpr auto kExposed = FieldsOneTo<SWIGNORE>();

// BATCHID and ENTRYNO come first, which keeps the lines of one entry together in this order, with
// DETAILNO telling them apart.
constexpr std::int32_t kKey0[] = {BATCHID, ENTRYNO, DETAILNO};
// Holds neither batch nor entry number, so lines of different entries can share the same key value
// and a browse in this order crosses entries. The 16 is a field number; in kStored that column is
// the twentieth row.
constexpr std::int32_t kKey1[] = {ALLOCMODE, ENTRYTYPE, 16};  // RCPTDESC
// Keys are chosen by position, so kKey0 must stay first; a new key belongs at the end.
constexpr KeyEntry kKeys[] = {{12051, 0, kKey0}, {12052, 3, kKey1}};

// The line's amounts into the entry header. The roll-up hook
// (detail_totals.cc) treats the count, the two sides and the allocation
// line's fields apart; the others are sums.
constexpr RollupPair kRollups[] = {
    {MISCBKLINE, hdr::NODETAILS}, {DEBITAMT, hdr::HDRDEBIT}, {CREDITAMT, hdr::HDRCREDIT},
    {TOTTAX, hdr::TOTTAX}, {NOSUBDETL, hdr::NOSUBDETL}, {TOTAPPLAMT, hdr::APPLAMOUNT},
    {TOTAPPLDSC, hdr::APPLDISC}, {TOTUNAPPL, hdr::TOTUNAPPL}, {ALLOCMODE, hdr::ALLOCMODE},
    {DTLAMOUNT, hdr::ALLOCAMT},
    {AMTTAX1, hdr::AMTTAX1}, {AMTTAX1 + 1, hdr::AMTTAX1 + 1}, {AMTTAX1 + 2, hdr::AMTTAX1 + 2},
    {AMTTAX1 + 3, hdr::AMTTAX1 + 3}, {AMTTAX1 + 4, hdr::AMTTAX1 + 4},
    {BASETAX1, hdr::BASETAX1}, {BASETAX1 + 1, hdr::BASETAX1 + 1}, {BASETAX1 + 2, hdr::BASETAX1 + 2},
    {BASETAX1 + 3, hdr::BASETAX1 + 3}, {BASETAX1 + 4, hdr::BASETAX1 + 4},
    {AMTTAXREC1, hdr::AMTRECTAX}, {AMTTAXREC1 + 1, hdr::AMTRECTAX}, {AMTTAXREC1 + 2, hdr::AMTRECTAX},
    {AMTTAXREC1 + 3, hdr::AMTRECTAX}, {AMTTAXREC1 + 4, hdr::AMTRECTAX},
    {TXAMT1RC, hdr::TXAMT1RC}, {TXAMT1RC + 1, hdr::TXAMT1RC + 1}, {TXAMT1RC + 2, hdr::TXAMT1RC + 2},
    {TXAMT1RC + 3, hdr::TXAMT1RC + 3}, {TXAMT1RC + 4, hdr::TXAMT1RC + 4},
    {TXTOTRC, hdr::TXTOTRC}, {TXALLRC, hdr::TXALLRC},
    {TXEXP1RC, hdr::TXEXPRC}, {TXEXP1RC + 1, hdr::TXEXPRC}, {TXEXP1RC + 2, hdr::TXEXPRC},
    {TXEXP1RC + 3, hdr::TXEXPRC}, {TXEXP1RC + 4, hdr::TXEXPRC},
    {TXREC1RC, hdr::TXRECRC}, {TXREC1RC + 1, hdr::TXRECRC}, {TXREC1RC + 2, hdr::TXRECRC},
    {TXREC1RC + 3, hdr::TXRECRC}, {TXREC1RC + 4, hdr::TXRECRC},
    {AMTTAXEXP1, hdr::AMTEXPTAX}, {AMTTAXEXP1 + 1, hdr::AMTEXPTAX}, {AMTTAXEXP1 + 2, hdr::AMTEXPTAX},
    {AMTTAXEXP1 + 3, hdr::AMTEXPTAX}, {AMTTAXEXP1 + 4, hdr::AMTEXPTAX},
    {TXBSE1HC, hdr::TXBSE1HC}, {TXBSE1HC + 1, hdr::TXBSE1HC + 1}, {TXBSE1HC + 2, hdr::TXBSE1HC + 2},
    {TXBSE1HC + 3, hdr::TXBSE1HC + 3}, {TXBSE1HC + 4, hdr::TXBSE1HC + 4},
    {GLTAXAMT1, hdr::TXAMT1HC}, {GLTAXAMT1 + 1, hdr::TXAMT1HC + 1}, {GLTAXAMT1 + 2, hdr::TXAMT1HC + 2},
    {GLTAXAMT1 + 3, hdr::TXAMT1HC + 3}, {GLTAXAMT1 + 4, hdr::TXAMT1HC + 4},
    {TXEXCLTC, hdr::TXEXCLTC}, {TXEXCLHC, hdr::TXEXCLTC + 1}, {TXEXCLBC, hdr::TXEXCLTC + 2},
    {TXEXCLMC, hdr::TXEXCLTC + 3},
    {TCAMTINCTX, hdr::TXINCLTC}, {GLAMTINCTX, hdr::TXINCLTC + 1}, {BKAMTINCTX, hdr::TXINCLTC + 2},
    {MSAMTINCTX, hdr::TXINCLTC + 3},
};

// Fills in only the view's identifier and leaves the other four members zero.
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The position of an entry is its slot number in the Slot enum: QM0010 is kHeader (0), QM0004 is
// kSourceCodes (9) and TX0001 is kTaxClasses (21). Slots 5, 6, 12 and 13 have no name in the enum,
// but their entries must stay, since removing one would shift every later slot onto the wrong
// view. Add new views at the end.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0010"), Sub("QM0012"), Sub("QM0015"), Sub("QM0403"), Sub("QM0009"), Sub("QM0013"),
    Sub("QM0016"), Sub("QM0046"), Sub("QM0003"), Sub("QM0004"), Sub("QM0005"), Sub("QM0500"),
    Sub("BK0001"), Sub("BK0002"), Sub("GL0001"), Sub("GL0012"), Sub("GL0107"), Sub("TX0002"),
    Sub("TX0901"), Sub("TX0003"), Sub("TX0004"), Sub("TX0001"),
};

}  // namespace

const ViewDefinition kDefinition{
    {"QMBTDT", 1792, kStored}, {nullptr, 334, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

// Slot 0 the entry header as parent; slots 1 to 3 the line's sub-details,
// job-cost lines and optional-field values.
const LibraryConstants kConstants{
    "QM0011", "qmbtdt", "67A", host::core::Date{20240101}, 12100, 12100, 31, 15, 1044,
    {kSlotParent, 1, 1, 1, kSlotNone}};

}  // namespace qm::batch::line
