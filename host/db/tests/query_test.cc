// The query service: parameterised reads over the company's tables.
#include <gtest/gtest.h>

#include "host/db/query.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

// Runs SQL text with bound values against four sample rows and checks the results, the end of a
// fetch and the statements that are refused. QueryFirstValue returns one value, Query steps
// through rows, and UpdateRows changes a set of rows. The expected sums and counts all follow from
// the rows stored in SetUp, so a change there means working them out again.
class QueryTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the database is used.
    if (HasFatalFailure()) return;
    MakeSample();
    Insert({Sample("B1", "R1", 1, 20260101, 1500), Sample("B1", "R2", 1, 20260301, 2500),
            Sample("B2", "R1", 1, 20260201, 700), Sample("B1", "R3", 1, 20270101, 9000)});
  }
  // Pads with blanks to the field's width, because stored text fills its field and is compared
  // whole. The text must not be longer than the given size.
  static SqlValue Text(std::string_view s, std::size_t size) {
    std::vector<std::uint8_t> b(size, ' ');
    std::copy(s.begin(), s.end(), b.begin());
    return b;
  }
};

TEST_F(QueryTest, SumOfOneBankOverADateRange) {
  // Values are taken in the order of the question marks. The 9000 of B1 is dated 2027 and the 700
  // belongs to B2, so neither counts.
  const SqlValue params[] = {Text("B1", 12), std::int64_t{20260101}, std::int64_t{20261231}};
  QueryValue v;
  ASSERT_EQ(QueryFirstValue(*db_,
                            "SELECT sum(\"AMOUNT\") FROM \"QMTEST\" WHERE \"BANKCODE\" = ? "
                            "AND \"DATE\" BETWEEN ? AND ?",
                            params, &v),
            0)
      << db_->last_error();
  EXPECT_EQ(std::get<std::int64_t>(v), 4000);  // 1.500 + 2.500, unscaled

  // A query without rows gives a status of its own rather than an empty value.
  const SqlValue nobody[] = {Text("B9", 12)};
  EXPECT_EQ(QueryFirstValue(*db_, "SELECT \"AMOUNT\" FROM \"QMTEST\" WHERE \"BANKCODE\" = ?",
                            nobody, &v),
            status::kNotFound);
}

TEST_F(QueryTest, RowsOneByOne) {
  std::unique_ptr<Query> q;
  ASSERT_EQ(Query::Open(*db_,
                        "SELECT \"BANKCODE\", count(*), sum(\"AMOUNT\") FROM \"QMTEST\" "
                        "GROUP BY \"BANKCODE\" ORDER BY \"BANKCODE\"",
                        {}, &q),
            0);
  ASSERT_EQ(q->columns(), 3);
  std::vector<std::pair<std::int64_t, std::int64_t>> rows;
  Status s;
  // Next comes before the first row as well, and columns count from 0, so 1 is the count and 2 the
  // sum.
  while ((s = q->Next()) == 0)
    rows.emplace_back(std::get<std::int64_t>(q->Value(1)), std::get<std::int64_t>(q->Value(2)));
  EXPECT_EQ(s, status::kEndOfFetch);
  // B1 has 1500 + 2500 + 9000 = 13000 in three rows.
  EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 13000}, {1, 700}}));
  EXPECT_EQ(q->Next(), status::kEndOfFetch);
}

TEST_F(QueryTest, OnlySingleReadingStatementsWithTheirParametersRun) {
  const char* refused[] = {
      "DELETE FROM \"QMTEST\"",
      "SELECT 1; DELETE FROM \"QMTEST\"",
      "COMMIT",
      "ATTACH DATABASE 'x.db' AS x",
      "PRAGMA journal_mode = DELETE",
      "SELECT * FROM \"NOSUCH\"",
      "SELECT ?",  // one parameter, none given
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    std::unique_ptr<Query> q;
    EXPECT_EQ(Query::Open(*db_, sql, {}, &q), status::kInvalidValue);
    EXPECT_EQ(q, nullptr);
  }
  // All four rows remain, so neither DELETE ran, not even the one behind a valid SELECT.
  EXPECT_EQ(Count(), 4);
}

TEST_F(QueryTest, HostileValueMatchesOnlyItself) {
  const std::string hostile = "' OR 1=1 --";
  Insert({Sample(hostile, "R1", 1)});
  const SqlValue params[] = {Text(hostile, 12)};
  QueryValue v;
  ASSERT_EQ(QueryFirstValue(*db_, "SELECT count(*) FROM \"QMTEST\" WHERE \"BANKCODE\" = ?",
                            params, &v),
            0);
  // Were the value read as SQL, its OR 1=1 would match all five rows.
  EXPECT_EQ(std::get<std::int64_t>(v), 1);
}

// Numbered parameters ("?1") name the value they take wherever they stand,
// once or again, on either engine.
TEST_F(QueryTest, NumberedParametersTakeTheirOwnValue) {
  // The text uses ?2 first and twice, so values handed out by position would go wrong. Of B1's
  // rows up to the end of 2026, only the one of 20260101 lies before ?2; the other gives NULL,
  // which sum skips.
  const SqlValue params[] = {Text("B1", 12), std::int64_t{20260201}, std::int64_t{20261231}};
  QueryValue v;
  ASSERT_EQ(QueryFirstValue(*db_,
                            "SELECT sum(CASE WHEN \"DATE\" < ?2 THEN \"AMOUNT\" END) FROM "
                            "\"QMTEST\" WHERE \"BANKCODE\" = ?1 AND \"DATE\" <= ?3 AND "
                            "\"DATE\" <> ?2",
                            params, &v),
            0)
      << db_->last_error();
  EXPECT_EQ(std::get<std::int64_t>(v), 1500);
}

// A set update of a fixed list: only one UPDATE with its parameters runs,
// whole, and inside a transaction it goes with that transaction.
TEST_F(QueryTest, SetUpdatesRunAloneAndGoWithTheCallersTransaction) {
  const std::string update =
      "UPDATE \"QMTEST\" SET \"SWFLAG\" = 1 WHERE \"BANKCODE\" = ? AND \"DATE\" <= ?";
  const SqlValue params[] = {Text("B1", 12), std::int64_t{20261231}};
  // One value for the two parameters of the update, which must be refused.
  const SqlValue one[] = {Text("B1", 12)};
  for (const auto& [sql, values] : std::vector<std::pair<std::string, std::span<const SqlValue>>>{
           {"SELECT 1", {}},
           {"DELETE FROM \"QMTEST\" WHERE \"BANKCODE\" = ?", one},
           {update + "; DELETE FROM \"QMTEST\"", params},
           {update, one}}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(UpdateRows(*db_, sql, values), status::kInvalidValue);
  }
  const auto flagged = [&] {
    QueryValue v;
    EXPECT_EQ(QueryFirstValue(*db_, "SELECT count(*) FROM \"QMTEST\" WHERE \"SWFLAG\" = 1", {},
                              &v),
              0);
    return std::get<std::int64_t>(v);
  };
  // Shows that the refused statements changed nothing, and gives the starting point for the counts
  // below.
  EXPECT_EQ(flagged(), 0);
  ASSERT_EQ(db_->Begin(), 0);
  std::int64_t changed = 0;
  ASSERT_EQ(UpdateRows(*db_, update, params, &changed), 0) << db_->last_error();
  // R1 and R2 of B1; its R3 is dated after the limit.
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(flagged(), 2);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(flagged(), 0);
  // Without a transaction around it, the same update stands by itself.
  ASSERT_EQ(UpdateRows(*db_, update, params, &changed), 0);
  EXPECT_EQ(flagged(), 2);
}

}  // namespace
}  // namespace host::db::testing
