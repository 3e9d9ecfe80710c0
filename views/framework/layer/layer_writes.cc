// Writes and the set operations of a layer: what the layer checks and runs
// of its own, and what the partner does with its rows.
//
// Insert, Update and Delete run in one transaction of the layer's: the
// layer's permission, the own fields' verification (Insert, Update) or the
// pre-delete hook (Delete), the view's own Insert, Update or Delete hook,
// then the partner's row step; the first error stops and rolls back, so a
// view hook that refuses leaves the partner's rows as they were.
//
// FilterCount and FilterDelete with a filter that names only partner fields
// are the partner's, with the text as given. A filter that names an own
// field never reaches the partner whole: the layer walks the rows of the
// partner's part of it (as a browse does, layer_browse.cc), tests each
// against the whole filter, and counts, or deletes through the layer's own
// delete. The walk uses the layer's browse: afterwards the caller's browse
// is set up again and starts from its first row, and the record is the last
// row walked (or blank after a delete). DeleteAll is the layer's permission
// and revision event, then the partner's DeleteAll, in one transaction.
#include <functional>
#include <string>

#include "framework/messages.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// A partner's fetch past its last row, as completion reports it.
constexpr Status kNoMoreRows = 1021;

Status InTransaction(Instance& in, const std::function<Status()>& step) {
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = Merge(s, step());
  return Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
}

Status (*ViewHook(const Hooks& h, std::int32_t operation))(Instance&) {
  switch (operation) {
    case QM_OP_INSERT: return h.insert;
    case QM_OP_UPDATE: return h.update;
    default: return h.remove;
  }
}

// The hook of a layer that observes the partner's writes: after the
// partner's row step succeeded, in a savepoint of its own that its failure
// rolls back; the partner's status stands whatever it answers.
Status ObserveWrite(Instance& in, const QmRequest& r, Status partner) {
  auto hook = ViewHook(in.hooks(), r.operation);
  if (hook == nullptr || IsError(partner)) return partner;
  if (IsError(TransactionBegin(in))) return partner;
  if (IsError(hook(in)))
    TransactionRollback(in);
  else
    TransactionCommit(in);
  return partner;
}

// The checks and hooks of one write, then the partner's row step.
Status WriteSteps(Instance& in, const QmRequest& r) {
  const Hooks& h = in.hooks();
  Status s = 0;
  if (LayerOf(in).layer->hooks_after_write && r.operation != QM_OP_DELETE) {
    s = LayerOwn(in, PlainRequest(QM_OP_VERIFY));
    if (IsError(s)) return s;
    s = Merge(s, SvRequest(LayerOf(in).partner, r));
    if (!IsError(s)) Own(in).exists = true;
    return ObserveWrite(in, r, s);
  }
  if (r.operation == QM_OP_DELETE) {
    if (h.pre_delete != nullptr) s = h.pre_delete(in);
  } else {
    s = LayerOwn(in, PlainRequest(QM_OP_VERIFY));
  }
  if (IsError(s)) return s;
  if (auto hook = ViewHook(h, r.operation); hook != nullptr) {
    s = Merge(s, HandBack(r.operation, hook(in)));
    if (IsError(s)) return s;
  }
  s = Merge(s, SvRequest(LayerOf(in).partner, r));
  if (!IsError(s)) Own(in).exists = r.operation != QM_OP_DELETE;
  return s;
}

// `each` on every row that matches the whole filter `text`; then the
// caller's browse again.
Status EachMatching(Instance& in, const std::string& text, const std::function<Status()>& each) {
  LayerState& st = LayerOf(in);
  const std::string saved = st.browse_text;
  const bool ascending = st.browse_ascending, open = st.browse_open;
  const std::int32_t mode = st.browse_mode;
  Status s = LayerBrowse(in, text.c_str(), true, -1);
  while (!IsError(s)) {
    const Status f = LayerFetch(in, QM_OP_FETCH, false);
    if (f == kNoMoreRows || f == host::status::kEndOfFetch) break;
    s = Merge(s, f);
    if (!IsError(s)) s = Merge(s, each());
  }
  if (!open) {
    st.browse_open = false;
    return s;
  }
  const Status b = LayerBrowse(in, saved.c_str(), ascending, mode);
  return IsError(s) || !IsError(b) ? s : b;
}

// The filter text of a set operation: the caller's, else the browse's.
std::string LayerTextOf(const Instance& in, const void* text) {
  return text != nullptr ? static_cast<const char*>(text) : Own(in).layer->browse_text;
}

// 1 when the text names an own field, 0 when not, or the compile status.
Status NamesOwn(Instance& in, const std::string& text, bool* own) {
  host::db::Filter filter;
  host::db::FilterLookup lookup;
  if (const Status c = LayerFilterCompile(in, text, &filter, &lookup)) return c;
  *own = LayerFilterNamesOwn(*LayerOf(in).layer, filter);
  return 0;
}

Status PartnerWithText(Instance& in, const QmRequest& r, const std::string& text) {
  QmRequest q = r;
  q.ptr[0] = const_cast<char*>(text.c_str());
  return SvRequest(LayerOf(in).partner, q);
}

// The record blank after a set of rows went: the partner's, then the own.
Status ClearRecord(Instance& in, Status s) {
  s = Merge(s, SvRequest(LayerOf(in).partner, PlainRequest(QM_OP_RECORD_CLEAR)));
  return IsError(s) ? s : Merge(s, LayerOwn(in, PlainRequest(QM_OP_RECORD_CLEAR)));
}

}  // namespace

Status LayerWrite(Instance& in, const QmRequest& r) {
  const std::int32_t bit = r.operation == QM_OP_INSERT   ? kPermissionInsert
                           : r.operation == QM_OP_UPDATE ? kPermissionUpdate
                                                         : kPermissionDelete;
  if (Status p = PermissionCheck(in, bit, OperationNameString(r.operation))) return p;
  return InTransaction(in, [&] { return WriteSteps(in, r); });
}

// FilterCount (-10053): word 5 filter text (null: the browse's), word 6 out
// 32-bit count.
Status LayerFilterCount(Instance& in, const QmRequest& r) {
  if (r.ptr[1] == nullptr) return vs::kBufferSize;
  const std::string text = LayerTextOf(in, r.ptr[0]);
  bool own = false;
  if (const Status c = NamesOwn(in, text, &own)) return c;
  if (!own) return PartnerWithText(in, r, text);
  std::int32_t count = 0;
  const Status s = EachMatching(in, text, [&count] {
    ++count;
    return Status{0};
  });
  return IsError(s) ? s : Merge(s, WriteOut(r.ptr[1], count));
}

// FilterDelete (-10050): word 5 filter text, word 2 flags (the partner's).
Status LayerFilterDelete(Instance& in, const QmRequest& r) {
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  const std::string text = LayerTextOf(in, r.ptr[0]);
  bool own = false;
  if (const Status c = NamesOwn(in, text, &own)) return c;
  if (!own) return PartnerWithText(in, r, text);
  const Status s = InTransaction(in, [&] {
    return EachMatching(in, text, [&] { return WriteSteps(in, PlainRequest(QM_OP_DELETE)); });
  });
  return IsError(s) ? s : ClearRecord(in, s);
}

Status LayerDeleteAll(Instance& in, const QmRequest& r) {
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  const Status s = InTransaction(in, [&] {
    Status e = 0;
    if (in.hooks().revision_event != nullptr)
      e = HandBack(QM_OP_DELETE_ALL, in.hooks().revision_event(in, QM_OP_DELETE_ALL));
    return IsError(e) ? e : Merge(e, SvRequest(LayerOf(in).partner, r));
  });
  return IsError(s) ? s : Merge(s, LayerOwn(in, PlainRequest(QM_OP_RECORD_CLEAR)));
}

}  // namespace qm::framework
