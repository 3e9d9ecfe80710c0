// Request completion, the status hand-back, the session's last return code
// and trace lines: the calls a view makes on the runtime around its own work.
//
// Request completion is the last step of every rotoEntry call: the view
// hands over the operation code and its status and returns what completion
// answers. Completion is the one place where the table store's 119 (not
// found) becomes 1020 and 121 (no more records) becomes 1021, the numbers
// every caller of rotoEntry tests; every other status passes unchanged. It
// records the answer as the session's last return code, which a screen
// reads after each write; nested requests complete before the request that
// runs them, so the outermost request's status is the one left.
//
// The status hand-back is what a view passes each result through before it
// goes on (a result of another view, a listener, a database, filter or
// revision call). It answers the status to continue with, today always the
// status given, and records nothing.
//
// The session: the one given, else the session of the runtime call in
// progress on this thread (call_context.h); a session that has ended, or
// none, records nothing. These calls never fail.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/core/status.h"

namespace host::runtime {

// Request completion (the platform's ordinal 1001).
Status RequestComplete(std::int32_t operation, Status status, std::int32_t session = 0);

// The status completion answers for `status`.
inline Status CompletedStatus(Status status) {
  if (status == status::kNotFound) return status::kRecordNotFound;
  if (status == status::kEndOfFetch) return status::kNoMoreRecords;
  return status;
}

// Request completion on a session the caller found itself
// (services::SessionCache): null records nothing, as for a session that has
// ended. Inline, for the dispatcher's every request; a template only so
// that this header need not include the session's.
template <class Session>
Status RequestCompleteOn(Session* session, Status status) {
  const Status answer = CompletedStatus(status);
  if (session != nullptr) session->set_last_return_code(answer);
  return answer;
}

// Status hand-back after an operation (1005) and after a database, filter
// or revision call (1000, 1002 to 1004; `code` is the link or the call's
// code). Both answer `status`; inline, since every view-to-view call
// passes its result through.
inline Status StatusHandBack(std::int32_t /*operation*/, Status status) { return status; }
inline Status DatabaseHandBack(std::int32_t /*code*/, Status status) { return status; }

// The status of the session's last completed request; 0 before the first
// or for a session that is not live.
Status LastReturnCode(std::int32_t session);

// One trace line (143): to the session's trace when the session is live,
// else to the process sink.
void Trace(std::string_view line, std::int32_t session = 0);

}  // namespace host::runtime
