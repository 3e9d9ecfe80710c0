// QM0040 missing cheques (table QMMCHQ): the cheque numbers of a bank's
// range that no transaction carries, written by the transaction header's
// command 4 (which empties the table first) and printed by the missing
// cheques report. A plain single-block table view; its one subview slot,
// the bank, is opened by nothing yet.
#include "QMMCHQ/layout.h"
#include "framework/forms/single_block.h"
#include "framework/perview/perview_validators.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMMCHQ {
namespace {

using namespace framework;

constexpr auto kFields = CodedRecordFields<kLastField>(kStored, kDescriptions, BANKCODE);
constexpr auto kExposed = AllFields<kLastField>();
constexpr SubviewEntry kSubviews[] = {Sub("QM0003")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1040, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = ShortPutHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMMCHQ

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMMCHQ::kLibrary)
