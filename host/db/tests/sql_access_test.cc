// Statements and reads by SQL on a company's tables (sql_access.h): what
// the tests and benchmark fixtures outside the store use to damage a
// company or count its rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/db/sql_access.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

// Runs SQL text through the connection the store fixture opens, against a table of three known
// rows, and judges each call by its status and by what the table holds afterwards. The set-up
// gives each test the same rows: two of bank B1 and one of B2, with all uniquifiers 1. Changes go
// through ExecuteSql, reads through QueryText and QueryInteger, and a row count after a change or
// a refusal shows what really stayed. The last test reads the schema and has the store's structure
// checked.
class SqlAccessTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A fatal assertion leaves only the function it stands in, so a base set-up that failed that
    // way would otherwise run on into MakeSample.
    if (HasFatalFailure()) return;
    MakeSample();
    Insert({Sample("B1", "R1", 1, 20260101, 1500), Sample("B1", "R2", 1, 20260301, 2500),
            Sample("B2", "R1", 1, 20260201, 700)});
  }
  // Text fields are stored filled with blanks to their width, so "B1" is bound as B1 and ten
  // blanks, the 12 bytes the row holds.
  static SqlValue Bank(std::string_view code) {
    std::string padded(code);
    padded.resize(12, ' ');
    return SqlBytes(padded);
  }
  // Hides the fixture's Count, which asks the open table; this one counts in SQL, with the
  // condition pasted into the text. The -1 keeps a failed query from passing for a count of zero.
  std::int64_t Count(const char* where = "1 = 1") {
    std::int64_t n = -1;
    EXPECT_EQ(QueryInteger(*db_, std::string("SELECT count(*) FROM \"QMTEST\" WHERE ") + where, {},
                           &n),
              0)
        << db_->last_error();
    return n;
  }
};

TEST_F(SqlAccessTest, AChangeBindsItsValuesAndCountsTheRows) {
  std::int64_t changed = -1;
  ASSERT_EQ(ExecuteSql(*db_, "UPDATE \"QMTEST\" SET \"AMOUNT\" = ? WHERE \"BANKCODE\" = ?",
                       {std::int64_t{9}, Bank("B1")}, &changed),
            0)
      << db_->last_error();
  EXPECT_EQ(changed, 2);
  // A value that looks like SQL stays a value.
  ASSERT_EQ(ExecuteSql(*db_, "DELETE FROM \"QMTEST\" WHERE \"BANKCODE\" = ?",
                       {SqlBytes("B2' OR '1' = '1")}, &changed),
            0);
  // Still 2 from the update had the call not set it. Pasted between quotes, the value would have
  // made the condition true for all three rows.
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Count("\"AMOUNT\" = 9"), 2);
  EXPECT_EQ(Count(), 3);
}

TEST_F(SqlAccessTest, SeveralStatementsRunWholeOrNotAtAll) {
  // The second fails: the first's delete is undone with it.
  EXPECT_EQ(ExecuteSql(*db_, "DELETE FROM \"QMTEST\"; INSERT INTO \"QMTEST\" (\"NOSUCH\") VALUES (1)"),
            status::kInvalidValue);
  EXPECT_EQ(Count(), 3);
  // Inside the caller's transaction, a rollback undoes it.
  ASSERT_EQ(db_->Begin(), 0);
  // Every sample row has uniquifier 1, so the delete empties the table and the update succeeds on
  // no rows.
  ASSERT_EQ(ExecuteSql(*db_, "DELETE FROM \"QMTEST\" WHERE \"UNIQUIFIER\" = 1; "
                             "UPDATE \"QMTEST\" SET \"AMOUNT\" = 0"),
            0)
      << db_->last_error();
  // The connection sees its own uncommitted delete.
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(Count(), 3);
}

TEST_F(SqlAccessTest, WhatWouldUpsetTheConnectionIsRefused) {
  struct Case {
    const char* sql;
    std::vector<SqlValue> params;
  };
  const Case cases[] = {
      {"COMMIT", {}},
      {"  begin immediate", {}},
      {"SAVEPOINT s", {}},
      // Without the refusal, the commit would keep the delete before it.
      {"DELETE FROM \"QMTEST\"; COMMIT", {}},
      {"PRAGMA journal_mode = DELETE", {}},
      {"ATTACH 'other.db' AS o", {}},
      // Parameters go with one statement, and all of them.
      {"DELETE FROM \"QMTEST\" WHERE \"BANKCODE\" = ?; DELETE FROM \"QMTEST\"", {Bank("B1")}},
      {"DELETE FROM \"QMTEST\" WHERE \"BANKCODE\" = ?", {}},
      {"DELETE FROM \"QMTEST\"", {Bank("B1")}},
      {"DELETE FROM", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ExecuteSql(*db_, c.sql, c.params), status::kInvalidValue);
    EXPECT_FALSE(db_->last_error().empty());
    // Neither a refused BEGIN nor the call itself may leave a transaction open, or the next case
    // would run inside it.
    EXPECT_EQ(db_->transaction_depth(), 0);
    EXPECT_EQ(Count(), 3);
  }
}

TEST_F(SqlAccessTest, RowsComeAsText) {
  TextRows rows;
  ASSERT_EQ(QueryText(*db_,
                      "SELECT \"BANKCODE\", \"AMOUNT\", NULL, 2.5 FROM \"QMTEST\" "
                      "WHERE \"BANKCODE\" = ? ORDER BY \"REFERENCE\"",
                      {Bank("B1")}, &rows),
            0)
      << db_->last_error();
  // Trailing blanks are kept, the amount comes unscaled (1500 for 1.500), and NULL comes as an
  // empty string.
  EXPECT_EQ(rows, (TextRows{{"B1          ", "1500", "", "2.5"}, {"B1          ", "2500", "", "2.5"}}));
  // Only statements that read.
  EXPECT_EQ(QueryText(*db_, "DELETE FROM \"QMTEST\"", {}, &rows), status::kInvalidValue);
  // The two rows of the earlier query are gone: a refused read empties its result.
  EXPECT_TRUE(rows.empty());
  std::int64_t n = 7;
  EXPECT_EQ(QueryInteger(*db_, "SELECT \"AMOUNT\" FROM \"QMTEST\" WHERE \"BANKCODE\" = ?",
                         {Bank("B9")}, &n),
            status::kNotFound);
  // Unlike the query above, which yields no row, max over no rows yields one row holding NULL;
  // both count as not found and leave n at 7.
  EXPECT_EQ(QueryInteger(*db_, "SELECT max(\"AMOUNT\") FROM \"QMTEST\" WHERE \"BANKCODE\" = ?",
                         {Bank("B9")}, &n),
            status::kNotFound);
  EXPECT_EQ(n, 7);
}

TEST_F(SqlAccessTest, TheSchemaAndTheStructureCheck) {
  std::vector<SchemaEntry> schema;
  ASSERT_EQ(ReadSchema(*db_, &schema), 0) << db_->last_error();
  EXPECT_TRUE(std::is_sorted(schema.begin(), schema.end(),
                             [](const SchemaEntry& a, const SchemaEntry& b) { return a.name < b.name; }));
  const auto table = std::find_if(schema.begin(), schema.end(),
                                  [](const SchemaEntry& e) { return e.name == "QMTEST"; });
  ASSERT_NE(table, schema.end());
  EXPECT_EQ(table->type, SchemaEntry::kTable);
  EXPECT_NE(table->definition.find("\"BANKCODE\""), std::string::npos) << table->definition;
  // The index is recognised by the table its definition names, not by its own name.
  EXPECT_TRUE(std::any_of(schema.begin(), schema.end(), [](const SchemaEntry& e) {
    return e.type == SchemaEntry::kIndex && e.definition.find("\"QMTEST\"") != std::string::npos;
  }));
  // Filled beforehand, so that an empty list afterwards shows the check replaced the contents.
  std::vector<std::string> problems = {"left over"};
  ASSERT_EQ(CheckStoreStructure(*db_, &problems), 0) << db_->last_error();
  EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace host::db::testing
