// Nested transactions of a connection.
#include <gtest/gtest.h>

#include "host/db/store_status.h"
#include "host/services/lock_table.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class TransactionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSample();
  }
  bool Has(std::string_view ref) {
    Cursor c(*table_);
    Record r = Sample("B1", ref, 1);
    return c.Read(0, r.data()) == 0;
  }
};

TEST_F(TransactionTest, InnerRollbackKeepsOuterWork) {
  Cursor c(*table_);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "OUTER", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "INNER", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "INNERMOST", 1).data()), 0);
  ASSERT_EQ(db_->Commit(), 0);  // into the inner level
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(db_->transaction_depth(), 1);
  EXPECT_TRUE(Has("OUTER"));
  EXPECT_FALSE(Has("INNER"));
  EXPECT_FALSE(Has("INNERMOST"));
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_TRUE(Has("OUTER"));

  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "GONE", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_FALSE(Has("GONE"));
  EXPECT_EQ(Count(), 1);
}

TEST_F(TransactionTest, NestingLimitsAndStrayEnds) {
  EXPECT_EQ(db_->Commit(), kNoTransaction);
  EXPECT_EQ(db_->Rollback(), kNoTransaction);
  for (int i = 0; i < kMaxTransactionDepth; ++i) ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(db_->Begin(), kTooManyTransactions);
  EXPECT_EQ(db_->transaction_depth(), kMaxTransactionDepth);
  for (int i = 0; i < kMaxTransactionDepth; ++i) ASSERT_EQ(db_->Commit(), 0);
  EXPECT_EQ(db_->Commit(), kNoTransaction);
}

TEST_F(TransactionTest, OtherConnectionsSeeOnlyCommittedWorkAndWaitBounded) {
  DatabaseOptions quick;
  quick.busy_timeout = std::chrono::milliseconds(50);
  auto other = OpenDb(quick);
  std::unique_ptr<Table> theirs;
  ASSERT_EQ(other->OpenTable(SampleDef(), &theirs), 0);
  Cursor mine(*table_), their(*theirs);

  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(mine.Insert(Sample("B1", "PENDING", 1).data()), 0);
  Record r = Sample("B1", "PENDING", 1);
  EXPECT_EQ(their.Read(0, r.data()), status::kNotFound);
  // A writer waits for the open transaction, and gives up after its bound.
  EXPECT_EQ(their.Insert(Sample("B2", "X", 1).data()), status::kLockTimeout);
  EXPECT_EQ(other->Begin(), status::kLockTimeout);
  EXPECT_EQ(other->transaction_depth(), 0);
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_EQ(their.Read(0, r.data()), 0);
  EXPECT_EQ(their.Insert(Sample("B2", "X", 1).data()), 0);
}

TEST_F(TransactionTest, ClosingWithAnOpenTransactionRollsItBack) {
  auto other = OpenDb();
  {
    std::unique_ptr<Table> t;
    ASSERT_EQ(other->OpenTable(SampleDef(), &t), 0);
    ASSERT_EQ(other->Begin(), 0);
    Cursor c(*t);
    ASSERT_EQ(c.Insert(Sample("B1", "LOST", 1).data()), 0);
  }
  other.reset();
  EXPECT_FALSE(Has("LOST"));
  EXPECT_EQ(db_->Begin(), 0);  // the write lock was given back
  EXPECT_EQ(db_->Commit(), 0);
}

// A named lock the session gives back inside its transaction stays held
// until the outermost level ends, by commit, rollback or the connection's
// end; a record lock's test frees the record at once.
TEST_F(TransactionTest, NamesGivenBackInsideATransactionAreHeldUntilItEnds) {
  const std::string file = services::LockFilePath(path_);
  std::unique_ptr<services::LockOwner> mine, theirs;
  ASSERT_EQ(services::LockOwner::Open(file, &mine), 0);
  ASSERT_EQ(services::LockOwner::Open(file, &theirs), 0);
  DatabaseOptions options;
  options.locks = mine.get();
  for (const char* end : {"commit", "rollback", "close"}) {
    auto db = OpenDb(options);
    ASSERT_EQ(db->Begin(), 0);
    ASSERT_EQ(db->Begin(), 0);
    ASSERT_EQ(mine->Lock("ABCDEFQM_OPTIONS"), 0);
    ASSERT_EQ(mine->Unlock("ABCDEFQM_OPTIONS"), 0);
    EXPECT_EQ(db->CheckRecordFree("record B1"), 0);
    EXPECT_EQ(theirs->Lock("record B1"), 0) << end;  // the test held nothing
    ASSERT_EQ(theirs->Unlock("record B1"), 0);
    ASSERT_EQ(db->Commit(), 0);  // the inner level: still held
    EXPECT_EQ(theirs->Lock("ABCDEFQM_OPTIONS"), status::kLockBusy) << end;
    if (std::string(end) == "commit") ASSERT_EQ(db->Commit(), 0);
    if (std::string(end) == "rollback") ASSERT_EQ(db->Rollback(), 0);
    if (std::string(end) == "close") db.reset();
    EXPECT_EQ(theirs->Lock("ABCDEFQM_OPTIONS"), 0) << end;
    ASSERT_EQ(theirs->Unlock("ABCDEFQM_OPTIONS"), 0);
  }
}

}  // namespace
}  // namespace host::db::testing
