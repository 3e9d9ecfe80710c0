// RevisionList through the runtime: the pending records of one parent key
// moved or copied under another; the one-level form never copies.
#include <string>
#include <vector>

#include "revisions_fixture.h"

namespace qm::framework::testing {
namespace {

constexpr std::int32_t kMove = 0x10, kCopy = 0x20;

class RevisionListTest : public RevisionsTest {
 protected:
  Status RevisionList(QmViewHandle v, const std::string& old_key, const std::string& new_key,
                      std::int32_t length, std::int32_t flags) {
    QmRequest r{};
    r.operation = QM_OP_REVISION_LIST;
    r.ptr[0] = const_cast<char*>(old_key.data());
    r.ptr[1] = const_cast<char*>(new_key.data());
    r.word3 = length;
    r.word2 = flags;
    return Send(v, r);
  }
};

TEST_F(RevisionListTest, MovesOrCopiesThePendingRecordsOfAParentKey) {
  struct Case {
    int levels;
    std::int32_t flags;
    bool moved, copied;
  };
  const Case cases[] = {
      {2, kMove, true, false}, {2, kCopy, false, true}, {1, kMove, true, false},
      {1, kCopy, false, false},  // the one-level form only moves
      {2, 0x30, false, false},   // neither mode
  };
  const QmViewHandle plain = OpenView();
  ASSERT_EQ(Insert(plain, "S", "stored"), 0);
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.levels) + " levels, flags " + std::to_string(c.flags);
    const QmViewHandle v = OpenRevisioned(c.levels);
    ASSERT_EQ(Insert(v, "A", "pending A"), 0);
    ASSERT_EQ(Insert(v, "B", "pending B"), 0);
    trace_->Clear();
    EXPECT_EQ(RevisionList(v, kP1, kP2, 21, c.flags), 0) << name;
    const bool listed = c.moved || c.copied;
    const std::vector<std::string> events = {"revision event -10104 A",
                                             "revision event -10104 B"};
    EXPECT_EQ(RevisionEvents(), listed ? events : std::vector<std::string>{}) << name;
    if (listed) {  // blank, with the key it had under the new parent key
      EXPECT_EQ(GetText(v, tv::kBatchId, 6), "000002") << name;
      EXPECT_EQ(GetText(v, tv::kOptField, 12), "B") << name;
      EXPECT_EQ(GetText(v, tv::kValue, 60), "") << name;
    }
    for (const char* opt : {"A", "B"}) {
      const std::string pending = std::string("pending ") + opt;
      EXPECT_EQ(ValueOf(v, opt, kP2), listed ? pending : "status 1020") << name << opt;
      EXPECT_EQ(ValueOf(v, opt, kP1), c.moved ? "status 1020" : pending) << name << opt;
    }
    EXPECT_EQ(ValueOf(v, "S", kP1), "stored") << name;  // stored records stay
    EXPECT_EQ(ValueOf(v, "S", kP2), "status 1020") << name;
  }
}

TEST_F(RevisionListTest, AKeyLengthOtherThanTheParentLinksAnswers114) {
  const QmViewHandle v = OpenRevisioned(2);
  ASSERT_EQ(Insert(v, "A", "pending A"), 0);
  TakeMessages();
  EXPECT_EQ(RevisionList(v, kP1, kP2, 20, kMove), 114);
  EXPECT_FALSE(TakeMessages().empty());
  EXPECT_EQ(ValueOf(v, "A", kP1), "pending A");
}

// The strict form of the first generation (the test view as QM0005,
// first_generation_views/): the key is the whole of key 0, so one pending
// record moves, and the form only moves.
TEST_F(RevisionListTest, TheStrictFormReKeysOneRecordByKeyZero) {
  const host::runtime::LibraryHandle library = LoadLibrary("QM0005");
  host::runtime::InstanceHandle instance = 0;
  ASSERT_EQ(host::runtime::Open(library, sid(), link_, &instance), 0);
  open_.push_back({library, instance});
  const QmViewHandle v = open_.back();
  ASSERT_EQ(Insert(v, "A", "pending A"), 0);
  ASSERT_EQ(Insert(v, "B", "pending B"), 0);
  const std::string a = kP1 + "A           ", c = kP2 + "C           ";
  EXPECT_EQ(RevisionList(v, kP1, kP2, 21, kMove), 114);  // the parent link is not the key
  EXPECT_EQ(RevisionList(v, a, c, 33, kCopy), 0);
  EXPECT_EQ(ValueOf(v, "C", kP2), "status 1020");  // nothing copied
  EXPECT_EQ(RevisionList(v, a, c, 33, kMove), 0);
  EXPECT_EQ(ValueOf(v, "C", kP2), "pending A");
  EXPECT_EQ(ValueOf(v, "A", kP1), "status 1020");
  EXPECT_EQ(ValueOf(v, "B", kP1), "pending B");
}

}  // namespace
}  // namespace qm::framework::testing
