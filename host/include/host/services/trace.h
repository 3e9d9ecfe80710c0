// Trace lines: the diagnostic lines views write (lock names, plumbing
// failures ending in "   LOG ERROR!", "In DO_PROCESSETC").
//
// A session writes to its own sink when it was given one, else to the
// process sink, which discards lines until a program sets one. Sinks may be
// written from several sessions and threads at once.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host::services {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // One line, without a line break of its own.
  virtual void Write(std::string_view line) = 0;
};

// Keeps every line in memory; for tests and for showing a run's trace.
class MemoryTraceSink final : public TraceSink {
 public:
  void Write(std::string_view line) override;
  std::vector<std::string> Lines() const;
  void Clear();
  // The lines, leaving none: Lines and Clear at once.
  std::vector<std::string> Take();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  // Whether lines_ holds a line: Clear and Take of an empty sink (a client
  // clears and takes around every request) need not lock.
  std::atomic<bool> holds_{false};
};

// The process sink; never null.
std::shared_ptr<TraceSink> ProcessTraceSink();
// Replaces the process sink; null restores the discarding one.
void SetProcessTraceSink(std::shared_ptr<TraceSink> sink);

}  // namespace host::services
