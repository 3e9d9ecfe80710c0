// Retrieving 5,000 payables payments through QM0063 (QM_BENCH_DOCUMENTS for
// another number) beside plain SQLite inserting the same batch, entry and
// line rows, in the same run.
//
// Untimed: the sample company is made and set up, a posted payment batch of
// the payments is written with their Bank Services lines, and the file is
// kept; one retrieval is run and the rows it wrote (QMBCTL, QMBTHD, QMBTDT)
// are kept as values. Each round starts from the kept file. Timed, in turn
// round by round (five rounds, or QM_BENCH_ROUNDS): retrieval, QM0063's
// Process over the batch; plain, one transaction of prepared inserts of the
// kept rows.
//
// At the end the run prints the median of the rounds' ratios (wall and
// CPU) and each side's medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;

const int kDocuments = qm::bench::SizeFromEnvironment("QM_BENCH_DOCUMENTS", 5000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);
constexpr const char* kTables[] = {"QMBCTL", "QMBTHD", "QMBTDT"};

using qm::bench::Check;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

void Put(View& v, const char* field, const std::string& text) {
  Check(v.Put(field, text, false), field);
}

// The rows of a table as values, for the plain inserts.
struct Rows {
  std::string insert;
  std::vector<std::vector<sqlite3_value*>> rows;
};

class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path_);
    {
      auto on = SignOn(path_);
      View batch, payment, line;
      Check(on->client.Open("AP0030", &batch), "AP0030");
      Check(on->client.Open("AP0031", &payment), "AP0031");
      Check(on->client.Open("BK0840", &line), "BK0840");
      Check(on->on->database().Begin() == 0, "begin");
      Check(batch.Run(QM_OP_INIT), "batch init");
      for (const auto& [f, t] : {std::pair{"PAYMTYPE", "PY"}, {"CNTBTCH", "1"},
                                 {"IDBANK", "TDBANK"}, {"BATCHSTAT", "3"}, {"SRCEAPPL", "AP"},
                                 {"CODECURN", "CAD"}})
        Put(batch, f, t);
      Check(batch.Run(QM_OP_UPDATE), "batch");
      for (int i = 1; i <= kDocuments; ++i) {
        const std::string n = std::to_string(i);
        Check(payment.Run(QM_OP_INIT), "payment init");
        for (const auto& [f, t] : {std::pair<const char*, std::string>{"BTCHTYPE", "PY"},
                                   {"CNTBTCH", "1"}, {"CNTENTR", n}, {"IDRMIT", "C" + n},
                                   {"IDVEND", "1000"}, {"DOCNBR", "D" + n},
                                   {"DATERMIT", "2026-03-01"}, {"AMTRMIT", "12.5"}})
          Put(payment, f, t);
        Check(payment.Run(QM_OP_INSERT), "payment");
        Check(line.Run(QM_OP_INIT), "line init");
        for (const auto& [f, t] : {std::pair<const char*, std::string>{"BANK", "TDBANK"},
                                   {"SERIAL", n}, {"LINE", "1"}, {"SRCEAPP", "AP"},
                                   {"STATUS", "3"}, {"REFERENCE", "C" + n}, {"IDREMIT", "C" + n},
                                   {"PAYORID", "1000"}, {"SRCEDOCNUM", "D" + n},
                                   {"DATEREMIT", "2026-03-01"}, {"SRCEAMT", "12.5"},
                                   {"RATETYPE", "SP"}, {"SRCECURN", "CAD"}, {"RATE", "1"},
                                   {"TEXTPAYOR", "Vendor 1000"}})
          Put(line, f, t);
        Check(line.Run(QM_OP_INSERT), "line");
      }
      Check(on->on->database().Commit() == 0, "commit");
    }
    saved_.Save(path_);
    // One retrieval, untimed: the rows the plain inserts write.
    Check(Retrieve() == 0, "retrieval");
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open");
    for (const char* table : kTables) {
      Rows rows;
      sqlite3_stmt* st = nullptr;
      Check(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st,
                               nullptr) == SQLITE_OK,
            "select");
      const int columns = sqlite3_column_count(st);
      rows.insert = std::string("INSERT INTO ") + table + " VALUES (?";
      for (int c = 1; c < columns; ++c) rows.insert += ", ?";
      rows.insert += ")";
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        for (int c = 0; c < columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
        rows.rows.push_back(std::move(row));
      }
      sqlite3_finalize(st);
      kept_.push_back(std::move(rows));
    }
    sqlite3_close_v2(db);
    Check(kept_[1].rows.size() == kDocuments, "every payment retrieved");
  }
  ~Company() {
    for (Rows& r : kept_)
      for (auto& row : r.rows)
        for (sqlite3_value* v : row) sqlite3_value_free(v);
  }
  void Restore() const { saved_.Restore(path_); }
  host::Status Retrieve() const {
    auto on = SignOn(path_);
    View r;
    Check(on->client.Open("QM0063", &r), "QM0063");
    for (const auto& [f, t] : {std::pair{"SRCEAPP", "AP"}, {"BANKCODEFR", "TDBANK"},
                               {"BANKCODETO", "TDBANK"}, {"BTCHNBRFR", "1"}, {"BTCHNBRTO", "1"}})
      Put(r, f, t);
    return r.Run(QM_OP_PROCESS).status;
  }
  // The kept rows, inserted in one transaction.
  void InsertPlain() const {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK,
          "open");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (const Rows& r : kept_) {
      sqlite3_stmt* st = nullptr;
      Check(sqlite3_prepare_v2(db, r.insert.c_str(), -1, &st, nullptr) == SQLITE_OK, "prepare");
      for (const auto& row : r.rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
          sqlite3_bind_value(st, static_cast<int>(c + 1), row[c]);
        Check(sqlite3_step(st) == SQLITE_DONE, "insert");
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    sqlite3_close_v2(db);
  }

 private:
  host::testing::TempDir dir_{"qm-retrieval-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
  std::vector<Rows> kept_;
};


void BM_Retrieve(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    state.ResumeTiming();
    Check(company.Retrieve() == 0, "retrieval");
  }
}

void BM_PlainInserts(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  for (auto _ : state) {
    state.PauseTiming();
    company.Restore();
    state.ResumeTiming();
    company.InsertPlain();
  }
}

}  // namespace

int main(int argc, char** argv) {
  qm::bench::RegisterRounds("BM_Retrieve", BM_Retrieve, "BM_PlainInserts", BM_PlainInserts,
                            kRounds);
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"Retrieval: run / plain SQLite", "BM_Retrieve", "BM_PlainInserts", kRounds}});
}
