/*
 * Keeps trace lines in memory and holds the sink that the whole process shares. Writers and
 * readers of a memory sink meet at its mutex, with an atomic flag telling whether there are lines
 * to fetch. The shared sink is swapped under a mutex of its own and handed out as a shared
 * pointer, so a holder keeps it after a swap.
 */
#include "host/services/trace.h"

#include <utility>

namespace host::services {

namespace {

class DiscardingTraceSink final : public TraceSink {
 public:
  void Write(std::string_view) override {}
};

std::mutex process_sink_mutex;

// Returns a reference to the slot itself, so callers hold process_sink_mutex while they use it.
std::shared_ptr<TraceSink>& ProcessSinkSlot() {
  static std::shared_ptr<TraceSink> sink = std::make_shared<DiscardingTraceSink>();
  return sink;
}

}  // namespace

void MemoryTraceSink::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
  holds_.store(true, std::memory_order_release);
}

std::vector<std::string> MemoryTraceSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void MemoryTraceSink::Clear() {
  // An empty sink is left without taking the mutex.
  if (!holds_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  lines_.clear();
  holds_.store(false, std::memory_order_release);
}

std::vector<std::string> MemoryTraceSink::Take() {
  if (!holds_.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(mutex_);
  holds_.store(false, std::memory_order_release);
  return std::exchange(lines_, {});
}

std::shared_ptr<TraceSink> ProcessTraceSink() {
  std::lock_guard lock(process_sink_mutex);
  return ProcessSinkSlot();
}

void SetProcessTraceSink(std::shared_ptr<TraceSink> sink) {
  std::lock_guard lock(process_sink_mutex);
  ProcessSinkSlot() = sink ? std::move(sink) : std::make_shared<DiscardingTraceSink>();
}

}  // namespace host::services
