// QM0047 and QM0048: attaching to a detail line (Process), the work-view
// registration with the host, Close, and the revisions of the screen's
// sub-detail views that follow the view's own.
#include <cstring>
#include <utility>

#include "allocation.h"
#include "framework/routines.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "framework/view_record.h"

namespace qm::batch::allocation {

using namespace framework;

namespace {

constexpr const char* kFirstLine = "0000000200";

QmViewHandle PairIn(Instance& in, std::int32_t library, std::int32_t instance) {
  std::int32_t l = 0, i = 0;
  std::memcpy(&l, in.FieldPtr(library), sizeof l);
  std::memcpy(&i, in.FieldPtr(instance), sizeof i);
  return {static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(i)};
}

// The view's own second applied-document and detail views, with which it
// reads the other entries of the company; opened once, closed at Close.
Status OpenScanViews(Instance& in) {
  AllocationState& st = StateOf(in);
  for (auto [roto, view] : {std::pair{"QM0012", &st.other_sub}, std::pair{"QM0011", &st.other_detail}}) {
    if (view->instance != 0) continue;
    if (IsError(OpenViewBeside(in, roto, view))) {
      *view = {};
      return vs::kSubviewLoad;
    }
  }
  return 0;
}

void Unregister(Instance& in) {
  AllocationState& st = StateOf(in);
  if (!st.registered) return;
  host::runtime::LinkWorkViewRemove(LinkOf(in), RotoNumberOf(in));
  st.registered = false;
}

}  // namespace

// Process: with the screen's handles in the handle fields the view attaches
// to that detail line; with a zero sub-detail handle it lets go.
Status Attach(Instance& in) {
  AllocationState& st = StateOf(in);
  const QmViewHandle sub = PairIn(in, kShape.sub_rvh, kShape.sub_vw);
  if (sub.instance == 0) {
    st.active = false;
    Unregister(in);
    return 0;
  }
  // Registered once for as long as the view stays attached.
  if (!st.registered) {
    if (Status s = host::runtime::LinkWorkViewAdd(LinkOf(in), RotoNumberOf(in)); IsError(s))
      return s;
    st.registered = true;
  }
  st.header = PairIn(in, kShape.header_rvh, kShape.header_vw);
  st.detail = PairIn(in, kShape.detail_rvh, kShape.detail_vw);
  st.sub = sub;
  st.adjustments = PairIn(in, kShape.adj_rvh, kShape.adj_vw);
  st.total_applied = st.total_discount = st.total_unapplied = Zero();
  if (Status s = OpenScanViews(in); IsError(s)) return s;
  st.batch = framework::ViewRecord(st.detail).Text(detail::BATCHID);
  st.entry = framework::ViewRecord(st.detail).Text(detail::ENTRYNO);
  st.detail_no = framework::ViewRecord(st.detail).Text(detail::DETAILNO);
  st.payer = framework::ViewRecord(st.header).Text(header::MISCCODE);
  if (st.detail_no == "0000000000") {
    // A line not numbered yet is the entry's first.
    st.detail_no = kFirstLine;
    if (Status s = framework::ViewRecord(st.detail).PutText(detail::DETAILNO, kFirstLine);
        IsError(s))
      return s;
    SvRead(st.detail);
  }
  st.active = true;
  SetFieldText(in, kBatchId, st.batch);
  SetFieldText(in, kEntryNo, st.entry);
  SetFieldText(in, kDetailNo, st.detail_no);
  SetFieldText(in, kActiveCst, st.payer);
  return 0;
}

Status Close(Instance& in) {
  AllocationState& st = StateOf(in);
  Unregister(in);
  for (QmViewHandle* view : {&st.other_sub, &st.other_detail})
    if (view->instance != 0) host::runtime::CloseAndRelease(*view);
  st.other_sub = st.other_detail = {};
  return TemplateClose(in);
}

// The view's revisions are the sub-detail view's: its post posts them, its
// cancel cancels them and the document adjustments'.
Status AfterRevision(Instance& in, const QmRequest& r) {
  AllocationState& st = StateOf(in);
  if (!st.active || st.sub.instance == 0) return 0;
  if (r.operation == QM_OP_REVISION_POST) return SvRevisionPost(st.sub, r.word3);
  Status s = SvRevisionCancel(st.sub, r.word3);
  if (st.adjustments.instance != 0 && !IsError(s))
    s = Merge(s, SvRevisionCancel(st.adjustments, r.word3));
  return s;
}

}  // namespace qm::batch::allocation
