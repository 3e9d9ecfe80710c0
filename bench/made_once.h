// What a benchmark program makes once for every round (a company, a
// desktop signed on to it), built at its first use (a run filtered to
// benchmarks that need none builds none) and destroyed, with the temporary
// folders it holds, when the runs are over (RemoveMadeOnce, which the
// programs' main calls): while the view runtime, the desktop and the
// libraries it loaded are all still there, where a static's destructor at
// exit would run after some of them are gone.
#pragma once

#include <functional>
#include <vector>

namespace qm::bench {

// How each object made so far is destroyed, in the order they were made.
inline std::vector<std::function<void()>>& MadeOnceRemovals() {
  static std::vector<std::function<void()>> removals;
  return removals;
}

// The one T of the program, made at the first call.
template <typename T>
T& MadeOnce() {
  static T* made = [] {
    T* t = new T();
    MadeOnceRemovals().push_back([t] { delete t; });
    return t;
  }();
  return *made;
}

// Destroys what MadeOnce made, the last made first.
inline void RemoveMadeOnce() {
  auto& removals = MadeOnceRemovals();
  while (!removals.empty()) {
    const std::function<void()> remove = std::move(removals.back());
    removals.pop_back();
    remove();
  }
}

}  // namespace qm::bench
