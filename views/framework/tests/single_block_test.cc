// The single-block table form, through the runtime: the short Put, the
// revision events passed to the cascaded subview around row steps, record
// initialisation and key changes, and the composed parent's refusal.
#include <string>
#include <tuple>
#include <vector>

#include "single_block_views/single_block_views.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

namespace sb = singleblock;
using Revision = std::pair<std::int32_t, std::int32_t>;
using Revisions = std::vector<Revision>;
constexpr Revision kCancelRow{QM_OP_REVISION_CANCEL, 3};
constexpr Revision kCancelKey{QM_OP_REVISION_CANCEL, 2};

class SingleBlockTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(view_ = OpenTable(sb::kRotoId));
    ClearLog();
  }
  void TearDown() override {
    for (QmViewHandle v : views_) host::runtime::Close(v);
    for (auto library : libraries_) host::runtime::Release(library);
    SupportTest::TearDown();
  }
  // A library loaded (and its table created) for the test.
  host::runtime::LibraryHandle LoadCreated(const char* roto_id) {
    host::runtime::LibraryHandle library = 0;
    EXPECT_EQ(host::runtime::Load(roto_id, sid(), &library), 0) << roto_id;
    libraries_.push_back(library);
    QmRequest create{};
    create.operation = QM_OP_CREATE;
    create.word3 = sid();
    create.word4 = link_;
    host::runtime::Run({library, 0}, &create);  // both builds share the table
    return library;
  }
  QmViewHandle OpenTable(const char* roto_id) {
    host::runtime::InstanceHandle instance = 0;
    const auto library = LoadCreated(roto_id);
    EXPECT_EQ(host::runtime::Open(library, sid(), link_, &instance), 0) << roto_id;
    views_.push_back({library, instance});
    return views_.back();
  }
  // `view` composed with a batch view as its parent.
  Status ComposeParent(QmViewHandle view, const char* parent_roto) {
    const QmViewHandle parent = OpenTable(parent_roto);
    EXPECT_EQ(host::runtime::SetComposeHandleCount(view, 1), 0);
    QmRequest r{};
    r.operation = QM_OP_COMPOSE;
    r.ptr[0] = const_cast<QmViewHandle*>(&parent);
    return Send(view, r);
  }
  sb::FormsLog& log() { return session_->ModuleState<sb::FormsLog>(sb::kLogOwner); }
  void ClearLog() {
    log().revisions.clear();
    log().changed_fields.clear();
    log().changes = 0;
  }

  std::vector<host::runtime::LibraryHandle> libraries_;
  std::vector<QmViewHandle> views_;
  QmViewHandle view_{};
};

TEST_F(SingleBlockTest, ShortPutRunsTheHookOnlyForAChangedValue) {
  for (auto [value, changes] : {std::pair{"A", 1}, {"A", 1}, {"B", 2}}) {
    EXPECT_EQ(PutText(view_, sb::kName, value), 0);
    EXPECT_EQ(log().changes, changes) << value;
  }
}

TEST_F(SingleBlockTest, RowStepsPassRevisionEventsToTheCascadedSubview) {
  ASSERT_EQ(PutText(view_, sb::kCode, "C1"), 0);
  ASSERT_EQ(PutText(view_, sb::kName, "First"), 0);
  ASSERT_EQ(Do(view_, QM_OP_INSERT), 0);
  EXPECT_EQ(log().revisions, (Revisions{{QM_OP_REVISION_POST, 3}}));
  log().revisions.clear();
  ASSERT_EQ(Do(view_, QM_OP_READ), 0);
  EXPECT_EQ(log().revisions, (Revisions{kCancelRow}));
}

TEST_F(SingleBlockTest, FailingRevisionPostWritesNoRow) {
  log().refuse_post = 1000;
  ASSERT_EQ(PutText(view_, sb::kCode, "C2"), 0);
  EXPECT_EQ(Do(view_, QM_OP_INSERT), 1000);
  log().refuse_post = 0;
  ASSERT_EQ(PutText(view_, sb::kCode, "C2"), 0);
  EXPECT_EQ(Do(view_, QM_OP_READ), 1020);
}

TEST_F(SingleBlockTest, RecordInitCancelsOnceThenRunsTheOwnKeySegmentsLastToFirst) {
  ASSERT_EQ(PutText(view_, sb::kCode, "C3"), 0);
  ClearLog();
  ASSERT_EQ(Do(view_, QM_OP_INIT), 0);
  // Once: the row-loaded step of the same initialisation sends nothing more.
  EXPECT_EQ(log().revisions, (Revisions{kCancelRow}));
  // PARENT is taken from the parent; LINE and CODE are the view's own.
  EXPECT_EQ(log().changed_fields, (std::vector<std::int32_t>{sb::kLine, sb::kCode}));
  ClearLog();
  ASSERT_EQ(Do(view_, QM_OP_READ), 1020);
  EXPECT_EQ(log().revisions, Revisions{});  // nothing was read
}

TEST_F(SingleBlockTest, KeyChangeCancelsLevelTwoBelowOnlyWithRevisionsAndALinkedParent) {
  struct Case {
    const char* name;
    const char* roto_id;
    bool composed;
    std::int32_t field;
    Revisions expected;
  };
  const Case cases[] = {
      // The parent-link step re-initialises the record (one row-level cancel).
      {"no revisions", sb::kRotoId, true, sb::kParent, {kCancelRow}},
      {"revisions", sb::kRevisionedRotoId, true, sb::kParent, {kCancelRow, kCancelKey}},
      {"no parent", sb::kRevisionedRotoId, false, sb::kParent, {}},
      {"not a link segment", sb::kRevisionedRotoId, true, sb::kName, {}},
  };
  for (const Case& c : cases) {
    const QmViewHandle view = OpenTable(c.roto_id);
    if (c.composed) ASSERT_EQ(ComposeParent(view, sb::kParentRotoId), 0) << c.name;
    ClearLog();
    ASSERT_EQ(PutText(view, c.field, "B2"), 0) << c.name;
    EXPECT_EQ(log().revisions, c.expected) << c.name;
    // The view's own field-changed routine still runs, last.
    ASSERT_FALSE(log().changed_fields.empty()) << c.name;
    EXPECT_EQ(log().changed_fields.back(), c.field) << c.name;
  }
}

TEST_F(SingleBlockTest, FailingLevelTwoCancelIsThePutsAnswer) {
  const QmViewHandle view = OpenTable(sb::kRevisionedRotoId);
  ASSERT_EQ(ComposeParent(view, sb::kParentRotoId), 0);
  log().refuse_cancel_level = 2;
  ClearLog();
  EXPECT_EQ(PutText(view, sb::kParent, "B3"), 1000);
  // The initialisation of the parent-link step ran; the own routine did not.
  EXPECT_EQ(log().changed_fields, (std::vector<std::int32_t>{sb::kLine, sb::kCode}));
  log().refuse_cancel_level = 0;
}

TEST_F(SingleBlockTest, ParentWithTooLongAKeyIsRefusedNamingTheViewsOwnParent) {
  // The test view's key 0 has four segments, ours three.
  session_->errors().Clear();
  EXPECT_EQ(ComposeParent(view_, tv::kRotoId), 102);
  const auto& posted = session_->errors().messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].number, 32715);
  EXPECT_NE(posted[0].text.find(sb::kParentRotoId), std::string::npos) << posted[0].text;
}

// The parent's key (BATCHID) is shorter than the view's parent link
// (PARENT, CODE): a composed view's browse keeps only what the parent gives
// fixed, so it walks every row of the parent whichever CODE its record held,
// in both builds.
TEST_F(SingleBlockTest, AComposedViewFetchesEveryRowUnderItsParentsKey) {
  for (auto [parent, code, line] : {std::tuple{"P1", "A", 1}, {"P1", "B", 2}, {"P2", "A", 1}}) {
    ASSERT_EQ(Do(view_, QM_OP_INIT), 0);
    ASSERT_EQ(PutText(view_, sb::kParent, parent), 0);
    ASSERT_EQ(PutText(view_, sb::kCode, code), 0);
    const std::int16_t n = static_cast<std::int16_t>(line);
    ASSERT_EQ(Put(view_, sb::kLine, &n, sizeof n), 0);
    ASSERT_EQ(PutText(view_, sb::kName, std::string(parent) + code), 0);
    ASSERT_EQ(Do(view_, QM_OP_INSERT), 0) << parent << code;
  }
  for (const char* roto_id : {sb::kRotoId, sb::kRevisionedRotoId}) {
    const QmViewHandle child = OpenTable(roto_id);
    ASSERT_EQ(ComposeParent(child, sb::kParentRotoId), 0) << roto_id;
    const QmViewHandle batch = views_.back();
    ASSERT_EQ(PutText(batch, 1, "P1"), 0);
    // The child's own segment holds a value no row of the parent has.
    ASSERT_EQ(PutText(child, sb::kCode, "Z"), 0);
    QmRequest browse{};
    browse.operation = QM_OP_BROWSE;
    browse.word4 = 1;
    ASSERT_EQ(Send(child, browse), 0);
    std::vector<std::string> names;
    Status s;
    while ((s = Do(child, QM_OP_FETCH)) == 0 && names.size() < 10)
      names.push_back(GetText(child, sb::kName, 20));
    EXPECT_EQ(s, host::status::kNoMoreRecords) << roto_id;
    EXPECT_EQ(names, (std::vector<std::string>{"P1A", "P1B"})) << roto_id;
  }
}

TEST_F(SingleBlockTest, RevisionListMovesPendingRecordsOfTheOneBlock) {
  const QmViewHandle view = OpenTable(sb::kRevisionedRotoId);
  ASSERT_EQ(PutText(view, sb::kParent, "P1"), 0);
  ASSERT_EQ(PutText(view, sb::kCode, "A"), 0);
  ASSERT_EQ(PutText(view, sb::kName, "pending"), 0);
  ASSERT_EQ(Do(view, QM_OP_INSERT), 0);
  // The parent link is every key-0 segment but the last: PARENT and CODE.
  const std::string old_key = "P1    A     ", new_key = "P2    A     ";
  QmRequest r{};
  r.operation = QM_OP_REVISION_LIST;
  r.word2 = 0x10;  // move
  r.word3 = static_cast<std::int32_t>(old_key.size());
  r.ptr[0] = const_cast<char*>(old_key.data());
  r.ptr[1] = const_cast<char*>(new_key.data());
  ASSERT_EQ(Send(view, r), 0);
  for (auto [parent, found] : {std::pair{"P2", true}, {"P1", false}}) {
    ASSERT_EQ(Do(view, QM_OP_INIT), 0);
    ASSERT_EQ(PutText(view, sb::kParent, parent), 0);
    ASSERT_EQ(PutText(view, sb::kCode, "A"), 0);
    EXPECT_EQ(Do(view, QM_OP_READ), found ? 0 : 1020) << parent;
    if (found) EXPECT_EQ(GetText(view, sb::kName, 20), "pending");
  }
}

TEST_F(SingleBlockTest, SubDetailInitialisationTakesTheParentsKeyOrStartsTheFirstLine) {
  namespace sd = sb::subdetail;
  const QmViewHandle parent = OpenTable(sb::kSubDetailRotoId);
  ASSERT_EQ(PutText(parent, sd::kBankCode, "BANK1"), 0);
  ASSERT_EQ(PutText(parent, sd::kReference, "REF1"), 0);
  const std::int32_t seven = 7;
  ASSERT_EQ(Put(parent, sd::kUniquifier, &seven, sizeof seven), 0);
  ASSERT_EQ(PutText(parent, sd::kDetailNo, "0000000400"), 0);
  struct Case {
    const char* name;
    bool composed;
    const char* bank;
    std::int32_t uniquifier;
    const char* detail;
  };
  const Case cases[] = {
      {"no parent", false, "", 1, "0000000200"},
      {"parent", true, "BANK1", 7, "0000000400"},
  };
  for (const Case& c : cases) {
    const QmViewHandle view = OpenTable(sb::kSubDetailRotoId);
    if (c.composed) {
      // In key order 1 the parent is composed without linking its key.
      QmRequest order{};
      order.operation = QM_OP_ORDER;
      order.word3 = 1;
      ASSERT_EQ(Send(view, order), 0);
      ASSERT_EQ(host::runtime::SetComposeHandleCount(view, 1), 0);
      QmRequest r{};
      r.operation = QM_OP_COMPOSE;
      r.ptr[0] = const_cast<QmViewHandle*>(&parent);
      ASSERT_EQ(Send(view, r), 0) << c.name;
    }
    ASSERT_EQ(Put16(view, sd::kDocType, 2), 0);
    ASSERT_EQ(Put16(view, sd::kSwJob, 1), 0);
    ASSERT_EQ(Do(view, QM_OP_INIT), 0) << c.name;
    EXPECT_EQ(GetText(view, sd::kBankCode, 12), c.bank) << c.name;
    std::int32_t uniquifier = 0;
    ASSERT_EQ(Get(view, sd::kUniquifier, &uniquifier, sizeof uniquifier), 0);
    EXPECT_EQ(uniquifier, c.uniquifier) << c.name;
    EXPECT_EQ(GetText(view, sd::kDetailNo, 10), c.detail) << c.name;
    EXPECT_EQ(Get16(view, sd::kDocType), 0) << c.name;
    EXPECT_EQ(Get16(view, sd::kSwJob), 0) << c.name;
    std::uint8_t date[5] = {};
    ASSERT_EQ(Get(view, sd::kDateDoc, date, sizeof date), 0);
    host::core::Date today;
    ASSERT_EQ(host::core::DateRead(date, &today), 0);
    EXPECT_EQ(today, session_->clock().Today()) << c.name;
  }
}

}  // namespace
}  // namespace qm::framework::testing
