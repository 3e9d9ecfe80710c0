// The rows that a run through the views wrote to one table, kept so that the
// table store alone can write the very same rows again: the plain side of a
// benchmark that compares a view path with the store; and the timed loop both
// sides share.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"

namespace qm::bench {

struct StoredRows {
  std::unique_ptr<host::db::Table> table;
  std::vector<std::vector<std::uint8_t>> records;

  // Opens the table and reads every row in key order; false when the table
  // cannot be opened.
  bool Read(host::db::Database& db, const char* name) {
    if (db.OpenTable(name, &table) != 0) return false;
    records.clear();
    host::db::Cursor walk(*table);
    std::vector<std::uint8_t> record(table->def().record_length);
    for (host::Status s = walk.First(0, 0, record.data()); s == 0; s = walk.Next(record.data()))
      records.push_back(record);
    return true;
  }

  // Inserts every row kept: 0, or the first failing insert's status.
  host::Status InsertAll() {
    host::db::Cursor cursor(*table);
    for (const auto& record : records)
      if (const host::Status s = cursor.Insert(record.data()); s != 0) return s;
    return 0;
  }
};

// Each iteration: `clear` outside the timing, then `work` in one
// transaction of `db` (a failing begin or commit aborts the run).
template <class Clear, class Work>
void EachInOneTransaction(benchmark::State& state, host::db::Database& db, Clear clear,
                          Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    clear();
    state.ResumeTiming();
    if (db.Begin() != 0) std::abort();
    work();
    if (db.Commit() != 0) std::abort();
  }
}

}  // namespace qm::bench
