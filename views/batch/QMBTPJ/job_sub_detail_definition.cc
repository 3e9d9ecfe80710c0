// QM0016 job-cost sub-details: the record of table QMBTPJSD (662 bytes,
// fields 1 to 31 stored, 40 to 53 computed; 32 to 39 are not defined), its
// key, presentations and subviews, and the roll-up pairs into the applied
// document. Data only; the behaviour is in job_sub_detail.cc.
#include <array>

#include "job_sub_detail.h"

namespace qm::batch::job::sub {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr std::uint16_t kDescriptionBase = 12600;  // 12601 is BATCHID's

// Laid out like the detail's record, with DOCNUMBER and PAYNUMBER put in before SUBDETNO. Their 22
// + 2 bytes move the shared fields up by 24: APPLAMOUNT is at 75 here and at 51 there. The last
// row ends at 652 + 10 = 662, the length in kDefinition. Without the four audit rows, 35 rows make
// 31 fields.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},
    {"DOCNUMBER", 21, 22, FieldType::kText, 0},
    {"PAYNUMBER", 43, 2, FieldType::kInt16, 0},
    {"SUBDETNO", 45, 6, FieldType::kText, 0},
    {"AUDTDATE", 51, 5, FieldType::kDate, 0},
    {"AUDTTIME", 56, 5, FieldType::kTime, 0},
    {"AUDTUSER", 61, 8, FieldType::kText, 0},
    {"AUDTORG", 69, 6, FieldType::kText, 0},
    {"APPLAMOUNT", 75, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 85, 10, FieldType::kDecimal, 3},
    {"CONTRACT", 95, 16, FieldType::kText, 0},
    {"PROJECT", 111, 16, FieldType::kText, 0},
    {"CATEGORY", 127, 16, FieldType::kText, 0},
    {"RESOURCE", 143, 24, FieldType::kText, 0},
    {"CHARGECODE", 167, 16, FieldType::kText, 0},
    {"TOTAMOUNT", 183, 10, FieldType::kDecimal, 3},
    {"TOTDISC", 193, 10, FieldType::kDecimal, 3},
    {"TYPE", 203, 2, FieldType::kInt16, 0},
    {"QUANTITY", 205, 10, FieldType::kDecimal, 3},
    {"ITEMNO", 215, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 231, 10, FieldType::kText, 0},
    {"UNITCOST", 241, 10, FieldType::kDecimal, 6},
    {"EXTCOST", 251, 10, FieldType::kDecimal, 3},
    {"TOTCOST", 261, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 271, 250, FieldType::kText, 0},
    {"TRACCTID", 521, 45, FieldType::kText, 0},
    {"WPACCTID", 566, 45, FieldType::kText, 0},
    {"BILLTYPE", 611, 2, FieldType::kInt16, 0},
    {"BILLRATE", 613, 10, FieldType::kDecimal, 3},
    {"BILLAMT", 623, 10, FieldType::kDecimal, 3},
    {"FMTCONTNO", 633, 16, FieldType::kText, 0},
    {"DOCLINE", 649, 3, FieldType::kDecimal, 0},
    {"REMAINAMT", 652, 10, FieldType::kDecimal, 3},
};

// The job lines' computed fields, then APPLYTYPE.
constexpr std::array<FieldRecord, std::size(kJobComputed) + 1> MakeComputed() {
  std::array<FieldRecord, std::size(kJobComputed) + 1> c{};
  // Copied in order, since a computed field's number follows from its place in the list.
  for (std::size_t i = 0; i < std::size(kJobComputed); ++i) c[i] = kJobComputed[i];
  // Offset 88 is where the shared computed fields end, so APPLYTYPE takes the two bytes after
  // them. If kJobComputed grows, this offset must move with it.
  c.back() = {"APPLYTYPE", 88, 2, FieldType::kInt16, 0};
  return c;
}
constexpr auto kComputed = MakeComputed();

// Field 26 is BILLTYPE here; it is 24 in the detail's record.
constexpr PresentedRange kPresented[] = {{{26, 26}, &kBillTypeList}};
constexpr FieldRange kMaintained[] = {{40, 53}};
// The contract is checked on both CONTRACT (9) and FMTCONTNO (29), unlike the detail, which checks
// only the formatted one. The charge code (13) and the accounts (24 and 25) have no entry.
constexpr CheckedRange kChecked[] = {
    {{1, 2}, AcceptAll},       {{4, 4}, AcceptAll},         {{9, 9}, ValidContract},
    {{29, 29}, ValidContract}, {{10, 10}, ValidProject},    {{11, 11}, ValidCategory},
    {{12, 12}, ValidResource},
};

// The 6 is SUBDETNO's number, the last field before the audit rows.
constexpr auto kFields =
    BatchFieldTable<kLastField>({kDescriptionBase, 6, kLastStored, kFirstComputed}, kPresented, kMaintained, kChecked);
// Fields 32 to 39 do not exist, so the exposed list is made of two runs, 1 to 31 and 40 to 53.
constexpr auto kExposed = FieldsAroundGap<kLastStored, kFirstComputed, kLastField>();

// The document and payment numbers are part of the key, so SUBDETNO counts the job lines within
// one applied document of a detail line.
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5, 6};
constexpr KeyEntry kKeys[] = {{12660, 0, kKey0}};

// The line's shares into the applied document (the roll-up hook moves the
// amounts not yet split the other way).
constexpr RollupPair kRollups[] = {
    {kJobFields.appl_amount, applied_row::PJCSDAMT},
    {kJobFields.discount, applied_row::PJCSDDISC},
};

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// QM0012, the applied document, stands first as the view this record is composed with.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0012"), Sub("QM0046"), Sub("QM0010"), Sub("PM0017"), Sub("PM0021"),
    Sub("PM0022"), Sub("PM0039"), Sub("PM0121"), Sub("PM0023"), Sub("GL0001"),
    Sub("GL0012"), Sub("GL0107"), Sub("QM0003"),
};

}  // namespace

// The computed part is 90 bytes: the 88 shared with the detail plus two for APPLYTYPE.
const ViewDefinition kDefinition{
    {"QMBTPJSD", 662, kStored}, {nullptr, 90, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

const LibraryConstants kConstants{
    "QM0016", "qmbtpjsd", "67A", host::core::Date{20240101}, 12600, 12600, 31, 15, 1047,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

}  // namespace qm::batch::job::sub
