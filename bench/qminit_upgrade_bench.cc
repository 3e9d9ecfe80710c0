// The cash book upgrade of a company at "56A" with 100,000 transactions and
// 100,000 history transactions through QM0100, beside plain SQLite copying
// the same rows into tables of the new layout, in the same run.
//
// Untimed: the sample company, its cash book tables brought to the layouts
// of "56A" (the upgrade tests' old-company builder), one bank, an options
// record, one transaction header and one history header written and copied
// in SQL to QM_BENCH_ROWS each (100,000 by default; references "  0000001"
// and so on), the QM entries at "56A"; the company file is kept and each
// round starts from a copy of it.
// Timed, upgrade: the activation's entry points (prerequisites, invoke): the
// missing tables, the 21 field lists, the key rules, the statement lines and
// reversals made afresh, the unformatted references of every transaction
// and history transaction through QM0018 and QM0023, the registration
// numbers, the distribution codes, the register.
// Timed, plain: one SQLite transaction that makes both header tables in
// their new layout (the schema and indexes of a new company), copies every
// row into them with the unformatted reference computed and the new fields
// at their initial values, and drops the old tables.
//
// At the end the run prints the median of the rounds' ratios (wall, CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activation_rounds.h"
#include "cash_book_setup.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "views/activation/tests/old_company.h"
#include "company_sql.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

using qm::bench::Check;
using qm::bench::Exec;

constexpr int kRounds = 3;
const char* const kHeaders[] = {"QMTRHD", "QMHSHD"};

int Rows() {
  const char* n = std::getenv("QM_BENCH_ROWS");
  return n != nullptr ? std::atoi(n) : 100000;
}

std::vector<std::string> Strings(sqlite3* db, const std::string& sql) {
  qm::bench::Statement st(db, sql);
  std::vector<std::string> out;
  while (sqlite3_step(st.st) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
  return out;
}

// What the plain side makes of one header table: the new table's schema
// and indexes (as a new company has them), and the copy of the old rows.
struct NewLayout {
  std::string create;                // CREATE TABLE of the new layout, named <table>_new
  std::vector<std::string> indexes;  // its CREATE INDEX statements
  std::string copy;                  // INSERT INTO <table>_new ... SELECT ... FROM <table>
  std::vector<std::string> columns;  // of the new layout, in order
  std::map<std::string, std::string> shapes;  // a column's store type and size: "1 12"
};

struct Template {
  host::testing::TempDir dir{"qm-cash-book-upgrade-bench"};
  std::string path = (dir / "template.db").string();
  std::map<std::string, NewLayout> layouts;
};

// The new layout of `table`, read from the company at "67A".
NewLayout ReadNewLayout(sqlite3* db, const std::string& table) {
  NewLayout n;
  n.create = Strings(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" +
                             table + "'")[0];
  n.create.replace(n.create.find("\"" + table + "\""), table.size() + 2,
                   "\"" + table + "_new\"");
  n.indexes = Strings(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '" +
                              table + "' AND sql IS NOT NULL");
  n.columns = qm::bench::Columns(db, table);
  for (const std::string& row : Strings(db, "SELECT name || ' ' || type || ' ' || size FROM "
                                            "host_fields WHERE table_name = '" + table + "'"))
    n.shapes[row.substr(0, row.find(' '))] = row.substr(row.find(' ') + 1);
  return n;
}

// The copy of the old rows into the new layout: the columns the old table
// has as they are, new texts zero bytes, new numbers 0, the unformatted
// reference the reference without its leading blanks.
void CompleteCopy(host::db::Database& db, const std::string& table, NewLayout* n) {
  const std::vector<std::string> old = qm::bench::Columns(db, table);
  std::string names, values;
  for (const std::string& c : n->columns) {
    names += (names.empty() ? "\"" : ", \"") + c + "\"";
    values += values.empty() ? "" : ", ";
    if (std::find(old.begin(), old.end(), c) != old.end()) {
      values += "\"" + c + "\"";
    } else if (c == "UNFMTREF") {
      values += "CAST(substr(ltrim(CAST(REFERENCE AS TEXT), ' ') || '            ', 1, 12) AS "
                "BLOB)";
    } else {
      const std::string& s = n->shapes.at(c);
      const bool text = s.rfind("1 ", 0) == 0 || s.rfind("2 ", 0) == 0;
      values += text ? "zeroblob(" + s.substr(s.find(' ') + 1) + ")" : "0";
    }
  }
  n->copy = "INSERT INTO \"" + table + "_new\" (" + names + ") SELECT " + values + " FROM \"" +
            table + "\"";
}

const Template& Company() {
  static Template made;
  static const bool ready = [] {
    std::string error;
    Check(MakeSampleCompany(made.path, &error) == 0, "the sample company");
    {
      sqlite3* db = nullptr;
      Check(sqlite3_open(made.path.c_str(), &db) == SQLITE_OK, "open the template");
      for (const char* table : kHeaders) {
        made.layouts[table] = ReadNewLayout(db, table);
      }
      sqlite3_close(db);
    }
    {
      auto on = qm::bench::SignOnWithMeters(made.path, true);
      host::db::Database& db = on->on->database();
      // The sample company keeps no old distribution codes.
      db.DropTable("QMDIST");
      const std::string why = qm::activation::testing::MakeOldVersion(db, "56A");
      if (!why.empty()) std::fprintf(stderr, "56A company: %s\n", why.c_str());
      Check(why.empty(), "the 56A layouts");
      Check(on->client.Create("QM0033").status == 0, "the old distribution codes");
    }
    auto company = qm::bench::OpenForFixture(made.path);
    host::db::Database& db = *company;
    // One row of each table, texts blank-padded to their width, numbers 0.
    qm::bench::InsertDefaultRow(db, "QMBANK", {{"BANKCODE", "TDBANK"}});
    qm::bench::InsertDefaultRow(db, "QMOPTIO", {});
    for (const char* table : kHeaders) {
      qm::bench::InsertDefaultRow(
          db, table, {{"BANKCODE", "TDBANK"}, {"REFERENCE", "  0000001"}, {"UNIQUIFIER", "1"}});
      qm::bench::CopyRows(db, table, "1 = 1", Rows(),
                          {{"REFERENCE", "CAST(printf('  %07d   ', n) AS BLOB)"},
                           {"UNIQUIFIER", "n"}});
      CompleteCopy(db, table, &made.layouts[table]);
    }
    Exec(db, "UPDATE host_register SET version = '56A' WHERE program_id = 'QM'");
    qm::bench::Commit(db);
    return true;
  }();
  Check(ready, "the template company");
  return made;
}

// A fresh copy of the template for one round.
std::string Copy(const std::string& name) {
  return qm::bench::FreshCopy(Company().dir.path(), Company().path, name);
}

void Upgrade(benchmark::State& state) {
  qm::bench::TimedActivation(state, "QM0100", [] { return Copy("upgrade"); });
}

void Plain(benchmark::State& state) {
  qm::bench::TimedPlain(state, [] { return Copy("plain"); }, [](sqlite3* db) {
    Exec(db, "BEGIN IMMEDIATE");
    for (const char* table : kHeaders) {
      const NewLayout& n = Company().layouts.at(table);
      Exec(db, n.create);
      Exec(db, n.copy);
      Exec(db, std::string("DROP TABLE \"") + table + "\"");
      Exec(db, std::string("ALTER TABLE \"") + table + "_new\" RENAME TO \"" + table + "\"");
      for (const std::string& index : n.indexes) Exec(db, index);
    }
    Exec(db, "COMMIT");
  });
}

const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_CashBookUpgrade56A", Upgrade, "BM_PlainSqlite", Plain, kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"56A upgrade / plain SQLite", "BM_CashBookUpgrade56A", "BM_PlainSqlite", kRounds}});
}
