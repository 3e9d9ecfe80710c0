// QM0015 job-cost detail: the record of table QMBTPJDT (738 bytes, fields
// 1 to 46 stored, 47 to 59 computed), its key, presentations and subviews,
// and the roll-up pairs into the detail line. Data only; the behaviour is
// in job_detail.cc.
#include <array>

#include "job_detail.h"

namespace qm::batch::job::line {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr std::uint16_t kDescriptionBase = 12500;  // 12501 is BATCHID's

// Each row gives name, offset, length, type and decimals. The rows leave no gaps: every offset is
// the one before plus its length, and the last, 736 + 2, gives the 738 bytes stated in
// kDefinition. A new field shifts all later offsets. The four AUDT rows have no field numbers, so
// 50 rows make 46 fields.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},
    {"SUBDETNO", 21, 6, FieldType::kText, 0},
    {"AUDTDATE", 27, 5, FieldType::kDate, 0},
    {"AUDTTIME", 32, 5, FieldType::kTime, 0},
    {"AUDTUSER", 37, 8, FieldType::kText, 0},
    {"AUDTORG", 45, 6, FieldType::kText, 0},
    {"APPLAMOUNT", 51, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 61, 10, FieldType::kDecimal, 3},
    {"CONTRACT", 71, 16, FieldType::kText, 0},
    {"PROJECT", 87, 16, FieldType::kText, 0},
    {"CATEGORY", 103, 16, FieldType::kText, 0},
    {"RESOURCE", 119, 24, FieldType::kText, 0},
    {"CHARGECODE", 143, 16, FieldType::kText, 0},
    {"TOTAMOUNT", 159, 10, FieldType::kDecimal, 3},
    {"TOTDISC", 169, 10, FieldType::kDecimal, 3},
    {"TYPE", 179, 2, FieldType::kInt16, 0},
    {"QUANTITY", 181, 10, FieldType::kDecimal, 3},
    {"ITEMNO", 191, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 207, 10, FieldType::kText, 0},
    {"UNITCOST", 217, 10, FieldType::kDecimal, 6},
    {"EXTCOST", 227, 10, FieldType::kDecimal, 3},
    {"TOTCOST", 237, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 247, 250, FieldType::kText, 0},
    {"TRACCTID", 497, 45, FieldType::kText, 0},
    {"WPACCTID", 542, 45, FieldType::kText, 0},
    {"BILLTYPE", 587, 2, FieldType::kInt16, 0},
    {"BILLRATE", 589, 10, FieldType::kDecimal, 3},
    {"BILLAMT", 599, 10, FieldType::kDecimal, 3},
    {"FMTCONTNO", 609, 16, FieldType::kText, 0},
    {"DOCLINE", 625, 3, FieldType::kDecimal, 0},
    {"BILLAMTHM", 628, 10, FieldType::kDecimal, 3},
    {"EXTCOSTHM", 638, 10, FieldType::kDecimal, 3},
    {"TOTCOSTHM", 648, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 658, 12, FieldType::kText, 0},
    {"TAXAUTH2", 670, 12, FieldType::kText, 0},
    {"TAXAUTH3", 682, 12, FieldType::kText, 0},
    {"TAXAUTH4", 694, 12, FieldType::kText, 0},
    {"TAXAUTH5", 706, 12, FieldType::kText, 0},
    {"TAXCLASS1", 718, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 720, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 722, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 724, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 726, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 728, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 730, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 732, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 734, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 736, 2, FieldType::kInt16, 0},
};

// Field 24 is BILLTYPE, the only one shown through a list.
constexpr PresentedRange kPresented[] = {{{24, 24}, &kBillTypeList}};
// Covers all the computed fields, CTUNIQ to SWLOCKGRID.
constexpr FieldRange kMaintained[] = {{47, 59}};
// The ranges are plain field numbers and must follow layout.h if it is renumbered. The contract is
// checked on 27, FMTCONTNO, and not on 7, CONTRACT. Fields 22 and 23, the two accounts, share one
// check.
constexpr CheckedRange kChecked[] = {
    {{1, 2}, AcceptAll},       {{27, 27}, ValidContract},  {{8, 8}, ValidProject},
    {{9, 9}, ValidCategory},   {{10, 10}, ValidResource},  {{11, 11}, ValidChargeCode},
    {{22, 23}, ValidJobAccount},
};

// The 4 is the number of SUBDETNO, the last field before the audit rows; after it, field numbers
// and row positions part.
constexpr auto kFields =
    BatchFieldTable<kLastField>({kDescriptionBase, 4, kLastStored, kFirstComputed}, kPresented,
                                kMaintained, kChecked);
// The numbers run from 1 to 59 without a hole, so one plain range exposes them all.
constexpr auto kExposed = FieldsOneTo<kLastField>();

// Batch, entry, detail line, then SUBDETNO. As SUBDETNO comes last, Insert numbers the job lines
// within one detail line.
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr KeyEntry kKeys[] = {{12560, 0, kKey0}};

// The line's cost, billing and quantity into the detail line (the roll-up
// hook moves the line's unapplied amount against the cost).
constexpr RollupPair kRollups[] = {
    {kJobFields.ext_cost, detail::PJCCOST},
    {kJobFields.bill_amt, detail::PJCAMT},
    {kJobFields.quantity, detail::PJCDISC},
};

// Only the view's id is given; the other members of the entry are zero.
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// QM0011 is the detail line the record is composed with and QM0010 the entry header. Apart from
// the first entry, this is the same list as for the sub-details.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0011"), Sub("QM0046"), Sub("QM0010"), Sub("PM0017"), Sub("PM0021"),
    Sub("PM0022"), Sub("PM0039"), Sub("PM0121"), Sub("PM0023"), Sub("GL0001"),
    Sub("GL0012"), Sub("GL0107"), Sub("QM0003"),
};

}  // namespace

// The first part is the stored record with its table name and length, the second the computed
// fields, which have no table and take 88 bytes. Changing the rows of kStored means changing 738
// here.
const ViewDefinition kDefinition{
    {"QMBTPJDT", 738, kStored}, {nullptr, 88, kJobComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

// The id and the 12500 repeat kRotoId of layout.h and kDescriptionBase above, so they have to be
// changed together.
const LibraryConstants kConstants{
    "QM0015", "qmbtpjdt", "67A", host::core::Date{20240101}, 12500, 12500, 31, 15, 1048,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

}  // namespace qm::batch::job::line
