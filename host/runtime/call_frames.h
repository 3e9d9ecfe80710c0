// The per-thread frames of the runtime calls in progress (internal; what a
// view may read of them is in call_context.h).
#pragma once

#include <cstdint>

#include "host/runtime/request.h"

namespace host::runtime {

struct Frame {
  std::int32_t operation;
  std::int32_t session;
  std::int32_t compose_count;
};

// This thread's frames, innermost last. Every request pushes and pops one,
// so the first kHeld live in place (no allocation, no initialisation on
// first use); frames nested deeper go to a list of their own.
struct Frames {
  static constexpr std::uint32_t kHeld = 64;
  Frame held[kHeld];
  std::uint32_t depth;
};
extern thread_local constinit Frames frames;

// The frames beyond the first kHeld.
void PushDeepFrame(const Frame& frame);
void PopDeepFrame();
// Frame `at` (below depth).
const Frame& FrameAt(std::uint32_t at);

// Pushes a frame for one call into a library on this thread; the frame is
// popped when the scope ends.
class CallScope {
 public:
  CallScope(std::int32_t operation, std::int32_t session, std::int32_t compose_count) {
    Frames& f = frames;
    const Frame frame{operation, session, compose_count};
    if (f.depth < Frames::kHeld)
      f.held[f.depth] = frame;
    else
      PushDeepFrame(frame);
    ++f.depth;
  }
  ~CallScope() {
    Frames& f = frames;
    if (--f.depth >= Frames::kHeld) PopDeepFrame();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

// The count announced on this thread for the next Compose on `view`, taken
// (so it serves one Compose), or -1.
std::int32_t TakeComposeHandleCount(QmViewHandle view);

}  // namespace host::runtime
