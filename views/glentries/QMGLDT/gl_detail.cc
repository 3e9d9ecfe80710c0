// QM0035 QM G/L detail line (table QMGLDT): the lines of a QM G/L entry,
// composed under it (QM0036): its bank line, a line per batch detail, its
// tax lines and a rounding line. A line generated with RecordInitEx 2 takes
// the next DSEQUENCE.
#include "QMGLDT/layout.h"
#include "QMGLEN/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::glentries::QMGLDT {
namespace {

using namespace framework;
namespace entry = glentries::QMGLEN;
using transactions::KeyCopy;
using transactions::Sub;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    transactions::RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = transactions::AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {
    Sub("QM0036"), Sub("QM0001"), Sub("QM0003"), Sub("QM0004"),
    Sub("QM0005"), Sub("QM0046"), Sub("GL0001"), Sub("CS0006"),
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    19, {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr KeyCopy kFromEntry[] = {{BSEQUENCE, entry::BSEQUENCE}, {ESEQUENCE, entry::ESEQUENCE}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, BSEQUENCE, 1);
  SetFieldInt32(in, ESEQUENCE, 1);
  SetFieldInt32(in, DSEQUENCE, 0);
  const host::core::Date today = transactions::TodayOf(in);
  SetFieldDate(in, RATEDATE, today);
  SetFieldDate(in, TRANSDATE, today);
  SetFieldInt16(in, SRCEDEC, 2);
  SetFieldText(in, RATETYPE, "SP");
  SetFieldDecimal(in, CONVRATE, host::core::Decimal(1, 0));
  SetFieldDecimal(in, RATESPREAD, host::core::Decimal(1, 0));
  // The line-numbered form numbers a generated line (RecordInitEx 2) after
  // this hook has put the entry's key.
  return transactions::TakeParentKey(in, kFromEntry);
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::glentries::QMGLDT

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::glentries::QMGLDT::kLibrary)
