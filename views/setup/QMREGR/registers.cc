// QM0043 the cheque and receipt register (table QMREGR): one row per printed
// or entered cheque, receipt or deposit reference. A single-block table view;
// its own behaviour is the defaults of a new record; every value it is given
// is accepted.
#include "framework/session_lines.h"
#include "QMREGR/layout.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::registers {
namespace {

using namespace framework;
using host::core::FieldType;


// Byte layout of the row, with no gaps: REFERENCE starts at 2 and takes 12, so BANKCODE starts at
// 14. The audit fields sit in the middle, at positions 3 to 6, right after the three key fields.
// The last number is 3 for the two decimal amounts and 0 for the rest. A new field in the middle
// would shift the later offsets and also the indexes used in kFields.
constexpr FieldRecord kStored[] = {
    {"REGTYPE", 0, 2, FieldType::kInt16, 0},       {"REFERENCE", 2, 12, FieldType::kText, 0},
    {"BANKCODE", 14, 12, FieldType::kText, 0},     {"AUDTDATE", 26, 5, FieldType::kDate, 0},
    {"AUDTTIME", 31, 5, FieldType::kTime, 0},      {"AUDTUSER", 36, 8, FieldType::kText, 0},
    {"AUDTORG", 44, 6, FieldType::kText, 0},       {"STATUS", 50, 2, FieldType::kInt16, 0},
    {"DATEENTRY", 52, 5, FieldType::kDate, 0},     {"DATEPRINT", 57, 5, FieldType::kDate, 0},
    {"BATCHID", 62, 6, FieldType::kText, 0},       {"ENTRYNO", 68, 5, FieldType::kText, 0},
    {"SRCECURR", 73, 3, FieldType::kText, 0},      {"TEXTDESC", 76, 60, FieldType::kText, 0},
    {"MISCCODE", 136, 12, FieldType::kText, 0},    {"SRCEAMOUNT", 148, 10, FieldType::kDecimal, 3},
    {"BANKAMOUNT", 158, 10, FieldType::kDecimal, 3}, {"BTCHNODEC", 168, 2, FieldType::kInt16, 0},
    {"MISCNODEC", 170, 2, FieldType::kInt16, 0},   {"TAXGROUP", 172, 12, FieldType::kText, 0},
    {"SWPRINTED", 184, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kRegTypes[] = {0, 1, 2};
constexpr std::uint16_t kRegTypeStrings[] = {15160, 15161, 15162};
constexpr std::int16_t kStatuses[] = {0, 1, 2};
// The status strings come before the register type strings in number, although the type is the
// earlier field, so neither set can be worked out from field order. Each is matched to its values
// by position: status 0 shows 15157, type 0 shows 15160.
constexpr std::uint16_t kStatusStrings[] = {15157, 15158, 15159};
constexpr std::int16_t kPrinted[] = {1, 0};
// Follows the order of kPrinted, which begins with 1: value 1 shows 15163 and value 0 shows 15164.
// Sorting one array alone would swap the two texts.
constexpr std::uint16_t kPrintedStrings[] = {15163, 15164};
constexpr Presentation kRegTypeList{'L', 3, 0, nullptr, kRegTypes, kRegTypeStrings};
constexpr Presentation kStatusList{'L', 3, 0, nullptr, kStatuses, kStatusStrings};
constexpr Presentation kPrintedList{'L', 2, 0, nullptr, kPrinted, kPrintedStrings};
constexpr Presentation kBankMask{'M', 0, 15150, nullptr, nullptr, nullptr};
constexpr Presentation kReferenceMask{'M', 0, 15151, nullptr, nullptr, nullptr};
constexpr Presentation kBatchMask{'M', 0, 15152, nullptr, nullptr, nullptr};
constexpr Presentation kEntryMask{'M', 0, 15153, nullptr, nullptr, nullptr};
constexpr Presentation kCurrencyMask{'M', 0, 15154, nullptr, nullptr, nullptr};
constexpr Presentation kMiscMask{'M', 0, 15155, nullptr, nullptr, nullptr};
constexpr Presentation kTaxGroupMask{'M', 0, 15156, nullptr, nullptr, nullptr};

// Takes the public field number and the kStored position separately, as the audit fields have no
// public number. BANKCODE is field 3 at index 2, while STATUS is field 4 at index 7; from there on
// the index is the number plus 3. The text number is 8400 plus `n`, so STATUS gets 8404. Without
// `p` a field has neither list nor mask.
constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(8400 + n), 0, index, nullptr, p, 0, 0};
}

// Position 0 is a filler so that entry 1 is REGTYPE and entry 17 is SWPRINTED, matching layout.h.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMREGR::REGTYPE, 0, &kRegTypeList), Stored(QMREGR::REFERENCE, 1, &kReferenceMask),
    Stored(QMREGR::BANKCODE, 2, &kBankMask),   Stored(QMREGR::STATUS, 7, &kStatusList),
    Stored(QMREGR::DATEENTRY, 8),              Stored(QMREGR::DATEPRINT, 9),
    Stored(QMREGR::BATCHID, 10, &kBatchMask),  Stored(QMREGR::ENTRYNO, 11, &kEntryMask),
    Stored(QMREGR::SRCECURR, 12, &kCurrencyMask), Stored(QMREGR::TEXTDESC, 13),
    Stored(QMREGR::MISCCODE, 14, &kMiscMask),  Stored(QMREGR::SRCEAMOUNT, 15),
    Stored(QMREGR::BANKAMOUNT, 16),            Stored(QMREGR::BTCHNODEC, 17),
    Stored(QMREGR::MISCNODEC, 18),             Stored(QMREGR::TAXGROUP, 19, &kTaxGroupMask),
    Stored(QMREGR::SWPRINTED, 20, &kPrintedList),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// Type, reference and bank together form the only key, in that order, so a reference number alone
// does not identify a row. These are the first 26 bytes of the record.
constexpr std::int32_t kKey0[] = {QMREGR::REGTYPE, QMREGR::REFERENCE, QMREGR::BANKCODE};
constexpr KeyEntry kKeys[] = {{8420, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"BK0001", 0, 0, 0, 0}, {"QM0005", 0, 0, 0, 0}, {"TX0003", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0}};

// 186 is where SWPRINTED ends, 184 plus 2; it has to change along with kStored.
constexpr ViewDefinition kDefinition{
    {"QMREGR", 186, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

// The 8400 here is the same base that Stored() adds field numbers to, so the two must be changed
// together.
constexpr LibraryConstants kConstants{
    "QM0043", "qmregr", "67A", host::core::Date{20240101}, 8400, 8400, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Fills a new record only; the key fields, STATUS, the currency and both amounts are not touched
// here. Both dates start as the session date, so DATEPRINT holds a date even while SWPRINTED is 0,
// and only SWPRINTED tells whether the row was printed.
Status RecordDefaults(Instance& in) {
  framework::SetFieldSessionDate(in, QMREGR::DATEENTRY);
  framework::SetFieldSessionDate(in, QMREGR::DATEPRINT);
  framework::SetFieldText(in, QMREGR::BATCHID, "000001");
  framework::SetFieldText(in, QMREGR::ENTRYNO, "00001");
  // A fixed start of 2 decimals, not looked up from a currency, as SRCECURR has not been set at
  // this point.
  framework::SetFieldInt16(in, QMREGR::BTCHNODEC, 2);
  framework::SetFieldInt16(in, QMREGR::MISCNODEC, 2);
  framework::SetFieldInt16(in, QMREGR::SWPRINTED, 0);  // the list's first value is 1
  return 0;
}

const Hooks kHooks = SingleBlockHooks(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::registers

// Placed outside the namespaces, so the full name is needed; the unnamed namespace adds nothing to
// that name but keeps kLibrary visible to this file alone.
QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::registers::kLibrary)
