// The EFT upgrade of a company at "62A" with 20,000 payees through QM0105,
// beside plain SQLite copying the same rows twice, in the same run.
//
// Untimed: the sample company, its payee table made again in the 6.2 layout
// (QM0904's Create), one payee written and copied in SQL to 20,000 (codes
// P00001 to P20000, blank descriptions), the EFT entry at "62A"; the
// company file is kept and each round starts from a copy of it.
// Timed, upgrade: the activation's entry points (prerequisites, invoke):
// the payees read through QM0904, staged through QM0914, the table made
// afresh and the rows written through QM0102; the statement descriptions
// and the catalogue (both small here) with them.
// Timed, plain: one SQLite transaction that copies the rows into a staging
// table (with the new UNIQUIFIER and SWDEFAULT), drops and makes the payee
// table afresh from it, and drops the staging table.
//
// At the end the run prints the median of the rounds' ratios (wall, CPU).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "activation_rounds.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "cash_book_setup.h"
#include "company_sql.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

using qm::bench::Check;
using qm::bench::Exec;

constexpr int kRounds = 5;

int Payees() {
  const char* n = std::getenv("QM_BENCH_PAYEES");
  return n != nullptr ? std::atoi(n) : 20000;
}

struct Template {
  host::testing::TempDir dir{"qm-eft-upgrade-bench"};
  std::string path = (dir / "template.db").string();
};

const Template& Company() {
  static Template made;
  static const bool ready = [] {
    std::string error;
    Check(MakeSampleCompany(made.path, &error) == 0, "the sample company");
    {
      auto on = qm::bench::SignOnWithMeters(made.path, true);
      Check(on->on->database().DropTable("QMYPMISC") == 0, "drop QMYPMISC");
      Check(on->client.Create("QM0904").status == 0, "the 6.2 payee table");
    }
    auto company = qm::bench::OpenForFixture(made.path);
    host::db::Database& db = *company;
    // One payee of the 6.2 layout, P00001 of TDBANK, every other text
    // blanks of its width and every number 0.
    qm::bench::InsertDefaultRow(db, "QMYPMISC", {{"MISCCODE", "P00001"}, {"BANKCODE", "TDBANK"}});
    qm::bench::CopyRows(db, "QMYPMISC", "1 = 1", Payees(),
                        {{"MISCCODE", "CAST(printf('P%05d      ', n) AS BLOB)"}});
    Exec(db, "DELETE FROM host_register WHERE app_id = 'YP'; INSERT INTO host_register (app_id, "
             "selector, program_id, version, active) VALUES ('YP', '00', 'YP', '62A', 1)");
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
  qm::bench::TimedActivation(state, "QM0105", [] { return Copy("upgrade"); });
}

void Plain(benchmark::State& state) {
  qm::bench::TimedPlain(state, [] { return Copy("plain"); }, [](sqlite3* db) {
    Exec(db, "BEGIN IMMEDIATE");
    Exec(db, "CREATE TABLE staged AS SELECT *, 0 AS UNIQUIFIER, 1 AS SWDEFAULT FROM QMYPMISC");
    Exec(db, "DROP TABLE QMYPMISC");
    Exec(db, "CREATE TABLE QMYPMISC AS SELECT * FROM staged");
    Exec(db, "CREATE UNIQUE INDEX QMYPMISC_key ON QMYPMISC (MISCCODE, BANKCODE, UNIQUIFIER)");
    Exec(db, "DROP TABLE staged");
    Exec(db, "COMMIT");
  });
}

const bool kRegistered = [] {
  qm::bench::RegisterRounds("BM_EftUpgrade", Upgrade, "BM_PlainSqlite", Plain, kRounds);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv, {{"EFT upgrade / plain SQLite", "BM_EftUpgrade", "BM_PlainSqlite", kRounds}});
}
