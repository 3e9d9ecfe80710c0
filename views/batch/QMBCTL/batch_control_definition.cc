// QM0009 batch control: the record of table QMBCTL (183 bytes, fields 1 to
// 28 stored, 32 to 80 computed; 29 to 31 are not defined), its seven keys,
// presentations, subviews and description strings. Data only; the
// behaviour is in the other batch_*.cc files.
#include <array>

#include "batch_control.h"

namespace qm::batch::control {
namespace {

using namespace framework;
using host::core::FieldType;

// Lays out the tables that describe the batch control view to the framework: two blocks of field
// records, the field table that ties each field number to its record, description, presentation
// and check, and the lists of exposed fields, keys and subviews. The record arrays are positional:
// MakeFields works out each index from the field number, so the record order and the numbers in
// layout.h have to change together. kDefinition gathers the tables into one object. The one choice
// made at run time is in BatchTypePresentation, which picks the batch type list by the instance's
// state.
constexpr std::int32_t kLastStored = QMBCTL::EFTPRODATE;
constexpr std::int32_t kFirstComputed = QMBCTL::BANKNAME;
constexpr std::int32_t kLastField = QMBCTL::DEFTAXMETH;
// Field n takes description 3100 + n, so the last one, DEFTAXMETH (80), takes 3180 and the
// descriptions stay below 3201, where the list strings begin.
constexpr std::uint16_t kDescriptionBase = 3100;  // 3101 is BATCHID's
constexpr std::uint32_t kAttrMaintained = 0x10;

// Each offset is the previous offset plus the previous length: BANKCODE at 30 with 12 bytes puts
// ACTIVESW at 42. The last record ends at 178 + 5 = 183, the block length given in kDefinition. A
// record added or moved here shifts the index of those after it.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},      {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0},    {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},     {"BANKCODE", 30, 12, FieldType::kText, 0},
    {"ACTIVESW", 42, 1, FieldType::kText, 0},    {"TEXTDESC", 43, 30, FieldType::kText, 0},
    {"SRCELEDGER", 73, 2, FieldType::kText, 0},  {"DATECREATE", 75, 5, FieldType::kDate, 0},
    {"DATEEDITED", 80, 5, FieldType::kDate, 0},  {"BATCHTYPE", 85, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 87, 2, FieldType::kInt16, 0},  {"STATUS", 89, 2, FieldType::kInt16, 0},
    {"POSTSEQ", 91, 4, FieldType::kInt32, 0},    {"TOTDEBIT", 95, 10, FieldType::kDecimal, 3},
    {"TOTCREDIT", 105, 10, FieldType::kDecimal, 3}, {"CNTENTRY", 115, 4, FieldType::kInt32, 0},
    {"NEXTENTRY", 119, 4, FieldType::kInt32, 0}, {"CNTERROR", 123, 4, FieldType::kInt32, 0},
    {"BTCHDEC", 127, 2, FieldType::kInt16, 0},   {"SWPRINTDEP", 129, 2, FieldType::kInt16, 0},
    {"DEPNO", 131, 12, FieldType::kText, 0},     {"DEPPREF", 143, 2, FieldType::kText, 0},
    {"SWMULTLOCK", 145, 2, FieldType::kBool, 0}, {"DATEPOST", 147, 5, FieldType::kDate, 0},
    {"SWTOPOST", 152, 2, FieldType::kInt16, 0},  {"ADJAMOUNT", 154, 10, FieldType::kDecimal, 3},
    {"USERID", 164, 8, FieldType::kText, 0},     {"SINGLEREF", 172, 2, FieldType::kInt16, 0},
    {"NOEFTENTRY", 174, 4, FieldType::kInt32, 0}, {"EFTPRODATE", 178, 5, FieldType::kDate, 0},
};

// Offsets start again at 0 because this is a separate block, which ends at 796 + 2 = 798. Position
// i belongs to field 32 + i: NEWBANK at position 20 is field 52.
constexpr FieldRecord kComputed[] = {
    {"BANKNAME", 0, 50, FieldType::kText, 0},
    {"CNTNEXTDEP", 50, 4, FieldType::kInt32, 0},
    {"DEPNOPREF", 54, 2, FieldType::kText, 0},
    {"SWTAXTRACK", 56, 2, FieldType::kBool, 0},
    {"TAXGROUP", 58, 12, FieldType::kText, 0},
    {"RATETYPE", 70, 2, FieldType::kText, 0},
    {"TAXDESC", 72, 8, FieldType::kText, 0},
    {"SWCASHACCT", 80, 2, FieldType::kBool, 0},
    {"SWAUTALLOC", 82, 2, FieldType::kBool, 0},
    {"SWINCLDISC", 84, 2, FieldType::kBool, 0},
    {"DATEPDSTRT", 86, 5, FieldType::kDate, 0},
    {"DATEPDEND", 91, 5, FieldType::kDate, 0},
    {"ACCTTRFCLR", 96, 45, FieldType::kText, 0},
    {"ACCTCSHCLR", 141, 45, FieldType::kText, 0},
    {"ACCTARCLR", 186, 45, FieldType::kText, 0},
    {"ACCTAPCLR", 231, 45, FieldType::kText, 0},
    {"ACCTPRCLR", 276, 45, FieldType::kText, 0},
    {"ACCTJCCLR", 321, 45, FieldType::kText, 0},
    {"BKCURR", 366, 3, FieldType::kText, 0},
    {"SWMCON", 369, 2, FieldType::kBool, 0},
    {"NEWBANK", 371, 12, FieldType::kText, 0},
    {"CLASSTYPE", 383, 2, FieldType::kInt16, 0},
    {"SWAPADJ", 385, 2, FieldType::kInt16, 0},
    {"SWARADJ", 387, 2, FieldType::kInt16, 0},
    {"QMERRNUM", 389, 4, FieldType::kInt32, 0},
    {"QMERRDESC", 393, 240, FieldType::kText, 0},
    {"QMERRFUNC", 633, 60, FieldType::kText, 0},
    {"SWDUPCHECK", 693, 2, FieldType::kBool, 0},
    {"TAXCLASS1", 695, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 697, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 699, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 701, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 703, 2, FieldType::kInt16, 0},
    {"TAXINCL1", 705, 2, FieldType::kInt16, 0},
    {"TAXINCL2", 707, 2, FieldType::kInt16, 0},
    {"TAXINCL3", 709, 2, FieldType::kInt16, 0},
    {"TAXINCL4", 711, 2, FieldType::kInt16, 0},
    {"TAXINCL5", 713, 2, FieldType::kInt16, 0},
    {"MAXDEBIT", 715, 10, FieldType::kDecimal, 3},
    {"MAXCREDIT", 725, 10, FieldType::kDecimal, 3},
    {"DEFSRCCODE", 735, 4, FieldType::kText, 0},
    {"SWCLRACCT", 739, 2, FieldType::kBool, 0},
    {"SWCLRACCPJ", 741, 2, FieldType::kBool, 0},
    {"ACCTBANK", 743, 45, FieldType::kText, 0},
    {"SWTAXONLY", 788, 2, FieldType::kBool, 0},
    {"SWDFLTSRCE", 790, 2, FieldType::kBool, 0},
    {"PROCESSCMD", 792, 2, FieldType::kInt16, 0},
    {"SWINACTIVE", 794, 2, FieldType::kBool, 0},
    {"DEFTAXMETH", 796, 2, FieldType::kInt16, 0},
};

// The lists below share this array and use as many leading values as their count says, which works
// because their codes run from 0 without a gap.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Yes comes first, so position and value differ here: string 3231 goes with 1 and 3232 with 0.
constexpr std::int16_t kYesNo[] = {1, 0};
// Strings pair with kValues by position: 3203, at position 2, belongs to kEftBatch.
constexpr std::uint16_t kBatchTypeStrings[] = {3201, 3202, 3203};
constexpr std::uint16_t kSourceStrings[] = {3211, 3212, 3213, 3214, 3215, 3216, 3217, 3218, 3219};
// The order has to follow BatchStatus: 3223, at position 2, belongs to kDeleted.
constexpr std::uint16_t kStatusStrings[] = {3221, 3222, 3223, 3224, 3225, 3226};
constexpr std::uint16_t kYesNoStrings[] = {3231, 3232};
constexpr std::uint16_t kDecimalStrings[] = {3241, 3242, 3243, 3244};
constexpr std::uint16_t kCommandStrings[] = {3251, 3252, 3253, 3254};
constexpr Presentation kBatchTypeList{'L', 3, 0, nullptr, kValues, kBatchTypeStrings};
// The same arrays with a count of 2 cut off value 2, the EFT type. This holds only while EFT is
// the last type in the list.
constexpr Presentation kBatchTypeListWithoutEft{'L', 2, 0, nullptr, kValues, kBatchTypeStrings};
constexpr Presentation kSourceList{'L', 9, 0, nullptr, kValues, kSourceStrings};
constexpr Presentation kStatusList{'L', 6, 0, nullptr, kValues, kStatusStrings};
constexpr Presentation kYesNoList{'L', 2, 0, nullptr, kYesNo, kYesNoStrings};
constexpr Presentation kDecimalList{'L', 4, 0, nullptr, kValues, kDecimalStrings};
constexpr Presentation kCommandList{'L', 4, 0, nullptr, kValues, kCommandStrings};
constexpr Presentation kBatchMask = Mask(3261);
constexpr Presentation kBankMask = Mask(3262);
constexpr Presentation kLedgerMask = Mask(3263);
constexpr Presentation kDepositMask = Mask(3264);
constexpr Presentation kPrefixMask = Mask(3265);

// What one field has beyond its record; MakeFields copies it into the field table. A null pointer
// leaves the field without a list or mask, or without a check.
struct Described {
  std::int32_t field;
  const Presentation* presentation;
  Validator validate;
};
// Fields 1, 3, 5, 9 and 17 carry a check that accepts every value.
constexpr Described kDescribed[] = {
    {BATCHID, &kBatchMask, AcceptAll},      {BANKCODE, &kBankMask, ValidBank},
    {ACTIVESW, nullptr, AcceptAll},         {SRCELEDGER, &kLedgerMask, AcceptAll},
    {BATCHTYPE, &kBatchTypeList, ValidBatchType}, {ENTRYTYPE, &kSourceList, AcceptAll},
    {STATUS, &kStatusList, ValidStatusList}, {BTCHDEC, &kDecimalList, AcceptAll},
    {SWPRINTDEP, &kYesNoList, ValidDep},    {DEPNO, &kDepositMask, nullptr},
    {DEPPREF, &kPrefixMask, nullptr},       {SWTOPOST, &kYesNoList, ValidPost},
    {SINGLEREF, &kYesNoList, ValidSingleRef}, {PROCESSCMD, &kCommandList, nullptr},
};
// The fields the view maintains itself (attribute 0x10).
constexpr std::int32_t kMaintained[] = {POSTSEQ, TOTDEBIT, TOTCREDIT, CNTENTRY, NEXTENTRY,
                                        BTCHDEC, NOEFTENTRY, MAXDEBIT, MAXCREDIT};

// The result is indexed by the field number itself, hence 81 entries for fields up to 80, with
// entry 0 belonging to no field.
constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  // This filler remains in entry 0 and in 29 to 31, which the loop below does not reach or skips.
  for (auto& e : f) e = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n) {
    if (n > kLastStored && n < kFirstComputed) continue;
    FieldEntry e{static_cast<std::uint16_t>(kDescriptionBase + n), 0, 0, nullptr, nullptr, 0, 0};
    // The four audit fields follow BATCHID in the stored block.
    if (n <= kLastStored) {
      // BANKCODE, field 2, is record 5, and EFTPRODATE, field 28, is record 31, the last of the
      // block.
      e.index = n == 1 ? 0 : n + 3;
    } else {
      // Block 1 is the computed record, the second one in kDefinition; stored fields keep block 0.
      // BKCURR, field 50, becomes record 18.
      e.block = 1;
      e.index = n - kFirstComputed;
    }
    // The search does not stop at a match, so if a field were listed twice the later row would
    // win. A field without a row keeps null pointers.
    for (const Described& d : kDescribed)
      if (d.field == n) {
        e.presentation = d.presentation;
        e.validate = d.validate;
      }
    for (std::int32_t m : kMaintained)
      if (m == n) e.attributes = kAttrMaintained;
    f[n] = e;
  }
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();

// 28 stored and 49 computed fields make 77.
constexpr int kExposedCount = kLastStored + (kLastField - kFirstComputed + 1);
// Lists the defined field numbers in ascending order without the gap: position 27 holds field 28
// and position 28 holds field 32. The condition has to match the skip in MakeFields, or an
// undefined field would be exposed.
constexpr std::array<std::int32_t, kExposedCount> MakeExposed() {
  std::array<std::int32_t, kExposedCount> e{};
  int i = 0;
  for (std::int32_t n = 1; n <= kLastField; ++n)
    if (n <= kLastStored || n >= kFirstComputed) e[i++] = n;
  return e;
}
constexpr std::array<std::int32_t, kExposedCount> kExposed = MakeExposed();

constexpr std::int32_t kKey0[] = {BATCHID};
constexpr std::int32_t kKey1[] = {BANKCODE, BATCHID};
constexpr std::int32_t kKey2[] = {ACTIVESW, BATCHID};
// The leading switch, ACTIVESW and BANKCODE keep the batches of one bank with the same switch
// settings together, in batch number order; key 4 does the same for SINGLEREF.
constexpr std::int32_t kKey3[] = {SWPRINTDEP, ACTIVESW, BANKCODE, BATCHID};
constexpr std::int32_t kKey4[] = {SINGLEREF, ACTIVESW, BANKCODE, BATCHID};
constexpr std::int32_t kKey5[] = {ACTIVESW, BATCHID, BANKCODE};
constexpr std::int32_t kKey6[] = {BATCHID, BANKCODE};
constexpr KeyEntry kKeys[] = {
    {3271, 0, kKey0}, {3272, 3, kKey1}, {3273, 3, kKey2}, {3274, 3, kKey3},
    {3275, 3, kKey4}, {3276, 3, kKey5}, {3277, 3, kKey6},
};

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The position is the Slot value, so both lists must change together. QM0010 and QM0003 appear
// twice because their slots serve different uses: the delete set, for example, composes its own
// entry header in kSetHeader, apart from kEntries. QM0009 in kSetControl is this view itself,
// through which the deletion writes the batch row.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0010"), Sub("QM0001"), Sub("QM0003"), Sub("QM0031"), Sub("BK0001"),
    Sub("BK0002"), Sub("AR0003"), Sub("AP0003"), Sub("QM0101"), Sub("QM0003"),
    Sub("QM0009"), Sub("QM0010"), Sub("QM0011"), Sub("QM0012"), Sub("QM0014"),
    Sub("QM0404"), Sub("QM0403"), Sub("QM0015"), Sub("QM0013"), Sub("QM0016"),
};

}  // namespace

// The field table is shared and constant, so a list that depends on the user is chosen here from
// eft_offered. Other fields get their table entry, and an undefined number gets null before the
// table is indexed.
const Presentation* BatchTypePresentation(Instance& in, std::int32_t field) {
  if (field == BATCHTYPE && !StateOf(in).eft_offered) return &kBatchTypeListWithoutEft;
  return FieldDefined(in.def(), field) ? in.def().fields[field].presentation : nullptr;
}

// The lengths 183 and 798 are written by hand and must equal the end of the last record in each
// block. The computed block has no table name, as it is not stored.
const ViewDefinition kDefinition{
    {"QMBCTL", 183, kStored}, {nullptr, 798, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

// Slot 0 takes the composed entry header (a child: its key must extend ours).
const LibraryConstants kConstants{
    "QM0009", "qmbctl", "67A", host::core::Date{20240101}, 3100, 3100, 31, 15, 1040,
    {1, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// All three are computed fields, so the mirrored error never becomes part of the stored batch row.
const ErrorMirror kMirror{QMERRNUM, QMERRDESC, QMERRFUNC};

}  // namespace qm::batch::control
