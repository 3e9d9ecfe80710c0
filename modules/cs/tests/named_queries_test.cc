// The built-in queries of the query view over a small table shaped like the
// transaction headers: the sum a bank asks for, and what is refused.
#include "modules/cs/named_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace host::modules::cs {
namespace {

using core::FieldType;

// The fields lie end to end: 12 + 12 + 5 + 10 bytes make the record length of 39. MakeHeaders
// writes at these same offsets, so the two change together.
db::TableDef HeaderDef() {
  db::TableDef def;
  def.name = "QMTRHD";
  def.record_length = 39;
  def.fields = {{"BANKCODE", 0, 12, FieldType::kText, 0},
                {"REFERENCE", 12, 12, FieldType::kText, 0},
                {"DATE", 24, 5, FieldType::kDate, 0},
                {"GLAMOUNT", 29, 10, FieldType::kDecimal, 3}};
  // The segments are indexes into def.fields, so the key is BANKCODE followed by REFERENCE.
  def.keys = {{0, {0, 1}}};
  return def;
}

struct Row {
  const char* bank;
  const char* reference;
  std::int32_t date;
  const char* amount;
};

// The January rows of TDBANK add up to 100.250 - 20.125 + 0.875 = 81.000. R4 and R5 lie one day
// outside either end of the month, so a range that is off by a day changes the sum. USBANK repeats
// the reference R1 under another bank.
const Row kRows[] = {
    {"TDBANK", "R1", 20250101, "100.250"},   {"TDBANK", "R2", 20250115, "-20.125"},
    {"TDBANK", "R3", 20250131, "0.875"},     {"TDBANK", "R4", 20250201, "999.000"},
    {"TDBANK", "R5", 20241231, "500.000"},   {"USBANK", "R1", 20250110, "7.000"},
};

// Each test gets a company file of its own in a temporary directory. The table is made by
// MakeHeaders and not by SetUp, so that a test can also run without it.
class NamedQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // A company a user can sign on to, for the view test.
    const auto made = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) +
                                           " company create " + host::testing::ShellQuote(path()));
    ASSERT_EQ(made.exit, 0) << made.output;
    ASSERT_EQ(db::Database::Open(path(), &db_), 0);
    // The activation made the cash book's transaction headers; these tests
    // make a table of their own, of the columns the query reads, by hand.
    ASSERT_EQ(db_->DropTable("QMTRHD"), 0);
  }

  void MakeHeaders() {
    const db::TableDef def = HeaderDef();
    ASSERT_EQ(db_->CreateTable(def), 0);
    std::unique_ptr<db::Table> table;
    ASSERT_EQ(db_->OpenTable(def, &table), 0);
    db::Cursor cursor(*table);
    for (const Row& r : kRows) {
      // Filling the record with blanks pads the two text fields, as the copies below bring neither
      // padding nor a terminating NUL.
      std::vector<std::uint8_t> rec(static_cast<std::size_t>(def.record_length), ' ');
      std::memcpy(rec.data(), r.bank, std::strlen(r.bank));
      std::memcpy(rec.data() + 12, r.reference, std::strlen(r.reference));
      ASSERT_EQ(core::DateWrite(core::Date{r.date}, rec.data() + 24), 0);
      core::Decimal amount;
      ASSERT_EQ(core::Decimal::Parse(r.amount, &amount), 0);
      // The 10 bytes and 3 decimals are those HeaderDef gives GLAMOUNT.
      ASSERT_EQ(core::PackedWrite(amount, 10, 3, rec.data() + 29), 0);
      ASSERT_EQ(cursor.Insert(rec.data()), 0);
    }
  }

  std::string path() const { return (dir_ / "company.db").string(); }

  // Declared before db_ because members are destroyed in reverse order: the database is closed
  // before its directory goes.
  host::testing::TempDir dir_{"qm-cs-query"};
  std::unique_ptr<db::Database> db_;
};

TEST_F(NamedQueries, SumsTheBanksAmountsOverTheDateRangeInTheSecondColumn) {
  MakeHeaders();
  // Starting on 2 January leaves out R1, so -20.125 + 0.875 gives -19.250. The range over both
  // years takes in all five TDBANK rows: 81.000 + 999.000 + 500.000 = 1580.000.
  const struct {
    const char* bank;
    const char* from;
    const char* to;
    const char* sum;  // null: no row
  } kCases[] = {
      {"TDBANK", "20250101", "20250131", "81.000"},   // both ends included
      {"TDBANK", "2025-01-02", "2025-01-31", "-19.250"},
      {"TDBANK", "20240101", "20251231", "1580.000"},
      {"USBANK", "20250101", "20250131", "7.000"},
      {"TDBANK", "20260101", "20261231", nullptr},    // nothing in the range
      {"NOBANK", "20250101", "20250131", nullptr},
      {"TD", "20250101", "20250131", nullptr},        // no prefix match
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.from + ".." + c.to);
    const std::string params[] = {c.bank, c.from, c.to};
    std::vector<QueryRow> rows;
    ASSERT_EQ(RunNamedQuery(*db_, "QMBANKGLSUM", params, &rows), 0);
    // An empty range must give no row at all, not a row with a zero sum. The loop moves on here
    // because rows[0] would not exist.
    if (c.sum == nullptr) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text[0], c.bank);
    EXPECT_EQ(rows[0].text[1], c.sum);
    // The sum is answered twice, as text and as a number, and both must keep the three decimals.
    EXPECT_EQ(rows[0].number[1].ToString(), c.sum);
  }
}

TEST_F(NamedQueries, RefusesWhatIsNoQueryOrNoValueOfItsParameters) {
  MakeHeaders();
  // One row is put in beforehand, so a refused query that cleared or filled its output would show
  // in the size.
  const std::vector<QueryRow> kept(1);
  // The cases cover unknown names, too few and too many parameters, and values that do not fit.
  // "BANKCODE13CHR" has 13 characters against the 12 of BANKCODE, and 20250230 is a day that does
  // not exist.
  const struct {
    const char* name;
    std::vector<std::string> params;
    Status status;
  } kCases[] = {
      {"SELECT 1", {}, status::kNotFound},
      {"QMBANKGLSUMX", {"TDBANK", "20250101", "20250131"}, status::kNotFound},
      {"QMBANKGLSUM", {"TDBANK", "20250101"}, status::kInvalidValue},
      {"QMBANKGLSUM", {"TDBANK", "20250101", "20250131", "x"}, status::kInvalidValue},
      {"QMBANKGLSUM", {"BANKCODE13CHR", "20250101", "20250131"}, status::kInvalidValue},
      {"QMBANKGLSUM", {"TDBANK", "20250230", "20250131"}, status::kInvalidValue},
      {"QMBANKGLSUM", {"TDBANK", "20250101", "Jan 31"}, status::kInvalidValue},
      {"QMTRBF", {"TDBANK", "20250101", "yes"}, status::kInvalidValue},
      {"QMTRBF", {"TDBANK", "20250101", "1 OR 1"}, status::kInvalidValue},
      {"QMTRBF", {"TDBANK", "20250101", ""}, status::kInvalidValue},
      {"QMTRBFPD", {"TDBANK", "20250101", "0", "001", "12", "2025", "2025"},
       status::kInvalidValue},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<QueryRow> rows = kept;
    EXPECT_EQ(RunNamedQuery(*db_, c.name, c.params, &rows), c.status);
    EXPECT_EQ(rows.size(), 1u) << "a refused query leaves the rows";
  }
}

// Pasted into the statement, this text would close the quote and add a condition that is true for
// every row. Taken as a value it is merely a bank that no row has, so the query succeeds and the
// row put in beforehand is gone.
TEST_F(NamedQueries, AQuoteInAParameterIsAValueNotSql) {
  MakeHeaders();
  const std::string params[] = {"X' OR '1'='1", "20000101", "20991231"};
  std::vector<QueryRow> rows(1);
  ASSERT_EQ(RunNamedQuery(*db_, "QMBANKGLSUM", params, &rows), 0);
  EXPECT_TRUE(rows.empty());
}

// MakeHeaders is not called, and SetUp has dropped QMTRHD, so the query has no table to read. The
// failure must leave its text in the database's last error and the caller's row in place.
TEST_F(NamedQueries, ACompanyWithoutTheTableAnswersTheStoresFailure) {
  const std::string params[] = {"TDBANK", "20250101", "20250131"};
  std::vector<QueryRow> rows(1);
  const Status s = RunNamedQuery(*db_, "QMBANKGLSUM", params, &rows);
  EXPECT_NE(s, 0);
  EXPECT_NE(db_->last_error(), "");
  EXPECT_EQ(rows.size(), 1u);
}

// The query view as the bank view uses it: the query by name, its
// parameters, Process, then the rows by Fetch.
constexpr const char* kViewScript = R"(
create CS0120
open q CS0120
put q QUERYID QMBANKGLSUM
put q PARAM1 TDBANK
put q PARAM2 20250101
put q PARAM3 20250131
process q
expect q ROWS 1
expect q COLUMNS 2
browse q ""
fetch q
expect q ROWNUM 1
expect q COL1 TDBANK
expect q COL2 81.000
expect q NUM2 81
fetch q
expect 1021
put q PARAM1 USBANK
process q
fetch q
expect q NUM2 7
put q PARAM1 NOBANK
process q
expect q ROWS 0
fetch q
expect 1021
put q PARAM3 "Jan 31"
process q
expect 1140
expect message 32716
fetch q
expect 1021
put q QUERYID "SELECT 1"
process q
expect 1020
insert q
expect 103
)";

// The script sets only PARAM1 before its second and third runs, so the other parameters have to
// last from one Process to the next. It also fetches after each run without a new browse, which
// requires Process to start the walk again. After the refused "Jan 31" a fetch must find nothing.
TEST_F(NamedQueries, TheQueryViewRunsAQueryByNameAndFetchesItsRows) {
  MakeHeaders();
  // The test's own connection is closed before another process opens the same file.
  db_.reset();
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  const std::string script = (dir_ / "query.qms").string();
  std::ofstream(script) << kViewScript;
  const auto run = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " run " +
                                        host::testing::ShellQuote(script) + " --company " +
                                        host::testing::ShellQuote(path()));
  // The expectations inside the script reach the test through the exit code alone; the output is
  // shown to tell which one failed.
  EXPECT_EQ(run.exit, 0) << run.output;
}

}  // namespace
}  // namespace host::modules::cs
