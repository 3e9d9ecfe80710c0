// The Bank Services clearing of 10,000 reconciled receipts of one bank
// through QM0064, beside plain SQLite updating the same Bank Services and
// cash book rows, in the same run.
//
// Untimed: the sample company is made and set up; one Bank Services receipt
// (BK0845 header, BK0840 line, state 3) and one reconciled cash book
// receipt carrying its serial (QM0018, QM0019) are written through the
// views, then copied in SQL to 10,000 of each (serials and uniquifiers 1 to
// 10,000); the company file is kept and each iteration starts from it.
// Timed, clearing: Process with PROCESSCMD 1 for TDBANK over March 2026.
// Timed, plain: one SQLite transaction that selects the same headers and,
// for each, updates the Bank Services header and line, flags the cash book
// line and header, then marks the headers posted and corrects the balance.
//
// At the end the run prints the ratio of the medians (wall and CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
#include "plain_sqlite.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;

constexpr int kReceipts = 10000;

using qm::bench::Check;
using qm::bench::Columns;
using qm::bench::Exec;
using qm::bench::Statement;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

// The references of the copies: "B" and the number, blank-padded to 12.
const char* const kReference = "CAST(substr('B' || n || '            ', 1, 12) AS BLOB)";

// Copies the one row of `table` to rows 2 to kReceipts, the columns in
// `changed` taking their expressions of n.
void CopyRows(sqlite3* db, const char* table, const std::map<std::string, std::string>& changed) {
  qm::bench::CopyRows(db, table, "1", kReceipts, changed);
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
    sqlite3* db = nullptr;
    Check(sqlite3_open(path_.c_str(), &db) == SQLITE_OK, "open company");
    Exec(db, "BEGIN");
    CopyRows(db, "BKTRANH", {{"SERIAL", "n"}});
    CopyRows(db, "BKTRAND", {{"SERIAL", "n"}});
    CopyRows(db, "QMTRHD", {{"REFERENCE", kReference}, {"UNIQUIFIER", "n"}});
    CopyRows(db, "QMTRDT", {{"REFERENCE", kReference}, {"UNIQUIFIER", "n"}, {"SERIAL", "n"}});
    Exec(db, "COMMIT");
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close_v2(db);
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  void Restore() const { saved_.Restore(path_); }

 private:
  host::testing::TempDir dir_{"qm-clearing-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};


void BM_Clearing(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    auto on = SignOn(company.path());
    View c;
    Check(on->client.Open("QM0064", &c).ok() && c.Put("BANKCODE", "TDBANK").ok() &&
              c.Put("CLRFMDATE", "2026-03-01").ok() && c.Put("CLRTODATE", "2026-03-31").ok() &&
              c.Put("PROCESSCMD", "1").ok(),
          "clearing view");
    state.ResumeTiming();
    Check(c.Run(QM_OP_PROCESS), "clearing");
    state.PauseTiming();
    std::string message;
    c.Get("MESSAGE", &message);
    Check(message == "Successfully cleared " + std::to_string(kReceipts) +
                         " transaction/s in Bank Services for bank TDBANK.",
          "every receipt cleared");
    c.Close();
    on.reset();
    state.ResumeTiming();
  }
}

void BM_PlainSqlite(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(company.path().c_str(), &db) == SQLITE_OK, "open");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    {
      const std::string bank = "TDBANK  ";
      Statement headers(db,
                        "SELECT h.REFERENCE, h.UNIQUIFIER, d.SERIAL, h.RECONAMNT FROM QMTRHD h "
                        "JOIN QMTRDT d ON d.BANKCODE = h.BANKCODE AND d.REFERENCE = h.REFERENCE "
                        "AND d.UNIQUIFIER = h.UNIQUIFIER WHERE h.BANKCODE = ? AND h.DATE >= "
                        "20260301 AND h.DATE <= 20260331 AND h.RECONCILED = 1 AND "
                        "h.CLEARDINBS != 1 ORDER BY h.REFERENCE, h.UNIQUIFIER");
      Statement bs_header(db,
                          "UPDATE BKTRANH SET RECAMOUNT = ?, RECDATE = 20260306, RECSTATUS = 5, "
                          "RECCOMMENT = ?, RECFISCYR = CAST('2026' AS BLOB) WHERE BANK = ? AND "
                          "SERIAL = ? AND STATUS = 3");
      Statement bs_line(db,
                        "UPDATE BKTRAND SET RECSTATUS = 5, RECDATE = 20260306 WHERE BANK = ? AND "
                        "SERIAL = ?");
      Statement line(db,
                     "UPDATE QMTRDT SET CLEARDINBS = 1 WHERE BANKCODE = ? AND REFERENCE = ? AND "
                     "UNIQUIFIER = ?");
      Statement header(db,
                       "UPDATE QMTRHD SET CLEARDINBS = 1 WHERE BANKCODE = ? AND REFERENCE = ? "
                       "AND UNIQUIFIER = ?");
      const std::string bank12 = "TDBANK      ";
      sqlite3_bind_blob(headers.st, 1, bank12.data(), 12, SQLITE_STATIC);
      struct Row {
        std::string reference;
        std::int64_t uniquifier, serial, amount;
      };
      std::vector<Row> rows;
      while (sqlite3_step(headers.st) == SQLITE_ROW)
        rows.push_back({std::string(static_cast<const char*>(sqlite3_column_blob(headers.st, 0)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(headers.st, 0))),
                        sqlite3_column_int64(headers.st, 1), sqlite3_column_int64(headers.st, 2),
                        sqlite3_column_int64(headers.st, 3)});
      Check(rows.size() == static_cast<std::size_t>(kReceipts), "plain selection");
      std::int64_t total = 0;
      for (const Row& r : rows) {
        std::string comment = "Cleared by QM: Ref: " + r.reference;
        comment.resize(60, ' ');
        sqlite3_bind_int64(bs_header.st, 1, r.amount);
        sqlite3_bind_blob(bs_header.st, 2, comment.data(), 60, SQLITE_TRANSIENT);
        sqlite3_bind_blob(bs_header.st, 3, bank.data(), 8, SQLITE_STATIC);
        sqlite3_bind_int64(bs_header.st, 4, r.serial);
        bs_header.Run();
        sqlite3_bind_blob(bs_line.st, 1, bank.data(), 8, SQLITE_STATIC);
        sqlite3_bind_int64(bs_line.st, 2, r.serial);
        bs_line.Run();
        for (Statement* s : {&line, &header}) {
          sqlite3_bind_blob(s->st, 1, bank12.data(), 12, SQLITE_STATIC);
          sqlite3_bind_blob(s->st, 2, r.reference.data(), 12, SQLITE_TRANSIENT);
          sqlite3_bind_int64(s->st, 3, r.uniquifier);
          s->Run();
        }
        total += r.amount;
      }
      Exec(db, "UPDATE BKTRANH SET RECPOSTED = 1 WHERE BANK = CAST('TDBANK  ' AS BLOB) AND "
               "RECSTATUS = 5 AND RECPOSTED = 0");
      Exec(db, "UPDATE BKACCT SET RECBALANCE = RECBALANCE + " + std::to_string(total) +
                   " WHERE BANK = CAST('TDBANK  ' AS BLOB)");
    }
    Exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_close_v2(db);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Clearing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Clearing / plain SQLite", "BM_Clearing", "BM_PlainSqlite"},
       {"  CPU", "BM_Clearing:cpu", "BM_PlainSqlite:cpu"}});
}
