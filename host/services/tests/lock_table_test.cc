// The lock table on the run's engine: a lock file, or the advisory locks of
// a PostgreSQL server (QM_TEST_POSTGRES_CLUSTER, host/db/scratch_database.h).
#include "host/services/lock_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/db/company_address.h"
#include "host/db/scratch_database.h"
#include "host/db/server_locks.h"

namespace host::services {
namespace {

using namespace std::string_literals;

class LockTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir_template = ::testing::TempDir() + "locksXXXXXX";
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    dir_ = dir_template;
    path_ = LockFilePath(dir_ + "/company.db");
    company_ = scratch_.CompanyName(dir_ + "/company.db");
    a_ = NewOwner();
    b_ = NewOwner();
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  std::unique_ptr<LockOwner> NewOwner() {
    std::unique_ptr<LockOwner> owner;
    std::string error;
    EXPECT_EQ(db::OpenCompanyLocks(company_, &owner, &error), status::kOk) << error;
    return owner;
  }
  // Takes `name` once the locks of a killed process are gone: at once for a
  // lock file (the kernel frees them with the process), within a bounded
  // wait on a server (which frees them when it sees the connection drop).
  Status TakeAfterKill(LockOwner& owner, std::string_view name, bool record = false) {
    LockWait wait;
    wait.limit = db::EngineOf(company_) == db::CompanyEngine::kPostgres
                     ? std::chrono::milliseconds(10000)
                     : std::chrono::milliseconds(0);
    if (!record) return owner.Wait(name, wait);
    const auto deadline = std::chrono::steady_clock::now() + wait.limit;
    for (;;) {
      const Status s = owner.LockRecord(name);
      if (s != status::kLockBusy || std::chrono::steady_clock::now() >= deadline) return s;
      std::this_thread::sleep_for(wait.pause);
    }
  }

  db::ScratchDatabases scratch_;
  std::string dir_;
  std::string path_;
  std::string company_;
  std::unique_ptr<LockOwner> a_;  // two sessions of one process
  std::unique_ptr<LockOwner> b_;
};

TEST_F(LockTableTest, AnotherSessionIsRefusedUntilTheLastReleaseOrTheEnd) {
  ASSERT_EQ(a_->Lock("ABCDEFQMPOST"), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEFQMPOST"), status::kLockBusy);
  EXPECT_EQ(b_->Lock("ABCDEFQMCLRE"), status::kOk);

  // Counted: the second take needs a second release.
  ASSERT_EQ(a_->Lock("ABCDEFQMPOST"), status::kOk);
  ASSERT_EQ(a_->Unlock("ABCDEFQMPOST"), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEFQMPOST"), status::kLockBusy);
  ASSERT_EQ(a_->Unlock("ABCDEFQMPOST"), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEFQMPOST"), status::kOk);
  EXPECT_EQ(a_->Unlock("ABCDEFQMPOST"), status::kLockNotHeld);

  // The end of B's session frees both of its locks.
  b_.reset();
  EXPECT_EQ(a_->Lock("ABCDEFQMPOST"), status::kOk);
  EXPECT_EQ(a_->Lock("ABCDEFQMCLRE"), status::kOk);
}

// A test asks without taking: the name stays free for anyone, held names
// answer busy to other sessions only, and two sessions testing at once
// never refuse each other.
TEST_F(LockTableTest, TestAsksWhetherAnotherSessionHoldsTheNameWithoutTakingIt) {
  EXPECT_EQ(a_->Test("ABCDEFQMADJBTCHGEN  "), status::kOk);
  EXPECT_EQ(b_->Test("ABCDEFQMADJBTCHGEN"), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEFQMADJBTCHGEN"), status::kOk);
  EXPECT_EQ(b_->Test("ABCDEFQMADJBTCHGEN"), status::kOk);
  EXPECT_EQ(a_->Test("ABCDEFQMADJBTCHGEN  "), status::kLockBusy);
  EXPECT_EQ(a_->Test("ABCDEFQMPLINBTCHGEN"), status::kOk);
  ASSERT_EQ(b_->Unlock("ABCDEFQMADJBTCHGEN"), status::kOk);
  EXPECT_EQ(a_->Test("ABCDEFQMADJBTCHGEN"), status::kOk);
  EXPECT_EQ(a_->Lock("ABCDEFQMADJBTCHGEN"), status::kOk);
}

// While a hold is open (the session's transaction), a name given back stays
// locked until the hold ends; taken again meanwhile, it is simply held; a
// test lock (UnlockNow) is free at once; holds nest.
TEST_F(LockTableTest, NamesGivenBackDuringAHoldStayLockedUntilItEnds) {
  const std::string counter = "ABCDEFQM_OPTIONS\0\0\0\0"s;
  a_->HoldReleases();
  ASSERT_EQ(a_->Lock(counter), status::kOk);
  ASSERT_EQ(a_->Unlock(counter), status::kOk);
  EXPECT_EQ(b_->Lock(counter), status::kLockBusy);
  EXPECT_EQ(a_->Unlock(counter), status::kLockNotHeld);  // given back already
  ASSERT_EQ(a_->Lock("ABCDEF000007"), status::kOk);
  ASSERT_EQ(a_->Unlock("ABCDEF000007"), status::kOk);
  ASSERT_EQ(a_->Lock("ABCDEF000007"), status::kOk);      // taken again: held
  ASSERT_EQ(a_->Lock("ABCDEFQMPLINBTCHGEN"), status::kOk);
  ASSERT_EQ(a_->UnlockNow("ABCDEFQMPLINBTCHGEN"), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEFQMPLINBTCHGEN"), status::kOk);  // a test: free at once
  a_->HoldReleases();
  a_->EndHold();  // the inner hold ends: nothing is freed yet
  EXPECT_EQ(b_->Lock(counter), status::kLockBusy);
  a_->EndHold();
  EXPECT_EQ(b_->Lock(counter), status::kOk);
  EXPECT_EQ(b_->Lock("ABCDEF000007"), status::kLockBusy);  // still counted once
  ASSERT_EQ(a_->Unlock("ABCDEF000007"), status::kOk);       // no hold: freed at once
  EXPECT_EQ(b_->Lock("ABCDEF000007"), status::kOk);
  a_->EndHold();  // without a hold: nothing
}

TEST_F(LockTableTest, ReleasingAnotherSessionsLockIsRefusedAndChangesNothing) {
  ASSERT_EQ(a_->Lock("ABCDEFB00001"), status::kOk);
  EXPECT_EQ(b_->Unlock("ABCDEFB00001"), status::kLockNotHeld);
  auto c = NewOwner();
  EXPECT_EQ(c->Lock("ABCDEFB00001"), status::kLockBusy);
}

TEST_F(LockTableTest, NamesCompareWithoutTrailingBlanksOnly) {
  struct Case {
    std::string held;
    std::string tried;
    bool same;
  };
  const Case cases[] = {
      {"ABCDEFQMPOST", "ABCDEFQMPOST        ", true},
      {"ABCDEFQMPLINBTCHGEN ", "ABCDEFQMPLINBTCHGEN", true},
      {"ABCDEFQM_OPTIONS\0\0\0\0"s, "ABCDEFQM_OPTIONS", false},
      {"X\0"s, "X\0\0"s, false},
      {"X\0"s, "X\0  "s, true},
      {" X", "X", false},
      {"X\t", "X", false},
      {"A B", "AB", false},
      {"qmpost", "QMPOST", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.held) + " / " + testing::PrintToString(c.tried));
    auto holder = NewOwner();
    auto other = NewOwner();
    ASSERT_EQ(holder->Lock(c.held), status::kOk);
    EXPECT_EQ(other->Lock(c.tried), c.same ? status::kLockBusy : status::kOk);
    // The holder releases under either spelling exactly when they are one name.
    EXPECT_EQ(holder->Unlock(c.tried), c.same ? status::kOk : status::kLockNotHeld);
  }
}

TEST_F(LockTableTest, SharedHoldsAdmitEachOtherAndKeepExclusiveOut) {
  auto c = NewOwner();
  ASSERT_EQ(a_->LockShared("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(b_->LockShared("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(c->Lock("SAM   QMPOST"), status::kLockBusy);
  // A sharer asking for the exclusive hold waits for the other sharer.
  EXPECT_EQ(a_->Lock("SAM   QMPOST"), status::kLockBusy);
  ASSERT_EQ(b_->Unlock("SAM   QMPOST"), status::kOk);
  ASSERT_EQ(a_->Lock("SAM   QMPOST"), status::kOk);  // converted, counted twice
  EXPECT_EQ(b_->LockShared("SAM   QMPOST"), status::kLockBusy);
  ASSERT_EQ(a_->Unlock("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(b_->LockShared("SAM   QMPOST"), status::kLockBusy);  // one count left
  ASSERT_EQ(a_->Unlock("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(c->Lock("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(a_->Unlock("SAM   QMPOST"), status::kLockNotHeld);
  // A session's own exclusive hold is not weakened by a shared take.
  ASSERT_EQ(c->LockShared("SAM   QMPOST"), status::kOk);
  EXPECT_EQ(b_->LockShared("SAM   QMPOST"), status::kLockBusy);
}

TEST_F(LockTableTest, ApplicationLockIsCountedAndApartFromNames) {
  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 1), kAppLockDone);
  EXPECT_EQ(b_->ApplicationLock("ABCDEF", "QM  ", 1), kAppLockBusy);
  EXPECT_EQ(b_->ApplicationLock("XYZ   ", "QM", 1), kAppLockDone);
  EXPECT_EQ(b_->ApplicationLock("ABCDEF", "GL", 1), kAppLockDone);
  // No resource name reaches it.
  EXPECT_EQ(b_->Lock("ABCDEFQM"), status::kOk);
  EXPECT_EQ(b_->Lock("6:ABCDEFQM"), status::kOk);
  EXPECT_EQ(b_->ApplicationLock("ABCDEF", "QM", 0), kAppLockFailed);  // not held

  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 1), kAppLockDone);
  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 0), kAppLockDone);
  EXPECT_EQ(b_->ApplicationLock("ABCDEF", "QM", 1), kAppLockBusy);
  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 0), kAppLockDone);
  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 0), kAppLockFailed);
  EXPECT_EQ(a_->ApplicationLock("ABCDEF", "QM", 2), kAppLockFailed);
  EXPECT_EQ(b_->ApplicationLock("ABCDEF", "QM", 1), kAppLockDone);
}

TEST_F(LockTableTest, WaitRetriesUntilGrantedCancelledOrOutOfTime) {
  struct Case {
    const char* what;
    int release_on_try;  // the holder releases during this refused try
    int cancel_on_try;   // the callback answers false on this one
    Status expected;
  };
  const Case cases[] = {
      {"free at once", -1, 0, status::kOk},
      {"granted after the holder releases", 3, 0, status::kOk},
      {"cancelled", 0, 2, status::kCancelled},
      {"gives up", 0, 0, status::kLockTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto holder = NewOwner();
    auto waiter = NewOwner();
    if (c.release_on_try >= 0) {
      ASSERT_EQ(holder->Lock("ABCDEFQM_OPTIONS"), status::kOk);
    }
    int tries = 0;
    LockWait wait;
    wait.pause = std::chrono::milliseconds(1);
    wait.limit = std::chrono::milliseconds(100);
    wait.on_refused = [&] {
      ++tries;
      if (tries == c.release_on_try) {
        EXPECT_EQ(holder->Unlock("ABCDEFQM_OPTIONS"), status::kOk);
      }
      return tries != c.cancel_on_try;
    };
    EXPECT_EQ(waiter->Wait("ABCDEFQM_OPTIONS", wait), c.expected);
    if (c.release_on_try > 0 || c.cancel_on_try > 0) {
      EXPECT_EQ(tries, std::max(c.release_on_try, c.cancel_on_try));
    } else if (c.expected == status::kLockTimeout) {
      EXPECT_GT(tries, 1);  // it paused and tried again before giving up
    } else {
      EXPECT_EQ(tries, 0);
    }
    // Only a granted wait holds the lock.
    EXPECT_EQ(waiter->Unlock("ABCDEFQM_OPTIONS"),
              c.expected == status::kOk ? status::kOk : status::kLockNotHeld);
  }
}

// A child process that takes what `take` takes with its own session, reports
// on `ready` and waits to be killed.
pid_t HoldInChild(const std::string& company, const std::function<bool(LockOwner&)>& take) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    std::unique_ptr<LockOwner> owner;
    char ok = db::OpenCompanyLocks(company, &owner) == status::kOk && take(*owner);
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char ok = 0;
  if (pid < 0 || read(ready[0], &ok, 1) != 1 || !ok) pid = -1;
  close(ready[0]);
  close(ready[1]);
  return pid;
}

TEST_F(LockTableTest, AnotherProcessHoldsTheLockUntilItIsKilled) {
  pid_t child = HoldInChild(
      company_, [](LockOwner& owner) { return owner.Lock("ABCDEFQMPOST") == status::kOk; });
  ASSERT_GT(child, 0);
  EXPECT_EQ(a_->Lock("ABCDEFQMPOST"), status::kLockBusy);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_EQ(TakeAfterKill(*a_, "ABCDEFQMPOST"), status::kOk);
}

// Rows a session locks side by side (the kernel keeps them as one range)
// are each refused to another process, the rows around them are not.
TEST_F(LockTableTest, AnotherProcessHoldsNeighbouringRecordsUntilItIsKilled) {
  pid_t child = HoldInChild(company_, [](LockOwner& owner) {
    for (int row = 1; row <= 1000; ++row)
      if (owner.LockRecord(RecordLockName("QMTRHD", row)) != status::kOk) return false;
    return true;
  });
  ASSERT_GT(child, 0);
  for (int row : {1, 2, 500, 999, 1000})
    EXPECT_EQ(a_->LockRecord(RecordLockName("QMTRHD", row)), status::kLockBusy) << row;
  for (int row : {0, 1001}) {
    EXPECT_EQ(a_->TestRecord(RecordLockName("QMTRHD", row)), status::kOk) << row;
    EXPECT_EQ(a_->TestRecord(RecordLockName("QMTRHDX", row + 1)), status::kOk) << row;
  }
  EXPECT_EQ(a_->TestRecord(RecordLockName("QMTRHD", 700)), status::kLockBusy);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_EQ(TakeAfterKill(*a_, RecordLockName("QMTRHD", 500), true), status::kOk);
}

TEST_F(LockTableTest, RecordLocksAreCountedAndFreedTogetherOrApart) {
  auto row = [](std::int64_t rowid) { return RecordLockName("QMTRHD", rowid); };
  for (std::int64_t r = 1; r <= 100; ++r) ASSERT_EQ(a_->LockRecord(row(r)), status::kOk);
  ASSERT_EQ(a_->LockRecord(row(7)), status::kOk);  // counted
  // Rowids beyond a table's block and names of another form fall on a
  // hashed byte, and lock all the same.
  const std::vector<std::string> odd = {row(std::int64_t{1} << 40), row(-5), "record B1",
                                        RecordLockName("QMBANK", 5)};
  for (const std::string& name : odd) ASSERT_EQ(a_->LockRecord(name), status::kOk);

  // A resource of the same bytes is another lock.
  EXPECT_EQ(b_->Lock(row(3)), status::kOk);
  EXPECT_EQ(b_->Unlock(row(3)), status::kOk);

  // Freed out of the middle of the rows, one by one and together, with a
  // name not held among them (still reported).
  EXPECT_EQ(a_->UnlockRecords({row(10)}), status::kOk);
  EXPECT_EQ(a_->UnlockRecords({row(52), row(50), "not held", row(51), row(99), row(7)}),
            status::kLockNotHeld);
  const struct {
    std::int64_t rowid;
    Status expected;
  } cases[] = {{0, status::kOk},           {1, status::kLockBusy},  {7, status::kLockBusy},
               {9, status::kLockBusy},     {10, status::kOk},       {11, status::kLockBusy},
               {49, status::kLockBusy},    {50, status::kOk},       {51, status::kOk},
               {52, status::kOk},          {53, status::kLockBusy}, {98, status::kLockBusy},
               {99, status::kOk},          {100, status::kLockBusy}, {101, status::kOk}};
  for (const auto& c : cases) {
    EXPECT_EQ(b_->TestRecord(row(c.rowid)), c.expected) << c.rowid;
    EXPECT_EQ(a_->TestRecord(row(c.rowid)), status::kOk) << c.rowid;  // its own, or free
  }
  for (const std::string& name : odd) EXPECT_EQ(b_->LockRecord(name), status::kLockBusy);
  EXPECT_EQ(b_->LockRecord(RecordLockName("QMBANK", 6)), status::kOk);

  // The second count of row 7 goes; then everything else at once.
  EXPECT_EQ(a_->UnlockRecords({row(7)}), status::kOk);
  EXPECT_EQ(b_->TestRecord(row(7)), status::kOk);
  std::vector<std::string> rest = odd;
  for (std::int64_t r = 1; r <= 100; ++r)
    if (b_->TestRecord(row(r)) == status::kLockBusy) rest.push_back(row(r));
  EXPECT_EQ(a_->UnlockRecords(rest), status::kOk);
  for (const std::string& name : rest) EXPECT_EQ(b_->LockRecord(name), status::kOk);
  EXPECT_EQ(a_->UnlockRecords({row(1)}), status::kLockNotHeld);
}

// "T10357" and "T14796" fall on the same block of record bytes: the same
// rowid of both is one byte, kept while either is held.
TEST_F(LockTableTest, RecordsOnTheSameByteKeepItUntilTheLastIsFreed) {
  const std::string first = RecordLockName("T10357", 5), second = RecordLockName("T14796", 5);
  for (bool together : {false, true}) {
    ASSERT_EQ(a_->LockRecord(first), status::kOk);
    ASSERT_EQ(a_->LockRecord(second), status::kOk);
    EXPECT_EQ(b_->TestRecord(RecordLockName("T14796", 6)), status::kOk);
    if (!together) {
      ASSERT_EQ(a_->UnlockRecords({first}), status::kOk);
      EXPECT_EQ(b_->LockRecord(first), status::kLockBusy);
      EXPECT_EQ(b_->LockRecord(second), status::kLockBusy);
      ASSERT_EQ(a_->UnlockRecords({second}), status::kOk);
    } else {
      ASSERT_EQ(a_->UnlockRecords({first, second}), status::kOk);
    }
    EXPECT_EQ(b_->LockRecord(second), status::kOk) << together;
    ASSERT_EQ(b_->UnlockRecords({second}), status::kOk);
  }
}

// A space that refuses the first takes of a key, as the server does while
// another session tests the record (holding its key shared for a moment),
// and whose test then finds the key free or held.
class TestedSpace final : public LockSpace {
 public:
  TestedSpace(int refusals, bool held) : refusals_(refusals), held_(held) {}
  Status Set(Mode mode, std::int64_t, std::int64_t) override {
    if (mode != Mode::kExclusive || refusals_ == 0) return status::kOk;
    --refusals_;
    return status::kLockBusy;
  }
  Status Test(std::int64_t) const override { return held_ ? status::kLockBusy : status::kOk; }

 private:
  int refusals_;
  bool held_;
};

// A record refused while another session only tested it is taken; one that
// another session holds stays refused, and so does a key refused at every
// try (the takes are bounded).
TEST(LockOwnerOnASpace, ARecordRefusedWhileTestedIsTakenAndAHeldOneIsNot) {
  const struct {
    int refusals;
    bool held;
    Status expected;
  } cases[] = {{1, false, status::kOk},
               {2, false, status::kOk},
               {1, true, status::kLockBusy},
               {1000, false, status::kLockBusy}};
  for (const auto& c : cases) {
    auto owner = LockOwner::OnSpace(std::make_unique<TestedSpace>(c.refusals, c.held));
    const std::string name = RecordLockName("QMTRHD", 7);
    EXPECT_EQ(owner->LockRecord(name), c.expected) << c.refusals << " " << c.held;
  }
}

TEST_F(LockTableTest, ForkedChildEndingAnInheritedSessionLeavesItsLocksAlone) {
  ASSERT_EQ(a_->Lock("ABCDEFQMPOST"), status::kOk);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    a_.reset();
    _exit(0);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_EQ(b_->Lock("ABCDEFQMPOST"), status::kLockBusy);
}

TEST_F(LockTableTest, OpenFailsWhenTheFileCannotBeMade) {
  std::unique_ptr<LockOwner> owner;
  EXPECT_EQ(LockOwner::Open(dir_ + "/missing/company.db.locks", &owner), status::kHostFailure);
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace host::services
