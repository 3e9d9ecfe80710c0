// QM0095 posting (process view QMPOST, no stored rows): the record of
// parameters and results the screens put before Process, whose POSTTYPE
// selects the posting run, the cheque commands, the reference checks or the
// re-creation of an EFT file. Everything Process does is the posting engine
// (views/posting/engine); this file is the record and the hooks.
#include "framework/forms/process_form.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "views/posting/engine/posting.h"
#include "framework/slots.h"

namespace qm::posting {
namespace {

using namespace framework;
using host::core::FieldType;

// Describes the QMPOST record to the framework and wires the view's hooks to the posting engine.
// The stored layout, the presentation lists and the field table are constants that kDefinition
// ties together with the engine's subviews; kLibrary joins them to the constants and hooks, and
// the macro at the end exports the view from it. At run time a put goes through Put, which may go
// on to fill the batch range, and Process goes straight to the engine's Dispatch, which works from
// the values put before.
constexpr FieldType kText = FieldType::kText, kDate = FieldType::kDate,
                    kInt16 = FieldType::kInt16, kInt32 = FieldType::kInt32,
                    kBool = FieldType::kBool;

// Each entry gives name, offset, length and type, and starts where the one before ends: DATEFROM
// at 36 with 5 bytes is followed by DATETO at 41. Nothing is padded, so GLSEQUENCE, a 4-byte
// number, sits at the odd offset 51 and must not be read through a plain integer pointer.
constexpr FieldRecord kStored[] = {
    {"BANKCODEFR", 0, 12, kText, 0},    {"BANKCODETO", 12, 12, kText, 0},
    {"BATCHIDFR", 24, 6, kText, 0},     {"BATCHIDTO", 30, 6, kText, 0},
    {"DATEFROM", 36, 5, kDate, 0},      {"DATETO", 41, 5, kDate, 0},
    {"ENTRYNO", 46, 5, kText, 0},       {"GLSEQUENCE", 51, 4, kInt32, 0},
    {"POSTRANGE", 55, 2, kInt16, 0},    {"POSTTYPE", 57, 2, kInt16, 0},
    {"SWERRBTCH", 59, 2, kInt16, 0},    {"SWGETRANGE", 61, 2, kInt16, 0},
    {"CHKSTATUS", 63, 2, kInt16, 0},    {"CHKNOLINES", 65, 4, kInt32, 0},
    {"CHKSTARTNO", 69, 12, kText, 0},   {"SWRECON", 81, 2, kInt16, 0},
    {"SWCONSOL", 83, 2, kBool, 0},      {"SWEFTADV", 85, 2, kBool, 0},
    {"CHKSOURCE", 87, 4, kText, 0},     {"CHKSTYLE", 91, 2, kInt16, 0},
    {"CHKLINES", 93, 2, kInt16, 0},     {"CHKENDNO", 95, 4, kInt32, 0},
    {"CHKLASTVAL", 99, 4, kInt32, 0},   {"UNIQUIFIER", 103, 2, kInt16, 0},
    {"CHKPREFIX", 105, 4, kText, 0},    {"SWPOSTDUP", 109, 2, kBool, 0},
    {"SWREVBATCH", 111, 2, kBool, 0},   {"REVREASON", 113, 60, kText, 0},
    {"GLBATCHID", 173, 6, kText, 0},    {"SWUPDTBANK", 179, 2, kBool, 0},
    {"SWCHKREF", 181, 2, kBool, 0},     {"SWUNPOSTED", 183, 2, kBool, 0},
    {"SWLOCKTR", 185, 2, kBool, 0},     {"SWADJBATCH", 187, 2, kBool, 0},
    {"EFTWEBURL", 189, 250, kText, 0},  {"EFTXPTFILE", 439, 26, kText, 0},
    {"EFTXPTPATH", 465, 250, kText, 0}, {"SWFROMWEB", 715, 2, kBool, 0},
};
// The end of the last field: SWFROMWEB at 715 plus its 2 bytes. It has to grow with the table
// above.
constexpr std::uint16_t kRecordLength = 717;

// Value lists and masks offered for presentation (application strings).
constexpr std::int16_t kRanges[] = {0, 1, 2};
constexpr std::uint16_t kRangeStrings[] = {16406, 16407, 16419};
constexpr std::int16_t kTypes[] = {0, 1, 2, 3, 4};
// Strings pair with kTypes by position and are not in ascending order: value 2 shows 16415 and
// value 3 shows 16414. Sorting them would mislabel the posting types.
constexpr std::uint16_t kTypeStrings[] = {16408, 16409, 16415, 16414, 16420};
constexpr std::int16_t kNoYes[] = {0, 1};
constexpr std::uint16_t kErrorBatchStrings[] = {16410, 16411};
constexpr std::uint16_t kGetRangeStrings[] = {16412, 16413};
constexpr std::int16_t kStatuses[] = {0, 1, 2};
constexpr std::uint16_t kStatusStrings[] = {16416, 16417, 16418};
// The second member repeats the length of the two arrays, here 3, and has to change with them.
constexpr Presentation kRangeList{'L', 3, 0, nullptr, kRanges, kRangeStrings};
constexpr Presentation kTypeList{'L', 5, 0, nullptr, kTypes, kTypeStrings};
constexpr Presentation kErrorBatchList{'L', 2, 0, nullptr, kNoYes, kErrorBatchStrings};
constexpr Presentation kGetRangeList{'L', 2, 0, nullptr, kNoYes, kGetRangeStrings};
constexpr Presentation kStatusList{'L', 3, 0, nullptr, kStatuses, kStatusStrings};
constexpr Presentation kBankFromMask{'M', 0, 16402, nullptr, nullptr, nullptr};
constexpr Presentation kBankToMask{'M', 0, 16403, nullptr, nullptr, nullptr};
constexpr Presentation kBatchFromMask{'M', 0, 16404, nullptr, nullptr, nullptr};
constexpr Presentation kBatchToMask{'M', 0, 16405, nullptr, nullptr, nullptr};

constexpr std::uint16_t kDescriptionBase = 10200;  // the view's name; 10201 is BANKCODEFR's
constexpr FieldEntry F(std::int32_t n, const Presentation* p = nullptr,
                       Validator check = nullptr) {
  // Field numbers count from 1 and kStored from 0, hence n - 1: POSTTYPE, number 10, gets
  // description 10210 and stored index 9.
  return {static_cast<std::uint16_t>(kDescriptionBase + n), 0, n - 1, check, p, 0, 0};
}
// The first entry is a filler for number 0, so that a field's number is also its index here. The
// entries must therefore stay in number order.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    F(kBankCodeFr, &kBankFromMask, ValidBankCode),
    F(kBankCodeTo, &kBankToMask, ValidBankCode),
    F(kBatchIdFr, &kBatchFromMask), F(kBatchIdTo, &kBatchToMask),
    F(kDateFrom), F(kDateTo), F(kEntryNo), F(kGlSequence),
    F(kPostRange, &kRangeList), F(kPostType, &kTypeList), F(kSwErrBtch, &kErrorBatchList),
    F(kSwGetRange, &kGetRangeList), F(kChkStatus, &kStatusList),
    F(kChkNoLines), F(kChkStartNo), F(kSwRecon), F(kSwConsol), F(kSwEftAdv), F(kChkSource),
    F(kChkStyle), F(kChkLines), F(kChkEndNo), F(kChkLastVal), F(kUniquifier), F(kChkPrefix),
    F(kSwPostDup), F(kSwRevBatch), F(kRevReason), F(kGlBatchId), F(kSwUpdtBank), F(kSwChkRef),
    F(kSwUnposted), F(kSwLockTr), F(kSwAdjBatch), F(kEftWebUrl), F(kEftXptFile),
    F(kEftXptPath), F(kSwFromWeb),
};
// Fills the list with 1 to kFieldCount at compile time, so the view exposes its fields in number
// order.
constexpr auto kExposed = [] {
  std::array<std::int32_t, kFieldCount> e{};
  for (int n = 0; n < kFieldCount; ++n) e[n] = n + 1;
  return e;
}();

const ViewDefinition kDefinition{{"QMPOST", kRecordLength, kStored}, {nullptr, 0, {}}, kFields,
                                 kExposed, {}, PostingSubviews(), {}, {}};

constexpr LibraryConstants kConstants{
    "QM0095", "qmpost", "67A", host::core::Date{20240101}, kDescriptionBase, kDescriptionBase,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A put of SWGETRANGE fills the range of ready batches, whatever its value.
Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  // The value is stored first, so a refused put fills nothing. For SWGETRANGE the caller then gets
  // the status of the fill instead of the put's.
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || field != kSwGetRange) return s;
  return FillReadyRange(in);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.get = ProcessGet;
  // This view's own Put stands here, and it calls VwPut itself; hooking VwPut directly would lose
  // the range fill.
  h.put = Put;
  h.process = Dispatch;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::posting

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::posting::kLibrary, qm::framework::kProcessForm)
