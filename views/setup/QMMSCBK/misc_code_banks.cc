// QM0008 the bank accounts of a miscellaneous code (table QMMSCBK): the
// payee's bank name and account number, numbered by LINENO within the code,
// one of them the payee's default.
//
// An Insert numbers the row itself: LINENO becomes the lowest number from 1
// upward that no row of the code holds, so the number of a deleted row is
// given again. The rows this instance holds until its Post count as the
// code's rows. Opened in mode 1 or 6 (loading rows as they are) the view
// keeps the number it was given.
#include <cstdint>
#include <vector>

#include "QMMSCBK/layout.h"
#include "host/core/bytes.h"
#include "views/setup/shared/setup_view.h"
#include "framework/slots.h"

namespace qm::setup::misc_code_banks {
namespace {

using namespace framework;
using host::core::FieldType;


// Subview slots: the codes, and this view again for the code's other rows.
enum Slot : int { kQM0005, kQM0008 };

constexpr FieldRecord kStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0},  {"LINENO", 12, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 14, 5, FieldType::kDate, 0},  {"AUDTTIME", 19, 5, FieldType::kTime, 0},
    {"AUDTUSER", 24, 8, FieldType::kText, 0},  {"AUDTORG", 32, 6, FieldType::kText, 0},
    {"BANKNAME", 38, 50, FieldType::kText, 0}, {"ACCTBANK", 88, 30, FieldType::kText, 0},
    {"SWDFBANK", 118, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kDefault[] = {1, 0};
constexpr std::uint16_t kDefaultStrings[] = {11401, 11402};
constexpr Presentation kDefaultList{'L', 2, 0, nullptr, kDefault, kDefaultStrings};
constexpr Presentation kCodeMask{'M', 0, 11400, nullptr, nullptr, nullptr};

constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(2850 + n), 0, index, nullptr, p, 0, 0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0}, Stored(QMMSCBK::MISCCODE, 0, &kCodeMask),
    Stored(QMMSCBK::LINENO, 1),         Stored(QMMSCBK::BANKNAME, 6),
    Stored(QMMSCBK::ACCTBANK, 7),       Stored(QMMSCBK::SWDFBANK, 8, &kDefaultList),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5};
constexpr std::int32_t kKey0[] = {QMMSCBK::MISCCODE, QMMSCBK::LINENO};
constexpr KeyEntry kKeys[] = {{2860, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0005", 0, 0, 0, 0}, {"QM0008", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMMSCBK", 120, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0008", "qmmscbk", "67A", host::core::Date{20240101}, 2850, 2850, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The lowest line number from 1 upward that no row of the code visible to
// this instance holds (its pending rows included, a pending delete freeing
// its number); 0 when the rows cannot be read or every number is taken.
std::int16_t FreeLineNumber(Instance& in) {
  std::vector<std::uint8_t> probe = RecordImageOf(in);
  const FieldRecord& line = kStored[1];
  for (std::int16_t n = 1; n > 0; ++n) {
    host::core::StoreAt(n, probe.data() + line.offset);
    bool taken = false;
    if (IsError(KeyVisible(in, probe.data(), &taken))) return 0;
    if (!taken) return n;
  }
  return 0;
}

Status Insert(Instance& in) {
  if (!in.InMode(framework::kModeValuesAsGiven) && !in.InMode(framework::kModeNoChecks)) {
    if (const std::int16_t n = FreeLineNumber(in); n > 0)
      framework::SetFieldInt16(in, QMMSCBK::LINENO, n);
  }
  return VwInsert(in);
}

Status RecordDefaults(Instance& in) {
  framework::SetFieldInt16(in, QMMSCBK::LINENO, 1);
  return 0;
}

Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(RecordDefaults);
  h.insert = Insert;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::misc_code_banks

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::misc_code_banks::kLibrary)
