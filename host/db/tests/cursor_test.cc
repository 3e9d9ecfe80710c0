// Key-ordered walks, reads by key and writes through a cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "host/db/range_lookup.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class CursorTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSample();
    // Inserted out of order; B1 has two records on 20260110 (duplicates of
    // key 1, in insertion order R3 then R1).
    Insert({Sample("B2", "R1", 1, 20260101), Sample("B1", "R3", 1, 20260110),
            Sample("B1", "R1", 1, 20260110), Sample("B1", "R2", 1, 20260105),
            Sample("B1", "R1", 2, 20260120), Sample("B3", "R1", 1, 20260101)});
  }

  // References ("bank/ref/uniq") of a walk: the first record, then Next or
  // Previous until the end.
  std::vector<std::string> Walk(int key, int fixed, const Record& from, bool descending) {
    Cursor c(*table_);
    Record r = from;
    std::vector<std::string> seen;
    Status s = descending ? c.Last(key, fixed, r.data()) : c.First(key, fixed, r.data());
    while (s == 0) {
      seen.push_back(Name(r));
      s = descending ? c.Previous(r.data()) : c.Next(r.data());
    }
    EXPECT_EQ(s, status::kEndOfFetch);
    return seen;
  }

  std::string Name(const Record& r) {
    const TableDef def = SampleDef();
    auto trim = [](std::string s) { return s.substr(0, s.find(' ')); };
    return trim(GetText(r, def, kBank)) + "/" + trim(GetText(r, def, kRef)) + "/" +
           std::to_string(GetInt(r, def, kUniq));
  }
};

TEST_F(CursorTest, WalksBothWaysWithFixedSegments) {
  using V = std::vector<std::string>;
  const Record b1 = Sample("B1", "R1", 0);
  struct Case {
    int key, fixed;
    V ascending;
  } cases[] = {
      {0, 0, {"B1/R1/1", "B1/R1/2", "B1/R2/1", "B1/R3/1", "B2/R1/1", "B3/R1/1"}},
      {0, 1, {"B1/R1/1", "B1/R1/2", "B1/R2/1", "B1/R3/1", "B2/R1/1", "B3/R1/1"}},
      {0, 2, {"B1/R1/1", "B1/R1/2", "B1/R2/1", "B1/R3/1", "B2/R1/1", "B3/R1/1"}},
      // Key 1 allows duplicates: ties keep insertion order.
      {1, 0, {"B1/R2/1", "B1/R3/1", "B1/R1/1", "B1/R1/2", "B2/R1/1", "B3/R1/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " fixed " + std::to_string(c.fixed));
    EXPECT_EQ(Walk(c.key, c.fixed, b1, false), c.ascending);
    V descending(c.ascending.rbegin(), c.ascending.rend());
    // Fixed segments choose where the walk starts; Next and Previous then
    // run through the whole key order.
    const V last = Walk(c.key, c.fixed, b1, true);
    if (c.fixed == 0) {
      EXPECT_EQ(last, descending);
    }
  }
  // Last with B1 fixed starts at B1's last record and walks down.
  EXPECT_EQ(Walk(0, 1, b1, true), (V{"B1/R3/1", "B1/R2/1", "B1/R1/2", "B1/R1/1"}));
  EXPECT_EQ(Walk(0, 2, b1, true), (V{"B1/R1/2", "B1/R1/1"}));
  Record none = Sample("B0", "", 0);
  Cursor c(*table_);
  EXPECT_EQ(c.First(0, 1, none.data()), status::kEndOfFetch);
  EXPECT_EQ(GetText(none, SampleDef(), kBank).substr(0, 2), "B0");  // untouched
}

TEST_F(CursorTest, ReadsByKeyAndTellsExistence) {
  Cursor c(*table_);
  Record r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(GetInt(r, SampleDef(), kDate), 20260105);

  Record missing = Sample("B1", "R9", 1);
  const Record before = missing;
  EXPECT_EQ(c.Read(0, missing.data()), status::kNotFound);
  EXPECT_EQ(missing, before);

  // Key 1 with duplicates reads the first of them.
  Record dup = Sample("B1", "", 0, 20260110);
  ASSERT_EQ(c.Read(1, dup.data()), 0);
  EXPECT_EQ(Name(dup), "B1/R3/1");
  ASSERT_EQ(c.Next(dup.data()), 0);  // the tie that follows, by rowid
  EXPECT_EQ(Name(dup), "B1/R1/1");
  ASSERT_EQ(c.Previous(dup.data()), 0);
  EXPECT_EQ(Name(dup), "B1/R3/1");

  bool found = false;
  EXPECT_EQ(c.Exists(0, Sample("B3", "R1", 1).data(), &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(c.Exists(0, Sample("B3", "R1", 2).data(), &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(c.Read(2, r.data()), status::kInvalidValue);
}

TEST_F(CursorTest, EndOfWalkKeepsRecordAndPosition) {
  Cursor c(*table_);
  Record r = Sample("B3", "R1", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  const Record last = r;
  EXPECT_EQ(c.Next(r.data()), status::kEndOfFetch);
  EXPECT_EQ(r, last);
  ASSERT_EQ(c.Previous(r.data()), 0);
  EXPECT_EQ(Name(r), "B2/R1/1");

  Cursor fresh(*table_);
  EXPECT_EQ(fresh.Next(r.data()), status::kCursorLost);
  EXPECT_EQ(fresh.Rewrite(r.data()), status::kCursorLost);
  EXPECT_EQ(fresh.Delete(), status::kCursorLost);
}

TEST_F(CursorTest, RewriteAndDeleteMoveThePositionWithTheRecord) {
  Cursor c(*table_);
  Record r = Sample("B1", "R1", 1);
  ASSERT_EQ(c.First(0, 0, r.data()), 0);
  // Moving the record to the end of key 0 order: the walk goes on from there.
  PutText(r, SampleDef(), kBank, "B9");
  ASSERT_EQ(c.Rewrite(r.data()), 0);
  EXPECT_EQ(c.Next(r.data()), status::kEndOfFetch);

  ASSERT_EQ(c.First(0, 0, r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R1/2");
  ASSERT_EQ(c.Delete(), 0);
  EXPECT_EQ(c.Check(), status::kCursorLost);
  EXPECT_EQ(c.Rewrite(r.data()), status::kCursorLost);
  ASSERT_EQ(c.Next(r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R2/1");
  ASSERT_EQ(c.Previous(r.data()), status::kEndOfFetch);  // B1/R1/1 is now B9
  EXPECT_EQ(Count(), 5);

  // A record deleted through another cursor is lost to this one.
  Cursor other(*table_);
  Record same = r;
  ASSERT_EQ(other.Read(0, same.data()), 0);
  ASSERT_EQ(other.Delete(), 0);
  EXPECT_EQ(c.Check(), status::kCursorLost);
  EXPECT_EQ(c.Rewrite(r.data()), status::kCursorLost);
}

// A rewrite of a row known to hold the record read sets the fields that
// changed alone. Every set of the sample's fields changed in turn (more
// sets than a table keeps statements for, so that later ones set every
// field) reads back whole through another cursor, key fields among them.
TEST_F(CursorTest, RewritesOfAnySetOfFieldsReadBackWhole) {
  const TableDef def = SampleDef();
  const Record base = Sample("B1", "R2", 1, 20260105);
  Record other = Sample("B7", "R7", 7, 20260307, 777, 1);
  const double rate = 1.5;
  std::memcpy(other.data() + def.fields[kRate].offset, &rate, sizeof rate);
  PutText(other, def, kCode, "XYZ");
  PutInt(other, def, kInit, 1);
  Record stored = base;
  // Half in a transaction (the row known unwritten since the read), half
  // outside (the row read again before the rewrite).
  ASSERT_EQ(db_->Begin(), 0);
  for (int set = 1; set < 1 << def.fields.size(); ++set) {
    SCOPED_TRACE(set);
    if (set == 1 << (def.fields.size() - 1)) ASSERT_EQ(db_->Commit(), 0);
    Cursor c(*table_);
    Record r = stored;
    ASSERT_EQ(c.Read(0, r.data()), 0);
    ASSERT_EQ(r, stored);
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      if ((set >> i & 1) == 0) continue;
      const FieldDef& f = def.fields[i];
      const Record& from =
          std::memcmp(r.data() + f.offset, base.data() + f.offset, f.size) == 0 ? other : base;
      std::memcpy(r.data() + f.offset, from.data() + f.offset, f.size);
    }
    ASSERT_EQ(c.Rewrite(r.data()), 0) << db_->last_error();
    Cursor again(*table_);
    Record back = r;
    ASSERT_EQ(again.Read(0, back.data()), 0);
    EXPECT_EQ(back, r);
    stored = r;
  }
  EXPECT_EQ(Count(), 6);
}

// A rewrite or delete writes only over the row as this cursor read it,
// inside a transaction too, where the row is not read a second time unless
// something may have changed it since.
TEST_F(CursorTest, RewriteAndDeleteRefuseARowChangedSinceItWasRead) {
  enum class Change { kNone, kOtherCursor, kRolledBack, kOtherSessionBefore };
  struct Case {
    const char* what;
    Change change;
    bool remove;
    Status status;
  } cases[] = {
      {"unchanged, rewritten", Change::kNone, false, 0},
      {"unchanged, deleted", Change::kNone, true, 0},
      {"rewritten through another cursor, rewritten", Change::kOtherCursor, false, kRecordChanged},
      {"rewritten through another cursor, deleted", Change::kOtherCursor, true, kRecordChanged},
      {"read as a change rolled back since left it", Change::kRolledBack, false, kRecordChanged},
      {"rewritten by another session between two transactions", Change::kOtherSessionBefore,
       false, kRecordChanged},
  };
  auto other_db = OpenDb();
  std::unique_ptr<Table> other_table;
  ASSERT_EQ(other_db->OpenTable(SampleDef(), &other_table), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Record row = Sample("B5", "R" + std::to_string(++n), 1);
    Insert({row});
    const auto rewrite = [&](Cursor& cursor, int amount) {
      Record r = row;
      ASSERT_EQ(cursor.Read(0, r.data()), 0);
      PutInt(r, SampleDef(), kAmount, amount);
      ASSERT_EQ(cursor.Rewrite(r.data()), 0);
    };
    Cursor mine(*table_), other(*table_);
    Record r = row;
    ASSERT_EQ(db_->Begin(), 0);
    if (c.change == Change::kRolledBack) {
      ASSERT_EQ(db_->Begin(), 0);
      rewrite(other, 5);
    }
    ASSERT_EQ(mine.Read(0, r.data()), 0);
    if (c.change == Change::kOtherCursor) rewrite(other, 5);
    if (c.change == Change::kRolledBack) ASSERT_EQ(db_->Rollback(), 0);
    if (c.change == Change::kOtherSessionBefore) {
      ASSERT_EQ(db_->Commit(), 0);
      Cursor theirs(*other_table);
      rewrite(theirs, 5);
      ASSERT_EQ(db_->Begin(), 0);
    }
    PutInt(r, SampleDef(), kAmount, 9);
    EXPECT_EQ(c.remove ? mine.Delete() : mine.Rewrite(r.data()), c.status);
    ASSERT_EQ(db_->Commit(), 0);
    Record stored = row;
    const Status read = other.Read(0, stored.data());
    if (c.status == 0 && c.remove) {
      EXPECT_EQ(read, status::kNotFound);
    } else {
      ASSERT_EQ(read, 0);
      const int kept = c.change == Change::kRolledBack ? 0 : 5;  // the other change's
      EXPECT_EQ(GetInt(stored, SampleDef(), kAmount), c.status == 0 ? 9 : kept);
    }
  }
}

TEST_F(CursorTest, DuplicateUniqueKeyIsRefusedAndNothingWritten) {
  Cursor c(*table_);
  Record r = Sample("B1", "R1", 1);
  EXPECT_EQ(c.Insert(r.data()), kDuplicateKey);
  // What the user's error list shows: the operation and the table, never
  // where the company file lies.
  EXPECT_EQ(db_->last_error(), "insert into QMTEST: a record with this key already exists");
  EXPECT_EQ(db_->last_error().find(path_), std::string::npos);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  Record moved = Sample("B1", "R2", 1);  // the key of another record
  EXPECT_EQ(c.Rewrite(moved.data()), kDuplicateKey);
  EXPECT_EQ(Count(), 6);
  Record check = Sample("B1", "R1", 1);
  EXPECT_EQ(c.Read(0, check.data()), 0);
}

TEST_F(CursorTest, WalkSeesItsOwnConnectionsChangesAtOnce) {
  Cursor walker(*table_);
  Cursor writer(*table_);
  Record r = Sample("", "", 0);
  ASSERT_EQ(walker.First(0, 0, r.data()), 0);
  ASSERT_EQ(walker.Next(r.data()), 0);  // reads a block ahead
  ASSERT_EQ(writer.Insert(Sample("B1", "R1", 3).data()), 0);
  Record gone = Sample("B1", "R2", 1);
  ASSERT_EQ(writer.Read(0, gone.data()), 0);
  ASSERT_EQ(writer.Delete(), 0);
  std::vector<std::string> rest;
  while (walker.Next(r.data()) == 0) rest.push_back(Name(r));
  EXPECT_EQ(rest, (std::vector<std::string>{"B1/R1/3", "B1/R3/1", "B2/R1/1", "B3/R1/1"}));
}

// A walk's read-ahead block stays good across a rewrite that keeps the
// walk's key (another key may change); any other rewrite of a row it holds
// makes it read again.
TEST_F(CursorTest, BlocksSurviveRewritesThatKeepTheirOrder) {
  Cursor walker(*table_), writer(*table_);
  Record r = Sample("", "", 0);
  ASSERT_EQ(walker.First(0, 0, r.data()), 0);
  ASSERT_EQ(walker.Next(r.data()), 0);  // B1/R1/2, a block read ahead
  const std::int64_t fills = walker.fills();
  // The walk's own record moved in key 1's order only (its date), and a
  // row behind it too: the block still holds the walk's next rows.
  Record same = r;
  PutInt(same, SampleDef(), kDate, 20260301);
  ASSERT_EQ(walker.Rewrite(same.data()), 0);
  const auto rewrite = [&](Record row, int date, std::int64_t amount) {
    ASSERT_EQ(writer.Read(0, row.data()), 0);
    PutInt(row, SampleDef(), kDate, date);
    PutInt(row, SampleDef(), kAmount, amount);
    ASSERT_EQ(writer.Rewrite(row.data()), 0);
  };
  rewrite(Sample("B1", "R1", 1), 20260102, 0);
  ASSERT_EQ(walker.Next(r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R2/1");
  EXPECT_EQ(walker.fills(), fills);
  // A row the block holds, rewritten in place: read again.
  rewrite(Sample("B1", "R3", 1), 20260110, 7);
  ASSERT_EQ(walker.Next(r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R3/1");
  EXPECT_EQ(GetInt(r, SampleDef(), kAmount), 7);
  EXPECT_GT(walker.fills(), fills);
  std::vector<std::string> rest;
  while (walker.Next(r.data()) == 0) rest.push_back(Name(r));
  EXPECT_EQ(rest, (std::vector<std::string>{"B2/R1/1", "B3/R1/1"}));
}

// Inside a write transaction a read by a unique key of the record the
// cursor stands on needs no query while nothing can have changed that row
// or given its key to another, and reads the table as soon as something
// could have.
TEST_F(CursorTest, ReadingTheRecordItStandsOnAgainSeesEveryChangeThatCouldHaveReachedIt) {
  Cursor c(*table_), other(*table_);
  const auto rewrite = [&](const char* bank, const char* ref, int uniq, std::int64_t amount) {
    Record r = Sample(bank, ref, uniq);
    ASSERT_EQ(other.Read(0, r.data()), 0);
    Record changed = r;
    PutInt(changed, SampleDef(), kAmount, amount);
    ASSERT_EQ(other.Rewrite(changed.data()), 0);
  };
  struct Case {
    const char* change;
    std::function<void()> make;
    Status status;
    std::int64_t amount;
    bool read_again;
  } cases[] = {
      {"none", [] {}, 0, 0, false},
      {"another row rewritten in place", [&] { rewrite("B2", "R1", 1, 9); }, 0, 0, false},
      {"the row rewritten", [&] { rewrite("B1", "R2", 1, 7); }, 0, 7, true},
      {"the row deleted",
       [&] {
         Record r = Sample("B1", "R2", 1);
         ASSERT_EQ(other.Read(0, r.data()), 0);
         ASSERT_EQ(other.Delete(), 0);
       },
       status::kNotFound, 0, true},
      {"another row inserted", [&] { ASSERT_EQ(other.Insert(Sample("B4", "R1", 1).data()), 0); },
       0, 0, true},
      {"a level that rewrote the row rolled back",
       [&] {
         ASSERT_EQ(db_->Begin(), 0);
         rewrite("B1", "R2", 1, 3);
         ASSERT_EQ(db_->Rollback(), 0);
       },
       0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    ASSERT_EQ(db_->Begin(), 0);
    Record r = Sample("B1", "R2", 1);
    ASSERT_EQ(c.Read(0, r.data()), 0);
    k.make();
    const std::int64_t fills = c.fills();
    r = Sample("B1", "R2", 1);
    ASSERT_EQ(c.Read(0, r.data()), k.status);
    EXPECT_EQ(c.fills() > fills, k.read_again);
    if (k.status == 0) {
      EXPECT_EQ(GetInt(r, SampleDef(), kAmount), k.amount);
      // The walk goes on from the record, as after any read.
      ASSERT_EQ(c.Next(r.data()), 0);
      EXPECT_EQ(Name(r), "B1/R3/1");
    }
    ASSERT_EQ(db_->Rollback(), 0);
  }
  // Outside a write transaction another session's change is seen.
  std::unique_ptr<Database> second = OpenDb();
  std::unique_ptr<Table> theirs;
  ASSERT_EQ(second->OpenTable(SampleDef(), &theirs), 0);
  Record r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  Cursor their_cursor(*theirs);
  Record changed = r;
  ASSERT_EQ(their_cursor.Read(0, changed.data()), 0);
  PutInt(changed, SampleDef(), kAmount, 11);
  ASSERT_EQ(their_cursor.Rewrite(changed.data()), 0);
  r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(GetInt(r, SampleDef(), kAmount), 11);
}

// Reads by a unique key inside a write transaction are kept, found or not,
// and read again without a query while the table's answer cannot have
// changed; each change that could change it is seen.
// Inside a write transaction a search for the last record under a prefix
// is answered again from what the cursor found, moved on by the cursor's
// own inserts, until a write it did not make could have changed it.
TEST_F(CursorTest, TheLastRecordUnderAPrefixFollowsTheCursorsOwnInserts) {
  Cursor c(*table_), other(*table_);
  const auto insert = [](Cursor& by, const char* bank, const char* ref, int uniq) {
    ASSERT_EQ(by.Insert(Sample(bank, ref, uniq).data()), 0);
  };
  const std::string none = "status " + std::to_string(status::kEndOfFetch);
  struct Case {
    const char* step;
    std::function<void()> make;
    const char* ref;  // searched under B1
    std::string expected, previous;  // and the record before it
    bool queries;
  } cases[] = {
      {"the first search", [] {}, "R1", "B1/R1/2", "B1/R1/1", true},
      {"the same again", [] {}, "R1", "B1/R1/2", "B1/R1/1", false},
      {"after an insert past it", [&] { insert(c, "B1", "R1", 3); }, "R1", "B1/R1/3", "B1/R1/2",
       false},
      {"after an insert before it", [&] { insert(c, "B1", "R1", 0); }, "R1", "B1/R1/3",
       "B1/R1/2", false},
      {"after an insert under another prefix", [&] { insert(c, "B1", "R2", 5); }, "R1",
       "B1/R1/3", "B1/R1/2", false},
      {"another prefix", [] {}, "R9", none, "", true},
      {"after the first insert under it", [&] { insert(c, "B1", "R9", 1); }, "R9", "B1/R9/1",
       "B1/R3/1", false},
      // B1's last record is known (read once for R9, moved on by the inserts).
      {"a prefix past the last record under B1", [] {}, "RA", none, "", false},
      {"after an insert through another cursor", [&] { insert(other, "B1", "R9", 2); }, "R9",
       "B1/R9/2", "B1/R9/1", true},
      {"after a level that inserted was rolled back",
       [&] {
         ASSERT_EQ(db_->Begin(), 0);
         insert(c, "B1", "R9", 3);
         ASSERT_EQ(db_->Rollback(), 0);
       },
       "R9", "B1/R9/2", "B1/R9/1", true},
  };
  ASSERT_EQ(db_->Begin(), 0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.step);
    test.make();
    const std::int64_t before = c.fills();
    Record r = Sample("B1", test.ref, 0);
    const Status s = c.Last(0, 2, r.data());
    EXPECT_EQ(s == 0 ? Name(r) : "status " + std::to_string(s), test.expected);
    EXPECT_EQ(c.fills() > before, test.queries);
    // The cursor stands on the record found, as a search leaves it.
    if (s == 0 && c.Previous(r.data()) == 0) EXPECT_EQ(Name(r), test.previous);
  }
  ASSERT_EQ(db_->Rollback(), 0);
}

// The record read stands for the stored row only inside the write hold it
// was read in and until a write of that row: by another cursor of the
// connection, or by this one (written, not read back).
TEST_F(CursorTest, TheRecordAsReadIsTheStoredRowOnlyUntilItsRowIsWritten) {
  Cursor c(*table_), other(*table_);
  Record r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(c.StoredAsRead(), nullptr);  // read outside a write transaction
  ASSERT_EQ(db_->Begin(), 0);
  r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  ASSERT_NE(c.StoredAsRead(), nullptr);
  EXPECT_EQ(Record(c.StoredAsRead(), c.StoredAsRead() + r.size()), r);
  // Another row written: this one still holds.
  Record elsewhere = Sample("B3", "R1", 1);
  ASSERT_EQ(other.Read(0, elsewhere.data()), 0);
  PutInt(elsewhere, SampleDef(), kAmount, 5);
  ASSERT_EQ(other.Rewrite(elsewhere.data()), 0);
  EXPECT_NE(c.StoredAsRead(), nullptr);
  // This row written through the other cursor: only a read can tell.
  Record same = Sample("B1", "R2", 1);
  ASSERT_EQ(other.Read(0, same.data()), 0);
  PutInt(same, SampleDef(), kAmount, 7);
  ASSERT_EQ(other.Rewrite(same.data()), 0);
  EXPECT_EQ(c.StoredAsRead(), nullptr);
  // Read again, then written through this cursor.
  ASSERT_EQ(c.Read(0, r.data()), 0);
  ASSERT_NE(c.StoredAsRead(), nullptr);
  EXPECT_EQ(GetInt(Record(c.StoredAsRead(), c.StoredAsRead() + r.size()), SampleDef(), kAmount), 7);
  PutInt(r, SampleDef(), kAmount, 9);
  ASSERT_EQ(c.Rewrite(r.data()), 0);
  EXPECT_EQ(c.StoredAsRead(), nullptr);
  ASSERT_EQ(db_->Commit(), 0);
}

TEST_F(CursorTest, ReadsKeptInsideAWriteTransactionAnswerAsTheTableWould) {
  Cursor c(*table_), other(*table_);
  const auto read = [&](const char* bank, const char* ref) -> std::string {
    Record r = Sample(bank, ref, 1);
    const Status s = c.Read(0, r.data());
    if (s != 0) return "status " + std::to_string(s);
    return Name(r) + ":" + std::to_string(GetInt(r, SampleDef(), kAmount));
  };
  ASSERT_EQ(db_->Begin(), 0);
  const auto fills_of = [&](const std::function<void()>& reads) {
    const std::int64_t before = c.fills();
    reads();
    return c.fills() - before;
  };
  EXPECT_EQ(fills_of([&] {
              EXPECT_EQ(read("B1", "R2"), "B1/R2/1:0");
              EXPECT_EQ(read("B9", "R9"), "status 119");
              EXPECT_EQ(read("B2", "R1"), "B2/R1/1:0");
            }),
            3);
  // Read again in turn: no query, and each leaves the cursor on its record.
  EXPECT_EQ(fills_of([&] {
              for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(read("B1", "R2"), "B1/R2/1:0");
                EXPECT_EQ(read("B9", "R9"), "status 119");
                EXPECT_EQ(read("B2", "R1"), "B2/R1/1:0");
              }
            }),
            0);
  Record r = Sample("B1", "R2", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  ASSERT_EQ(c.Next(r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R3/1");
  // The key missing before is stored meanwhile; a record found is deleted,
  // another rewritten; a level that stored a key is rolled back.
  ASSERT_EQ(other.Insert(Sample("B9", "R9", 1).data()), 0);
  EXPECT_EQ(read("B9", "R9"), "B9/R9/1:0");
  r = Sample("B2", "R1", 1);
  ASSERT_EQ(other.Read(0, r.data()), 0);
  ASSERT_EQ(other.Delete(), 0);
  EXPECT_EQ(read("B2", "R1"), "status 119");
  r = Sample("B1", "R2", 1);
  ASSERT_EQ(other.Read(0, r.data()), 0);
  PutInt(r, SampleDef(), kAmount, 4);
  ASSERT_EQ(other.Rewrite(r.data()), 0);
  EXPECT_EQ(read("B1", "R2"), "B1/R2/1:4");
  EXPECT_EQ(read("B8", "R8"), "status 119");
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(other.Insert(Sample("B8", "R8", 1).data()), 0);
  EXPECT_EQ(read("B8", "R8"), "B8/R8/1:0");
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(read("B8", "R8"), "status 119");
  ASSERT_EQ(db_->Rollback(), 0);
  // In the next transaction the table is read again.
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(fills_of([&] { EXPECT_EQ(read("B2", "R1"), "B2/R1/1:0"); }), 1);
  ASSERT_EQ(db_->Rollback(), 0);
}

// Runs of equal key 1 values longer than a block: each block goes on from
// the record before it inside the run, then into the runs after it, in key
// order and by rowid among ties, both ways, in plain walks and in blocks of
// the server-filter mode; a run that ends inside a block, and one that ends
// at a block's end, lose and repeat nothing.
TEST_F(CursorTest, WalksLongRunsOfEqualKeyValuesInOrder) {
  std::vector<Record> more;
  const int dates[] = {20260201, 20260202, 20260203};
  const int lengths[] = {21, 16, 9};
  for (int i = 0; i < 21; ++i)
    for (int d = 0; d < 3; ++d)
      if (i < lengths[d])
        more.push_back(Sample("B7", "D" + std::to_string(d) + "N" + std::to_string(i), 1,
                              dates[d], 0, i % 2));
  Insert(more);
  std::vector<std::string> ascending;  // the date, then insertion order
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < lengths[d]; ++i)
      ascending.push_back("B7/D" + std::to_string(d) + "N" + std::to_string(i) + "/1");
  const Record b7 = Sample("B7", "", 0);
  for (const int read_ahead : {0, 8}) {
    SCOPED_TRACE("read ahead " + std::to_string(read_ahead));
    for (const bool descending : {false, true}) {
      Cursor c(*table_);
      if (read_ahead > 0) {
        c.SetWhere({"\"SWFLAG\" >= ?", {std::int64_t{0}}});
        c.SetReadAhead(read_ahead);
      }
      Record r = b7;
      std::vector<std::string> seen;
      Status s = descending ? c.Last(1, 1, r.data()) : c.First(1, 1, r.data());
      while (s == 0) {
        seen.push_back(Name(r));
        s = descending ? c.Previous(r.data()) : c.Next(r.data());
      }
      EXPECT_EQ(s, status::kEndOfFetch);
      std::vector<std::string> want = ascending;
      if (descending) std::reverse(want.begin(), want.end());
      // A plain walk goes on past the bank's records into the banks before
      // it (B7 sorts last); the server-filter mode keeps to the bank.
      if (read_ahead == 0 && seen.size() > want.size()) seen.resize(want.size());
      EXPECT_EQ(seen, want) << (descending ? "descending" : "ascending");
      if (read_ahead > 0) {
        EXPECT_EQ(c.rows_read(), static_cast<std::int64_t>(want.size()));
      }
    }
  }
  // Every segment fixed: the walk is the one run, in blocks.
  Cursor c(*table_);
  c.SetWhere({"\"SWFLAG\" >= ?", {std::int64_t{0}}});
  c.SetReadAhead(8);
  Record r = Sample("B7", "", 0, dates[0]);
  std::vector<std::string> seen;
  for (Status s = c.First(1, 2, r.data()); s == 0; s = c.Next(r.data())) seen.push_back(Name(r));
  EXPECT_EQ(seen, std::vector<std::string>(ascending.begin(), ascending.begin() + lengths[0]));
}

TEST_F(CursorTest, ServerFilterModeReadsAheadInBlocks) {
  std::vector<Record> more;
  for (int i = 0; i < 10; ++i) more.push_back(Sample("B5", "X" + std::to_string(i), 1, 20260101, 0, 1));
  Insert(more);
  Cursor c(*table_);
  c.SetWhere({"\"SWFLAG\" = ?", {std::int64_t{1}}});
  c.SetReadAhead(8);
  Record r = Sample("", "", 0);
  int matched = 0;
  Status s = c.First(0, 0, r.data());
  while (s == 0) {
    ++matched;
    EXPECT_EQ(GetInt(r, SampleDef(), kFlag), 1);
    s = c.Next(r.data());
  }
  EXPECT_EQ(s, status::kEndOfFetch);
  EXPECT_EQ(matched, 10);
  EXPECT_EQ(c.fills(), 2);  // 8, then 2: the short block marks the end
  EXPECT_EQ(c.rows_read(), 10);
}

// A walk that ends with its range stops after the range's last record in
// either direction, without reading the record past it; a record written
// outside the range lets the walk run on through the whole key order.
TEST_F(CursorTest, ARangeWalkEndsWithItsRangeUnlessARecordLeavesIt) {
  using V = std::vector<std::string>;
  struct Case {
    int fixed;
    bool descending;
    V walked;
  } cases[] = {
      {1, false, {"B1/R1/1", "B1/R1/2", "B1/R2/1", "B1/R3/1"}},
      {1, true, {"B1/R3/1", "B1/R2/1", "B1/R1/2", "B1/R1/1"}},
      {2, false, {"B1/R1/1", "B1/R1/2"}},
      {2, true, {"B1/R1/2", "B1/R1/1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("fixed " + std::to_string(k.fixed) + (k.descending ? " down" : " up"));
    Cursor c(*table_);
    Record r = Sample("B1", "R1", 0);
    V seen;
    Status s = k.descending ? c.LastInRange(0, k.fixed, r.data()) : c.FirstInRange(0, k.fixed, r.data());
    while (s == 0) {
      seen.push_back(Name(r));
      s = k.descending ? c.Previous(r.data()) : c.Next(r.data());
    }
    EXPECT_EQ(s, status::kEndOfFetch);
    EXPECT_EQ(seen, k.walked);
    EXPECT_EQ(c.rows_read(), static_cast<std::int64_t>(k.walked.size()));
  }
  // Nothing in the range: the end at once.
  Cursor none(*table_);
  Record b0 = Sample("B0", "", 0);
  EXPECT_EQ(none.FirstInRange(0, 1, b0.data()), status::kEndOfFetch);

  // The first record of B1 moved to B15: the walk goes on from it, through
  // B2 and B3.
  Cursor c(*table_);
  Record r = Sample("B1", "", 0);
  ASSERT_EQ(c.FirstInRange(0, 1, r.data()), 0);
  PutText(r, SampleDef(), kBank, "B15");
  ASSERT_EQ(c.Rewrite(r.data()), 0);
  V after;
  while (c.Next(r.data()) == 0) after.push_back(Name(r));
  EXPECT_EQ(after, (V{"B2/R1/1", "B3/R1/1"}));
  // A rewrite inside the range keeps the walk to it.
  r = Sample("B1", "", 0);
  ASSERT_EQ(c.FirstInRange(0, 1, r.data()), 0);
  EXPECT_EQ(Name(r), "B1/R1/2");
  PutInt(r, SampleDef(), kDate, 20260301);
  ASSERT_EQ(c.Rewrite(r.data()), 0);
  V inside;
  while (c.Next(r.data()) == 0) inside.push_back(Name(r));
  EXPECT_EQ(inside, (V{"B1/R2/1", "B1/R3/1"}));
}

// Key ranges tried in turn, in one statement: the records of the first
// range that holds any, in that range's key order (ties of key 1 by rowid:
// R3 was inserted before R1), as a walk of it would give them.
TEST_F(CursorTest, RangesTriedInTurnAnswerTheFirstThatHoldsAny) {
  using V = std::vector<std::string>;
  const Record b1r1 = Sample("B1", "R1", 0), b1r9 = Sample("B1", "R9", 0),
               b9 = Sample("B9", "R1", 0), b2 = Sample("B2", "", 0), b3 = Sample("B3", "", 0),
               from_5th = Sample("B1", "", 0, 20260105), to_10th = Sample("B1", "", 0, 20260110),
               from_11th = Sample("B1", "", 0, 20260111), to_19th = Sample("B1", "", 0, 20260119);
  const KeyRange reference{0, 2, b1r1.data()}, missing{0, 2, b1r9.data()},
      other_bank{0, 2, b9.data()}, dates{1, 1, from_5th.data(), to_10th.data()},
      no_dates{1, 1, from_11th.data(), to_19th.data()}, bank2{0, 1, b2.data()},
      bank3{0, 1, b3.data()}, bank9{1, 1, b9.data()};
  struct Case {
    const char* what;
    std::vector<KeyRange> ranges;
    int which;
    V records;
  } cases[] = {
      {"one range", {reference}, 0, {"B1/R1/1", "B1/R1/2"}},
      {"an empty range, then a bounded one", {missing, dates}, 1,
       {"B1/R2/1", "B1/R3/1", "B1/R1/1"}},
      {"an empty bounded range, then one bank's", {no_dates, bank3}, 1, {"B3/R1/1"}},
      {"the first holds some: the second is not read", {bank2, reference}, 0, {"B2/R1/1"}},
      {"three, the last holding some", {missing, no_dates, reference}, 2, {"B1/R1/1", "B1/R1/2"}},
      {"all empty", {other_bank, bank9}, -1, {}},
  };
  RangeLookup lookup(*table_);
  const int length = SampleDef().record_length;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> records{1, 2, 3};
    int which = 7;
    const std::int64_t read_before = db_->rows_read();
    ASSERT_EQ(lookup.FirstHolding(c.ranges, &records, &which), 0) << db_->last_error();
    EXPECT_EQ(which, c.which);
    V names;
    for (std::size_t at = 0; at < records.size(); at += length)
      names.push_back(Name(Record(records.begin() + at, records.begin() + at + length)));
    EXPECT_EQ(names, c.records);
    EXPECT_EQ(db_->rows_read() - read_before, static_cast<std::int64_t>(c.records.size()));
  }

  // Inside a transaction the look-up sees the connection's own changes.
  ASSERT_EQ(db_->Begin(), 0);
  Insert({Sample("B1", "R1", 3, 20260107)});
  std::vector<std::uint8_t> records;
  int which = -1;
  ASSERT_EQ(lookup.FirstHolding(std::vector<KeyRange>{missing, dates}, &records, &which), 0);
  EXPECT_EQ(records.size(), 4u * length);
  ASSERT_EQ(db_->Rollback(), 0);

  // A range the keys cannot have is refused and changes nothing.
  const std::vector<std::uint8_t> before = records;
  for (const KeyRange& bad : {KeyRange{2, 0, b1r1.data()}, KeyRange{0, 4, b1r1.data()},
                              KeyRange{1, 2, from_5th.data(), to_10th.data()}}) {
    EXPECT_EQ(lookup.FirstHolding(std::vector<KeyRange>{reference, bad}, &records, &which),
              status::kInvalidValue);
    EXPECT_EQ(records, before);
    EXPECT_EQ(which, 1);
  }
}

// Many ranges of one shape read in one statement: each range's records in
// its key order (ties of key 1 by rowid), an empty range none, a range
// given twice its records twice; ranges of different shapes are refused.
TEST_F(CursorTest, EachOfManyRangesAnswersEachRangesRecords) {
  using V = std::vector<std::string>;
  const Record b1r1 = Sample("B1", "R1", 0), b1r9 = Sample("B1", "R9", 0),
               b3r1 = Sample("B3", "R1", 0), from_5th = Sample("B1", "", 0, 20260105),
               to_10th = Sample("B1", "", 0, 20260110), from_11th = Sample("B1", "", 0, 20260111),
               to_19th = Sample("B1", "", 0, 20260119);
  const KeyRange reference{0, 2, b1r1.data()}, missing{0, 2, b1r9.data()},
      other_bank{0, 2, b3r1.data()}, dates{1, 1, from_5th.data(), to_10th.data()},
      no_dates{1, 1, from_11th.data(), to_19th.data()};
  struct Case {
    const char* what;
    std::vector<KeyRange> ranges;
    std::vector<V> records;
  } cases[] = {
      {"references, one empty, one given twice",
       {reference, missing, other_bank, reference},
       {{"B1/R1/1", "B1/R1/2"}, {}, {"B3/R1/1"}, {"B1/R1/1", "B1/R1/2"}}},
      {"bounded ranges", {no_dates, dates}, {{}, {"B1/R2/1", "B1/R3/1", "B1/R1/1"}}},
  };
  RangeLookup lookup(*table_);
  const int length = SampleDef().record_length;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::uint8_t>> records{{1, 2, 3}};
    const std::int64_t read_before = db_->rows_read();
    ASSERT_EQ(lookup.EachOf(c.ranges, &records), 0) << db_->last_error();
    std::vector<V> names;
    std::int64_t count = 0;
    for (const std::vector<std::uint8_t>& range : records) {
      V& of = names.emplace_back();
      for (std::size_t at = 0; at < range.size(); at += length)
        of.push_back(Name(Record(range.begin() + at, range.begin() + at + length)));
      count += static_cast<std::int64_t>(of.size());
    }
    EXPECT_EQ(names, c.records);
    EXPECT_EQ(db_->rows_read() - read_before, count);
  }
  const std::vector<std::vector<std::uint8_t>> before{{7}};
  std::vector<std::vector<std::uint8_t>> records = before;
  EXPECT_EQ(lookup.EachOf(std::vector<KeyRange>{reference, dates}, &records),
            status::kInvalidValue);
  EXPECT_EQ(records, before);
}

}  // namespace
}  // namespace host::db::testing
