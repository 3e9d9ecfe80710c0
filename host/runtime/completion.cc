/*
 * Routes answers and trace lines to a session; when the caller passes 0, the current call's
 * session stands in.
 */
#include "host/runtime/completion.h"

#include "host/runtime/call_context.h"
#include "host/services/session.h"
#include "host/services/trace.h"

namespace host::runtime {
namespace {

services::Session* FindSession(std::int32_t session) {
  return services::Session::Find(session != 0 ? session : CurrentSession());
}

}  // namespace

Status RequestComplete(std::int32_t /*operation*/, Status answer, std::int32_t session) {
  return RequestCompleteOn(FindSession(session), answer);
}

Status LastReturnCode(std::int32_t session) {
  // Unlike FindSession, 0 does not fall back to the current call: it yields kOk, as an unknown
  // session does.
  services::Session* s = session != 0 ? services::Session::Find(session) : nullptr;
  return s ? s->last_return_code() : status::kOk;
}

void Trace(std::string_view line, std::int32_t session) {
  if (services::Session* s = FindSession(session)) {
    s->Trace(line);
  } else {
    // Reached, for example, when tracing with session 0 outside a call.
    services::ProcessTraceSink()->Write(line);
  }
}

}  // namespace host::runtime
