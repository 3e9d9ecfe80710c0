/*
 * Keeps the process log in memory, in one vector guarded by one mutex. Add numbers the entries
 * from 1, and the other methods find an entry at its number minus one; that works only because
 * entries are never removed or reordered. Readers receive copies, which later updates do not
 * change.
 */
#include "host/services/process_log.h"

#include "host/core/text.h"

namespace host::services {


Status MemoryProcessLog::Add(const ProcessLogRecord& record, std::int32_t* entry) {
  std::lock_guard lock(mutex_);
  Entry e;
  e.number = static_cast<std::int32_t>(entries_.size()) + 1;
  e.record = {core::Fixed(record.text, kProcessLogTextWidth),
              core::Fixed(record.key, kProcessLogKeyWidth),
              core::Fixed(record.program, kProcessLogProgramWidth), record.value1, record.value2};
  entries_.push_back(std::move(e));
  *entry = entries_.back().number;
  return status::kOk;
}

Status MemoryProcessLog::UpdateText(std::int32_t entry, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (entry < 1 || entry > static_cast<std::int32_t>(entries_.size())) return status::kNotFound;
  entries_[entry - 1].record.text = core::Fixed(text, kProcessLogTextWidth);
  return status::kOk;
}

Status MemoryProcessLog::End(std::int32_t entry, ProcessLogState state) {
  // Ending needs a final state; kRunning would leave the entry counted as active.
  if (state == ProcessLogState::kRunning) return status::kInvalidValue;
  std::lock_guard lock(mutex_);
  if (entry < 1 || entry > static_cast<std::int32_t>(entries_.size())) return status::kNotFound;
  entries_[entry - 1].state = state;
  return status::kOk;
}

Status MemoryProcessLog::List(std::vector<ProcessLogListing>* out) {
  std::lock_guard lock(mutex_);
  out->clear();
  for (const Entry& e : entries_) out->push_back({e.number, e.record, e.state});
  return status::kOk;
}

bool MemoryProcessLog::Active(std::int32_t entry) {
  std::lock_guard lock(mutex_);
  // The range is tested first, so an unknown number answers false and never indexes the vector.
  return entry >= 1 && entry <= static_cast<std::int32_t>(entries_.size()) &&
         entries_[entry - 1].state == ProcessLogState::kRunning;
}

std::vector<MemoryProcessLog::Entry> MemoryProcessLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::shared_ptr<ProcessLog> ProcessWideLog() {
  // Made on the first call; C++ guarantees that concurrent first calls still create only one log.
  static const std::shared_ptr<ProcessLog> log = std::make_shared<MemoryProcessLog>();
  return log;
}

}  // namespace host::services
