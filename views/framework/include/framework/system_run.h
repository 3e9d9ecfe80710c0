// Runs of the system's own that write where a user's write is refused:
// posting writes the entries of the batch it has closed, a batch deletion
// removes a batch's entries, a batch generation fills the batch it made,
// an integrity fix repairs a batch left in posting.
// Such a run names itself for as long as it writes, on its session:
//
//   const framework::SystemRun run(in, "posting");
//
// and the views that guard a user's writes (the batch views: a closed
// batch, a posted entry, another session's batch lock) let the run's writes
// through while it lives. Nothing else passes those guards: a caller's open
// database transaction alone (the import and export object's, a screen's)
// is no system run, and its writes are checked as any other.
//
// Runs nest (a posting that generates an error batch); the name of the
// innermost is kept for traces. A session serves one request at a time, so
// while a run lives the session's writes are the run's.
#pragma once

#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/routines.h"
#include "host/services/session.h"

namespace qm::framework {

// The session's runs: how many are open, and the innermost's name.
struct SystemRuns {
  int depth = 0;
  std::string name;
  std::string held_batch;  // the batch whose control row a run writes itself
};

inline SystemRuns* SystemRunsOf(const Instance& in) {
  host::services::Session* session = SessionOf(in);
  return session != nullptr ? &session->ModuleState<SystemRuns>("QMSYSRUN") : nullptr;
}

class SystemRun {
 public:
  SystemRun(const Instance& in, std::string_view name) : runs_(SystemRunsOf(in)) {
    if (runs_ == nullptr) return;
    kept_ = runs_->name;
    runs_->name = std::string(name);
    ++runs_->depth;
  }
  ~SystemRun() {
    if (runs_ == nullptr) return;
    --runs_->depth;
    runs_->name = kept_;
  }
  SystemRun(const SystemRun&) = delete;
  SystemRun& operator=(const SystemRun&) = delete;

 private:
  SystemRuns* runs_;
  std::string kept_;
};

// True while a run of the system's own writes through the instance's session.
inline bool InSystemRun(const Instance& in) {
  const SystemRuns* runs = SystemRunsOf(in);
  return runs != nullptr && runs->depth > 0;
}

// A run that fills a batch it generated and writes the batch's control row
// itself once the entries are written (a reversal) holds the row while it
// writes them: an entry's save then rolls its count and totals into the
// composed batch record and leaves the row to the run, which writes it once
// instead of once per entry. The run writes the row (an Update of its batch
// control) before it generates another batch into the same record, posts
// the batch or commits; the writes share the run's one transaction, so
// nothing of them outlives a failure. While a BatchRowHeld lives,
// HoldBatchRow names the batch held (blank: none); at its end the hold is
// as before it.
class BatchRowHeld {
 public:
  explicit BatchRowHeld(const Instance& in) : runs_(SystemRunsOf(in)) {
    if (runs_ != nullptr) kept_ = runs_->held_batch;
  }
  ~BatchRowHeld() {
    if (runs_ != nullptr) runs_->held_batch = kept_;
  }
  BatchRowHeld(const BatchRowHeld&) = delete;
  BatchRowHeld& operator=(const BatchRowHeld&) = delete;

 private:
  SystemRuns* runs_;
  std::string kept_;
};

inline void HoldBatchRow(const Instance& in, std::string_view batch_id) {
  if (SystemRuns* runs = SystemRunsOf(in)) runs->held_batch = std::string(batch_id);
}

// True while a run of the system's own holds the control row of batch
// `batch_id` (BatchRowHeld).
inline bool BatchRowHeldByRun(const Instance& in, std::string_view batch_id) {
  const SystemRuns* runs = SystemRunsOf(in);
  return runs != nullptr && runs->depth > 0 && !runs->held_batch.empty() &&
         runs->held_batch == batch_id;
}

}  // namespace qm::framework
