// QM0023 history header (table QMHSHD): a transaction header that clearing
// moved out of the open transactions, with its details (QM0024) and
// optional fields (QM0516) composed under it. History is written by
// clearing only; a row names a bank the bank view can read.
#include "QMHSHD/layout.h"
#include "framework/compose/compose_routines.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/view_library.h"
#include "host/core/text.h"
#include "views/transactions/shared/card_number.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMHSHD {
namespace {

using namespace framework;

constexpr int kBankSlot = 2;
constexpr std::int32_t kBankMissing = 37320;

// The bank must be one the bank view reads for this user (a missing bank
// and one bank security refuses alike); the checks-off modes take any.
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 1;
  const std::string code = host::core::TextGet(value, FieldOf(in.def(), field).size);
  const Status s = SubviewKeyRead(in, kBankSlot, code);
  if (s == 0 || s == host::status::kWarning) return 1;
  ErrPost(in, kBankMissing, MessageArg::Text(code));
  PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue);
  return 0;
}

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, {}, kDescriptions);
  f[BANKCODE].validate = ValidBank;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

// Details and optional fields first (composed); the bank in slot 2.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0024"), Sub("QM0516"), Sub("QM0003"), Sub("QM0005"), Sub("QM0067"),
    Sub("QM0006"), Sub("TX0003"), Sub("AP0015"), Sub("AR0024"), Sub("QM0061"),
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    32, {1, 1, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::string_view kRateBlocks[] = {"BK2GL", "BT2GL", "MS2GL"};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, UNIQUIFIER, 1);
  FillAllDates(in, TodayOf(in));
  SetFieldText(in, PERIOD, "01");
  SetFieldText(in, PDRECON, "01");
  SetFieldText(in, BATCHID, "000001");
  SetFieldText(in, ENTRYNO, "000001");
  FillRateBlocks(in, kRateBlocks);
  return 0;
}

// The card number, sealed (card_number.h): kept with the open transaction's.
constexpr CardField kCard{CardTable::kTransactions, CCNUMBER, {BANKCODE, REFERENCE, UNIQUIFIER}};

const Hooks kHooks = SealedCardHooks<kCard>(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMHSHD

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMHSHD::kLibrary)
