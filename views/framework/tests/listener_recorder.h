// A change listener for tests: records each event and answers a chosen
// status for one event number (or every event).
#pragma once

#include <cstdint>
#include <vector>

#include "host/runtime/request.h"

namespace qm::framework::testing {

struct Event {
  std::int32_t event, arg1, arg2;
  bool operator==(const Event&) const = default;
};

struct Recorder {
  std::vector<Event> events;
  std::int32_t fail_event = -2;  // -1: every event
  std::int16_t answer = 0;

  static std::int16_t Callback(void* user, std::int32_t event, std::int32_t, std::intptr_t arg1,
                               std::intptr_t arg2, void*, void*) {
    auto* r = static_cast<Recorder*>(user);
    r->events.push_back({event, static_cast<std::int32_t>(arg1), static_cast<std::int32_t>(arg2)});
    return r->fail_event == -1 || r->fail_event == event ? r->answer : 0;
  }

  // The Notify request that registers (mode 0) or removes (mode 1) it.
  QmRequest Notify(std::int32_t mode = 0) {
    QmRequest q{};
    q.operation = QM_OP_NOTIFY;
    q.word2 = mode;
    q.ptr[0] = reinterpret_cast<void*>(&Callback);
    q.ptr[1] = this;
    return q;
  }
};

}  // namespace qm::framework::testing
