// QM0018 transaction header (table QMTRHD): one row per posted bank
// transaction (receipt, payment, deposit, transfer leg, reversal), written by
// posting and kept until clearing moves it to history. Its details (QM0019)
// and optional fields (QM0514) are composed under it; the details' amounts
// and their count roll up into it.
#include "QMTRHD/transaction_header.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/card_number.h"
#include "views/transactions/shared/record_view.h"
#include "framework/slots.h"

namespace qm::transactions::QMTRHD {
namespace {

using namespace framework;

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, kComputed, kDescriptions);
  f[STATUS].validate = ValidStatus;
  f[RECONAMNT].validate = ValidReconciledAmount;
  f[RECONCILED].validate = ValidReconciled;
  f[SWTRLOCKED].validate = ValidLocked;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

// Slot numbers are the subviews' places here: details and optional fields
// first (composed), then what the reconciliation commands read and write.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0019"), Sub("QM0514"), Sub("QM0003"), Sub("QM0005"), Sub("QM0067"), Sub("QM0006"),
    Sub("TX0003"), Sub("AP0015"), Sub("AR0024"), Sub("QM0094"), Sub("QM0018"), Sub("QM0040"),
    Sub("QM0023"), Sub("QM0057"), Sub("QM0042"), Sub("QM0060"), Sub("CS0120"),
};

constexpr ViewDefinition kDefinition{
    {"QMTRHD", kLength, kStored}, {nullptr, kComputedLength, kComputed}, kFields, kExposed, kKeys,
    kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmtrhd", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    32, {1, 1, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::string_view kRateBlocks[] = {"BK2GL", "BT2GL", "MS2GL"};

Status RecordDefaults(Instance& in) {
  FillAllDates(in, FillSessionDate);
  SetFieldInt32(in, UNIQUIFIER, 1);
  SetFieldInt32(in, PLINUNIQ, 1);
  SetFieldText(in, PERIOD, "01");
  SetFieldText(in, PDRECON, "01");
  SetFieldText(in, BATCHID, "000001");
  SetFieldText(in, ENTRYNO, "00001");
  FillRateBlocks(in, kRateBlocks);
  // The fourth rate, the tax reporting currency's, has no date-match method.
  SetFieldText(in, RATETYPERC, "SP");
  SetFieldDecimal(in, RATERC, host::core::Decimal(1, 0));
  SetFieldInt16(in, RATEOPRC, 1);
  SetFieldInt16(in, BTCHNODEC, 2);
  SetFieldInt16(in, MISCNODEC, 2);
  for (std::int32_t f = TAXCLASS1; f <= TAXCLASS5; ++f) SetFieldInt16(in, f, 1);
  SetFieldInt16(in, CLASSTYPE, 2);
  return 0;
}

// The card number is kept with history's (card_number.h).
constexpr CardField kCard{CardTable::kTransactions, CCNUMBER, {BANKCODE, REFERENCE, UNIQUIFIER}};

Status Loaded(Instance& in) {
  RevealCard(in, kCard);
  return RowLoaded(in);
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  return CommandAfterPut(in, field);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = OpenRights;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = Loaded;
  h.field_changed = FieldChanged;
  h.process = Process;
  h.insert = SealedInsert<kCard>;
  h.update = AuditedUpdate;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace

Status WriteRow(Instance& in) { return SealedUpdate<kCard>(in); }

}  // namespace qm::transactions::QMTRHD

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMTRHD::kLibrary)
