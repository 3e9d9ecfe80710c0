// The instances opened through the runtime (internal).
#pragma once

#include <cstdint>

#include "host/runtime/request.h"

namespace host::runtime {

// True when the pair's library handle is live and the instance was opened
// through the runtime in that library and not closed; *session (when given)
// receives the session it was opened for.
bool FindInstance(QmViewHandle view, std::int32_t* session = nullptr);

}  // namespace host::runtime
