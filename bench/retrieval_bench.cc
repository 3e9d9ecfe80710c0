// Retrieving 5,000 payables payments through QM0063 (QM_BENCH_DOCUMENTS for
// another number) beside plain SQLite writing the rows the retrieval wrote,
// in the same run.
//
// Untimed: the sample company is made and set up, a posted payment batch of
// the payments is written with their Bank Services lines, and the file is
// kept; what one retrieval writes is recorded (recorded_writes.h: the batch,
// its entries and lines and their optional fields, in the run's order, with
// its commits). Each round starts from the kept file. Timed, in turn round
// by round (five rounds, or QM_BENCH_ROUNDS): retrieval, QM0063's Process
// over the batch (the session signed on and the view opened untimed, as the
// posting benchmark does); plain, the recorded rows written once each in the
// run's order at the company's durability, committing where the run
// committed.
//
// QM_BENCH_KEEP names a file that receives the company as the first timed
// retrieval left it.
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
#include "recorded_writes.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;

const int kDocuments = qm::bench::SizeFromEnvironment("QM_BENCH_DOCUMENTS", 5000);
const int kRounds = qm::bench::SizeFromEnvironment("QM_BENCH_ROUNDS", 5);

using qm::bench::Check;

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true, host::core::Date{20260302});
}

void Put(View& v, const char* field, const std::string& text) {
  Check(v.Put(field, text, false), field);
}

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
  }
  void Restore() const { saved_.Restore(path_); }
  // The company file as a run left it (its log folded in), copied to `to`.
  void KeepAs(const std::string& to) const {
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) == SQLITE_OK)
      sqlite3_exec(db, ("VACUUM INTO '" + to + "'").c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::unique_ptr<host::testing::SignedOn> SignOnRestored() const {
    Restore();
    return SignOn(path_);
  }

 private:
  host::testing::TempDir dir_{"qm-retrieval-bench"};
  std::string path_ = (dir_ / "company.db").string();
  qm::bench::SavedFile saved_;
};


// QM0063 on the session, with the payment batch's range put, ready for its
// Process.
void OpenRetrieval(host::testing::SignedOn& on, View* r) {
  Check(on.client.Open("QM0063", r), "QM0063");
  for (const auto& [f, t] : {std::pair{"SRCEAPP", "AP"}, {"BANKCODEFR", "TDBANK"},
                             {"BANKCODETO", "TDBANK"}, {"BTCHNBRFR", "1"}, {"BTCHNBRTO", "1"}})
    Put(*r, f, t);
}

// What the retrieval writes, recorded once.
const qm::bench::Recording& RetrievalWrites() {
  static std::unique_ptr<qm::bench::Recording> recording;
  if (recording == nullptr) {
    Company& company = qm::bench::TheCompany<Company>();
    recording = qm::bench::RecordWrites([&company] { return company.SignOnRestored(); },
                                        [](host::testing::SignedOn& on) {
                                          View r;
                                          OpenRetrieval(on, &r);
                                          Check(r.Run(QM_OP_PROCESS), "retrieval");
                                        });
    const int entries = recording->TableIndex("QMBTHD");
    Check(recording->writes.size() > static_cast<std::size_t>(entries) &&
              recording->writes[entries].added.size() == static_cast<std::size_t>(kDocuments),
          "every payment retrieved");
  }
  return *recording;
}

void BM_Retrieve(benchmark::State& state) {
  Company& company = qm::bench::TheCompany<Company>();
  RetrievalWrites();
  for (auto _ : state) {
    state.PauseTiming();
    auto on = company.SignOnRestored();
    View r;
    OpenRetrieval(*on, &r);
    // QM_BENCH_SQL_TALLY: the run's statements by kind, printed (the trace
    // slows the run: its time then means nothing).
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(on->on->database().handle());
    state.ResumeTiming();
    Check(r.Run(QM_OP_PROCESS), "retrieval");
    state.PauseTiming();
    if (tally) tally->Print(stderr, "retrieval", kDocuments);
    tally.reset();
    r.Close();
    on.reset();
    // QM_BENCH_KEEP: the file after the first timed retrieval, kept under
    // that name (to compare what two builds wrote).
    if (const char* keep = std::getenv("QM_BENCH_KEEP"); keep != nullptr && !fs::exists(keep))
      company.KeepAs(keep);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}

void BM_PlainSqlite(benchmark::State& state) {
  qm::bench::WritePlainRows(state, RetrievalWrites(), true, kDocuments);
  state.SetItemsProcessed(state.iterations() * kDocuments);
}

}  // namespace

int main(int argc, char** argv) {
  qm::bench::RegisterRounds("BM_Retrieve", BM_Retrieve, "BM_PlainSqlite", BM_PlainSqlite,
                            kRounds);
  return qm::bench::RunWithRatios(
      argc, argv, {{"Retrieval: run / plain SQLite", "BM_Retrieve", "BM_PlainSqlite", kRounds}});
}
