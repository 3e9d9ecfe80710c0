// A range reversal of 1,000 posted transactions (QM_BENCH_ENTRIES for another
// number) through QM0054 beside plain SQLite writing the same rows, and
// beside posting a plain batch of as many entries through QM0095, in the
// same run.
//
// Untimed: the sample company is made and set up, two batches of 1,000
// receipts (references R1... and S1...) are made through the batch views and
// the first is posted; the company file is kept and each iteration starts
// from it. Once, a run of its own records the rows the reversal changes
// (recorded_writes.h). Timed, reversal: command 4 over the range R1 to
// R999999 loaded and marked (commands 1 and 2, untimed): the reversal batch
// generated, its 1,000 entries written, the batch posted, the reversed
// lines and headers written with their marks and links. Timed, plain: the rows the reversal left changed
// written once each in its order, in one SQLite transaction at the
// company's durability; the reversal and the plain side in turn, round by
// round (five rounds, or QM_BENCH_ROUNDS). Timed, posting: QM0095's Process
// over the second batch.
//
// QM_BENCH_KEEP names a file that takes a copy of the company after each
// timed reversal (to compare every table's rows between two builds).
//
// At the end the run prints the median of the rounds' ratios to plain
// SQLite (wall and CPU) and each side's medians; the posting's median is
// in the table above them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "recorded_writes.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;

// 1,000, or QM_BENCH_ENTRIES.
const int kEntries = qm::bench::SizeFromEnvironment("QM_BENCH_ENTRIES", 1000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);

using qm::bench::Check;

// `user` signed on to the company at `path` on 2 March 2026, with progress
// meters.
std::unique_ptr<host::testing::SignedOn> SignOnDated(const std::string& path,
                                                     const std::string& user) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302}, user);
}

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return SignOnDated(path, "ADMIN");
}

// A ready batch of kEntries receipts with references `prefix`1...
void MakeBatch(host::client::Client& client, const std::string& prefix) {
  View batch, entry, detail;
  Check(client.Open("QM0009", &batch).ok() && client.Open("QM0010", &entry).ok() &&
            client.Open("QM0011", &detail).ok(),
        "open batch views");
  const QmViewHandle none{0, 0};
  const QmViewHandle to_batch[] = {entry.handle()};
  const QmViewHandle to_entry[] = {batch.handle(), detail.handle(), none, none};
  const QmViewHandle to_detail[] = {entry.handle(), none, none, none};
  Check(batch.Compose(to_batch).ok() && entry.Compose(to_entry).ok() &&
            detail.Compose(to_detail).ok(),
        "compose");
  Check(batch.Put("BATCHID", "000000").ok() && batch.Run(QM_OP_INIT).ok() &&
            batch.Run(QM_OP_UPDATE).ok(),
        "batch");
  for (int i = 1; i <= kEntries; ++i) {
    Check(entry.Run(QM_OP_INIT), "entry init");
    Check(detail.Run(QM_OP_INIT), "detail init");
    Check(entry.Put("REFERENCE", prefix + std::to_string(i)).ok() &&
              detail.Put("SRCECODE", "RC").ok() && detail.Put("ACCTID", "4000").ok() &&
              detail.Put("DTLAMOUNT", std::to_string(i % 97 + 1)).ok() &&
              detail.Run(QM_OP_INSERT).ok() && entry.Run(QM_OP_INSERT).ok() &&
              detail.Run(QM_OP_POST).ok(),
          "entry");
  }
  Check(batch.Put("SWTOPOST", "1").ok() && batch.Run(QM_OP_UPDATE).ok(), "ready");
}

host::Status PostRange(host::client::Client& client, const char* from, const char* to) {
  View run;
  Check(client.Open("QM0095", &run).ok() && run.Put("BATCHIDFR", from).ok() &&
            run.Put("BATCHIDTO", to).ok(),
        "posting view");
  return run.Run(QM_OP_PROCESS).status;
}

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    auto on = SignOn(path_);
    Check(on->client.Create("QM0054"), "work table");
    Check(on->on->database().Begin() == 0, "begin");
    MakeBatch(on->client, "R");
    MakeBatch(on->client, "S");
    Check(on->on->database().Commit() == 0, "commit");
    Check(PostRange(on->client, "000001", "000001") == 0, "first batch posted");
    on.reset();
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  void Restore() const { saved_.Restore(path_); }

 private:
  host::testing::TempDir dir_{"qm-reversal-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};


// The restored company signed on, and `r` the reversal view over the range
// R1 to R999999 of TDBANK in March 2026, loaded and marked (commands 1 and
// 2), ready for command 4.
std::unique_ptr<host::testing::SignedOn> LoadedAndMarked(View* r) {
  Company& company = qm::bench::TheCompany<Company>();
  company.Restore();
  auto on = SignOn(company.path());
  Check(on->client.Open("QM0054", r).ok() && r->Put("BANKCODE", "TDBANK").ok() &&
            r->Put("REFFROM", " ").ok() && r->Put("REFTO", "zzzzzzzzzzzz").ok() &&
            r->Put("DATEFM", "2026-03-01").ok() && r->Put("DATETO", "2026-03-31").ok() &&
            r->Put("SWRANGE", "1").ok() && r->Put("REASON", "Benchmark").ok() &&
            r->Put("PROCESSCMD", "1").ok() && r->Run(QM_OP_PROCESS).ok() &&
            r->Put("PROCESSCMD", "2").ok() && r->Run(QM_OP_PROCESS).ok(),
        "load and mark");
  std::string marked;
  r->Get("NOENTRIES", &marked);
  Check(marked == std::to_string(kEntries), "every transaction marked");
  Check(r->Put("PROCESSCMD", "4"), "command");
  return on;
}

void BM_RangeReversal(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    View r;
    auto on = LoadedAndMarked(&r);
    // QM_BENCH_SQL_TALLY: the reversal's statements by kind, printed (the
    // trace slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(on->on->database().handle());
    state.ResumeTiming();
    Check(r.Run(QM_OP_PROCESS), "reversal");
    state.PauseTiming();
    if (tally) tally->Print(stderr, "reversal", kEntries);
    tally.reset();
    r.Close();
    on.reset();
    if (const char* keep = std::getenv("QM_BENCH_KEEP"))
      fs::copy_file(qm::bench::TheCompany<Company>().path(), keep,
                    fs::copy_options::overwrite_existing);
    state.ResumeTiming();
  }
}

// What the reversal writes, recorded once: its command 4 alone, on a
// company loaded and marked.
const qm::bench::Recording& ReversalWrites() {
  static std::unique_ptr<qm::bench::Recording> recording;
  if (recording == nullptr) {
    std::unique_ptr<View> r;
    recording = qm::bench::RecordWrites(
        [&r] {
          r = std::make_unique<View>();
          return LoadedAndMarked(r.get());
        },
        [&r](host::testing::SignedOn&) { Check(r->Run(QM_OP_PROCESS), "reversal"); },
        [&r] {
          r->Close();
          r.reset();
        });
  }
  return *recording;
}

void BM_PlainSqlite(benchmark::State& state) {
  qm::bench::WritePlainRows(state, ReversalWrites(), true, kEntries);
}

void BM_PostBatch(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    auto on = SignOn(company.path());
    View run;
    Check(on->client.Open("QM0095", &run).ok() && run.Put("BATCHIDFR", "000002").ok() &&
              run.Put("BATCHIDTO", "000002").ok(),
          "posting view");
    state.ResumeTiming();
    Check(run.Run(QM_OP_PROCESS).status == 0, "posting run");
    state.PauseTiming();
    run.Close();
    on.reset();
    state.ResumeTiming();
  }
}

const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_RangeReversal", BM_RangeReversal, "BM_PlainSqlite",
                            BM_PlainSqlite, kRounds);
  return true;
}();
BENCHMARK(BM_PostBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Range reversal: run / plain SQLite", "BM_RangeReversal", "BM_PlainSqlite", kRounds}});
}
