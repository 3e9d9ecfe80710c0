// QM0053 retrieval audit (table QMRTRV): the documents retrieval could not
// bring in, keyed by bank, a number retrieval gives each row, the date of
// the retrieval and the row type. A row without a bank is refused.
#include "QMRTRV/layout.h"
#include "framework/forms/single_block.h"
#include "framework/perview/perview_validators.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMRTRV {
namespace {

using namespace framework;

constexpr auto kFields = CodedRecordFields<kLastField>(kStored, kDescriptions, BANKCODE);
constexpr auto kExposed = AllFields<kLastField>();

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1024, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = ShortPutHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMRTRV

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMRTRV::kLibrary)
