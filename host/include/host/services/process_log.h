// The process log: the lines long runs (posting) leave behind for the
// administrator, one entry per run.
//
// A run adds an entry, replaces its text as it goes (the last diagnostic wins)
// and ends it as completed or completed with errors. A run that must not
// overlap another of its kind lists the entries and asks of a running one
// whether it is active: added by a session that still lives and has not
// ended it. The entry of a run that was killed stays "running" in the log
// but is not active. A record is held at the
// widths the views fill: text 199, key 6 (the company ID), program name 8
// (e.g. "QMPOST  "); longer texts are cut and shorter ones blank-padded. The
// two 16-bit values are kept as given.
//
// Kept in memory for now (MemoryProcessLog); a store-backed log serves the
// same interface later. Safe for use from several sessions and threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::services {

inline constexpr std::size_t kProcessLogTextWidth = 199;
inline constexpr std::size_t kProcessLogKeyWidth = 6;
inline constexpr std::size_t kProcessLogProgramWidth = 8;

struct ProcessLogRecord {
  std::string text;
  std::string key;
  std::string program;
  std::int16_t value1 = 0;
  std::int16_t value2 = 0;
};

enum class ProcessLogState { kRunning, kCompleted, kCompletedWithErrors };

// One entry as List hands it out.
struct ProcessLogListing {
  std::int32_t number = 0;
  ProcessLogRecord record;
  ProcessLogState state = ProcessLogState::kRunning;
};

class ProcessLog {
 public:
  virtual ~ProcessLog() = default;
  // Adds a running entry and hands back its number (from 1).
  virtual Status Add(const ProcessLogRecord& record, std::int32_t* entry) = 0;
  // kNotFound for an unknown entry.
  virtual Status UpdateText(std::int32_t entry, std::string_view text) = 0;
  // kNotFound for an unknown entry; kInvalidValue for kRunning.
  virtual Status End(std::int32_t entry, ProcessLogState state) = 0;
  // Every entry, oldest first (the find first and find next of a scan).
  virtual Status List(std::vector<ProcessLogListing>* out) = 0;
  // Whether the entry is active: running, and its adding session lives.
  // False for an unknown entry.
  virtual bool Active(std::int32_t entry) = 0;
};

class MemoryProcessLog final : public ProcessLog {
 public:
  struct Entry {
    std::int32_t number = 0;
    ProcessLogRecord record;
    ProcessLogState state = ProcessLogState::kRunning;
  };

  Status Add(const ProcessLogRecord& record, std::int32_t* entry) override;
  Status UpdateText(std::int32_t entry, std::string_view text) override;
  Status End(std::int32_t entry, ProcessLogState state) override;
  Status List(std::vector<ProcessLogListing>* out) override;
  // A memory log lives and dies with its process: a running entry is active.
  bool Active(std::int32_t entry) override;
  std::vector<Entry> Entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // entry n at index n-1
};

// The log of the process, which sessions use unless given their own.
std::shared_ptr<ProcessLog> ProcessWideLog();

}  // namespace host::services
