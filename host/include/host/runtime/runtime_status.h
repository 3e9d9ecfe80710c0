// The statuses the view runtime answers of its own, beside those of
// host/core/status.h (kInvalidValue for a call the runtime cannot make
// sense of, kHostFailure for a table that is full).
#pragma once

#include "host/core/status.h"

namespace host::runtime {

// A roto ID that no registry names, or a library file that is missing or
// does not load (the reason is written to the trace): "subview library
// failed to load".
inline constexpr Status kLibraryLoadFailed = 100;
// A library that has no answer to an identification query.
inline constexpr Status kNoAnswer = 103;
// A library, instance or database link handle that is not live.
inline constexpr Status kBadHandle = 30040;

}  // namespace host::runtime
