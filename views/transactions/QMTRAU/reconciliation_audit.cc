// QM0060 transaction reconciliation audit (table QMTRAU) and, built with
// QM_HISTORY, QM0061 history reconciliation audit (table QMHSAU): one row
// for each change of a transaction's reconciliation status, keyed by the
// bank, the transaction's UNIQUIFIER and a counter the header keeps in
// NEXTAUDCNT. A row without a bank is refused.
#ifndef QM_HISTORY
#define QM_HISTORY 0
#endif
#if QM_HISTORY
#include "QMHSAU/layout.h"
#define QM_TABLE QMHSAU
#else
#include "QMTRAU/layout.h"
#define QM_TABLE QMTRAU
#endif
#include "framework/perview/perview_validators.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QM_TABLE {
namespace {

using namespace framework;

constexpr auto kFields = CodedRecordFields<kLastField>(kStored, kDescriptions, BANKCODE);
constexpr auto kExposed = AllFields<kLastField>();

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    QM_HISTORY ? 1061 : 1060, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = ShortPutHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QM_TABLE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QM_TABLE::kLibrary)
