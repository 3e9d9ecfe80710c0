// QM0024 history detail (table QMHSDT): the lines of a history header
// (QM0023), composed under it, with their applied documents (QM0025),
// job-cost lines (QM0027) and optional fields (QM0515) below them.
//
// A put of a line's G/L account after clearing (outside the modes that
// switch validation off, which clearing and the system writers use) marks
// the line with TAXTYPE 99: its tax no longer follows from the account it
// was posted to.
#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMHSDT {
namespace {

using namespace framework;
namespace header = transactions::QMHSHD;

constexpr std::int32_t kGuardedField = ACCTID;
constexpr std::int16_t kChangedByHand = 99;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {
    Sub("QM0023"), Sub("QM0025"), Sub("QM0027"), Sub("QM0515"), Sub("QM0003"), Sub("QM0004"),
    Sub("QM0005"), Sub("QM0046"), Sub("GL0001"), Sub("TX0003"), Sub("AP0015"), Sub("AR0024"),
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1024, {kSlotParent, 1, 1, 1, kSlotNone}};

constexpr KeyCopy kFromHeader[] = {
    {BANKCODE, header::BANKCODE}, {REFERENCE, header::REFERENCE}, {UNIQUIFIER, header::UNIQUIFIER}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, UNIQUIFIER, 1);
  SetFieldText(in, DETAILNO, "0000000000");
  SetFieldText(in, TAXCODE, "01");
  FillToday(in, DATERVSE);
  const Status s = TakeParentKey(in, kFromHeader);
  if (IsError(s) || !GenerateRequested(in)) return s;
  return NextLastSegment(in);
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == kGuardedField && !in.InMode(kModeNoValidation) && !in.InMode(kModeNoChecks))
    SetFieldInt16(in, TAXTYPE, kChangedByHand);
  return 0;
}

// The cascade to the applied documents cancels what is pending below the
// row; a slot not opened yet holds nothing to cancel, and opening it would
// count as a composed child and refuse the next new line.
Status RowLoaded(Instance& in) {
  constexpr int kCascadeSlot = 1;
  return ComposedPair(in, kCascadeSlot).instance != 0 ? SbRowLoaded(in) : 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  h.calc_fields = RowLoaded;
  h.field_changed = FieldChanged;
  h.update = SbUpdate;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMHSDT

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMHSDT::kLibrary)
