// What a view may ask about the runtime call it is serving.
//
// While the runtime runs a library's rotoEntry it keeps a frame for that
// call on the calling thread: the operation, the session (word 3 of Open,
// OpenEx, Create and Drop, else the session the instance was opened for)
// and, for a Compose, the number of handle pairs its caller announced.
// Frames nest with nested calls and belong to their thread, so nothing of
// one session's call is seen by another thread.
//
// A view that is called directly (not through the runtime) sees no frame of
// its own: CurrentSession then answers the session of an enclosing runtime
// call on this thread, or 0.
#pragma once

#include <cstdint>

#include "host/core/status.h"
#include "host/runtime/request.h"

namespace host::runtime {

// The session of the innermost runtime call on this thread that has one; 0
// outside every call.
std::int32_t CurrentSession();

// True when the innermost runtime call on this thread was made by a view
// while it served another runtime call (a view calling a view, activation
// and upgrade views included); false for the outermost call, which comes
// from outside the view libraries (a script, a screen, a program), and
// outside every call. Views keep internal instance modes and stored secrets
// to the calls for which this holds.
bool CalledByView();

// Announces the number of handle pairs in the list of the next Compose that
// this thread runs through the runtime on `view` (the platform's ordinal
// 144). A later announcement replaces an unused one. kBadHandle when the
// pair is not an open view.
Status SetComposeHandleCount(QmViewHandle view, std::int32_t count);

// Inside a Compose run through the runtime: the count announced for it, or
// -1 when none was (nor outside a Compose).
std::int32_t ComposeHandleCount();

}  // namespace host::runtime
