#include "framework/forms/form_dispatch.h"

#include <new>

#include "framework/handle_table.h"
#include "framework/listeners.h"
#include "framework/routines.h"
#include "host/runtime/completion.h"
#include "host/runtime/runtime_status.h"

namespace qm::framework {
namespace {

const FormOperation* FindFormOperation(const ViewForm& form, std::int32_t code) {
  for (const ViewForm* f = &form; f != nullptr; f = f->base)
    for (const FormOperation& o : f->operations)
      if (o.code == code) return &o;
  return nullptr;
}

// Restores the caller's per-request state on every way out.
struct FormFrame {
  Instance* in;
  RequestState saved;
  ~FormFrame() {
    if (in != nullptr) in->request = saved;
  }
};

Status RunFormOperation(const ViewLibrary& library, const FormOperation& op, QmRequest& r,
                        Instance* in) {
  if (in == nullptr || in->library != &library) return host::runtime::kBadHandle;
  FormFrame frame{in, in->request};
  in->request.pending = 0;
  in->request.changed = false;
  in->request.word[0] = 0;
  in->request.request = &r;
  in->request.operation = r.operation;
  in->request.nesting = kNestRequest;
  const bool values = op.snap == FormSnap::kValues;
  const bool snap =
      frame.saved.nesting == kNestNone && op.snap != FormSnap::kNone && !in->listeners.empty();
  if (snap) TakeSnapshot(*in, values);
  Call call{library, r, in};
  if (op.code == QM_OP_CLOSE) frame.in = nullptr;
  Status s = op.handler(call);
  if (snap) s = NotifyAfter(*in, values, s);
  return s;
}

}  // namespace

std::int16_t FormDispatch(const ViewLibrary& library, const ViewForm& form, QmRequest* request) {
  if (request == nullptr) return vs::kGeneral;
  const FormOperation* op = FindFormOperation(form, request->operation);
  if (op == nullptr) return Dispatch(library, request);
  QmRequest& r = *request;
  Instance* in = op->instance ? HandleFind(r.instance) : nullptr;
  const std::int32_t session = in != nullptr ? in->session_id : r.word3;
  Status s;
  try {
    if (op->instance) {
      s = RunFormOperation(library, *op, r, in);
    } else {
      Call call{library, r, nullptr};
      s = op->handler(call);
    }
  } catch (const std::bad_alloc&) {
    const std::int32_t named = r.operation == QM_OP_OPEN_EX ? QM_OP_OPEN : r.operation;
    PostTemplateMessage(host::services::Session::Find(session), library.constants, msg::kNoMemory,
                        OperationArg(named));
    s = vs::kNoMemory;
  } catch (...) {
    s = vs::kGeneral;
  }
  return host::runtime::RequestComplete(r.operation, s, session);
}

std::int16_t FormIdentify(const ViewLibrary& library, const ViewForm& form, QmIdentify* block) {
  const ViewForm* f = &form;
  while (f != nullptr && f->identify == nullptr) f = f->base;
  if (block == nullptr || f == nullptr) return Identify(library, block);
  try {
    return f->identify(library, block);
  } catch (...) {
    return vs::kGeneral;
  }
}

}  // namespace qm::framework
