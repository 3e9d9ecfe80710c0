// Crash tests: work run in a child process that is killed (SIGKILL) just
// before its n-th change of a company file (host/db/write_observer.h).
//
// RunKilledAtWrite forks; the child installs the write observer, runs
// `work` and leaves with _exit (0 when work answered true). The parent
// waits for it and answers what happened, so that a test can open the
// company afterwards and check that it holds all of the work or none of it.
// Counting starts at 1 with the child's first write; the commit of an
// outermost transaction counts as a write. The work must open its own
// connections in the child (never use one the parent opened) and must not
// wait for the parent.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/db/scratch_database.h"
#include "host/db/write_observer.h"

namespace host::testing {

enum class KilledOutcome {
  kKilled,    // the child died at its n-th write
  kFinished,  // work ran to its end with fewer than n writes and answered true
  kFailed,    // work answered false, or the child died otherwise
};

KilledOutcome RunKilledAtWrite(int n, const std::function<bool()>& work);

// How many writes `work` makes, run in a child as above without a kill:
// the bound for the n of RunKilledAtWrite. -1 when the work failed.
int CountWrites(const std::function<bool()>& work);

// The numbers (counted as above) of the writes of `kind` that `work` makes,
// run in a child without a kill; empty when the work failed. A test kills
// at these to stop a run inside, say, its file writes.
std::vector<int> WritesOfKind(const std::function<bool()>& work, db::WriteKind kind);

// One write as the observer saw it: its kind and table (empty for a commit,
// the path for a file).
struct Write {
  db::WriteKind kind;
  std::string table;
};

// Every write `work` makes, in order (write n is element n-1), run in a
// child without a kill; empty when the work failed. A test picks the n of
// RunKilledAtWrite from it: the first write of a table, the last commit.
std::vector<Write> WriteLog(const std::function<bool()>& work);

// The kill points (or random trials) a crash test tries on the run's
// engine: all of `points` on SQLite; on a server run (TestServerUri,
// host/db/scratch_database.h), where each point costs a copy of the company
// and a run of the work on the server, a deterministic sample of
// `on_server` of them spread evenly over the list, its first and last kept.
template <class T>
std::vector<T> SampledOnServer(const std::vector<T>& points, std::size_t on_server) {
  if (db::TestServerUri().empty() || on_server >= points.size()) return points;
  if (on_server < 2) return {points.back()};
  std::vector<T> kept;
  for (std::size_t i = 0; i < on_server; ++i)
    kept.push_back(points[(i * (points.size() - 1) + (on_server - 1) / 2) / (on_server - 1)]);
  return kept;
}

// A child process that runs `hold` (true when it holds what it took: a
// lock, a view left open) and then waits to be killed, keeping what `hold`
// left alive: its pid once it holds, or -1 (the child then killed and
// reaped). EndHolder kills it.
pid_t HoldInAnotherProcess(const std::function<bool()>& hold);

// Kills the holder and reaps it; true when it ended by the signal.
bool EndHolder(pid_t holder);

// Asks `freed` until it answers true, for up to 20 seconds; its last answer.
// A file's locks go with the killed process, so the first asking answers;
// a server frees a session's locks once its backend has seen the
// connection close, a moment later on a loaded machine.
bool FreedAfterKill(const std::function<bool()>& freed);

}  // namespace host::testing
