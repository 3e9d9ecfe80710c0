// `qm company create --sample` beside plain SQLite replaying what it made.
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
// BM_SqliteReplayCommand runs the same replay as a command of its own, a new
// process each time, as qm runs: it reads the schema and rows, saved once in
// a file of lengths and bytes that costs next to nothing to read, and
// replays them. A replay in a process that has done it before runs on warm
// caches and a grown heap; a program started for it, as qm is, does not.
//
// The three run in turn, round by round (BM_SampleCreate/run:0,
// BM_SqliteReplay/run:0, BM_SqliteReplayCommand/run:0, .../run:1, ...), and
// the ratios printed at the end are the medians of the rounds' own ratios,
// wall and CPU: the machine is shared and its speed drifts. All report wall
// time; the counter cpu_ms is the CPU time of the work (the child's user
// and system time for a command, the process's for the in-process replay).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/temp_dir.h"
#include "made_once.h"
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

// A program run to its end, its output discarded: its wall time and the
// child's CPU time.
Cost RunProgram(const char* what, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  Check(::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        what);
  Cost c;
  c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return c;
}

// `qm company create PATH --sample`.
Cost CreateSample(const std::string& path) {
  return RunProgram("qm company create --sample",
                    {QM_PROGRAM, "company", "create", path, "--sample"});
}

// A table or index statement of the company's schema, and a table's rows.
struct Value {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string_view bytes;  // in the schema's storage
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
  std::deque<std::string> storage;  // the text and blob values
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
          v.bytes = schema.storage.emplace_back(static_cast<const char*>(p),
                                                sqlite3_column_bytes(select, i));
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

// A schema and its rows as one file of lengths and bytes, which a replay
// command reads back with next to no work of its own.
void Put(std::string* out, const void* p, std::size_t n) {
  out->append(static_cast<const char*>(p), n);
}
void PutText(std::string* out, std::string_view text) {
  const std::uint64_t n = text.size();
  Put(out, &n, sizeof n);
  out->append(text);
}
void SaveSchema(const Schema& schema, const std::string& path) {
  std::string out;
  std::uint64_t n = schema.statements.size();
  Put(&out, &n, sizeof n);
  for (const std::string& sql : schema.statements) PutText(&out, sql);
  n = schema.tables.size();
  Put(&out, &n, sizeof n);
  for (const TableRows& t : schema.tables) {
    PutText(&out, t.insert);
    n = static_cast<std::uint64_t>(t.columns);
    Put(&out, &n, sizeof n);
    n = t.values.size();
    Put(&out, &n, sizeof n);
    for (const Value& v : t.values) {
      Put(&out, &v.type, sizeof v.type);
      Put(&out, &v.integer, sizeof v.integer);
      Put(&out, &v.real, sizeof v.real);
      PutText(&out, v.bytes);
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr && std::fwrite(out.data(), 1, out.size(), f) == out.size() &&
            std::fclose(f) == 0,
        "save the schema");
}

// Reads a saved schema; the values' bytes stay in the file's bytes (the
// schema's storage), so reading costs little beyond the read itself.
class Loader {
 public:
  Loader(const std::string& path, std::string* data) : data_(*data) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Check(f != nullptr, "open the saved schema");
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data_.append(buffer, n);
    std::fclose(f);
  }
  template <typename T>
  T Get() {
    T v{};
    Check(at_ + sizeof v <= data_.size(), "read the saved schema");
    std::memcpy(&v, data_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string_view Text() {
    const auto n = Get<std::uint64_t>();
    Check(at_ + n <= data_.size(), "read the saved schema");
    const std::string_view text(data_.data() + at_, n);
    at_ += n;
    return text;
  }

 private:
  std::string& data_;
  std::size_t at_ = 0;
};

Schema LoadSchema(const std::string& path) {
  Schema schema;
  Loader in(path, &schema.storage.emplace_back());
  schema.statements.resize(in.Get<std::uint64_t>());
  for (std::string& sql : schema.statements) sql = in.Text();
  schema.tables.resize(in.Get<std::uint64_t>());
  for (TableRows& t : schema.tables) {
    t.insert = in.Text();
    t.columns = static_cast<int>(in.Get<std::uint64_t>());
    t.values.resize(in.Get<std::uint64_t>());
    for (Value& v : t.values) {
      v.type = in.Get<int>();
      v.integer = in.Get<sqlite3_int64>();
      v.real = in.Get<double>();
      v.bytes = in.Text();
    }
  }
  return schema;
}

// What the replays start from, made once for every round: a company the
// program made, its schema and rows, and the same saved for the command.
struct Made {
  host::testing::TempDir dir{"qm-sample-bench"};
  Schema schema;
  std::string saved;
};
const Made& TheMade() {
  static const Made* made = [] {
    Made* m = &qm::bench::MadeOnce<Made>();
    const std::string company = (m->dir / "company.db").string();
    m->saved = (m->dir / "company.rows").string();
    CreateSample(company);
    m->schema = ReadCompany(company);
    SaveSchema(m->schema, m->saved);
    return m;
  }();
  return *made;
}

// The three sides, measured in turn round by round: each round's create is
// divided by the replays beside it, so that the machine's drift moves both
// sides of a ratio.
enum Side { kCreate, kReplay, kReplayCommand, kSides };
constexpr const char* kSideNames[kSides] = {"BM_SampleCreate", "BM_SqliteReplay",
                                            "BM_SqliteReplayCommand"};
constexpr int kRounds = 11;
Cost costs[kSides][kRounds];

Cost RunSide(Side side, const std::string& path) {
  const Made& made = TheMade();
  if (side == kCreate) return CreateSample(path);
  if (side == kReplayCommand) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    return RunProgram("the replay command", {self, "--replay-command", made.saved, path});
  }
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ProcessCpu();
  Replay(made.schema, path);
  Cost c;
  c.cpu = ProcessCpu() - cpu;
  c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return c;
}

void RegisterRoundsOfSides() {
  for (int k = 0; k < kRounds; ++k)
    for (int side = 0; side < kSides; ++side)
      benchmark::RegisterBenchmark(
          (std::string(kSideNames[side]) + "/run:" + std::to_string(k)).c_str(),
          [side, k](benchmark::State& state) {
            TheMade();  // made before the first timed run
            for (auto _ : state) {
              host::testing::TempDir dir("qm-sample-bench");
              const Cost c = RunSide(static_cast<Side>(side), (dir / "company.db").string());
              state.SetIterationTime(c.wall);
              costs[side][k] = c;
            }
            state.counters["cpu_ms"] = costs[side][k].cpu * 1e3;
            if (side == kReplay)
              state.counters["rows"] = static_cast<double>(TheMade().schema.rows);
          })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the rounds of create / `side`, wall and CPU, and each
// side's median times.
void PrintRatio(const char* label, Side side) {
  std::vector<double> wall, cpu, a_wall, a_cpu, b_wall, b_cpu;
  for (int k = 0; k < kRounds; ++k) {
    const Cost& a = costs[kCreate][k];
    const Cost& b = costs[side][k];
    if (a.wall <= 0 || b.wall <= 0) continue;  // a round filtered out
    wall.push_back(a.wall / b.wall);
    cpu.push_back(a.cpu / b.cpu);
    a_wall.push_back(a.wall);
    a_cpu.push_back(a.cpu);
    b_wall.push_back(b.wall);
    b_cpu.push_back(b.cpu);
  }
  if (wall.empty()) return;
  std::printf("%-34s %.2f (CPU %.2f), median of %zu rounds\n", label, Median(wall), Median(cpu),
              wall.size());
  std::printf("  %-32s wall %.1f ms, CPU %.1f ms\n  %-32s wall %.1f ms, CPU %.1f ms\n",
              kSideNames[kCreate], Median(a_wall) * 1e3, Median(a_cpu) * 1e3, kSideNames[side],
              Median(b_wall) * 1e3, Median(b_cpu) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--replay-command") {
    Replay(LoadSchema(argv[2]), argv[3]);
    return 0;
  }
  RegisterRoundsOfSides();
  const int status = qm::bench::RunWithRatios(argc, argv, {});
  PrintRatio("qm create / replay command", kReplayCommand);
  PrintRatio("qm create / SQLite replay", kReplay);
  return status;
}
