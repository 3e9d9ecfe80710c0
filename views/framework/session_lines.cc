// The session's trace and date for a view's own code (session_lines.h).
#include "framework/session_lines.h"

#include "framework/routines.h"
#include "host/services/session.h"

namespace qm::framework {

void SessionTrace(const Instance& in, std::string_view line) {
  if (host::services::Session* s = SessionOf(in)) s->Trace(line);
}

void SetFieldSessionDate(Instance& in, std::int32_t field) {
  if (host::services::Session* s = SessionOf(in)) SetFieldDate(in, field, s->date());
}

}  // namespace qm::framework
