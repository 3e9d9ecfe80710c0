// Bank adjustments (QM0059) over 1,000 transactions reconciled in error on
// the sample company: the load from the transaction headers (command 1),
// select all (command 3, after the rows were put back untimed) and the
// generation of the adjustment batch (command 5: a batch of 1,000 entries,
// each with its detail line, and every row marked, in one transaction).
//
// Each iteration starts from no rows and no batch; between the phases, not
// timed, every row is given a source code and an account (what the user
// types before generating). The counters give rows per second of each
// phase; items per second are rows through all three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "cash_book_setup.h"
#include "modules/sample/sample_company.h"

namespace {

constexpr int kRows = 1000;
// What a run writes: rows, the batch, entries, lines, payees, values.
constexpr const char* kWritten[] = {"QMADJ",  "QMBCTL",  "QMBTHD", "QMBTDT",
                                    "QMBTMS", "QMBTHDO", "QMBTDTO"};

using qm::bench::Check;
using qm::bench::Put;

struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session;
  host::client::View adjustments, rows;  // closed before the sign-on ends

  Company() {
    // Each phase commits once; it need not wait for the disk. The commands
    // need a progress meter.
    session = qm::bench::SignOnWithMeters(company.path(), false);
    host::client::Client& client = session->client;
    host::client::View transactions;
    // Payments, voids, and the ledgers' codes the options name; the bank's
    // current period.
    qm::bench::SetUpCashBook(client, {"PY", "VD", "AR", "AP"}, [](host::client::View& bank) {
      Put(bank, "999999997", "10");
      Put(bank, "DATEPDSTRT", "2026-03-01");
      Put(bank, "DATEPDEND", "2026-03-31");
      Check(bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok(), "bank period");
    });
    // The transactions, as posting writes them: reconciled in error, the
    // statement one more than the cash book.
    Check(client.Open("QM0018", &transactions).ok(), "open transactions");
    Put(transactions, "999999997", "10");
    Check(database().Begin() == 0, "begin");
    for (int i = 1; i <= kRows; ++i) {
      char reference[16];
      std::snprintf(reference, sizeof reference, "R%05d", i);
      Check(transactions.Run(QM_OP_INIT).ok(), "transaction init");
      Put(transactions, "BANKCODE", "TDBANK");
      Put(transactions, "REFERENCE", reference);
      Put(transactions, "UNIQUIFIER", std::to_string(i));
      Put(transactions, "DATE", "2026-03-10");
      Put(transactions, "PERIOD", "03");
      Put(transactions, "FISCYR", "2026");
      Put(transactions, "TEXTDESC", std::string("Charge ") + reference);
      Put(transactions, "RECONCILED", "2");
      Put(transactions, "BANKAMOUNT", std::to_string(i) + ".00");
      Put(transactions, "RECONAMNT", std::to_string(i + 1) + ".00");
      Put(transactions, "CLASSTYPE", "2");
      Put(transactions, "CLASSAXIS", "1");
      Put(transactions, "POSTSEQ", "1");
      Check(transactions.Run(QM_OP_INSERT).ok(), "transaction insert");
    }
    Check(database().Commit() == 0, "commit");
    Check(client.Open("QM0059", &adjustments).ok() && client.Open("QM0059", &rows).ok(),
          "open bank adjustments");
    Check(adjustments.Run(QM_OP_INIT).ok(), "init");
    Put(adjustments, "BANKCODE", "TDBANK");
  }

  host::db::Database& database() { return session->on->database(); }

  void Clear() {
    for (const char* name : kWritten) {
      std::unique_ptr<host::db::Table> table;
      Check(database().OpenTable(name, &table) == 0 && table->DeleteAll() == 0, "delete all");
    }
  }

  void Command(const char* command) {
    Put(adjustments, "PROCESSCMD", command);
    Check(adjustments.Run(QM_OP_PROCESS).ok(), command);
  }

  // What the user types before generating: a source code and an account.
  void Accounts() {
    Check(database().Begin() == 0, "begin");
    Check(rows.Browse("", true).ok(), "browse rows");
    while (rows.Run(QM_OP_FETCH).status == 0) {
      Put(rows, "SRCECODE", "PY");
      Put(rows, "ACCTID", "6100");
      Check(rows.Run(QM_OP_UPDATE).ok(), "row update");
    }
    Check(database().Commit() == 0, "commit");
  }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_LoadSelectGenerate(benchmark::State& state) {
  Company c;
  double load = 0, select = 0, generate = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.Clear();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    c.Command("1");
    load += Seconds(std::chrono::steady_clock::now() - t0);
    state.PauseTiming();
    c.Accounts();
    c.Command("4");
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    c.Command("3");
    select += Seconds(std::chrono::steady_clock::now() - t0);
    t0 = std::chrono::steady_clock::now();
    c.Command("5");
    generate += Seconds(std::chrono::steady_clock::now() - t0);
  }
  // Every row is in the one batch of the last iteration.
  std::string entries;
  host::client::View batch;
  Check(c.session->client.Open("QM0009", &batch).ok() && batch.Browse("", true).ok() &&
            batch.Run(QM_OP_FETCH).ok() && batch.Get("CNTENTRY", &entries).ok() &&
            entries == std::to_string(kRows),
        "the batch has every row");
  const double n = static_cast<double>(state.iterations()) * kRows;
  state.counters["load_rows_per_s"] = n / load;
  state.counters["select_rows_per_s"] = n / select;
  state.counters["generate_rows_per_s"] = n / generate;
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_LoadSelectGenerate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
