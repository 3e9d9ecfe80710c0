// The data integrity run (QM0099 then ZQ0099) over a generated company,
// beside plain SQLite reading the same rows, in the same run; at full size
// (10,000 batches of 5 entries of 3 details, 100,000 transactions, 30,000
// statement lines, 1,000 match groups), at a tenth and at a hundredth of it.
//
// Untimed: the sample company is set up, a batch posted and one left open
// (modules/sample batch.qms, post.qms, batch.qms); the open batch, one
// transaction, one statement line and one group are made the templates and
// copied in SQL to the sizes above, consistent with each other (batch and
// entry totals, bank balances and statement totals agree), so a check
// finds nothing. The file is kept; each round starts from it. Once per
// size, a run of each fix of its own records what it writes
// (recorded_writes.h): nothing, on the consistent company.
// Timed, in turn round by round (three rounds, or QM_BENCH_ROUNDS): QM0099's
// Process and ZQ0099's Process, each check only and in fix mode; and the
// plain side beside each: every row of each table the check walks read in
// its first key's order, every column taken, in one read transaction.
//
// Printed at the end: the median of the rounds' ratios (wall and CPU) and
// each side's medians, at each size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cash_book_setup.h"
#include "host/client/client.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "company_sql.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "recorded_writes.h"

namespace {

using qm::bench::Check;
using qm::bench::CopyRows;
using qm::bench::Exec;
using qm::bench::InsertDefaultRow;

struct Size {
  int batches, transactions, lines, groups;
  long long Rows() const {
    return batches * (1LL + 5 + 15) + transactions * 2LL + lines + groups;
  }
};
constexpr Size kFull{10000, 100000, 30000, 1000};
constexpr Size kTenth{1000, 10000, 3000, 100};
constexpr Size kHundredth{100, 1000, 300, 10};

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
    {
      auto company = qm::bench::OpenForFixture(path_);
      host::db::Database& db = *company;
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
      InsertDefaultRow(db, "QMRIMP", {{"BANKCODE", "TDBANK"}, {"REFERENCE", "L1"}, {"COUNTER", "11"},
                                   {"AMOUNT", "10000"}, {"IMPSTATUS", "5"}});
      CopyRows(db, "QMRIMP", kBank, size_.lines,
               {{"REFERENCE", "CAST(printf('%-60s', 'L' || n) AS BLOB)"}, {"COUNTER", "n + 10"}});
      InsertDefaultRow(db, "QMRIMPMM", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"},
                                     {"BKAMOUNT", "10000"}, {"CNTBANK", "1"}});
      CopyRows(db, "QMRIMPMM", kBank, size_.groups, {{"UNIQUIFIER", "n"}});
      Exec(db, "UPDATE QMRIMP SET IMPSTATUS = 8, MTMUNIQ = COUNTER - 10 WHERE " + std::string(kBank) +
                   " AND COUNTER <= " + std::to_string(size_.groups + 10));
      Exec(db, "UPDATE QMBANK SET PLINIMP = " + std::to_string(10000LL * size_.lines) +
                   ", PLINMATCH = 0, PLINPREV = 0 WHERE " + kBank);
      qm::bench::Commit(db);
    }  // the last connection folds the log into the file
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

// The company at `share` of the full size (1, 10 or 100), made at its first
// use.
Company& CompanyOf(int share) {
  static std::map<int, std::unique_ptr<Company>> made;
  std::unique_ptr<Company>& c = made[share];
  if (c == nullptr) c = std::make_unique<Company>(share == 1 ? kFull : share == 10 ? kTenth : kHundredth);
  return *c;
}

// A session on the company as it was saved, with the integrity run's mode.
std::unique_ptr<host::testing::SignedOn> SignOnRestored(Company& company, bool fix) {
  company.Restore();
  auto on = qm::bench::SignOnWithMeters(company.path(), true, host::core::Date{20260302});
  on->on->session().set_run_parameter("integrity fix", fix ? "yes" : "no");
  return on;
}

// One view's Process; the report must say nothing was found (the generated
// company is consistent).
void Process(host::client::View& v) {
  const host::client::Outcome o = v.Run(QM_OP_PROCESS);
  Check(o.ok(), "process");
  for (const auto& m : o.messages) Check(m.priority != 3, "a consistent company");
}

// One view's Process, check only or in fix mode, on the company at `share`.
void RunView(benchmark::State& state, int share, const char* roto_id, bool fix) {
  Company& company = CompanyOf(share);
  for (auto _ : state) {
    state.PauseTiming();
    auto on = SignOnRestored(company, fix);
    host::client::View v;
    Check(on->client.Open(roto_id, &v).ok(), roto_id);
    state.ResumeTiming();
    Process(v);
    state.PauseTiming();
    v.Close();
    on.reset();
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(company.size().Rows()), benchmark::Counter::kIsRate);
}

// The tables each check walks: the cash book's batches, transactions,
// histories, ledger entries and the set-up records they name; the
// statement check's banks, transactions, statement lines and groups.
const std::vector<const char*> kCashBookTables = {
    "QMOPTIO", "QMBANK", "QMMISC", "QMMSCBK", "QMBCTL", "QMBTHD", "QMBTDT", "QMBTSD",
    "QMBTMS", "QMBTHDO", "QMBTDTO", "QMTRHD", "QMTRDT", "QMHSHD", "QMHSDT", "QMGLCO",
    "QMGLEN", "QMGLDT"};
const std::vector<const char*> kStatementTables = {"QMBANK", "QMTRHD", "QMRIMP", "QMRIMPMM"};

// Every row of `table` read in its first key's order, every column taken as
// its type; answers the rows read.
long long ReadTable(sqlite3* db, const std::string& table) {
  std::string order;
  {
    qm::bench::Statement keys(db, "SELECT name FROM pragma_index_info('" + table + "$k0')");
    while (sqlite3_step(keys.st) == SQLITE_ROW)
      order += (order.empty() ? "\"" : ", \"") +
               std::string(reinterpret_cast<const char*>(sqlite3_column_text(keys.st, 0))) + "\"";
  }
  qm::bench::Statement rows(db, "SELECT * FROM \"" + table + "\"" +
                                    (order.empty() ? "" : " ORDER BY " + order));
  long long n = 0, sum = 0;
  const int columns = sqlite3_column_count(rows.st);
  while (sqlite3_step(rows.st) == SQLITE_ROW) {
    ++n;
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(rows.st, c) == SQLITE_INTEGER)
        sum += sqlite3_column_int64(rows.st, c);
      else
        sum += sqlite3_column_bytes(rows.st, c) > 0 ? *static_cast<const unsigned char*>(
                                                          sqlite3_column_blob(rows.st, c))
                                                    : 0;
    }
  }
  benchmark::DoNotOptimize(sum);
  return n;
}

// The plain side of a check: every row of the tables it walks read by plain
// SQLite in one read transaction, on a connection opened untimed.
void PlainRead(benchmark::State& state, int share, const std::vector<const char*>& tables) {
  Company& company = CompanyOf(share);
  long long rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(company.path().c_str(), &db) == SQLITE_OK, "open");
    // The schema read, as the run's sign-on reads it, untimed.
    Exec(db, "SELECT count(*) FROM sqlite_schema");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    rows = 0;
    for (const char* table : tables) rows += ReadTable(db, table);
    Exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_close_v2(db);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// What the fix mode of `roto_id` writes on the company at `share`, recorded
// once (on the consistent company, what it writes beyond the check).
const qm::bench::Recording& FixWrites(int share, const char* roto_id) {
  static std::map<std::string, std::unique_ptr<qm::bench::Recording>> made;
  auto& rec = made[std::string(roto_id) + "/" + std::to_string(share)];
  if (rec == nullptr)
    rec = qm::bench::RecordWrites([share] { return SignOnRestored(CompanyOf(share), true); },
                                  [roto_id](host::testing::SignedOn& on) {
                                    host::client::View v;
                                    Check(on.client.Open(roto_id, &v).ok(), roto_id);
                                    Process(v);
                                    v.Close();
                                  });
  return *rec;
}

// The plain side of a fix: the check's reads, then the rows the fix wrote.
void PlainFix(benchmark::State& state, int share, const char* roto_id,
              const std::vector<const char*>& tables) {
  const qm::bench::Recording& writes = FixWrites(share, roto_id);
  Check(writes.rows_written == 0, "a consistent company left as it was by the fix");
  PlainRead(state, share, tables);
}

constexpr int kShares[] = {100, 10, 1};
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 3);

std::string Side(const char* name, int share) { return std::string(name) + "/" + std::to_string(share); }

// Each run beside its plain side, round by round, at each size.
const bool kRegistered = [] {
  for (int share : kShares) {
    qm::bench::RegisterRounds(
        Side("BM_CashBook", share), [share](benchmark::State& s) { RunView(s, share, "QM0099", false); },
        Side("BM_PlainCashBook", share), [share](benchmark::State& s) { PlainRead(s, share, kCashBookTables); },
        kRounds);
    qm::bench::RegisterRounds(
        Side("BM_CashBookFix", share), [share](benchmark::State& s) { RunView(s, share, "QM0099", true); },
        Side("BM_PlainCashBookFix", share),
        [share](benchmark::State& s) { PlainFix(s, share, "QM0099", kCashBookTables); }, kRounds);
    qm::bench::RegisterRounds(
        Side("BM_Statement", share), [share](benchmark::State& s) { RunView(s, share, "ZQ0099", false); },
        Side("BM_PlainStatement", share),
        [share](benchmark::State& s) { PlainRead(s, share, kStatementTables); }, kRounds);
    qm::bench::RegisterRounds(
        Side("BM_StatementFix", share), [share](benchmark::State& s) { RunView(s, share, "ZQ0099", true); },
        Side("BM_PlainStatementFix", share),
        [share](benchmark::State& s) { PlainFix(s, share, "ZQ0099", kStatementTables); }, kRounds);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  static std::vector<std::string> labels, names;  // what the ratios point into
  labels.reserve(std::size(kShares) * 4);
  names.reserve(std::size(kShares) * 8);
  std::vector<qm::bench::Ratio> ratios;
  for (int share : kShares) {
    const std::string size = share == 1 ? "full" : share == 10 ? "a tenth" : "a hundredth";
    for (const auto& [label, run, plain] :
         {std::tuple{"Cash book check", "BM_CashBook", "BM_PlainCashBook"},
          std::tuple{"Cash book fix", "BM_CashBookFix", "BM_PlainCashBookFix"},
          std::tuple{"Statement check", "BM_Statement", "BM_PlainStatement"},
          std::tuple{"Statement fix", "BM_StatementFix", "BM_PlainStatementFix"}}) {
      labels.push_back(std::string(label) + " (" + size + "): run / plain SQLite");
      names.push_back(Side(run, share));
      names.push_back(Side(plain, share));
      ratios.push_back({labels.back().c_str(), names[names.size() - 2].c_str(),
                        names.back().c_str(), kRounds});
    }
  }
  return qm::bench::RunWithRatios(argc, argv, ratios);
}
