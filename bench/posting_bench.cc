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
#include "host/db/write_observer.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "ratio_reporter.h"
#include "sql_tally.h"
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

using qm::bench::MemoryKiB;
// The peak of MemoryKiB("VmHWM:") starts again from the process's size now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Measures the peak memory of what runs between construction and Report:
// the growth of the process's peak over its size at the start.
class PeakMemory {
 public:
  PeakMemory() {
    // Freed memory that the heap still holds counts as resident; given back
    // first, the run's own growth shows.
    ::malloc_trim(0);
    ResetPeakMemory();
    start_ = MemoryKiB("VmRSS:");
  }
  void Report(benchmark::State& state) const {
    state.counters["peak_MiB"] = static_cast<double>(MemoryKiB("VmHWM:") - start_) / 1024;
  }

 private:
  long start_ = 0;
};

// SQLite's page cache on one connection over a run: pages found in it,
// pages it had to read (from the file or the WAL) and dirty pages it had
// to spill mid-transaction. A count that does not drift with the load: a
// run whose misses per entry grow with the batch has outgrown the cache.
class PageCacheCount {
 public:
  explicit PageCacheCount(sqlite3* db) : db_(db) {
    for (int op : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS,
                   SQLITE_DBSTATUS_CACHE_SPILL})
      Take(op);
  }
  void Report(benchmark::State& state) const {
    const double n = kEntries;
    state.counters["hit/entry"] = static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_HIT)) / n;
    state.counters["miss/entry"] = static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_MISS)) / n;
    state.counters["spill/entry"] = static_cast<double>(Take(SQLITE_DBSTATUS_CACHE_SPILL)) / n;
  }

 private:
  // The count since the last take (the status is reset).
  int Take(int op) const {
    int current = 0, highest = 0;
    sqlite3_db_status(db_, op, &current, &highest, 1);
    return current;
  }
  sqlite3* db_;
};

// One change the run made to the company, in order: its kind and the
// table (an index into Recording::tables), or a commit.
struct Change {
  host::db::WriteKind kind;
  int table;
};

// What the run writes, recorded once from a run of its own: the changes in
// the order the run made them, and per table the rows before the run and
// after it (key order), with the layout the plain side copies.
struct Recording {
  std::vector<std::string> tables;
  std::vector<Change> changes;
  std::vector<host::db::TableDef> defs;
  using Rows = std::vector<std::vector<std::uint8_t>>;
  std::vector<Rows> before, after;
  // Per table, what the run left changed, by key 0: the rows it added (in
  // key order), the rows before it that it changed (their place among the
  // rows before it, and the row after it) and the rows before it that are
  // gone (their place).
  struct TableWrites {
    std::vector<const std::uint8_t*> added;
    std::vector<std::pair<std::size_t, const std::uint8_t*>> changed;
    std::vector<std::size_t> removed;
  };
  std::vector<TableWrites> writes;
  std::size_t changes_made = 0, rows_written = 0;

  int TableIndex(std::string_view name) {
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (tables[i] == name) return static_cast<int>(i);
    tables.emplace_back(name);
    return static_cast<int>(tables.size()) - 1;
  }
  static void Observe(host::db::WriteKind kind, std::string_view table, void* context) {
    auto* r = static_cast<Recording*>(context);
    using host::db::WriteKind;
    if (kind == WriteKind::kCommit)
      r->changes.push_back({kind, -1});
    else if (kind == WriteKind::kInsert || kind == WriteKind::kRewrite ||
             kind == WriteKind::kDelete)
      r->changes.push_back({kind, r->TableIndex(table)});
    else if (kind != WriteKind::kFile)
      Check(false, "a set change or restructure in the run (the plain side has none)");
  }
};

// A case's company (made the first time a benchmark of the case runs, so
// that any order of the runs finds it), what its run writes, and the
// session of the last timed run.
struct Run {
  const Case& c;
  std::unique_ptr<Company> company{};
  std::unique_ptr<Recording> recording{};
  std::unique_ptr<host::testing::SignedOn> session{};
};
Run receipts{kReceipts}, ledger{kLedger};

// The posting view of a restored company, ready to run the batch.
std::unique_ptr<host::testing::SignedOn> SignOnRestored(const Company& company, View* run) {
  company.Restore();
  auto on = SignOn(company.path());
  Check(on->client.Open("QM0095", run).ok() && run->Put("BATCHIDFR", "000001").ok() &&
            run->Put("BATCHIDTO", "000001").ok(),
        "posting view");
  return on;
}

std::vector<std::uint8_t> KeyZero(const host::db::TableDef& def, const std::uint8_t* record) {
  std::vector<std::uint8_t> key;
  for (int field : def.keys[0].segments) {
    const host::db::FieldDef& f = def.fields[field];
    key.insert(key.end(), record + f.offset, record + f.offset + f.size);
  }
  return key;
}

// What the run writes, per table: inserts, rewrites, deletes; and commits;
// then the rows it left added, changed or removed (a table whose changes
// outnumber its rows writes some row more than once, or unchanged).
void PrintChanges(const Recording& rec) {
  using host::db::WriteKind;
  std::vector<std::array<int, 3>> counts(rec.tables.size(), {0, 0, 0});
  int commits = 0;
  for (const Change& c : rec.changes) {
    if (c.table < 0) {
      ++commits;
      continue;
    }
    ++counts[c.table][c.kind == WriteKind::kInsert ? 0 : c.kind == WriteKind::kRewrite ? 1 : 2];
  }
  std::fprintf(stderr, "The run's changes (inserts/rewrites/deletes), %d commits:", commits);
  for (std::size_t t = 0; t < rec.tables.size(); ++t)
    std::fprintf(stderr, " %s %d/%d/%d", rec.tables[t].c_str(), counts[t][0], counts[t][1],
                 counts[t][2]);
  std::fprintf(stderr, "\nThe rows it left (added/changed/removed):");
  for (std::size_t t = 0; t < rec.tables.size() && t < rec.writes.size(); ++t)
    std::fprintf(stderr, " %s %zu/%zu/%zu", rec.tables[t].c_str(), rec.writes[t].added.size(),
                 rec.writes[t].changed.size(), rec.writes[t].removed.size());
  std::fprintf(stderr, "\n");
}

void Prepare(Run* r) {
  if (r->recording != nullptr) return;
  r->company = std::make_unique<Company>(r->c);
  auto rec = std::make_unique<Recording>();
  {
    std::unique_ptr<host::testing::SignedOn> on;
    View run;
    on = SignOnRestored(*r->company, &run);
    host::db::SetWriteObserver(&Recording::Observe, rec.get());
    const int status = run.Run(QM_OP_PROCESS).status;
    host::db::SetWriteObserver(nullptr);
    Check(status == 0, "recorded posting run");
    run.Close();
    for (const std::string& table : rec->tables) {
      // The rows alone: a table kept open would keep the connection open
      // past the session, under the next restore of the file.
      qm::bench::StoredRows rows;
      Check(rows.Read(on->on->database(), table.c_str()), table.c_str());
      rec->defs.push_back(rows.table->def());
      rec->after.push_back(std::move(rows.records));
    }
  }
  {
    std::unique_ptr<host::testing::SignedOn> on;
    View run;
    on = SignOnRestored(*r->company, &run);
    for (const std::string& table : rec->tables) {
      qm::bench::StoredRows rows;
      Check(rows.Read(on->on->database(), table.c_str()), table.c_str());
      rec->before.push_back(std::move(rows.records));
    }
  }
  for (std::size_t t = 0; t < rec->tables.size(); ++t) {
    const host::db::TableDef& def = rec->defs[t];
    std::map<std::vector<std::uint8_t>, std::size_t> before;  // key 0 -> place
    for (std::size_t i = 0; i < rec->before[t].size(); ++i)
      before.emplace(KeyZero(def, rec->before[t][i].data()), i);
    Recording::TableWrites w;
    std::vector<bool> kept(rec->before[t].size(), false);
    for (const auto& row : rec->after[t]) {
      const auto it = before.find(KeyZero(def, row.data()));
      if (it == before.end()) {
        w.added.push_back(row.data());
        continue;
      }
      kept[it->second] = true;
      if (rec->before[t][it->second] != row) w.changed.emplace_back(it->second, row.data());
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (!kept[i]) w.removed.push_back(i);
    rec->rows_written += w.added.size() + w.changed.size() + w.removed.size();
    rec->writes.push_back(std::move(w));
  }
  for (const Change& c : rec->changes) rec->changes_made += c.table >= 0;
  PrintChanges(*rec);
  r->recording = std::move(rec);
}

// Timed: the run's Process, from the view's request to its answer (the
// views opened, every entry posted, the commit, the steps after it).
void BM_PostBatch(benchmark::State& state, Run* r) {
  Prepare(r);
  for (auto _ : state) {
    state.PauseTiming();
    r->session.reset();
    View run;
    r->session = SignOnRestored(*r->company, &run);
    const PeakMemory peak;
    const PageCacheCount pages(r->session->on->database().handle());
    // QM_BENCH_SQL_TALLY: the run's statements by kind, printed (the
    // trace slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(r->session->on->database().handle());
    state.ResumeTiming();
    Check(run.Run(QM_OP_PROCESS).status == 0, "posting run");
    state.PauseTiming();
    if (tally) tally->Print(stderr, r->c.ledger ? "ledger run" : "receipts run", kEntries);
    tally.reset();
    peak.Report(state);
    pages.Report(state);
    run.Close();
    state.ResumeTiming();
  }
  state.counters["changes"] = static_cast<double>(r->recording->changes_made);
}

// The plain side of a round: a file holding, untimed, the rows the tables
// had before the run (checkpointed, as the company file is); timed, each
// row the run left added, changed or removed written once, at the run's
// place: the run's k-th insert into a table writes the table's k-th added
// row, its k-th rewrite the k-th changed row and its k-th delete the k-th
// removed row, on tables of the same columns and indexes at the company's
// durability (WAL, synchronous FULL), with a commit where the run
// committed. A change of the run with no row left to write (a row it
// rewrote again, or inserted and then rewrote) writes nothing: the plain
// side writes the same rows, once each.
void BM_PlainSqlite(benchmark::State& state, Run* r) {
  Prepare(r);
  const Recording& rec = *r->recording;
  host::testing::TempDir dir{"qm-posting-plain"};
  const std::string file = (dir / "plain.db").string();
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(file + tail);
    sqlite3* db = qm::bench::OpenPlainFile(file, true);
    const std::size_t n = rec.tables.size();
    std::vector<std::unique_ptr<qm::bench::PlainTable>> plain;
    std::vector<std::array<std::size_t, 3>> next(n, {0, 0, 0});  // added, changed, removed
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (std::size_t t = 0; t < n; ++t) {
      plain.push_back(
          std::make_unique<qm::bench::PlainTable>(rec.defs[t], db, "t" + std::to_string(t)));
      for (const auto& row : rec.before[t]) plain.back()->Insert(row.data());
    }
    Check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                       nullptr) == SQLITE_OK,
          "plain tables before the run");
    const PeakMemory peak;
    const PageCacheCount pages(db);
    state.ResumeTiming();
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    // A row placed i-th among the rows before the run is row_id i + 1.
    const auto rowid = [](std::size_t place) { return static_cast<std::int64_t>(place) + 1; };
    for (const Change& c : rec.changes) {
      using host::db::WriteKind;
      if (c.kind == WriteKind::kCommit) {
        Check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
        continue;
      }
      const auto t = static_cast<std::size_t>(c.table);
      const Recording::TableWrites& w = rec.writes[t];
      if (c.kind == WriteKind::kInsert && next[t][0] < w.added.size()) {
        plain[t]->Insert(w.added[next[t][0]++]);
      } else if (c.kind == WriteKind::kRewrite && next[t][1] < w.changed.size()) {
        const auto& [place, row] = w.changed[next[t][1]++];
        plain[t]->Update(rowid(place), row);
      } else if (c.kind == WriteKind::kDelete && next[t][2] < w.removed.size()) {
        plain[t]->Delete(rowid(w.removed[next[t][2]++]));
      }
    }
    // Rows the run's own kinds of change did not reach (a row it deleted
    // and inserted again shows as changed).
    for (std::size_t t = 0; t < n; ++t) {
      const Recording::TableWrites& w = rec.writes[t];
      for (; next[t][0] < w.added.size(); ++next[t][0]) plain[t]->Insert(w.added[next[t][0]]);
      for (; next[t][1] < w.changed.size(); ++next[t][1])
        plain[t]->Update(rowid(w.changed[next[t][1]].first), w.changed[next[t][1]].second);
      for (; next[t][2] < w.removed.size(); ++next[t][2])
        plain[t]->Delete(rowid(w.removed[next[t][2]]));
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    state.PauseTiming();
    peak.Report(state);
    pages.Report(state);
    plain.clear();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rec.rows_written);
}

// 5 rounds, or QM_BENCH_ROUNDS.
const int kRounds = [] {
  const char* n = std::getenv("QM_BENCH_ROUNDS");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 5;
}();

// Each case's posting and its plain side, in turn round by round.
const bool kRegistered = [] {
  for (auto [name, run] : {std::pair{"receipts", &receipts}, std::pair{"ledger", &ledger}})
    qm::bench::RegisterRounds(
        std::string("BM_PostBatch/") + name,
        [run](benchmark::State& s) { BM_PostBatch(s, run); },
        std::string("BM_PlainSqlite/") + name,
        [run](benchmark::State& s) { BM_PlainSqlite(s, run); }, kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Receipts: posting / plain SQLite", "BM_PostBatch/receipts", "BM_PlainSqlite/receipts",
        kRounds},
       {"A/P + A/R: posting / plain SQLite", "BM_PostBatch/ledger", "BM_PlainSqlite/ledger",
        kRounds}});
}
