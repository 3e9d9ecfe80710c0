// The subview routines view code calls, run on a line instance opened in
// this process: plain slots open on demand through the runtime, a roto ID
// without a library is refused with its messages, a subview closed by
// someone else empties its slot.
#include <string>

#include "compose_fixture.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "views/framework/handle_table.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

class SubviewsTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    if (HasFatalFailure()) return;
    batch_ = OpenBatch("B00001");
    ASSERT_EQ(Do(batch_, QM_OP_INSERT), 0);
    QmRequest r{};
    r.operation = QM_OP_OPEN;
    r.word3 = sid();
    r.word4 = link_;
    r.out_instance = &here_;
    ASSERT_EQ(Dispatch(cv::kLineLibrary, &r), 0);
    line_ = HandleFind(here_);
  }
  void TearDown() override {
    QmRequest r{};
    r.operation = QM_OP_CLOSE;
    r.instance = here_;
    Dispatch(cv::kLineLibrary, &r);
    ComposeTest::TearDown();
  }
  int OpenBatches() { return Get32(batch_, cv::batch::kOpenCount); }

  QmViewHandle batch_{};
  std::uint32_t here_ = 0;
  Instance* line_ = nullptr;
};

TEST_F(SubviewsTest, PlainSlotOpensOnDemandAndStaysOpen) {
  Instance& in = *line_;
  EXPECT_EQ(OpenBatches(), 1);
  EXPECT_EQ(SubviewKeyRead(in, cv::kLineBatchSlot, "B00001"), 0);
  EXPECT_EQ(OpenBatches(), 2);
  const QmViewHandle sub = Own(in).slots[cv::kLineBatchSlot].pair;
  EXPECT_EQ(GetText(sub, cv::batch::kBatchId, 6), "B00001");
  EXPECT_EQ(SubviewKeyRead(in, cv::kLineBatchSlot, "B00009"), 1020);  // same view, not found
  EXPECT_EQ(Own(in).slots[cv::kLineBatchSlot].pair.instance, sub.instance);
  QmViewHandle need{};
  EXPECT_EQ(SubviewNeed(in, cv::kLineBatchSlot, "Batches", &need), 1);
  EXPECT_EQ(need.instance, sub.instance);
  EXPECT_EQ(OpenBatches(), 2);
  SubviewClose(in, cv::kLineBatchSlot);
  EXPECT_EQ(OpenBatches(), 1);
  // Instance mode 6 reads nothing and opens nothing.
  Own(in).mode = 6;
  EXPECT_EQ(SubviewKeyRead(in, cv::kLineBatchSlot, "B00001"), 0);
  EXPECT_EQ(OpenBatches(), 1);
}

TEST_F(SubviewsTest, SlotWithoutALibraryIsRefusedWithItsMessages) {
  Instance& in = *line_;
  session_->errors().Clear();
  EXPECT_EQ(SubviewEnsureOpen(in, cv::kLineMissingSlot), 100);
  EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32709});
  QmViewHandle need{7, 7};
  EXPECT_EQ(SubviewNeed(in, cv::kLineMissingSlot, "Missing", &need), 0);
  EXPECT_EQ(TakeMessages(), (std::vector<std::int32_t>{32709, 38378}));
  EXPECT_EQ(need.instance, 7u);  // untouched
  EXPECT_EQ(SubviewKeyRead(in, cv::kLineMissingSlot, "X"), 100);
  EXPECT_EQ(SubviewEnsureOpen(in, 4), 100);  // no entry at all
  EXPECT_EQ(Own(in).slots[cv::kLineMissingSlot].pair.instance, 0u);
}

// A subview someone else closes tells us (we listen to it): the slot is
// emptied and opens afresh when needed again.
TEST_F(SubviewsTest, SubviewClosedElsewhereEmptiesTheSlot) {
  Instance& in = *line_;
  ASSERT_EQ(SubviewEnsureOpen(in, cv::kLineBatchSlot), 0);
  const QmViewHandle sub = Own(in).slots[cv::kLineBatchSlot].pair;
  ASSERT_EQ(host::runtime::Close(sub), 0);
  EXPECT_EQ(Own(in).slots[cv::kLineBatchSlot].pair.instance, 0u);
  EXPECT_EQ(OpenBatches(), 1);
  EXPECT_EQ(SubviewKeyRead(in, cv::kLineBatchSlot, "B00001"), 0);
  EXPECT_EQ(OpenBatches(), 2);
}

}  // namespace
}  // namespace qm::framework::testing
