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

struct LoadedLibrary;

// What one of a thread's last requests on an instance resolved to (Run in
// calls.cc keeps them and says when they are still good).
struct LastRun {
  std::uint64_t generation = 0;
  QmViewHandle view{0, 0};
  const LoadedLibrary* library = nullptr;  // null: nothing resolved yet
  std::int32_t session = 0;
};

// This thread's frames, innermost last. Every request pushes and pops one,
// so the first kHeld live in place (no allocation, no initialisation on
// first use); frames nested deeper go to a list of their own. The thread's
// last runs share the block, so that a request addresses one thread-local.
struct Frames {
  static constexpr std::uint32_t kHeld = 64;
  Frame held[kHeld];
  std::uint32_t depth;
  static constexpr std::uint32_t kLastRuns = 64;
  LastRun last_runs[kLastRuns];
};
extern thread_local constinit Frames frames;

// The frames beyond the first kHeld.
void PushDeepFrame(const Frame& frame);
void PopDeepFrame();
// Frame `at` (below depth).
const Frame& FrameAt(std::uint32_t at);

// The address of a thread-local, taken once and kept by the caller. In a
// shared library each look-up of a thread-local is a call; the compiler
// would make it again at each use rather than keep the address, which this
// hides from it.
template <class T>
T* Pinned(T* address) {
  asm("" : "+r"(address));
  return address;
}

// Pushes a frame for one call into a library on this thread; the frame is
// popped when the scope ends. The thread's frames are addressed once.
class CallScope {
 public:
  CallScope(std::int32_t operation, std::int32_t session, std::int32_t compose_count)
      : CallScope(*Pinned(&frames), operation, session, compose_count) {}
  // On this thread's frames, addressed by the caller.
  CallScope(Frames& thread, std::int32_t operation, std::int32_t session,
            std::int32_t compose_count)
      : frames_(thread) {
    Frames& f = frames_;
    const Frame frame{operation, session, compose_count};
    const std::uint32_t depth = f.depth;
    if (depth < Frames::kHeld)
      f.held[depth] = frame;
    else
      PushDeepFrame(frame);
    f.depth = depth + 1;
  }
  ~CallScope() {
    if (--frames_.depth >= Frames::kHeld) PopDeepFrame();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Frames& frames_;
};

// The count announced on this thread for the next Compose on `view`, taken
// (so it serves one Compose), or -1.
std::int32_t TakeComposeHandleCount(QmViewHandle view);

}  // namespace host::runtime
