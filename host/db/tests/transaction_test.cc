// Nested transactions of a connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/db/server_locks.h"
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
  // Counts the savepoints the connection opens into *count, on SQLite (raw
  // is null on the server); a null count ends the counting.
  static void CountSavepoints(sqlite3* raw, int* count) {
    if (raw == nullptr) return;
    if (count == nullptr) {
      sqlite3_trace_v2(raw, 0, nullptr, nullptr);
      return;
    }
    sqlite3_trace_v2(
        raw, SQLITE_TRACE_STMT,
        [](unsigned, void* counted, void* stmt, void*) {
          if (std::string_view(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).starts_with("SAVEPOINT qm_tx"))
            ++*static_cast<int*>(counted);
          return 0;
        },
        count);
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

// Levels against a model of what each must keep or undo. A script is a
// string of steps: B begins a level, C commits one, R rolls one back, a
// lower-case letter inserts the record of that reference (refused as a
// duplicate when the model holds it), X deletes every record (a set delete,
// the store's own atomic change). After every step the table holds what
// the model says. Levels that write nothing, and levels begun one after
// the other with nothing written between, must still undo exactly their
// own writes; `savepoints` (when not -1) is how many savepoints the script
// opens: none for a level that writes nothing, one for the levels begun
// back to back.
TEST_F(TransactionTest, EveryLevelUndoesExactlyItsOwnWrites) {
  struct Case {
    std::string script;
    int savepoints;
  };
  std::vector<Case> cases = {
      {"BBBCCC", 0},
      {"BBBRRR", 0},
      {"BBBaCCC", 1},            // three levels, one savepoint
      {"BBBaRbCC", 1},           // the inner rollback keeps the savepoint the middle level shares
      {"BBBaRbRaC", 1},          // and the middle level rolls back to it
      {"BaBbBcRCR", 2},
      {"BaBBbCRcC", 1},
      {"BaBbCBcRC", 2},          // a savepoint given up and a new one opened
      {"BBaBBbRRcRC", 2},
      {"BaBXRC", 1},             // a set delete undone by its level
      {"BBXaCR", 1},
      {"BBaaRC", 1},             // a refused duplicate, then the level rolled back
      {"BBBBBBBBBBBaRRRRRRRRRC", 1},  // ten deep: the eleventh begin is refused
  };
  std::mt19937 random(49);
  for (int n = 0; n < 200; ++n) {
    std::string script;
    int depth = 0;
    for (int step = 0; step < 24; ++step) {
      const int pick = static_cast<int>(random() % 10);
      if (pick < 3 || depth == 0) {
        script += 'B';
        depth = std::min(depth + 1, kMaxTransactionDepth);
      } else if (pick < 5) {
        script += 'C', --depth;
      } else if (pick < 7) {
        script += 'R', --depth;
      } else if (pick < 9) {
        script += static_cast<char>('a' + random() % 4);
      } else {
        script += 'X';
      }
    }
    cases.push_back({script, -1});
  }

  // The savepoints are counted on SQLite (a server run checks the levels
  // alone).
  int savepoints = 0;
  sqlite3* const raw = db_->handle();
  CountSavepoints(raw, &savepoints);
  const auto stored = [&] {
    std::set<std::string> refs;
    Cursor c(*table_);
    Record r(SampleDef().record_length, 0);
    for (Status s = c.First(0, 0, r.data()); s == 0; s = c.Next(r.data()))
      refs.insert(GetText(r, SampleDef(), kRef).substr(0, 1));
    return refs;
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    savepoints = 0;
    std::vector<std::set<std::string>> levels;  // the state each open level started from
    std::set<std::string> now;
    Cursor c(*table_);
    for (std::size_t i = 0; i < test.script.size(); ++i) {
      const char step = test.script[i];
      SCOPED_TRACE(i);
      if (step == 'B') {
        const bool full = levels.size() == static_cast<std::size_t>(kMaxTransactionDepth);
        ASSERT_EQ(db_->Begin(), full ? kTooManyTransactions : 0);
        if (!full) levels.push_back(now);
      } else if (step == 'C' || step == 'R') {
        ASSERT_EQ(step == 'C' ? db_->Commit() : db_->Rollback(), 0);
        if (step == 'R') now = levels.back();
        levels.pop_back();
      } else if (step == 'X') {
        ASSERT_EQ(table_->DeleteAll(), 0);
        now.clear();
      } else {
        const std::string ref(1, step);
        ASSERT_EQ(c.Insert(Sample("B1", ref, 1).data()), now.contains(ref) ? kDuplicateKey : 0);
        now.insert(ref);
      }
      ASSERT_EQ(db_->transaction_depth(), static_cast<int>(levels.size()));
      ASSERT_EQ(stored(), now);
    }
    if (raw && test.savepoints >= 0) EXPECT_EQ(savepoints, test.savepoints);
    while (db_->transaction_depth() > 0) ASSERT_EQ(db_->Rollback(), 0);
    ASSERT_EQ(table_->DeleteAll(), 0);
  }
  CountSavepoints(raw, nullptr);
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

// A read snapshot sees the file as of its first read; a change made or a
// transaction begun under it ends it first, so the change is committed on
// its own terms (seen at once by another connection, undone by its own
// rollback alone) and nothing is left open.
TEST_F(TransactionTest, AReadSnapshotHoldsItsMomentAndEndsAtTheFirstChange) {
  auto other = OpenDb();
  std::unique_ptr<Table> theirs;
  ASSERT_EQ(other->OpenTable(SampleDef(), &theirs), 0);
  Cursor mine(*table_), their(*theirs);

  ASSERT_EQ(db_->BeginReadSnapshot(), 0);
  EXPECT_FALSE(Has("LATER"));
  ASSERT_EQ(their.Insert(Sample("B1", "LATER", 1).data()), 0);
  EXPECT_FALSE(Has("LATER"));  // the snapshot's moment
  db_->EndReadSnapshot();
  EXPECT_TRUE(Has("LATER"));

  // A change under the snapshot: committed by itself, another connection
  // sees it at once and may write after it.
  ASSERT_EQ(db_->BeginReadSnapshot(), 0);
  EXPECT_TRUE(Has("LATER"));
  ASSERT_EQ(mine.Insert(Sample("B1", "MINE", 1).data()), 0);
  Record r = Sample("B1", "MINE", 1);
  EXPECT_EQ(their.Read(0, r.data()), 0);
  EXPECT_EQ(their.Insert(Sample("B1", "THEIRS", 1).data()), 0);
  EXPECT_TRUE(Has("THEIRS"));
  db_->EndReadSnapshot();

  // A transaction begun under the snapshot: its rollback undoes its own
  // writes, not the snapshot's reads or earlier work.
  ASSERT_EQ(db_->BeginReadSnapshot(), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(mine.Insert(Sample("B1", "UNDONE", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_FALSE(Has("UNDONE"));
  EXPECT_TRUE(Has("MINE"));
  db_->EndReadSnapshot();
  EXPECT_EQ(db_->transaction_depth(), 0);

  // Inside a transaction it does nothing: the commit is the transaction's.
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(db_->BeginReadSnapshot(), 0);
  ASSERT_EQ(mine.Insert(Sample("B1", "KEPT", 1).data()), 0);
  db_->EndReadSnapshot();
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_TRUE(Has("KEPT"));
  EXPECT_EQ(Count(), 4);
}

// A joined level keeps no savepoint of its own: the levels inside it roll
// back to their own, its commit keeps its work in the transaction around
// it, and its rollback undoes the whole transaction, whose commit then
// fails and keeps nothing written after it either.
TEST_F(TransactionTest, AJoinedLevelStandsOrFallsWithTheTransactionAroundIt) {
  Cursor c(*table_);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "OUTER", 1).data()), 0);
  ASSERT_EQ(db_->BeginJoined(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "JOINED", 1).data()), 0);
  for (const char* ref : {"KEPT", "UNDONE"}) {
    ASSERT_EQ(db_->Begin(), 0);
    ASSERT_EQ(c.Insert(Sample("B1", ref, 1).data()), 0);
    ASSERT_EQ(std::string(ref) == "KEPT" ? db_->Commit() : db_->Rollback(), 0);
  }
  EXPECT_TRUE(Has("JOINED"));
  EXPECT_FALSE(Has("UNDONE"));
  ASSERT_EQ(db_->Commit(), 0);
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_EQ(Count(), 3);

  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "LOST", 1).data()), 0);
  ASSERT_EQ(db_->BeginJoined(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "FAILED", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(db_->transaction_depth(), 1);
  EXPECT_FALSE(Has("LOST"));
  ASSERT_EQ(c.Insert(Sample("B1", "AFTER", 1).data()), 0);
  EXPECT_NE(db_->Commit(), 0);
  EXPECT_EQ(db_->transaction_depth(), 0);
  EXPECT_FALSE(Has("AFTER"));
  EXPECT_EQ(Count(), 3);

  // One that wrote nothing undoes nothing.
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "STAYS", 1).data()), 0);
  ASSERT_EQ(db_->BeginJoined(), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_TRUE(Has("STAYS"));
}

// A whole level (a posted entry) opens one savepoint for every level begun
// inside it, at any depth; one of them rolled back undoes the whole level at
// once and leaves it doomed: what it writes afterwards goes with its
// rollback, and its commit fails and ends every level. A level inside that
// wrote nothing undoes nothing. Outside a transaction it is a plain level,
// whose inner levels undo their own writes.
TEST_F(TransactionTest, AWholeLevelFallsWithAnyLevelInsideIt) {
  int savepoints = 0;
  sqlite3* const raw = db_->handle();
  CountSavepoints(raw, &savepoints);
  Cursor c(*table_);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "OUTER", 1).data()), 0);
  ASSERT_EQ(db_->BeginWhole(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "ENTRY", 1).data()), 0);
  for (int inner : {1, 2, 3}) {
    for (int n = 0; n < inner; ++n) ASSERT_EQ(db_->Begin(), 0);
    ASSERT_EQ(c.Insert(Sample("B1", "LINE" + std::to_string(inner), 1).data()), 0);
    for (int n = 0; n < inner; ++n) ASSERT_EQ(db_->Commit(), 0);
  }
  ASSERT_EQ(db_->Commit(), 0);
  if (raw) EXPECT_EQ(savepoints, 1);
  EXPECT_EQ(Count(), 5);

  // An inner level rolled back: the whole level is undone at once, the
  // levels around it stay.
  ASSERT_EQ(db_->BeginWhole(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "REFUSED", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "FAILED", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(db_->transaction_depth(), 3);
  EXPECT_FALSE(Has("REFUSED"));
  EXPECT_FALSE(Has("FAILED"));
  ASSERT_EQ(db_->Commit(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "AFTER", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(db_->transaction_depth(), 1);
  EXPECT_FALSE(Has("AFTER"));
  EXPECT_EQ(Count(), 5);

  // A level inside that wrote nothing undoes nothing.
  ASSERT_EQ(db_->BeginWhole(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "KEPT", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  ASSERT_EQ(db_->Commit(), 0);
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_EQ(Count(), 6);

  // The commit of a doomed whole level fails and ends every level.
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "LOST", 1).data()), 0);
  ASSERT_EQ(db_->BeginWhole(), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "FAILED", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_NE(db_->Commit(), 0);
  EXPECT_EQ(db_->transaction_depth(), 0);
  EXPECT_FALSE(Has("LOST"));
  EXPECT_EQ(Count(), 6);

  // Outside a transaction: a plain level.
  ASSERT_EQ(db_->BeginWhole(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "PLAIN", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(c.Insert(Sample("B1", "INNER", 1).data()), 0);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_TRUE(Has("PLAIN"));
  ASSERT_EQ(db_->Commit(), 0);
  EXPECT_EQ(Count(), 7);
  CountSavepoints(raw, nullptr);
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
  // The company's named locks, wherever it keeps them (its lock file, or its
  // server).
  std::unique_ptr<services::LockOwner> mine, theirs;
  ASSERT_EQ(OpenCompanyLocks(path_, &mine), 0);
  ASSERT_EQ(OpenCompanyLocks(path_, &theirs), 0);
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
