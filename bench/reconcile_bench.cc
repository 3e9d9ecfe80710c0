// Bank reconciliation (QM0094) command 1 over 50,000 transactions of one
// bank on the sample company: every row of the reference range reconciled,
// then un-reconciled again, each row through the transaction header's
// audited status change (an audit row per row) and the bank's balances
// moved once, in one transaction per command. Beside it, the table store's
// plain update of the same rows: a walk in key order rewriting
// RECONCILED and RECONAMNT there and back, one transaction per pass.
//
// Items per second are row changes (two per row and iteration); the
// reporter prints the view path's time over the store's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/core/decimal.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

// QM_BENCH_ROWS sets another count (to see how the cost grows).
const int kRows = std::getenv("QM_BENCH_ROWS") ? std::atoi(std::getenv("QM_BENCH_ROWS")) : 50000;

using qm::bench::Check;
using qm::bench::Put;

std::string Reference(int i) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "R%06d", i);
  return reference;
}

struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session;
  host::client::View reconciliation;  // closed before the sign-on ends

  Company() {
    // Each command commits once; it need not wait for the disk. The
    // commands need a progress meter.
    session = qm::bench::SignOnWithMeters(company.path(), false);
    host::client::Client& client = session->client;
    qm::bench::SetUpCashBook(client, {"PY", "VD", "AR", "AP"}, [](host::client::View& bank) {
      Put(bank, "999999997", "10");
      Put(bank, "DATEPDSTRT", "2026-03-01");
      Put(bank, "DATEPDEND", "2026-03-31");
      Check(bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok(), "bank period");
    });
    // The transactions, as posting writes them, not reconciled.
    host::client::View transactions;
    Check(client.Open("QM0018", &transactions).ok(), "open transactions");
    Put(transactions, "999999997", "10");
    Check(database().Begin() == 0, "begin");
    for (int i = 1; i <= kRows; ++i) {
      Check(transactions.Run(QM_OP_INIT).ok(), "transaction init");
      Put(transactions, "BANKCODE", "TDBANK");
      Put(transactions, "REFERENCE", Reference(i));
      Put(transactions, "UNIQUIFIER", std::to_string(i));
      Put(transactions, "DATE", "2026-03-10");
      Put(transactions, "PERIOD", "03");
      Put(transactions, "FISCYR", "2026");
      Put(transactions, "BANKAMOUNT", std::to_string(i % 1000 + 1) + ".00");
      Put(transactions, "POSTSEQ", "1");
      Put(transactions, "NEXTAUDCNT", "1");
      Check(transactions.Run(QM_OP_INSERT).ok(), "transaction insert");
    }
    Check(database().Commit() == 0, "commit");
    Check(client.Open("QM0094", &reconciliation).ok(), "open bank reconciliation");
    Put(reconciliation, "BANKCODE", "TDBANK");
    Put(reconciliation, "RECFLD", "0");
    Put(reconciliation, "FROMREF", Reference(1));
    Put(reconciliation, "TOREF", Reference(kRows));
  }

  host::db::Database& database() { return session->on->database(); }

  // Command 1 over the range: reconcile, or with `undo` un-reconcile.
  void Command(bool undo) {
    Put(reconciliation, "SWOPENRECD", undo ? "1" : "0");
    Put(reconciliation, "PROCESSCMD", "1");
    Check(reconciliation.Run(QM_OP_PROCESS).ok(), "command 1");
  }
};

// The store's plain update: every row of the table rewritten with status 1
// and its bank amount reconciled, or back to 0, in one transaction.
void StorePass(host::db::Database& db, host::db::Table& table, bool undo) {
  const host::db::TableDef& def = table.def();
  const auto& reconciled = def.fields[def.FieldIndex("RECONCILED")];
  const auto& reconamnt = def.fields[def.FieldIndex("RECONAMNT")];
  const auto& bankamount = def.fields[def.FieldIndex("BANKAMOUNT")];
  std::vector<std::uint8_t> record(def.record_length);
  Check(db.Begin() == 0, "begin");
  host::db::Cursor walk(table);
  int rows = 0;
  for (host::Status s = walk.First(0, 0, record.data()); s == 0;
       s = walk.Next(record.data())) {
    const std::int16_t status = undo ? 0 : 1;
    std::memcpy(record.data() + reconciled.offset, &status, sizeof status);
    if (undo)
      Check(host::core::PackedWriteUnscaled(0, reconamnt.size, record.data() + reconamnt.offset) == 0,
            "amount");
    else
      std::memcpy(record.data() + reconamnt.offset, record.data() + bankamount.offset,
                  reconamnt.size);
    Check(walk.Rewrite(record.data()) == 0, "rewrite");
    ++rows;
  }
  Check(rows == kRows && db.Commit() == 0, "store pass");
}

void BM_ReconcileThroughTheView(benchmark::State& state) {
  Company c;
  for (auto _ : state) {
    c.Command(false);
    c.Command(true);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

void BM_PlainStoreUpdate(benchmark::State& state) {
  Company c;
  std::unique_ptr<host::db::Table> table;
  Check(c.database().OpenTable("QMTRHD", &table) == 0, "open QMTRHD");
  for (auto _ : state) {
    StorePass(c.database(), *table, false);
    StorePass(c.database(), *table, true);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

BENCHMARK(BM_ReconcileThroughTheView)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainStoreUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv, {{"view / store", "BM_ReconcileThroughTheView", "BM_PlainStoreUpdate"}});
}
