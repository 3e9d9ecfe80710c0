// The revisioned build through the runtime: pending records seen by the own
// instance only, Post in one transaction with its events, Cancel, the two
// levels, the revision path and the cache switch.
#include <algorithm>
#include <string>
#include <vector>

#include "compose_views/compose_views.h"
#include "host/db/store_status.h"
#include "host/runtime/call_context.h"
#include "revisions_fixture.h"

namespace qm::framework::testing {
namespace {

namespace cv = composeviews;

// The revision events of a listener's record (20 to 24).
std::vector<Event> RevisionEventsOf(const Recorder& r) {
  std::vector<Event> events;
  std::copy_if(r.events.begin(), r.events.end(), std::back_inserter(events),
               [](const Event& e) { return e.event >= 20 && e.event <= 24; });
  return events;
}

// A stored A and B, then pending: A updated, B deleted, C inserted.
class PendingTest : public RevisionsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    RevisionsTest::SetUp();
    if (HasFatalFailure()) return;
    const QmViewHandle plain = OpenView();
    ASSERT_EQ(Insert(plain, "A", "stored A"), 0);
    ASSERT_EQ(Insert(plain, "B", "stored B"), 0);
    v_ = OpenRevisioned(GetParam());
    ASSERT_EQ(ValueOf(v_, "A"), "stored A");
    ASSERT_EQ(PutText(v_, tv::kValue, "pending A"), 0);
    ASSERT_EQ(Do(v_, QM_OP_UPDATE), 0);
    ASSERT_EQ(ValueOf(v_, "B"), "stored B");
    ASSERT_EQ(Do(v_, QM_OP_DELETE), 0);
    ASSERT_EQ(Insert(v_, "C", "pending C"), 0);
  }
  // Post writes level 1: a two-level view's changes are merged into it first.
  void MergeLevelTwo() {
    if (GetParam() == 2) {
      ASSERT_EQ(AtLevel(v_, QM_OP_REVISION_POST, 2), 0);
    }
  }
  QmViewHandle v_{};
};

TEST_P(PendingTest, ReadExistsAndFetchSeeThemAndNoOtherSessionDoes) {
  EXPECT_EQ(ValueOf(v_, "A"), "pending A");
  EXPECT_EQ(ValueOf(v_, "B"), "status 1020");
  EXPECT_EQ(ValueOf(v_, "C"), "pending C");
  EXPECT_EQ(Exists(v_, "B"), 0);
  EXPECT_EQ(Exists(v_, "C"), 1);
  EXPECT_EQ(FetchAll(v_, true), (std::vector<std::string>{"A=pending A", "C=pending C"}));
  EXPECT_EQ(FetchAll(v_, false), (std::vector<std::string>{"C=pending C", "A=pending A"}));
  std::int32_t count = -1;
  QmRequest r{};
  r.operation = QM_OP_FILTER_COUNT;
  r.ptr[0] = const_cast<char*>(R"(VALUE != "x")");
  r.ptr[1] = &count;
  EXPECT_EQ(Send(v_, r), 0);  // counted record by record, pending ones included
  EXPECT_EQ(count, 2);

  EXPECT_EQ(StoredValueOf("A"), "stored A");
  EXPECT_EQ(StoredValueOf("B"), "stored B");
  EXPECT_EQ(StoredValueOf("C"), "status 1020");
}

TEST_P(PendingTest, CancelDiscardsThem) {
  Recorder& events = Listen(v_);
  EXPECT_EQ(Do(v_, QM_OP_CANCEL), 0);
  EXPECT_EQ(RevisionEventsOf(events), (std::vector<Event>{{21, 1, 1}}));
  EXPECT_EQ(GetText(v_, tv::kOptField, 12), "");  // a new record
  EXPECT_EQ(RevisionEvents(), std::vector<std::string>{"revision event -10100 C"});
  EXPECT_EQ(FetchAll(v_, true), (std::vector<std::string>{"A=stored A", "B=stored B"}));
  EXPECT_EQ(RevisionDirty(v_, 1), 0);
}

TEST_P(PendingTest, PostWritesThemWithOneEventPerRecord) {
  MergeLevelTwo();
  Recorder& events = Listen(v_);
  trace_->Clear();
  EXPECT_EQ(Do(v_, QM_OP_POST), 0);
  // Deletes, then updates, then inserts: action codes 3, 2, 1.
  EXPECT_EQ(RevisionEventsOf(events),
            (std::vector<Event>{{22, 1, 0}, {24, 1, 3}, {24, 1, 2}, {24, 1, 1}, {20, 1, 0}}));
  EXPECT_EQ(RevisionEvents(), std::vector<std::string>{"revision event -10101 C"});
  EXPECT_EQ(RevisionDirty(v_, 1), 0);
  EXPECT_EQ(StoredValueOf("A"), "pending A");
  EXPECT_EQ(StoredValueOf("B"), "status 1020");
  EXPECT_EQ(StoredValueOf("C"), "pending C");
  // The instance goes on from the table.
  EXPECT_EQ(ValueOf(v_, "C"), "pending C");
  ASSERT_EQ(PutText(v_, tv::kValue, "updated C"), 0);
  EXPECT_EQ(Do(v_, QM_OP_UPDATE), 0);
}

TEST_P(PendingTest, APostThatFailsOnOneRecordLeavesTheTableUnchanged) {
  // Another session stores C first: the pending insert of C now repeats a key.
  const QmViewHandle other = other_view_;
  ASSERT_EQ(Insert(other, "C", "other C"), 0);
  MergeLevelTwo();
  Recorder& events = Listen(v_);
  EXPECT_EQ(Do(v_, QM_OP_POST), host::db::kDuplicateKey);
  const std::vector<Event> seen = RevisionEventsOf(events);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), (Event{22, 1, 0}));
  EXPECT_EQ(seen.back(), (Event{21, 1, 1}));
  EXPECT_FALSE(TakeMessages().empty());
  EXPECT_EQ(StoredValueOf("A"), "stored A");
  EXPECT_EQ(StoredValueOf("B"), "stored B");
  EXPECT_EQ(StoredValueOf("C"), "other C");
}

INSTANTIATE_TEST_SUITE_P(Levels, PendingTest, ::testing::Values(1, 2));

TEST_F(RevisionsTest, UpdateAndDeleteNeedAnOpenRevisionPath) {
  const QmViewHandle plain = OpenView();
  ASSERT_EQ(Insert(plain, "A", "stored A"), 0);
  const QmViewHandle v = OpenRevisioned(1);
  for (std::int32_t operation : {QM_OP_UPDATE, QM_OP_DELETE}) {
    PutKey(v, "A");
    EXPECT_EQ(Do(v, operation), 109) << operation;
    EXPECT_FALSE(TakeMessages().empty()) << operation;
  }
  EXPECT_EQ(ValueOf(v, "A"), "stored A");  // Read opens the path
  ASSERT_EQ(PutText(v, tv::kValue, "new A"), 0);
  EXPECT_EQ(Do(v, QM_OP_UPDATE), 0);
  // Cancel closes it again.
  EXPECT_EQ(FetchAll(v, true).size(), 1u);
  ASSERT_EQ(Do(v, QM_OP_CANCEL), 0);
  PutKey(v, "A");
  EXPECT_EQ(Do(v, QM_OP_UPDATE), 109);
}

TEST_F(RevisionsTest, LevelTwoSitsOnLevelOneUntilMergedOrCancelled) {
  const QmViewHandle v = OpenRevisioned(2);
  ASSERT_EQ(Insert(v, "A", "merged"), 0);
  EXPECT_EQ(RevisionDirty(v, 1), 0);
  EXPECT_EQ(RevisionDirty(v, 2), 1);
  EXPECT_EQ(Get16(v, kFieldRevisionDirty), 1);
  Recorder& events = Listen(v);
  EXPECT_EQ(AtLevel(v, QM_OP_REVISION_POST, 2), 0);
  EXPECT_EQ(RevisionEventsOf(events), (std::vector<Event>{{22, 2, 0}, {20, 2, 0}}));
  EXPECT_EQ(RevisionDirty(v, 1), 1);
  EXPECT_EQ(RevisionDirty(v, 2), 0);
  EXPECT_EQ(Get16(v, kFieldRevisionDirty), 0);

  ASSERT_EQ(Insert(v, "B", "cancelled"), 0);
  EXPECT_EQ(AtLevel(v, QM_OP_REVISION_CANCEL, 2), 0);
  EXPECT_EQ(ValueOf(v, "A"), "merged");
  EXPECT_EQ(ValueOf(v, "B"), "status 1020");
  EXPECT_EQ(StoredValueOf("A"), "status 1020");
  EXPECT_EQ(Do(v, QM_OP_POST), 0);
  EXPECT_EQ(StoredValueOf("A"), "merged");
}

TEST_F(RevisionsTest, TheOneLevelFormPostsLevelOneOnly) {
  const QmViewHandle v = OpenRevisioned(1);
  ASSERT_EQ(Insert(v, "A", "pending"), 0);
  EXPECT_EQ(RevisionDirty(v, 2), 1);  // its one level, whatever level is asked
  Recorder& events = Listen(v);
  EXPECT_EQ(AtLevel(v, QM_OP_REVISION_POST, 2), 0);
  EXPECT_TRUE(RevisionEventsOf(events).empty());
  EXPECT_EQ(RevisionDirty(v, 1), 1);
  EXPECT_EQ(AtLevel(v, QM_OP_REVISION_POST, 1), 0);
  EXPECT_EQ(StoredValueOf("A"), "pending");
}

// A listener that refuses event 32 or 34 undoes the write, whether the
// level held nothing before or other pending records it keeps.
TEST_F(RevisionsTest, AWriteThatAListenerRefusesLeavesNothingOfItPending) {
  const QmViewHandle plain = OpenView();
  ASSERT_EQ(Insert(plain, "A", "stored A"), 0);
  for (bool other_pending : {false, true}) {
    const QmViewHandle v = OpenRevisioned(1);
    if (other_pending) {
      ASSERT_EQ(Insert(v, "X", "kept"), 0);
    }
    ASSERT_EQ(ValueOf(v, "A"), "stored A");
    Recorder& refusing = Listen(v);
    refusing.fail_event = 32;
    refusing.answer = 1000;
    ASSERT_EQ(PutText(v, tv::kValue, "refused A"), 0);
    EXPECT_EQ(Do(v, QM_OP_UPDATE), 1000);
    EXPECT_EQ(Insert(v, "B", "refused B"), 1000);
    refusing.fail_event = 34;
    ASSERT_EQ(ValueOf(v, "A"), "stored A");
    EXPECT_EQ(Do(v, QM_OP_DELETE), 1000) << other_pending;
    refusing.fail_event = -2;
    EXPECT_EQ(ValueOf(v, "A"), "stored A") << other_pending;
    EXPECT_EQ(ValueOf(v, "B"), "status 1020") << other_pending;
    EXPECT_EQ(RevisionDirty(v, 1), other_pending ? 1 : 0);
    ASSERT_EQ(Do(v, QM_OP_POST), 0);
    EXPECT_EQ(StoredValueOf("A"), "stored A") << other_pending;
    EXPECT_EQ(StoredValueOf("B"), "status 1020") << other_pending;
  }
  EXPECT_EQ(StoredValueOf("X"), "kept");
}

// A batch view (compose_views.h) standing on stored batch "000001", the
// composed parent of revisioned children.
class ComposedChildTest : public RevisionsTest {
 protected:
  void SetUp() override {
    RevisionsTest::SetUp();
    if (HasFatalFailure()) return;
    const host::runtime::LibraryHandle batches = LoadLibrary(cv::kBatchRotoId);
    QmRequest create{};
    create.operation = QM_OP_CREATE;
    create.word3 = sid();
    create.word4 = link_;
    ASSERT_EQ(host::runtime::Run({batches, 0}, &create), 0);
    host::runtime::InstanceHandle instance = 0;
    ASSERT_EQ(host::runtime::Open(batches, sid(), link_, &instance), 0);
    batch_ = {batches, instance};
    open_.push_back(batch_);
    ASSERT_EQ(PutText(batch_, cv::batch::kBatchId, "000001"), 0);
    ASSERT_EQ(Do(batch_, QM_OP_INSERT), 0);
  }
  // A revisioned child composed with the batch, A and B pending under P1.
  QmViewHandle OpenChild(int levels) {
    const QmViewHandle child = OpenRevisioned(levels);
    EXPECT_EQ(host::runtime::SetComposeHandleCount(child, 1), 0);
    QmRequest compose{};
    compose.operation = QM_OP_COMPOSE;
    compose.ptr[0] = &batch_;
    EXPECT_EQ(Send(child, compose), 0);
    EXPECT_EQ(Insert(child, "A", "pending"), 0);
    EXPECT_EQ(Insert(child, "B", "pending"), 0);
    return child;
  }
  QmViewHandle batch_{};
};

// The parent moving to another record leaves a two-level child without its
// revision path (its pending records belong to the old parent): the next
// fetch answers 109. A one-level child ignores the parent's reads.
TEST_F(ComposedChildTest, AParentReadClosesTheRevisionPathOfATwoLevelChild) {
  for (int levels : {1, 2}) {
    const QmViewHandle child = OpenChild(levels);
    QmRequest browse{};
    browse.operation = QM_OP_BROWSE;
    browse.word4 = 1;
    ASSERT_EQ(Send(child, browse), 0);
    ASSERT_EQ(Do(child, QM_OP_FETCH), 0);
    ASSERT_EQ(Do(batch_, QM_OP_READ), 0);
    EXPECT_EQ(Do(child, QM_OP_FETCH), levels == 2 ? 109 : 0) << levels;
  }
}

// Another parent key put into the child discards the parent's level: level
// 2 of a two-level child (what was merged into level 1 stays), level 1 of a
// one-level child.
TEST_F(ComposedChildTest, AParentLinkChangeDiscardsTheParentsLevel) {
  for (int levels : {1, 2}) {
    const QmViewHandle child = OpenChild(levels);
    if (levels == 2) {
      ASSERT_EQ(AtLevel(child, QM_OP_REVISION_POST, 2), 0);  // A and B into level 1
      ASSERT_EQ(Insert(child, "C", "pending"), 0);
    }
    Recorder& events = Listen(child);
    trace_->Clear();
    ASSERT_EQ(PutText(child, tv::kDetailNo, "0000000400"), 0);
    const std::vector<Event> expected = {{21, levels, 1}};
    EXPECT_EQ(RevisionEventsOf(events), expected) << levels;
    EXPECT_EQ(RevisionEvents().size(), 1u) << levels;
    EXPECT_EQ(GetText(child, tv::kDetailNo, 10), "0000000400") << levels;
    EXPECT_EQ(RevisionDirty(child, 1), levels == 2 ? 1 : 0) << levels;
    EXPECT_EQ(RevisionDirty(child, 2), 0) << levels;
  }
}

// Instance mode 1 and flag 0x80 write straight to the table; the switch
// comes back when mode 1 is left.
TEST_F(RevisionsTest, TheCacheSwitch) {
  struct Case {
    const char* name;
    std::int32_t open_flags;
    std::int16_t cache_switch;        // put first
    std::vector<std::int16_t> modes;  // then put in turn
    bool written_at_once;
  };
  const Case cases[] = {
      {"revisions on", 0, 1, {}, false},
      {"opened with flag 0x80", 0x80, 1, {}, true},
      {"instance mode 1", 0, 1, {1}, true},
      {"instance mode 1 left", 0, 1, {1, 0}, false},
      {"switch 0 outside mode 1", 0, 0, {}, false},
      {"switch 0, mode 1 left", 0, 0, {1, 0}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QmViewHandle v = OpenRevisioned(1, c.open_flags);
    ASSERT_EQ(Put16(v, kFieldRevisionCache, c.cache_switch), 0);
    for (std::int16_t mode : c.modes) ASSERT_EQ(Put16(v, kFieldMode, mode), 0);
    const std::string opt = "K" + std::to_string(++n);
    ASSERT_EQ(Insert(v, opt, c.name), 0) << c.name;
    EXPECT_EQ(StoredValueOf(opt), c.written_at_once ? c.name : "status 1020") << c.name;
    EXPECT_EQ(ValueOf(v, opt), c.name);
  }
}

// A browse whose filter fixes leading key segments by equality ends its
// walk with them: the records of the next parent are not read. Pending
// records of the range are merged in; other conditions still hold.
TEST_F(RevisionsTest, AFetchEndsWithTheSegmentsItsFilterFixes) {
  const QmViewHandle plain = OpenView();
  ASSERT_EQ(Insert(plain, "A", "stored A"), 0);
  ASSERT_EQ(Insert(plain, "B", "stored B"), 0);
  ASSERT_EQ(Insert(plain, "C", "stored C", kP2), 0);
  const QmViewHandle v = OpenRevisioned(1);
  ASSERT_EQ(Insert(v, "D", "pending D"), 0);
  const std::string p1 = R"(BATCHID = "000001" AND ENTRYNO = "00001" AND DETAILNO = "0000000200")";
  const std::string p2 = R"(BATCHID = "000002" AND ENTRYNO = "00001" AND DETAILNO = "0000000400")";
  struct Case {
    std::string filter;
    bool ascending;
    std::vector<std::string> expected;
    std::int64_t read;  // stored records read
  } cases[] = {
      {p1, true, {"A=stored A", "B=stored B", "D=pending D"}, 2},
      // B read again where the fetch that ended puts the instance back.
      {p1 + R"( AND VALUE = "stored B")", true, {"B=stored B"}, 3},
      {p2, false, {"C=stored C"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.ptr[0] = const_cast<char*>(c.filter.c_str());
    b.word4 = c.ascending;
    ASSERT_EQ(Send(v, b), 0);
    const std::int64_t before = db_->rows_read();
    std::vector<std::string> records;
    Status s;
    while ((s = Do(v, QM_OP_FETCH)) == 0 && records.size() < 10)
      records.push_back(GetText(v, tv::kOptField, 12) + "=" + GetText(v, tv::kValue, 60));
    EXPECT_EQ(s, host::status::kNoMoreRecords);
    EXPECT_EQ(records, c.expected);
    EXPECT_EQ(db_->rows_read() - before, c.read);
  }
}

TEST_F(RevisionsTest, FilterDeleteThroughTheFetchLoopWritesItsDeletesAtOnce) {
  const QmViewHandle plain = OpenView();
  ASSERT_EQ(Insert(plain, "A", "stored A"), 0);
  ASSERT_EQ(Insert(plain, "B", "stored B"), 0);
  const QmViewHandle v = OpenRevisioned(2);
  ASSERT_EQ(Insert(v, "C", "discarded"), 0);
  QmRequest r{};
  r.operation = QM_OP_FILTER_DELETE;
  r.ptr[0] = const_cast<char*>(R"(FDESC = "SHORT")");  // computed: deleted record by record
  r.word2 = 4;
  EXPECT_EQ(Send(v, r), 0);
  EXPECT_EQ(StoredValueOf("A"), "status 1020");
  EXPECT_EQ(StoredValueOf("B"), "status 1020");
  EXPECT_EQ(ValueOf(v, "C"), "status 1020");
  EXPECT_EQ(RevisionDirty(v, 2), 0);
}

}  // namespace
}  // namespace qm::framework::testing
