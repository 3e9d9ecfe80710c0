// A table of values named by small integer handles.
//
// Handles run from 1 to `max` and are handed out in turn, skipping those in
// use, so a released handle is given again only after every other one has
// been: with 32-bit handles never while a process runs, with 16-bit ones
// after 65534 others. 0 is never a handle. Not locked: its owner locks.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace host::runtime {

template <class T>
class HandleTable {
 public:
  explicit HandleTable(std::uint32_t max) : max_(max) {}

  // The new handle, or 0 when every handle is in use.
  std::uint32_t Add(T value) {
    if (entries_.size() >= max_) return 0;
    while (entries_.count(next_) != 0) Advance();
    const std::uint32_t id = next_;
    entries_.emplace(id, std::move(value));
    Advance();
    return id;
  }

  // Null when `id` is not in use. Good until the entry is removed.
  T* Find(std::uint32_t id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
  }

  // False when `id` is not in use.
  bool Remove(std::uint32_t id) { return entries_.erase(id) != 0; }

 private:
  void Advance() { next_ = next_ >= max_ ? 1 : next_ + 1; }

  std::uint32_t max_;
  std::uint32_t next_ = 1;
  std::unordered_map<std::uint32_t, T> entries_;
};

}  // namespace host::runtime
