// The per-thread frames of the runtime calls in progress (internal; what a
// view may read of them is in call_context.h).
#pragma once

#include <cstdint>

#include "host/runtime/request.h"

namespace host::runtime {

// Pushes a frame for one call into a library on this thread; the frame is
// popped when the scope ends.
class CallScope {
 public:
  CallScope(std::int32_t operation, std::int32_t session, std::int32_t compose_count);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

// The count announced on this thread for the next Compose on `view`, taken
// (so it serves one Compose), or -1.
std::int32_t TakeComposeHandleCount(QmViewHandle view);

}  // namespace host::runtime
