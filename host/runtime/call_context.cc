#include "host/runtime/call_context.h"

#include <vector>

#include "call_frames.h"
#include "instance_table.h"
#include "host/runtime/runtime_status.h"

namespace host::runtime {
namespace {

struct Frame {
  std::int32_t operation;
  std::int32_t session;
  std::int32_t compose_count;
};

struct PendingCompose {
  QmViewHandle view{0, 0};
  std::int32_t count = -1;
};

thread_local std::vector<Frame> frames;
thread_local PendingCompose pending;

}  // namespace

CallScope::CallScope(std::int32_t operation, std::int32_t session, std::int32_t compose_count) {
  frames.push_back({operation, session, compose_count});
}

CallScope::~CallScope() { frames.pop_back(); }

std::int32_t CurrentSession() {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->session != 0) return it->session;
  }
  return 0;
}

bool CalledByView() { return frames.size() >= 2; }

Status SetComposeHandleCount(QmViewHandle view, std::int32_t count) {
  if (!FindInstance(view)) return kBadHandle;
  pending = {view, count};
  return status::kOk;
}

std::int32_t ComposeHandleCount() {
  if (frames.empty() || frames.back().operation != QM_OP_COMPOSE) return -1;
  return frames.back().compose_count;
}

std::int32_t TakeComposeHandleCount(QmViewHandle view) {
  if (pending.count < 0 || pending.view.library != view.library ||
      pending.view.instance != view.instance) {
    return -1;
  }
  const std::int32_t count = pending.count;
  pending = {};
  return count;
}

}  // namespace host::runtime
