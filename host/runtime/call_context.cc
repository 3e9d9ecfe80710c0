/*
 * Keeps this thread's stack of runtime calls and answers from it which session is running and what
 * handle count the innermost Compose got. An announced count waits in `pending` until a Compose on
 * that view takes it into its frame. The frames and the pending count are thread-local, so they
 * need no lock.
 */
#include "host/runtime/call_context.h"

#include <vector>

#include "call_frames.h"
#include "instance_table.h"
#include "host/runtime/runtime_status.h"

namespace host::runtime {
namespace {

struct PendingCompose {
  QmViewHandle view{0, 0};
  std::int32_t count = -1;
};

thread_local std::vector<Frame> deep_frames;
thread_local PendingCompose pending;

}  // namespace

thread_local constinit Frames frames{};

void PushDeepFrame(const Frame& frame) { deep_frames.push_back(frame); }

void PopDeepFrame() { deep_frames.pop_back(); }

const Frame& FrameAt(std::uint32_t at) {
  // With 64 held in place, frame 64 is deep_frames[0].
  return at < Frames::kHeld ? frames.held[at] : deep_frames[at - Frames::kHeld];
}

std::int32_t CurrentSession() {
  for (std::uint32_t at = frames.depth; at-- > 0;) {
    // A frame with session 0 defers to the nearest outer one that has a session.
    if (const std::int32_t session = FrameAt(at).session; session != 0) return session;
  }
  return 0;
}

bool CalledByView() { return frames.depth >= 2; }

Status SetComposeHandleCount(QmViewHandle view, std::int32_t count) {
  if (!FindInstance(view)) return kBadHandle;
  pending = {view, count};
  return status::kOk;
}

std::int32_t ComposeHandleCount() {
  if (frames.depth == 0) return -1;
  const Frame& innermost = FrameAt(frames.depth - 1);
  return innermost.operation == QM_OP_COMPOSE ? innermost.compose_count : -1;
}

std::int32_t TakeComposeHandleCount(QmViewHandle view) {
  // A mismatch leaves the count waiting for its own view.
  if (pending.count < 0 || pending.view.library != view.library ||
      pending.view.instance != view.instance) {
    return -1;
  }
  const std::int32_t count = pending.count;
  pending = {};
  return count;
}

}  // namespace host::runtime
