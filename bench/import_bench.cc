// Importing and matching bank statements (statement matching, QM0096) on the
// sample company, each beside plain SQLite doing the part of the work that
// a store must do anyway:
//
// - Import (a): a generic CSV statement (format 301) of 100,000 lines
//   (QM_IMPORT_BENCH_LINES for another size), none of which any
//   transaction explains, imported into TDBANK by command 15, against
//   plain SQLite inserting the same QMRIMP rows (taken from an earlier
//   import) with one prepared statement in one transaction, at the
//   company's durability. Measured round by round.
// - Matching (b): 10,000 lines whose references are cheque numbers,
//   imported against 20,000 and against 100,000 open transactions of the
//   bank, each line matching its own cheque: the rows the store read per
//   line (Database::rows_read) beside the candidates per line, which must
//   not grow with the transactions; and the time against plain SQLite
//   looking the same candidates up through the transactions' key 0.
// - Rules (d): 10,000 lines whose codes are spread over a rule set of 2,000
//   transaction codes, imported: the rows read per line beside those of
//   the same import under the OTHER rule alone, and the time against plain
//   SQLite looking up each line's code's rules through the rules' key 2
//   (named: without statistics SQLite's planner walks key 0's rule-set
//   range instead).
// - Worst case (c): 5,000 unmatched lines against 5,000 transactions of one
//   amount and date (QM_WORST_BENCH_LINES for another size), and 500
//   against 500, matched by amount (command 3): the rows read per line,
//   which must not grow with the size, and the time against plain SQLite
//   reading the same lines and candidates (the candidates once, through
//   key 4) and writing the same marks and matches. Measured round by round.
//
// - Peak memory (e): command 15 on files of 100,000 and 1,000,000 lines,
//   each in a child process of its own with a meter that keeps nothing: the
//   child's peak resident memory, and how much the import raised it. The
//   import hands each line to the store as it reads it, so the two peaks
//   stay close.
//
// - Import on a server (f): the import (a) on the company copied to a new
//   database of the server for each round (QM_TEST_POSTGRES or
//   QM_TEST_POSTGRES_CLUSTER, plain_libpq.h), beside plain libpq writing
//   the rows that import wrote, recorded once, in its order, in one
//   transaction. Measured round by round; not registered without a server:
//
//     scripts/pg-cluster start /tmp/qm-bench.pg
//     QM_TEST_POSTGRES_CLUSTER=/tmp/qm-bench.pg QM_IMPORT_BENCH_LINES=10000
//         build/bin/import_bench --benchmark_filter='Server|Libpq'
//     scripts/pg-cluster stop /tmp/qm-bench.pg
//
// Every run starts from a company file restored before it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cash_book_setup.h"
#include "host/client/client.h"
#include "host/db/database.h"
#include "host/meter/scripted_meter.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "company_sql.h"
#include "plain_libpq.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "sql_tally.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;
using qm::bench::Check;
using qm::bench::CopyRows;
using qm::bench::Exec;
using qm::bench::Put;
using qm::bench::Statement;

constexpr int kRounds = 3;
constexpr int kMatchLines = 10000;

int FromEnvironment(const char* name, int otherwise) {
  const char* n = std::getenv(name);
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : otherwise;
}
int ImportLines() { return FromEnvironment("QM_IMPORT_BENCH_LINES", 100000); }
// The worst case's lines and transactions (each).
int WorstLines() { return FromEnvironment("QM_WORST_BENCH_LINES", 5000); }

std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& path) {
  return qm::bench::SignOnWithMeters(path, true);
}

sqlite3* OpenPlain(const std::string& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "plain open");
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=FULL");
  return db;
}

// A statement file of format 301: `lines` lines of `amount`, line i's
// reference `reference(i)`.
template <typename Reference>
void WriteStatement(const std::string& path, int lines, const char* amount, Reference reference) {
  std::ofstream out(path);
  out << "Date,Reference,Description,Debit,Credit,Code\n";
  for (int i = 1; i <= lines; ++i)
    out << "2026-03-05," << reference(i) << ",Statement line " << i << ",," << amount << ",CHQ\n";
}

std::string Padded(int n, int digits) {
  std::string s = std::to_string(n);
  return std::string(digits > static_cast<int>(s.size()) ? digits - s.size() : 0, '0') + s;
}

// The set-up sample company with the statement tables, format 301 seeded
// from the statement catalogue and the rule set GENERIC with its "OTHER"
// rule; companies for each benchmark are copies of it with their own rows.
class Company {
 public:
  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, Path());
    SetUp();
    base_.Save(Path());
  }

  std::string Path() const { return (dir_ / "company.db").string(); }

  // The statement tables, the catalogue, the rule set and the seed
  // transaction; every view is closed, and the session ended, at its end.
  void SetUp() const {
    auto on = SignOn(Path());
    host::client::Client& client = on->client;
    for (const char* id : {"QM0042", "QM0049", "QM0062", "QM0050", "QM0051", "QM0070", "QM0090",
                           "QM0069"})
      client.Create(id);
    View formats, record_types, rules, header;
    Check(client.Open("QM0049", &formats).ok() && client.Open("QM0062", &record_types).ok(),
          "open formats");
    const QmViewHandle none{0, 0};
    const QmViewHandle with_types[] = {record_types.handle(), none};
    const QmViewHandle with_formats[] = {formats.handle()};
    Check(formats.Compose(with_types).ok() && record_types.Compose(with_formats).ok(),
          "compose formats");
    Check(formats.Run(QM_OP_PROCESS), "seed the statement catalogue");
    Check(client.Open("QM0051", &rules).ok() && rules.Run(QM_OP_INIT).ok(), "open rules");
    Put(rules, "DFAULTCODE", "GENERIC");
    Put(rules, "BANKNO", "301");
    Put(rules, "CATEGORY", "OTHER");
    Put(rules, "TRANSCODE", "DEFAULTCODE");
    Put(rules, "DFAULTDESC", "Generic CSV statements");
    Check(rules.Run(QM_OP_INSERT).ok() && rules.Run(QM_OP_POST).ok(), "rule insert");
    // One transaction of TDBANK, the row the benchmarks copy.
    Check(client.Open("QM0018", &header), "open transactions");
    Put(header, "999999997", "10");
    Check(header.Run(QM_OP_INIT), "header init");
    Put(header, "BANKCODE", "TDBANK");
    Put(header, "REFERENCE", "SEED");
    Put(header, "UNIQUIFIER", "1");
    Put(header, "DATE", "2026-03-05");
    Put(header, "POSTSEQ", "5");
    Put(header, "NEXTAUDCNT", "1");
    Put(header, "BANKAMOUNT", "10.00");
    Check(header.Run(QM_OP_INSERT), "header insert");
  }

  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  const qm::bench::SavedFile& base() const { return base_; }

  // The seed transaction copied to `count` transactions of TDBANK with
  // `reference` (an SQL expression of n, 12 characters) and `amount`
  // (scaled as stored); the seed itself goes.
  void CopyTransactions(int count, const std::string& reference) const {
    auto company = qm::bench::OpenForFixture(Path());
    const std::vector<host::db::SqlValue> seed = {host::db::SqlBytes("SEED        ")};
    CopyRows(*company, "QMTRHD", "REFERENCE = CAST('SEED        ' AS BLOB)", count + 1,
             {{"REFERENCE", reference}, {"UNIQUIFIER", "1"}});
    Exec(*company, "DELETE FROM QMTRHD WHERE REFERENCE = ?", seed);
    qm::bench::Commit(*company);
  }

 private:
  host::testing::TempDir dir_{"qm-import-bench"};
  qm::bench::SavedFile base_;
};

Company& TheCompany() { return qm::bench::TheCompany<Company>(); }

// Puts TDBANK, the rule set and `file` into a new QM0096 of `on`, verified.
void SelectStatement(host::client::Client& client, View* view, const std::string& file) {
  Check(client.Open("QM0096", view), "open QM0096");
  Put(*view, "BANKCODE", "TDBANK");
  Check(view->Put("DFAULTCODE", "GENERIC"), "DFAULTCODE");
  Put(*view, "MATCHFLD", "1");
  Put(*view, "IMPORTFILE", file);
  Check(view->Run(QM_OP_VERIFY), "verify");
}

void Run(View& view, const char* command) {
  Put(view, "PROCESSCMD", command);
  Check(view.Run(QM_OP_PROCESS), command);
}

// Each iteration: the company restored from `before` (with `server`, copied
// from there to a new database on the server), TDBANK put into a new QM0096
// (with the rule set and `file` when given), then `command` timed; `after`
// runs untimed once the session ended. Answers the rows the store read in
// the last command.
std::int64_t TimedCommand(benchmark::State& state, const qm::bench::SavedFile& before,
                          const std::string& file, const char* command,
                          const std::function<void()>& after = {},
                          qm::bench::ServerRounds* server = nullptr) {
  const std::string& path = TheCompany().Path();
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before.Restore(path);
    auto on = SignOn(server != nullptr ? server->Copy(path) : path);
    View view;
    if (file.empty()) {
      Check(on->client.Open("QM0096", &view), "open QM0096");
      Put(view, "BANKCODE", "TDBANK");
    } else {
      SelectStatement(on->client, &view, file);
    }
    const std::int64_t read_before = on->on->database().rows_read();
    // QM_BENCH_SQL_TALLY: the command's statements by kind, printed per
    // line of QM_IMPORT_BENCH_LINES (the trace slows the run: its time
    // then means nothing). SQLite only; on a server pg_stat_statements
    // counts them.
    std::unique_ptr<qm::bench::SqlTally> tally;
    if (sqlite3* file = on->on->database().handle(); file != nullptr && std::getenv("QM_BENCH_SQL_TALLY"))
      tally = std::make_unique<qm::bench::SqlTally>(file);
    state.ResumeTiming();
    Run(view, command);
    state.PauseTiming();
    if (tally) tally->Print(stderr, command, ImportLines());
    tally.reset();
    rows = on->on->database().rows_read() - read_before;
    view = View();
    on.reset();
    if (after) after();
    state.ResumeTiming();
  }
  return rows;
}

// ---- (a) Import ----

struct ImportSide {
  qm::bench::SavedFile before;  // the company before the import
  std::string file;
  // The QMRIMP rows an import wrote, column by column, for the plain side.
  std::vector<std::string> columns;
  std::vector<std::vector<sqlite3_value*>> rows;

  ImportSide() {
    Company& c = TheCompany();
    file = c.File("import.csv");
    WriteStatement(file, ImportLines(), "10.00", [](int i) { return "N" + Padded(i, 8); });
    c.base().Restore(c.Path());
    before.Save(c.Path());
    {
      auto on = SignOn(c.Path());
      View view;
      SelectStatement(on->client, &view, file);
      Run(view, "15");
    }
    sqlite3* db = OpenPlain(c.Path());
    columns = qm::bench::Columns(db, "QMRIMP");
    std::string names;
    for (const std::string& col : columns) names += (names.empty() ? "\"" : ", \"") + col + "\"";
    {
      Statement select(db, "SELECT " + names + " FROM QMRIMP");
      while (sqlite3_step(select.st) == SQLITE_ROW) {
        std::vector<sqlite3_value*>& row = rows.emplace_back();
        for (int k = 0; k < static_cast<int>(columns.size()); ++k)
          row.push_back(sqlite3_value_dup(sqlite3_column_value(select.st, k)));
      }
    }
    Check(sqlite3_close(db) == SQLITE_OK, "plain close");
    Check(static_cast<int>(rows.size()) == ImportLines(), "the import wrote every line");
  }
};

ImportSide& Import() {
  static ImportSide side;
  return side;
}

void ImportCommand(benchmark::State& state) {
  ImportSide& side = Import();
  TimedCommand(state, side.before, side.file, "15");
  state.counters["lines"] = static_cast<double>(side.rows.size());
}

void PlainInsert(benchmark::State& state) {
  ImportSide& side = Import();
  Company& c = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    side.before.Restore(c.Path());
    sqlite3* db = OpenPlain(c.Path());
    std::string names, marks;
    for (const std::string& col : side.columns) {
      names += (names.empty() ? "\"" : ", \"") + col + "\"";
      marks += marks.empty() ? "?" : ", ?";
    }
    {
      Statement insert(db, "INSERT INTO QMRIMP (" + names + ") VALUES (" + marks + ")");
      state.ResumeTiming();
      Exec(db, "BEGIN");
      for (const auto& row : side.rows) {
        for (int k = 0; k < static_cast<int>(row.size()); ++k)
          sqlite3_bind_value(insert.st, k + 1, row[k]);
        insert.Run();
      }
      Exec(db, "COMMIT");
      state.PauseTiming();
    }
    Check(sqlite3_close(db) == SQLITE_OK, "plain close");
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(side.rows.size());
}

// The import on the server: each round on the company before the import
// copied to a new database, beside plain libpq writing the rows that import
// wrote (recorded once, recorded_writes.h).
struct ServerImport {
  qm::bench::ServerRounds rounds;
  std::unique_ptr<qm::bench::Recording> recording;

  ServerImport() {
    ImportSide& side = Import();
    const std::string path = TheCompany().Path();
    recording = qm::bench::RecordWrites(
        [&] {
          side.before.Restore(path);
          return SignOn(rounds.Copy(path));
        },
        [&](host::testing::SignedOn& on) {
          View view;
          SelectStatement(on.client, &view, side.file);
          Run(view, "15");
          view.Close();
        });
    rounds.Drop();
  }
};

ServerImport& ImportOnServer() {
  static ServerImport side;
  return side;
}

void ImportCommandServer(benchmark::State& state) {
  ServerImport& server = ImportOnServer();
  TimedCommand(state, Import().before, Import().file, "15", {}, &server.rounds);
  server.rounds.Drop();
  state.counters["lines"] = ImportLines();
  state.counters["changes"] = static_cast<double>(server.recording->changes_made);
}

void PlainLibpqImport(benchmark::State& state) {
  qm::bench::WritePlainRowsLibpq(state, *ImportOnServer().recording);
  state.counters["lines"] = ImportLines();
}

// ---- (b) Matching by reference ----

std::string ChequeReference(int n) { return std::to_string(100000 + n); }

// Transactions "      100001".. of 10.00, the statement's lines being the
// first kMatchLines of them.
struct MatchSide {
  qm::bench::SavedFile before;
  std::string file;

  explicit MatchSide(int transactions) {
    Company& c = TheCompany();
    file = c.File("cheques.csv");
    WriteStatement(file, kMatchLines, "10.00", ChequeReference);
    c.base().Restore(c.Path());
    c.CopyTransactions(transactions, "CAST(substr('            ' || (100000 + n - 1), -12) AS BLOB)");
    before.Save(c.Path());
  }
};

MatchSide& Matching(int transactions) {
  static std::map<int, std::unique_ptr<MatchSide>> sides;
  auto& side = sides[transactions];
  if (side == nullptr) side = std::make_unique<MatchSide>(transactions);
  return *side;
}

void MatchCommand(benchmark::State& state) {
  const int transactions = static_cast<int>(state.range(0));
  MatchSide& side = Matching(transactions);
  std::int64_t matched = 0;
  const std::int64_t rows = TimedCommand(state, side.before, side.file, "15", [&] {
    matched = host::testing::FilterCount(TheCompany().Path(), "QM0042", "IMPSTATUS = 0");
  });
  Check(matched == kMatchLines, "every line matched its cheque");
  state.counters["transactions"] = transactions;
  state.counters["rows_per_line"] = static_cast<double>(rows) / kMatchLines;
  // Each line's reference selects its one cheque.
  state.counters["candidates_per_line"] = static_cast<double>(matched) / kMatchLines;
}

void PlainLookup(benchmark::State& state) {
  const int transactions = static_cast<int>(state.range(0));
  MatchSide& side = Matching(transactions);
  Company& c = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    side.before.Restore(c.Path());
    sqlite3* db = OpenPlain(c.Path());
    std::int64_t found = 0;
    {
      Statement select(db,
                       "SELECT REFERENCE, UNIQUIFIER, BANKAMOUNT, DATE FROM QMTRHD WHERE "
                       "BANKCODE = CAST('TDBANK      ' AS BLOB) AND REFERENCE = ?");
      state.ResumeTiming();
      for (int i = 1; i <= kMatchLines; ++i) {
        std::string reference = ChequeReference(i);
        reference.insert(0, 12 - reference.size(), ' ');
        sqlite3_bind_blob(select.st, 1, reference.data(), 12, SQLITE_TRANSIENT);
        while (sqlite3_step(select.st) == SQLITE_ROW) ++found;
        sqlite3_reset(select.st);
      }
      state.PauseTiming();
    }
    sqlite3_close(db);
    Check(found == kMatchLines, "every line found its cheque");
    state.ResumeTiming();
  }
  state.counters["transactions"] = transactions;
}

// ---- (c) The worst case: one amount ----

// `lines` unmatched lines of 10.00 and as many transactions of 10.00, all
// of one date: every transaction is a candidate of every line.
struct WorstSide {
  qm::bench::SavedFile before;
  int lines;

  explicit WorstSide(int count) : lines(count) {
    Company& c = TheCompany();
    const std::string file = c.File("one_amount.csv");
    WriteStatement(file, lines, "10.00", [](int i) { return "N" + Padded(i, 8); });
    c.base().Restore(c.Path());
    c.CopyTransactions(lines, "CAST(substr('            ' || ('T' || n), -12) AS BLOB)");
    {
      auto on = SignOn(c.Path());
      View view;
      SelectStatement(on->client, &view, file);
      Run(view, "15");
    }
    before.Save(c.Path());
  }
};

WorstSide& Worst(int lines) {
  static std::map<int, std::unique_ptr<WorstSide>> sides;
  auto& side = sides[lines];
  if (side == nullptr) side = std::make_unique<WorstSide>(lines);
  return *side;
}

void WorstByAmount(benchmark::State& state, int lines) {
  WorstSide& side = Worst(lines);
  std::int64_t matched = 0;
  const std::int64_t rows = TimedCommand(state, side.before, "", "3", [&] {
    matched = host::testing::FilterCount(TheCompany().Path(), "QM0042", "IMPSTATUS = 3");
  });
  Check(matched == lines, "every line matched a transaction of its amount");
  state.counters["lines"] = lines;
  state.counters["rows_read"] = static_cast<double>(rows);
  state.counters["rows_per_line"] = static_cast<double>(rows) / lines;
}

// Plain SQLite reading and writing what the command must: the bank's
// unmatched lines, the amount's transactions once through key 4 (named),
// and for each line its transaction marked and the line written with its
// match, in one transaction at the company's durability. Line k takes the
// k-th transaction in key order, the command's choice when all are of one
// date.
void PlainWorst(benchmark::State& state, int lines) {
  WorstSide& side = Worst(lines);
  Company& c = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    side.before.Restore(c.Path());
    sqlite3* db = OpenPlain(c.Path());
    std::int64_t marked = 0;
    {
      Statement unmatched(db,
                          "SELECT rowid, AMOUNT, REFERENCE FROM QMRIMP WHERE BANKCODE = "
                          "CAST('TDBANK      ' AS BLOB) AND IMPSTATUS = 5");
      Statement candidates(db,
                           "SELECT rowid, REFERENCE, UNIQUIFIER, BANKAMOUNT FROM QMTRHD INDEXED "
                           "BY \"QMTRHD$k4\" WHERE BANKCODE = CAST('TDBANK      ' AS BLOB) AND "
                           "BANKAMOUNT = ?");
      Statement mark(db,
                     "UPDATE QMTRHD SET SWPLIN = 1, PLINREF = ?, PLINUNIQ = ?, SWUSED = 1, "
                     "ZQIMPSTAT = 3 WHERE rowid = ?");
      Statement write(db,
                      "UPDATE QMRIMP SET STATUS = 1, QMREF = ?, UNIQUIFIER = ?, QMAMOUNT = ?, "
                      "IMPSTATUS = 3 WHERE rowid = ?");
      state.ResumeTiming();
      Exec(db, "BEGIN IMMEDIATE");
      struct Row {
        std::int64_t rowid;
        sqlite3_value* a;
        sqlite3_value* b;
      };
      std::vector<Row> open_lines;
      while (sqlite3_step(unmatched.st) == SQLITE_ROW)
        open_lines.push_back({sqlite3_column_int64(unmatched.st, 0),
                              sqlite3_value_dup(sqlite3_column_value(unmatched.st, 1)),
                              sqlite3_value_dup(sqlite3_column_value(unmatched.st, 2))});
      sqlite3_reset(unmatched.st);
      Check(!open_lines.empty(), "unmatched lines");
      sqlite3_bind_value(candidates.st, 1, open_lines.front().a);
      std::size_t k = 0;
      while (sqlite3_step(candidates.st) == SQLITE_ROW && k < open_lines.size()) {
        const Row& l = open_lines[k++];
        sqlite3_bind_value(mark.st, 1, l.b);
        sqlite3_bind_int64(mark.st, 2, l.rowid);
        sqlite3_bind_int64(mark.st, 3, sqlite3_column_int64(candidates.st, 0));
        mark.Run();
        sqlite3_bind_value(write.st, 1, sqlite3_column_value(candidates.st, 1));
        sqlite3_bind_value(write.st, 2, sqlite3_column_value(candidates.st, 2));
        sqlite3_bind_value(write.st, 3, sqlite3_column_value(candidates.st, 3));
        sqlite3_bind_int64(write.st, 4, l.rowid);
        write.Run();
        ++marked;
      }
      sqlite3_reset(candidates.st);
      Exec(db, "COMMIT");
      state.PauseTiming();
      for (const Row& l : open_lines) {
        sqlite3_value_free(l.a);
        sqlite3_value_free(l.b);
      }
    }
    Check(sqlite3_close(db) == SQLITE_OK, "plain close");
    Check(marked == lines, "every line marked a transaction");
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
}

// ---- (d) Rules of a rule set of 2,000 codes ----

constexpr int kRuleLines = 10000;
constexpr int kCodes = 2000;

std::string CodeOf(int i) { return "C" + Padded((i - 1) % kCodes + 1, 4); }

// The rule set GENERIC with a rule of category FEES for each of 2,000
// transaction codes (and FEES's default rule), or with its OTHER rule
// alone; a statement of 10,000 lines, none matched, their codes spread
// over the 2,000.
struct RulesSide {
  qm::bench::SavedFile with_codes, without_codes;
  std::string file;

  RulesSide() {
    Company& c = TheCompany();
    file = c.File("codes.csv");
    {
      std::ofstream out(file);
      out << "Date,Reference,Description,Debit,Credit,Code\n";
      for (int i = 1; i <= kRuleLines; ++i)
        out << "2026-03-05,N" << Padded(i, 8) << ",Line " << i << ",,10.00," << CodeOf(i) << "\n";
    }
    c.base().Restore(c.Path());
    without_codes.Save(c.Path());
    {
      auto on = SignOn(c.Path());
      View rules;
      Check(on->client.Open("QM0051", &rules), "open rules");
      for (const char* code : {"DEFAULTCODE", "SEEDCODE"}) {
        Check(rules.Run(QM_OP_INIT), "rule init");
        Put(rules, "DFAULTCODE", "GENERIC");
        Put(rules, "BANKNO", "301");
        Put(rules, "CATEGORY", "FEES");
        Put(rules, "TRANSCODE", code);
        Check(rules.Run(QM_OP_INSERT), "rule insert");
      }
      Check(rules.Run(QM_OP_POST), "rule post");
    }
    {
      auto company = qm::bench::OpenForFixture(c.Path());
      CopyRows(*company, "QMZQDF", "TRANSCODE = CAST('SEEDCODE" + std::string(22, ' ') + "' AS BLOB)",
               kCodes + 1,
               {{"TRANSCODE", "CAST('C' || substr('0000' || (n - 1), -4) || '" +
                                  std::string(25, ' ') + "' AS BLOB)"}});
      Exec(*company, "DELETE FROM QMZQDF WHERE TRANSCODE = ?",
           {host::db::SqlBytes("SEEDCODE" + std::string(22, ' '))});
      qm::bench::Commit(*company);
    }  // the last connection folds the log into the file
    with_codes.Save(c.Path());
  }
};

RulesSide& Rules() {
  static RulesSide side;
  return side;
}

// Arg 1: the rule set of 2,000 codes; 0: its OTHER rule alone (what the
// import reads besides the rules).
void RulesCommand(benchmark::State& state) {
  RulesSide& side = Rules();
  const bool codes = state.range(0) != 0;
  const std::int64_t rows =
      TimedCommand(state, codes ? side.with_codes : side.without_codes, side.file, "15", [&] {
        if (codes)
          Check(host::testing::FilterCount(TheCompany().Path(), "QM0042",
                                           "CATEGORY = \"FEES\"") == kRuleLines,
                "every line took its code's rule");
      });
  state.counters["codes"] = state.range(0) != 0 ? kCodes : 0;
  state.counters["rows_per_line"] = static_cast<double>(rows) / kRuleLines;
}

void PlainRules(benchmark::State& state) {
  RulesSide& side = Rules();
  Company& c = TheCompany();
  for (auto _ : state) {
    state.PauseTiming();
    side.with_codes.Restore(c.Path());
    sqlite3* db = OpenPlain(c.Path());
    std::int64_t found = 0;
    {
      Statement select(db,
                       "SELECT CATEGORY, UNIQUIFIER, COMPARDESC, COMPARMETH, STMTAMOUNT FROM "
                       "QMZQDF INDEXED BY \"QMZQDF$k2\" WHERE DFAULTCODE = CAST('GENERIC     ' AS "
                       "BLOB) AND BANKNO = 301 AND TRANSCODE = ? ORDER BY CATEGORY, UNIQUIFIER");
      state.ResumeTiming();
      for (int i = 1; i <= kRuleLines; ++i) {
        std::string code = CodeOf(i);
        code.resize(30, ' ');
        sqlite3_bind_blob(select.st, 1, code.data(), 30, SQLITE_TRANSIENT);
        while (sqlite3_step(select.st) == SQLITE_ROW) ++found;
        sqlite3_reset(select.st);
      }
      state.PauseTiming();
    }
    Check(sqlite3_close(db) == SQLITE_OK, "plain close");
    Check(found == kRuleLines, "every line found its code's rule");
    state.ResumeTiming();
  }
}

// ---- (e) Peak memory ----

// A meter that shows nothing and keeps nothing (the scripted meter records
// every text, a few of them a line).
class QuietMeter final : public host::meter::Meter {
 public:
  bool Open(std::string_view, std::uint16_t, std::uint16_t) override { return true; }
  void Close() override {}
  void SetPosition(int) override {}
  void SetText(std::string_view) override {}
  int Refresh() override { return 0; }
};

// The peak resident memory of a child process importing `file` (KiB, as
// getrusage gives it): before the import and after it.
struct PeakMemory {
  long before_kib = 0, after_kib = 0;
  std::int64_t heap_before = 0, heap_after = 0;  // malloc'd bytes in use
};

PeakMemory ImportInAChild(const std::string& path, const std::string& file) {
  int fds[2];
  Check(::pipe(fds) == 0, "pipe");
  const pid_t child = ::fork();
  Check(child >= 0, "fork");
  if (child == 0) {
    ::close(fds[0]);
    PeakMemory peak;
    {
      // The session traces to the process sink, which keeps nothing (a
      // test's sign-on keeps every trace line of a call in memory).
      host::signon::SignOnOptions options;
      options.company = path;
      options.user = "ADMIN";
      options.meters = [] { return std::make_unique<QuietMeter>(); };
      std::unique_ptr<host::signon::SignOn> on;
      std::string error;
      Check(host::signon::SignOn::Open(options, &on, &error) == 0, error.c_str());
      host::client::Client client(on->session(), on->link());
      View view;
      SelectStatement(client, &view, file);
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      peak.before_kib = usage.ru_maxrss;
      peak.heap_before = static_cast<std::int64_t>(mallinfo2().uordblks);
      Run(view, "15");
      peak.heap_after = static_cast<std::int64_t>(mallinfo2().uordblks);
      ::getrusage(RUSAGE_SELF, &usage);
      peak.after_kib = usage.ru_maxrss;
    }
    const bool sent = ::write(fds[1], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  PeakMemory peak;
  const bool got = ::read(fds[0], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
  ::close(fds[0]);
  int status = 0;
  Check(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            got,
        "the import in the child");
  return peak;
}

void ImportPeakMemory(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Company& c = TheCompany();
  const std::string file = c.File("memory.csv");
  WriteStatement(file, lines, "10.00", [](int i) { return "M" + Padded(i, 8); });
  PeakMemory peak;
  for (auto _ : state) {
    state.PauseTiming();
    c.base().Restore(c.Path());
    state.ResumeTiming();
    peak = ImportInAChild(c.Path(), file);
  }
  std::remove(file.c_str());
  state.counters["lines"] = lines;
  state.counters["peak_MiB"] = static_cast<double>(peak.after_kib) / 1024;
  state.counters["import_MiB"] = static_cast<double>(peak.after_kib - peak.before_kib) / 1024;
  state.counters["heap_kept_MiB"] =
      static_cast<double>(peak.heap_after - peak.heap_before) / (1024 * 1024);
  state.counters["bytes_per_line"] =
      static_cast<double>(peak.after_kib - peak.before_kib) * 1024 / lines;
}

}  // namespace

int main(int argc, char** argv) {
  qm::bench::RegisterRounds("BM_ImportCommand", ImportCommand, "BM_PlainInsert", PlainInsert,
                            kRounds);
  if (qm::bench::HaveServer())
    qm::bench::RegisterRounds("BM_ImportCommandServer", ImportCommandServer,
                              "BM_PlainLibpqImport", PlainLibpqImport, kRounds);
  for (const int transactions : {20000, 100000}) {
    benchmark::RegisterBenchmark("BM_MatchByReference", MatchCommand)
        ->Arg(transactions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PlainLookup", PlainLookup)
        ->Arg(transactions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  for (const int codes : {0, 1})
    benchmark::RegisterBenchmark("BM_RulesApplied", RulesCommand)
        ->Arg(codes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  benchmark::RegisterBenchmark("BM_PlainRuleLookup", PlainRules)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  // The worst case at 500 lines and at WorstLines(), each in turn with its
  // plain side.
  for (const int lines : {500, WorstLines()})
    qm::bench::RegisterRounds(
        "BM_WorstCaseByAmount/" + std::to_string(lines),
        [lines](benchmark::State& state) { WorstByAmount(state, lines); },
        "BM_PlainWorstCase/" + std::to_string(lines),
        [lines](benchmark::State& state) { PlainWorst(state, lines); }, kRounds);
  const std::string worst = "by amount / plain, " + std::to_string(WorstLines()) + " lines";
  const std::string worst_a = "BM_WorstCaseByAmount/" + std::to_string(WorstLines());
  const std::string worst_b = "BM_PlainWorstCase/" + std::to_string(WorstLines());
  for (const int lines : {100000, 1000000})
    benchmark::RegisterBenchmark("BM_ImportPeakMemory", ImportPeakMemory)
        ->Arg(lines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"import / plain insert", "BM_ImportCommand", "BM_PlainInsert", kRounds},
       {"import on PostgreSQL / plain libpq", "BM_ImportCommandServer", "BM_PlainLibpqImport",
        kRounds},
       {"matching / plain lookup, 20,000", "BM_MatchByReference/20000", "BM_PlainLookup/20000"},
       {"matching / plain lookup, 100,000", "BM_MatchByReference/100000",
        "BM_PlainLookup/100000"},
       {"rules of 2,000 codes / plain lookup", "BM_RulesApplied/1", "BM_PlainRuleLookup"},
       {"by amount / plain, 500 lines", "BM_WorstCaseByAmount/500", "BM_PlainWorstCase/500",
        kRounds},
       {worst.c_str(), worst_a.c_str(), worst_b.c_str(), kRounds}});
}
