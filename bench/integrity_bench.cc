// The data integrity run (QM0099 then ZQ0099) over a generated company,
// beside plain SQL aggregates of the same totals, in the same run; at full
// size (10,000 batches of 5 entries of 3 details, 100,000 transactions,
// 30,000 statement lines, 1,000 match groups) and at a tenth of it.
//
// Untimed: the sample company is set up, a batch posted and one left open
// (modules/sample batch.qms, post.qms, batch.qms); the open batch, one
// transaction, one statement line and one group are made the templates and
// copied in SQL to the sizes above, consistent with each other (batch and
// entry totals, bank balances and statement totals agree), so a check
// finds nothing. The file is kept; each round starts from it.
// Timed: QM0099's Process, ZQ0099's Process (check only, then in fix
// mode); and the plain side: one SQL aggregate for each total the checks
// compare (entries' details, batches' entries, transactions' details, bank
// balances, statement totals, groups' lines and transactions).
//
// Printed at the end: each side's rows per second and the ratios (wall).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "cash_book_setup.h"
#include "host/client/client.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"

namespace {

using qm::bench::Check;
using qm::bench::CopyRows;
using qm::bench::Exec;

struct Size {
  int batches, transactions, lines, groups;
  long long Rows() const {
    return batches * (1LL + 5 + 15) + transactions * 2LL + lines + groups;
  }
};
constexpr Size kFull{10000, 100000, 30000, 1000};
constexpr Size kTenth{1000, 10000, 3000, 100};

// A row of `table` with every text blank and every number 0 but `values`
// (texts blank-padded to their field's size).
void InsertDefault(sqlite3* db, const std::string& table,
                   const std::map<std::string, std::string>& values) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT p.name, p.type, f.size FROM pragma_table_info('" + table +
                          "') p JOIN host_fields f ON f.table_name = '" + table +
                          "' AND f.name = p.name ORDER BY p.cid";
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, "fields");
  std::string names, literals;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const bool text = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "BLOB";
    const int size = sqlite3_column_int(st, 2);
    const auto at = values.find(name);
    std::string v = at != values.end() ? at->second : (text ? "" : "0");
    if (text) {
      v.resize(static_cast<std::size_t>(size), ' ');
      v = "CAST('" + v + "' AS BLOB)";
    }
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
    literals += (literals.empty() ? "" : ", ") + v;
  }
  sqlite3_finalize(st);
  Exec(db, "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + literals + ")");
}

const char* const kBank = "BANKCODE = CAST('TDBANK      ' AS BLOB)";

class Company {
 public:
  explicit Company(const Size& size) : size_(size) {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    using host::testing::ShellQuote;
    for (const char* script : {"batch", "post", "batch"})
      Check(host::testing::Shell(ShellQuote(QM_PROGRAM) + " run " +
                                 ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/" +
                                            script + ".qms") +
                                 " --company " + ShellQuote(path_) + " --date 2026-03-02")
                    .exit == 0,
            script);
    sqlite3* db = nullptr;
    Check(sqlite3_open(path_.c_str(), &db) == SQLITE_OK, "open company");
    Exec(db, "BEGIN");
    const std::string b2 = "BATCHID = CAST('000002' AS BLOB)";
    // The open batch: one entry of three details of 100.00.
    Exec(db, "DELETE FROM QMBTHD WHERE " + b2 + " AND ENTRYNO <> CAST('00001' AS BLOB)");
    Exec(db, "DELETE FROM QMBTDT WHERE " + b2 + " AND ENTRYNO <> CAST('00001' AS BLOB)");
    Exec(db, "UPDATE QMBTDT SET DTLAMOUNT = 100000, DETAILNO = CAST('0000000001' AS BLOB) WHERE " +
                 b2);
    CopyRows(db, "QMBTDT", b2, 3,
             {{"DETAILNO", "CAST(printf('%010d', n) AS BLOB)"}});
    Exec(db, "UPDATE QMBTHD SET TOTAMOUNT = 300000, NODETAILS = 3 WHERE " + b2);
    CopyRows(db, "QMBTHD", b2, 5, {{"ENTRYNO", "CAST(printf('%05d', n) AS BLOB)"}});
    CopyRows(db, "QMBTDT", b2, 5, {{"ENTRYNO", "CAST(printf('%05d', n) AS BLOB)"}});
    // ... whose 5 entries give 1,500.00 of debits; copied to every batch.
    Exec(db, "UPDATE QMBCTL SET TOTDEBIT = 1500000, TOTCREDIT = 0, CNTENTRY = 5, NEXTENTRY = 6 "
             "WHERE " + b2);
    const std::string id = "CAST(printf('%06d', n + 1) AS BLOB)";
    for (const char* table : {"QMBCTL", "QMBTHD", "QMBTDT"})
      CopyRows(db, table, b2, size_.batches, {{"BATCHID", id}});
    Exec(db, "UPDATE QMOPTIO SET NBTCHNUM = " + std::to_string(size_.batches + 2));
    // Transactions: copies of 1001 (250.00, one detail).
    const std::string t1 = std::string(kBank) + " AND REFERENCE = CAST('        1001' AS BLOB)";
    const std::map<std::string, std::string> key = {
        {"REFERENCE", "CAST(printf('%12d', n + 2000) AS BLOB)"}, {"UNIQUIFIER", "n + 10"}};
    CopyRows(db, "QMTRHD", t1, size_.transactions, key);
    CopyRows(db, "QMTRDT", t1, size_.transactions, key);
    Exec(db, "UPDATE QMBANK SET BALCURRENT = (SELECT SUM(BANKAMOUNT) FROM QMTRHD WHERE " +
                 std::string(kBank) + "), BALRUNCURR = (SELECT SUM(BANKAMOUNT) FROM QMTRHD WHERE " +
                 kBank + ") WHERE " + kBank);
    // Statement lines of 10.00, unmatched, the first of each group's one.
    InsertDefault(db, "QMRIMP", {{"BANKCODE", "TDBANK"}, {"REFERENCE", "L1"}, {"COUNTER", "11"},
                                 {"AMOUNT", "10000"}, {"IMPSTATUS", "5"}});
    CopyRows(db, "QMRIMP", kBank, size_.lines,
             {{"REFERENCE", "CAST(printf('%-60s', 'L' || n) AS BLOB)"}, {"COUNTER", "n + 10"}});
    InsertDefault(db, "QMRIMPMM", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"},
                                   {"BKAMOUNT", "10000"}, {"CNTBANK", "1"}});
    CopyRows(db, "QMRIMPMM", kBank, size_.groups, {{"UNIQUIFIER", "n"}});
    Exec(db, "UPDATE QMRIMP SET IMPSTATUS = 8, MTMUNIQ = COUNTER - 10 WHERE " + std::string(kBank) +
                 " AND COUNTER <= " + std::to_string(size_.groups + 10));
    Exec(db, "UPDATE QMBANK SET PLINIMP = " + std::to_string(10000LL * size_.lines) +
                 ", PLINMATCH = 0, PLINPREV = 0 WHERE " + kBank);
    Exec(db, "COMMIT");
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close_v2(db);
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  const Size& size() const { return size_; }
  void Restore() const { saved_.Restore(path_); }

 private:
  Size size_;
  host::testing::TempDir dir_{"qm-integrity-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};

Company& CompanyOf(int tenth) {
  static std::unique_ptr<Company> full, part;
  std::unique_ptr<Company>& c = tenth ? part : full;
  if (c == nullptr) c = std::make_unique<Company>(tenth ? kTenth : kFull);
  return *c;
}

// One view's Process, check only or in fix mode; the report must say
// nothing was found (the generated company is consistent).
void RunView(benchmark::State& state, const char* roto_id, bool fix) {
  Company& company = CompanyOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    auto on = qm::bench::SignOnWithMeters(company.path(), true, host::core::Date{20260302});
    on->on->session().set_run_parameter("integrity fix", fix ? "yes" : "no");
    host::client::View v;
    Check(on->client.Open(roto_id, &v).ok(), roto_id);
    state.ResumeTiming();
    const host::client::Outcome o = v.Run(QM_OP_PROCESS);
    state.PauseTiming();
    Check(o.ok(), "process");
    for (const auto& m : o.messages) Check(m.priority != 3, "a consistent company");
    v.Close();
    on.reset();
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(company.size().Rows()), benchmark::Counter::kIsRate);
}

void BM_CashBook(benchmark::State& state) { RunView(state, "QM0099", false); }
void BM_CashBookFix(benchmark::State& state) { RunView(state, "QM0099", true); }
void BM_Statement(benchmark::State& state) { RunView(state, "ZQ0099", false); }
void BM_StatementFix(benchmark::State& state) { RunView(state, "ZQ0099", true); }

// The same totals by plain SQL aggregates, each read to its last row.
void BM_PlainSql(benchmark::State& state) {
  Company& company = CompanyOf(static_cast<int>(state.range(0)));
  const char* const kQueries[] = {
      "SELECT h.BATCHID, h.ENTRYNO, h.TOTAMOUNT, h.NODETAILS, SUM(d.DTLAMOUNT + d.TXEXCLTC), "
      "COUNT(*) FROM QMBTHD h JOIN QMBTDT d ON d.BATCHID = h.BATCHID AND d.ENTRYNO = h.ENTRYNO "
      "GROUP BY h.BATCHID, h.ENTRYNO",
      "SELECT b.BATCHID, b.TOTDEBIT, b.CNTENTRY, SUM(CASE WHEN e.TOTAMOUNT > 0 THEN e.TOTAMOUNT "
      "END), COUNT(*) FROM QMBCTL b JOIN QMBTHD e ON e.BATCHID = b.BATCHID GROUP BY b.BATCHID",
      "SELECT h.BANKCODE, h.REFERENCE, h.UNIQUIFIER, h.BANKAMOUNT, SUM(d.AMOUNT + d.TXEXCLBC), "
      "SUM(d.GLAMOUNT), COUNT(*) FROM QMTRHD h JOIN QMTRDT d ON d.BANKCODE = h.BANKCODE AND "
      "d.REFERENCE = h.REFERENCE AND d.UNIQUIFIER = h.UNIQUIFIER GROUP BY h.BANKCODE, "
      "h.REFERENCE, h.UNIQUIFIER",
      "SELECT BANKCODE, SUM(BANKAMOUNT), SUM(RECONAMNT) FROM QMTRHD GROUP BY BANKCODE",
      "SELECT BANKCODE, SUM(AMOUNT), COUNT(*) FROM QMRIMP GROUP BY BANKCODE",
      "SELECT g.UNIQUIFIER, g.BKAMOUNT, g.CNTBANK, SUM(l.AMOUNT), COUNT(l.COUNTER) FROM QMRIMPMM g "
      "LEFT JOIN QMRIMP l ON l.BANKCODE = g.BANKCODE AND l.MTMUNIQ = g.UNIQUIFIER GROUP BY "
      "g.BANKCODE, g.UNIQUIFIER",
  };
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(company.path().c_str(), &db) == SQLITE_OK, "open");
    state.ResumeTiming();
    long long rows = 0;
    for (const char* sql : kQueries) {
      qm::bench::Statement st(db, sql);
      while (sqlite3_step(st.st) == SQLITE_ROW) ++rows;
    }
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    sqlite3_close_v2(db);
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(company.size().Rows()), benchmark::Counter::kIsRate);
}

// Argument 1: a tenth of the company; 0: all of it.
BENCHMARK(BM_CashBook)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CashBookFix)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Statement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StatementFix)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSql)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Cash book check / plain SQL (tenth)", "BM_CashBook/1", "BM_PlainSql/1"},
       {"Cash book check / plain SQL (full)", "BM_CashBook/0", "BM_PlainSql/0"},
       {"Cash book fix / plain SQL (full)", "BM_CashBookFix/0", "BM_PlainSql/0"},
       {"Statement check / plain SQL (full)", "BM_Statement/0", "BM_PlainSql/0"},
       {"Statement check full / tenth (10 is linear)", "BM_Statement/0", "BM_Statement/1"},
       {"Cash book check full / tenth (10 is linear)", "BM_CashBook/0", "BM_CashBook/1"}});
}
