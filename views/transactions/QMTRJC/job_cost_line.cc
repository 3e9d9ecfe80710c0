// QM0022 transaction job-cost line (table QMTRJC) and, built with
// QM_HISTORY, QM0027 history job-cost line (table QMHSJC): the projects,
// categories and resources a transaction detail line was charged to,
// composed under the line (QM0019, in history QM0024).
#ifndef QM_HISTORY
#define QM_HISTORY 0
#endif
#if QM_HISTORY
#include "QMHSDT/layout.h"
#include "QMHSJC/layout.h"
#define QM_TABLE QMHSJC
#define QM_LINE QMHSDT
#else
#include "QMTRDT/layout.h"
#include "QMTRJC/layout.h"
#define QM_TABLE QMTRJC
#define QM_LINE QMTRDT
#endif
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QM_TABLE {
namespace {

using namespace framework;
namespace line = transactions::QM_LINE;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

// Slot 0 the composed line; then what a job-cost line names.
constexpr SubviewEntry kSubviews[] = {
    Sub(line::kRotoId), Sub("PM0021"), Sub("PM0022"), Sub("PM0023"),
    Sub("PM0017"),      Sub("PM0039"), Sub("GL0001"),
};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    QM_HISTORY ? 1027 : 1022, {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr KeyCopy kFromLine[] = {{BANKCODE, line::BANKCODE},
                                 {REFERENCE, line::REFERENCE},
                                 {UNIQUIFIER, line::UNIQUIFIER},
                                 {DETAILNO, line::DETAILNO}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, UNIQUIFIER, 1);
  SetFieldText(in, DETAILNO, "0000000200");
  SetFieldInt32(in, PJCUNIQ, 1);
  SetFieldText(in, DOCNUMBER, "0000000000000000000000");
  SetFieldInt16(in, PAYNUMBER, 1);
  return TakeParentKey(in, kFromLine);
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  h.field_changed = h.field_changed_short = ShortPutKeyChange<NoChangeRule>;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QM_TABLE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QM_TABLE::kLibrary)
