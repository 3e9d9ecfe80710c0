// `qm company create --sample` beside plain SQLite replaying what it made,
// in one run.
//
// BM_SampleCreate runs the qm program as a user does, making the sample
// company at a new path each time (the path's leftovers removed outside the
// timing). BM_SqliteReplay replays that company into a new plain SQLite
// file: untimed, the schema and every row of a company the program made are
// read once; timed, every table and index is created and every row
// inserted through prepared statements in one transaction, in WAL with
// synchronous OFF (the sample loader's commits do not wait for the disk
// either), then the connection is closed and the file synced once, as the
// loader syncs its finished file.
//
// Both report wall time; the counter cpu_ms is the CPU time of the work (the
// child's user and system time for qm, the process's for the replay). At
// the end the run prints both ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host/testing/temp_dir.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "sample_bench: %s failed\n", what);
    std::abort();
  }
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

struct Cost {
  double wall = 0;  // seconds
  double cpu = 0;
};

// `qm company create PATH --sample`, its output discarded: its wall time and
// the child's CPU time.
Cost CreateSample(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execl(QM_PROGRAM, QM_PROGRAM, "company", "create", path.c_str(), "--sample",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  Check(::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "qm company create --sample");
  Cost c;
  c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return c;
}

// A table or index statement of the company's schema, and a table's rows.
struct Value {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string bytes;
};
struct TableRows {
  std::string insert;  // INSERT INTO "name" VALUES (?, ...)
  int columns = 0;
  std::vector<Value> values;  // row after row
};
struct Schema {
  std::vector<std::string> statements;  // in the company's order
  std::vector<TableRows> tables;
  std::size_t rows = 0;
};

std::string QuoteName(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "prepare");
  return stmt;
}

// Everything of the company file at `path`, read through plain SQLite. The
// names come from the file's own schema, quoted as names.
Schema ReadCompany(const std::string& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "open the company");
  Schema schema;
  sqlite3_stmt* master = Prepare(
      db, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE "
          "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
  std::vector<std::string> tables;
  while (sqlite3_step(master) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(master, 0));
    schema.statements.push_back(reinterpret_cast<const char*>(sqlite3_column_text(master, 2)));
    if (type == "table") tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(master, 1)));
  }
  sqlite3_finalize(master);
  for (const std::string& name : tables) {
    sqlite3_stmt* select = Prepare(db, "SELECT * FROM " + QuoteName(name));
    TableRows t;
    t.columns = sqlite3_column_count(select);
    t.insert = "INSERT INTO " + QuoteName(name) + " VALUES (";
    for (int i = 0; i < t.columns; ++i) t.insert += i ? ", ?" : "?";
    t.insert += ")";
    while (sqlite3_step(select) == SQLITE_ROW) {
      ++schema.rows;
      for (int i = 0; i < t.columns; ++i) {
        Value v;
        v.type = sqlite3_column_type(select, i);
        if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(select, i);
        if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(select, i);
        if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
          const void* p = sqlite3_column_blob(select, i);
          v.bytes.assign(static_cast<const char*>(p), sqlite3_column_bytes(select, i));
        }
        t.values.push_back(std::move(v));
      }
    }
    sqlite3_finalize(select);
    schema.tables.push_back(std::move(t));
  }
  sqlite3_close(db);
  return schema;
}

// The schema and rows written into a new file at `path`, then synced.
void Replay(const Schema& schema, const std::string& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open the replay");
  Check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN IMMEDIATE",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "begin");
  for (const std::string& sql : schema.statements)
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema");
  for (const TableRows& t : schema.tables) {
    sqlite3_stmt* insert = Prepare(db, t.insert);
    for (std::size_t at = 0; at < t.values.size(); at += t.columns) {
      for (int i = 0; i < t.columns; ++i) {
        const Value& v = t.values[at + i];
        if (v.type == SQLITE_INTEGER) sqlite3_bind_int64(insert, i + 1, v.integer);
        if (v.type == SQLITE_FLOAT) sqlite3_bind_double(insert, i + 1, v.real);
        if (v.type == SQLITE_TEXT)
          sqlite3_bind_text(insert, i + 1, v.bytes.data(), static_cast<int>(v.bytes.size()),
                            SQLITE_STATIC);
        if (v.type == SQLITE_BLOB)
          sqlite3_bind_blob(insert, i + 1, v.bytes.data(), static_cast<int>(v.bytes.size()),
                            SQLITE_STATIC);
        if (v.type == SQLITE_NULL) sqlite3_bind_null(insert, i + 1);
      }
      Check(sqlite3_step(insert) == SQLITE_DONE, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
  Check(sqlite3_close(db) == SQLITE_OK, "close");
  const int fd = ::open(path.c_str(), O_RDWR);
  Check(fd >= 0 && ::fsync(fd) == 0, "sync");
  ::close(fd);
}

double ProcessCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Runs `work` once per iteration in a new directory (made and removed
// outside the timing): wall time as the benchmark's time, CPU as cpu_ms.
template <class Work>
void EachInNewDirectory(benchmark::State& state, Work work) {
  double cpu = 0;
  for (auto _ : state) {
    host::testing::TempDir dir("qm-sample-bench");
    const Cost c = work((dir / "company.db").string());
    state.SetIterationTime(c.wall);
    cpu += c.cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}

void BM_SampleCreate(benchmark::State& state) { EachInNewDirectory(state, CreateSample); }

void BM_SqliteReplay(benchmark::State& state) {
  host::testing::TempDir made("qm-sample-bench");
  const std::string company = (made / "company.db").string();
  CreateSample(company);
  const Schema schema = ReadCompany(company);
  state.counters["rows"] = static_cast<double>(schema.rows);
  EachInNewDirectory(state, [&schema](const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpu();
    Replay(schema, path);
    Cost c;
    c.cpu = ProcessCpu() - cpu;
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return c;
  });
}

// Medians of five runs each: other programs move single runs a lot.
BENCHMARK(BM_SampleCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SqliteReplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"qm create / SQLite replay (wall)", "BM_SampleCreate", "BM_SqliteReplay"},
       {"qm create / SQLite replay (CPU)", "BM_SampleCreate:cpu_ms", "BM_SqliteReplay:cpu_ms"}});
}
