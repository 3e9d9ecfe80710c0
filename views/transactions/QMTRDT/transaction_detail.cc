// QM0019 transaction detail (table QMTRDT): the lines of a transaction,
// composed under its header (QM0018), with their applied documents (QM0020),
// job-cost lines (QM0022) and optional fields (QM0513) composed under them.
// Each line's amounts and the line count roll up into the header.
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMTRDT {
namespace {

using namespace framework;
namespace header = transactions::QMTRHD;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {
    Sub("QM0018"), Sub("QM0020"), Sub("QM0022"), Sub("QM0513"), Sub("QM0003"),
    Sub("QM0004"), Sub("QM0005"), Sub("QM0046"), Sub("GL0001"), Sub("TX0001"),
    Sub("TX0003"), Sub("AP0015"), Sub("AR0024"),
};

// The line count rides on DETAILNO (the roll-up hook counts, it never adds
// the field).
constexpr RollupPair kRollups[] = {
    {DETAILNO, header::NODETAILS},    {SRCEAMOUNT, header::SRCEAMOUNT},
    {AMOUNT, header::BANKAMOUNT},     {GLAMOUNT, header::GLAMOUNT},
    {MISCAMOUNT, header::MISCAMOUNT}, {TOTTAX, header::TAXAMOUNT},
    {ORIGAMOUNT, header::ORIGAMOUNT},
};

constexpr ViewDefinition kDefinition{
    {"QMTRDT", kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {},
    kRollups};
constexpr LibraryConstants kConstants{
    kRotoId, "qmtrdt", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    1019, {kSlotParent, 1, 1, 1, kSlotNone}};

constexpr KeyCopy kFromHeader[] = {
    {BANKCODE, header::BANKCODE}, {REFERENCE, header::REFERENCE}, {UNIQUIFIER, header::UNIQUIFIER}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, UNIQUIFIER, 1);
  SetFieldText(in, DETAILNO, "0000000001");
  SetFieldText(in, TAXCODE, "01");
  FillSessionDate(in, DATERVSE);
  const Status s = TakeParentKey(in, kFromHeader);
  if (IsError(s) || !GenerateRequested(in)) return s;
  return NextLastSegment(in);
}

Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  return RollupCountingLines(in, header::NODETAILS, parent_field, operation, own_field,
                             old_value, new_value);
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
}  // namespace qm::transactions::QMTRDT

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMTRDT::kLibrary)
