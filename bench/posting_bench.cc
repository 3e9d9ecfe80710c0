// Posting one batch of 10,000 receipts of one line each through QM0095,
// beside plain SQLite inserting the rows that posting wrote (the same count
// and record sizes per table), in the same run.
//
// Untimed: the sample company is made and set up (qm company create
// --sample, modules/sample/setup.qms), the batch is made through the batch
// views in one transaction, and the company file is kept; each iteration
// starts from that file. Timed: the run's Process (its views opened, every
// entry posted, the commit). The plain side then inserts, per table, the
// rows the run left (transactions, lines, audit rows, journal, QM G/L
// entries and lines, the entries rewritten) into a STRICT table with the
// same keys in a WAL file with synchronous FULL, as the company's, each
// table in one transaction.
//
// At the end the run prints the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "ratio_reporter.h"
#include "stored_rows.h"

namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

// 10,000, or QM_BENCH_ENTRIES (a smaller batch for a profiler's run).
const int kEntries = [] {
  const char* n = std::getenv("QM_BENCH_ENTRIES");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}();
// The tables a posting run writes rows into.
constexpr const char* kTables[] = {"QMTRHD", "QMTRDT", "QMTRAU", "QMPJHD", "QMPJDT",
                                   "QMGLCO", "QMGLEN", "QMGLDT", "QMBTHD"};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "posting_bench: %s failed\n", what);
    std::abort();
  }
}

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  auto on = host::testing::SignOnTo(
      path, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  Check(on != nullptr, "sign-on");
  return on;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample company, set up, with one ready batch of kEntries receipts.
class Company {
 public:
  Company() {
    const std::string qm = ShellQuote(QM_PROGRAM);
    Check(Shell(qm + " company create " + ShellQuote(path_) + " --sample").exit == 0 &&
              Shell(qm + " run " + ShellQuote(QM_SETUP_SCRIPT) + " --company " +
                    ShellQuote(path_) + " --user ADMIN")
                      .exit == 0,
          "sample company");
    MakeBatch();
    saved_ = Slurp(path_);
  }

  const std::string& path() const { return path_; }
  void Restore() const {
    for (const char* tail : {"-wal", "-shm"}) fs::remove(path_ + tail);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << saved_;
  }

 private:
  void MakeBatch() {
    auto on = SignOn(path_);
    host::client::Client& client = on->client;
    host::client::View batch, entry, detail;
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
    Check(on->on->database().Begin() == 0, "begin");
    Check(batch.Put("BATCHID", "000000").ok() && batch.Run(QM_OP_INIT).ok() &&
              batch.Run(QM_OP_UPDATE).ok(),
          "batch");
    for (int i = 1; i <= kEntries; ++i) {
      Check(entry.Run(QM_OP_INIT).ok() && entry.Put("REFERENCE", "R" + std::to_string(i)).ok() &&
                detail.Run(QM_OP_INIT).ok() && detail.Put("SRCECODE", "RC").ok() &&
                detail.Put("ACCTID", "4000").ok() &&
                detail.Put("DTLAMOUNT", std::to_string(i % 97 + 1)).ok() &&
                detail.Run(QM_OP_INSERT).ok() && entry.Run(QM_OP_INSERT).ok() &&
                detail.Run(QM_OP_POST).ok(),
            "entry");
    }
    Check(batch.Put("SWTOPOST", "1").ok() && batch.Run(QM_OP_UPDATE).ok(), "ready");
    Check(on->on->database().Commit() == 0, "commit");
    for (host::client::View* v : {&detail, &entry, &batch}) v->Close();
  }

  host::testing::TempDir dir_{"qm-posting-bench"};
  std::string path_ = (dir_ / "company.db").string();
  std::string saved_;
};

Company& TheCompany() {
  static Company company;
  return company;
}

// The session of the last run, kept while its tables' rows are.
std::unique_ptr<host::testing::SignedOn>& LastSession() {
  static std::unique_ptr<host::testing::SignedOn> on;
  return on;
}

// The rows the last run wrote, per table.
std::vector<qm::bench::StoredRows>& Written() {
  static std::vector<qm::bench::StoredRows> rows;
  return rows;
}

void BM_PostBatch(benchmark::State& state) {
  Company& company = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    Written().clear();
    LastSession().reset();
    company.Restore();
    auto& on = LastSession();
    on = SignOn(company.path());
    host::client::View run;
    Check(on->client.Open("QM0095", &run).ok() && run.Put("BATCHIDFR", "000001").ok() &&
              run.Put("BATCHIDTO", "000001").ok(),
          "posting view");
    state.ResumeTiming();
    Check(run.Run(QM_OP_PROCESS).status == 0, "posting run");
    state.PauseTiming();
    run.Close();
    for (const char* table : kTables) {
      Written().emplace_back();
      Check(Written().back().Read(on->on->database(), table), table);
    }
    state.ResumeTiming();
  }
  std::size_t rows = 0;
  for (const auto& t : Written()) rows += t.records.size();
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_PlainSqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<qm::bench::PlainTable>> plain;
    for (const auto& t : Written())
      plain.push_back(std::make_unique<qm::bench::PlainTable>(t.table->def(), true));
    state.ResumeTiming();
    for (std::size_t i = 0; i < plain.size(); ++i) {
      plain[i]->Exec("BEGIN");
      plain[i]->InsertAll(Written()[i].records);
      plain[i]->Exec("COMMIT");
    }
    state.PauseTiming();
    plain.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_PostBatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Posting: run time / plain SQLite", "BM_PostBatch", "BM_PlainSqlite");
  benchmark::Shutdown();
  return 0;
}
