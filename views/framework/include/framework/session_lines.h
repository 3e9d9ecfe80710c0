// What a view's own code writes through its session: a line of the trace
// and the session's date into a field of its record. Both do nothing once
// the session has ended.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/instance.h"

namespace qm::framework {

// One line to the session's trace.
void SessionTrace(const Instance& in, std::string_view line);
// The session's date (the "current date" of a new record) into `field`.
void SetFieldSessionDate(Instance& in, std::int32_t field);

}  // namespace qm::framework
