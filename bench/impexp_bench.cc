// The import and export object on a batch of 10,000 entries of one line
// each (a receipt line and its payee row), on the sample company set up by
// modules/sample/setup.qms, beside the view client doing the same work by
// hand: the same rows read (Browse, Fetch, Get of every field) and inserted
// (Init, Put, Insert, Post through the composed batch views) in one
// transaction. The run prints export / read and import / insert.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/impexp/impexp.h"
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

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(argc, argv,
                                  {{"Export / client read", "BM_Export", "BM_ClientRead"},
                                   {"Import / client insert", "BM_Import", "BM_ClientInsert"}});
}
