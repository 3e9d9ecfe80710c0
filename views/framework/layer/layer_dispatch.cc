// rotoEntry of a layer: which part of each operation the layer does over its
// own fields (through the template), and which the partner does.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "views/framework/each_put.h"
#include "framework/routines.h"
#include "views/framework/handle_table.h"
#include "host/runtime/call_context.h"
#include "host/runtime/completion.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "views/framework/instance_access.h"

namespace qm::framework {

// Routes each request given to a layer to the code that answers it. Run takes Open and OpenEx,
// which have no instance yet, and four operations that need only the partner's library; the others
// need a handle of this library and go on to OnInstance. There a request goes to the partner, to
// the template through LayerOwn, or to both with their statuses merged. The handlers share the
// LayerState of the instance: field and key counts fixed at the open, and the current order.
// LayerDispatch turns exceptions into statuses and passes the result through RequestComplete.
Status LayerOpen(const LayerLibrary& layer, QmRequest& r);

namespace {

constexpr std::int32_t kLayerNotLoaded = 32709;
constexpr std::int32_t kMessageBadCompose = 32714;
constexpr Status kBadCompose = 102;
constexpr std::int32_t kIdListLayerBit = 4096;
constexpr int kLayerRotoSize = 7;

// The operations that name a field in word 2.
bool NamesField(std::int32_t op) {
  // Get and Put carry a field ID in word 2 too, but are left out: LayerGet and LayerPut split the
  // IDs themselves.
  switch (op) {
    case QM_OP_FIELD_ATTRIBS: case QM_OP_FIELD_INFO: case QM_OP_FIELD_NAME:
    case QM_OP_PRESENTATION: case QM_OP_FIELD_DESCRIPTION: case QM_OP_FIELD_EXISTS:
      return true;
    default:
      return false;
  }
}

// An instance-less request answered by the partner's library, loaded for it
// alone under the layer's roto ID.
Status OnPartnerLibrary(const LayerLibrary& layer, const QmRequest& r) {
  const char* roto = LayerPartnerRotoId(layer);
  host::runtime::LibraryHandle library = 0;
  if (host::runtime::Load(roto, r.word3, &library, true) != 0) {
    PostTemplateMessage(host::services::Session::Find(r.word3), layer.view.constants,
                        kLayerNotLoaded, MessageArg::Text(roto));
    return vs::kSubviewLoad;
  }
  // The zero instance goes with the library handle because these operations run before or without
  // an open view.
  const Status s = SvRequest({library, 0}, r);
  host::runtime::Release(library);
  return s;
}

Status Partner(Instance& in, const QmRequest& r) { return SvRequest(LayerOf(in).partner, r); }

// The partner's step, then the layer's own when the partner did not fail.
Status PartnerThenOwn(Instance& in, const QmRequest& r, const QmRequest& own) {
  const Status s = Partner(in, r);
  // The own step is skipped when the partner fails, so the layer's fields do not move on without
  // the partner's record.
  return IsError(s) ? s : Merge(s, LayerOwn(in, own));
}

Status FieldByIndex(Instance& in, QmRequest& r) {
  LayerState& st = LayerOf(in);
  // The partner's fields come first, then the layer's. With 10 partner fields, index 12 becomes
  // own index 2. An index of zero or less also goes to the partner, which answers for it.
  if (r.word3 <= st.fields) return Partner(in, r);
  QmRequest own = r;
  own.word3 -= st.fields;
  std::int32_t field = 0;
  // The template gives the field's 16-bit number, so it writes to a local; the caller gets the
  // 32-bit ID made from it, or nothing when its pointer is null.
  own.ptr[1] = &field;
  const Status s = LayerOwn(in, own);
  if (!IsError(s) && r.ptr[1] != nullptr) {
    const std::int32_t id = LayerFieldId(*st.layer, field);
    std::memcpy(r.ptr[1], &id, sizeof id);
  }
  return s;
}

Status Compose(Instance& in, const QmRequest& r) {
  LayerState& st = LayerOf(in);
  std::int16_t size = 0;
  // ComposeInfo is asked twice: without a names buffer for the size to allocate, then with one for
  // the count, of which only the sign matters here.
  Status s = SvComposeInfo(st.partner, nullptr, &size);
  if (IsError(s)) return s;
  // A negative size counts as zero, and the added room keeps the buffer from ever being empty.
  std::vector<char> names(static_cast<std::size_t>(std::max<int>(size, 0)) + kLayerRotoSize);
  std::int16_t count = 0;
  s = SvComposeInfo(st.partner, names.data(), &count);
  if (IsError(s)) return s;
  if (count < 0) {
    PostViewMessage(in, kMessageBadCompose, MessageArg::Text(in.constants().roto_id));
    return kBadCompose;
  }
  // The partner takes as many pairs as the caller announced for the layer.
  if (const std::int32_t announced = host::runtime::ComposeHandleCount(); announced >= 0)
    host::runtime::SetComposeHandleCount(st.partner, announced);
  return SvCompose(st.partner, static_cast<const QmViewHandle*>(r.ptr[0]));
}

Status Order(Instance& in, std::int32_t key) {
  LayerState& st = LayerOf(in);
  // The order already in force needs no partner call. Otherwise the key must lie from 0 to st.keys
  // - 1: with 3 keys, 2 is accepted and 3 refused.
  if (key == st.order) return 0;
  if (key < 0 || key >= st.keys) {
    PostViewMessage(in, msg::kBadKey, MessageArg::Number(key));
    return vs::kBadKey;
  }
  const Status s = SvOrder(st.partner, key);
  // Kept only once the partner has accepted it, as LayerBrowse hands st.order to the partner's
  // FilterSelect.
  if (!IsError(s)) st.order = key;
  return s;
}

Status Read(Instance& in, const QmRequest& r) {
  // Any nonzero status stops the read here, before the partner's record moves.
  if (Status p = PermissionCheck(in, 8, OperationNameString(r.operation))) return p;
  const Status s = Partner(in, r);
  if (IsError(s)) return s;
  // Set before calc_fields runs, so that the hook finds the layer standing on the record just
  // read.
  Own(in).exists = Own(in).positioned = true;
  CleanRecord(in);
  if (in.hooks().calc_fields == nullptr) return s;
  return Merge(s, HandBack(r.operation, in.hooks().calc_fields(in)));
}

Status LayerPost(Instance& in, const QmRequest& r, const char* warning) {
  // The warning only goes to the trace; the status is the partner's alone.
  host::runtime::Trace(warning, Own(in).session_id);
  return Partner(in, r);
}

// RevisionPost and RevisionCancel: the layer's step, then the view's own.
Status Revision(const LayerLibrary& layer, Instance& in, const QmRequest& r, Status s) {
  if (IsError(s) || layer.after_revision == nullptr) return s;
  return Merge(s, layer.after_revision(in, r));
}

// Dirty (32-bit out) and RevisionDirty (bit 1): the layer first, then the
// partner when the layer is clean.
Status DirtyOf(Instance& in, const QmRequest& r) {
  std::int32_t own = 0;
  QmRequest q = r;
  // The layer's answer goes to a local, so the caller's buffer is written once: by the partner
  // when own is 0, or with own when it is not, and then the partner is not asked.
  q.ptr[0] = &own;
  Status s = LayerOwn(in, q);
  if (IsError(s)) return s;
  if (own == 0) return Merge(s, Partner(in, r));
  return Merge(s, WriteOut(r.ptr[0], own));
}

Status IdList(Instance& in, const QmRequest& r) {
  const Status s = Partner(in, r);
  auto* list = static_cast<std::int32_t*>(r.ptr[0]);
  // The bit is added to what the partner put in the first word: 5 becomes 4101. A null list is
  // left alone.
  if (!IsError(s) && list != nullptr) list[0] |= kIdListLayerBit;
  return s;
}

Status Close(Instance& in) {
  // The partner goes first, while the instance that holds its handle still exists. A close hook
  // then runs in place of TemplateClose, not before it.
  LayerPartnerClose(in);
  return in.hooks().close != nullptr ? in.hooks().close(in) : TemplateClose(in);
}

Status OnInstance(const LayerLibrary& layer, Instance& in, QmRequest& r) {
  LayerState& st = LayerOf(in);
  if (NamesField(r.operation)) {
    const std::int32_t own = LayerOwnField(layer, r.word2);
    if (own == 0) return Partner(in, r);
    QmRequest q = r;
    // The template knows its fields by number, so the 32-bit ID is replaced in a copy and the
    // caller's request stays as it was.
    q.word2 = own;
    return LayerOwn(in, q);
  }
  switch (r.operation) {
    case QM_OP_CLOSE: return Close(in);
    case QM_OP_COMPOSE: return Compose(in, r);
    case QM_OP_FIELD_COUNT:
      // The same sum bounds FieldByIndex: partner fields first, own fields after them.
      return WriteOut(r.ptr[0], static_cast<std::int16_t>(st.fields + ExposedCount(in.def())));
    case QM_OP_FIELD_BY_INDEX: return FieldByIndex(in, r);
    case QM_OP_GET: return LayerGet(in, r.word2, r.ptr[0], r.word3);
    case QM_OP_PUT: return LayerPut(in, r.word2, r.ptr[0], r.word3, r.word4);
    case QM_OP_BLK_PUT:
      // In this mode the block is taken apart and each put comes back through OnInstance as a
      // request of its own, completed on its own, so own and partner fields are split as for a
      // single Put.
      if ((r.word2 & kBlkPutEach) != 0)
        return EachPutOfBlock(r, [&](QmRequest& one) {
          return host::runtime::RequestComplete(QM_OP_PUT, OnInstance(layer, in, one),
                                                Own(in).session_id);
        });
      return LayerBlock(in, r);
    case QM_OP_BLK_GET: return LayerBlock(in, r);
    case QM_OP_VERIFY: return LayerOwn(in, r);
    case QM_OP_DIRTY: case QM_OP_REVISION_DIRTY: return DirtyOf(in, r);
    case QM_OP_INIT: case QM_OP_RECORD_CLEAR: case QM_OP_RECORD_INIT_EX:
      return PartnerThenOwn(in, r, r);
    case QM_OP_CANCEL:
      // The partner cancels, while the template is given a RecordClear to empty the layer's own
      // fields.
      return PartnerThenOwn(in, r, PlainRequest(QM_OP_RECORD_CLEAR));
    case QM_OP_REVISION_CANCEL:
      return Revision(layer, in, r, PartnerThenOwn(in, r, PlainRequest(QM_OP_RECORD_CLEAR)));
    case QM_OP_READ: case QM_OP_READ_LOCK: return Read(in, r);
    case QM_OP_INSERT: case QM_OP_UPDATE: case QM_OP_DELETE: return LayerWrite(in, r);
    case QM_OP_FILTER_COUNT: return LayerFilterCount(in, r);
    case QM_OP_FILTER_DELETE: return LayerFilterDelete(in, r);
    case QM_OP_DELETE_ALL: return LayerDeleteAll(in, r);
    case QM_OP_BROWSE:
      // The mode of -1 makes LayerBrowse set bit 1 itself: an ascending Browse gives the word 3,
      // where a FilterSelect with word 2 of 1 keeps 1.
      return LayerBrowse(in, static_cast<const char*>(r.ptr[0]), r.word4 != 0, -1);
    case QM_OP_FILTER_SELECT: {
      // The order is set first because LayerBrowse reads it. It stays set if the browse then
      // fails.
      Status s = Order(in, r.word3);
      if (IsError(s)) return s;
      return Merge(s, LayerBrowse(in, static_cast<const char*>(r.ptr[0]), (r.word2 & 1) != 0,
                                  r.word2));
    }
    case QM_OP_FETCH: return LayerFetch(in, r.operation, false);
    case QM_OP_FETCH_LOCK: return LayerFetch(in, r.operation, true);
    case QM_OP_FILTER_FETCH: return LayerFetch(in, r.operation, (r.word2 & 1) != 0);
    case QM_OP_ORDER: return Order(in, r.word3);
    case QM_OP_KEY_COUNT: return WriteOut(r.ptr[0], static_cast<std::int16_t>(st.keys));
    case QM_OP_POST: return LayerPost(in, r, layer.post_warning);
    case QM_OP_REVISION_POST:
      return Revision(layer, in, r, LayerPost(in, r, layer.revision_post_warning));
    case QM_OP_PROCESS: return PartnerThenOwn(in, r, r);
    case QM_OP_NOTIFY: return LayerNotify(in, r);
    case QM_OP_ID_LIST: return IdList(in, r);
    case QM_OP_REVISION_LIST: return PartnerThenOwn(in, r, r);
    // Exists, KeyInfo, Unlock, Permissions, TableHandles and every code the
    // template does not know.
    default: return Partner(in, r);
  }
}

Status Run(const LayerLibrary& layer, QmRequest& r, std::int32_t* session) {
  switch (r.operation) {
    // The session is stored before the work starts, so LayerDispatch has it even when an exception
    // ends the request.
    case QM_OP_OPEN: case QM_OP_OPEN_EX:
      *session = r.word3;
      return LayerOpen(layer, r);
    case QM_OP_COMPOSE_INFO: case QM_OP_CAPABILITIES: case QM_OP_CREATE: case QM_OP_DROP:
      *session = r.word3;
      return OnPartnerLibrary(layer, r);
    default:
      break;
  }
  Instance* in = HandleFind(r.instance);
  // A stale, forged or foreign handle: this library's table does not know it.
  if (in == nullptr || Own(*in).library != &layer.view || Own(*in).layer == nullptr)
    return host::runtime::kBadHandle;
  *session = Own(*in).session_id;
  return OnInstance(layer, *in, r);
}

}  // namespace

std::int16_t LayerDispatch(const LayerLibrary& layer, QmRequest* request) {
  // Without a request there is no operation to complete, so this status goes straight back.
  if (request == nullptr) return vs::kGeneral;
  std::int32_t session = 0;
  Status s;
  try {
    s = Run(layer, *request, &session);
  } catch (const std::bad_alloc&) {
    s = vs::kNoMemory;
  } catch (...) {
    s = vs::kGeneral;
  }
  // Failures pass through here as well; for a handle that was not found the session is still 0.
  return host::runtime::RequestComplete(request->operation, s, session);
}

}  // namespace qm::framework
