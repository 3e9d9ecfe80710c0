// The view protocol's costs, in one run, on the test view library loaded
// through the runtime like any view library:
//
// - Get and Put of one field through rotoEntry (the runtime's Run on a
//   handle pair), and the same with one change listener registered: the
//   listener snapshots and notifications of Put should cost less than the
//   call itself (ratio under 2);
// - the worst Put: the test view as a first-generation revisioned view
//   (its stand-in under QM0005), a masked key field put with verification,
//   one listener registered;
// - Insert of 10,000 records through the view (the Puts of their key and
//   value fields, then Insert) beside the table store's own Cursor::Insert
//   of the same records and beside plain SQLite inserting them into a table
//   of the same columns and indexes, with the same durability (commits that
//   do not wait for the disk), each side in one transaction
//   (QM_BENCH_RECORDS for another number). The view and plain SQLite run in
//   turn, round by round (five rounds, or QM_BENCH_ROUNDS).
//
// At the end the run prints the listener ratios and the insert ratios (by
// wall time and by CPU time; for the view and plain SQLite the medians of
// the rounds' ratios, as time and as speed).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include "stored_rows.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/runtime/runtime.h"
#include "host/testing/company.h"

namespace {

const int kRecords = qm::bench::SizeFromEnvironment("QM_BENCH_RECORDS", 10000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);
constexpr const char* kRotoId = "QT0403";
// The test view again as the first-generation revisioned view QM0005.
constexpr const char* kFirstGenerationRotoId = "QM0005";
constexpr const char* kTable = "QMFWTDO";
// The test view's fields used here (views/framework/tests/test_view).
constexpr const char* kFieldNames[] = {"BATCHID", "ENTRYNO", "DETAILNO", "OPTFIELD", "VALUE"};
enum { kBatchId, kEntryNo, kDetailNo, kOptField, kValue };

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "view_bench: %s failed\n", what);
    std::abort();
  }
}

using host::IsError;

std::int16_t Quiet(void*, std::int32_t, std::int32_t, std::intptr_t, std::intptr_t, void*, void*) {
  return 0;
}

// A company with the test view's table and one view open through the view
// client. Get and Put go to the view as bare requests (Run): they measure
// what a call costs the view, without the client's text conversion.
struct Company {
  host::testing::TestCompany company;
  std::unique_ptr<host::testing::SignedOn> session;
  host::client::View view;  // closed before the sign-on ends
  host::client::Field fields[std::size(kFieldNames)];

  explicit Company(const char* roto_id = kRotoId) {
    static const bool registered = host::runtime::AddRegistryFile(QM_TEST_REGISTRY) == 0;
    Check(registered, "test registry");
    // Each insert run commits once; it need not wait for the disk.
    session = company.SignOn(std::string(host::services::kAdminUser), false);
    Check(session->client.Create(roto_id).ok(), "create");
    Check(session->client.Open(roto_id, &view).ok(), "open");
    for (std::size_t i = 0; i < std::size(kFieldNames); ++i)
      Check(view.FindField(kFieldNames[i], &fields[i]).ok(), "field");
  }

  host::db::Database& database() { return session->on->database(); }
  std::int32_t FieldNumber(int field) const { return fields[field].number; }
  host::Status Run(QmRequest r) { return host::runtime::Run(view.handle(), &r); }
  void Put(int field, const std::string& text) {
    Check(view.Put(fields[field], text, false).ok(), "put");
  }
  void Listen() {
    QmRequest r{};
    r.operation = QM_OP_NOTIFY;
    r.ptr[0] = reinterpret_cast<void*>(&Quiet);
    Check(view.Send(r).ok(), "notify");
  }
  // The texts of record i's key and value fields, made before the timed
  // loop: the plain side binds records it already holds, so formatting the
  // keys would be the benchmark's own work, timed on one side only.
  static const std::vector<std::array<std::string, 3>>& RecordTexts() {
    static const std::vector<std::array<std::string, 3>> texts = [] {
      std::vector<std::array<std::string, 3>> all(static_cast<std::size_t>(kRecords));
      char key[16];
      for (int i = 0; i < kRecords; ++i) {
        std::snprintf(key, sizeof key, "%010d", i);
        all[static_cast<std::size_t>(i)][0] = key;
        std::snprintf(key, sizeof key, "OPT%05d", static_cast<int>((i * 7919LL) % kRecords));
        all[static_cast<std::size_t>(i)][1] = key;
      }
      return all;
    }();
    return texts;
  }
  // The key and value of record i, put field by field, then Insert.
  void InsertThroughView(int i) {
    static const std::string kBatch = "000001", kEntry = "00001",
                             kText = "a value of some length for the record";
    const auto& texts = RecordTexts()[static_cast<std::size_t>(i)];
    Put(kBatchId, kBatch);
    Put(kEntryNo, kEntry);
    Put(kDetailNo, texts[0]);
    Put(kOptField, texts[1]);
    Put(kValue, kText);
    Check(view.Run(QM_OP_INSERT).ok(), "insert");
  }
  void DeleteAll() { Check(view.Run(QM_OP_DELETE_ALL).ok(), "delete all"); }
};

void GetField(benchmark::State& state, bool listener) {
  Company c;
  if (listener) c.Listen();
  c.Put(kValue, "some text");
  char buffer[60];
  QmRequest r{};
  r.operation = QM_OP_GET;
  r.word2 = c.FieldNumber(kValue);
  r.word3 = sizeof buffer;
  r.ptr[0] = buffer;
  for (auto _ : state) {
    if (IsError(c.Run(r))) std::abort();
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
}

// Each Put changes the value, so a listener hears one event 0 per Put.
void PutValues(benchmark::State& state, Company& c, int field, bool verify,
               const std::string (&values)[2]) {
  int n = 0;
  for (auto _ : state) {
    const std::string& v = values[n++ & 1];
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.word2 = c.FieldNumber(field);
    r.word3 = static_cast<std::int32_t>(v.size());
    r.word4 = verify ? 1 : 0;
    r.ptr[0] = const_cast<char*>(v.data());
    if (IsError(c.Run(r))) std::abort();
  }
  state.SetItemsProcessed(state.iterations());
}

void PutField(benchmark::State& state, bool listener) {
  Company c;
  if (listener) c.Listen();
  const std::string values[2] = {"first value", "second value"};
  PutValues(state, c, kValue, false, values);
}

void BM_Get(benchmark::State& state) { GetField(state, false); }
void BM_GetListener(benchmark::State& state) { GetField(state, true); }
void BM_Put(benchmark::State& state) { PutField(state, false); }
void BM_PutListener(benchmark::State& state) { PutField(state, true); }

// The masked key field of the first-generation view, verified, listened to.
void BM_PutWorst(benchmark::State& state) {
  Company c(kFirstGenerationRotoId);
  c.Listen();
  const std::string values[2] = {"OPT00001", "OPT00002"};
  PutValues(state, c, kOptField, true, values);
}

// The timed work of each side, each a function of its own (not inlined), so
// that a profile can collect exactly it (callgrind --toggle-collect='*Timed*').
__attribute__((noinline)) void ViewTimed(Company& c) {
  for (int i = 0; i < kRecords; ++i) c.InsertThroughView(i);
}

void BM_ViewInsert(benchmark::State& state) {
  Company c;
  Company::RecordTexts();
  qm::bench::EachInOneTransaction(
      state, c.database(), [&c] { c.DeleteAll(); },
      [&c] { ViewTimed(c); });
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The very records the view writes (audit stamp included), as stored.
void WriteThroughView(Company& c, qm::bench::StoredRows* rows) {
  host::db::Database& db = c.database();
  Check(db.Begin() == 0, "begin");
  for (int i = 0; i < kRecords; ++i) c.InsertThroughView(i);
  Check(db.Commit() == 0, "commit");
  Check(rows->Read(db, kTable), "open table");
  Check(rows->records.size() == static_cast<std::size_t>(kRecords), "records");
}

// The view's records inserted again by the store alone.
void BM_StoreInsert(benchmark::State& state) {
  Company c;
  host::db::Database& db = c.database();
  qm::bench::StoredRows rows;
  WriteThroughView(c, &rows);
  qm::bench::EachInOneTransaction(
      state, db, [&rows] { Check(rows.table->DeleteAll() == 0, "delete all"); },
      [&rows] { Check(rows.InsertAll() == 0, "insert"); });
  state.SetItemsProcessed(state.iterations() * kRecords);
}

__attribute__((noinline)) void PlainTimed(qm::bench::PlainTable& plain,
                                          const qm::bench::StoredRows& rows) {
  plain.Exec("BEGIN IMMEDIATE");
  plain.InsertAll(rows.records);
  plain.Exec("COMMIT");
}

// The same records again, by plain SQLite.
void BM_SqliteInsert(benchmark::State& state) {
  Company c;
  qm::bench::StoredRows rows;
  WriteThroughView(c, &rows);
  qm::bench::PlainTable plain(rows.table->def(), false);
  for (auto _ : state) {
    state.PauseTiming();
    plain.Exec("DELETE FROM t");
    state.ResumeTiming();
    PlainTimed(plain, rows);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Medians of five runs each: the calls take well under a microsecond and
// other programs share the machine, so single runs move a lot.
BENCHMARK(BM_Get)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetListener)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Put)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PutListener)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PutWorst)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_ViewInsert", BM_ViewInsert, "BM_SqliteInsert", BM_SqliteInsert,
                            kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Get with one listener / without", "BM_GetListener", "BM_Get");
  reporter.PrintRatio("Put with one listener / without", "BM_PutListener", "BM_Put");
  reporter.PrintRatio("Worst Put / plain Put", "BM_PutWorst", "BM_Put");
  const std::string first = qm::bench::RatioReporter::RoundName("BM_ViewInsert", 0);
  reporter.PrintRatio("Insert: view time / store time", first, "BM_StoreInsert");
  reporter.PrintRoundRatio("View inserts: run / plain SQLite", "BM_ViewInsert", "BM_SqliteInsert",
                           kRounds);
  // Time ratio plain / view is the view's speed as a share of SQLite's.
  reporter.PrintRoundRatio("View inserts: speed / plain SQLite's", "BM_SqliteInsert",
                           "BM_ViewInsert", kRounds);
  // The same by CPU time, which other programs on the machine move less.
  reporter.PrintRatio("Put with one listener / without, CPU", "BM_PutListener:cpu", "BM_Put:cpu");
  benchmark::Shutdown();
  return 0;
}
