// The plain SQLite side of a benchmark of a run through the views: what the
// run wrote, recorded once from a run of its own, and written again once per
// round by plain SQLite, the same rows in the same order.
//
// Recording: the store's write observer gives each insert, rewrite and
// delete the run makes, with its table, and each commit; the rows of each
// table it changed are read before and after it (key order) and compared by
// key 0: the rows it added, changed (a row before it and the row after it)
// and removed.
//
// The plain side (WritePlainRows): a file holding, untimed, the rows the
// tables had before the run (checkpointed, as the company file is); timed,
// each row the run left added, changed or removed written once, at the
// run's place: its k-th insert into a table writes the table's k-th added
// row, its k-th rewrite the k-th changed row, its k-th delete the k-th
// removed row, and a set change (a delete or update of a range) every
// removed or changed row of its table not yet written; on STRICT tables of
// the same columns and indexes (PlainTable), with a commit where the run
// committed. A change that leaves no further row (a row rewritten again, or
// inserted and then rewritten) writes nothing: the plain side writes the
// same rows, once each.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cash_book_setup.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "stored_rows.h"

namespace qm::bench {

// The peak of MemoryKiB("VmHWM:") starts again from the process's size now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Measures the peak memory of what runs between construction and Report:
// the growth of the process's peak over its size at the start.
class PeakMemory {
 public:
  PeakMemory() {
    // Freed memory that the heap still holds counts as resident; given back
    // first, the run's own growth shows.
    ::malloc_trim(0);
    ResetPeakMemory();
    start_ = MemoryKiB("VmRSS:");
  }
  void Report(benchmark::State& state) const {
    state.counters["peak_MiB"] = static_cast<double>(MemoryKiB("VmHWM:") - start_) / 1024;
  }

 private:
  long start_ = 0;
};

// SQLite's page cache on one connection over a run, per unit of the run
// (`units`: its entries, rows, documents): pages found in it, pages it had
// to read (from the file or the WAL) and dirty pages it had to spill
// mid-transaction. A count that does not drift with the load: a run whose
// misses per unit grow with its size has outgrown the cache.
class PageCacheCount {
 public:
  PageCacheCount(sqlite3* db, double units) : db_(db), units_(units) {
    for (int op : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS,
                   SQLITE_DBSTATUS_CACHE_SPILL})
      Take(op);
  }
  void Report(benchmark::State& state) const {
    state.counters["hit/entry"] = static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_HIT)) / units_;
    state.counters["miss/entry"] = static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_MISS)) / units_;
    state.counters["spill/entry"] =
        static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_SPILL)) / units_;
  }

 private:
  // The count since the last take (the status is reset).
  int Take(int op) const {
    int current = 0, highest = 0;
    sqlite3_db_status(db_, op, &current, &highest, 1);
    return current;
  }
  sqlite3* db_;
  double units_;
};

// One change the run made to the company, in order: its kind and the
// table (an index into Recording::tables), or a commit (table -1).
struct Change {
  host::db::WriteKind kind;
  int table;
};

// What the run writes: the changes in the order the run made them, and per
// table the rows before the run and after it (key order), with the layout
// the plain side copies.
struct Recording {
  std::vector<std::string> tables;
  std::vector<Change> changes;
  std::vector<host::db::TableDef> defs;
  using Rows = std::vector<std::vector<std::uint8_t>>;
  std::vector<Rows> before, after;
  // Per table, what the run left changed, by key 0: the rows it added (in
  // key order), the rows before it that it changed (their place among the
  // rows before it, and the row after it) and the rows before it that are
  // gone (their place).
  struct TableWrites {
    std::vector<const std::uint8_t*> added;
    std::vector<std::pair<std::size_t, const std::uint8_t*>> changed;
    std::vector<std::size_t> removed;
  };
  std::vector<TableWrites> writes;
  std::size_t changes_made = 0, rows_written = 0;

  int TableIndex(std::string_view name) {
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (tables[i] == name) return static_cast<int>(i);
    tables.emplace_back(name);
    return static_cast<int>(tables.size()) - 1;
  }
  static void Observe(host::db::WriteKind kind, std::string_view table, void* context) {
    auto* r = static_cast<Recording*>(context);
    using host::db::WriteKind;
    if (kind == WriteKind::kCommit)
      r->changes.push_back({kind, -1});
    else if (kind == WriteKind::kSchema)
      Check(false, "a restructure in the run (the plain side has none)");
    else if (kind != WriteKind::kFile)
      r->changes.push_back({kind, r->TableIndex(table)});
  }
};

inline std::vector<std::uint8_t> KeyZero(const host::db::TableDef& def,
                                         const std::uint8_t* record) {
  std::vector<std::uint8_t> key;
  for (int field : def.keys[0].segments) {
    const host::db::FieldDef& f = def.fields[field];
    key.insert(key.end(), record + f.offset, record + f.offset + f.size);
  }
  return key;
}

// What the run writes, per table: inserts, rewrites, deletes (set changes
// count once each); and commits; then the rows it left added, changed or
// removed (a table whose changes outnumber its rows writes some row more
// than once, or unchanged).
inline void PrintChanges(const Recording& rec) {
  using host::db::WriteKind;
  std::vector<std::array<int, 3>> counts(rec.tables.size(), {0, 0, 0});
  int commits = 0;
  for (const Change& c : rec.changes) {
    if (c.table < 0) {
      ++commits;
      continue;
    }
    ++counts[c.table][c.kind == WriteKind::kInsert                                     ? 0
                      : c.kind == WriteKind::kRewrite || c.kind == WriteKind::kUpdateSet ? 1
                                                                                         : 2];
  }
  std::fprintf(stderr, "The run's changes (inserts/rewrites/deletes), %d commits:", commits);
  for (std::size_t t = 0; t < rec.tables.size(); ++t)
    std::fprintf(stderr, " %s %d/%d/%d", rec.tables[t].c_str(), counts[t][0], counts[t][1],
                 counts[t][2]);
  std::fprintf(stderr, "\nThe rows it left (added/changed/removed):");
  for (std::size_t t = 0; t < rec.tables.size() && t < rec.writes.size(); ++t)
    std::fprintf(stderr, " %s %zu/%zu/%zu", rec.tables[t].c_str(), rec.writes[t].added.size(),
                 rec.writes[t].changed.size(), rec.writes[t].removed.size());
  std::fprintf(stderr, "\n");
}

// Records what `run` writes on the session `restored` gives (a new session
// on the company as it was before the run): the run on one such session,
// the tables read after it on that session, then before it on another.
// `leave` (when given) runs before each of the two sessions goes: it closes
// what `restored` left open for the run (a view its untimed steps loaded).
inline std::unique_ptr<Recording> RecordWrites(
    const std::function<std::unique_ptr<host::testing::SignedOn>()>& restored,
    const std::function<void(host::testing::SignedOn&)>& run,
    const std::function<void()>& leave = {}) {
  auto rec = std::make_unique<Recording>();
  const auto read = [&rec](host::testing::SignedOn& on, std::vector<Recording::Rows>* into,
                           bool layouts) {
    for (const std::string& table : rec->tables) {
      // The rows alone: a table kept open would keep the connection open
      // past the session, under the next restore of the file.
      StoredRows rows;
      Check(rows.Read(on.on->database(), table.c_str()), table.c_str());
      if (layouts) rec->defs.push_back(rows.table->def());
      into->push_back(std::move(rows.records));
    }
  };
  {
    auto on = restored();
    host::db::SetWriteObserver(&Recording::Observe, rec.get());
    run(*on);
    host::db::SetWriteObserver(nullptr);
    read(*on, &rec->after, true);
    if (leave) leave();
  }
  {
    auto on = restored();
    read(*on, &rec->before, false);
    if (leave) leave();
  }
  for (std::size_t t = 0; t < rec->tables.size(); ++t) {
    const host::db::TableDef& def = rec->defs[t];
    std::map<std::vector<std::uint8_t>, std::size_t> before;  // key 0 -> place
    for (std::size_t i = 0; i < rec->before[t].size(); ++i)
      before.emplace(KeyZero(def, rec->before[t][i].data()), i);
    Recording::TableWrites w;
    std::vector<bool> kept(rec->before[t].size(), false);
    for (const auto& row : rec->after[t]) {
      const auto it = before.find(KeyZero(def, row.data()));
      if (it == before.end()) {
        w.added.push_back(row.data());
        continue;
      }
      kept[it->second] = true;
      if (rec->before[t][it->second] != row) w.changed.emplace_back(it->second, row.data());
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (!kept[i]) w.removed.push_back(i);
    rec->rows_written += w.added.size() + w.changed.size() + w.removed.size();
    rec->writes.push_back(std::move(w));
  }
  for (const Change& c : rec->changes) rec->changes_made += c.table >= 0;
  PrintChanges(*rec);
  return rec;
}

// Writes what the run left, once each, at the run's place (see the top of
// this file) into `sink`: Insert(table, row), Update(table, place, row) and
// Delete(table, place) (`place`: the row's among the rows before the run)
// and Commit() where the run committed; the rows the run's own kinds of
// change did not reach (a row it deleted and inserted again shows as
// changed) last. The caller commits the end.
// The row id of the row placed `place`-th among the rows before the run,
// which a plain side inserts first, in their order.
inline std::int64_t PlainRowId(std::size_t place) { return static_cast<std::int64_t>(place) + 1; }

template <class Sink>
void ReplayWrites(const Recording& rec, Sink& sink) {
  const std::size_t n = rec.tables.size();
  std::vector<std::array<std::size_t, 3>> next(n, {0, 0, 0});  // added, changed, removed
  const auto insert = [&](std::size_t t) { sink.Insert(t, rec.writes[t].added[next[t][0]++]); };
  const auto update = [&](std::size_t t) {
    const auto& [place, row] = rec.writes[t].changed[next[t][1]++];
    sink.Update(t, place, row);
  };
  const auto erase = [&](std::size_t t) { sink.Delete(t, rec.writes[t].removed[next[t][2]++]); };
  for (const Change& c : rec.changes) {
    using host::db::WriteKind;
    if (c.kind == WriteKind::kCommit) {
      sink.Commit();
      continue;
    }
    const auto t = static_cast<std::size_t>(c.table);
    const Recording::TableWrites& w = rec.writes[t];
    if (c.kind == WriteKind::kInsert && next[t][0] < w.added.size()) {
      insert(t);
    } else if (c.kind == WriteKind::kRewrite && next[t][1] < w.changed.size()) {
      update(t);
    } else if (c.kind == WriteKind::kDelete && next[t][2] < w.removed.size()) {
      erase(t);
    } else if (c.kind == WriteKind::kUpdateSet) {
      while (next[t][1] < w.changed.size()) update(t);
    } else if (c.kind == WriteKind::kDeleteSet) {
      while (next[t][2] < w.removed.size()) erase(t);
    }
  }
  for (std::size_t t = 0; t < n; ++t) {
    const Recording::TableWrites& w = rec.writes[t];
    while (next[t][0] < w.added.size()) insert(t);
    while (next[t][1] < w.changed.size()) update(t);
    while (next[t][2] < w.removed.size()) erase(t);
  }
}

// The timed loop of the plain side (see the top of this file), at the
// company's durability (`durable`: synchronous FULL, else OFF; WAL either
// way). Reports the growth of the peak memory, the page cache per unit
// (`units`) and the rows written ("rows").
inline void WritePlainRows(benchmark::State& state, const Recording& rec, bool durable,
                           double units) {
  namespace fs = std::filesystem;
  host::testing::TempDir dir{"qm-plain-rows"};
  const std::string file = (dir / "plain.db").string();
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(file + tail);
    sqlite3* db = OpenPlainFile(file, durable);
    const std::size_t n = rec.tables.size();
    std::vector<std::unique_ptr<PlainTable>> plain;
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (std::size_t t = 0; t < n; ++t) {
      plain.push_back(std::make_unique<PlainTable>(rec.defs[t], db, "t" + std::to_string(t)));
      for (const auto& row : rec.before[t]) plain.back()->Insert(row.data());
    }
    Check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                       nullptr) == SQLITE_OK,
          "plain tables before the run");
    const PeakMemory peak;
    const PageCacheCount pages(db, units);
    state.ResumeTiming();
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    struct Sink {
      std::vector<std::unique_ptr<PlainTable>>& plain;
      sqlite3* db;
      void Insert(std::size_t t, const std::uint8_t* row) { plain[t]->Insert(row); }
      void Update(std::size_t t, std::size_t place, const std::uint8_t* row) {
        plain[t]->Update(PlainRowId(place), row);
      }
      void Delete(std::size_t t, std::size_t place) { plain[t]->Delete(PlainRowId(place)); }
      void Commit() {
        Check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
      }
    } sink{plain, db};
    ReplayWrites(rec, sink);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    state.PauseTiming();
    peak.Report(state);
    pages.Report(state);
    plain.clear();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rec.rows_written);
}

}  // namespace qm::bench
