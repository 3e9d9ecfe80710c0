// QM0030 posting-journal applied document (table QMPJSD) and, built with
// QM_JOB_COST, QM0032 posting-journal job-cost line (table QMPJJC): the rows
// below a journal detail line, composed under it (QM0029) and numbered by
// POSTSUBDET.
#ifndef QM_JOB_COST
#define QM_JOB_COST 0
#endif
#if QM_JOB_COST
#include "QMPJJC/layout.h"
#define QM_TABLE QMPJJC
#else
#include "QMPJSD/layout.h"
#define QM_TABLE QMPJSD
#endif
#include "QMPJDT/layout.h"
#include "framework/forms/single_block.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QM_TABLE {
namespace {

using namespace framework;
namespace line = transactions::QMPJDT;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {Sub(line::kRotoId)};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    QM_JOB_COST ? 1032 : 1030, {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr KeyCopy kFromLine[] = {
    {POSTSEQ, line::POSTSEQ}, {POSTENTRY, line::POSTENTRY}, {POSTDETAIL, line::POSTDETAIL}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, POSTSEQ, 1);
  SetFieldInt32(in, POSTENTRY, 1);
  SetFieldInt32(in, POSTDETAIL, 1);
#if QM_JOB_COST
  constexpr std::int16_t kBillable = 2;  // a job-cost line is billable unless the caller says otherwise
  SetFieldInt16(in, BILLTYPE, kBillable);
#endif
  return TakeParentKey(in, kFromLine);
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  ShortPutWithoutRule(h);
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QM_TABLE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QM_TABLE::kLibrary)
