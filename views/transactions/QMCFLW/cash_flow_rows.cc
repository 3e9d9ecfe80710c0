// QM0037 cash-flow table (QMCFLW): the rows of the last cash-flow
// projection, written by QM0056's compute and read by the cash-flow report.
// A plain single-block table view; a new record is an opening-balance row
// (RECORDTYPE 0) with every amount and budget switch 0, which the blank
// record already is. Its four subview slots (G/L accounts, account
// currencies, account ledgers, the cash book's accounts) are opened by
// nothing yet.
#include "QMCFLW/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMCFLW {
namespace {

using namespace framework;

constexpr auto kFields = RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();
constexpr SubviewEntry kSubviews[] = {Sub("GL0001"), Sub("GL0012"), Sub("GL0107"),
                                      Sub("QM0046")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1040, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = ShortPutHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMCFLW

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMCFLW::kLibrary)
