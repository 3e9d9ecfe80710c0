// The table store beside plain SQLite doing the same work, in one run:
// inserting 100,000 records of 2,000 bytes in one transaction, and walking
// them in key order into record buffers. The plain side uses prepared
// statements on a table of the same columns and indexes and converts the
// same record buffers itself. The two walks run in turn, round by round, on
// a file of each loaded once. A third benchmark fetches one bank's records
// through a filter in server-filter mode and counts the rows it examined.
// Two walks in turn compare a key of ten runs of 10,000 equal values with a
// key of distinct values over the same rows. The last two merge (Post(2)) and cancel one change of level 2 of a
// two-level record cache over 100, 2,000 and 16,000 pending level 1 rows:
// their time should not grow with the rows pending.
//
// At the end the run prints each store figure as a ratio to plain SQLite's.
#include <benchmark/benchmark.h>

#include "made_once.h"
#include "ratio_reporter.h"
#include "stored_rows.h"
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/company.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/db/record_cache.h"
#include "host/db/table.h"

namespace {

using host::core::FieldType;
using host::db::Cursor;
using host::db::Database;
using host::db::FieldDef;
using host::db::Table;
using host::db::TableDef;

constexpr int kRecords = 100000;
constexpr int kBanks = 50;

// 2,000 bytes: a three-part unique key, a bank and date key with
// duplicates, amounts, dates, integers and descriptions.
TableDef BenchDef() {
  TableDef d;
  d.name = "QMBENCH";
  int at = 0;
  auto add = [&](std::string name, int size, FieldType type, int decimals = 0) {
    d.fields.push_back(FieldDef{std::move(name), at, size, type, decimals});
    at += size;
  };
  add("BATCHID", 6, FieldType::kText);
  add("ENTRYNO", 5, FieldType::kText);
  add("DETAILNO", 10, FieldType::kText);
  add("BANKCODE", 12, FieldType::kText);
  add("DATE", 5, FieldType::kDate);
  for (int i = 0; i < 20; ++i) add("AMOUNT" + std::to_string(i), 10, FieldType::kDecimal, 3);
  for (int i = 0; i < 10; ++i) add("DATE" + std::to_string(i), 5, FieldType::kDate);
  for (int i = 0; i < 10; ++i) add("SW" + std::to_string(i), 2, FieldType::kInt16);
  for (int i = 0; i < 5; ++i) add("COUNT" + std::to_string(i), 4, FieldType::kInt32);
  for (int i = 0; i < 16; ++i) add("DESC" + std::to_string(i), i < 15 ? 100 : 172, FieldType::kText);
  d.record_length = at;
  d.keys = {{0, {0, 1, 2}}, {3, {3, 4}}};
  return d;
}

struct Data {
  TableDef def = BenchDef();
  std::vector<std::uint8_t> records;  // kRecords * record_length

  Data() {
    const int len = def.record_length;
    records.assign(static_cast<std::size_t>(kRecords) * len, ' ');
    for (int i = 0; i < kRecords; ++i) {
      std::uint8_t* r = &records[static_cast<std::size_t>(i) * len];
      char key[32];
      // Inserted out of key order, as entries of many batches arrive.
      const int scrambled = static_cast<int>((static_cast<long long>(i) * 7919) % kRecords);
      std::snprintf(key, sizeof key, "%06d%05d%010d", scrambled / 1000, scrambled % 1000, 200);
      std::memcpy(r, key, 21);
      std::snprintf(key, sizeof key, "BANK%02d", i % kBanks);
      std::memcpy(r + 21, key, 6);
      for (const FieldDef& f : def.fields) {
        std::uint8_t* p = r + f.offset;
        if (f.type == FieldType::kDate)
          qm::bench::PutNumber(f, 20260101 + i % 28, p);
        else if (f.type == FieldType::kDecimal)
          qm::bench::PutNumber(f, static_cast<std::int64_t>(i) * 1000 + f.offset, p);
        else
          qm::bench::PutNumber(f, f.type == FieldType::kInt16 ? (i & 1) : i, p);
      }
    }
  }
  const std::uint8_t* record(int i) const {
    return &records[static_cast<std::size_t>(i) * def.record_length];
  }
};

const Data& Records() {
  static const Data data;
  return data;
}

std::string TempDir() {
  char pattern[] = "/tmp/qm-store-bench-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  return pattern;
}

// ---- the store ----

struct StoreCompany {
  std::string dir = TempDir();
  std::unique_ptr<Database> db;
  std::unique_ptr<Table> table;
  StoreCompany() {
    const std::string path = dir + "/company.db";
    if (host::db::CreateCompany(path) != 0 || Database::Open(path, &db) != 0 ||
        db->CreateTable(Records().def) != 0 || db->OpenTable(Records().def, &table) != 0)
      std::abort();
  }
  ~StoreCompany() {
    table.reset();
    db.reset();
    std::filesystem::remove_all(dir);
  }
  void Load() {
    Cursor c(*table);
    db->Begin();
    for (int i = 0; i < kRecords; ++i)
      if (c.Insert(Records().record(i)) != 0) std::abort();
    if (db->Commit() != 0) std::abort();
  }
};

// The company (the store's or plain SQLite's) that every round of a walk
// benchmark reads, loaded once.
template <typename Company>
Company& Walked() {
  static Company* company = [] {
    Company* c = &qm::bench::MadeOnce<Company>();
    c->Load();
    return c;
  }();
  return *company;
}

void BM_StoreWalk(benchmark::State& state) {
  StoreCompany& company = Walked<StoreCompany>();
  std::vector<std::uint8_t> record(Records().def.record_length);
  for (auto _ : state) {
    Cursor c(*company.table);
    int n = 0;
    for (host::Status s = c.First(0, 0, record.data()); s == 0; s = c.Next(record.data())) ++n;
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_StoreFilteredFetch(benchmark::State& state) {
  StoreCompany company;
  company.Load();
  const TableDef& def = Records().def;
  host::db::Filter filter;
  host::db::KeyFilter range;
  host::db::SqlClause where;
  if (host::db::Filter::Compile("BANKCODE = \"BANK07\"", def, &filter) != 0 ||
      host::db::KeyFilter::Bind(filter, def, 1, true, &range) != 0 || filter.ToSql(&where) != 0)
    std::abort();
  std::vector<std::uint8_t> record(def.record_length);
  std::int64_t matched = 0, examined = 0;
  for (auto _ : state) {
    Cursor c(*company.table);
    c.SetWhere(where);
    c.SetReadAhead(8);
    range.WriteStart(record.data(), def.record_length);
    matched = 0;
    for (host::Status s = c.First(1, range.FixedSegments(), record.data()); s == 0;
         s = c.Next(record.data()))
      ++matched;
    examined = c.rows_read();
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.counters["examined"] = static_cast<double>(examined);
  state.counters["table"] = kRecords;
}

// ---- plain SQLite, same columns, same conversions ----

struct PlainCompany {
  qm::bench::PlainTable table{Records().def, true};
  void Load() {
    table.Exec("BEGIN IMMEDIATE");
    for (int i = 0; i < kRecords; ++i) table.Insert(Records().record(i));
    table.Exec("COMMIT");
  }
};

// A fresh company per iteration; only the load of the records is timed.
template <typename Company>
void BM_Insert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto company = std::make_unique<Company>();
    state.ResumeTiming();
    company->Load();
    state.PauseTiming();
    company.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteWalk(benchmark::State& state) {
  PlainCompany& company = Walked<PlainCompany>();
  const TableDef& def = Records().def;
  std::string cols = "rowid";
  for (std::size_t i = 0; i < def.fields.size(); ++i) cols += ", c" + std::to_string(i);
  sqlite3_stmt* walk = nullptr;
  // Key 0: the first three columns.
  sqlite3_prepare_v2(company.table.db(), ("SELECT " + cols + " FROM t ORDER BY c0, c1, c2").c_str(),
                     -1, &walk, nullptr);
  std::vector<std::uint8_t> record(def.record_length);
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      int col = 1;
      for (const FieldDef& f : def.fields) {
        std::uint8_t* p = record.data() + f.offset;
        switch (f.type) {
          case FieldType::kText:
            std::memcpy(p, sqlite3_column_blob(walk, col), f.size);
            break;
          case FieldType::kInt16: {
            const auto v = static_cast<std::int16_t>(sqlite3_column_int(walk, col));
            std::memcpy(p, &v, 2);
            break;
          }
          case FieldType::kInt32: {
            const std::int32_t v = sqlite3_column_int(walk, col);
            std::memcpy(p, &v, 4);
            break;
          }
          default:
            host::core::PackedWriteUnscaled(sqlite3_column_int64(walk, col), f.size, p);
        }
        ++col;
      }
      ++n;
    }
    sqlite3_reset(walk);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(record.data());
  }
  sqlite3_finalize(walk);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- walks of runs of equal key values ----

// 100,000 records of 120 bytes, inserted in the order both keys walk them:
// key 1 (RUN) holds ten runs of 10,000 equal values, key 2 (SEQ) a value of
// its own for each record; both allow duplicates. A walk of either reads
// the rows in rowid order, so the two differ only in the runs.
constexpr int kRunRecords = 100000;
constexpr int kRuns = 10;

TableDef RunsDef() {
  TableDef d;
  d.name = "QMRUNS";
  d.fields = {{"ID", 0, 10, FieldType::kText, 0},
              {"RUN", 10, 2, FieldType::kInt16, 0},
              {"SEQ", 12, 4, FieldType::kInt32, 0},
              {"DESC", 16, 104, FieldType::kText, 0}};
  d.record_length = 120;
  d.keys = {{0, {0}}, {3, {1}}, {3, {2}}};
  return d;
}

struct RunsCompany {
  std::string dir = TempDir();
  std::unique_ptr<Database> db;
  std::unique_ptr<Table> table;
  RunsCompany() {
    const std::string path = dir + "/company.db";
    const TableDef def = RunsDef();
    if (host::db::CreateCompany(path) != 0 || Database::Open(path, &db) != 0 ||
        db->CreateTable(def) != 0 || db->OpenTable(def, &table) != 0)
      std::abort();
    std::vector<std::uint8_t> r(def.record_length, ' ');
    Cursor c(*table);
    db->Begin();
    for (int i = 0; i < kRunRecords; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%010d", i);
      std::memcpy(r.data(), id, 10);
      qm::bench::PutNumber(def.fields[1], i / (kRunRecords / kRuns), r.data() + 10);
      qm::bench::PutNumber(def.fields[2], i, r.data() + 12);
      if (c.Insert(r.data()) != 0) std::abort();
    }
    if (db->Commit() != 0) std::abort();
  }
  ~RunsCompany() {
    table.reset();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

RunsCompany& Runs() {
  return qm::bench::MadeOnce<RunsCompany>();
}

void WalkKey(benchmark::State& state, int key) {
  RunsCompany& company = Runs();
  std::vector<std::uint8_t> record(RunsDef().record_length);
  for (auto _ : state) {
    Cursor c(*company.table);
    int n = 0;
    for (host::Status s = c.First(key, 0, record.data()); s == 0; s = c.Next(record.data()))
      ++n;
    if (n != kRunRecords) std::abort();
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations() * kRunRecords);
}

void BM_WalkEqualRuns(benchmark::State& state) { WalkKey(state, 1); }
void BM_WalkDistinctKeys(benchmark::State& state) { WalkKey(state, 2); }

// The merge (`merge`) or cancel of one change level 2 made to a row level 1
// holds, over state.range(0) pending level 1 rows.
void CacheLevelTwo(benchmark::State& state, bool merge) {
  StoreCompany company;
  std::unique_ptr<host::db::RecordCache> cache;
  if (host::db::RecordCache::Open(*company.table, 2, &cache) != 0) std::abort();
  const int pending = static_cast<int>(state.range(0));
  for (int i = 0; i < pending; ++i)
    if (cache->Insert(Records().record(i)) != 0) std::abort();
  if (cache->Post(2) != 0) std::abort();
  const int len = Records().def.record_length;
  const int desc = Records().def.fields.back().offset;
  std::vector<std::uint8_t> record(len);
  int n = 0;
  for (auto _ : state) {
    const int i = n++ % pending;
    std::memcpy(record.data(), Records().record(i), len);
    record[desc] = static_cast<std::uint8_t>('a' + n % 26);
    // The change itself (its checks read the table) is not what is timed;
    // the clock is read around the merge alone (pausing the benchmark's
    // timers costs more than a merge of 100).
    if (cache->Update(record.data()) != 0) std::abort();
    const auto start = std::chrono::steady_clock::now();
    if (merge) {
      if (cache->Post(2) != 0) std::abort();
    } else {
      cache->Cancel(2);
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CacheMerge(benchmark::State& state) { CacheLevelTwo(state, true); }
void BM_CacheCancel(benchmark::State& state) { CacheLevelTwo(state, false); }

BENCHMARK(BM_Insert<StoreCompany>)->Name("BM_StoreInsert")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert<PlainCompany>)->Name("BM_SqliteInsert")->Unit(benchmark::kMillisecond)->Iterations(3);
// The walks in turn, round by round, two walks a round: the ratio is the
// median of the rounds' own ratios (a shared machine's speed drifts).
constexpr int kWalkRounds = 7;
const bool kWalksRegistered = [] {
  qm::bench::RegisterRounds("BM_StoreWalk", BM_StoreWalk, "BM_SqliteWalk", BM_SqliteWalk,
                            kWalkRounds);
  return true;
}();
constexpr int kRunWalkRounds = 7;
const bool kRunWalksRegistered = [] {
  qm::bench::RegisterRounds("BM_WalkEqualRuns", BM_WalkEqualRuns, "BM_WalkDistinctKeys",
                            BM_WalkDistinctKeys, kRunWalkRounds);
  return true;
}();
BENCHMARK(BM_StoreFilteredFetch)->Unit(benchmark::kMillisecond)->Iterations(20);
// Medians of five: a merge takes microseconds and the machine is shared.
// A fixed count of merges per repetition: left to reach a minimum time, the
// clock only runs around the merge, so the faster the merge the more of
// the untimed changes a run makes (minutes of them), and the run's length
// would depend on what is measured.
constexpr int kLevelTwoRounds = 20000;
BENCHMARK(BM_CacheMerge)->Arg(100)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond)
    ->UseManualTime()->Iterations(kLevelTwoRounds)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CacheCancel)->Arg(100)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond)
    ->UseManualTime()->Iterations(kLevelTwoRounds)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  qm::bench::RemoveMadeOnce();
  // Time ratio plain / store is the store's speed as a share of SQLite's.
  reporter.PrintRatio("Insert: store speed / SQLite speed", "BM_SqliteInsert", "BM_StoreInsert");
  reporter.PrintRoundRatio("Walk: SQLite time / store time", "BM_SqliteWalk", "BM_StoreWalk",
                           kWalkRounds);
  // Near 1 when a run of equal key values is walked as distinct keys are.
  reporter.PrintRoundRatio("Walk: ten equal-key runs / distinct keys", "BM_WalkEqualRuns",
                           "BM_WalkDistinctKeys", kRunWalkRounds);
  // Near 1 when a merge or cancel does not grow with the rows pending.
  reporter.PrintRatio("Merge: 16,000 / 100 pending", "BM_CacheMerge/16000", "BM_CacheMerge/100");
  reporter.PrintRatio("Cancel: 16,000 / 100 pending", "BM_CacheCancel/16000",
                      "BM_CacheCancel/100");
  benchmark::Shutdown();
  return 0;
}
