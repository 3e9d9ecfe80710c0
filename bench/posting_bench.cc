// Posting one batch of 10,000 entries of one line each through QM0095,
// beside plain SQLite inserting the rows that posting wrote (the same count
// and record sizes per table), in the same run. Two batches:
//   receipts  10,000 receipts to a G/L account;
//   ledger    half A/P payments and half A/R receipts, each applied to an
//             open document of the vendor or customer, so that posting also
//             writes the ledgers' payment and receipt batches.
//
// Untimed: the sample company is made and set up (qm company create
// --sample, modules/sample/setup.qms), the batch is made through the batch
// views in one transaction, and the company file is kept; each iteration
// starts from that file. Timed: the run's Process (its views opened, every
// entry posted, the commit, the steps after it). The plain side then
// inserts the rows the run left in the tables it writes (transactions,
// lines, optional fields, audit rows, journal, QM G/L entries and lines, the
// entries and applied documents rewritten, the ledger documents) into
// STRICT tables with the same keys in one file (WAL, synchronous FULL, as
// the company's), all in one transaction.
//
// At the end the run prints the ratios of the medians (wall and CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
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

// A case's company (made the first time it is asked for), the session of
// its last run and the rows that run wrote, per table.
struct Run {
  const Case& c;
  std::unique_ptr<Company> company;
  std::unique_ptr<host::testing::SignedOn> session;
  std::vector<qm::bench::StoredRows> written;
};
Run receipts{kReceipts}, ledger{kLedger};

void BM_PostBatch(benchmark::State& state, Run* r) {
  if (r->company == nullptr) r->company = std::make_unique<Company>(r->c);
  for (auto _ : state) {
    state.PauseTiming();
    r->written.clear();
    r->session.reset();
    r->company->Restore();
    r->session = SignOn(r->company->path());
    View run;
    Check(r->session->client.Open("QM0095", &run).ok() && run.Put("BATCHIDFR", "000001").ok() &&
              run.Put("BATCHIDTO", "000001").ok(),
          "posting view");
    state.ResumeTiming();
    Check(run.Run(QM_OP_PROCESS).status == 0, "posting run");
    state.PauseTiming();
    run.Close();
    for (const char* table : r->c.tables) {
      r->written.emplace_back();
      Check(r->written.back().Read(r->session->on->database(), table), table);
    }
    state.ResumeTiming();
  }
  std::size_t rows = 0;
  for (const auto& t : r->written) rows += t.records.size();
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_PlainSqlite(benchmark::State& state, Run* r) {
  host::testing::TempDir dir{"qm-posting-plain"};
  const std::string file = (dir / "plain.db").string();
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(file + tail);
    sqlite3* db = qm::bench::OpenPlainFile(file, true);
    std::vector<std::unique_ptr<qm::bench::PlainTable>> plain;
    for (std::size_t i = 0; i < r->written.size(); ++i)
      plain.push_back(
          std::make_unique<qm::bench::PlainTable>(r->written[i].table->def(), db, r->c.tables[i]));
    state.ResumeTiming();
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i]->InsertAll(r->written[i].records);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    state.PauseTiming();
    plain.clear();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

// Each case's posting (median of three runs) and then its plain side
// (median of five), which writes what the posting wrote.
const bool kRegistered = [] {
  for (auto [name, run] : {std::pair{"receipts", &receipts}, std::pair{"ledger", &ledger}}) {
    benchmark::RegisterBenchmark((std::string("BM_PostBatch/") + name).c_str(), BM_PostBatch, run)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark((std::string("BM_PlainSqlite/") + name).c_str(), BM_PlainSqlite,
                                 run)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Receipts: posting / plain SQLite", "BM_PostBatch/receipts", "BM_PlainSqlite/receipts"},
       {"  CPU", "BM_PostBatch/receipts:cpu", "BM_PlainSqlite/receipts:cpu"},
       {"A/P + A/R: posting / plain SQLite", "BM_PostBatch/ledger", "BM_PlainSqlite/ledger"},
       {"  CPU", "BM_PostBatch/ledger:cpu", "BM_PlainSqlite/ledger:cpu"}});
}
