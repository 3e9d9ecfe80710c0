// QM0028 posting-journal header (table QMPJHD): one row per entry a posting
// run posted, keyed by the run's posting sequence and the entry's number in
// it, with its details (QM0029) and optional fields (QM0518) composed under
// it. The details' amounts and their count roll up into it.
#include "QMPJHD/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/card_number.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMPJHD {
namespace {

using namespace framework;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

// Details and optional fields first (composed children).
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0029"), Sub("QM0518"), Sub("QM0003"), Sub("QM0005"), Sub("QM0009"),
    Sub("QM0010"), Sub("TX0003"), Sub("AP0015"), Sub("AR0024"),
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    32, {1, 1, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::string_view kRateBlocks[] = {"BK2GL", "BT2GL", "MS2GL"};

Status RecordDefaults(Instance& in) {
  FillAllDates(in, TodayOf(in));
  SetFieldText(in, BATCHID, "000001");
  SetFieldText(in, PERIOD, "01");
  FillRateBlocks(in, kRateBlocks, false);
  return 0;
}

// The card number, sealed (card_number.h): the journal's own.
constexpr CardField kCard{CardTable::kJournal, CCNUMBER, {POSTSEQ, POSTENTRY, 0}};

const Hooks kHooks = SealedCardHooks<kCard>(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMPJHD

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMPJHD::kLibrary)
