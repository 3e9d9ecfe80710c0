// QM0041 posting errors (table QMPERR): one row for each entry that posting
// refused, written by the posting view and printed by the posting-error
// report. A single-block table view: its own behaviour is the defaults of a
// new record; every value it is given is accepted.
#include "QMPERR/layout.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::posting_errors {
namespace {

using namespace framework;
using host::core::FieldType;


// Byte layout of the row as name, offset, size, type. Each offset is the previous offset plus its
// size: ERRDESC starts at 75 and takes 250, so DATEPRINT starts at 325. Changing one size moves
// every later offset and the total in kDefinition. Positions in this array matter too, because
// kFields refers to them by index.
constexpr FieldRecord kStored[] = {
    {"POSTSEQ", 0, 4, FieldType::kInt32, 0},      {"POSTENTRY", 4, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 8, 5, FieldType::kDate, 0},      {"AUDTTIME", 13, 5, FieldType::kTime, 0},
    {"AUDTUSER", 18, 8, FieldType::kText, 0},     {"AUDTORG", 26, 6, FieldType::kText, 0},
    {"BATCHID", 32, 6, FieldType::kText, 0},      {"ENTRYNO", 38, 5, FieldType::kText, 0},
    {"DETAILNO", 43, 10, FieldType::kText, 0},    {"NEWBATCHID", 53, 6, FieldType::kText, 0},
    {"ERRORNO", 59, 2, FieldType::kInt16, 0},     {"BANKCODE", 61, 12, FieldType::kText, 0},
    {"BATCHTYPE", 73, 2, FieldType::kInt16, 0},   {"ERRDESC", 75, 250, FieldType::kText, 0},
    {"DATEPRINT", 325, 5, FieldType::kDate, 0},   {"SWPRINTED", 330, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kBatchTypes[] = {0, 1, 2};
// Paired by position with kBatchTypes: value 0 shows string 14905, value 2 shows 14907. The count
// 3 in kBatchTypeList must match both arrays.
constexpr std::uint16_t kBatchTypeStrings[] = {14905, 14906, 14907};
constexpr std::int16_t kPrinted[] = {1, 0};
constexpr std::uint16_t kPrintedStrings[] = {14908, 14909};
constexpr Presentation kBatchTypeList{'L', 3, 0, nullptr, kBatchTypes, kBatchTypeStrings};
constexpr Presentation kPrintedList{'L', 2, 0, nullptr, kPrinted, kPrintedStrings};
constexpr Presentation kBatchMask{'M', 0, 14900, nullptr, nullptr, nullptr};
constexpr Presentation kEntryMask{'M', 0, 14901, nullptr, nullptr, nullptr};
constexpr Presentation kNewBatchMask{'M', 0, 14903, nullptr, nullptr, nullptr};
constexpr Presentation kBankMask{'M', 0, 14904, nullptr, nullptr, nullptr};

// Joins the two numberings: `n` is the field number callers use, `index` the position in kStored.
// They part after the audit fields, so BATCHID is field 3 but index 6. The text number follows
// `n`, giving 8103 for BATCHID.
constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(8100 + n), 0, index, nullptr, p, 0, 0};
}

// The placeholder at position 0 makes each entry's position equal its field number, so entries
// must stay in the order of the numbers in layout.h.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMPERR::POSTSEQ, 0),         Stored(QMPERR::POSTENTRY, 1),
    Stored(QMPERR::BATCHID, 6, &kBatchMask), Stored(QMPERR::ENTRYNO, 7, &kEntryMask),
    Stored(QMPERR::DETAILNO, 8),        Stored(QMPERR::NEWBATCHID, 9, &kNewBatchMask),
    Stored(QMPERR::ERRORNO, 10),        Stored(QMPERR::BANKCODE, 11, &kBankMask),
    Stored(QMPERR::BATCHTYPE, 12, &kBatchTypeList), Stored(QMPERR::ERRDESC, 13),
    Stored(QMPERR::DATEPRINT, 14),      Stored(QMPERR::SWPRINTED, 15, &kPrintedList),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Keys are made of field numbers, not kStored indexes. Both keys hold the same two fields in
// opposite order, one leading with the posting sequence, the other with the entry.
constexpr std::int32_t kKey0[] = {QMPERR::POSTSEQ, QMPERR::POSTENTRY};
constexpr std::int32_t kKey1[] = {QMPERR::POSTENTRY, QMPERR::POSTSEQ};
constexpr KeyEntry kKeys[] = {{8120, 0, kKey0}, {8121, 0, kKey1}};
constexpr SubviewEntry kSubviews[] = {{"QM0003", 0, 0, 0, 0}};

// The length 332 is the end of the last stored field, SWPRINTED at 330 plus 2 bytes.
constexpr ViewDefinition kDefinition{
    {"QMPERR", 332, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0041", "qmperr", "67A", host::core::Date{20240101}, 8100, 8100, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Each text fills its field's full width, zeros included: six characters for BATCHID, ten for
// DETAILNO. The key fields POSTSEQ and POSTENTRY get no default here.
Status RecordDefaults(Instance& in) {
  framework::SetFieldText(in, QMPERR::BATCHID, "000001");
  framework::SetFieldText(in, QMPERR::ENTRYNO, "00001");
  framework::SetFieldText(in, QMPERR::DETAILNO, "0000000200");
  framework::SetFieldText(in, QMPERR::NEWBATCHID, "000001");
  framework::SetFieldInt16(in, QMPERR::SWPRINTED, 0);  // the list's first value is 1
  return 0;
}

// Stays above kLibrary, which is built from it, since objects in one file are initialised from top
// to bottom.
const Hooks kHooks = SingleBlockHooks(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::posting_errors

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::posting_errors::kLibrary)
