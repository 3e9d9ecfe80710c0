// What the activation benchmarks share: each round's fresh copy of the
// template company, an activation's prerequisite check and invoke timed on
// it, and the plain side's connection to its own copy.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "activation/entries.h"
#include "cash_book_setup.h"
#include "plain_sqlite.h"

namespace qm::bench {

// `name`.db beside the template, a fresh copy of it.
inline std::string FreshCopy(const std::filesystem::path& dir, const std::string& from,
                             const std::string& name) {
  const std::string path = (dir / (name + ".db")).string();
  std::filesystem::remove(path);
  std::filesystem::copy_file(from, path);
  return path;
}

// Each iteration: `copy()` made and signed on to (untimed), then the
// activation `roto_id`'s prerequisite check and invoke (timed).
template <typename Copy>
void TimedActivation(benchmark::State& state, const char* roto_id, Copy copy) {
  qm::activation::Entries e;
  std::string error;
  Check(qm::activation::LoadEntries(roto_id, &e, &error), "the activation library");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = copy();
    auto on = SignOnWithMeters(path, true);
    qm::activation::ActivationBlock block;
    Check(e.setup(on->on->link(), &block, 0, 0) == 0, "activateSetup");
    state.ResumeTiming();
    Check(e.prerequisites(on->on->link(), &block) == qm::activation::kProceed, "prerequisites");
    Check(e.invoke(0, &block, 0, 0) == 0, "activateInvoke");
    state.PauseTiming();
    e.cleanup(0, &block);
    state.ResumeTiming();
  }
}

// Each iteration: `copy()` made and opened with plain SQLite, durable as
// the store (untimed), then `work(db)` (timed).
template <typename Copy, typename Work>
void TimedPlain(benchmark::State& state, Copy copy, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    Check(sqlite3_open(copy().c_str(), &db) == SQLITE_OK, "open the copy");
    Exec(db, "PRAGMA synchronous = FULL");
    state.ResumeTiming();
    work(db);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

}  // namespace qm::bench
