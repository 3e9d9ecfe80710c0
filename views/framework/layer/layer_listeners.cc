// Listeners on a layer: one node per registration, seen by the template's
// event raising (own fields, their numbers turned into 32-bit IDs) and by the
// partner through a relay (partner fields and the partner's row events).
#include <algorithm>

#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// Events 0 (value), 1 (flagged) and 2 (attributes) name a field in arg1.
std::int16_t OwnEvent(void* user, std::int32_t event, std::int32_t roto, std::intptr_t arg1,
                      std::intptr_t arg2, void* context1, void* context2) {
  const auto* node = static_cast<const LayerListener*>(user);
  if (event >= 0 && event <= 2) arg1 = LayerFieldId(*node->layer, static_cast<std::int32_t>(arg1));
  return node->callback(node->user_data, event, roto, arg1, arg2, context1, context2);
}

QmRequest NotifyRequest(QmListener callback, void* user, std::int32_t mode) {
  QmRequest q{};
  q.operation = QM_OP_NOTIFY;
  q.word2 = mode;
  q.ptr[0] = reinterpret_cast<void*>(callback);
  q.ptr[1] = user;
  return q;
}

}  // namespace

std::int16_t LayerRelay(void* user, std::int32_t event, std::int32_t roto, std::intptr_t arg1,
                        std::intptr_t arg2, void* context1, void* context2) {
  if (event == kEventClosing) return 0;
  const auto* node = static_cast<const LayerListener*>(user);
  return node->callback(node->user_data, event, roto, arg1, arg2, context1, context2);
}

// Mode 0 registers (a null callback answers 1000, as the template), mode 1
// removes the registration of that callback and user data; other modes do
// nothing.
Status LayerNotify(Instance& in, const QmRequest& r) {
  LayerState& st = LayerOf(in);
  const auto callback = reinterpret_cast<QmListener>(r.ptr[0]);
  const auto mode = static_cast<std::uint32_t>(r.word2);
  if ((mode & 3) == 0) {
    if (callback == nullptr) return vs::kGeneral;
    auto node = std::make_unique<LayerListener>(
        LayerListener{callback, r.ptr[1], mode & ~3u, Own(in).handle, st.layer});
    // A listener of records alone is one on both sides too.
    const std::int32_t quiet = static_cast<std::int32_t>(mode & kNotifyRecordsOnly);
    Status s = SvNotify(st.partner, LayerRelay, node.get(), quiet);
    if (IsError(s)) return s;
    s = Merge(s, LayerOwn(in, NotifyRequest(OwnEvent, node.get(), quiet)));
    if (IsError(s)) {
      SvNotify(st.partner, LayerRelay, node.get(), 1);
      return s;
    }
    st.listeners.push_back(std::move(node));
    return s;
  }
  if ((mode & 3) != 1) return 0;
  auto it = std::find_if(st.listeners.begin(), st.listeners.end(), [&](const auto& n) {
    return n->callback == callback && n->user_data == r.ptr[1];
  });
  if (it == st.listeners.end()) return 0;
  SvNotify(st.partner, LayerRelay, it->get(), 1);
  LayerOwn(in, NotifyRequest(OwnEvent, it->get(), 1));
  st.listeners.erase(it);
  return 0;
}

}  // namespace qm::framework
