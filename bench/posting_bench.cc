// Posting one batch of 10,000 entries of one line each through QM0095
// (QM_BENCH_ENTRIES for another size), beside plain SQLite making the same
// changes in the same order, in the same run. Two batches:
//   receipts  10,000 receipts to a G/L account;
//   ledger    half A/P payments and half A/R receipts, each applied to an
//             open document of the vendor or customer, so that posting also
//             writes the ledgers' payment and receipt batches.
//
// Untimed: the sample company is made and set up (qm company create
// --sample, modules/sample/setup.qms), the batch is made through the batch
// views in one transaction, and the company file is kept; each run starts
// from that file. Once per case, a run of its own records every change the
// run makes to the company (the store's write observer: each insert,
// rewrite and delete with its table, and each commit) and the rows of the
// tables it changes, before and after.
//
// Timed, in turn round by round (five rounds, or QM_BENCH_ROUNDS): the
// run's Process (its views opened, every entry posted, the commit, the
// steps after it), then the plain side: the rows the run left added,
// changed or removed, each written once with prepared statements, in the
// run's order across the tables, on STRICT tables of the same columns and
// indexes holding the rows the run found, in one file at the company's
// durability (WAL, synchronous FULL). Each side reports the growth of the
// process's peak memory during its run; the posting side also the changes
// the run made ("changes"), the plain side the rows ("rows").
//
// On a server (QM_TEST_POSTGRES or QM_TEST_POSTGRES_CLUSTER, see
// plain_libpq.h) each case runs again the same way on the company copied to
// a new database per round, beside plain libpq writing the rows that run
// wrote (recorded once on the server), in turn round by round:
//
//   scripts/pg-cluster start /tmp/qm-bench.pg
//   QM_TEST_POSTGRES_CLUSTER=/tmp/qm-bench.pg build/bin/posting_bench
//       --benchmark_filter='Server|Libpq'     (the server's sides alone)
//   scripts/pg-cluster stop /tmp/qm-bench.pg
//
// QM_BENCH_KEEP=DIR keeps each case's posted company file in DIR
// (receipts.db, ledger.db), to compare the rows two trees wrote.
//
// At the end the run prints the median of the rounds' ratios (wall and
// CPU) and each side's medians. Any order of the runs works
// (--benchmark_enable_random_interleaving): the company and the recording
// are made by whichever run comes first.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cash_book_setup.h"
#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "plain_libpq.h"
#include "ratio_reporter.h"
#include "recorded_writes.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;
using host::testing::Shell;
using host::testing::ShellQuote;

// 10,000, or QM_BENCH_ENTRIES (a smaller batch for a profiler's run).
const int kEntries = [] {
  const char* n = std::getenv("QM_BENCH_ENTRIES");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}();

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "posting_bench: %s failed\n", what);
    std::abort();
  }
}
void Check(const host::client::Outcome& o, const char* what) {
  if (o.ok()) return;
  std::fprintf(stderr, "posting_bench: %s: status %d %s\n", what, o.status, o.refused.c_str());
  for (const std::string& line : host::client::OutcomeLines(o))
    std::fprintf(stderr, "  %s\n", line.c_str());
  std::abort();
}

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  auto on = qm::bench::SignOnWithMeters(path, true);
  Check(on != nullptr, "sign-on");
  return on;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Get(View& v, const char* field) {
  std::string text;
  Check(v.Get(field, &text), field);
  return text;
}

// What the batch holds and which tables its posting writes rows into.
struct Case {
  bool ledger;  // false: receipts to a G/L account
  std::vector<const char*> tables;
};

const Case kReceipts{false,
                     {"QMTRHD", "QMTRHDO", "QMTRDT", "QMTRAU", "QMPJHD", "QMPJHDO", "QMPJDT",
                      "QMGLCO", "QMGLEN", "QMGLDT", "QMBTHD"}};
const Case kLedger{true, {"QMTRHD", "QMTRHDO", "QMTRDT", "QMTRSD", "QMTRAU", "QMPJHD", "QMPJHDO",
                          "QMPJDT", "QMPJSD",  "QMGLCO", "QMGLEN", "QMGLDT", "QMBTHD", "QMBTSD",
                          "APBTA",  "APTCR",   "APTCP",  "ARBTA",  "ARTCR",  "ARTCP"}};

// The sample company, set up, with one ready batch of kEntries entries.
class Company {
 public:
  explicit Company(const Case& c) {
    const std::string qm = ShellQuote(QM_PROGRAM);
    Check(Shell(qm + " company create " + ShellQuote(path_) + " --sample").exit == 0 &&
              Shell(qm + " run " + ShellQuote(QM_SETUP_SCRIPT) + " --company " + ShellQuote(path_) +
                    " --user ADMIN")
                      .exit == 0,
          "sample company");
    auto on = SignOn(path_);
    Check(on->on->database().Begin() == 0, "begin");
    if (c.ledger) OpenDocuments(on->client);
    MakeBatch(on->client, c.ledger);
    Check(on->on->database().Commit() == 0, "commit");
    on.reset();
    saved_ = Slurp(path_);
  }

  const std::string& path() const { return path_; }
  void Restore() const {
    for (const char* tail : {"-wal", "-shm"}) fs::remove(path_ + tail);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << saved_;
  }

 private:
  static constexpr const char* kVendor = "1000";
  static constexpr const char* kCustomer = "1300";

  // Entry i of a ledger batch: A/P when even, else A/R.
  static bool Payable(int i) { return i % 2 == 0; }
  static std::string Document(int i) { return (Payable(i) ? "P" : "C") + std::to_string(i); }
  static std::string Amount(int i) { return std::to_string(i % 97 + 1); }

  // The bank clears A/P and A/R through accounts of its own; one open
  // document of the vendor or customer for each entry of the batch.
  static void OpenDocuments(host::client::Client& client) {
    View bank, payables, receivables;
    Check(client.Open("QM0003", &bank), "open bank");
    Check(bank.Put("BANKCODE", "TDBANK"), "bank");
    Check(bank.Run(QM_OP_READ), "bank read");
    Check(bank.Put("SWCLRACCT", "1").ok() && bank.Put("ACCTARCLR", "1200").ok() &&
              bank.Put("ACCTAPCLR", "2300").ok() && bank.Run(QM_OP_UPDATE).ok() &&
              bank.Run(QM_OP_POST).ok(),
          "bank clearing accounts");
    Check(client.Open("AP0026", &payables).ok() && client.Open("AR0037", &receivables).ok(),
          "open ledger documents");
    for (int i = 1; i <= kEntries; ++i) {
      View& v = Payable(i) ? payables : receivables;
      Check(v.Run(QM_OP_INIT).ok() &&
                v.Put(Payable(i) ? "IDVEND" : "IDCUST", Payable(i) ? kVendor : kCustomer).ok() &&
                v.Put("IDINVC", Document(i)).ok() && v.Put("CNTPAYM", "1").ok() &&
                v.Put("SWPAID", "0").ok() && (Payable(i) || v.Put("AMTDUETC", "1000").ok()) &&
                v.Put("AMTPYMRMTC", "1000").ok() && v.Run(QM_OP_INSERT).ok(),
            "open document");
    }
    for (View* v : {&receivables, &payables, &bank}) v->Close();
  }

  // The batch through the batch views, composed as the entry screen
  // composes them. A ledger entry applies its document through the entry's
  // views; the applied rows are then stored as an import stores them.
  static void MakeBatch(host::client::Client& client, bool ledger) {
    View batch, entry, detail, optional, payee, applied, rows;
    Check(client.Open("QM0009", &batch).ok() && client.Open("QM0010", &entry).ok() &&
              client.Open("QM0011", &detail).ok() && client.Open("QM0404", &optional).ok() &&
              client.Open("QM0014", &payee).ok() && client.Open("QM0012", &applied).ok() &&
              client.Open("QM0012", &rows).ok(),
          "open batch views");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_batch[] = {entry.handle()};
    const QmViewHandle to_entry[] = {batch.handle(), detail.handle(), payee.handle(),
                                     optional.handle()};
    const QmViewHandle to_detail[] = {entry.handle(), applied.handle(), none, none};
    const QmViewHandle to_header[] = {entry.handle()};
    const QmViewHandle to_line[] = {detail.handle(), none, none};
    Check(batch.Compose(to_batch).ok() && entry.Compose(to_entry).ok() &&
              detail.Compose(to_detail).ok() && optional.Compose(to_header).ok() &&
              payee.Compose(to_header).ok() && applied.Compose(to_line).ok(),
          "compose");
    Check(rows.Put("999999997", "1"), "import mode");
    Check(batch.Put("BATCHID", "000000").ok() && batch.Run(QM_OP_INIT).ok() &&
              batch.Run(QM_OP_UPDATE).ok(),
          "batch");
    const std::string batch_id = Get(batch, "BATCHID");
    for (int i = 1; i <= kEntries; ++i) {
      Check(entry.Run(QM_OP_INIT), "entry init");
      if (!ledger) {
        Check(detail.Run(QM_OP_INIT), "detail init");
        Check(entry.Put("REFERENCE", "R" + std::to_string(i)).ok() &&
                  detail.Put("SRCECODE", "RC").ok() && detail.Put("ACCTID", "4000").ok() &&
                  detail.Put("DTLAMOUNT", Amount(i)).ok() && detail.Run(QM_OP_INSERT).ok(),
              "receipt");
      } else {
        const bool ap = Payable(i);
        const char* payer = ap ? kVendor : kCustomer;
        Check(entry.Put("ENTRYTYPE", ap ? "1" : "2"), "ENTRYTYPE");
        Check(entry.Put("MISCCODE", payer, false), "MISCCODE");
        Check(entry.Put("REFERENCE", std::to_string(i)), "REFERENCE");
        Check(detail.Run(QM_OP_INIT), "detail init");
        Check(detail.Put("SRCECODE", ap ? "PY" : "RC"), "SRCECODE");
        Check(detail.Put(ap ? "CREDITAMT" : "DTLAMOUNT", Amount(i)), "amount");
        Check(detail.Run(QM_OP_INSERT), "detail insert");
        Check(applied.Run(QM_OP_INIT), "applied init");
        Check(applied.Put("IDCUST", payer), "IDCUST");
        Check(applied.Put("DOCNUMBER", Document(i)), "DOCNUMBER");
        Check(applied.Put("APPLAMOUNT", Amount(i)), "APPLAMOUNT");
        Check(applied.Run(QM_OP_INSERT), "applied insert");
        Check(detail.Run(QM_OP_UPDATE), "detail update");
      }
      Check(entry.Run(QM_OP_INSERT).ok() && detail.Run(QM_OP_POST).ok(), "entry");
      if (!ledger) continue;
      Check(rows.Run(QM_OP_INIT).ok() && rows.Put("BATCHID", batch_id).ok() &&
                rows.Put("ENTRYNO", Get(entry, "ENTRYNO")).ok() &&
                rows.Put("DETAILNO", Get(detail, "DETAILNO")).ok() &&
                rows.Put("DOCNUMBER", Document(i)).ok() && rows.Put("PAYNUMBER", "1").ok() &&
                rows.Put("IDCUST", Payable(i) ? kVendor : kCustomer).ok() &&
                rows.Put("ENTRYTYPE", Payable(i) ? "1" : "2").ok() &&
                rows.Put("APPLAMOUNT", Amount(i)).ok() && rows.Put("DISCOUNT", "0").ok() &&
                rows.Run(QM_OP_INSERT).ok(),
            "applied row");
    }
    Check(rows.Run(QM_OP_POST), "applied rows");
    Check(batch.Put("SWTOPOST", "1").ok() && batch.Run(QM_OP_UPDATE).ok(), "ready");
    for (View* v : {&rows, &applied, &payee, &optional, &detail, &entry, &batch}) v->Close();
  }

  host::testing::TempDir dir_{"qm-posting-bench"};
  std::string path_ = (dir_ / "company.db").string();
  std::string saved_;
};

using qm::bench::PageCacheCount;
using qm::bench::PeakMemory;
using qm::bench::Recording;

// A case's company (made the first time a benchmark of the case runs, so
// that any order of the runs finds it), what its run writes, and the
// session of the last timed run; the same for its runs on the server, each
// on a copy of the company's file in a database of its own.
struct Run {
  const Case& c;
  std::unique_ptr<Company> company{};
  std::unique_ptr<Recording> recording{};
  std::unique_ptr<host::testing::SignedOn> session{};
  std::unique_ptr<Recording> server_recording{};
  qm::bench::ServerRounds rounds{};
};
Run receipts{kReceipts}, ledger{kLedger};

// The posting view, ready to run the batch.
void OpenPosting(host::client::Client& client, View* run) {
  Check(client.Open("QM0095", run).ok() && run->Put("BATCHIDFR", "000001").ok() &&
            run->Put("BATCHIDTO", "000001").ok(),
        "posting view");
}

// A session on the company as it was before the run: its file restored,
// or (`server`) a copy of it in a new database on the server, the database
// of the round before dropped.
std::unique_ptr<host::testing::SignedOn> SignOnRestored(Run* r, bool server) {
  r->company->Restore();
  return SignOn(server ? r->rounds.Copy(r->company->path()) : r->company->path());
}

// The company, and what its run writes on SQLite or on the server.
const Recording& Prepare(Run* r, bool server) {
  if (r->company == nullptr) r->company = std::make_unique<Company>(r->c);
  std::unique_ptr<Recording>& recording = server ? r->server_recording : r->recording;
  if (recording == nullptr) {
    r->session.reset();  // the last timed run's, on the file the recording restores
    recording = qm::bench::RecordWrites([r, server] { return SignOnRestored(r, server); },
                                        [](host::testing::SignedOn& on) {
                                          View run;
                                          OpenPosting(on.client, &run);
                                          Check(run.Run(QM_OP_PROCESS).status == 0,
                                                "recorded posting run");
                                          run.Close();
                                        });
  }
  return *recording;
}

// Timed: the run's Process, from the view's request to its answer (the
// views opened, every entry posted, the commit, the steps after it), on
// the company file or (`server`) on its copy on the server.
void BM_PostBatch(benchmark::State& state, Run* r, bool server) {
  const Recording& recording = Prepare(r, server);
  for (auto _ : state) {
    state.PauseTiming();
    r->session.reset();
    View run;
    r->session = SignOnRestored(r, server);
    OpenPosting(r->session->client, &run);
    const PeakMemory peak;
    sqlite3* file = r->session->on->database().handle();  // null on the server
    std::unique_ptr<PageCacheCount> pages;
    if (file != nullptr) pages = std::make_unique<PageCacheCount>(file, kEntries);
    // QM_BENCH_SQL_TALLY: the run's statements by kind, printed (the
    // trace slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (file != nullptr && std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(file);
    state.ResumeTiming();
    Check(run.Run(QM_OP_PROCESS).status == 0, "posting run");
    state.PauseTiming();
    if (tally) tally->Print(stderr, r->c.ledger ? "ledger run" : "receipts run", kEntries);
    tally.reset();
    // QM_BENCH_KEEP (a directory): the posted company file, with its log,
    // kept as receipts.db or ledger.db, to compare what two trees wrote.
    if (const char* keep = std::getenv("QM_BENCH_KEEP"); keep != nullptr && file != nullptr) {
      const std::string to = (fs::path(keep) / (r->c.ledger ? "ledger.db" : "receipts.db")).string();
      for (const char* tail : {"", "-wal"})
        if (fs::exists(r->company->path() + tail))
          fs::copy_file(r->company->path() + tail, to + tail, fs::copy_options::overwrite_existing);
    }
    peak.Report(state);
    if (pages) pages->Report(state);
    run.Close();
    state.ResumeTiming();
  }
  if (server) {
    r->session.reset();
    r->rounds.Drop();
  }
  state.counters["changes"] = static_cast<double>(recording.changes_made);
}

// The plain side of a round: the rows the run left added, changed or
// removed, written once each in the run's order, at the company's
// durability (qm::bench::WritePlainRows).
void BM_PlainSqlite(benchmark::State& state, Run* r) {
  qm::bench::WritePlainRows(state, Prepare(r, false), true, kEntries);
}

// The same on the server: plain libpq writing the rows the run on the
// server wrote (qm::bench::WritePlainRowsLibpq).
void BM_PlainLibpq(benchmark::State& state, Run* r) {
  qm::bench::WritePlainRowsLibpq(state, Prepare(r, true));
}

// 5 rounds, or QM_BENCH_ROUNDS.
const int kRounds = [] {
  const char* n = std::getenv("QM_BENCH_ROUNDS");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 5;
}();

// Each case's posting and its plain side, in turn round by round; on the
// server as well when the run has one (QM_TEST_POSTGRES or
// QM_TEST_POSTGRES_CLUSTER, bench/plain_libpq.h).
const bool kRegistered = [] {
  for (auto [name, run] : {std::pair{"receipts", &receipts}, std::pair{"ledger", &ledger}}) {
    qm::bench::RegisterRounds(
        std::string("BM_PostBatch/") + name,
        [run](benchmark::State& s) { BM_PostBatch(s, run, false); },
        std::string("BM_PlainSqlite/") + name,
        [run](benchmark::State& s) { BM_PlainSqlite(s, run); }, kRounds);
    if (qm::bench::HaveServer())
      qm::bench::RegisterRounds(
          std::string("BM_PostBatchServer/") + name,
          [run](benchmark::State& s) { BM_PostBatch(s, run, true); },
          std::string("BM_PlainLibpq/") + name,
          [run](benchmark::State& s) { BM_PlainLibpq(s, run); }, kRounds);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Receipts: posting / plain SQLite", "BM_PostBatch/receipts", "BM_PlainSqlite/receipts",
        kRounds},
       {"A/P + A/R: posting / plain SQLite", "BM_PostBatch/ledger", "BM_PlainSqlite/ledger",
        kRounds},
       {"Receipts on PostgreSQL: posting / plain libpq", "BM_PostBatchServer/receipts",
        "BM_PlainLibpq/receipts", kRounds},
       {"A/P + A/R on PostgreSQL: posting / plain libpq", "BM_PostBatchServer/ledger",
        "BM_PlainLibpq/ledger", kRounds}});
}
