#include "handle_table.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "framework/instance.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

struct Table {
  std::mutex mutex;
  std::uint32_t last = 0;
  std::unordered_map<std::uint32_t, std::unique_ptr<Instance>> live;
};

// Counts the instances that left the table; changed under its mutex. Kept
// outside it (constant initialised) so that a found handle reads it without
// the table's guarded static.
constinit std::atomic<std::uint64_t> instances_removed{0};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: instances may outlive static teardown
  return *table;
}

// The instances this thread found lately, by the handle's low bits (a view
// and the subviews it calls in turn each keep their own slot). While no
// instance has left the table since, a handle still names its instance and
// the lock is not needed.
struct LastFound {
  std::uint32_t handle = 0;
  Instance* instance = nullptr;
  std::uint64_t removals = 0;
};
constexpr std::uint32_t kLastFound = 64;
thread_local LastFound last_found[kLastFound];

}  // namespace

std::uint32_t HandleAdd(std::unique_ptr<Instance> instance) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  std::uint32_t h = ++t.last;
  if (h == 0) h = ++t.last;  // 0 is "none"
  Own(*instance).handle = h;
  t.live.emplace(h, std::move(instance));
  return h;
}

Instance* HandleFind(std::uint32_t handle) {
  LastFound& last = last_found[handle % kLastFound];
  if (handle != 0 && last.handle == handle &&
      last.removals == instances_removed.load(std::memory_order_acquire))
    return last.instance;
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  auto it = t.live.find(handle);
  if (it == t.live.end()) return nullptr;
  last = {handle, it->second.get(), instances_removed.load(std::memory_order_relaxed)};
  return it->second.get();
}

void HandleRemove(std::uint32_t handle) {
  std::unique_ptr<Instance> gone;
  {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return;
    // Counted before it goes: a thread that still sees the old count found
    // the instance while it was live.
    instances_removed.fetch_add(1, std::memory_order_release);
    gone = std::move(it->second);
    t.live.erase(it);
  }
  // Destroyed outside the lock: closing tables may take a while.
}

}  // namespace qm::framework
