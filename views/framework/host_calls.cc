// The template's statuses and messages on top of the runtime's hand-back.
#include "framework/routines.h"
#include "host/runtime/completion.h"
#include "host/services/security.h"
#include "instance_access.h"

namespace qm::framework {

Status HandBack(std::int32_t operation, Status status) {
  return host::runtime::StatusHandBack(operation, status);
}

// The hand-back goes by the instance's own database link, where HandBack goes by the operation
// number.
Status DbHandBack(const Instance& in, Status status) {
  return host::runtime::DatabaseHandBack(Own(in).link, status);
}

// Folds the pending status, where validators leave what they want reported, into `status` through
// Merge. Clearing it afterwards keeps one request's pending status from being merged again into a
// later one.
Status TakePending(Instance& in, Status status) {
  const Status merged = Merge(status, Own(in).request.pending);
  Own(in).request.pending = 0;
  return merged;
}

host::services::Session* SessionOf(const Instance& in) {
  return Own(in).session_cache.Get(Own(in).session_id);
}

// No session, or a nonzero status from HasRight, counts as not granted, whatever `granted` then
// holds.
bool UserGranted(const Instance& in, std::string_view right) {
  const host::services::Session* s = SessionOf(in);
  bool granted = false;
  return s != nullptr && host::services::HasRight(*s, right, &granted) == 0 && granted;
}

void PostViewMessage(const Instance& in, std::int32_t number, const MessageArg& arg2,
                     const MessageArg& arg3) {
  PostTemplateMessage(SessionOf(in), in.constants(), number, arg2, arg3);
}

void LoadString(const Instance& in, std::int32_t id, char* out, int size) {
  LoadAppString(SessionOf(in), id, out, size);
}

MessageArg OperationArg(std::int32_t operation) {
  const std::int32_t id = OperationNameString(operation);
  return id != 0 ? MessageArg::String(id) : MessageArg::Number(operation);
}

// Posts the store's last error only for an error status and when the instance has a database; the
// status goes through DbHandBack in every case.
Status DbFail(Instance& in, Status status) {
  if (DbIsError(status) && Own(in).database != nullptr)
    PostHostError(SessionOf(in), Own(in).database->last_error());
  return DbHandBack(in, status);
}

// Tests the library's constant permissions, not the user's rights: with permissions 9 (insert 1
// and read 8), bit 8 passes and bit 2 posts the message and is refused.
Status PermissionCheck(Instance& in, std::int32_t bit, std::int32_t name_string) {
  if ((in.constants().permissions & bit) != 0) return 0;
  PostViewMessage(in, msg::kNotPermitted, MessageArg::String(name_string));
  return vs::kNotPermitted;
}

}  // namespace qm::framework
