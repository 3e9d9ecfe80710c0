// The import and export object on a batch of 10,000 entries of one line
// each (a receipt line and its payee row), on the sample company set up by
// modules/sample/setup.qms, beside the view client doing the same work by
// hand: the same rows read (Browse, Fetch, Get of every field) and inserted
// (Init, Put, Insert, Post through the composed batch views) in one
// transaction. The run prints export / read and import / insert.
//
// BM_ImportPeakMemory imports files of 2,500 and 20,000 entries (the first
// entry's rows again and again, each under the next number) in a child
// process and reports its peak resident memory: the import reads the file a
// record at a time, so the two peaks are about the same. Measured on
// 2026-12-25 (one run each, a loaded machine): 263 MB and 249 MB; reading
// the whole file first, as the import did before, took 263 MB and 787 MB.
// Each peak includes the about 250 MB the benchmark holds before it forks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/impexp/impexp.h"
#include "host/impexp/record_file.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::Check;
using qm::bench::Put;

constexpr int kEntries = 10000;

struct ViewRow {
  const char* roto_id;
  const char* parent;
  std::int32_t export_flags, import_flags;
};
constexpr ViewRow kViews[] = {
    {"QM0009", "", 4, 4},       {"QM0010", "QM0009", 1, 3}, {"QM0011", "QM0010", 9, 9},
    {"QM0014", "QM0010", 9, 9}, {"QM0404", "QM0010", 1, 8}, {"QM0403", "QM0011", 1, 8},
};

// The set-up company without a batch, the company with the batch, and the
// batch's file.
struct Companies {
  host::testing::TempDir dir{"qm-impexp-bench"};
  std::string pristine = (dir / "pristine.db").string();
  std::string source = (dir / "source.db").string();
  std::string file = (dir / "batch.txt").string();

  Companies() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, pristine);
    fs::copy_file(pristine, source);
    auto on = host::testing::SignOnTo(source, "ADMIN", false);
    InsertBatch(*on);
    Check(Run(*on, false, file) == host::impexp::kResultSuccess, "export");
  }

  // A copy of the company without the batch.
  std::string Target() const {
    const std::string path = (dir / "target.db").string();
    fs::copy_file(pristine, path, fs::copy_options::overwrite_existing);
    return path;
  }

  static std::int32_t Run(host::testing::SignedOn& on, bool import, const std::string& path) {
    host::impexp::ImportExport io;
    io.Open(on.on->session(), on.on->link());
    for (const ViewRow& v : kViews) {
      io.AddView(v.roto_id, v.parent, import ? v.import_flags : v.export_flags, 1);
    }
    io.SetKey("000001");
    io.SetRight(import ? "QMIMPORT" : "QMEXPORT");
    return import ? io.Import(path) : io.Export(path);
  }

  // The batch through the composed views, as modules/sample/batch.qms
  // makes its entries, in one transaction.
  static void InsertBatch(host::testing::SignedOn& on) {
    host::client::Client& client = on.client;
    host::client::View c, h, d, v, p;
    Check(client.Open("QM0009", &c).ok() && client.Open("QM0010", &h).ok() &&
              client.Open("QM0011", &d).ok() && client.Open("QM0404", &v).ok() &&
              client.Open("QM0014", &p).ok(),
          "open");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_c[] = {h.handle()};
    const QmViewHandle to_h[] = {c.handle(), d.handle(), p.handle(), v.handle()};
    const QmViewHandle to_d[] = {h.handle(), none, none, none};
    const QmViewHandle to_h_only[] = {h.handle()};
    Check(c.Compose(to_c).ok() && h.Compose(to_h).ok() && d.Compose(to_d).ok() &&
              v.Compose(to_h_only).ok() && p.Compose(to_h_only).ok(),
          "compose");
    Check(on.on->database().Begin() == 0, "begin");
    Put(c, "BATCHID", "000000");
    Check(c.Run(QM_OP_INIT).ok(), "batch init");
    for (int i = 0; i < kEntries; ++i) {
      Check(h.Run(QM_OP_INIT).ok(), "entry init");
      Put(h, "MISCCODE", "1000", false);
      Check(d.Run(QM_OP_INIT).ok(), "line init");
      Put(d, "SRCECODE", "RC");
      Put(d, "ACCTID", "4000");
      Put(d, "DTLAMOUNT", "250");
      Check(d.Run(QM_OP_INSERT).ok(), "line insert");
      Check(p.Run(QM_OP_INIT).ok(), "payee init");
      Put(p, "NAME", "Acme Supplies");
      Check(p.Run(QM_OP_INSERT).ok(), "payee insert");
      Check(h.Run(QM_OP_INSERT).ok(), "entry insert");
      Check(d.Run(QM_OP_POST).ok(), "line post");
    }
    Check(on.on->database().Commit() == 0, "commit");
  }
};

Companies& Shared() {
  static Companies companies;
  return companies;
}

void BM_Export(benchmark::State& state) {
  Companies& c = Shared();
  auto on = host::testing::SignOnTo(c.source, "ADMIN", false);
  const std::string path = (c.dir / "again.txt").string();
  for (auto _ : state) Check(Companies::Run(*on, false, path) == 0, "export");
}

void BM_ClientRead(benchmark::State& state) {
  Companies& c = Shared();
  auto on = host::testing::SignOnTo(c.source, "ADMIN", false);
  std::int64_t rows = 0;
  for (auto _ : state) {
    for (const ViewRow& v : kViews) {
      host::client::View view;
      Check(on->client.Open(v.roto_id, &view).ok(), "open");
      Check(view.Browse("BATCHID = \"000001\"", true).ok(), "browse");
      while (view.Run(QM_OP_FETCH).ok()) {
        ++rows;
        for (const auto& [name, number] : view.Fields()) {
          std::string text;
          view.Get(name, &text);
          benchmark::DoNotOptimize(text);
        }
      }
    }
  }
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_Import(benchmark::State& state) {
  Companies& c = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string target = c.Target();
    auto on = host::testing::SignOnTo(target, "ADMIN", false);
    state.ResumeTiming();
    Check(Companies::Run(*on, true, c.file) == 0, "import");
  }
}

void BM_ClientInsert(benchmark::State& state) {
  Companies& c = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string target = c.Target();
    auto on = host::testing::SignOnTo(target, "ADMIN", false);
    state.ResumeTiming();
    Companies::InsertBatch(*on);
  }
}

// A batch file of `entries` entries made from the exported one: its views
// and batch row, then its first entry's rows once for each entry, under the
// entry's number.
std::string FileOfEntries(const Companies& c, int entries) {
  const std::string path = (c.dir / ("entries-" + std::to_string(entries) + ".txt")).string();
  if (fs::exists(path)) return path;
  std::ifstream in(c.file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<host::impexp::Record> records;
  std::string error;
  Check(host::impexp::ParseRecords(text, &records, &error), "parse");
  std::vector<std::vector<std::string>> first_entry;
  std::vector<std::pair<std::string, std::size_t>> columns;  // view, ENTRYNO's place in a row
  int entries_seen = 0;
  std::string out;
  for (const auto& r : records) {
    const auto& v = r.values;
    if (v.size() > 2 && v[0] == "VIEW") {
      for (std::size_t f = 3; f < v.size(); ++f)
        if (v[f] == "ENTRYNO") columns.emplace_back(v[1], f - 1);
    }
    if (v.size() > 1 && v[0] == "ROW" && v[1] == "QM0010") ++entries_seen;
    if (entries_seen == 0) out += host::impexp::RecordLine(v);
    if (entries_seen == 1) first_entry.push_back(v);
  }
  for (int e = 1; e <= entries; ++e) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", e);
    for (std::vector<std::string> row : first_entry) {
      for (const auto& [view, column] : columns)
        if (row[1] == view && column < row.size()) row[column] = number;
      out += host::impexp::RecordLine(row);
    }
  }
  std::ofstream(path, std::ios::binary) << out;
  return path;
}

// The file of state.range(0) entries imported in a child process: its peak
// resident memory (MB).
void BM_ImportPeakMemory(benchmark::State& state) {
  Companies& c = Shared();
  const std::string file = FileOfEntries(c, static_cast<int>(state.range(0)));
  double peak_mb = 0;
  for (auto _ : state) {
    const std::string target = c.Target();
    const pid_t child = ::fork();
    if (child == 0) {
      auto on = host::testing::SignOnTo(target, "ADMIN", false);
      std::_Exit(Companies::Run(*on, true, file) == 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    Check(::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0,
          "import");
    peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  state.counters["peak_MB"] = peak_mb;
}

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportPeakMemory)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(argc, argv,
                                  {{"Export / client read", "BM_Export", "BM_ClientRead"},
                                   {"Import / client insert", "BM_Import", "BM_ClientInsert"}});
}
