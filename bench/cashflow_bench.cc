// A cash-flow projection (QM0056 command 1) over 500,000 detail lines, half
// of them in the history, beside plain SQLite summing the same rows grouped
// the same way, in the same run.
//
// Untimed: the sample company is made and set up, TDBANK is the one cash
// account; one header and line of the open transactions and one of the
// history are written through their views and copied by the table store
// into 25,000 headers of 10 lines each per side (dates spread over 2026,
// 20 accounts, receipts and payments). The very same rows go into a plain
// SQLite file of the same columns and keys.
//
// Timed, projection: command 1 over the 12 periods of 2026 with the history,
// grouped by account, written into QM0037. Timed, plain: one query per side
// that joins each line to its header, keeps TDBANK's lines dated in 2026 and
// sums them by account and month, and one that sums what the opening
// balance takes off (every line dated from the first period on).
//
// At the end the run prints the ratio of the medians (wall and CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/core/field_text.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "stored_rows.h"

namespace {

using host::client::View;

constexpr int kHeaders = 25000;      // per side: open transactions, history
constexpr int kLinesPerHeader = 10;  // 2 x 25,000 x 10 = 500,000 lines
constexpr int kAccounts = 20;

using qm::bench::Check;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

// A field of a record buffer set from its text form.
void Set(const host::db::TableDef& def, std::vector<std::uint8_t>& record, const char* name,
         const std::string& text) {
  const int index = def.FieldIndex(name);
  Check(index >= 0, name);
  const host::db::FieldDef& f = def.fields[index];
  std::vector<std::uint8_t> bytes;
  std::string error;
  Check(host::core::FieldFromText({f.type, f.size, f.decimals}, text, &bytes, &error), name);
  std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
}

// The column a field is in the plain table: c<index>.
std::string Column(const host::db::TableDef& def, const char* name) {
  return "c" + std::to_string(def.FieldIndex(name));
}

// One side (open transactions or history): the store's header and detail
// tables, the plain copies, and the template rows written through the views.
struct Side {
  const char* header_table;
  const char* detail_table;
  const char* header_view;
  const char* detail_view;
  int first_uniquifier;
};
constexpr Side kSides[] = {{"QMTRHD", "QMTRDT", "QM0018", "QM0019", 1},
                           {"QMHSHD", "QMHSDT", "QM0023", "QM0024", 1000000}};

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    plain_ = qm::bench::OpenPlainFile((dir_ / "plain.db").string(), false);
    auto on = SignOn(path_);
    View bank;
    Check(on->client.Open("QM0003", &bank).ok() && bank.Put("999999997", "10").ok(), "bank view");
    Check(bank.Put("BANKCODE", "TDBANK").ok() && bank.Run(QM_OP_READ).ok() &&
              bank.Put("SWCASHACCT", "1").ok() && bank.Put("BALCURRENT", "1000.00").ok() &&
              bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok(),
          "TDBANK the cash account");
    Check(on->on->database().Begin() == 0, "begin");
    for (const Side& side : kSides) Fill(*on, side);
    Check(on->on->database().Commit() == 0, "commit");
  }
  ~Company() { sqlite3_close(plain_); }
  const std::string& path() const { return path_; }
  sqlite3* plain() const { return plain_; }
  const std::vector<std::string>& queries() const { return queries_; }
  // TDBANK as the lines' bank field holds it.
  const std::string& bank() const { return bank_; }

 private:
  // The side's template header and line through its views, then kHeaders
  // headers of kLinesPerHeader lines each, in the store and in plain SQLite.
  void Fill(host::testing::SignedOn& on, const Side& side) {
    View header, detail;
    Check(on.client.Open(side.header_view, &header).ok() &&
              on.client.Open(side.detail_view, &detail).ok(),
          "line views");
    for (View* v : {&header, &detail}) Check(v->Put("999999997", "10"), "mode");
    const std::string u = std::to_string(side.first_uniquifier);
    Check(header.Run(QM_OP_INIT).ok() && header.Put("BANKCODE", "TDBANK").ok() &&
              header.Put("REFERENCE", "T").ok() && header.Put("UNIQUIFIER", u).ok() &&
              header.Put("DATE", "2026-03-10").ok() && header.Run(QM_OP_INSERT).ok(),
          "template header");
    Check(detail.Run(QM_OP_INIT).ok() && detail.Put("BANKCODE", "TDBANK").ok() &&
              detail.Put("REFERENCE", "T").ok() && detail.Put("UNIQUIFIER", u).ok() &&
              detail.Put("DETAILNO", "0000000001").ok() && detail.Put("ACCTID", "4000").ok() &&
              detail.Put("SRCECODE", "RC").ok() && detail.Put("ACCTDESC", "Line").ok() &&
              detail.Put("AMOUNT", "1.00").ok() && detail.Put("GLAMOUNT", "1.00").ok() &&
              detail.Run(QM_OP_INSERT).ok(),
          "template line");
    for (View* v : {&header, &detail}) Check(v->Run(QM_OP_POST), "post");

    host::db::Database& db = on.on->database();
    qm::bench::StoredRows headers, details;
    Check(headers.Read(db, side.header_table) && details.Read(db, side.detail_table),
          "template rows");
    const host::db::TableDef& hd = headers.table->def();
    const host::db::TableDef& dd = details.table->def();
    const host::db::FieldDef& bank = dd.fields[dd.FieldIndex("BANKCODE")];
    bank_.assign(reinterpret_cast<const char*>(details.records.front().data() + bank.offset),
                 bank.size);
    qm::bench::PlainTable plain_headers(hd, plain_, side.header_table);
    qm::bench::PlainTable plain_details(dd, plain_, side.detail_table);
    plain_headers.Exec("BEGIN");
    plain_headers.InsertAll(headers.records);
    plain_details.InsertAll(details.records);

    host::db::Cursor write_header(*headers.table), write_detail(*details.table);
    std::vector<std::uint8_t> h = headers.records.front(), d = details.records.front();
    for (int i = 0; i < kHeaders; ++i) {
      const std::string reference = "R" + std::to_string(1000000 + i);
      const std::string uniquifier = std::to_string(side.first_uniquifier + 1 + i);
      char date[11];
      std::snprintf(date, sizeof date, "2026-%02d-%02d", i % 12 + 1, i % 28 + 1);
      Set(hd, h, "REFERENCE", reference);
      Set(hd, h, "UNIQUIFIER", uniquifier);
      Set(hd, h, "DATE", date);
      Check(write_header.Insert(h.data()) == 0, "header insert");
      plain_headers.Insert(h.data());
      for (int l = 1; l <= kLinesPerHeader; ++l) {
        const int n = i * kLinesPerHeader + l;
        const std::string amount = (n % 3 == 0 ? "-" : "") + std::to_string(n % 997 + 1) + ".25";
        Set(dd, d, "REFERENCE", reference);
        Set(dd, d, "UNIQUIFIER", uniquifier);
        char number[11];
        std::snprintf(number, sizeof number, "%010d", l);
        Set(dd, d, "DETAILNO", number);
        Set(dd, d, "ACCTID", std::to_string(4000 + 100 * (n % kAccounts)));
        Set(dd, d, "SRCECODE", n % 3 == 0 ? "PY" : "RC");
        Set(dd, d, "AMOUNT", amount);
        Set(dd, d, "GLAMOUNT", amount);
        Check(write_detail.Insert(d.data()) == 0, "line insert");
        plain_details.Insert(d.data());
      }
    }
    plain_headers.Exec("COMMIT");

    // The same sums the projection makes, by account and month of the
    // header's date, and the opening balance's movement.
    const std::string join = std::string(" FROM ") + side.detail_table + " d JOIN " +
                             side.header_table + " h ON h." + Column(hd, "BANKCODE") + " = d." +
                             Column(dd, "BANKCODE") + " AND h." + Column(hd, "REFERENCE") +
                             " = d." + Column(dd, "REFERENCE") + " AND h." +
                             Column(hd, "UNIQUIFIER") + " = d." + Column(dd, "UNIQUIFIER") +
                             " WHERE d." + Column(dd, "BANKCODE") + " = ?1 AND h." +
                             Column(hd, "DATE") + " >= ?2";
    queries_.push_back("SELECT d." + Column(dd, "ACCTID") + ", h." + Column(hd, "DATE") +
                       " / 100, SUM(d." + Column(dd, "AMOUNT") + ")" + join + " AND h." +
                       Column(hd, "DATE") + " <= ?3 GROUP BY 1, 2");
    queries_.push_back("SELECT SUM(d." + Column(dd, "AMOUNT") + ")" + join);
  }

  host::testing::TempDir dir_{"qm-cashflow-bench"};
  std::string path_ = (dir_ / "company.db").string();
  sqlite3* plain_ = nullptr;
  std::vector<std::string> queries_;
  std::string bank_;
};


void BM_Projection(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    auto on = SignOn(company.path());
    View projection;
    Check(on->client.Open("QM0056", &projection), "projection view");
    for (const auto& [field, value] :
         {std::pair{"FISCYR", "2026"}, {"NOPERIODS", "12"}, {"STRTPERIOD", "1"},
          {"ACCTIDFR", "0"}, {"ACCTIDTO", "ZZZZ"}, {"SWHISTORY", "1"}, {"PROCESSCMD", "1"}})
      Check(projection.Put(field, value), field);
    state.ResumeTiming();
    Check(projection.Run(QM_OP_PROCESS), "compute");
    state.PauseTiming();
    // Every account's inflow or outflow row is there: the lines were read.
    View rows;
    int count = 0;
    Check(on->client.Open("QM0037", &rows).ok() && rows.Browse("", true).ok(), "rows");
    while (rows.Run(QM_OP_FETCH).status == 0) ++count;
    Check(count > kAccounts, "a row per account");
    rows.Close();
    projection.Close();
    on.reset();
    state.ResumeTiming();
  }
}

void BM_PlainSums(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  std::vector<sqlite3_stmt*> statements;
  for (const std::string& sql : company.queries()) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(company.plain(), sql.c_str(), -1, &s, nullptr) == SQLITE_OK,
          "plain query");
    statements.push_back(s);
  }
  std::int64_t groups = 0;
  for (auto _ : state) {
    for (sqlite3_stmt* s : statements) {
      sqlite3_bind_blob(s, 1, company.bank().data(), static_cast<int>(company.bank().size()),
                        SQLITE_STATIC);
      sqlite3_bind_int64(s, 2, 20260101);
      if (sqlite3_bind_parameter_count(s) >= 3) sqlite3_bind_int64(s, 3, 20261231);
      while (sqlite3_step(s) == SQLITE_ROW) ++groups;
      sqlite3_reset(s);
    }
  }
  benchmark::DoNotOptimize(groups);
  for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
}

BENCHMARK(BM_Projection)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainSums)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Projection / plain SQLite sums", "BM_Projection", "BM_PlainSums"},
       {"  CPU", "BM_Projection:cpu", "BM_PlainSums:cpu"}});
}
