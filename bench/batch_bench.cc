// A batch of 1,000 entries created through the batch views, beside the
// table store inserting the very rows those views wrote, each side in one
// transaction, on the sample company with its cash book bank and options.
//
// Through the views: the batch control numbers and inserts the batch; each
// entry is initialised by the entry header composed with the batch (its
// entry number, date, period and reference), its payee row is written
// through the payee view, and its insert adds the setup's default optional
// fields, rolls the entry count into the batch and moves the batch totals
// (the batch row is written after every entry). The amounts and detail
// count are put without verification, as the detail lines would roll them
// up. The store alone inserts the same batch, entry, payee and
// optional-field rows.
//
// At the end the run prints entries per second of each side and the ratio.
//
// BM_LineInserts and BM_TaxRecalculation: 200 detail lines inserted into
// one entry of a bank that tracks tax, with a tax group of five
// authorities (each line's tax calculated as its amount is put), and then
// the tax of all 200 lines recalculated at once (the detail view's command
// 1, as a new tax group or class type asks). The run prints the ratio of
// the recalculation's time to the inserts'.
//
// BM_DuplicateSearch/N: 1,000 entries whose references are checked (the
// options' duplicate search on: warnings only) over N transaction headers of
// the bank (a stand-in view for them), one in ten references found there.
// The search reads the key range of bank and reference only, so entries per
// second stay the same whatever N. The counters give the records the store
// read during each put of a reference (its search of transactions, entries
// and history): on average and at most, which must not grow with N.
//
// BM_AutoApply: a receipt line attached to the receipt allocation view
// (QM0047) of a customer with 10,000 open documents (and the two of the
// sample), each document fetched and applied automatically (SWAPPLY 1), its
// sub-detail inserted. Counters: the documents applied, and the records the
// store read per document applied (the open documents the partner walks,
// the scan of other entries' applications, the line's own sub-detail).
// BM_PlainOpenDocuments reads the same open documents of the customer from a
// plain SQLite table with the ledger's indexes; the run prints the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "stored_rows.h"
#include "modules/sample/sample_company.h"

namespace {

constexpr int kEntries = 1000;
// The tables a batch of entries writes: batch, entries, payees, values.
constexpr const char* kTables[] = {"QMBCTL", "QMBTHD", "QMBTMS", "QMBTHDO"};

using qm::bench::Check;
using qm::bench::Put;

// The sample company with the cash book bank TDBANK and the options.
struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session;
  host::client::View batch, entry, values, payee;  // closed before the sign-on ends

  Company() {
    // Each run commits once; it need not wait for the disk.
    session = company.SignOn(std::string(host::services::kAdminUser), false);
    host::client::Client& client = session->client;
    // Voids, and the ledgers' codes the options name.
    qm::bench::SetUpCashBook(client, {"VD", "AR", "AP"});
    Check(client.Open("QM0009", &batch).ok() && client.Open("QM0010", &entry).ok() &&
              client.Open("QM0404", &values).ok() && client.Open("QM0014", &payee).ok(),
          "open batch views");
    Compose();
  }

  host::db::Database& database() { return session->on->database(); }

  // Batch control, entry header, its payee and optional-field values.
  void Compose() {
    const QmViewHandle none{0, 0};
    const QmViewHandle to_batch[] = {entry.handle()};
    const QmViewHandle to_entry[] = {batch.handle(), none, payee.handle(), values.handle()};
    const QmViewHandle to_parent[] = {entry.handle()};
    Check(batch.Compose(to_batch).ok() && entry.Compose(to_entry).ok() &&
              values.Compose(to_parent).ok() && payee.Compose(to_parent).ok(),
          "compose");
  }

  // Duplicate references warned (options SWCHKDUP 1), and `count`
  // transactions of TDBANK with right-aligned references "T000000" on.
  void TransactionsAndSearch(int count) {
    host::client::Client& client = session->client;
    host::client::View options, transactions;
    Check(client.Open("QM0001", &options).ok() && options.Run(QM_OP_READ).ok(), "options");
    Put(options, "SWCHKDUP", "1");
    Check(options.Run(QM_OP_UPDATE).ok() && options.Run(QM_OP_POST).ok(), "options update");
    Check(client.Create("QM0018").ok(), "create transactions");
    Check(client.Open("QM0018", &transactions).ok(), "open transactions");
    Check(database().Begin() == 0, "begin");
    for (int i = 0; i < count; ++i) {
      Check(transactions.Run(QM_OP_INIT).ok(), "transaction init");
      Put(transactions, "BANKCODE", "TDBANK");
      Put(transactions, "REFERENCE", std::string(5, ' ') + Reference('T', i));
      Put(transactions, "UNIQUIFIER", std::to_string(i + 1));
      Check(transactions.Run(QM_OP_INSERT).ok(), "transaction insert");
    }
    Check(database().Commit() == 0, "commit");
    // The entry header reads the options at its Open.
    entry.Close();
    Check(client.Open("QM0010", &entry).ok(), "open entry header");
    Compose();
  }

  static std::string Reference(char letter, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%06d", letter, n);
    return text;
  }

  // The records the store read during the puts of references.
  struct SearchRows {
    std::int64_t searches = 0, rows = 0, most = 0;
  };

  // A batch of entries whose references are checked as they are put.
  void CheckedBatch(int transactions, SearchRows* examined) {
    Put(batch, "BATCHID", "000000");
    Check(batch.Run(QM_OP_INIT).ok(), "batch init");
    for (int i = 0; i < kEntries; ++i) {
      Check(entry.Run(QM_OP_INIT).ok(), "entry init");
      const bool known = i % 10 == 0;
      const std::int64_t before = database().rows_read();
      Put(entry, "REFERENCE",
          known ? Reference('T', (i * 7919) % transactions) : Reference('R', i));
      const std::int64_t rows = database().rows_read() - before;
      ++examined->searches;
      examined->rows += rows;
      examined->most = std::max(examined->most, rows);
      Put(entry, "NODETAILS", "1", false);
      Put(entry, "TOTAMOUNT", "-40.5");
      Check(entry.Run(QM_OP_INSERT).ok(), "entry insert");
    }
  }

  void DeleteAll() {
    for (const char* name : kTables) {
      std::unique_ptr<host::db::Table> table;
      Check(database().OpenTable(name, &table) == 0 && table->DeleteAll() == 0, "delete all");
    }
  }

  // A new batch and its `entries` entries, receipts and payments in turn.
  void BatchThroughViews(int entries = kEntries) {
    Put(batch, "BATCHID", "000000");
    Check(batch.Run(QM_OP_INIT).ok(), "batch init");
    for (int i = 0; i < entries; ++i) {
      Check(entry.Run(QM_OP_INIT).ok(), "entry init");
      Put(entry, "MISCCODE", "1000", false);
      Put(entry, "NODETAILS", "1", false);
      Put(entry, "TOTAMOUNT", i % 2 == 0 ? "125.25" : "-40.5", false);
      Check(payee.Run(QM_OP_INIT).ok(), "payee init");
      Put(payee, "NAME", "Acme Supplies");
      Check(payee.Run(QM_OP_INSERT).ok(), "payee insert");
      Check(entry.Run(QM_OP_INSERT).ok(), "entry insert");
    }
  }
};

constexpr int kLines = 200;

// Five authorities for purchases, each taxing item class 1 at its rate and
// allowing tax included, in the tax group FIVE, which TDBANK tracks; the
// source code PY for the lines.
void FiveAuthorities(Company& c) {
  host::client::Client& client = c.session->client;
  host::client::View authorities, classes, rates, groups, source, bank;
  Check(client.Open("TX0002", &authorities).ok() && client.Open("TX0001", &classes).ok() &&
            client.Open("TX0004", &rates).ok() && client.Open("TX0003", &groups).ok(),
        "open tax views");
  const char* kNew[] = {"HST", "QST", "MUN"};
  const char* kRates[] = {"13", "9.975", "1.5"};
  for (int i = 0; i < 3; ++i) {
    Check(authorities.Run(QM_OP_INIT).ok(), "authority init");
    Put(authorities, "AUTHORITY", kNew[i]);
    Put(authorities, "DESC", kNew[i]);
    Put(authorities, "SRCECURN", "CAD");
    Put(authorities, "INCLUDABLE", "1");
    Put(authorities, "LIABILITY", "2310");
    Check(authorities.Run(QM_OP_INSERT).ok(), "authority insert");
    for (const char* axis : {"1", "2"}) {
      Check(classes.Run(QM_OP_INIT).ok(), "class init");
      Put(classes, "AUTHORITY", kNew[i]);
      Put(classes, "CLASSTYPE", "2");
      Put(classes, "CLASSAXIS", axis);
      Put(classes, "CLASS", "1");
      Check(classes.Run(QM_OP_INSERT).ok(), "class insert");
    }
    Check(rates.Run(QM_OP_INIT).ok(), "rate init");
    Put(rates, "AUTHORITY", kNew[i]);
    Put(rates, "TTYPE", "2");
    Put(rates, "BUYERCLASS", "1");
    Put(rates, "ITEMRATE1", kRates[i]);
    Check(rates.Run(QM_OP_INSERT).ok(), "rate insert");
  }
  Check(groups.Run(QM_OP_INIT).ok(), "group init");
  Put(groups, "GROUPID", "FIVE");
  Put(groups, "TTYPE", "2");
  Put(groups, "SRCECURN", "CAD");
  Put(groups, "RATETYPE", "SP");
  const char* kAll[] = {"GST", "PST", "HST", "QST", "MUN"};
  for (int i = 0; i < 5; ++i) Put(groups, ("AUTHORITY" + std::to_string(i + 1)).c_str(), kAll[i]);
  Check(groups.Run(QM_OP_INSERT).ok(), "group insert");
  Check(client.Open("QM0004", &source).ok() && source.Run(QM_OP_INIT).ok(), "source code");
  Put(source, "SRCECODE", "PY");
  Check(source.Run(QM_OP_INSERT).ok() && source.Run(QM_OP_POST).ok(), "source code insert");
  Check(client.Open("QM0003", &bank).ok(), "open bank");
  Put(bank, "BANKCODE", "TDBANK");
  Check(bank.Run(QM_OP_READ).ok(), "bank read");
  Put(bank, "SWTAXTRACK", "1");
  Put(bank, "TAXGROUP", "FIVE");
  Check(bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok(), "bank update");
}

// One entry of kLines detail lines in a new batch, composed as the entry
// screen composes them (no optional values under the lines).
struct Lines {
  Company c;
  host::client::View lines;

  Lines() {
    FiveAuthorities(c);
    Check(c.session->client.Open("QM0011", &lines).ok(), "open lines");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_entry[] = {c.batch.handle(), lines.handle(), c.payee.handle(),
                                     c.values.handle()};
    const QmViewHandle to_lines[] = {c.entry.handle(), none, none, none};
    Check(c.entry.Compose(to_entry).ok() && lines.Compose(to_lines).ok(), "compose lines");
  }

  void Clear() {
    for (const char* name : {"QMBCTL", "QMBTHD", "QMBTDT", "QMBTHDO"}) {
      std::unique_ptr<host::db::Table> table;
      Check(c.database().OpenTable(name, &table) == 0 && table->DeleteAll() == 0, "delete all");
    }
  }

  void Entry() {
    Put(c.batch, "BATCHID", "000000");
    Check(c.batch.Run(QM_OP_INIT).ok() && c.entry.Run(QM_OP_INIT).ok(), "entry init");
    std::string authority;
    Check(c.entry.Get("TAXAUTH5", &authority).ok() && authority == "MUN", "five authorities");
    for (int i = 0; i < kLines; ++i) {
      Check(lines.Run(QM_OP_INIT).ok(), "line init");
      Put(lines, "SRCECODE", "PY");
      Put(lines, "ACCTID", "5000");
      Put(lines, "DTLAMOUNT", std::to_string(10 + i) + ".25");
      Check(lines.Run(QM_OP_INSERT).ok(), "line insert");
    }
    Check(c.entry.Run(QM_OP_INSERT).ok() && lines.Run(QM_OP_POST).ok(), "entry insert");
  }
};

void BM_LineInserts(benchmark::State& state) {
  Lines l;
  qm::bench::EachInOneTransaction(
      state, l.c.database(), [&l] { l.Clear(); }, [&l] { l.Entry(); });
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_TaxRecalculation(benchmark::State& state) {
  Lines l;
  l.Entry();
  std::string tax;
  Check(l.c.entry.Get("TOTTAX", &tax).ok(), "entry tax");
  for (auto _ : state) {
    Check(l.c.database().Begin() == 0, "begin");
    Put(l.lines, "PROCESSCMD", "1");
    Check(l.lines.Run(QM_OP_PROCESS).ok(), "recalculation");
    Check(l.c.entry.Run(QM_OP_UPDATE).ok() && l.lines.Run(QM_OP_POST).ok(), "entry update");
    Check(l.c.database().Commit() == 0, "commit");
  }
  // Every line's tax was calculated again, to the same total.
  std::string again, count;
  Check(l.c.entry.Get("TOTTAX", &again).ok() && again == tax && tax != "0.000", "same tax");
  Check(l.c.entry.Get("NODETAILS", &count).ok() && count == std::to_string(kLines), "lines");
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_BatchThroughViews(benchmark::State& state) {
  Company c;
  qm::bench::EachInOneTransaction(
      state, c.database(), [&c] { c.DeleteAll(); }, [&c] { c.BatchThroughViews(); });
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Entries saved one by one as a clerk saves them, outside any caller's
// transaction: each save in its own savepoint, asking the stored batch row
// for its status and next entry number and testing the batch lock.
constexpr int kClerkEntries = 100;
void BM_EntriesSavedOneByOne(benchmark::State& state) {
  Company c;
  for (auto _ : state) {
    state.PauseTiming();
    c.DeleteAll();
    state.ResumeTiming();
    c.BatchThroughViews(kClerkEntries);
  }
  state.SetItemsProcessed(state.iterations() * kClerkEntries);
}

// The rows the views wrote, inserted again by the store alone.
void BM_StoreInsert(benchmark::State& state) {
  Company c;
  host::db::Database& db = c.database();
  Check(db.Begin() == 0, "begin");
  c.BatchThroughViews();
  Check(db.Commit() == 0, "commit");
  std::vector<qm::bench::StoredRows> all(std::size(kTables));
  for (std::size_t i = 0; i < all.size(); ++i) Check(all[i].Read(db, kTables[i]), "open table");
  Check(all[1].records.size() == static_cast<std::size_t>(kEntries), "entries written");
  qm::bench::EachInOneTransaction(
      state, db,
      [&all] {
        for (auto& rows : all) Check(rows.table->DeleteAll() == 0, "delete all");
      },
      [&all] {
        for (auto& rows : all) Check(rows.InsertAll() == 0, "insert");
      });
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_DuplicateSearch(benchmark::State& state) {
  Company c;
  const int transactions = static_cast<int>(state.range(0));
  c.TransactionsAndSearch(transactions);
  Company::SearchRows examined;
  qm::bench::EachInOneTransaction(
      state, c.database(), [&c] { c.DeleteAll(); },
      [&c, transactions, &examined] { c.CheckedBatch(transactions, &examined); });
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["rows_per_search"] =
      static_cast<double>(examined.rows) / static_cast<double>(examined.searches);
  state.counters["most_rows_per_search"] = static_cast<double>(examined.most);
}

constexpr int kOpenDocuments = 10000;
constexpr const char* kCustomer = "1100";

// The sample company with kOpenDocuments more open documents of kCustomer,
// and a receipt entry of that customer whose allocation line is attached to
// the receipt allocation view.
struct Receipts {
  Company c;
  host::client::View lines, applied, allocation;

  Receipts() {
    host::client::Client& client = c.session->client;
    host::client::View documents;
    Check(client.Open("AR0037", &documents).ok(), "open A/R documents");
    Check(c.database().Begin() == 0, "begin");
    for (int i = 0; i < kOpenDocuments; ++i) {
      Check(documents.Run(QM_OP_INIT).ok(), "document init");
      Put(documents, "IDCUST", kCustomer);
      Put(documents, "IDINVC", Company::Reference('B', i));
      Put(documents, "TXTTRXTYPE", "1");
      Put(documents, "AMTDUETC", "100");
      Put(documents, "AMTPYMRMTC", "100");
      Check(documents.Run(QM_OP_INSERT).ok(), "document insert");
    }
    Check(c.database().Commit() == 0, "commit");
    Check(client.Open("QM0011", &lines).ok() && client.Open("QM0012", &applied).ok() &&
              client.Open("QM0047", &allocation).ok(),
          "open allocation views");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_entry[] = {c.batch.handle(), lines.handle(), c.payee.handle(),
                                     c.values.handle()};
    const QmViewHandle to_lines[] = {c.entry.handle(), applied.handle(), none, none};
    const QmViewHandle to_line[] = {lines.handle(), none, none};
    Check(c.entry.Compose(to_entry).ok() && lines.Compose(to_lines).ok() &&
              applied.Compose(to_line).ok(),
          "compose lines");
  }

  // A new receipt entry whose line can take every document, and the
  // allocation view attached to it.
  void Entry() {
    Check(applied.Run(QM_OP_CANCEL).ok() && lines.Run(QM_OP_CANCEL).ok(), "cancel");
    Put(c.batch, "BATCHID", "000000");
    Check(c.batch.Run(QM_OP_INIT).ok() && c.entry.Run(QM_OP_INIT).ok(), "entry init");
    Put(c.entry, "ENTRYTYPE", "2");
    Put(c.entry, "MISCCODE", kCustomer, false);
    Check(lines.Run(QM_OP_INIT).ok(), "line init");
    Put(lines, "DTLAMOUNT", "2000000");
    const auto pair = [&](const char* library, const char* instance, const host::client::View& v) {
      Put(allocation, library, std::to_string(v.handle().library));
      Put(allocation, instance, std::to_string(v.handle().instance));
    };
    pair("QMBTHDRVH", "QMBTHDVW", c.entry);
    pair("QMBTDTRVH", "QMBTDTVW", lines);
    pair("QMBTSDRVH", "QMBTSDVW", applied);
    Check(allocation.Run(QM_OP_PROCESS).ok(), "attach");
  }

  // Every open document of the customer fetched and applied automatically:
  // the documents applied.
  int ApplyAll() {
    Check(allocation.Browse(std::string("IDCUST = \"") + kCustomer + "\"", true).ok(), "browse");
    int applied_documents = 0;
    while (allocation.Run(QM_OP_FETCH).status == 0) {
      Put(allocation, "SWAPPLY", "1");
      std::string amount;
      Check(allocation.Get("APPLAMOUNT", &amount).ok(), "applied amount");
      if (amount != "0.000" && amount != "0") ++applied_documents;
    }
    return applied_documents;
  }
};

void BM_AutoApply(benchmark::State& state) {
  Receipts r;
  std::int64_t rows = 0, documents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    r.Entry();
    state.ResumeTiming();
    const std::int64_t before = r.c.database().rows_read();
    documents += r.ApplyAll();
    rows += r.c.database().rows_read() - before;
  }
  Check(documents == state.iterations() * (kOpenDocuments + 2), "every document applied");
  state.SetItemsProcessed(documents);
  state.counters["documents_applied"] =
      static_cast<double>(documents) / static_cast<double>(state.iterations());
  state.counters["rows_per_document"] = static_cast<double>(rows) / static_cast<double>(documents);
}

// The same open documents read from a plain SQLite table with the ledger
// view's indexes, through its index on the unpaid switch and the customer.
void BM_PlainOpenDocuments(benchmark::State& state) {
  Receipts r;
  qm::bench::StoredRows rows;
  Check(rows.Read(r.c.database(), "AROBS"), "read open documents");
  const host::db::TableDef& def = rows.table->def();
  qm::bench::PlainTable plain(def, false);
  plain.Exec("BEGIN");
  plain.InsertAll(rows.records);
  plain.Exec("COMMIT");
  int paid = -1, customer = -1;
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    if (def.fields[i].name == "SWPAID") paid = static_cast<int>(i);
    if (def.fields[i].name == "IDCUST") customer = static_cast<int>(i);
  }
  Check(paid >= 0 && customer >= 0, "columns");
  const std::string sql = "SELECT * FROM t WHERE c" + std::to_string(paid) + " = 0 AND c" +
                          std::to_string(customer) + " = ? ORDER BY c" + std::to_string(paid) +
                          ", c" + std::to_string(customer);
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(plain.db(), sql.c_str(), -1, &select, nullptr) == SQLITE_OK, "prepare");
  std::string padded(12, ' ');
  padded.replace(0, std::strlen(kCustomer), kCustomer);
  std::int64_t read = 0;
  for (auto _ : state) {
    sqlite3_bind_blob(select, 1, padded.data(), 12, SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int col = 0; col < sqlite3_column_count(select); ++col)
        benchmark::DoNotOptimize(sqlite3_column_blob(select, col));
      ++read;
    }
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  Check(read == state.iterations() * (kOpenDocuments + 2), "every document read");
  state.SetItemsProcessed(read);
}

BENCHMARK(BM_AutoApply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainOpenDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchThroughViews)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EntriesSavedOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DuplicateSearch)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LineInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TaxRecalculation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The transaction headers' stand-in serves QM0018 in this process.
  const host::testing::TempDir dir("qm-batch-bench");
  const std::string registry = (dir / "doubles.registry").string();
  if (FILE* f = std::fopen(registry.c_str(), "w")) {
    std::fprintf(f, "QM0018 QM QMSTTRHD %s\n", QM_TRANSACTIONS_DOUBLE);
    std::fclose(f);
  }
  ::setenv("QM_VIEW_REGISTRY", registry.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Batch: view time / store time", "BM_BatchThroughViews",
                      "BM_StoreInsert");
  reporter.PrintRatio("Lines: tax recalculation / inserts", "BM_TaxRecalculation",
                      "BM_LineInserts");
  reporter.PrintRatio("Allocation: apply / plain SQLite read", "BM_AutoApply",
                      "BM_PlainOpenDocuments");
  benchmark::Shutdown();
  return 0;
}
