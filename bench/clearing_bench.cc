// The Bank Services clearing of 10,000 reconciled receipts of one bank
// through QM0064 (QM_BENCH_ENTRIES for another number), beside plain SQLite
// writing the same rows, in the same run.
//
// Untimed: the sample company is made and set up; one Bank Services receipt
// (BK0845 header, BK0840 line, state 3) and one reconciled cash book
// receipt carrying its serial (QM0018, QM0019) are written through the
// views, then copied in SQL to 10,000 of each (serials and uniquifiers 1 to
// 10,000); the company file is kept and each run starts from it. Once, a
// run of its own records the rows the clearing changes (recorded_writes.h).
// Timed, in turn round by round (five rounds, or QM_BENCH_ROUNDS):
// clearing, Process with PROCESSCMD 1 for TDBANK over March 2026; plain,
// the rows the clearing left changed written once each in its order, in one
// SQLite transaction at the company's durability. Each clearing round also
// reports its connection's page cache per receipt (hits, misses, spills);
// QM_BENCH_SQL_TALLY=1 prints its statements by kind.
//
// At the end the run prints the median of the rounds' ratios (wall and
// CPU) and each side's medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "company_sql.h"
#include "ratio_reporter.h"
#include "recorded_writes.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;

const int kReceipts = qm::bench::SizeFromEnvironment("QM_BENCH_ENTRIES", 10000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);

using qm::bench::Check;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

// The references of the copies: "B" and the number, blank-padded to 12.
const char* const kReference = "CAST(substr('B' || n || '            ', 1, 12) AS BLOB)";

// Copies the one row of `table` to rows 2 to kReceipts, the columns in
// `changed` taking their expressions of n.
void CopyRows(host::db::Database& db, const char* table,
              const std::map<std::string, std::string>& changed) {
  qm::bench::CopyRows(db, table, "1 = 1", kReceipts, changed);
}

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    {
      auto on = SignOn(path_);
      View h, l, th, td;
      Check(on->client.Open("BK0845", &h).ok() && on->client.Open("BK0840", &l).ok() &&
                on->client.Open("QM0018", &th).ok() && on->client.Open("QM0019", &td).ok(),
            "open views");
      for (View* v : {&h, &l, &th, &td}) Check(v->Put("999999997", "10"), "mode");
      Check(h.Put("BANK", "TDBANK").ok() && h.Put("SERIAL", "1").ok() &&
                h.Put("TRANSTYPE", "2").ok() && h.Put("AMOUNT", "12.50").ok() &&
                h.Put("STATUS", "3").ok() && h.Run(QM_OP_INSERT).ok(),
            "Bank Services header");
      Check(l.Put("BANK", "TDBANK").ok() && l.Put("SERIAL", "1").ok() && l.Put("LINE", "1").ok() &&
                l.Put("TRANSTYPE", "3").ok() && l.Put("SRCEAMT", "12.50").ok() &&
                l.Run(QM_OP_INSERT).ok(),
            "Bank Services line");
      Check(th.Run(QM_OP_INIT).ok() && th.Put("BANKCODE", "TDBANK").ok() &&
                th.Put("REFERENCE", "B1").ok() && th.Put("UNIQUIFIER", "1").ok() &&
                th.Put("DATE", "2026-03-05").ok() && th.Put("RECONCILED", "1").ok() &&
                th.Put("DATERECON", "2026-03-06").ok() && th.Put("RECONAMNT", "12.50").ok() &&
                th.Put("NODETAILS", "1").ok() && th.Run(QM_OP_INSERT).ok() &&
                th.Run(QM_OP_POST).ok(),
            "cash book header");
      Check(td.Run(QM_OP_INIT).ok() && td.Put("BANKCODE", "TDBANK").ok() &&
                td.Put("REFERENCE", "B1").ok() && td.Put("UNIQUIFIER", "1").ok() &&
                td.Put("DETAILNO", "0000000001").ok() && td.Put("AMOUNT", "12.50").ok() &&
                td.Put("INTERTYPE", "2").ok() && td.Put("SERIAL", "1").ok() &&
                td.Run(QM_OP_INSERT).ok() && td.Run(QM_OP_POST).ok(),
            "cash book line");
    }
    {
      auto company = qm::bench::OpenForFixture(path_);
      host::db::Database& db = *company;
      CopyRows(db, "BKTRANH", {{"SERIAL", "n"}});
      CopyRows(db, "BKTRAND", {{"SERIAL", "n"}});
      CopyRows(db, "QMTRHD", {{"REFERENCE", kReference}, {"UNIQUIFIER", "n"}});
      CopyRows(db, "QMTRDT", {{"REFERENCE", kReference}, {"UNIQUIFIER", "n"}, {"SERIAL", "n"}});
      qm::bench::Commit(db);
    }  // the last connection folds the log into the file
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  void Restore() const { saved_.Restore(path_); }

 private:
  host::testing::TempDir dir_{"qm-clearing-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};


// The restored company, signed on.
std::unique_ptr<host::testing::SignedOn> SignOnRestored() {
  Company& company = qm::bench::TheCompany<Company>();
  company.Restore();
  return SignOn(company.path());
}

// The clearing view, ready for its Process.
void OpenClearing(host::client::Client& client, View* c) {
  Check(client.Open("QM0064", c).ok() && c->Put("BANKCODE", "TDBANK").ok() &&
            c->Put("CLRFMDATE", "2026-03-01").ok() && c->Put("CLRTODATE", "2026-03-31").ok() &&
            c->Put("PROCESSCMD", "1").ok(),
        "clearing view");
}

// The clearing's Process and its answer.
void Clear(View& c) {
  Check(c.Run(QM_OP_PROCESS), "clearing");
  std::string message;
  c.Get("MESSAGE", &message);
  Check(message == "Successfully cleared " + std::to_string(kReceipts) +
                       " transaction/s in Bank Services for bank TDBANK.",
        "every receipt cleared");
}

void BM_Clearing(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto on = SignOnRestored();
    View c;
    OpenClearing(on->client, &c);
    const qm::bench::PeakMemory peak;
    const qm::bench::PageCacheCount cache(on->on->database().handle(), kReceipts);
    // QM_BENCH_SQL_TALLY: the clearing's statements by kind, printed (the
    // trace slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(on->on->database().handle());
    state.ResumeTiming();
    Clear(c);
    state.PauseTiming();
    if (tally) tally->Print(stderr, "clearing", kReceipts);
    tally.reset();
    peak.Report(state);
    cache.Report(state);
    c.Close();
    on.reset();
    state.ResumeTiming();
  }
}

// What the clearing writes, recorded once.
const qm::bench::Recording& ClearingWrites() {
  static std::unique_ptr<qm::bench::Recording> recording;
  if (recording == nullptr)
    recording = qm::bench::RecordWrites(SignOnRestored, [](host::testing::SignedOn& on) {
      View c;
      OpenClearing(on.client, &c);
      Clear(c);
      c.Close();
    });
  return *recording;
}

void BM_PlainSqlite(benchmark::State& state) {
  qm::bench::WritePlainRows(state, ClearingWrites(), true, kReceipts);
}

const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_Clearing", BM_Clearing, "BM_PlainSqlite", BM_PlainSqlite,
                            kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv, {{"Clearing: run / plain SQLite", "BM_Clearing", "BM_PlainSqlite", kRounds}});
}
