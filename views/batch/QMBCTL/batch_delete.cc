// QM0009 batch control: PROCESSCMD 1 deletes the batch with everything
// under it in one database transaction, and leaves the batch row marked
// inactive and deleted. A failure rolls everything back: the batch keeps
// all its entries, its status and ACTIVESW "A".
#include <array>
#include <string>

#include "batch_control.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/standalone_slots.h"
#include "framework/system_run.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::control {

using namespace framework;

namespace {

constexpr int kNone = -1;

// The views of the delete set and the partners each is composed with, in
// the order its Compose takes them. A view that no library serves holds no
// rows: its slot stays empty and the partners see an empty pair.
constexpr standalone::ComposeRow kSet[] = {
    {kSetControl, 1, {kSetHeader}},
    {kSetHeader, 4, {kSetControl, kSetDetail, kSetPayee, kSetHeaderOptional}},
    {kSetDetail, 4, {kSetHeader, kSetSubDetail, kSetJobCost, kSetDetailOptional}},
    {kSetPayee, 1, {kSetHeader}},
    {kSetHeaderOptional, 1, {kSetHeader}},
    {kSetSubDetail, 4, {kSetDetail, kSetAdjustments, kSetJobCostSub, kNone}},
    {kSetAdjustments, 1, {kSetSubDetail}},
    {kSetJobCostSub, 1, {kSetSubDetail}},
    {kSetJobCost, 1, {kSetDetail}},
    {kSetDetailOptional, 1, {kSetDetail}},
};
constexpr int kFirstSetSlot = kSetControl, kLastSetSlot = kSetJobCostSub;

bool Served(Instance& in, int slot) {
  return framework::ViewServed(in.def().subviews[slot].roto_id);
}

// Opens the delete set's views that a library serves and composes them.
Status OpenSet(Instance& in) {
  for (int slot = kFirstSetSlot; slot <= kLastSetSlot; ++slot) {
    if (!Served(in, slot)) continue;
    if (IsError(standalone::SubviewEnsureOpen(in, slot))) return vs::kGeneral;
  }
  std::array<standalone::ComposeRow, std::size(kSet)> rows{};
  std::size_t count = 0;
  for (standalone::ComposeRow row : kSet) {
    if (!Served(in, row.slot)) continue;
    for (int i = 0; i < row.count; ++i)
      if (row.partners[i] != kNone && !Served(in, row.partners[i])) row.partners[i] = kNone;
    rows[count++] = row;
  }
  if (IsError(standalone::SubviewsCompose(in, {rows.data(), count}))) {
    framework::SessionTrace(in, "Error Composing QM Batch views");
    return vs::kGeneral;
  }
  return 0;
}

void CloseSet(Instance& in) {
  for (int slot = kLastSetSlot; slot >= kFirstSetSlot; --slot) standalone::SubviewClose(in, slot);
}

// Every entry of the batch, deleted through the composed entry header (its
// delete takes its details and other dependents with it).
Status DeleteEntries(Instance& in, const std::string& id, const std::string& filter) {
  const QmViewHandle control = standalone::SubviewPair(in, kSetControl);
  const QmViewHandle header = standalone::SubviewPair(in, kSetHeader);
  Status s = SvInit(control);
  if (!IsError(s)) s = SvBrowse(control, filter.c_str(), 1);
  if (!IsError(s)) s = SvFetch(control);
  if (IsError(s)) return s;
  if (header.instance == 0) return 0;
  for (;;) {
    s = SvInit(header);
    if (!IsError(s)) s = framework::ViewRecord(header).PutText(header::BATCHID, id);
    if (!IsError(s)) s = SvOrder(header, 0);
    if (!IsError(s)) s = SvBrowse(header, filter.c_str(), 1);
    if (IsError(s)) return s;
    const Status fetched = SvFetch(header);
    if (fetched != 0) return IsError(fetched) && fetched != 1021 && fetched != vs::kEndOfFetch &&
                                      fetched != kRowMissing
                                  ? fetched
                                  : 0;
    s = SvDelete(header);
    if (IsError(s)) return s;
  }
}

// The batch row of the set becomes inactive and deleted, written as the
// system writer and then once more as the view.
Status MarkDeleted(Instance& in) {
  const QmViewHandle control = standalone::SubviewPair(in, kSetControl);
  const std::int16_t writer = kModeSystemWriter, normal = 0, deleted = kDeleted;
  Status s = SvPut(control, kFieldMode, &writer, sizeof writer, 0);
  if (!IsError(s)) s = SvOrder(control, 0);
  if (!IsError(s)) s = framework::ViewRecord(control).PutText(ACTIVESW, "I");
  if (!IsError(s)) s = SvPut(control, STATUS, &deleted, sizeof deleted, 0);
  if (!IsError(s)) s = SvUpdate(control);
  SvPut(control, kFieldMode, &normal, sizeof normal, 0);
  if (!IsError(s)) s = SvUpdate(control);
  return s;
}

}  // namespace

Status DeleteBatch(Instance& in) {
  const std::string id = FieldText(in, BATCHID);
  // A batch that another session holds (its entry screen, posting) is
  // refused at once rather than deleted under it.
  if (ResourceLock(in, id) != 0) {
    ErrPost(in, 35566, MessageArg::Text(id));
    return vs::kGeneral;
  }
  // The deletion is the system's own run: it removes the entries of the
  // batch it holds and marks the row deleted, past the checks a user's
  // writes meet.
  const framework::SystemRun run(in, "batch deletion");
  DeleteSwitch& sw = DeleteSwitchOf(in);
  sw.deleting = true;
  Status s = OpenSet(in);
  if (IsError(s)) {
    sw.deleting = false;
    CloseSet(in);
    ResourceUnlock(in, id);
    return s;
  }
  const std::int16_t kept_status = FieldInt16(in, STATUS);
  const std::string filter = "BATCHID = " + host::db::FilterQuote(id);
  const char* failed_step = nullptr;
  s = TransactionBegin(in);
  if (IsError(s)) failed_step = "Transaction begin";
  if (failed_step == nullptr) s = DeleteEntries(in, id, filter);
  if (failed_step == nullptr && !IsError(s)) {
    s = TransactionCommit(in);
    if (IsError(s)) failed_step = "Transaction commit";
  }
  if (!IsError(s)) {
    sw.deleting = false;
    s = MarkDeleted(in);
    CloseSet(in);
    ResourceUnlock(in, id);
    return s;
  }
  if (failed_step != nullptr) ErrPost(in, 35570, MessageArg::Text(failed_step));
  if (InTransaction(in)) TransactionRollback(in);
  SetFieldText(in, ACTIVESW, "A");
  SetFieldInt16(in, STATUS, kept_status);
  sw.deleting = false;
  CloseSet(in);
  VwUpdate(in);
  ResourceUnlock(in, id);
  ErrPost(in, 35571);
  return vs::kGeneral;
}

}  // namespace qm::batch::control
