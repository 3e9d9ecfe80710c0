// Clearing a bank's imported statement lines (statement matching, QM0096
// command 1) on the sample company: 20,000 lines of TDBANK (every tenth in
// a many-to-many group of ten) and 50,000 transactions marked by matching,
// beside the table store doing the same work with plain deletes and
// rewrites of the same rows in one transaction (the bank rewritten as
// read). Both start from the same
// company file, restored before each run; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/core/text.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

namespace fs = std::filesystem;

// Keep this a multiple of 100. The constructor makes kLines / 100 = 200 groups, and the
// transactions pick their group with a literal 200 that has to agree with that count.
constexpr int kLines = 20000;
constexpr int kMatched = 50000;

using qm::bench::Check;
using qm::bench::Put;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, false);
}

// The company with the lines, groups and marked transactions, made once;
// `image` holds its file to restore before each run.
struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::string image;

  // Everything is inserted through the views of one session, in a single transaction. The inner
  // block ends that session before the file is read into `image`; read earlier, the file could
  // lack commits that were still in its -wal file.
  Company() {
    {
      auto on = SignOn(path());
      host::client::Client& client = on->client;
      qm::bench::SetUpCashBook(client, {"PY", "VD", "AR", "AP"});
      for (const char* id : {"QM0042", "QM0070", "QM0090", "QM0051"}) client.Create(id);
      host::client::View line, group, header;
      Check(client.Open("QM0042", &line).ok() && client.Open("QM0070", &group).ok() &&
                client.Open("QM0018", &header).ok(),
            "open");
      Check(on->on->database().Begin() == 0, "begin");
      Put(line, "999999997", "3");
      Put(header, "999999997", "10");
      char reference[16];
      for (int i = 1; i <= kLines; ++i) {
        std::snprintf(reference, sizeof reference, "L%06d", i);
        Check(line.Run(QM_OP_INIT).ok(), "line init");
        Put(line, "PERIOD", "03");
        Put(line, "FISCYR", "2026");
        Put(line, "BANKCODE", "TDBANK");
        Put(line, "REFERENCE", reference);
        // Line i gets counter 500 + i, so 501 to 20,500. The transactions below refer to lines by
        // this number in PLINUNIQ.
        Put(line, "COUNTER", std::to_string(500 + i));
        Put(line, "DATE", "2026-03-05");
        Put(line, "AMOUNT", "1.000");
        Put(line, "MTMUNIQ", i % 10 == 0 ? std::to_string(i / 100 + 1) : "0");
        Check(line.Run(QM_OP_INSERT).ok(), "line insert");
      }
      for (int g = 1; g <= kLines / 100; ++g) {
        Check(group.Run(QM_OP_INIT).ok(), "group init");
        Put(group, "BANKCODE", "TDBANK");
        Put(group, "UNIQUIFIER", std::to_string(g));
        Check(group.Run(QM_OP_INSERT).ok(), "group insert");
      }
      Check(group.Run(QM_OP_POST).ok(), "group post");
      for (int i = 1; i <= kMatched; ++i) {
        std::snprintf(reference, sizeof reference, "T%06d", i);
        Check(header.Run(QM_OP_INIT).ok(), "header init");
        Put(header, "BANKCODE", "TDBANK");
        Put(header, "REFERENCE", reference);
        Put(header, "UNIQUIFIER", std::to_string(i));
        Put(header, "DATE", "2026-03-05");
        Put(header, "POSTSEQ", "5");
        Put(header, "NEXTAUDCNT", "1");
        Put(header, "BANKAMOUNT", "1.00");
        Put(header, "SWPLIN", "1");
        Put(header, "PLINUNIQ", std::to_string(500 + i % kLines));
        Put(header, "SWUSED", "1");
        // Spreads the transactions over groups 1 to 200: i = 199 gives 200, and i = 200 wraps to
        // 1.
        Put(header, "ZQMTMUNIQ", std::to_string(i % 200 + 1));
        Check(header.Run(QM_OP_INSERT).ok(), "header insert");
      }
      Check(on->on->database().Commit() == 0, "commit");
    }
    std::ifstream in(path(), std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string& path() const { return company.path(); }

  // No session or database may be open on the file when this is called. The -wal and -shm files go
  // first, since SQLite could otherwise apply a log left by the last run to the restored file;
  // removing one that does not exist is no error. The temporary stream closes at the end of its
  // statement, so the file is written out before anyone opens it.
  void Restore() const {
    fs::remove(path() + "-wal");
    fs::remove(path() + "-shm");
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << image;
  }
};

// Built by whichever benchmark calls first. Both call it ahead of their timing loop, so making the
// company is not timed.
Company& Shared() {
  static Company c;
  return c;
}

// Only the Process call is meant to be timed; restoring, signing on, opening the view and signing
// off run with the clock paused. The view sits in an inner block so that it is gone before its
// session is reset, and the session is gone before the next Restore replaces the file.
void BM_ClearCommand(benchmark::State& state) {
  Company& c = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    auto on = SignOn(c.path());
    {
      host::client::View view;
      Check(on->client.Open("QM0096", &view).ok(), "open QM0096");
      Put(view, "BANKCODE", "TDBANK");
      Put(view, "PROCESSCMD", "1");
      state.ResumeTiming();
      Check(view.Run(QM_OP_PROCESS).ok(), "command 1");
      state.PauseTiming();
    }
    on.reset();
    // The clock has to be running again when the iteration ends, because the next one begins by
    // pausing it.
    state.ResumeTiming();
  }
  // Counts 70,000 items an iteration, the same figure as the plain side, so the two rates compare
  // directly. Groups and the bank's row are left out of both.
  state.SetItemsProcessed(state.iterations() * (kLines + kMatched));
}

// A field's bytes in a record of `t`.
std::uint8_t* At(host::db::Table& t, std::uint8_t* record, const char* name) {
  // A linear search by name on each call. BM_PlainStore calls this six times for each row it
  // rewrites, inside the timed part.
  for (const auto& f : t.def().fields)
    if (f.name == name) return record + f.offset;
  Check(false, name);
  return nullptr;
}

// The same rows through the table store: every line and group of the bank
// deleted, every marked transaction rewritten unmarked, the bank's totals
// rewritten, in one transaction.
void BM_PlainStore(benchmark::State& state) {
  Company& c = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    std::unique_ptr<host::db::Database> db;
    Check(host::db::Database::Open(c.path(), &db) == 0, "open database");
    std::unique_ptr<host::db::Table> lines, groups, headers, banks;
    Check(db->OpenTable("QMRIMP", &lines) == 0 && db->OpenTable("QMRIMPMM", &groups) == 0 &&
              db->OpenTable("QMTRHD", &headers) == 0 && db->OpenTable("QMBANK", &banks) == 0,
          "open tables");
    // Timed from Begin through Commit; opening and closing the database and tables is not.
    state.ResumeTiming();
    Check(db->Begin() == 0, "begin");
    for (host::db::Table* t : {lines.get(), groups.get()}) {
      host::db::Cursor cursor(*t);
      std::vector<std::uint8_t> r(t->def().record_length);
      // The bank code is put in the first 12 bytes of the record, where the search for the bank's
      // rows starts. If there are none, First returns a nonzero status and the loop body never
      // runs.
      host::core::TextPut("TDBANK", r.data(), 12);
      for (host::Status s = cursor.First(0, 1, r.data()); s == 0; s = cursor.Next(r.data()))
        Check(cursor.Delete() == 0, "delete");
    }
    {
      host::db::Cursor cursor(*headers);
      std::vector<std::uint8_t> r(headers->def().record_length);
      host::core::TextPut("TDBANK", r.data(), 12);
      for (host::Status s = cursor.First(0, 1, r.data()); s == 0; s = cursor.Next(r.data())) {
        std::int16_t swplin;
        // Copied out rather than read through a cast pointer, as a field's offset in the byte
        // buffer need not be aligned for a 16-bit integer.
        std::memcpy(&swplin, At(*headers, r.data(), "SWPLIN"), 2);
        // Transactions that are not marked are passed over without a write.
        if (swplin == 0) continue;
        // The byte counts here and below are written out by hand and must match the widths of the
        // fields in the table's definition.
        std::memset(At(*headers, r.data(), "SWPLIN"), 0, 2);
        std::memset(At(*headers, r.data(), "PLINUNIQ"), 0, 4);
        std::memset(At(*headers, r.data(), "SWUSED"), 0, 2);
        std::memset(At(*headers, r.data(), "ZQMTMUNIQ"), 0, 4);
        host::core::TextPut("", At(*headers, r.data(), "PLINREF"), 30);
        Check(cursor.Rewrite(r.data()) == 0, "rewrite");
      }
    }
    {
      host::db::Cursor cursor(*banks);
      std::vector<std::uint8_t> r(banks->def().record_length);
      host::core::TextPut("TDBANK", r.data(), 12);
      Check(cursor.Read(0, r.data()) == 0, "bank read");
      Check(cursor.Rewrite(r.data()) == 0, "bank rewrite");
    }
    Check(db->Commit() == 0, "commit");
    state.PauseTiming();
    // The tables are released before the database that opened them, and both before the next
    // Restore overwrites the file.
    lines.reset(), groups.reset(), headers.reset(), banks.reset();
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kLines + kMatched));
}

// A fixed count keeps the library from choosing its own number of iterations, each of which needs
// a full restore of the file.
BENCHMARK(BM_ClearCommand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainStore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Needs the results the reporter gathered, so it comes after the runs. The two names must stay
  // those of the functions registered above.
  reporter.PrintRatio("command 1 / plain store", "BM_ClearCommand", "BM_PlainStore");
  benchmark::Shutdown();
  return 0;
}
