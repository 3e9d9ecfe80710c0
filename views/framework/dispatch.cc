// rotoEntry: the operation table and the steps around every handler.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>

#include "first_generation/first_generation.h"
#include "framework/forms/form_dispatch.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "each_put.h"
#include "handle_table.h"
#include "host/runtime/completion.h"
#include "host/runtime/runtime_status.h"
#include "instance_access.h"
#include "listeners.h"

namespace qm::framework {
namespace {

// Every view library accepts exactly these 56 codes.
constexpr std::array<Operation, 56> kOperations = {{
    {QM_OP_OPEN, false, Snap::kNone, OpOpen},
    {QM_OP_CLOSE, true, Snap::kNone, OpClose},
    {QM_OP_COMPOSE_INFO, false, Snap::kNone, OpComposeInfo},
    {QM_OP_COMPOSE, true, Snap::kNone, OpCompose},
    {QM_OP_FIELD_COUNT, true, Snap::kNone, OpFieldCount},
    {QM_OP_FIELD_BY_INDEX, true, Snap::kNone, OpFieldByIndex},
    {QM_OP_FIELD_ATTRIBS, true, Snap::kNone, OpFieldAttribs},
    {QM_OP_FIELD_INFO, true, Snap::kNone, OpFieldInfo},
    {QM_OP_GET, true, Snap::kNone, OpGet},
    {QM_OP_PUT, true, Snap::kValues, OpPut},
    {QM_OP_VERIFY, true, Snap::kNone, OpVerify},
    {QM_OP_EXISTS, true, Snap::kNone, OpExists},
    {QM_OP_DIRTY, true, Snap::kNone, OpDirty},
    {QM_OP_INIT, true, Snap::kAttributes, OpInit},
    {QM_OP_READ, true, Snap::kAttributes, OpRead},
    {QM_OP_INSERT, true, Snap::kValues, OpInsert},
    {QM_OP_UPDATE, true, Snap::kValues, OpUpdate},
    {QM_OP_DELETE, true, Snap::kNone, OpDelete},
    {QM_OP_BROWSE, true, Snap::kNone, OpBrowse},
    {QM_OP_FETCH, true, Snap::kAttributes, OpFetch},
    {QM_OP_CAPABILITIES, false, Snap::kNone, OpCapabilities},
    {QM_OP_ORDER, true, Snap::kAttributes, OpOrder},
    {QM_OP_KEY_COUNT, true, Snap::kNone, OpKeyCount},
    {QM_OP_KEY_INFO, true, Snap::kNone, OpKeyInfo},
    {QM_OP_FIELD_NAME, true, Snap::kNone, OpFieldName},
    {QM_OP_POST, true, Snap::kNone, OpPost},
    {QM_OP_CANCEL, true, Snap::kAttributes, OpCancel},
    {QM_OP_PRESENTATION, true, Snap::kNone, OpPresentation},
    {QM_OP_CREATE, false, Snap::kNone, OpCreate},
    {QM_OP_BLK_GET, true, Snap::kNone, OpBlkGet},
    {QM_OP_BLK_PUT, true, Snap::kValues, OpBlkPut},
    {QM_OP_PROCESS, true, Snap::kValues, OpProcess},
    {QM_OP_DROP, false, Snap::kNone, OpDrop},
    {QM_OP_FETCH_LOCK, true, Snap::kAttributes, OpFetchLock},
    {QM_OP_READ_LOCK, true, Snap::kAttributes, OpReadLock},
    {QM_OP_UNLOCK, true, Snap::kNone, OpUnlock},
    {QM_OP_OPEN_EX, false, Snap::kNone, OpOpenEx},
    {QM_OP_NOTIFY, true, Snap::kNone, OpNotify},
    {QM_OP_PERMISSIONS, true, Snap::kNone, OpPermissions},
    {QM_OP_ID_LIST, true, Snap::kNone, OpIdList},
    {QM_OP_NO_OP, true, Snap::kAttributes, OpNoOp},
    {QM_OP_FILTER_DELETE, true, Snap::kNone, OpFilterDelete},
    {QM_OP_FILTER_FETCH, true, Snap::kAttributes, OpFilterFetch},
    {QM_OP_FILTER_SELECT, true, Snap::kAttributes, OpFilterSelect},
    {QM_OP_FILTER_COUNT, true, Snap::kNone, OpFilterCount},
    {QM_OP_REVISION_CANCEL, true, Snap::kAttributes, OpRevisionCancel},
    {QM_OP_REVISION_POST, true, Snap::kNone, OpRevisionPost},
    {QM_OP_REVISION_QUERY, true, Snap::kNone, OpRevisionQuery},
    {QM_OP_REVISION_DIRTY, true, Snap::kNone, OpRevisionDirty},
    {QM_OP_REVISION_LIST, true, Snap::kNone, OpRevisionList},
    {QM_OP_TABLE_HANDLES, true, Snap::kNone, OpTableHandles},
    {QM_OP_DELETE_ALL, true, Snap::kNone, OpDeleteAll},
    {QM_OP_RECORD_CLEAR, true, Snap::kAttributes, OpRecordClear},
    {QM_OP_RECORD_INIT_EX, true, Snap::kAttributes, OpRecordInitEx},
    {QM_OP_FIELD_DESCRIPTION, true, Snap::kNone, OpFieldDescription},
    {QM_OP_FIELD_EXISTS, true, Snap::kNone, OpFieldExists},
}};

// The operations by code, the first-generation variant where there is one,
// else the template's: the codes 0 to kPositiveCodes - 1 (Get, Put and the
// other common requests), then the extended codes from QM_OP_OPEN_EX down
// (-10000 to -10255). Any other code is looked up in turn.
constexpr std::int32_t kPositiveCodes = 64;
constexpr std::int32_t kExtendedCodes = 256;
using OperationIndex = std::array<const Operation*, kPositiveCodes + kExtendedCodes>;

// The slot of `code` in the index, or -1.
constexpr std::int32_t IndexSlot(std::int32_t code) {
  if (code >= 0 && code < kPositiveCodes) return code;
  const std::int32_t below = QM_OP_OPEN_EX - code;
  if (below >= 0 && below < kExtendedCodes) return kPositiveCodes + below;
  return -1;
}

OperationIndex IndexOperations() {
  OperationIndex built{};
  for (const Operation& o : kOperations)
    if (const std::int32_t at = IndexSlot(o.code); at >= 0) built[at] = &o;
  for (const Operation& o : kFirstGenerationForm.operations)
    if (const std::int32_t at = IndexSlot(o.code); at >= 0) built[at] = &o;
  return built;
}

// Built when the framework loads, before any library can send a request
// (both tables it reads are constants, initialised before any code runs):
// a request reads it without a guard or a call.
const OperationIndex kIndexedOperations = IndexOperations();

// A form's replacement first (and the forms it extends), then the
// first-generation variants chosen by roto ID, then the template's.
const Operation* FindOperation(const ViewForm* form, std::int32_t code) {
  for (const ViewForm* f = form; f != nullptr; f = f->base)
    for (const Operation& o : f->operations)
      if (o.code == code) return &o;
  if (const std::int32_t at = IndexSlot(code); at >= 0) return kIndexedOperations[at];
  for (const Operation& o : kFirstGenerationForm.operations)
    if (o.code == code) return &o;
  for (const Operation& o : kOperations)
    if (o.code == code) return &o;
  return nullptr;
}

Status Unsupported(const ViewLibrary& library, const QmRequest& r, std::int32_t session) {
  PostTemplateMessage(host::services::Session::Find(session), library.constants,
                      msg::kUnsupported, MessageArg::Number(r.operation));
  return vs::kUnsupported;
}

// Request completion on the request's session, found through `kept` (the
// instance's cache, or a copy of it taken before the handler ran: a Close
// frees the instance). Session 0 completes on the session of the runtime
// call in progress, as RequestComplete finds it.
Status Complete(std::int32_t operation, Status s, std::int32_t session,
                host::services::SessionCache& kept) {
  if (session == 0) return host::runtime::RequestComplete(operation, s, session);
  return host::runtime::RequestCompleteOn(kept.Get(session), s);
}

// RequestLeave on every way out, an exception included. The state is
// saved and put back as one block (field by field it costs twice as much).
struct RequestFrame {
  static_assert(std::is_trivially_copyable_v<RequestState>);
  Instance* in;
  RequestState saved;
  explicit RequestFrame(Instance* instance) : in(instance) {
    std::memcpy(static_cast<void*>(&saved), &Own(*instance).request, sizeof saved);
  }
  ~RequestFrame() {
    if (in != nullptr) std::memcpy(static_cast<void*>(&Own(*in).request), &saved, sizeof saved);
  }
};

Status RunEachPut(const ViewLibrary& library, const ViewForm* form, const QmRequest& r,
                  Instance& in, std::int32_t session);

Status RunOnInstance(const ViewLibrary& library, const ViewForm* form, const Operation& op,
                     QmRequest& r, Instance* in) {
  // A stale, forged or foreign handle: the library's table does not know it.
  if (in == nullptr || Own(*in).library != &library) return host::runtime::kBadHandle;
  if (r.operation == QM_OP_BLK_PUT && (r.word2 & kBlkPutEach) != 0)
    return RunEachPut(library, form, r, *in, Own(*in).session_id);
  // RequestEnter: the caller's per-request state waits in this frame.
  RequestFrame frame(in);
  const RequestState& saved = frame.saved;
  Own(*in).request.pending = 0;
  Own(*in).request.changed = false;
  Own(*in).request.word[0] = 0;
  Own(*in).request.request = &r;
  Own(*in).request.operation = r.operation;
  Own(*in).request.nesting = kNestRequest;
  const bool snap = saved.nesting == kNestNone && op.snap != Snap::kNone && HasFieldListeners(*in);
  if (snap) TakeSnapshot(*in, op.snap == Snap::kValues);
  Call call{library, r, in, form};
  if (op.code == QM_OP_CLOSE) frame.in = nullptr;  // the handler frees the instance
  Status s = op.handler(call);
  if (snap) s = NotifyAfter(*in, op.snap == Snap::kValues, s);
  return s;
}

// A request's handler with the answers Dispatch gives for a handler that
// throws: out of memory posts the template's message naming the operation.
// `session` is read when the message is posted (the body may find it).
template <class Body>
Status Caught(const ViewLibrary& library, std::int32_t operation, const std::int32_t& session,
              Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // Open and OpenEx alike are named by the Open string.
    const std::int32_t named = operation == QM_OP_OPEN_EX ? QM_OP_OPEN : operation;
    PostTemplateMessage(host::services::Session::Find(session), library.constants, msg::kNoMemory,
                        OperationArg(named));
    return vs::kNoMemory;
  } catch (...) {
    return vs::kGeneral;
  }
}

// A BlkPut with kBlkPutEach: each field as the Put request the caller
// would have sent for it, with that request's completion.
Status RunEachPut(const ViewLibrary& library, const ViewForm* form, const QmRequest& r,
                  Instance& in, std::int32_t session) {
  const Operation* put = FindOperation(form, QM_OP_PUT);
  return EachPutOfBlock(r, [&](QmRequest& one) {
    const Status s = Caught(library, QM_OP_PUT, session,
                           [&] { return RunOnInstance(library, form, *put, one, &in); });
    return Complete(QM_OP_PUT, s, session, Own(in).session_cache);
  });
}

}  // namespace

std::int16_t Dispatch(const ViewLibrary& library, QmRequest* request, const ViewForm* form) {
  if (request == nullptr) return vs::kGeneral;
  QmRequest& r = *request;
  std::int32_t session = 0;
  host::services::SessionCache kept;
  const Status s = Caught(library, r.operation, session, [&]() -> Status {
    const Operation* op = FindOperation(form, r.operation);
    // The session the request speaks for: its instance's, or word 3 for the
    // operations without one (and for an unknown code without a live instance).
    Instance* in = op == nullptr || op->instance ? HandleFind(r.instance) : nullptr;
    // Every library's instances share one table: another library's instance
    // is no instance here (its session is not the request's either).
    if (in != nullptr && Own(*in).library != &library) in = nullptr;
    session = in != nullptr ? Own(*in).session_id : r.word3;
    // Found now and copied: the handler may close the instance.
    if (in != nullptr && session != 0) {
      Own(*in).session_cache.Get(session);
      kept = Own(*in).session_cache;
    }
    if (op == nullptr) return Unsupported(library, r, session);
    if (op->instance) return RunOnInstance(library, form, *op, r, in);
    Call call{library, r, nullptr, form};
    return op->handler(call);
  });
  return Complete(r.operation, s, session, kept);
}

// A nested request answers as the caller's own requests do: through the form
// the instance was opened with, so a process view's own Read never reaches
// the template's table code.
Status RunOwn(Instance& in, QmRequest& request) {
  request.instance = Own(in).handle;
  return Dispatch(*Own(in).library, &request, Own(in).form);
}

Status OpCapabilities(Call& c) {
  return WriteOut(c.request.ptr[0], c.library.constants.capabilities);
}

Status OpPermissions(Call& c) {
  return WriteOut(c.request.ptr[0], c.library.constants.permissions);
}

Status OpNoOp(Call&) { return 0; }

}  // namespace qm::framework
