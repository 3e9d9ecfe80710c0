// QM0044 reversal register (table QMRVSE): one row per reversed bank
// transaction with its amounts, the reversal date and reason, who reversed
// it and whether it was printed and recorded in Bank Services. A plain data
// view; a new record is dated today (DATE and DATERVSE) with zero amounts.
#include "QMRVSE/layout.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMRVSE {
namespace {

using namespace framework;

constexpr auto kFields = CodedRecordFields<kLastField>(kStored, kDescriptions, BANKCODE);
constexpr auto kExposed = AllFields<kLastField>();
constexpr SubviewEntry kSubviews[] = {Sub("QM0003")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Blanking leaves texts blank and numbers zero; the dates are today's.
Status RecordDefaults(Instance& in) {
  FillSessionDate(in, DATE);
  FillSessionDate(in, DATERVSE);
  return 0;
}

Hooks MakeHooks() {
  Hooks h = ShortPutHooks();
  h.record_init = RecordDefaults;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMRVSE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMRVSE::kLibrary)
