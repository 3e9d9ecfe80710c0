// The record cache behind revisions: pending changes merged with the table
// in key order, Post, Cancel, the two levels, RevisionList and line numbers.
#include "host/db/record_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

using Names = std::vector<std::string>;

std::string Name(const Record& r) {
  const TableDef def = SampleDef();
  auto trim = [](std::string s) { return s.substr(0, s.find(' ')); };
  return trim(GetText(r, def, kBank)) + "/" + trim(GetText(r, def, kRef)) + "/" +
         std::to_string(GetInt(r, def, kUniq));
}

// Counts the statements the connection runs while it lives (on SQLite;
// on a server `counted` is false and n stays 0).
struct StatementCount {
  explicit StatementCount(Database& database) : db(database) {
    if (!counted) return;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
          ++*static_cast<int*>(count);
          return 0;
        },
        &n);
  }
  ~StatementCount() {
    if (counted) sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
  }
  Database& db;
  const bool counted = db.handle() != nullptr;
  int n = 0;
};

class RecordCacheTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSample();
    // Stored in this order, so that B1/R3/1 comes before B1/R1/1 among the
    // ties of key 1 (B1, 20260110).
    Insert({Sample("B1", "R3", 1, 20260110), Sample("B1", "R1", 1, 20260110),
            Sample("B1", "R2", 1, 20260105), Sample("B2", "R1", 1, 20260101)});
    cache_ = OpenCache(2);
  }
  void TearDown() override {
    cache_.reset();
    StoreTest::TearDown();
  }

  std::unique_ptr<RecordCache> OpenCache(int levels) {
    std::unique_ptr<RecordCache> cache;
    EXPECT_EQ(RecordCache::Open(*table_, levels, &cache), 0) << db_->last_error();
    return cache;
  }

  // Two inserts that tie on key 1 with a stored record, one before
  // everything, an update that moves a record in key 1 order and a delete.
  void MakeChanges(RecordCache& c) {
    ASSERT_EQ(c.Insert(Sample("B1", "R1", 5, 20260110).data()), 0) << db_->last_error();
    ASSERT_EQ(c.Insert(Sample("B0", "R9", 1, 20260101).data()), 0);
    ASSERT_EQ(c.Insert(Sample("B1", "R0", 1, 20260110).data()), 0);
    ASSERT_EQ(c.Update(Sample("B1", "R2", 1, 20260101, 7000).data()), 0);
    ASSERT_EQ(c.Delete(Sample("B1", "R3", 1).data()), 0);
  }

  // The first (last) record with `fixed` segments of `from`, then Next
  // (Previous) to the end; `in_range`: a walk that ends with its range.
  static Names Walk(RecordCache& c, int key, int fixed, Record from, bool descending,
                    bool in_range = false) {
    Names seen;
    Status s = descending ? (in_range ? c.LastInRange(key, fixed, from.data())
                                      : c.Last(key, fixed, from.data()))
                          : (in_range ? c.FirstInRange(key, fixed, from.data())
                                      : c.First(key, fixed, from.data()));
    while (s == 0) {
      seen.push_back(Name(from));
      s = descending ? c.Previous(from.data()) : c.Next(from.data());
    }
    EXPECT_EQ(s, status::kEndOfFetch);
    return seen;
  }

  // The table alone, in key 0 order, as any connection reads it.
  static Names Stored(Table& table) {
    Cursor c(table);
    Record r = Sample("", "", 0);
    Names seen;
    for (Status s = c.First(0, 0, r.data()); s == 0; s = c.Next(r.data())) seen.push_back(Name(r));
    return seen;
  }

  std::unique_ptr<RecordCache> cache_;
};

const Names kStored = {"B1/R1/1", "B1/R2/1", "B1/R3/1", "B2/R1/1"};

TEST_F(RecordCacheTest, PendingChangesMergeIntoWalksBothWays) {
  MakeChanges(*cache_);
  const Record b1 = Sample("B1", "", 0, 20260110);
  struct Case {
    int key, fixed;
    bool descending;
    Names expected;
  } cases[] = {
      {0, 0, false, {"B0/R9/1", "B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R2/1", "B2/R1/1"}},
      {0, 0, true, {"B2/R1/1", "B1/R2/1", "B1/R1/5", "B1/R1/1", "B1/R0/1", "B0/R9/1"}},
      // Fixed segments choose the start; the walk then runs on.
      {0, 1, false, {"B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R2/1", "B2/R1/1"}},
      {0, 1, true, {"B1/R2/1", "B1/R1/5", "B1/R1/1", "B1/R0/1", "B0/R9/1"}},
      // Key 1 allows duplicates: the stored record of a tie comes first,
      // then the pending ones in the order they were made.
      {1, 0, false, {"B0/R9/1", "B1/R2/1", "B1/R1/1", "B1/R1/5", "B1/R0/1", "B2/R1/1"}},
      {1, 0, true, {"B2/R1/1", "B1/R0/1", "B1/R1/5", "B1/R1/1", "B1/R2/1", "B0/R9/1"}},
      {1, 2, false, {"B1/R1/1", "B1/R1/5", "B1/R0/1", "B2/R1/1"}},
      {1, 2, true, {"B1/R0/1", "B1/R1/5", "B1/R1/1", "B1/R2/1", "B0/R9/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " fixed " + std::to_string(c.fixed) +
                 (c.descending ? " descending" : " ascending"));
    EXPECT_EQ(Walk(*cache_, c.key, c.fixed, b1, c.descending), c.expected);
  }
  Record none = Sample("B7", "", 0);
  EXPECT_EQ(cache_->First(0, 1, none.data()), status::kEndOfFetch);
  EXPECT_EQ(Name(none), "B7//0");  // untouched

  // Turning round inside a tie of stored and pending records.
  Record r = b1;
  ASSERT_EQ(cache_->Read(1, r.data()), 0);
  Names turns = {Name(r)};
  for (bool back : {false, false, true, true, true}) {
    ASSERT_EQ(back ? cache_->Previous(r.data()) : cache_->Next(r.data()), 0);
    turns.push_back(Name(r));
  }
  EXPECT_EQ(turns, (Names{"B1/R1/1", "B1/R1/5", "B1/R0/1", "B1/R1/5", "B1/R1/1", "B1/R2/1"}));

  // After an insert the walk goes on from the new record, wherever it sorts.
  r = Sample("B1", "R1", 1);
  ASSERT_EQ(cache_->Read(0, r.data()), 0);
  ASSERT_EQ(cache_->Next(r.data()), 0);
  ASSERT_EQ(cache_->Insert(Sample("B0", "R0", 1).data()), 0);
  Names after_insert;
  while (cache_->Next(r.data()) == 0) after_insert.push_back(Name(r));
  EXPECT_EQ(after_insert,
            (Names{"B0/R9/1", "B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R2/1", "B2/R1/1"}));
  // The table itself is untouched.
  EXPECT_EQ(Stored(*table_), kStored);
}

TEST_F(RecordCacheTest, WalksInRangeEndWithTheirRangeAndReadNothingPastIt) {
  MakeChanges(*cache_);
  // Key, fixed segments, direction: the records of the range, and the
  // stored rows read for them (those of the range alone).
  const std::tuple<int, int, bool, Names, std::int64_t> ranges[] = {
      {0, 1, false, {"B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R2/1"}, 3},
      {0, 1, true, {"B1/R2/1", "B1/R1/5", "B1/R1/1", "B1/R0/1"}, 3},
      {1, 2, false, {"B1/R1/1", "B1/R1/5", "B1/R0/1"}, 2},
      {1, 2, true, {"B1/R0/1", "B1/R1/5", "B1/R1/1"}, 2},
  };
  for (const auto& [key, fixed, descending, expected, rows] : ranges) {
    SCOPED_TRACE("key " + std::to_string(key) + " fixed " + std::to_string(fixed));
    const std::int64_t before = db_->rows_read();
    EXPECT_EQ(Walk(*cache_, key, fixed, Sample("B1", "", 0, 20260110), descending, true),
              expected);
    EXPECT_EQ(db_->rows_read() - before, rows);
  }

  // A record written inside the range keeps the walk in it; one written
  // outside it makes the walk run on from there, as after First.
  const Record b1 = Sample("B1", "", 0);
  Record r = b1;
  ASSERT_EQ(cache_->FirstInRange(0, 1, r.data()), 0);
  ASSERT_EQ(cache_->Next(r.data()), 0);  // B1/R1/1
  ASSERT_EQ(cache_->Insert(Sample("B1", "R1", 7).data()), 0);
  Names inside;
  while (cache_->Next(r.data()) == 0) inside.push_back(Name(r));
  EXPECT_EQ(inside, (Names{"B1/R2/1"}));
  r = b1;
  ASSERT_EQ(cache_->FirstInRange(0, 1, r.data()), 0);
  ASSERT_EQ(cache_->Insert(Sample("B0", "R0", 1).data()), 0);
  Names outside;
  while (cache_->Next(r.data()) == 0) outside.push_back(Name(r));
  EXPECT_EQ(outside, (Names{"B0/R9/1", "B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R1/7", "B1/R2/1",
                            "B2/R1/1"}));
}

// A walk from a bound on the segment after the fixed ones: pending and
// stored records from the bound on (a pending record sharing the bound's
// value included), the table read from the bound, then on as after First.
TEST_F(RecordCacheTest, WalksFromABoundReadNothingBeforeIt) {
  MakeChanges(*cache_);
  const std::tuple<std::string, bool, Names, std::int64_t> bounds[] = {
      {"R1", false, {"B1/R1/1", "B1/R1/5", "B1/R2/1", "B2/R1/1"}, 3},
      {"R2", false, {"B1/R2/1", "B2/R1/1"}, 2},
      {"R1", true, {"B1/R1/5", "B1/R1/1", "B1/R0/1", "B0/R9/1"}, 1},
      {"R3", true, {"B1/R2/1", "B1/R1/5", "B1/R1/1", "B1/R0/1", "B0/R9/1"}, 3},
  };
  for (const auto& [bound, descending, expected, rows] : bounds) {
    SCOPED_TRACE(bound + (descending ? " descending" : " ascending"));
    Record r = Sample("B1", bound, 0);
    const std::int64_t before = db_->rows_read();
    ASSERT_EQ(descending ? cache_->LastFromBound(0, 1, r.data())
                         : cache_->FirstFromBound(0, 1, r.data()),
              0);
    EXPECT_EQ(db_->rows_read() - before, rows);
    Names seen = {Name(r)};
    while ((descending ? cache_->Previous(r.data()) : cache_->Next(r.data())) == 0)
      seen.push_back(Name(r));
    EXPECT_EQ(seen, expected);
  }
  Record past = Sample("B1", "R9", 0);
  EXPECT_EQ(cache_->FirstFromBound(0, 1, past.data()), status::kEndOfFetch);
  Record all = Sample("B1", "R1", 1);
  EXPECT_EQ(cache_->FirstFromBound(0, 3, all.data()), status::kInvalidValue);
}

TEST_F(RecordCacheTest, ReadAndExistsSeeThePendingState) {
  MakeChanges(*cache_);
  struct Case {
    int key;
    Record probe;
    Status status;
    std::string name;
    std::int64_t amount;
  } cases[] = {
      {0, Sample("B1", "R1", 5), 0, "B1/R1/5", 0},                   // pending insert
      {0, Sample("B1", "R2", 1), 0, "B1/R2/1", 7000},                // pending update
      {0, Sample("B1", "R3", 1), status::kNotFound, "", 0},          // pending delete
      {0, Sample("B2", "R1", 1), 0, "B2/R1/1", 0},                   // stored
      {1, Sample("B1", "", 0, 20260110), 0, "B1/R1/1", 0},           // stored before pending
      {1, Sample("B1", "", 0, 20260105), status::kNotFound, "", 0},  // moved by the update
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.probe));
    Record r = c.probe;
    bool found = false;
    ASSERT_EQ(cache_->Exists(c.key, r.data(), &found), 0);
    EXPECT_EQ(found, c.status == 0);
    EXPECT_EQ(cache_->Read(c.key, r.data()), c.status);
    if (c.status != 0) {
      EXPECT_EQ(r, c.probe);
      continue;
    }
    EXPECT_EQ(Name(r), c.name);
    EXPECT_EQ(GetInt(r, SampleDef(), kAmount), c.amount);
  }
  Record r = Sample("B1", "R1", 1);
  EXPECT_EQ(cache_->Read(2, r.data()), status::kInvalidValue);
  std::unique_ptr<RecordCache> three;
  EXPECT_EQ(RecordCache::Open(*table_, 3, &three), status::kInvalidValue);
}

// changes() moves with every step that may change the pending records, in
// this cache or any other (never back to a number another cache showed),
// and with none that only reads them.
TEST_F(RecordCacheTest, ChangesMoveWithEachWriteStepAndNotWithReads) {
  std::unique_ptr<RecordCache> other = OpenCache(1);
  EXPECT_EQ(cache_->changes(), 0u);
  EXPECT_EQ(other->changes(), 0u);
  struct Step {
    const char* what;
    RecordCache* cache;  // the cache whose number moves
    std::function<void()> run;
  };
  const Record from = Sample("B3", "", 0), to = Sample("B4", "", 0);
  const Step steps[] = {
      {"insert", cache_.get(), [&] { ASSERT_EQ(cache_->Insert(Sample("B3", "R1", 1).data()), 0); }},
      {"update", cache_.get(),
       [&] { ASSERT_EQ(cache_->Update(Sample("B1", "R2", 1, 20260101, 70).data()), 0); }},
      {"delete", cache_.get(), [&] { ASSERT_EQ(cache_->Delete(Sample("B1", "R3", 1).data()), 0); }},
      {"merge", cache_.get(), [&] { ASSERT_EQ(cache_->Post(2), 0); }},
      {"list", cache_.get(),
       [&] { ASSERT_EQ(cache_->RevisionList(1, from.data(), to.data(), true), 0); }},
      {"cancel 2", cache_.get(), [&] { cache_->Cancel(2); }},
      {"another cache", other.get(),
       [&] { ASSERT_EQ(other->Insert(Sample("B5", "R1", 1).data()), 0); }},
      {"post", cache_.get(), [&] { ASSERT_EQ(cache_->Post(1), 0); }},
      {"cancel", cache_.get(), [&] { cache_->Cancel(1); }},
  };
  std::vector<std::uint64_t> seen;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    RecordCache* still = step.cache == cache_.get() ? other.get() : cache_.get();
    const std::uint64_t unmoved = still->changes();
    step.run();
    EXPECT_EQ(still->changes(), unmoved);
    const std::uint64_t now = step.cache->changes();
    EXPECT_NE(now, 0u);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), now), seen.end());
    seen.push_back(now);
    // Reads leave it.
    Record r = Sample("B1", "R1", 1);
    bool found = false;
    cache_->Read(0, r.data());
    cache_->Exists(0, r.data(), &found);
    Walk(*cache_, 0, 0, Sample("", "", 0), false);
    EXPECT_EQ(step.cache->changes(), now);
  }
}

TEST_F(RecordCacheTest, ChangesAreCheckedAgainstWhatIsVisible) {
  MakeChanges(*cache_);
  Record bad = Sample("B3", "R1", 1);
  bad[SampleDef().fields[kAmount].offset] = 0xff;  // not a packed digit
  struct Case {
    const char* what;
    Status (RecordCache::*op)(const std::uint8_t*);
    Record record;
    Status status;
  } cases[] = {
      {"insert a stored key", &RecordCache::Insert, Sample("B1", "R1", 1), kDuplicateKey},
      {"insert a pending key", &RecordCache::Insert, Sample("B1", "R1", 5), kDuplicateKey},
      {"insert a bad value", &RecordCache::Insert, bad, status::kInvalidValue},
      {"update a missing key", &RecordCache::Update, Sample("B9", "R1", 1), status::kCursorLost},
      {"update a deleted key", &RecordCache::Update, Sample("B1", "R3", 1), status::kCursorLost},
      {"delete a deleted key", &RecordCache::Delete, Sample("B1", "R3", 1), status::kCursorLost},
      {"insert over a deletion", &RecordCache::Insert, Sample("B1", "R3", 1, 20260110, 5), 0},
      {"delete a pending insert", &RecordCache::Delete, Sample("B0", "R9", 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(((*cache_).*c.op)(c.record.data()), c.status);
  }
  std::vector<std::pair<CacheAction, std::string>> flushed;
  ASSERT_EQ(cache_->Post(2), 0);
  ASSERT_EQ(cache_->Post(1,
                         [&](CacheAction a, const std::uint8_t* rec) {
                           flushed.emplace_back(a,
                                                Name(Record(rec, rec + SampleDef().record_length)));
                           return Status{0};
                         }),
            0);
  // The deleted and re-inserted record is an update; the inserted and
  // deleted one left nothing to write.
  using A = CacheAction;
  EXPECT_EQ(flushed, (std::vector<std::pair<A, std::string>>{{A::kUpdate, "B1/R2/1"},
                                                             {A::kUpdate, "B1/R3/1"},
                                                             {A::kInsert, "B1/R0/1"},
                                                             {A::kInsert, "B1/R1/5"}}));
}

TEST_F(RecordCacheTest, PostWritesEverythingInOneTransactionAndCancelDiscards) {
  auto other = OpenDb();
  std::unique_ptr<Table> other_table;
  ASSERT_EQ(other->OpenTable(SampleDef(), &other_table), 0);

  MakeChanges(*cache_);
  cache_->Cancel(1);
  EXPECT_FALSE(cache_->Dirty(1) || cache_->Dirty(2));
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), false), kStored);

  MakeChanges(*cache_);
  ASSERT_EQ(cache_->Post(2), 0);
  EXPECT_EQ(Stored(*other_table), kStored);  // nothing before Post
  std::vector<CacheAction> actions;
  ASSERT_EQ(cache_->Post(1,
                         [&](CacheAction a, const std::uint8_t*) {
                           actions.push_back(a);
                           return Status{-5};  // a warning goes on
                         }),
            -5);
  using A = CacheAction;
  EXPECT_EQ(actions, (std::vector<A>{A::kDelete, A::kUpdate, A::kInsert, A::kInsert, A::kInsert}));
  const Names all = {"B0/R9/1", "B1/R0/1", "B1/R1/1", "B1/R1/5", "B1/R2/1", "B2/R1/1"};
  EXPECT_EQ(Stored(*other_table), all);
  EXPECT_FALSE(cache_->Dirty(1));
  EXPECT_EQ(db_->transaction_depth(), 0);
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), false), all);
}

TEST_F(RecordCacheTest, FailedPostLeavesTheTableAsItWasAndDiscards) {
  auto other = OpenDb();
  std::unique_ptr<Table> other_table;
  ASSERT_EQ(other->OpenTable(SampleDef(), &other_table), 0);
  struct Case {
    const char* what;
    bool outer;     // the caller has a transaction of its own
    int fail_at;    // the callback fails at this record (0: never)
    bool conflict;  // another session stores a pending insert's key first
    Status status;
  } cases[] = {
      {"callback fails", false, 3, false, 9004},
      {"duplicate key midway", false, 0, true, kDuplicateKey},
      {"inside the caller's transaction", true, 4, false, 9004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Names before = Stored(*table_);
    MakeChanges(*cache_);
    ASSERT_EQ(cache_->Post(2), 0);
    if (c.conflict) {
      Cursor w(*other_table);
      ASSERT_EQ(w.Insert(Sample("B1", "R1", 5).data()), 0);
    }
    Cursor mine(*table_);
    if (c.outer) {
      ASSERT_EQ(db_->Begin(), 0);
      ASSERT_EQ(mine.Insert(Sample("B8", "OUTER", 1).data()), 0);
    }
    int n = 0;
    EXPECT_EQ(
        cache_->Post(1, [&](CacheAction,
                            const std::uint8_t*) { return Status(++n == c.fail_at ? 9004 : 0); }),
        c.status);
    EXPECT_FALSE(cache_->Dirty(1));
    Names expected = before;
    if (c.conflict) expected.insert(expected.begin() + 1, "B1/R1/5");
    if (c.outer) {
      EXPECT_EQ(db_->transaction_depth(), 1);
      expected.push_back("B8/OUTER/1");
      EXPECT_EQ(Stored(*table_), expected);  // the caller's work stays
      ASSERT_EQ(db_->Rollback(), 0);
      expected.pop_back();
    }
    EXPECT_EQ(Stored(*table_), expected);
    EXPECT_EQ(db_->transaction_depth(), 0);
    if (c.conflict) {
      Cursor w(*other_table);
      Record r = Sample("B1", "R1", 5);
      ASSERT_EQ(w.Read(0, r.data()), 0);
      ASSERT_EQ(w.Delete(), 0);
    }
  }
}

// Another session rewrites B1/R2/1 after this cache read it: the cache's
// change of the row it read is refused at Post, and the other change stays.
TEST_F(RecordCacheTest, PostRefusesToOverwriteARowChangedSinceItWasRead) {
  auto other = OpenDb();
  std::unique_ptr<Table> other_table;
  ASSERT_EQ(other->OpenTable(SampleDef(), &other_table), 0);
  enum class Read { kNone, kRead, kWalk, kWalkToRangeEnd };
  enum class Again { kNone, kRead, kPeek };
  struct Case {
    const char* what;
    Read before;   // how this cache reads the record before the other's change
    Again after;   // and after it, before its own change
    bool remove;   // Delete instead of Update
    bool merged;   // made in level 2 of a two-level cache, merged before Post(1)
    Status status;
  } cases[] = {
      {"read, update", Read::kRead, Again::kNone, false, false, kRecordChanged},
      {"walked to, update", Read::kWalk, Again::kNone, false, false, kRecordChanged},
      {"walked to the end of its range, update", Read::kWalkToRangeEnd, Again::kNone, false,
       false, kRecordChanged},
      {"read, delete", Read::kRead, Again::kNone, true, false, kRecordChanged},
      {"read, update merged from level 2", Read::kRead, Again::kNone, false, true, kRecordChanged},
      {"read, peeked, update", Read::kRead, Again::kPeek, false, false, kRecordChanged},
      {"read again, update", Read::kRead, Again::kRead, false, false, 0},
      {"read again, delete", Read::kRead, Again::kRead, true, false, 0},
      {"never read, update", Read::kNone, Again::kNone, false, false, 0},
  };
  const Record key = Sample("B1", "R2", 1, 20260105);
  auto amount = [&] {
    Record r = key;
    Cursor c(*table_);
    return c.Read(0, r.data()) == 0 ? GetInt(r, SampleDef(), kAmount) : -1;
  };
  auto one = OpenCache(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordCache& cache = c.merged ? *cache_ : *one;
    Record mine = key;
    if (c.before == Read::kRead) ASSERT_EQ(cache.Read(0, mine.data()), 0);
    if (c.before == Read::kWalk) ASSERT_EQ(cache.First(0, 2, mine.data()), 0);
    if (c.before == Read::kWalkToRangeEnd) {
      // The range holds this one record: the walk ends on it, reading nothing past it.
      ASSERT_EQ(cache.FirstInRange(0, 2, mine.data()), 0);
      Record past = mine;
      ASSERT_NE(cache.Next(past.data()), 0);
    }
    {
      Cursor w(*other_table);
      Record theirs = key;
      ASSERT_EQ(w.Read(0, theirs.data()), 0);
      PutInt(theirs, SampleDef(), kAmount, 5000);
      ASSERT_EQ(w.Rewrite(theirs.data()), 0) << other->last_error();
    }
    if (c.after == Again::kRead) ASSERT_EQ(cache.Read(0, mine.data()), 0);
    if (c.after == Again::kPeek) ASSERT_EQ(cache.Peek(mine.data()), 0);
    PutInt(mine, SampleDef(), kAmount, 7000);
    ASSERT_EQ(c.remove ? cache.Delete(mine.data()) : cache.Update(mine.data()), 0);
    if (c.merged) ASSERT_EQ(cache.Post(2), 0);
    EXPECT_EQ(cache.Post(1), c.status);
    EXPECT_FALSE(cache.Dirty(1));
    if (c.status != 0) {
      EXPECT_NE(db_->last_error().find("changed by another user since it was read"),
                std::string::npos)
          << db_->last_error();
      EXPECT_EQ(amount(), 5000);
    } else {
      EXPECT_EQ(amount(), c.remove ? -1 : 7000);
    }
    if (amount() == -1) Insert({key});
    // Once posted, a further change of the record starts from what this
    // cache wrote, read again or not.
    Record again = key;
    ASSERT_EQ(one->Read(0, again.data()), 0);
    PutInt(again, SampleDef(), kAmount, 100);
    ASSERT_EQ(one->Update(again.data()), 0);
    ASSERT_EQ(one->Post(1), 0) << db_->last_error();
    PutInt(again, SampleDef(), kAmount, 0);
    ASSERT_EQ(one->Update(again.data()), 0);
    ASSERT_EQ(one->Post(1), 0) << db_->last_error();
    EXPECT_EQ(amount(), 0);
  }
}

TEST_F(RecordCacheTest, LevelTwoSitsOnLevelOne) {
  ASSERT_EQ(cache_->Insert(Sample("B5", "A", 1).data()), 0);
  ASSERT_EQ(cache_->Insert(Sample("B5", "B", 1).data()), 0);
  EXPECT_FALSE(cache_->Dirty(1));
  EXPECT_TRUE(cache_->Dirty(2));
  EXPECT_TRUE(cache_->Dirty(3));  // beyond the levels: the innermost
  ASSERT_EQ(cache_->Post(2), 0);
  EXPECT_TRUE(cache_->Dirty(1));
  EXPECT_FALSE(cache_->Dirty(2));

  // Level 2 changes and then drops them; level 1 is as it was.
  ASSERT_EQ(cache_->Delete(Sample("B5", "A", 1).data()), 0);
  ASSERT_EQ(cache_->Update(Sample("B5", "B", 1, 20260101, 1000).data()), 0);
  ASSERT_EQ(cache_->Insert(Sample("B5", "C", 1).data()), 0);
  EXPECT_EQ(Walk(*cache_, 0, 1, Sample("B5", "", 0), false), (Names{"B5/B/1", "B5/C/1"}));
  cache_->Cancel(2);
  EXPECT_EQ(Walk(*cache_, 0, 1, Sample("B5", "", 0), false), (Names{"B5/A/1", "B5/B/1"}));

  // Merged, the update of a level 1 insert is still an insert and the
  // delete of one leaves nothing.
  ASSERT_EQ(cache_->Delete(Sample("B5", "A", 1).data()), 0);
  ASSERT_EQ(cache_->Update(Sample("B5", "B", 1, 20260101, 1000).data()), 0);
  ASSERT_EQ(cache_->Post(2), 0);
  // Not merged: dropped by the post of level 1.
  ASSERT_EQ(cache_->Insert(Sample("B5", "D", 1).data()), 0);
  std::vector<std::pair<CacheAction, std::int64_t>> flushed;
  ASSERT_EQ(cache_->Post(1,
                         [&](CacheAction a, const std::uint8_t* rec) {
                           flushed.emplace_back(
                               a, GetInt(Record(rec, rec + SampleDef().record_length), SampleDef(),
                                         kAmount));
                           return Status{0};
                         }),
            0);
  EXPECT_EQ(flushed,
            (std::vector<std::pair<CacheAction, std::int64_t>>{{CacheAction::kInsert, 1000}}));
  EXPECT_EQ(Count(), 5);

  // One level: changes are level 1's, and Post(2) has nothing to merge.
  auto flat = OpenCache(1);
  ASSERT_EQ(flat->Insert(Sample("B6", "A", 1).data()), 0);
  EXPECT_TRUE(flat->Dirty(1) && flat->Dirty(2));
  ASSERT_EQ(flat->Post(2), 0);
  EXPECT_EQ(Count(), 5);
  ASSERT_EQ(flat->Post(1), 0);
  EXPECT_EQ(Count(), 6);
}

// Level 2 updates and deletes keys level 1 holds (its inserts, its update
// and its delete of stored records) and stored keys level 1 left alone;
// the walks in every key order then show level 2 on level 1, level 1 alone
// after Cancel(2), or both merged after Post(2), and Post(1) writes that.
TEST_F(RecordCacheTest, MergeAndCancelOfLevelTwoOverLevelOneKeys) {
  // Walks of every key both ways: the ascending order, checked reversed.
  auto check_walks = [&](RecordCache& c, const Names& by_key0, const Names& by_key1) {
    for (int key : {0, 1}) {
      SCOPED_TRACE("key " + std::to_string(key));
      Names expected = key == 0 ? by_key0 : by_key1;
      EXPECT_EQ(Walk(c, key, 0, Sample("", "", 0), false), expected);
      std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Walk(c, key, 0, Sample("", "", 0), true), expected);
    }
  };
  // Level 1: two inserts, an update and a delete of stored records.
  const Names level1_key0 = {"B1/R1/1", "B1/R2/1", "B1/R3/1", "B3/A/1", "B3/B/1"};
  const Names level1_key1 = {"B1/R3/1", "B1/R1/1", "B1/R2/1", "B3/A/1", "B3/B/1"};
  // Level 2 on level 1. B3/C/1 is written before B3/A/1 moves to its date:
  // pending ties go in the order level 2 first touched them until the
  // merge, when B3/A/1 takes back the place level 1 gave it.
  const Names level2_key0 = {"B1/R2/1", "B1/R3/1", "B2/R1/1", "B3/A/1", "B3/C/1"};
  const Names level2_key1 = {"B1/R3/1", "B1/R2/1", "B2/R1/1", "B3/C/1", "B3/A/1"};
  const Names merged_key1 = {"B1/R3/1", "B1/R2/1", "B2/R1/1", "B3/A/1", "B3/C/1"};
  struct Case {
    bool merge;
    Names key0, key1;
  } cases[] = {{false, level1_key0, level1_key1}, {true, level2_key0, merged_key1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.merge ? "merged" : "cancelled");
    auto cache = OpenCache(2);
    ASSERT_EQ(cache->Insert(Sample("B3", "A", 1, 20260101).data()), 0);
    ASSERT_EQ(cache->Insert(Sample("B3", "B", 1, 20260101).data()), 0);
    ASSERT_EQ(cache->Update(Sample("B1", "R2", 1, 20260110).data()), 0);
    ASSERT_EQ(cache->Delete(Sample("B2", "R1", 1).data()), 0);
    ASSERT_EQ(cache->Post(2), 0);
    check_walks(*cache, level1_key0, level1_key1);

    ASSERT_EQ(cache->Insert(Sample("B3", "C", 1, 20260102).data()), 0);
    ASSERT_EQ(cache->Update(Sample("B3", "A", 1, 20260102).data()), 0);
    ASSERT_EQ(cache->Delete(Sample("B3", "B", 1).data()), 0);
    ASSERT_EQ(cache->Update(Sample("B1", "R2", 1, 20260120).data()), 0);
    ASSERT_EQ(cache->Insert(Sample("B2", "R1", 1, 20260101).data()), 0);
    ASSERT_EQ(cache->Delete(Sample("B1", "R1", 1).data()), 0);
    check_walks(*cache, level2_key0, level2_key1);

    if (k.merge) {
      ASSERT_EQ(cache->Post(2), 0);
    } else {
      cache->Cancel(2);
    }
    EXPECT_FALSE(cache->Dirty(2));
    check_walks(*cache, k.key0, k.key1);
    ASSERT_EQ(cache->Post(1), 0) << db_->last_error();
    EXPECT_EQ(Stored(*table_), k.key0);
    // The table back as the fixture stored it for the next case.
    ASSERT_EQ(table_->DeleteAll(), 0);
    Insert({Sample("B1", "R3", 1, 20260110), Sample("B1", "R1", 1, 20260110),
            Sample("B1", "R2", 1, 20260105), Sample("B2", "R1", 1, 20260101)});
  }
}

TEST_F(RecordCacheTest, RevisionListMovesOrCopiesPendingRecords) {
  for (const char* ref : {"L1", "L2"})
    ASSERT_EQ(cache_->Insert(Sample("B1", ref, 1, 20260101, 100).data()), 0);
  ASSERT_EQ(cache_->Update(Sample("B1", "R1", 1, 20260110, 200).data()), 0);
  const Record b1 = Sample("B1", "", 0);
  const Record b4 = Sample("B4", "", 0);
  ASSERT_EQ(cache_->Post(2), 0);  // the records to move may lie in either level

  Names listed;
  auto note = [&](const std::uint8_t* rec) {
    listed.push_back(Name(Record(rec, rec + SampleDef().record_length)));
    return Status{0};
  };
  ASSERT_EQ(cache_->RevisionList(1, b1.data(), b4.data(), true, note), 0);
  EXPECT_EQ(listed, (Names{"B4/L1/1", "B4/L2/1", "B4/R1/1"}));
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), false),
            (Names{"B1/L1/1", "B1/L2/1", "B1/R1/1", "B1/R2/1", "B1/R3/1", "B2/R1/1", "B4/L1/1",
                   "B4/L2/1", "B4/R1/1"}));
  // A second copy finds the keys taken and stops at the first.
  EXPECT_EQ(cache_->RevisionList(1, b1.data(), b4.data(), true), kDuplicateKey);

  cache_->Cancel(1);
  for (const char* ref : {"L1", "L2"})
    ASSERT_EQ(cache_->Insert(Sample("B1", ref, 1, 20260101, 100).data()), 0);
  ASSERT_EQ(cache_->Insert(Sample("B4", "L2", 1).data()), 0);  // in the way of the second
  ASSERT_EQ(cache_->Update(Sample("B1", "R1", 1, 20260110, 200).data()), 0);
  EXPECT_EQ(cache_->RevisionList(1, b1.data(), b4.data(), false), kDuplicateKey);
  // The first moved; the one in the way stays where it was, the rest too.
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), false),
            (Names{"B1/L2/1", "B1/R1/1", "B1/R2/1", "B1/R3/1", "B2/R1/1", "B4/L1/1", "B4/L2/1"}));
  ASSERT_EQ(cache_->Delete(Sample("B4", "L2", 1).data()), 0);
  ASSERT_EQ(cache_->RevisionList(1, b1.data(), b4.data(), false), 0);
  // The stored record that was updated moved as a delete and an insert;
  // stored records without pending changes stay.
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), false),
            (Names{"B1/R2/1", "B1/R3/1", "B2/R1/1", "B4/L1/1", "B4/L2/1", "B4/R1/1"}));
  Record moved = Sample("B4", "R1", 1);
  ASSERT_EQ(cache_->Read(0, moved.data()), 0);
  EXPECT_EQ(GetInt(moved, SampleDef(), kAmount), 200);
  EXPECT_EQ(cache_->RevisionList(4, b1.data(), b4.data(), false), status::kInvalidValue);
}

TEST_F(RecordCacheTest, FilterSelectsPendingRecordsAsItSelectsRows) {
  MakeChanges(*cache_);
  ASSERT_EQ(cache_->Insert(Sample("B1", "R5", 1, 20260110, 9000).data()), 0);
  Filter f;
  ASSERT_EQ(Filter::Compile("(AMOUNT > 5) OR (REFERENCE = \"R1\")", SampleDef(), &f), 0);
  ASSERT_EQ(cache_->SetFilter(f), 0);
  // In this mode the fixed segment holds for the whole walk.
  EXPECT_EQ(Walk(*cache_, 0, 1, Sample("B1", "", 0), false),
            (Names{"B1/R1/1", "B1/R1/5", "B1/R2/1", "B1/R5/1"}));
  EXPECT_EQ(Walk(*cache_, 0, 0, Sample("", "", 0), true),
            (Names{"B2/R1/1", "B1/R5/1", "B1/R2/1", "B1/R1/5", "B1/R1/1"}));
  ASSERT_EQ(cache_->SetFilter(Filter()), 0);
  EXPECT_EQ(Walk(*cache_, 0, 1, Sample("B1", "", 0), false).size(), 6u);
}

TEST_F(RecordCacheTest, NextLineNumberCountsPendingLines) {
  // The sample key ends in a 32-bit UNIQUIFIER under BANKCODE, REFERENCE.
  ASSERT_EQ(cache_->Insert(Sample("B1", "R1", 400).data()), 0);
  struct Case {
    Record record;
    std::int64_t step;
    std::int64_t expected;
  } cases[] = {
      {Sample("B1", "R1", 0), 200, 600},  // after the pending line 400
      {Sample("B1", "R2", 0), 1, 2},      // after the stored line 1
      {Sample("B9", "R1", 0), 200, 200},  // the first line
  };
  for (const Case& c : cases) {
    Record r = c.record;
    ASSERT_EQ(cache_->NextLineNumber(r.data(), c.step), 0);
    EXPECT_EQ(GetInt(r, SampleDef(), kUniq), c.expected);
  }
  ASSERT_EQ(cache_->Delete(Sample("B1", "R1", 400).data()), 0);
  Record r = Sample("B1", "R1", 0);
  ASSERT_EQ(cache_->NextLineNumber(r.data(), 200), 0);
  EXPECT_EQ(GetInt(r, SampleDef(), kUniq), 201);
}

// Inside one write transaction the cache keeps what its last search for a
// line number found of the table; the numbers and refusals stay those a
// search would give, across pending deletes and the connection's own
// writes to the table.
TEST_F(RecordCacheTest, LineNumbersInsideAWriteTransactionAreThoseASearchGives) {
  ASSERT_EQ(db_->Begin(), 0);
  Cursor other(*table_);
  const auto next = [&](const char* bank, const char* ref) {
    Record r = Sample(bank, ref, 0);
    EXPECT_EQ(cache_->NextLineNumber(r.data(), 1), 0) << db_->last_error();
    return r;
  };
  Record r = next("B1", "R1");  // after the stored line 1
  EXPECT_EQ(GetInt(r, SampleDef(), kUniq), 2);
  ASSERT_EQ(cache_->Insert(r.data()), 0);
  EXPECT_EQ(GetInt(next("B1", "R1"), SampleDef(), kUniq), 3);  // after the pending 2
  // The last stored line deleted (pending): numbering starts again.
  EXPECT_EQ(GetInt(next("B1", "R2"), SampleDef(), kUniq), 2);
  ASSERT_EQ(cache_->Delete(Sample("B1", "R2", 1).data()), 0);
  EXPECT_EQ(GetInt(next("B1", "R2"), SampleDef(), kUniq), 1);
  // A line the connection stores meanwhile through another cursor.
  EXPECT_EQ(GetInt(next("B1", "R1"), SampleDef(), kUniq), 3);
  ASSERT_EQ(other.Insert(Sample("B1", "R1", 9).data()), 0);
  EXPECT_EQ(GetInt(next("B1", "R1"), SampleDef(), kUniq), 10);
  r = next("B1", "R3");
  ASSERT_EQ(GetInt(r, SampleDef(), kUniq), 2);
  ASSERT_EQ(other.Insert(r.data()), 0);
  EXPECT_EQ(cache_->Insert(r.data()), kDuplicateKey);
  ASSERT_EQ(db_->Rollback(), 0);
}

// Inside a write transaction, lines numbered under parents that follow one
// another under a shared leading part (B1 here): once the table's last row
// under that part is known (one read), a parent after it needs no search;
// every number is the one a search gives, a line stored under a parent
// already (an orphan's) included, and each change the connection makes
// that could move the table's end is seen.
TEST_F(RecordCacheTest, LinesUnderParentsPastTheTablesEndNeedNoSearch) {
  Cursor other(*table_);
  const auto rewrite = [&](Record from, Record to) {
    ASSERT_EQ(other.Read(0, from.data()), 0);
    ASSERT_EQ(other.Rewrite(to.data()), 0);
  };
  struct Case {
    const char* step;
    std::function<void()> make;
    const char* ref;  // numbered under B1
    int expected, statements;
  } cases[] = {
      {"the first search", [] {}, "R4", 1, 1},
      {"the next parent: the last row under B1 read", [] {}, "R5", 1, 1},
      {"a parent after it", [] {}, "R6", 1, 0},
      {"after an insert under it", [&] { ASSERT_EQ(other.Insert(Sample("B1", "R6", 1).data()), 0); },
       "R7", 1, 0},
      {"under the line just stored", [] {}, "R6", 2, 1},
      {"after a delete",
       [&] {
         Record r = Sample("B1", "R6", 1);
         ASSERT_EQ(other.Read(0, r.data()), 0);
         ASSERT_EQ(other.Delete(), 0);
       },
       "R7", 1, 1},
      {"after a level that inserted was rolled back",
       [&] {
         ASSERT_EQ(db_->Begin(), 0);
         ASSERT_EQ(other.Insert(Sample("B1", "R7", 1).data()), 0);
         ASSERT_EQ(db_->Rollback(), 0);
       },
       "R8", 1, 1},
      {"past a line stored under a later parent",
       [&] { ASSERT_EQ(other.Insert(Sample("B1", "R9", 4).data()), 0); }, "RA", 1, 0},
      {"under that later parent", [] {}, "R9", 5, 1},
      {"after a rewrite that moved a row under B1",
       [&] { rewrite(Sample("B2", "R1", 1), Sample("B1", "RB", 1)); }, "RB", 2, 2},
      {"past it", [] {}, "RC", 1, 0},
  };
  ASSERT_EQ(db_->Begin(), 0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.step);
    test.make();
    Record r = Sample("B1", test.ref, 0);
    const StatementCount count(*db_);
    ASSERT_EQ(cache_->NextLineNumber(r.data(), 1), 0) << db_->last_error();
    if (count.counted) EXPECT_EQ(count.n, test.statements);
    EXPECT_EQ(GetInt(r, SampleDef(), kUniq), test.expected);
  }
  ASSERT_EQ(db_->Rollback(), 0);
  // A parent that the table's last row under B1 sorts after is searched,
  // and so is the next one (one read of the end in a transaction that
  // found it of no use); a parent past that row is not.
  ASSERT_EQ(db_->Begin(), 0);
  for (const auto& [ref, expected, statements] :
       {std::tuple{"R1", 2, 1}, std::tuple{"R2", 2, 2}, std::tuple{"R0", 1, 1},
        std::tuple{"R4", 1, 0}}) {
    SCOPED_TRACE(ref);
    Record r = Sample("B1", ref, 0);
    const StatementCount count(*db_);
    ASSERT_EQ(cache_->NextLineNumber(r.data(), 1), 0) << db_->last_error();
    if (count.counted) EXPECT_EQ(count.n, statements);
    EXPECT_EQ(GetInt(r, SampleDef(), kUniq), expected);
  }
  ASSERT_EQ(db_->Rollback(), 0);
}

// Inside one write transaction a range the cache has read whole is read
// again without a query while nothing can have changed it, and from the
// table as soon as something could have: the connection's own writes
// through another cursor, a level rolled back, another session between
// transactions.
TEST_F(RecordCacheTest, ARangeReadAgainSeesEveryChangeThatCouldHaveReachedIt) {
  Cursor other(*table_);
  const auto amounts = [&] {
    Names seen;
    Record r = Sample("B1", "", 0);
    for (Status s = cache_->FirstInRange(0, 1, r.data()); s == 0; s = cache_->Next(r.data()))
      seen.push_back(Name(r) + ":" + std::to_string(GetInt(r, SampleDef(), kAmount)));
    return seen;
  };
  const auto rewrite = [&](const char* bank, const char* ref, std::int64_t amount) {
    Record r = Sample(bank, ref, 1);
    ASSERT_EQ(other.Read(0, r.data()), 0);
    ASSERT_EQ(other.Rewrite(Sample(bank, ref, 1, GetInt(r, SampleDef(), kDate), amount).data()),
              0);
  };
  const auto remove = [&](const char* bank, const char* ref) {
    Record r = Sample(bank, ref, 1);
    ASSERT_EQ(other.Read(0, r.data()), 0);
    ASSERT_EQ(other.Delete(), 0);
  };
  const Names range = {"B1/R1/1:0", "B1/R2/1:0", "B1/R3/1:0"};
  struct Case {
    const char* change;
    std::function<void()> make;
    Names expected;
    bool read_again;  // whether the second walk asks the table
  } cases[] = {
      {"none", [] {}, range, false},
      {"a row of another range rewritten in place", [&] { rewrite("B2", "R1", 5); }, range,
       false},
      {"a row of another range inserted", [&] { ASSERT_EQ(other.Insert(Sample("B3", "R1", 1).data()), 0); },
       range, true},
      {"a row of the range inserted",
       [&] { ASSERT_EQ(other.Insert(Sample("B1", "R4", 1).data()), 0); },
       {"B1/R1/1:0", "B1/R2/1:0", "B1/R3/1:0", "B1/R4/1:0"}, true},
      {"a row of the range rewritten", [&] { rewrite("B1", "R2", 7); },
       {"B1/R1/1:0", "B1/R2/1:7", "B1/R3/1:0"}, true},
      {"a row of the range deleted", [&] { remove("B1", "R3"); }, {"B1/R1/1:0", "B1/R2/1:0"},
       true},
      {"a level that inserted one rolled back",
       [&] {
         ASSERT_EQ(db_->Begin(), 0);
         ASSERT_EQ(other.Insert(Sample("B1", "R5", 1).data()), 0);
         ASSERT_EQ(db_->Rollback(), 0);
       },
       range, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_EQ(db_->Begin(), 0);
    EXPECT_EQ(amounts(), range);
    c.make();
    const std::int64_t before = db_->rows_read();
    EXPECT_EQ(amounts(), c.expected);
    EXPECT_EQ(db_->rows_read() > before, c.read_again);
    // A look-up of one record is kept as a range read too.
    Record r = Sample("B1", "R2", 1);
    ASSERT_EQ(cache_->Read(0, r.data()), 0);
    ASSERT_EQ(cache_->Read(0, r.data()), 0);
    ASSERT_EQ(db_->Rollback(), 0);
  }
  // Outside a write transaction, and in the next one, another session's
  // change is seen.
  std::unique_ptr<Database> second = OpenDb();
  std::unique_ptr<Table> table;
  ASSERT_EQ(second->OpenTable(SampleDef(), &table), 0);
  Cursor theirs(*table);
  EXPECT_EQ(amounts(), range);
  ASSERT_EQ(theirs.Insert(Sample("B1", "R6", 1).data()), 0);
  EXPECT_EQ(amounts(), (Names{"B1/R1/1:0", "B1/R2/1:0", "B1/R3/1:0", "B1/R6/1:0"}));
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(amounts().size(), 4u);
  ASSERT_EQ(db_->Commit(), 0);
  ASSERT_EQ(theirs.Insert(Sample("B1", "R7", 1).data()), 0);
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(amounts().size(), 5u);
  ASSERT_EQ(db_->Commit(), 0);
}

// A range read whole inside a write transaction answers, without a query,
// the reads it covers in every cache of the table on the connection: the
// range again (either way on a unique key), a narrower range, a look-up of
// a record in it or of a key it lacks, the check of an update. Each cache
// merges only its own pending records. A write into the range, and a read
// another cache's filter chose, are not taken for it.
TEST_F(RecordCacheTest, AKeptRangeAnswersTheReadsItCoversInEveryCacheOfTheTable) {
  StatementCount count(*db_);
  int& statements = count.n;
  std::unique_ptr<RecordCache> second = OpenCache(2);
  const auto amounts = [](RecordCache& c, int fixed, const Record& from, bool descending) {
    Names seen;
    Record r = from;
    Status s = descending ? c.LastInRange(0, fixed, r.data()) : c.FirstInRange(0, fixed, r.data());
    for (; s == 0; s = descending ? c.Previous(r.data()) : c.Next(r.data()))
      seen.push_back(Name(r) + ":" + std::to_string(GetInt(r, SampleDef(), kAmount)));
    return seen;
  };
  const auto read = [](RecordCache& c, Record r) {
    const Status s = c.Read(0, r.data());
    return Names{s == 0 ? Name(r) + ":" + std::to_string(GetInt(r, SampleDef(), kAmount))
                        : "status " + std::to_string(s)};
  };
  const Record b1 = Sample("B1", "", 0);
  const Names range = {"B1/R1/1:0", "B1/R2/1:0", "B1/R3/1:0"};
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(amounts(*cache_, 1, b1, false), range);
  struct Case {
    const char* read;
    std::function<Names()> run;
    Names expected;
    bool queries;
  } cases[] = {
      {"the range through another cache", [&] { return amounts(*second, 1, b1, false); }, range,
       false},
      {"the range backwards", [&] { return amounts(*second, 1, b1, true); },
       {"B1/R3/1:0", "B1/R2/1:0", "B1/R1/1:0"}, false},
      {"a narrower range", [&] { return amounts(*second, 2, Sample("B1", "R2", 0), false); },
       {"B1/R2/1:0"}, false},
      {"a record in it", [&] { return read(*second, Sample("B1", "R3", 1)); }, {"B1/R3/1:0"},
       false},
      {"a key it lacks", [&] { return read(*second, Sample("B1", "R9", 1)); }, {"status 119"},
       false},
      {"an update of a record in it",
       [&] {
         return Names{std::to_string(second->Update(Sample("B1", "R3", 1, 20260110, 6).data()))};
       },
       {"0"}, false},
      {"the range with the cache's own pending change",
       [&] { return amounts(*second, 1, b1, false); }, {"B1/R1/1:0", "B1/R2/1:0", "B1/R3/1:6"},
       false},
      {"the range through the cache without it", [&] { return amounts(*cache_, 1, b1, false); },
       range, false},
      {"a record of the range after a rewrite of it",
       [&] {
         Cursor other(*table_);
         Record r = Sample("B1", "R2", 1);
         EXPECT_EQ(other.Read(0, r.data()), 0);
         PutInt(r, SampleDef(), kAmount, 4);
         EXPECT_EQ(other.Rewrite(r.data()), 0);
         statements = 0;  // the rewrite's own
         return read(*second, Sample("B1", "R2", 1));
       },
       {"B1/R2/1:4"}, true},
      {"a range another cache's filter chose",
       [&] {
         Filter f;
         EXPECT_EQ(Filter::Compile("AMOUNT > 0", SampleDef(), &f), 0);
         EXPECT_EQ(cache_->SetFilter(f), 0);
         Names filtered = amounts(*cache_, 1, b1, false);
         statements = 0;
         Names all = amounts(*second, 1, b1, false);
         filtered.insert(filtered.end(), all.begin(), all.end());
         return filtered;
       },
       {"B1/R2/1:4", "B1/R1/1:0", "B1/R2/1:4", "B1/R3/1:6"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    statements = 0;
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_EQ(statements > 0, c.queries);
  }
  ASSERT_EQ(db_->Rollback(), 0);
}

// A post rewrites a stored record that a range read kept in the write hold
// still holds without reading the row again, and refuses as before a row
// the connection changed through another cursor since the change began. A
// post with nothing pending (a composed parent's, while its children write)
// leaves the walk where it was: it goes on from the rows it read.
TEST_F(RecordCacheTest, APostTakesItsRowsFromAKeptReadAndKeepsTheWalkWhenItWritesNothing) {
  struct Case {
    const char* posted;
    bool update, changed_meanwhile;
    Status post;
    bool post_reads, walk_reads;
    std::int64_t stored_amount;
  } cases[] = {
      {"nothing", false, false, 0, false, false, 0},
      {"a change of the record the walk stands on", true, false, 0, false, true, 5},
      {"a change of a row changed meanwhile", true, true, kRecordChanged, true, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posted);
    ASSERT_EQ(db_->Begin(), 0);
    Record r = Sample("B1", "", 0);
    ASSERT_EQ(cache_->FirstInRange(0, 1, r.data()), 0);
    ASSERT_EQ(Name(r), "B1/R1/1");
    if (c.update) ASSERT_EQ(cache_->Update(Sample("B1", "R1", 1, 20260110, 5).data()), 0);
    if (c.changed_meanwhile) {
      Cursor other(*table_);
      Record row = Sample("B1", "R1", 1);
      ASSERT_EQ(other.Read(0, row.data()), 0);
      PutInt(row, SampleDef(), kAmount, 9);
      ASSERT_EQ(other.Rewrite(row.data()), 0);
    }
    std::int64_t before = db_->rows_read();
    ASSERT_EQ(cache_->Post(2), 0);
    EXPECT_EQ(cache_->Post(1), c.post);
    EXPECT_EQ(db_->rows_read() > before, c.post_reads);
    before = db_->rows_read();
    Names seen;
    while (cache_->Next(r.data()) == 0) seen.push_back(Name(r));
    EXPECT_EQ(seen, (Names{"B1/R2/1", "B1/R3/1"}));
    EXPECT_EQ(db_->rows_read() > before, c.walk_reads);
    Record stored = Sample("B1", "R1", 1);
    ASSERT_EQ(Cursor(*table_).Read(0, stored.data()), 0);
    EXPECT_EQ(GetInt(stored, SampleDef(), kAmount), c.stored_amount);
    ASSERT_EQ(db_->Rollback(), 0);
  }
}

// An update checks a unique secondary key that lacks a key 0 segment
// against every other record; values its own stored row holds, as a kept
// read shows it, need no query, nor does the row the change starts from.
// Values another record holds, stored or pending, are refused either way.
// A table of documents on batch lines: BATCH (2 characters), LINE (a
// 32-bit number), DOC (4 characters), with `keys`; and one of its rows.
std::unique_ptr<Table> MakeDocumentTable(Database& db, const char* name,
                                         std::vector<KeyDef> keys) {
  TableDef def;
  def.name = name;
  def.record_length = 10;
  def.fields = {{"BATCH", 0, 2, core::FieldType::kText, 0},
                {"LINE", 2, 4, core::FieldType::kInt32, 0},
                {"DOC", 6, 4, core::FieldType::kText, 0}};
  def.keys = std::move(keys);
  std::unique_ptr<Table> t;
  EXPECT_EQ(db.CreateTable(def), 0);
  EXPECT_EQ(db.OpenTable(def, &t), 0);
  return t;
}
Record DocumentRow(const char* batch, std::int32_t line, const char* doc) {
  Record r(10, ' ');
  std::memcpy(r.data(), batch, 2);
  std::memcpy(r.data() + 2, &line, 4);
  std::memcpy(r.data() + 6, doc, 4);
  return r;
}

TEST_F(RecordCacheTest, AnUpdateKeepingItsOwnUniqueValuesNeedsNoQuery) {
  // Key 1 leaves LINE out.
  const std::unique_ptr<Table> t = MakeDocumentTable(*db_, "QMUNIQ", {{0, {0, 1}}, {0, {0, 2}}});
  ASSERT_NE(t, nullptr);
  const auto row = DocumentRow;
  Cursor writer(*t);
  for (const Record& r : {row("B1", 1, "D001"), row("B1", 2, "D002"), row("B2", 1, "D001")})
    ASSERT_EQ(writer.Insert(r.data()), 0);
  std::unique_ptr<RecordCache> cache;
  ASSERT_EQ(RecordCache::Open(*t, 1, &cache), 0);
  StatementCount count(*db_);
  int& statements = count.n;
  ASSERT_EQ(db_->Begin(), 0);
  Record at = row("B1", 0, "    ");
  ASSERT_EQ(cache->FirstInRange(0, 1, at.data()), 0);  // B1's rows, kept
  struct Case {
    Record update;
    Status expected;
    bool queries;
  } cases[] = {
      {row("B1", 1, "D001"), 0, false},
      {row("B1", 1, "D002"), kDuplicateKey, true},  // stored line 2's
      {row("B1", 1, "D009"), 0, true},
      // Pending line 1's; the table's answer for the values was kept just
      // before.
      {row("B1", 2, "D009"), kDuplicateKey, false},
      {row("B1", 2, "D002"), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.update.data()) + 6, 4) + " on line " +
                 std::to_string(c.update[2]));
    statements = 0;
    EXPECT_EQ(cache->Update(c.update.data()), c.expected);
    EXPECT_EQ(statements > 0, c.queries);
  }
  ASSERT_EQ(db_->Rollback(), 0);
}

// Inside a write transaction, an insert under an entry (the key 0 prefix
// that every guarded unique key holds) of which the table holds no row
// asks the table once for the entry (a look kept for the next inserts
// under it), then nothing more for its key 0 or its key 1 values; duplicates among the pending rows, under an entry the
// table holds rows of, and of a row stored meanwhile through another
// cursor are refused all the same.
TEST_F(RecordCacheTest, InsertsUnderAnEntryTheTableHoldsNoRowOfAskItOnce) {
  // Key 1: a document once per batch.
  const std::unique_ptr<Table> t =
      MakeDocumentTable(*db_, "QMENTRY", {{0, {0, 1, 2}}, {0, {0, 2}}});
  ASSERT_NE(t, nullptr);
  const auto row = DocumentRow;
  Cursor writer(*t);
  ASSERT_EQ(writer.Insert(row("B1", 1, "D001").data()), 0);
  std::unique_ptr<RecordCache> cache;
  ASSERT_EQ(RecordCache::Open(*t, 1, &cache), 0);
  StatementCount count(*db_);
  int& statements = count.n;
  ASSERT_EQ(db_->Begin(), 0);
  struct Case {
    Record insert;
    Status expected;
    bool queries;
  } cases[] = {
      {row("B2", 1, "D001"), 0, true},  // the look at B2
      {row("B2", 2, "D002"), 0, false},
      {row("B2", 3, "D001"), kDuplicateKey, false},  // pending line 1's document
      {row("B2", 2, "D002"), kDuplicateKey, false},  // pending line 2 itself
      {row("B1", 2, "D001"), kDuplicateKey, true},   // stored line 1's document
      {row("B1", 3, "D005"), 0, true},
      {row("B2", 4, "D004"), 0, false},  // the look at B2, kept
      {row("B2", 5, "D005"), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.insert.data()), 2) + " " +
                 std::string(reinterpret_cast<const char*>(c.insert.data()) + 6, 4));
    statements = 0;
    EXPECT_EQ(cache->Insert(c.insert.data()), c.expected);
    EXPECT_EQ(statements > 0, c.queries);
  }
  ASSERT_EQ(writer.Insert(row("B2", 9, "D009").data()), 0);
  EXPECT_EQ(cache->Insert(row("B2", 6, "D009").data()), kDuplicateKey);
  EXPECT_EQ(cache->Insert(row("B2", 9, "D009").data()), kDuplicateKey);
  EXPECT_EQ(cache->Insert(row("B2", 7, "D007").data()), 0);
  ASSERT_EQ(cache->Post(1), 0) << db_->last_error();
  ASSERT_EQ(db_->Commit(), 0);
}

// Inside a write transaction an insert looks for its key among the last
// stored lines under its parent: it is refused exactly when the key is
// stored, before, among or after those lines, and a line stored meanwhile
// through another cursor is seen.
TEST_F(RecordCacheTest, AnInsertIsRefusedExactlyWhenItsKeyIsStored) {
  std::vector<Record> lines;
  for (int n = 2; n <= 40; n += 2) lines.push_back(Sample("B5", "R1", n));
  Insert(lines);
  ASSERT_EQ(db_->Begin(), 0);
  const std::pair<Record, Status> cases[] = {
      {Sample("B5", "R1", 41), 0},            {Sample("B5", "R1", 40), kDuplicateKey},
      {Sample("B5", "R1", 39), 0},            {Sample("B5", "R1", 30), kDuplicateKey},
      {Sample("B5", "R1", 2), kDuplicateKey},  // below the last lines read
      {Sample("B5", "R1", 3), 0},             {Sample("B5", "R1", 1), 0},
      {Sample("B6", "R1", 1), 0},             {Sample("B6", "R1", 2), 0},
      {Sample("B1", "R1", 1), kDuplicateKey},  // stored, key 1 shared
  };
  for (const auto& [record, expected] : cases) {
    SCOPED_TRACE(Name(record));
    EXPECT_EQ(cache_->Insert(record.data()), expected);
  }
  Cursor other(*table_);
  ASSERT_EQ(other.Insert(Sample("B6", "R1", 3).data()), 0);
  EXPECT_EQ(cache_->Insert(Sample("B6", "R1", 3).data()), kDuplicateKey);
  EXPECT_EQ(cache_->Insert(Sample("B6", "R1", 4).data()), 0);
  ASSERT_EQ(cache_->Post(2), 0);
  ASSERT_EQ(cache_->Post(1), 0) << db_->last_error();
  ASSERT_EQ(db_->Commit(), 0);
  // The samples, the lines, and the eight inserts that were let through.
  EXPECT_EQ(Count(), 4 + 20 + 8);
}

TEST_F(RecordCacheTest, NextLineNumberOnTextLineNumbers) {
  TableDef def;
  def.name = "QMLINE";
  def.record_length = 16;
  def.fields = {{"BATCHID", 0, 6, core::FieldType::kText, 0},
                {"DETAILNO", 6, 10, core::FieldType::kText, 0}};
  def.keys = {{0, {0, 1}}};
  ASSERT_EQ(db_->CreateTable(def), 0);
  std::unique_ptr<Table> lines;
  ASSERT_EQ(db_->OpenTable(def, &lines), 0);
  std::unique_ptr<RecordCache> cache;
  ASSERT_EQ(RecordCache::Open(*lines, 1, &cache), 0);
  auto line = [](std::string_view batch, std::string_view no) {
    Record r(16, ' ');
    std::copy(batch.begin(), batch.end(), r.begin());
    std::copy(no.begin(), no.end(), r.begin() + 6);
    return r;
  };
  struct Case {
    std::string batch, existing, next;
    Status status;
  } cases[] = {
      {"000001", "", "0000000200", 0},
      {"000002", "0000000400", "0000000600", 0},
      {"000003", "9999999900", "", status::kOverflow},
      {"000004", "00000004X0", "", status::kInvalidValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    if (!c.existing.empty()) {
      ASSERT_EQ(cache->Insert(line(c.batch, c.existing).data()), 0);
    }
    Record r = line(c.batch, "");
    const Record before = r;
    ASSERT_EQ(cache->NextLineNumber(r.data(), 200), c.status);
    EXPECT_EQ(r, c.status == 0 ? line(c.batch, c.next) : before);
  }
}

// Random changes over many stored records, checked against a plain model:
// walks in both keys and directions, and the table after Post.
TEST_F(RecordCacheTest, RandomChangesMatchAModel) {
  const TableDef def = SampleDef();
  struct Item {
    Record record;
    bool pending;
    std::int64_t order;  // rowid of a stored record, first change of a pending one
  };
  std::map<std::string, Item> model;  // the visible records by key 0
  // Deleted stored records: the order their deletion took, which a record
  // inserted again under the key keeps.
  std::map<std::string, std::int64_t> deleted;
  ASSERT_EQ(table_->DeleteAll(), 0);
  std::vector<Record> stored;
  for (int i = 0; i < 300; ++i)
    stored.push_back(
        Sample("B" + std::to_string(i % 3), "S" + std::to_string(100 + i), 1, 20260101 + i % 4));
  Insert(stored);
  for (std::size_t i = 0; i < stored.size(); ++i)
    model[Name(stored[i])] = {stored[i], false, static_cast<std::int64_t>(i)};
  std::set<std::string> was_stored;
  for (const auto& [k, item] : model) was_stored.insert(k);

  std::mt19937 rng(7);
  std::int64_t seq = 1000;
  auto cache = OpenCache(1);
  for (int step = 0; step < 400; ++step) {
    const int what = static_cast<int>(rng() % 3);
    if (what == 0) {  // insert, maybe of a key deleted before
      Record r = Sample("B" + std::to_string(rng() % 3), "S" + std::to_string(100 + rng() % 400), 1,
                        20260101 + static_cast<int>(rng() % 4));
      const std::string k = Name(r);
      const bool there = model.count(k) > 0;
      ASSERT_EQ(cache->Insert(r.data()), there ? kDuplicateKey : 0) << k;
      if (there) continue;
      const auto d = deleted.find(k);
      model[k] = {r, true, d != deleted.end() ? d->second : seq++};
      if (d != deleted.end()) deleted.erase(d);
      continue;
    }
    if (model.empty()) continue;
    auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
    if (what == 1) {
      Record r = it->second.record;
      PutInt(r, def, kDate, 20260101 + static_cast<int>(rng() % 4));
      ASSERT_EQ(cache->Update(r.data()), 0);
      if (!it->second.pending) it->second = {r, true, seq++};
      it->second.record = r;
    } else {
      ASSERT_EQ(cache->Delete(it->second.record.data()), 0);
      if (was_stored.count(it->first))
        deleted[it->first] = it->second.pending ? it->second.order : seq++;
      model.erase(it);
    }
  }
  for (int key : {0, 1}) {
    std::vector<Item> items;
    for (const auto& [k, item] : model) items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (int c = table_->CompareKeys(key, a.record.data(), b.record.data())) return c < 0;
      if (a.pending != b.pending) return b.pending;
      return a.order < b.order;
    });
    Names expected;
    for (const Item& item : items) expected.push_back(Name(item.record));
    SCOPED_TRACE("key " + std::to_string(key));
    EXPECT_EQ(Walk(*cache, key, 0, Sample("", "", 0), false), expected);
    // Turning round anywhere, across blocks of the table and hidden rows.
    Record r = Sample("", "", 0);
    ASSERT_EQ(cache->First(key, 0, r.data()), 0);
    std::size_t at = 0;
    for (int move = 0; move < 300; ++move) {
      const bool back = rng() % 3 == 0;
      const Status s = back ? cache->Previous(r.data()) : cache->Next(r.data());
      if (back ? at == 0 : at + 1 == expected.size()) {
        ASSERT_EQ(s, status::kEndOfFetch);
        continue;
      }
      ASSERT_EQ(s, 0);
      at = back ? at - 1 : at + 1;
      ASSERT_EQ(Name(r), expected[at]) << "move " << move;
    }
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Walk(*cache, key, 0, Sample("", "", 0), true), expected);
  }
  ASSERT_EQ(cache->Post(1), 0) << db_->last_error();
  Names all;
  for (const auto& [k, item] : model) all.push_back(Name(item.record));
  Names table = Stored(*table_);
  std::sort(all.begin(), all.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(table, all);
}

// Random changes in level 2 over level 1, each round merged or cancelled,
// against a model of both levels' entries: every walk, before and after,
// shows exactly the records the model holds (none a level hides, none
// twice, no image level 2 replaced) in the model's order, ties included,
// and Post(1) stores them. The second case works on a few keys, so that
// level 2 touches a key twice, deletes and inserts it again, inserts keys
// level 1 deleted and deletes ones level 1 inserted next to keys it inserts.
TEST_F(RecordCacheTest, RandomLevelTwoRoundsShowTheModelsRecords) {
  const TableDef def = SampleDef();
  // A level's own entry of a key: the record or a deletion, whether the
  // record was visible below the level when the level first touched it, and
  // the order pending ties take (the cache's count of first touches).
  struct Entry {
    Record record;
    bool deleted, below;
    std::int64_t seq;
  };
  using Level = std::map<std::string, Entry>;
  struct Case {
    unsigned seed;
    int stored, keys, rounds, steps;
  } cases[] = {{11, 200, 300, 40, 15}, {3, 6, 10, 80, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    ASSERT_EQ(table_->DeleteAll(), 0);
    std::map<std::string, std::pair<Record, std::int64_t>> table;  // rows and their order
    std::vector<Record> stored;
    for (int i = 0; i < c.stored; ++i) {
      stored.push_back(
          Sample("B" + std::to_string(i % 3), "S" + std::to_string(100 + i), 1, 20260101 + i % 4));
      table[Name(stored.back())] = {stored.back(), i};
    }
    Insert(stored);
    Level level1, level2;
    std::int64_t seq = 0;
    // The visible records by key 0: each one pending (with the order of its
    // innermost entry) or stored (with its row's).
    auto shown = [&] {
      std::map<std::string, std::tuple<Record, bool, std::int64_t>> records;
      for (const auto& [k, row] : table) records[k] = {row.first, false, row.second};
      for (const Level* l : {&level1, &level2})
        for (const auto& [k, e] : *l) {
          if (e.deleted)
            records.erase(k);
          else
            records[k] = {e.record, true, e.seq};
        }
      return records;
    };
    // Level 2 writes `r` (an insert or update) or deletes it.
    auto write = [&](const Record& r, bool deleted) {
      const std::string k = Name(r);
      auto own = level2.find(k);
      if (own == level2.end())
        own = level2.emplace(k, Entry{r, false, shown().count(k) > 0, seq++}).first;
      if (deleted && !own->second.below) {
        level2.erase(own);
        return;
      }
      own->second.record = r;
      own->second.deleted = deleted;
    };
    auto cache = OpenCache(2);
    auto check_walks = [&] {
      const auto records = shown();
      for (int key : {0, 1}) {
        SCOPED_TRACE("key " + std::to_string(key));
        std::vector<std::tuple<Record, bool, std::int64_t>> items;
        for (const auto& [k, item] : records) items.push_back(item);
        // Stored ties before pending ones, each in their order.
        std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
          if (int d = table_->CompareKeys(key, std::get<0>(a).data(), std::get<0>(b).data()))
            return d < 0;
          return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
        });
        Names walked, expected;
        Record r = Sample("", "", 0);
        for (Status s = cache->First(key, 0, r.data()); s == 0; s = cache->Next(r.data())) {
          ASSERT_EQ(records.count(Name(r)), 1u) << Name(r);
          ASSERT_EQ(r, std::get<0>(records.at(Name(r)))) << Name(r);
          walked.push_back(Name(r));
        }
        for (const auto& item : items) expected.push_back(Name(std::get<0>(item)));
        ASSERT_EQ(walked, expected);
      }
    };
    std::mt19937 rng(c.seed);
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      for (int step = 0; step < c.steps; ++step) {
        const int what = static_cast<int>(rng() % 3);
        const auto records = shown();
        if (what == 0) {
          Record r = Sample("B" + std::to_string(rng() % 3),
                            "S" + std::to_string(100 + rng() % static_cast<unsigned>(c.keys)), 1,
                            20260101 + static_cast<int>(rng() % 4));
          const bool there = records.count(Name(r)) > 0;
          ASSERT_EQ(cache->Insert(r.data()), there ? kDuplicateKey : 0) << Name(r);
          if (!there) write(r, false);
          continue;
        }
        if (records.empty()) continue;
        Record r = std::get<0>(
            std::next(records.begin(), static_cast<long>(rng() % records.size()))->second);
        if (what == 1) {
          PutInt(r, def, kDate, 20260101 + static_cast<int>(rng() % 4));
          ASSERT_EQ(cache->Update(r.data()), 0);
          write(r, false);
        } else {
          ASSERT_EQ(cache->Delete(r.data()), 0);
          write(r, true);
        }
      }
      check_walks();
      if (rng() % 2 == 0) {
        ASSERT_EQ(cache->Post(2), 0);
        // Level 1 keeps what it found in the table and its own order.
        for (const auto& [k, e] : level2) {
          auto lower = level1.find(k);
          if (lower == level1.end()) {
            level1.emplace(k, e);
            continue;
          }
          lower->second.record = e.record;
          lower->second.deleted = e.deleted;
          if (e.deleted && !lower->second.below) level1.erase(lower);
        }
      } else {
        cache->Cancel(2);
      }
      level2.clear();
      check_walks();
    }
    ASSERT_EQ(cache->Post(1), 0) << db_->last_error();
    Names all, now = Stored(*table_);
    for (const auto& [k, item] : shown()) all.push_back(k);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, all);
  }
}

}  // namespace
}  // namespace host::db::testing
