#include "handle_table.h"

#include <mutex>
#include <unordered_map>

#include "framework/instance.h"

namespace qm::framework {
namespace {

struct Table {
  std::mutex mutex;
  std::uint32_t last = 0;
  std::unordered_map<std::uint32_t, std::unique_ptr<Instance>> live;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: instances may outlive static teardown
  return *table;
}

}  // namespace

std::uint32_t HandleAdd(std::unique_ptr<Instance> instance) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  std::uint32_t h = ++t.last;
  if (h == 0) h = ++t.last;  // 0 is "none"
  instance->handle = h;
  t.live.emplace(h, std::move(instance));
  return h;
}

Instance* HandleFind(std::uint32_t handle) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  auto it = t.live.find(handle);
  return it == t.live.end() ? nullptr : it->second.get();
}

void HandleRemove(std::uint32_t handle) {
  std::unique_ptr<Instance> gone;
  {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return;
    gone = std::move(it->second);
    t.live.erase(it);
  }
  // Destroyed outside the lock: closing tables may take a while.
}

}  // namespace qm::framework
