// The store's engines beside their plain client libraries: 10,000 rows
// written in one transaction, in the same order, with the same prepared
// statement and values bound the same way (QM_BENCH_ROWS changes the count).
// The engine's side pays for what makes the engines mean the same: on the
// server the company's write lock at BEGIN and a savepoint around each
// write, so a refused row fails alone.
//
// The PostgreSQL sides run on the server of QM_TEST_POSTGRES, or on a
// cluster of scripts/pg-cluster (QM_TEST_POSTGRES_CLUSTER), each in an empty
// database of its own; without either only the SQLite sides run:
//
//   scripts/pg-cluster start /tmp/qm-bench.pg
//   QM_TEST_POSTGRES_CLUSTER=/tmp/qm-bench.pg build/bin/engine_bench
//   scripts/pg-cluster stop /tmp/qm-bench.pg
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/db/sql_engine.h"
#include "host/db/scratch_database.h"
#include "ratio_reporter.h"

namespace {

namespace engine = host::db::engine;

constexpr int kRounds = 5;

int Rows() {
  const char* n = std::getenv("QM_BENCH_ROWS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}

// One row: a 16-byte key, two integers and a 60-byte text, as an entry's
// key, numbers, amount and description are stored.
struct Row {
  std::string key, text;
  std::int64_t number, amount;
};

std::vector<Row> MakeRows() {
  std::vector<Row> rows;
  for (int i = 0; i < Rows(); ++i) {
    char key[17];
    std::snprintf(key, sizeof key, "ENTRY%011d", i);
    std::string text = "Entry " + std::to_string(i) + " of the benchmark's batch";
    text.resize(60, ' ');
    rows.push_back({key, text, i + 1, (i % 977) * 12345 - 6000000});
  }
  return rows;
}

const std::vector<Row>& TheRows() {
  static const std::vector<Row> rows = MakeRows();
  return rows;
}

[[noreturn]] void Stop(const std::string& what) {
  std::fprintf(stderr, "engine_bench: %s\n", what.c_str());
  std::exit(1);
}

// An empty table t on `company` (made through the engine, so both sides
// write the same columns).
void MakeTable(const std::string& company) {
  std::unique_ptr<engine::Connection> c;
  std::string error;
  engine::Options options;
  options.create = true;
  if (engine::Connection::Open(company, options, &c, &error) != engine::kOk) Stop(error);
  const auto& d = c->dialect();
  const std::string sql = std::string("DROP TABLE IF EXISTS t; CREATE TABLE t (") + d.row_id +
                          ", k " + d.blob + " NOT NULL, n " + d.integer + " NOT NULL, a " +
                          d.integer + " NOT NULL, x " + d.blob + " NOT NULL)" + d.table_suffix +
                          "; CREATE UNIQUE INDEX t_k ON t (k)";
  if (c->Execute(sql) != engine::kOk) Stop(c->ErrorMessage());
}

constexpr const char* kInsert = "INSERT INTO t (k, n, a, x) VALUES (?, ?, ?, ?)";

void Check(engine::Result r, engine::Connection& c) {
  if (r != engine::kOk && r != engine::kDone) Stop(c.ErrorMessage());
}

// The engine's side.
void WriteThroughEngine(benchmark::State& state, const std::string& company) {
  MakeTable(company);
  std::unique_ptr<engine::Connection> c;
  std::string error;
  if (engine::Connection::Open(company, {}, &c, &error) != engine::kOk) Stop(error);
  const std::vector<Row>& rows = TheRows();
  for (auto _ : state) {
    Check(c->BeginWrite(), *c);
    std::unique_ptr<engine::Statement> st;
    Check(c->Prepare(kInsert, &st), *c);
    for (const Row& row : rows) {
      st->BindBlob(1, row.key.data(), row.key.size());
      st->BindInt64(2, row.number);
      st->BindInt64(3, row.amount);
      st->BindBlob(4, row.text.data(), row.text.size());
      Check(st->Step(), *c);
      st->Reset();
    }
    st.reset();
    Check(c->Commit(), *c);
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

// Plain libpq: the same statement prepared once, the integers in text form
// and the byte strings in binary, as the engine binds them.
void WriteThroughLibpq(benchmark::State& state, const std::string& uri) {
  MakeTable(uri);
  PGconn* pg = PQconnectdb(uri.c_str());
  if (PQstatus(pg) != CONNECTION_OK) Stop(PQerrorMessage(pg));
  auto exec = [&](const char* sql) {
    PGresult* r = PQexec(pg, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Stop(PQerrorMessage(pg));
    PQclear(r);
  };
  const Oid types[] = {17, 20, 20, 17};
  PGresult* prepared = PQprepare(pg, "insert", "INSERT INTO t (k, n, a, x) VALUES ($1, $2, $3, $4)",
                                 4, types);
  if (PQresultStatus(prepared) != PGRES_COMMAND_OK) Stop(PQerrorMessage(pg));
  PQclear(prepared);
  const std::vector<Row>& rows = TheRows();
  for (auto _ : state) {
    exec("BEGIN");
    for (const Row& row : rows) {
      const std::string n = std::to_string(row.number), a = std::to_string(row.amount);
      const char* values[] = {row.key.data(), n.c_str(), a.c_str(), row.text.data()};
      const int lengths[] = {static_cast<int>(row.key.size()), 0, 0,
                             static_cast<int>(row.text.size())};
      const int formats[] = {1, 0, 0, 1};
      PGresult* r = PQexecPrepared(pg, "insert", 4, values, lengths, formats, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) Stop(PQerrorMessage(pg));
      PQclear(r);
    }
    exec("COMMIT");
  }
  PQfinish(pg);
  state.counters["rows"] = static_cast<double>(rows.size());
}

// Plain SQLite on a file opened as the engine opens it (WAL, synchronous
// FULL).
void WriteThroughSqlite(benchmark::State& state, const std::string& path) {
  MakeTable(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    Stop(sqlite3_errmsg(db));
  auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Stop(sqlite3_errmsg(db));
  };
  exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr) != SQLITE_OK) Stop(sqlite3_errmsg(db));
  const std::vector<Row>& rows = TheRows();
  for (auto _ : state) {
    exec("BEGIN IMMEDIATE");
    for (const Row& row : rows) {
      sqlite3_bind_blob(st, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, row.number);
      sqlite3_bind_int64(st, 3, row.amount);
      sqlite3_bind_blob(st, 4, row.text.data(), static_cast<int>(row.text.size()), SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_DONE) Stop(sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
    exec("COMMIT");
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  state.counters["rows"] = static_cast<double>(rows.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm-engine-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "engine.db").string();
  qm::bench::RegisterRounds(
      "BM_EngineSqlite", [&](benchmark::State& s) { WriteThroughEngine(s, file); },
      "BM_PlainSqlite", [&](benchmark::State& s) { WriteThroughSqlite(s, file); }, kRounds);

  std::unique_ptr<host::db::ScratchDatabases> scratch;
  std::string uri;
  if (!host::db::TestServerUri().empty()) {
    scratch = std::make_unique<host::db::ScratchDatabases>();
    uri = scratch->NewDatabase();
    qm::bench::RegisterRounds(
        "BM_EnginePostgres", [&](benchmark::State& s) { WriteThroughEngine(s, uri); },
        "BM_PlainLibpq", [&](benchmark::State& s) { WriteThroughLibpq(s, uri); }, kRounds);
  }

  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRoundRatio("SQLite: engine time / plain SQLite time", "BM_EngineSqlite",
                           "BM_PlainSqlite", kRounds);
  if (!uri.empty())
    reporter.PrintRoundRatio("PostgreSQL: engine time / plain libpq time", "BM_EnginePostgres",
                             "BM_PlainLibpq", kRounds);
  scratch.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
