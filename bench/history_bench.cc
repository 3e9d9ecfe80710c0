// Clearing to history through QM0092 beside plain SQLite doing the same
// row work, in the same run: moving a bank's reconciled transactions of
// three lines each (with an audit row) to history, and purging a bank's
// history headers with their lines, statement links and audit rows.
//
// Untimed: the sample company is made and set up; one transaction of
// TDBANK (QM0018) with three lines (QM0019) and an audit row (QM0060), and
// one history header (QM0023) with three lines (QM0024), a statement link
// (QM0058) and an audit row (QM0061) are written through the views, then
// copied in SQL to QM_HISTORY_BENCH_ROWS of each (100,000 unless set;
// uniquifiers 1 to N); the company file is kept and each round starts from
// it.
// Timed, the view: Process with PROCESSCMD 0 for TDBANK, moving every
// transaction (CLEARBANK 1), or purging every history header (CLEARHIST 1).
// Timed, plain: one SQLite transaction that selects the same headers and,
// for each, copies the header, its lines and audit rows into history (the
// columns the two tables share), adds the clearing audit row and deletes
// the open rows, then raises the opening balance; or deletes each history
// header's links, audit rows, lines and the header.
//
// Each run beside its plain side in turn, round by round; at the end the
// run prints the medians of the rounds' ratios (wall and CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "company_sql.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"

namespace {

using host::client::View;
using qm::bench::Check;
using qm::bench::Columns;
using qm::bench::Exec;
using qm::bench::Statement;

int Rows() {
  const char* set = std::getenv("QM_HISTORY_BENCH_ROWS");
  return set != nullptr && std::atoi(set) > 0 ? std::atoi(set) : 100000;
}

// History rows are numbered above the transactions they do not come from.
constexpr int kHistoryOffset = 1000000;

// The rows of `table` copied to numbers 2 to `rows`: the uniquifier the
// number plus `offset`, the reference `prefix` and the number.
void CopyRows(host::db::Database& db, const std::string& table, int rows,
              const std::string& prefix, int offset) {
  qm::bench::CopyRows(
      db, table, "1 = 1", rows,
      {{"UNIQUIFIER", "n + " + std::to_string(offset)},
       {"REFERENCE", "CAST(substr('" + prefix + "' || n || '            ', 1, 12) AS BLOB)"}});
}

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

// Inserts a row of `roto` as posting writes it (system-writer mode).
void Insert(host::client::Client& client, const char* roto,
            const std::vector<std::pair<const char*, std::string>>& puts) {
  View v;
  Check(client.Open(roto, &v), roto);
  Check(v.Put("999999997", "10", false), "mode");
  Check(v.Run(QM_OP_INIT), roto);
  for (const auto& [field, value] : puts) Check(v.Put(field, value, false), field);
  Check(v.Run(QM_OP_INSERT), roto);
  QmRequest merge{};
  merge.operation = QM_OP_REVISION_POST;
  merge.word3 = 2;
  Check(v.Send(merge), roto);
  Check(v.Run(QM_OP_POST), roto);
  v.Close();
}

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    {
      auto on = SignOn(path_);
      const auto key = [](const char* ref, int uniquifier) {
        return std::vector<std::pair<const char*, std::string>>{
            {"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", std::to_string(uniquifier)}};
      };
      const int history = kHistoryOffset + 1;
      for (const auto& [roto, ref, uniquifier] :
           {std::tuple{"QM0018", "T1", 1}, std::tuple{"QM0023", "H1", history}}) {
        auto header = key(ref, uniquifier);
        header.insert(header.end(), {{"DATE", "2026-01-10"}, {"RECONCILED", "1"},
                                     {"BANKAMOUNT", "30.00"}, {"NEXTAUDCNT", "1"}});
        Insert(on->client, roto, header);
      }
      for (const char* number : {"0000000001", "0000000002", "0000000003"})
        for (const auto& [roto, ref, uniquifier] :
             {std::tuple{"QM0019", "T1", 1}, std::tuple{"QM0024", "H1", history}}) {
          auto line = key(ref, uniquifier);
          line.insert(line.end(), {{"DETAILNO", number}, {"AMOUNT", "10.00"}});
          Insert(on->client, roto, line);
        }
      for (const auto& [roto, uniquifier] : {std::pair{"QM0060", 1}, std::pair{"QM0061", history}})
        Insert(on->client, roto,
               {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", std::to_string(uniquifier)},
                {"COUNTER", "1"}, {"RECONCILED", "1"}});
      Insert(on->client, "QM0058",
             {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", std::to_string(history)}, {"COUNTER", "7"},
              {"AMOUNT", "30"}});
    }
    {
      auto company = qm::bench::OpenForFixture(path_);
      host::db::Database& db = *company;
      for (const char* table : {"QMTRHD", "QMTRDT", "QMTRAU"}) CopyRows(db, table, Rows(), "T", 0);
      for (const char* table : {"QMHSHD", "QMHSDT", "QMHSZQ", "QMHSAU"})
        CopyRows(db, table, Rows(), "H", kHistoryOffset);
      qm::bench::Exec(db, "UPDATE QMHSHD SET SWPLIN = 1, ZQIMPSTAT = 7");
      qm::bench::Commit(db);
    }  // the last connection folds the log into the file
    saved_.Save(path_);
  }
  const std::string& path() const { return path_; }
  void Restore() const { saved_.Restore(path_); }
  std::int64_t Count(const char* sql) const { return qm::bench::CountOn(path_, sql); }

 private:
  host::testing::TempDir dir_{"qm-history-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};

// Command 0 on TDBANK: move (`move`) or purge.
void Clear(benchmark::State& state, bool move) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    auto on = SignOn(company.path());
    View c;
    Check(on->client.Open("QM0092", &c), "clearing view");
    for (const auto& [field, value] :
         std::vector<std::pair<const char*, const char*>>{{"BANKCODE", "TDBANK"},
                                                          {"CLEARBANK", move ? "1" : "0"},
                                                          {"CLEARHIST", move ? "0" : "1"},
                                                          {"DATEPDSTRT", "2026-03-01"},
                                                          {"DATEUNTIL", "2026-02-28"},
                                                          {"DATEHIST", "2026-01-01"},
                                                          {"DATEHUNTIL", "2026-02-28"},
                                                          {"PROCESSCMD", "0"}})
      Check(c.Put(field, value), field);
    state.ResumeTiming();
    Check(c.Run(QM_OP_PROCESS), "clearing");
    state.PauseTiming();
    c.Close();
    on.reset();
    Check(company.Count(move ? "SELECT COUNT(*) FROM QMTRHD" : "SELECT COUNT(*) FROM QMHSHD") == 0,
          "every header cleared");
    state.ResumeTiming();
  }
}
void BM_Move(benchmark::State& state) { Clear(state, true); }
void BM_Purge(benchmark::State& state) { Clear(state, false); }

// Binds the bank (and the reference, when given) and the uniquifier and
// runs the statement.
void RunFor(Statement& s, const std::string& bank, const std::string* reference,
            std::int64_t uniquifier) {
  int at = 1;
  sqlite3_bind_blob(s.st, at++, bank.data(), static_cast<int>(bank.size()), SQLITE_STATIC);
  if (reference != nullptr)
    sqlite3_bind_blob(s.st, at++, reference->data(), static_cast<int>(reference->size()),
                      SQLITE_STATIC);
  sqlite3_bind_int64(s.st, at, uniquifier);
  s.Run();
}

// INSERT INTO `to` the columns both tables have, from `from` rows matching
// `where`; the columns of `changed` take their expressions.
std::string CopySql(sqlite3* db, const std::string& from, const std::string& to,
                    const std::string& where, const std::map<std::string, std::string>& changed = {}) {
  const std::vector<std::string> source = Columns(db, from);
  const std::set<std::string> have(source.begin(), source.end());
  std::string names, values;
  for (const std::string& c : Columns(db, to)) {
    if (have.count(c) == 0) continue;
    const auto at = changed.find(c);
    names += (names.empty() ? "\"" : ", \"") + c + "\"";
    values += (values.empty() ? "" : ", ") + (at != changed.end() ? at->second : "\"" + c + "\"");
  }
  return "INSERT INTO " + to + " (" + names + ") SELECT " + values + " FROM " + from +
         " WHERE " + where;
}

struct Key {
  std::string reference;
  std::int64_t uniquifier;
};

std::vector<Key> Headers(sqlite3* db, const std::string& sql, const std::string& bank) {
  Statement headers(db, sql);
  sqlite3_bind_blob(headers.st, 1, bank.data(), static_cast<int>(bank.size()), SQLITE_STATIC);
  std::vector<Key> keys;
  while (sqlite3_step(headers.st) == SQLITE_ROW)
    keys.push_back({std::string(static_cast<const char*>(sqlite3_column_blob(headers.st, 0)),
                                static_cast<std::size_t>(sqlite3_column_bytes(headers.st, 0))),
                    sqlite3_column_int64(headers.st, 1)});
  return keys;
}

void Plain(benchmark::State& state, bool move) {
  Company& company = qm::bench::TheCompany<Company>();
  const std::string bank = "TDBANK      ";
  const char* by_key = "BANKCODE = ? AND REFERENCE = ? AND UNIQUIFIER = ?";
  const char* by_uniquifier = "BANKCODE = ? AND UNIQUIFIER = ?";
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    sqlite3* db = nullptr;
    Check(sqlite3_open(company.path().c_str(), &db) == SQLITE_OK, "open");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    if (move) {
      Statement header(db, CopySql(db, "QMTRHD", "QMHSHD", by_key)),
          lines(db, CopySql(db, "QMTRDT", "QMHSDT", by_key)),
          audit(db, CopySql(db, "QMTRAU", "QMHSAU", by_uniquifier)),
          cleared(db, CopySql(db, "QMTRAU", "QMHSAU", by_uniquifier,
                              {{"COUNTER", "COUNTER + 1"}, {"RECSRCEAPP", "CAST('QM' AS BLOB)"}})),
          drop_lines(db, std::string("DELETE FROM QMTRDT WHERE ") + by_key),
          drop_audit(db, std::string("DELETE FROM QMTRAU WHERE ") + by_uniquifier),
          drop_header(db, std::string("DELETE FROM QMTRHD WHERE ") + by_key);
      std::int64_t total = 0;
      for (const Key& k : Headers(db,
                                  "SELECT REFERENCE, UNIQUIFIER FROM QMTRHD WHERE BANKCODE = ? "
                                  "AND DATE <= 20260228 AND RECONCILED IN (1, 3) ORDER BY "
                                  "RECONCILED, DATE",
                                  bank)) {
        RunFor(header, bank, &k.reference, k.uniquifier);
        RunFor(lines, bank, &k.reference, k.uniquifier);
        RunFor(audit, bank, nullptr, k.uniquifier);
        RunFor(cleared, bank, nullptr, k.uniquifier);
        RunFor(drop_lines, bank, &k.reference, k.uniquifier);
        RunFor(drop_audit, bank, nullptr, k.uniquifier);
        RunFor(drop_header, bank, &k.reference, k.uniquifier);
        total += 30000;
      }
      Exec(db, "UPDATE QMBANK SET BALOPENING = BALOPENING + " + std::to_string(total) +
                   " WHERE BANKCODE = CAST('TDBANK      ' AS BLOB)");
    } else {
      Statement links(db, std::string("DELETE FROM QMHSZQ WHERE ") + by_uniquifier),
          audit(db, std::string("DELETE FROM QMHSAU WHERE ") + by_uniquifier),
          lines(db, std::string("DELETE FROM QMHSDT WHERE ") + by_key),
          header(db, std::string("DELETE FROM QMHSHD WHERE ") + by_key);
      for (const Key& k : Headers(db,
                                  "SELECT REFERENCE, UNIQUIFIER FROM QMHSHD WHERE BANKCODE = ? "
                                  "AND DATE <= 20260228 ORDER BY DATE",
                                  bank)) {
        RunFor(links, bank, nullptr, k.uniquifier);
        RunFor(audit, bank, nullptr, k.uniquifier);
        RunFor(lines, bank, &k.reference, k.uniquifier);
        RunFor(header, bank, &k.reference, k.uniquifier);
      }
    }
    Exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_close_v2(db);
    state.ResumeTiming();
  }
}
void BM_PlainMove(benchmark::State& state) { Plain(state, true); }
void BM_PlainPurge(benchmark::State& state) { Plain(state, false); }

// Three rounds, or QM_BENCH_ROUNDS: each side beside its plain side, in turn.
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 3);
const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_Move", BM_Move, "BM_PlainMove", BM_PlainMove, kRounds);
  qm::bench::RegisterRounds("BM_Purge", BM_Purge, "BM_PlainPurge", BM_PlainPurge, kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Move to history: run / plain SQLite", "BM_Move", "BM_PlainMove", kRounds},
       {"History purge: run / plain SQLite", "BM_Purge", "BM_PlainPurge", kRounds}});
}
