// QM0013 document adjustments: the record of table QMBTAD (362 bytes,
// fields 1 to 26 stored, 40 to 43 computed; 27 to 39 are not defined), its
// key, presentations, subviews and the roll-up pair into the applied
// document. Data only; the behaviour is in the view's other files.
#include <array>

#include "document_adjustment.h"

namespace qm::batch::adjustment {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr std::uint16_t kDescriptionBase = 12400;  // 12401 is BATCHID's

// Each row is name, offset, size, type and decimals, and each offset is the previous offset plus
// size, up to DOCLINE at 359 + 3 = 362. The four AUDT entries take space but no field number:
// SEQNO is field 7 and DISTCODE field 8. The amount check and Put in document_adjustment.cc repeat
// DISTAMOUNT's 10 bytes and 3 decimals as literals, so change them together.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},
    {"DOCNUMBER", 21, 22, FieldType::kText, 0},
    {"PAYNUMBER", 43, 2, FieldType::kInt16, 0},
    {"TRANSTYPE", 45, 22, FieldType::kText, 0},
    {"SEQNO", 67, 6, FieldType::kText, 0},
    {"AUDTDATE", 73, 5, FieldType::kDate, 0},
    {"AUDTTIME", 78, 5, FieldType::kTime, 0},
    {"AUDTUSER", 83, 8, FieldType::kText, 0},
    {"AUDTORG", 91, 6, FieldType::kText, 0},
    {"DISTCODE", 97, 6, FieldType::kText, 0},
    {"DISTAMOUNT", 103, 10, FieldType::kDecimal, 3},
    {"ACCTID", 113, 45, FieldType::kText, 0},
    {"ACCTIDUF", 158, 45, FieldType::kText, 0},
    {"CONTRACT", 203, 16, FieldType::kText, 0},
    {"PROJECT", 219, 16, FieldType::kText, 0},
    {"CATEGORY", 235, 16, FieldType::kText, 0},
    {"RESOURCE", 251, 24, FieldType::kText, 0},
    {"COSTCLASS", 275, 2, FieldType::kInt16, 0},
    {"BILLTYPE", 277, 2, FieldType::kInt16, 0},
    {"ITEMNO", 279, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 295, 10, FieldType::kText, 0},
    {"QUANTITY", 305, 10, FieldType::kDecimal, 3},
    {"COST", 315, 10, FieldType::kDecimal, 3},
    {"DATEBILL", 325, 5, FieldType::kDate, 0},
    {"BILLRATE", 330, 10, FieldType::kDecimal, 3},
    {"BILLCUR", 340, 3, FieldType::kText, 0},
    {"FMTCONTNO", 343, 16, FieldType::kText, 0},
    {"DOCLINE", 359, 3, FieldType::kDecimal, 0},
};

// Offsets start again at 0 because these fields have a buffer of their own, 4 + 4 + 2 + 10 = 20
// bytes. The order is that of field numbers 40 to 43.
constexpr FieldRecord kComputed[] = {
    {"QMBTHDRVH", 0, 4, FieldType::kInt32, 0},
    {"QMBTHDVW", 4, 4, FieldType::kInt32, 0},
    {"SWFROMWEB", 8, 2, FieldType::kBool, 0},
    {"AMTREMAIN", 10, 10, FieldType::kDecimal, 3},
};

// Values and strings are paired by position, so 1 shows 12460 and 6 shows 12465.
constexpr std::int16_t kCostClasses[] = {1, 2, 3, 4, 5, 6};
constexpr std::uint16_t kCostClassStrings[] = {12460, 12461, 12462, 12463, 12464, 12465};
constexpr std::uint16_t kBillTypeStrings[] = {12466, 12467, 12468};
constexpr Presentation kCostClassList{'L', 6, 0, nullptr, kCostClasses, kCostClassStrings};
// Borrows the first three values of kCostClasses, so reordering or changing those would alter the
// bill types as well.
constexpr Presentation kBillTypeList{'L', 3, 0, nullptr, kCostClasses, kBillTypeStrings};
constexpr Presentation kBatchMask = Mask(12000);
constexpr Presentation kEntryMask = Mask(12001);
constexpr Presentation kDocumentMask = Mask(12350);
constexpr Presentation kAccountMask = Mask(12004);
constexpr Presentation kCodeMask = Mask(12450);
constexpr Presentation kJobMask = Mask(12451);
constexpr Presentation kResourceMask = Mask(12452);
constexpr Presentation kUnitMask = Mask(12453);
constexpr Presentation kCurrencyMask = Mask(12454);

// Ranges are inclusive field numbers, not positions in kStored, which run four ahead from DISTCODE
// on: {10, 11} is ACCTID and ACCTIDUF, entries 14 and 15.
constexpr PresentedRange kPresented[] = {
    {{1, 1}, &kBatchMask},     {{2, 2}, &kEntryMask},      {{4, 4}, &kDocumentMask},
    {{8, 8}, &kCodeMask},      {{10, 11}, &kAccountMask},  {{12, 14}, &kJobMask},
    {{15, 15}, &kResourceMask}, {{16, 16}, &kCostClassList}, {{17, 17}, &kBillTypeList},
    {{18, 18}, &kJobMask},     {{19, 19}, &kUnitMask},     {{24, 24}, &kCurrencyMask},
    {{25, 25}, &kJobMask},
};
constexpr FieldRange kMaintained[] = {{40, 43}};
// ValidContract stands for both 12 and 25, so either form of the contract number can be typed.
// Fields such as SEQNO and ACCTIDUF have no entry.
constexpr CheckedRange kChecked[] = {
    {{1, 2}, AcceptAll},         {{4, 4}, AcceptAll},          {{8, 8}, AcceptAll},
    {{18, 19}, AcceptAll},       {{24, 24}, AcceptAll},        {{9, 9}, ValidDistAmount},
    {{10, 10}, ValidAcctId},     {{12, 12}, ValidContract},    {{25, 25}, ValidContract},
    {{13, 13}, ValidProject},    {{14, 14}, ValidCategory},    {{15, 15}, ValidResource},
};

constexpr auto kFields =
    BatchFieldTable<AMTREMAIN>({kDescriptionBase, 7, DOCLINE, kFirstComputed}, kPresented,
                                kMaintained, kChecked);
// The exposed fields are 1 to 26 and 40 to 43, thirty in all.
constexpr auto kExposed = FieldsAroundGap<DOCLINE, kFirstComputed, AMTREMAIN>();

// SEQNO has to stay last: Insert numbers a row with a zero SEQNO through NumberLastSegment, in
// steps of 200. The other six segments tie the row to its document.
constexpr std::int32_t kKey0[] = {BATCHID,  ENTRYNO,   DETAILNO, DOCNUMBER,
                                  PAYNUMBER, TRANSTYPE, SEQNO};
constexpr KeyEntry kKeys[] = {{12455, 0, kKey0}};

// The row's amount into the document's adjustment total.
constexpr RollupPair kRollups[] = {{DISTAMOUNT, applied_row::ADJAMOUNT}};

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The position is the slot number, so the order must match enum Slot in the header: QM0012 is 0
// (kSubDetail), PM0021 is 7 (kContracts), GL0107 is 14 (kGlLedgers). An entry put in the middle
// would shift each later slot to the wrong view.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0012"), Sub("QM0016"), Sub("QM0046"), Sub("QM0010"), Sub("AP0026"),
    Sub("AR0037"), Sub("PM0017"), Sub("PM0021"), Sub("PM0022"), Sub("PM0039"),
    Sub("PM0121"), Sub("PM0023"), Sub("GL0001"), Sub("GL0012"), Sub("GL0107"),
};

}  // namespace

// 362 and 20 are the buffer sizes and must follow the two field tables when a field is added or
// resized. The roll-up pair makes the Rollup hook keep ADJAMOUNT in step: changing a row from 100
// to 120 takes off 100 and adds 120, raising the document's total by 20.
const ViewDefinition kDefinition{
    {"QMBTAD", 362, kStored}, {nullptr, 20, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

const LibraryConstants kConstants{
    "QM0013", "qmbtad", "67A", host::core::Date{20240101}, 12400, 12400, 31, 15, 1046,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

}  // namespace qm::batch::adjustment
