// QM0012 applied documents: the record of table QMBTSD (258 bytes, fields 1
// to 24 stored, 40 to 45 computed; 25 to 39 are not defined), its five keys,
// presentations, subviews and the roll-up pairs into the detail line. Data
// only; the behaviour is in the view's other files.
#include <array>

#include "applied_document.h"

namespace qm::batch::applied {
namespace {

using namespace framework;
using host::core::FieldType;

// Added to a field number it gives the description's message number: field 24 gets 12324. The
// numbers follow the field order, so a field put in the middle shifts those after it.
constexpr std::uint16_t kDescriptionBase = 12300;  // 12301 is BATCHID's

// Each offset is the one before plus its length, up to 248 + 10 = 258. The four AUDT columns take
// room in the record but no field number, so 28 entries make fields 1 to 24 and SUBDETNO is field
// 6.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},
    {"DOCNUMBER", 21, 22, FieldType::kText, 0},
    {"PAYNUMBER", 43, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 45, 5, FieldType::kDate, 0},
    {"AUDTTIME", 50, 5, FieldType::kTime, 0},
    {"AUDTUSER", 55, 8, FieldType::kText, 0},
    {"AUDTORG", 63, 6, FieldType::kText, 0},
    {"SUBDETNO", 69, 6, FieldType::kText, 0},
    {"DOCTYPE", 75, 2, FieldType::kInt16, 0},
    {"APPLAMOUNT", 77, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 87, 10, FieldType::kDecimal, 3},
    {"DATEDOC", 97, 5, FieldType::kDate, 0},
    {"IDCUST", 102, 12, FieldType::kText, 0},
    {"PONUMBER", 114, 22, FieldType::kText, 0},
    {"NATCUSTID", 136, 12, FieldType::kText, 0},
    {"ADJREF", 148, 22, FieldType::kText, 0},
    {"ADJDESC", 170, 30, FieldType::kText, 0},
    {"ADJAMOUNT", 200, 10, FieldType::kDecimal, 3},
    {"SWJOB", 210, 2, FieldType::kBool, 0},
    {"SWPOSTED", 212, 2, FieldType::kBool, 0},
    {"PJCSDAMT", 214, 10, FieldType::kDecimal, 3},
    {"PJCSDDISC", 224, 10, FieldType::kDecimal, 3},
    {"ENTRYTYPE", 234, 2, FieldType::kInt16, 0},
    {"PROCESSCMD", 236, 2, FieldType::kInt16, 0},
    {"PJCUNAPAMT", 238, 10, FieldType::kDecimal, 3},
    {"PJCUNAPDSC", 248, 10, FieldType::kDecimal, 3},
};

// Fields 40 to 45 in this order, with offsets that start again at 0 because they lie in a buffer
// of their own, 30 + 2 = 32 bytes long.
constexpr FieldRecord kComputed[] = {
    {"QMBTADRVH", 0, 4, FieldType::kInt32, 0},
    {"QMBTADVW", 4, 4, FieldType::kInt32, 0},
    {"AMTREMAIN", 8, 10, FieldType::kDecimal, 3},
    {"APPLYMETH", 18, 2, FieldType::kInt16, 0},
    {"PNDADJAMT", 20, 10, FieldType::kDecimal, 3},
    {"SELECTFROM", 30, 2, FieldType::kInt16, 0},
};

// Values and strings pair by position, not by value: 10 is the seventh value and takes 12366.
constexpr std::int16_t kDocTypes[] = {0, 1, 2, 3, 4, 5, 10, 11};
constexpr std::uint16_t kDocTypeStrings[] = {12360, 12361, 12362, 12363,
                                             12364, 12365, 12366, 12367};
// Zero is not in the list; RowEntryType falls back to the line's entry type when the row holds
// neither value.
constexpr std::int16_t kEntryTypes[] = {1, 2};
constexpr std::uint16_t kEntryTypeStrings[] = {12368, 12369};
constexpr std::int16_t kZeroOne[] = {0, 1};
// For PROCESSCMD: 0 removes the project split and 1 makes it.
constexpr std::uint16_t kCommandStrings[] = {12370, 12371};
constexpr std::uint16_t kSelectStrings[] = {12372, 12373};
// The job switch lists "yes" first.
constexpr std::int16_t kOneZero[] = {1, 0};
// Paired with kOneZero, so 12014 belongs to 1 and 12015 to 0; pairing these with kZeroOne would
// swap the two texts.
constexpr std::uint16_t kYesNoStrings[] = {12014, 12015};
// The second member is the number of list values and has to agree with the length of both arrays.
constexpr Presentation kDocTypeList{'L', 8, 0, nullptr, kDocTypes, kDocTypeStrings};
constexpr Presentation kEntryTypeList{'L', 2, 0, nullptr, kEntryTypes, kEntryTypeStrings};
constexpr Presentation kCommandList{'L', 2, 0, nullptr, kZeroOne, kCommandStrings};
constexpr Presentation kSelectList{'L', 2, 0, nullptr, kZeroOne, kSelectStrings};
constexpr Presentation kYesNoList{'L', 2, 0, nullptr, kOneZero, kYesNoStrings};
constexpr Presentation kSixMask = Mask(12000);
constexpr Presentation kEntryMask = Mask(12001);
constexpr Presentation kCodeMask = Mask(12006);
constexpr Presentation kDocumentMask = Mask(12350);

// The ranges are field numbers, inclusive at both ends, not positions in kStored: {11, 11} is
// IDCUST, though it is the fifteenth entry there.
constexpr PresentedRange kPresented[] = {
    {{1, 1}, &kSixMask},        {{2, 2}, &kEntryMask},      {{4, 4}, &kDocumentMask},
    {{6, 6}, &kSixMask},        {{7, 7}, &kDocTypeList},    {{11, 11}, &kCodeMask},
    {{12, 12}, &kDocumentMask}, {{13, 13}, &kCodeMask},     {{17, 17}, &kYesNoList},
    {{21, 21}, &kEntryTypeList}, {{22, 22}, &kCommandList}, {{45, 45}, &kSelectList},
};
constexpr FieldRange kMaintained[] = {{16, 16}, {19, 20}, {23, 24}, {40, 44}};
// Only the routines for 23, 24 and 44 can refuse a value. On a job-related row whose line has
// allocation mode 0, for example, 5.000 in PJCUNAPDSC is refused with 35706, while zero passes.
constexpr CheckedRange kChecked[] = {
    {{1, 2}, AcceptAll},  {{4, 4}, AcceptAll},        {{6, 7}, AcceptAll},
    {{13, 13}, AcceptAll}, {{17, 19}, AcceptAll},     {{23, 23}, ValidPjcUnapAmt},
    {{24, 24}, ValidPjcUnapDsc}, {{44, 44}, ValidPndAdjAmt},
};

constexpr auto kFields =
    BatchFieldTable<SELECTFROM>({kDescriptionBase, 5, PJCUNAPDSC, kFirstComputed}, kPresented, kMaintained, kChecked);
// Leaves out the undefined numbers 25 to 39: 24 stored and 6 computed fields remain.
constexpr auto kExposed = FieldsAroundGap<PJCUNAPDSC, kFirstComputed, SELECTFROM>();

// The row's identity, and the key DiscardEmptyRow uses to see whether the row is stored. SUBDETNO
// is no segment, so rows can share its initial 000001.
constexpr std::int32_t kKey0[] = {BATCHID, ENTRYNO, DETAILNO, DOCNUMBER, PAYNUMBER};
constexpr std::int32_t kKey1[] = {BATCHID, ENTRYNO, IDCUST, DOCNUMBER, PAYNUMBER};
constexpr std::int32_t kKey2[] = {DOCNUMBER, PAYNUMBER, IDCUST, BATCHID, ENTRYNO};
// SWPOSTED leads, so rows with the same posted switch lie together, in document order.
constexpr std::int32_t kKey3[] = {SWPOSTED, DOCNUMBER, IDCUST, BATCHID, ENTRYNO, PAYNUMBER};
constexpr std::int32_t kKey4[] = {BATCHID, ENTRYNO};
constexpr KeyEntry kKeys[] = {
    {12351, 0, kKey0}, {12352, 0, kKey1}, {12353, 3, kKey2}, {12354, 2, kKey3}, {12355, 3, kKey4},
};

// The row's amounts into the detail line; the roll-up hook moves the
// line's unapplied amount with APPLAMOUNT and counts the rows by SUBDETNO.
constexpr RollupPair kRollups[] = {
    {APPLAMOUNT, detail::TOTAPPLAMT}, {DISCOUNT, detail::TOTAPPLDSC},
    {SUBDETNO, detail::NOSUBDETL},    {PJCSDAMT, detail::PJCAMT},
    {PJCSDDISC, detail::PJCDISC},
};

constexpr SubviewEntry Sub(const char* roto_id, std::uint32_t flags = 0) {
  return {roto_id, flags, 0, 0, 0};
}
constexpr std::uint32_t kWhenNeeded = 0x8F40;
// A position here is the slot number in enum Slot, so both must change together: FindOpenDocument
// takes slot 6 (AR0037) for A/R rows and slot 7 (AP0026) for A/P rows.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0011"), Sub("QM0013"), Sub("QM0016"), Sub("QM0010"),
    Sub("AR0200", kWhenNeeded), Sub("AP0200", kWhenNeeded), Sub("AR0037", kWhenNeeded),
    Sub("AP0026", kWhenNeeded), Sub("QM0012", kWhenNeeded),
};

}  // namespace

// The sizes 258 and 32 are the ends of the last stored and computed fields and must follow a
// change to either table. The extern declaration in the header lets the other files link to this
// const object.
const ViewDefinition kDefinition{
    {"QMBTSD", 258, kStored}, {nullptr, 32, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

// Slot 0 the detail line as parent; slots 1 and 2 the document's
// adjustments and job-cost lines.
const LibraryConstants kConstants{
    "QM0012", "qmbtsd", "67A", host::core::Date{20240101}, 12300, 12300, 31, 15, 1045,
    {kSlotParent, 1, 1, kSlotNone, kSlotNone}};

}  // namespace qm::batch::applied
