// QM0029 posting-journal detail (table QMPJDT): the lines of a journal
// entry, composed under its header (QM0028), with their applied documents
// (QM0030), job-cost lines (QM0032) and optional fields (QM0517) below
// them. Each line's amounts and the line count roll up into the header.
#include "QMPJDT/layout.h"
#include "QMPJHD/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMPJDT {
namespace {

using namespace framework;
namespace header = transactions::QMPJHD;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {
    Sub("QM0028"), Sub("QM0030"), Sub("QM0032"), Sub("QM0517"), Sub("QM0003"), Sub("QM0004"),
    Sub("QM0005"), Sub("QM0046"), Sub("GL0001"), Sub("TX0003"), Sub("AP0015"),
};

// The line count rides on DETAILNO (the roll-up hook counts, it never adds
// the field).
constexpr RollupPair kRollups[] = {
    {DETAILNO, header::NODETAILS},  {AMOUNT, header::SRCEAMOUNT},
    {BKAMOUNT, header::BANKAMOUNT}, {GLAMOUNT, header::GLAMOUNT},
    {MISCAMOUNT, header::MISCAMOUNT}, {TAXAMOUNT, header::TAXAMOUNT},
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {},
    kRollups};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1029, {kSlotParent, 1, 1, 1, kSlotNone}};

constexpr KeyCopy kFromHeader[] = {{POSTSEQ, header::POSTSEQ}, {POSTENTRY, header::POSTENTRY}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, POSTSEQ, 1);
  SetFieldInt32(in, POSTENTRY, 1);
  SetFieldText(in, TAXCODE, "01");
  const Status s = TakeParentKey(in, kFromHeader);
  if (IsError(s) || !GenerateRequested(in)) return s;
  return NextLastSegment(in);
}

Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (own_field == kRollups[0].own) TraceLine(in, "HeaderEtc - Detail");
  const Status s = RollupCountingLines(in, header::NODETAILS, parent_field, operation, own_field,
                                       old_value, new_value);
  if (own_field == std::end(kRollups)[-1].own) TraceLine(in, "HeaderEtc - Detail - End");
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  h.rollup = Rollup;
  ShortPutWithoutRule(h);
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMPJDT

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMPJDT::kLibrary)
