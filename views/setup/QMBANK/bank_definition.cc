// QM0003 bank accounts: the record of table QMBANK (2011 bytes, fields 1 to
// 146 stored, 147 to 158 computed), its key, presentations, description
// strings and attribute bits. Data only; the behaviour is in the other
// bank_*.cc files.
#include <array>

#include "bank_view.h"

namespace qm::setup::banks {
namespace {

using namespace framework;
using host::core::FieldType;

// Field numbers and places in kStored differ, because the audit columns have no field number: 146
// fields cover 150 rows. This constant, the rows of kStored and the literal ranges further down
// must change together; a field inserted in the middle renumbers every field after it.
constexpr std::int32_t kLastStored = 146;
constexpr std::int32_t kFirstComputed = 147;
constexpr std::int32_t kLastField = 158;
constexpr std::uint16_t kDescriptionBase = 2100;  // 2101 is BANKCODE's
// The attribute bit that MakeFields sets on the fields listed in kDerived; the others keep 0.
constexpr std::uint32_t kAttrDerived = 0x10;

// Each row is name, offset, size, type and decimals, and the rows leave no gaps: an offset is the
// previous offset plus the previous size, as BANKNAME at 36 with 50 bytes puts ADDRESS1 at 86. The
// last row ends at 2007 + 4 = 2011, the record size given in kDefinition. Resizing one column
// therefore moves all later offsets and that total. Some neighbours must also stay in sequence:
// the Bank Services fill reaches the address lines as ADDRESS1 + 1 to + 3, and ValidTaxClass
// subtracts PUTXCLASS1 or SATXCLASS1 from the field number.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},
    {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},
    {"BANKNAME", 36, 50, FieldType::kText, 0},
    {"ADDRESS1", 86, 30, FieldType::kText, 0},
    {"ADDRESS2", 116, 30, FieldType::kText, 0},
    {"ADDRESS3", 146, 30, FieldType::kText, 0},
    {"ADDRESS4", 176, 30, FieldType::kText, 0},
    {"POSTCODE", 206, 20, FieldType::kText, 0},
    {"PHONE1", 226, 20, FieldType::kText, 0},
    {"PHONE2", 246, 20, FieldType::kText, 0},
    {"FAXNUMBER", 266, 20, FieldType::kText, 0},
    {"CONTACT", 286, 30, FieldType::kText, 0},
    {"COMMENTS", 316, 120, FieldType::kText, 0},
    {"COMPANYID", 436, 4, FieldType::kText, 0},
    {"BANKACCTNO", 440, 30, FieldType::kText, 0},
    {"GLSOURCE", 470, 2, FieldType::kText, 0},
    {"RVSOURCE", 472, 4, FieldType::kText, 0},
    {"VDSOURCE", 476, 4, FieldType::kText, 0},
    {"CNTNEXTDEP", 480, 4, FieldType::kInt32, 0},
    {"DEPNOPREF", 484, 2, FieldType::kText, 0},
    {"DEPSPEC", 486, 66, FieldType::kText, 0},
    {"CODECURN", 552, 3, FieldType::kText, 0},
    {"RATETYPE", 555, 2, FieldType::kText, 0},
    {"BANKNODEC", 557, 2, FieldType::kInt16, 0},
    {"SENDGLREF", 559, 2, FieldType::kInt16, 0},
    {"SENDGLDESC", 561, 2, FieldType::kInt16, 0},
    {"SENDGLCOM", 563, 2, FieldType::kInt16, 0},
    {"SENDARREF", 565, 2, FieldType::kInt16, 0},
    {"SENDARDESC", 567, 2, FieldType::kInt16, 0},
    {"SENDARPAY", 569, 2, FieldType::kInt16, 0},
    {"SENDAPREF", 571, 2, FieldType::kInt16, 0},
    {"SENDAPDESC", 573, 2, FieldType::kInt16, 0},
    {"SENDAPPAY", 575, 2, FieldType::kInt16, 0},
    {"SENDJCREF", 577, 2, FieldType::kInt16, 0},
    {"SENDJCDESC", 579, 2, FieldType::kInt16, 0},
    {"SENDJCPAY", 581, 2, FieldType::kInt16, 0},
    {"SWDUPCHECK", 583, 2, FieldType::kBool, 0},
    {"SWTAXTRACK", 585, 2, FieldType::kBool, 0},
    {"TAXGROUP", 587, 12, FieldType::kText, 0},
    {"TAXDESC", 599, 8, FieldType::kText, 0},
    {"SWBANKCHRG", 607, 2, FieldType::kBool, 0},
    {"DEFINTCODE", 609, 6, FieldType::kText, 0},
    {"SWPWACTIVE", 615, 2, FieldType::kBool, 0},
    {"PASSWORD", 617, 10, FieldType::kText, 0},
    {"SWCASHACCT", 627, 2, FieldType::kBool, 0},
    {"SWPRNTCHK", 629, 2, FieldType::kBool, 0},
    {"SWPRNTRCPT", 631, 2, FieldType::kBool, 0},
    {"SWAUTALLOC", 633, 2, FieldType::kBool, 0},
    {"SWINCLDISC", 635, 2, FieldType::kBool, 0},
    {"SWEMPONLY", 637, 2, FieldType::kBool, 0},
    {"BALOPENING", 639, 10, FieldType::kDecimal, 3},
    {"BALCURRENT", 649, 10, FieldType::kDecimal, 3},
    {"BALBANK", 659, 10, FieldType::kDecimal, 3},
    {"BALRUNOPEN", 669, 10, FieldType::kDecimal, 3},
    {"BALRUNCURR", 679, 10, FieldType::kDecimal, 3},
    {"BALRUNBANK", 689, 10, FieldType::kDecimal, 3},
    {"DATEUPDT", 699, 5, FieldType::kDate, 0},
    {"DATEPDSTRT", 704, 5, FieldType::kDate, 0},
    {"DATEPDEND", 709, 5, FieldType::kDate, 0},
    {"ACCTID", 714, 45, FieldType::kText, 0},
    {"ACCTVD", 759, 45, FieldType::kText, 0},
    {"ACCTTRFCLR", 804, 45, FieldType::kText, 0},
    {"ACCTCSHCLR", 849, 45, FieldType::kText, 0},
    {"ACCTARCLR", 894, 45, FieldType::kText, 0},
    {"ACCTAPCLR", 939, 45, FieldType::kText, 0},
    {"ACCTJCCLR", 984, 45, FieldType::kText, 0},
    {"ACCTPRCLR", 1029, 45, FieldType::kText, 0},
    {"ACCTIDUF", 1074, 45, FieldType::kText, 0},
    {"ACCTVDUF", 1119, 45, FieldType::kText, 0},
    {"ACCTTRUF", 1164, 45, FieldType::kText, 0},
    {"ACCTCSHUF", 1209, 45, FieldType::kText, 0},
    {"ACCTARUF", 1254, 45, FieldType::kText, 0},
    {"ACCTAPUF", 1299, 45, FieldType::kText, 0},
    {"ACCTJCUF", 1344, 45, FieldType::kText, 0},
    {"ACCTPRUF", 1389, 45, FieldType::kText, 0},
    {"APBANKCODE", 1434, 12, FieldType::kText, 0},
    {"COMMPHONE1", 1446, 20, FieldType::kText, 0},
    {"PHONEDESC1", 1466, 30, FieldType::kText, 0},
    {"COMMPHONE2", 1496, 20, FieldType::kText, 0},
    {"PHONEDESC2", 1516, 30, FieldType::kText, 0},
    {"COMMPHONE3", 1546, 20, FieldType::kText, 0},
    {"PHONEDESC3", 1566, 30, FieldType::kText, 0},
    {"COMMPHONE4", 1596, 20, FieldType::kText, 0},
    {"PHONEDESC4", 1616, 30, FieldType::kText, 0},
    {"ACTIVENO", 1646, 2, FieldType::kInt16, 0},
    {"BAUDRATE", 1648, 2, FieldType::kInt16, 0},
    {"PARITY", 1650, 2, FieldType::kInt16, 0},
    {"STOPBITS", 1652, 2, FieldType::kInt16, 0},
    {"ARAPXPFILE", 1654, 5, FieldType::kText, 0},
    {"SWAPPEND", 1659, 2, FieldType::kBool, 0},
    {"UNIQUIFIER", 1661, 4, FieldType::kInt32, 0},
    {"KEEPALLOC", 1665, 2, FieldType::kBool, 0},
    {"SENDGLREFD", 1667, 2, FieldType::kInt16, 0},
    {"SENDGLDSTD", 1669, 2, FieldType::kInt16, 0},
    {"SENDGLCOMD", 1671, 2, FieldType::kInt16, 0},
    {"EMAILADDR", 1673, 50, FieldType::kText, 0},
    {"URLADDR", 1723, 100, FieldType::kText, 0},
    {"HISTDAYS", 1823, 4, FieldType::kInt32, 0},
    {"HISTTBDAYS", 1827, 4, FieldType::kInt32, 0},
    {"CLEARBANK", 1831, 2, FieldType::kInt16, 0},
    {"CLEARHIST", 1833, 2, FieldType::kInt16, 0},
    {"DATEUNTIL", 1835, 5, FieldType::kDate, 0},
    {"DATEHUNTIL", 1840, 5, FieldType::kDate, 0},
    {"PLINIMP", 1845, 10, FieldType::kDecimal, 3},
    {"PLINMATCH", 1855, 10, FieldType::kDecimal, 3},
    {"PLINPREV", 1865, 10, FieldType::kDecimal, 3},
    {"SRNOPREF", 1875, 2, FieldType::kText, 0},
    {"CLASSTYPE", 1877, 2, FieldType::kInt16, 0},
    {"WRKBANKBAL", 1879, 10, FieldType::kDecimal, 3},
    {"PUTXCLASS1", 1889, 2, FieldType::kInt16, 0},
    {"PUTXCLASS2", 1891, 2, FieldType::kInt16, 0},
    {"PUTXCLASS3", 1893, 2, FieldType::kInt16, 0},
    {"PUTXCLASS4", 1895, 2, FieldType::kInt16, 0},
    {"PUTXCLASS5", 1897, 2, FieldType::kInt16, 0},
    {"PUTXINCL1", 1899, 2, FieldType::kInt16, 0},
    {"PUTXINCL2", 1901, 2, FieldType::kInt16, 0},
    {"PUTXINCL3", 1903, 2, FieldType::kInt16, 0},
    {"PUTXINCL4", 1905, 2, FieldType::kInt16, 0},
    {"PUTXINCL5", 1907, 2, FieldType::kInt16, 0},
    {"SATXCLASS1", 1909, 2, FieldType::kInt16, 0},
    {"SATXCLASS2", 1911, 2, FieldType::kInt16, 0},
    {"SATXCLASS3", 1913, 2, FieldType::kInt16, 0},
    {"SATXCLASS4", 1915, 2, FieldType::kInt16, 0},
    {"SATXCLASS5", 1917, 2, FieldType::kInt16, 0},
    {"SATXINCL1", 1919, 2, FieldType::kInt16, 0},
    {"SATXINCL2", 1921, 2, FieldType::kInt16, 0},
    {"SATXINCL3", 1923, 2, FieldType::kInt16, 0},
    {"SATXINCL4", 1925, 2, FieldType::kInt16, 0},
    {"SATXINCL5", 1927, 2, FieldType::kInt16, 0},
    {"AMTOVRDRFT", 1929, 10, FieldType::kDecimal, 3},
    {"SWCLRACCT", 1939, 2, FieldType::kBool, 0},
    {"SWCLRACCPJ", 1941, 2, FieldType::kBool, 0},
    {"CURSTMTDTE", 1943, 5, FieldType::kDate, 0},
    {"LSTSTMTDTE", 1948, 5, FieldType::kDate, 0},
    {"LSTBANKBAL", 1953, 10, FieldType::kDecimal, 3},
    {"SWDFLTSRCE", 1963, 2, FieldType::kBool, 0},
    {"PLINUNIQ", 1965, 4, FieldType::kInt32, 0},
    {"PLINDATEFR", 1969, 5, FieldType::kDate, 0},
    {"PLINDATETO", 1974, 5, FieldType::kDate, 0},
    {"CLRBSFROM", 1979, 5, FieldType::kDate, 0},
    {"CLRBSTO", 1984, 5, FieldType::kDate, 0},
    {"FSTIMPDATE", 1989, 5, FieldType::kDate, 0},
    {"LSTIMPDATE", 1994, 5, FieldType::kDate, 0},
    {"SWDUPRCPT", 1999, 2, FieldType::kInt16, 0},
    {"DEFTAXMETH", 2001, 2, FieldType::kInt16, 0},
    {"ZQNHISTSEQ", 2003, 4, FieldType::kInt32, 0},
    {"ZQMTMUNIQ", 2007, 4, FieldType::kInt32, 0},
};
// The computed fields live in a block of their own, so offsets start again at 0 and do not
// continue from 2011. The block ends at 132 + 5 = 137, the size kDefinition gives for it. Row
// order matters, as field 147 is row 0 and field 158 is row 11.
constexpr FieldRecord kComputed[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"BALRUNOPHC", 2, 10, FieldType::kDecimal, 3},
    {"BALRUNCUHC", 12, 10, FieldType::kDecimal, 3},
    {"BALRUNBKHC", 22, 10, FieldType::kDecimal, 3},
    {"OVERDRAFT", 32, 10, FieldType::kDecimal, 3},
    {"OVERDRAFHC", 42, 10, FieldType::kDecimal, 3},
    {"NETBAL", 52, 10, FieldType::kDecimal, 3},
    {"SWMCON", 62, 2, FieldType::kBool, 0},
    {"SWBNKPW", 64, 2, FieldType::kBool, 0},
    {"BANKPW", 66, 64, FieldType::kBytes, 0},
    {"SWINACTIVE", 130, 2, FieldType::kBool, 0},
    {"INACTDATE", 132, 5, FieldType::kDate, 0},
};

// A mask presentation has kind 'M' and carries only the number of a string; the list members stay
// null. The text is loaded when it is needed, as Stored in bank_fill.cc does before it parses the
// mask.
constexpr Presentation Mask(std::uint16_t string) { return {'M', 0, string, nullptr, nullptr, nullptr}; }
constexpr Presentation kCodeMask = Mask(10900);
// Set on PHONE1, PHONE2 and FAXNUMBER. The fill of a new bank strips the shown number through this
// same mask, so another mask string also changes what is stored from Bank Services.
constexpr Presentation kPhoneMask = Mask(10901);
constexpr Presentation kGlSourceMask = Mask(10902);
constexpr Presentation kSourceMask = Mask(10903);
constexpr Presentation kRateTypeMask = Mask(10904);
constexpr Presentation kTaxGroupMask = Mask(10905);
constexpr Presentation kInterestMask = Mask(10906);
constexpr Presentation kAccountMask = Mask(10908);
constexpr Presentation kCurrencyMask = Mask(10909);

// Shared by the lists whose choices count up from 0. Each list uses as many leading values as its
// count says, so a list longer than six choices needs this array extended first.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint16_t kDecimalStrings[] = {10916, 10917, 10918, 10919};
constexpr std::uint16_t kSendStrings[] = {10910, 10911, 10912, 10913, 10914, 10915};
constexpr std::uint16_t kNoYesStrings[] = {10920, 10921};
// Class types start at 1, so they cannot borrow kValues. The number chosen goes unchanged into
// TTYPE when ValidTaxGroup and ValidTaxClass read the tax group.
constexpr std::int16_t kClassTypes[] = {1, 2};
constexpr std::uint16_t kClassTypeStrings[] = {11937, 11938};
constexpr std::uint16_t kMethodStrings[] = {12023, 12024, 12025};
// A list presentation has kind 'L' and a count, then two parallel arrays: value i is shown with
// string i. The count is written by hand and must not exceed either array. Here 4 pairs the values
// 0 to 3 with strings 10916 to 10919.
constexpr Presentation kDecimalList{'L', 4, 0, nullptr, kValues, kDecimalStrings};
constexpr Presentation kSendList{'L', 6, 0, nullptr, kValues, kSendStrings};
constexpr Presentation kNoYesList{'L', 2, 0, nullptr, kValues, kNoYesStrings};
constexpr Presentation kClassTypeList{'L', 2, 0, nullptr, kClassTypes, kClassTypeStrings};
constexpr Presentation kMethodList{'L', 3, 0, nullptr, kValues, kMethodStrings};

// Both ends are included and hold field numbers, not rows of kStored. A single field is written
// with the same number twice.
struct FieldRange {
  std::int32_t first, last;
};
// Holds a pointer, so many fields can share one presentation; the constant pointed to must have
// static storage, as those at namespace scope do.
struct Presented {
  FieldRange fields;
  const Presentation* presentation;
};
// Fields in no row keep a null presentation, which callers must expect; Stored tests for it. The
// switches typed kBool are among them, while the whole-number fields that take 0 or 1, such as
// PUTXINCL1 to PUTXINCL5, get the no/yes list. The ranges do not overlap, so the order of the rows
// has no effect.
constexpr Presented kPresented[] = {
    {{1, 1}, &kCodeMask},        {{8, 10}, &kPhoneMask},      {{15, 15}, &kGlSourceMask},
    {{16, 17}, &kSourceMask},    {{22, 22}, &kRateTypeMask},  {{38, 38}, &kTaxGroupMask},
    {{41, 41}, &kInterestMask},  {{59, 66}, &kAccountMask},   {{21, 21}, &kCurrencyMask},
    {{23, 23}, &kDecimalList},   {{24, 35}, &kSendList},      {{92, 94}, &kSendList},
    {{99, 100}, &kNoYesList},    {{114, 118}, &kNoYesList},   {{124, 128}, &kNoYesList},
    {{143, 143}, &kNoYesList},   {{107, 107}, &kClassTypeList}, {{144, 144}, &kMethodList},
};

// Ties a range to one check. The check receives the field number, which lets one function serve
// several fields and branch on it, as ValidAccount and ValidSource do.
struct Checked {
  FieldRange fields;
  Validator validate;
};
// The switches with a check: SWDUPCHECK, SWBANKCHRG, SWPWACTIVE, SWPRNTCHK to
// SWEMPONLY, SWAPPEND, KEEPALLOC, SWCLRACCT and SWCLRACCPJ (SWTAXTRACK's own
// check tests the value first).
constexpr Checked kChecked[] = {
    {{1, 1}, ValidBankCode},       {{2, 2}, ValidBankName},      {{15, 15}, ValidGlSource},
    {{16, 17}, ValidSource},       {{21, 21}, ValidCurrency},    {{22, 22}, ValidRateType},
    {{37, 37}, ValidTaxTracking},  {{38, 38}, ValidTaxGroup},    {{109, 113}, ValidTaxClass},
    {{119, 123}, ValidTaxClass},   {{59, 61}, ValidAccount},     {{63, 66}, ValidAccount},
    {{36, 36}, ValidSwitch},       {{40, 40}, ValidSwitch},      {{42, 42}, ValidSwitch},
    {{45, 49}, ValidSwitch},       {{89, 89}, ValidSwitch},      {{91, 91}, ValidSwitch},
    {{130, 131}, ValidSwitch},
};

// CODECURN, BANKNODEC, SWBANKCHRG, DEFINTCODE, SWCASHACCT, the six balances,
// ACCTCSHCLR, ACCTJCCLR, the unformatted accounts, APBANKCODE to ARAPXPFILE,
// SWAPPEND, UNIQUIFIER, CLEARBANK to PLINPREV, PLINUNIQ, ZQNHISTSEQ, the
// computed fields 147 to 153 and INACTDATE.
constexpr FieldRange kDerived[] = {
    {21, 21}, {23, 23}, {40, 41}, {44, 44}, {50, 55}, {62, 62}, {65, 65}, {67, 74},
    {75, 88}, {89, 90}, {99, 105}, {136, 136}, {145, 145}, {147, 153}, {158, 158},
};

// Tests field numbers with both ends included: {45, 49} matches five fields, 45 and 49 among them.
constexpr bool In(FieldRange r, std::int32_t n) { return n >= r.first && n <= r.last; }

// Builds the field table at compile time by joining the range tables to each field number. Field
// 21 (CODECURN) comes out with description 2121, block 0, row 24, the currency mask, ValidCurrency
// and the derived bit. The array has one entry more than there are fields, so that it can be
// indexed by field number directly, as Description in bank_checks.cc does.
constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  // Field numbers begin at 1, so entry 0 is only a filler. Its -1 sets it apart from the real
  // entries, which hold zero or more in that place.
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n) {
    // The sum is an int, and the braces would reject it as narrowing without the cast. The numbers
    // run from 2101 to 2258, well within 16 bits. Block 0, the stored record, is the starting
    // value, so only the computed branch has to set the block.
    FieldEntry e{static_cast<std::uint16_t>(kDescriptionBase + n), 0, 0, nullptr, nullptr, 0, 0};
    // The four audit fields follow BANKCODE in the stored block.
    if (n <= kLastStored) {
      // BANKCODE is row 0 and the audit columns take rows 1 to 4, so field 2 (BANKNAME) is row 5
      // and field 146 is row 149, the last.
      e.index = n == 1 ? 0 : n + 3;
    } else {
      // Block 1 is the second block of kDefinition, kComputed, whose rows are counted from 0
      // again.
      e.block = 1;
      e.index = n - kFirstComputed;
    }
    // The search does not stop at a match, so a later row would win if two ranges held the same
    // field. The same is true of the checks below.
    for (const Presented& p : kPresented)
      if (In(p.fields, n)) e.presentation = p.presentation;
    // A field that no range holds keeps a null check. ACCTCSHCLR, field 62, is such a field: the
    // account ranges stop at 61 and resume at 63.
    for (const Checked& c : kChecked)
      if (In(c.fields, n)) e.validate = c.validate;
    // This is independent of the check: ACCTJCCLR, field 65, has both ValidAccount and the bit.
    // The assignment replaces the whole attribute value, which works while there is one bit; a
    // second attribute would have to be combined with it.
    for (const FieldRange& r : kDerived)
      if (In(r, n)) e.attributes = kAttrDerived;
    f[n] = e;
  }
  return f;
}
// Being constexpr, this forces the build to run in the compiler, so a write past the end of the
// array stops the compilation.
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();

// The exposed list is zero-based while fields start at 1, hence n - 1. Each field is listed once,
// in ascending order, computed ones included.
constexpr std::array<std::int32_t, kLastField> MakeExposed() {
  std::array<std::int32_t, kLastField> e{};
  for (std::int32_t n = 1; n <= kLastField; ++n) e[n - 1] = n;
  return e;
}
constexpr std::array<std::int32_t, kLastField> kExposed = MakeExposed();

// The only key has a single segment, the bank code, given as a field number.
constexpr std::int32_t kKey0[] = {QMBANK::BANKCODE};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

// Only the view's id varies; the four other members are 0 for each subview.
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The list includes this view's own id, QM0003, and holds BK0002 twice, so an id alone does not
// pick out one entry. The checks and the fill open their views through slot constants such as
// kTX0003 and kBK0001.
constexpr SubviewEntry kSubviews[] = {
    Sub("TX0003"), Sub("QM0004"), Sub("GL0001"), Sub("GL0002"), Sub("QM0018"), Sub("BK0001"),
    Sub("BK0002"), Sub("GL0012"), Sub("GL0107"), Sub("QM0046"), Sub("QM0009"), Sub("QM0003"),
    Sub("QM0031"), Sub("QM0001"), Sub("BK0002"), Sub("TX0001"), Sub("QM0038"), Sub("CS0120"),
};

}  // namespace

// The order of the two blocks gives them the numbers MakeFields uses: 0 for the stored record, 1
// for the computed fields, which belong to no table and so have a null name. The sizes are
// literals and have to follow the last row of each table.
const ViewDefinition kDefinition{
    {"QMBANK", 2011, kStored}, {nullptr, 137, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

// The id is the one the subview list uses for this view. The two 2100 values are literals, so a
// change to kDescriptionBase does not reach them.
const LibraryConstants kConstants{
    "QM0003", "qmbank", "67A", host::core::Date{20240101}, 2100, 2100, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

}  // namespace qm::setup::banks
