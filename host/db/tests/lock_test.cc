// Record locks between two sessions of one company.
#include <gtest/gtest.h>

#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class LockTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSample();
    Insert({Sample("B1", "R1", 1), Sample("B1", "R2", 1)});
    other_ = OpenDb();
    ASSERT_EQ(other_->OpenTable(SampleDef(), &theirs_), 0);
  }
  void TearDown() override {
    theirs_.reset();
    other_.reset();
    StoreTest::TearDown();
  }
  // Whether the other session can lock the record now (and lets it go).
  Status TheyLock(std::string_view ref) {
    Cursor c(*theirs_);
    Record r = Sample("B1", ref, 1);
    return c.Read(0, r.data(), /*lock=*/true);
  }
  std::unique_ptr<Database> other_;
  std::unique_ptr<Table> theirs_;
};

TEST_F(LockTest, LockedRecordIsRefusedToOtherSessionsAtOnce) {
  Cursor mine(*table_);
  Record r = Sample("B1", "R1", 1);
  ASSERT_EQ(mine.Read(0, r.data(), true), 0);
  EXPECT_EQ(TheyLock("R1"), status::kLockBusy);
  EXPECT_EQ(TheyLock("R2"), 0);

  Cursor their(*theirs_);
  Record same = Sample("B1", "R1", 1);
  ASSERT_EQ(their.Read(0, same.data()), 0);  // reading without a lock is fine
  EXPECT_EQ(their.Rewrite(same.data()), status::kLockBusy);
  EXPECT_EQ(their.Delete(), status::kLockBusy);
  EXPECT_EQ(mine.Rewrite(r.data()), 0);  // the holder writes

  // A locked read of another record moves the cursor's lock there.
  ASSERT_EQ(mine.Next(r.data(), true), 0);
  EXPECT_EQ(TheyLock("R1"), 0);
  EXPECT_EQ(TheyLock("R2"), status::kLockBusy);
  ASSERT_EQ(mine.Unlock(), 0);
  EXPECT_EQ(TheyLock("R2"), 0);

  {
    Cursor brief(*table_);
    Record b = Sample("B1", "R1", 1);
    ASSERT_EQ(brief.Read(0, b.data(), true), 0);
  }
  EXPECT_EQ(TheyLock("R1"), 0);  // gone with its cursor
}

TEST_F(LockTest, LocksReleasedInATransactionLastUntilItEnds) {
  Cursor mine(*table_);
  Record r = Sample("B1", "R1", 1);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(mine.Read(0, r.data(), true), 0);
  ASSERT_EQ(mine.Unlock(), 0);
  EXPECT_EQ(TheyLock("R1"), status::kLockBusy);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(TheyLock("R1"), 0);
}

TEST_F(LockTest, LockedFetchRereadsTheRecord) {
  Insert({Sample("B1", "R3", 1)});
  Cursor mine(*table_);
  Record r = Sample("B1", "R1", 1);
  ASSERT_EQ(mine.First(0, 0, r.data()), 0);
  ASSERT_EQ(mine.Next(r.data()), 0);  // R2, with R3 read ahead
  // The other session changes R3 while our block holds its old image.
  Cursor their(*theirs_);
  Record changed = Sample("B1", "R3", 1);
  ASSERT_EQ(their.Read(0, changed.data()), 0);
  PutInt(changed, SampleDef(), kFlag, 7);
  ASSERT_EQ(their.Rewrite(changed.data()), 0);
  ASSERT_EQ(mine.Next(r.data(), true), 0);
  EXPECT_EQ(GetText(r, SampleDef(), kRef).substr(0, 2), "R3");
  EXPECT_EQ(GetInt(r, SampleDef(), kFlag), 7);
}

}  // namespace
}  // namespace host::db::testing
