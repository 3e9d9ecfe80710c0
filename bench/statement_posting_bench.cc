// Statement matching's batch generation and reconciliation posting
// (QM0096 commands 6 and 7) on the sample company, each beside the table
// store doing the same work:
//
// - BM_PostReconciliation posts 10,000 statement lines of TDBANK, each
//   matched to its own transaction: every transaction reconciled with its
//   audit row, a link and a history line per line, the history header and
//   the bank. BM_PlainReconciliation makes the same row changes through
//   plain SQLite in one transaction: the lines and transactions updated row
//   by row, the links and history lines the command wrote inserted row by
//   row, the bank updated.
// - BM_AllocateLine generates the batch of one receipt line of customer
//   1100 in allocation mode 1 over the customer's 2,000 open documents, each
//   with one unposted application of another batch (QM_BENCH_DOCUMENTS for
//   another number); the rows the store read per document are reported.
//   BM_PlainAllocation writes the rows the run wrote, once each in the
//   run's order, in plain SQLite (recorded_writes.h); the two run in turn,
//   round by round (five rounds, or QM_BENCH_ROUNDS), and the median of the
//   rounds' ratios is printed. BM_PlainOpenRemainders reads the same
//   documents and sums each one's unposted applications with plain SQL
//   through the applications' index.
//
// Every run starts from the same company file, restored before it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cash_book_setup.h"
#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "company_sql.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "recorded_writes.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;
using qm::bench::Check;
using qm::bench::CopyRows;
using qm::bench::Exec;
using qm::bench::Put;

constexpr int kLines = 10000;
const int kDocuments = qm::bench::SizeFromEnvironment("QM_BENCH_DOCUMENTS", 2000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);
const std::string kBank = "CAST('TDBANK      ' AS BLOB)";

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, false);
}

// A fixed-width text column's value as SQL: `prefix`, n zero-filled to
// `digits`, blanks to `width` characters in all.
std::string Numbered(const std::string& prefix, int digits, int width) {
  return "CAST('" + prefix + "' || substr('0000000000' || n, -" + std::to_string(digits) +
         ") || '" + std::string(width - prefix.size() - digits, ' ') + "' AS BLOB)";
}

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    {
      auto on = SignOn(path_);
      host::client::Client& client = on->client;
      for (const char* id : {"QM0042", "QM0070", "QM0057", "QM0065", "QM0066", "QM0071"})
        client.Create(id);
      View bank, line, header, applied;
      Check(client.Open("QM0003", &bank), "open bank");
      Put(bank, "BANKCODE", "TDBANK");
      Check(bank.Run(QM_OP_READ), "bank read");
      Put(bank, "SWCLRACCT", "1");
      Put(bank, "ACCTARCLR", "1200");
      Put(bank, "ACCTAPCLR", "2300");
      Check(bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok(), "bank update");
      Check(client.Open("QM0042", &line).ok() && client.Open("QM0018", &header).ok() &&
                client.Open("QM0012", &applied).ok(),
            "open");
      Put(line, "999999997", "3");
      Put(header, "999999997", "10");
      Put(applied, "999999997", "1");
      // One matched line and its transaction, one receipt line to
      // allocate, one open document's application in batch 000009.
      Check(line.Run(QM_OP_INIT), "line init");
      for (const auto& [field, value] :
           {std::pair<const char*, const char*>{"PERIOD", "03"}, {"FISCYR", "2026"},
            {"BANKCODE", "TDBANK"}, {"DATE", "2026-03-05"}, {"REFERENCE", "L0000001"},
            {"COUNTER", "1"}, {"AMOUNT", "1.000"}, {"STMTAMOUNT", "1.000"}, {"IMPSTATUS", "0"},
            {"UNIQUIFIER", "1"}})
        Put(line, field, value);
      Check(line.Run(QM_OP_INSERT), "line insert");
      Check(header.Run(QM_OP_INIT), "header init");
      for (const auto& [field, value] :
           {std::pair<const char*, const char*>{"BANKCODE", "TDBANK"}, {"REFERENCE", "T0000001"},
            {"UNIQUIFIER", "1"}, {"DATE", "2026-03-05"}, {"POSTSEQ", "5"},
            {"BANKAMOUNT", "1.000"}, {"PLINUNIQ", "1"}})
        Put(header, field, value);
      Check(header.Run(QM_OP_INSERT), "header insert");
      Check(applied.Run(QM_OP_INIT), "applied init");
      for (const auto& [field, value] :
           {std::pair<const char*, const char*>{"BATCHID", "000009"}, {"ENTRYNO", "00001"},
            {"DETAILNO", "0000000200"}, {"DOCNUMBER", "D000000001"}, {"PAYNUMBER", "1"},
            {"IDCUST", "1100"}, {"ENTRYTYPE", "2"}, {"APPLAMOUNT", "1.000"}})
        Put(applied, field, value);
      Check(applied.Run(QM_OP_INSERT).ok() && applied.Run(QM_OP_POST).ok(), "applied insert");
    }
    {
      auto company = qm::bench::OpenForFixture(path_);
      host::db::Database& db = *company;
      CopyRows(db, "QMRIMP", "\"COUNTER\" = 1", kLines,
               {{"COUNTER", "n"}, {"UNIQUIFIER", "n"}, {"REFERENCE", Numbered("L", 7, 60)}});
      CopyRows(db, "QMTRHD", "\"UNIQUIFIER\" = 1", kLines,
               {{"UNIQUIFIER", "n"}, {"PLINUNIQ", "n"}, {"REFERENCE", Numbered("T", 7, 12)}});
      // Customer 1100's documents D000000002.. beside its two, each with one
      // unposted application of batch 000009.
      CopyRows(db, "AROBS", "\"IDINVC\" = CAST('INV-1100-02" + std::string(11, ' ') + "' AS BLOB)",
               kDocuments + 1, {{"IDINVC", Numbered("D", 9, 22)}});
      CopyRows(db, "QMBTSD", "\"BATCHID\" = CAST('000009' AS BLOB)", kDocuments + 1,
               {{"DOCNUMBER", Numbered("D", 9, 22)}});
      qm::bench::Commit(db);
    }
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  void Restore() const { saved_.Restore(path_); }

 private:
  host::testing::TempDir dir_{"qm-statement-posting-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};

Company& TheCompany() { return qm::bench::TheCompany<Company>(); }

// The restored company after `sql`, signed on.
std::unique_ptr<host::testing::SignedOn> SignOnRestored(const char* sql) {
  Company& c = TheCompany();
  c.Restore();
  if (sql != nullptr) {
    auto company = qm::bench::OpenForFixture(c.path());
    Exec(*company, sql);
    qm::bench::Commit(*company);
  }
  return SignOn(c.path());
}

// QM0096 on TDBANK with the puts `puts` ("FIELD value;FIELD value") and
// PROCESSCMD `command`, ready for its Process.
void OpenCommand(host::client::Client& client, View* view, const char* command,
                 const char* puts) {
  Check(client.Open("QM0096", view), "open QM0096");
  Put(*view, "BANKCODE", "TDBANK");
  for (std::string p = puts; !p.empty();) {
    const std::size_t end = std::min(p.find(';'), p.size());
    const std::string part = p.substr(0, end);
    Put(*view, part.substr(0, part.find(' ')).c_str(), part.substr(part.find(' ') + 1));
    p.erase(0, end == p.size() ? end : end + 1);
  }
  Put(*view, "PROCESSCMD", command);
}

// Command `command` on TDBANK (after `sql` on the restored file) through a
// new session, untimed but for the Process; the rows the store read during
// it into *rows.
void RunCommand(benchmark::State& state, const char* command, const char* puts,
                const char* sql = nullptr, std::int64_t* rows = nullptr) {
  state.PauseTiming();
  auto on = SignOnRestored(sql);
  {
    View view;
    OpenCommand(on->client, &view, command, puts);
    const std::int64_t before = on->on->database().rows_read();
    // QM_BENCH_SQL_TALLY: the command's statements by kind, printed (the
    // trace slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(on->on->database().handle());
    state.ResumeTiming();
    Check(view.Run(QM_OP_PROCESS), command);
    state.PauseTiming();
    if (tally) tally->Print(stderr, command, kDocuments);
    tally.reset();
    if (rows != nullptr) *rows = on->on->database().rows_read() - before;
  }
  on.reset();
  state.ResumeTiming();
}

void BM_PostReconciliation(benchmark::State& state) {
  for (auto _ : state) RunCommand(state, "7", "");
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The links and history lines command 7 writes, kept once in a file of
// their own for the plain side to insert.
const std::string& WrittenRows() {
  static std::string path;
  if (!path.empty()) return path;
  Company& c = TheCompany();
  {
    auto on = SignOnRestored(nullptr);
    View view;
    OpenCommand(on->client, &view, "7", "");
    Check(view.Run(QM_OP_PROCESS), "command 7");
  }
  path = c.path() + ".written";
  fs::remove(path);
  sqlite3* db = nullptr;
  Check(sqlite3_open(c.path().c_str(), &db) == SQLITE_OK, "open company");
  Exec(db, "ATTACH '" + path + "' AS w");
  Exec(db, "CREATE TABLE w.links AS SELECT * FROM \"QMTRZQ\"");
  Exec(db, "CREATE TABLE w.history AS SELECT * FROM \"QMRIMPHD\"");
  sqlite3_close(db);
  return path;
}

void BM_PlainReconciliation(benchmark::State& state) {
  Company& c = TheCompany();
  const std::string& written = WrittenRows();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(c.path().c_str(), &db) == SQLITE_OK, "open company");
    Exec(db, "ATTACH '" + written + "' AS w");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    {
      qm::bench::Statement line(db, "UPDATE \"QMRIMP\" SET \"SWPOSTTOQM\" = 1 WHERE \"BANKCODE\" = " +
                                        kBank + " AND \"COUNTER\" = ?");
      qm::bench::Statement transaction(
          db, "UPDATE \"QMTRHD\" SET \"RECONCILED\" = 1, \"RECONAMNT\" = \"BANKAMOUNT\", "
              "\"SWZQSTATUS\" = 4, \"ZQUNIQORIG\" = ?1 WHERE \"BANKCODE\" = " +
              kBank + " AND \"PLINUNIQ\" = ?1");
      qm::bench::Statement link(db, "INSERT INTO \"QMTRZQ\" SELECT * FROM w.links WHERE rowid = ?");
      qm::bench::Statement history(
          db, "INSERT INTO \"QMRIMPHD\" SELECT * FROM w.history WHERE rowid = ?");
      for (int n = 1; n <= kLines; ++n)
        for (qm::bench::Statement* s : {&line, &transaction, &link, &history}) {
          sqlite3_bind_int(s->st, 1, n);
          s->Run();
        }
    }
    Exec(db, "UPDATE \"QMBANK\" SET \"ZQNHISTSEQ\" = \"ZQNHISTSEQ\" + 1 WHERE \"BANKCODE\" = "
             "CAST('TDBANK      ' AS BLOB)");
    Exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The receipt line to allocate: the only line selected for a batch, of an
// amount that covers every open document.
const std::string kAllocationLine =
    "UPDATE \"QMRIMP\" SET \"IMPSTATUS\" = 5, \"SWFORBATCH\" = 1, \"IENTRYTYPE\" = 2, "
    "\"MISCCODE\" = CAST('1100        ' AS BLOB), \"SRCECODE\" = CAST('RC  ' AS BLOB), "
    "\"AUTOALLOC\" = 1, \"QMREF\" = CAST('        5001' AS BLOB), \"AMOUNT\" = " +
    std::to_string(std::max<std::int64_t>(1000000000, kDocuments * 1000000LL)) +
    " WHERE \"COUNTER\" = 1";

constexpr const char* kAllocationPuts = "BATCHTYPE 1;CREATEKEY 0;CREATEORD 1";

void BM_AllocateLine(benchmark::State& state) {
  std::int64_t rows = 0;
  for (auto _ : state) {
    std::int64_t read = 0;
    RunCommand(state, "6", kAllocationPuts, kAllocationLine.c_str(), &read);
    rows += read;
  }
  state.counters["rows_read_per_document"] =
      static_cast<double>(rows) / static_cast<double>(state.iterations()) / (kDocuments + 2);
  state.SetItemsProcessed(state.iterations() * (kDocuments + 2));
}

// What command 6 writes, recorded once.
const qm::bench::Recording& AllocationWrites() {
  static std::unique_ptr<qm::bench::Recording> recording;
  if (recording == nullptr)
    recording = qm::bench::RecordWrites([] { return SignOnRestored(kAllocationLine.c_str()); },
                                        [](host::testing::SignedOn& on) {
                                          View view;
                                          OpenCommand(on.client, &view, "6", kAllocationPuts);
                                          Check(view.Run(QM_OP_PROCESS), "command 6");
                                        });
  return *recording;
}

void BM_PlainAllocation(benchmark::State& state) {
  qm::bench::WritePlainRows(state, AllocationWrites(), false, kDocuments + 2);
}

void BM_PlainOpenRemainders(benchmark::State& state) {
  Company& c = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(c.path().c_str(), &db) == SQLITE_OK, "open company");
    state.ResumeTiming();
    {
      qm::bench::Statement documents(
          db, "SELECT \"IDINVC\", \"AMTPYMRMTC\" FROM \"AROBS\" WHERE \"IDCUST\" = "
              "CAST('1100        ' AS BLOB) AND \"SWPAID\" = 0 ORDER BY \"IDCUST\", \"IDINVC\"");
      qm::bench::Statement applied(
          db, "SELECT SUM(\"APPLAMOUNT\") FROM \"QMBTSD\" WHERE \"SWPOSTED\" = 0 AND "
              "\"DOCNUMBER\" = ? AND \"IDCUST\" = CAST('1100        ' AS BLOB)");
      std::int64_t open = 0;
      while (sqlite3_step(documents.st) == SQLITE_ROW) {
        sqlite3_bind_blob(applied.st, 1, sqlite3_column_blob(documents.st, 0),
                          sqlite3_column_bytes(documents.st, 0), SQLITE_TRANSIENT);
        if (sqlite3_step(applied.st) == SQLITE_ROW)
          open += sqlite3_column_int64(documents.st, 1) - sqlite3_column_int64(applied.st, 0);
        sqlite3_reset(applied.st);
      }
      benchmark::DoNotOptimize(open);
    }
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kDocuments + 2));
}

BENCHMARK(BM_PostReconciliation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainReconciliation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainOpenRemainders)->Unit(benchmark::kMillisecond)->Iterations(2);
const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_AllocateLine", BM_AllocateLine, "BM_PlainAllocation",
                            BM_PlainAllocation, kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("command 7 / plain store", "BM_PostReconciliation", "BM_PlainReconciliation");
  reporter.PrintRoundRatio("Allocation: run / plain SQLite", "BM_AllocateLine",
                           "BM_PlainAllocation", kRounds);
  reporter.PrintRatio("command 6 allocation / plain remainders",
                      qm::bench::RatioReporter::RoundName("BM_AllocateLine", 0),
                      "BM_PlainOpenRemainders");
  benchmark::Shutdown();
  return 0;
}
