// The table restructure beside plain SQLite, in one run: ENTEREDBY (text 8)
// added behind ZQMTMUNIQ to a QMTRHD of 100,000 rows made without it. The
// store restructures the table in place (Restructure); plain SQLite makes
// the table of the new layout with its indexes, copies the rows into it,
// drops the old one and gives the new one its name, in one transaction.
// Both commit to disk (synchronous FULL). The layout is the sample
// company's QMTRHD less ENTEREDBY.
//
// At the end the run prints the store's time over plain SQLite's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/company.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/restructure.h"
#include "host/db/table.h"
#include "host/testing/company.h"
#include "cash_book_setup.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"
#include "stored_rows.h"

namespace {

using host::core::FieldType;
using host::db::TableDef;
using qm::bench::Check;

constexpr int kRows = 100000;
constexpr int kAddedSize = 8;

struct Layouts {
  TableDef full;  // the sample company's QMTRHD
  TableDef old;   // the same without ENTEREDBY
  std::vector<std::vector<std::uint8_t>> rows;  // kRows of the old layout
};

// The old layout: ENTEREDBY taken out and the bytes behind it moved down.
TableDef WithoutField(const TableDef& full, const std::string& name) {
  const int gone = full.FieldIndex(name);
  Check(gone >= 0, "ENTEREDBY in QMTRHD");
  const int at = full.fields[gone].offset, size = full.fields[gone].size;
  TableDef old = full;
  old.fields.erase(old.fields.begin() + gone);
  for (auto& f : old.fields)
    if (f.offset > at) f.offset -= size;
  old.record_length -= size;
  for (auto& key : old.keys)
    for (int& s : key.segments) {
      Check(s != gone, "ENTEREDBY in no key");
      if (s > gone) --s;
    }
  return old;
}

// Rows with a value in every field: row i writes i into numbers and as
// digits into texts, so any key of the layout stays unique.
std::vector<std::uint8_t> Row(const TableDef& def, int i) {
  std::vector<std::uint8_t> r(def.record_length, ' ');
  for (const auto& f : def.fields) {
    std::uint8_t* p = r.data() + f.offset;
    switch (f.type) {
      case FieldType::kText:
      case FieldType::kBytes: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%09d", i);
        std::memcpy(p, digits + std::max(0, 9 - f.size), std::min(9, f.size));
        break;
      }
      case FieldType::kDate:
        qm::bench::PutNumber(f, 20260101 + i % 28, p);
        break;
      case FieldType::kInt16:
      case FieldType::kBool:
        qm::bench::PutNumber(f, i & 1, p);
        break;
      default:
        qm::bench::PutNumber(f, i % 100000, p);
    }
  }
  return r;
}

const Layouts& Data() {
  static const Layouts data = [] {
    Layouts d;
    host::testing::TestCompany sample{MakeSampleCompany};
    std::unique_ptr<host::db::Database> db;
    Check(host::db::Database::Open(sample.path(), &db) == 0, "open the sample company");
    Check(db->DescribeTable("QMTRHD", &d.full) == 0, "QMTRHD's layout");
    d.old = WithoutField(d.full, "ENTEREDBY");
    for (int i = 0; i < kRows; ++i) d.rows.push_back(Row(d.old, i));
    return d;
  }();
  return data;
}

struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/qm-restructure-bench-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr, "temporary directory");
    path = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

void BM_StoreRestructure(benchmark::State& state) {
  const Layouts& d = Data();
  TempDir dir;
  const std::string path = dir.path + "/company.db";
  std::string error;
  Check(host::db::CreateCompany(path, &error) == 0, "create the company");
  {
    host::db::DatabaseOptions bulk;
    bulk.durable = false;
    std::unique_ptr<host::db::Database> db;
    Check(host::db::Database::Open(path, &db, nullptr, bulk) == 0, "open");
    Check(db->CreateTable(d.old) == 0, "create QMTRHD without ENTEREDBY");
    std::unique_ptr<host::db::Table> table;
    Check(db->OpenTable(d.old, &table) == 0, "open QMTRHD");
    Check(db->Begin() == 0, "begin");
    host::db::Cursor cursor(*table);
    for (const auto& r : d.rows) Check(cursor.Insert(r.data()) == 0, "insert");
    Check(db->Commit() == 0, "commit");
  }
  std::unique_ptr<host::db::Database> db;
  Check(host::db::Database::Open(path, &db) == 0, "open");
  const host::db::RestructureRequest request{
      "QMTRHD", {{"ENTEREDBY", kAddedSize, FieldType::kText, 0, "ZQMTMUNIQ", {}}}, {}};
  for (auto _ : state) Check(host::db::Restructure(*db, request) == 0, "restructure");
  TableDef now;
  Check(db->DescribeTable("QMTRHD", &now) == 0 && now.record_length == d.full.record_length,
        "QMTRHD restructured");
  state.SetItemsProcessed(kRows);
}

void BM_SqliteCopy(benchmark::State& state) {
  const Layouts& d = Data();
  qm::bench::PlainTable old(d.old, /*durable=*/false);
  old.Exec("BEGIN");
  old.InsertAll(d.rows);
  old.Exec("COMMIT");
  old.Exec("PRAGMA synchronous = FULL");
  // The new table's columns, each from its old column or, for ENTEREDBY,
  // eight zero bytes.
  std::string columns, sources;
  for (std::size_t i = 0; i < d.full.fields.size(); ++i) {
    const std::string& name = d.full.fields[i].name;
    columns += (i ? ", c" : "c") + std::to_string(i);
    sources += i ? ", " : "";
    sources += name == "ENTEREDBY" ? "zeroblob(8)" : "c" + std::to_string(d.old.FieldIndex(name));
  }
  for (auto _ : state) {
    old.Exec("BEGIN");
    qm::bench::PlainTable fresh(d.full, old.db(), "t2");
    old.Exec(("INSERT INTO t2 (" + columns + ") SELECT " + sources + " FROM t").c_str());
    old.Exec("DROP TABLE t");
    old.Exec("ALTER TABLE t2 RENAME TO t");
    old.Exec("COMMIT");
  }
  state.SetItemsProcessed(kRows);
}

BENCHMARK(BM_StoreRestructure)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteCopy)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Restructure: store / SQLite copy", "BM_StoreRestructure", "BM_SqliteCopy");
  benchmark::Shutdown();
  return 0;
}
