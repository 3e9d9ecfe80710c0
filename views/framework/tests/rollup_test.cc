// Roll-ups of composed lines into their batch through the runtime: insert
// adds, update adds the difference, delete subtracts; a line write that fails
// leaves the batch's totals as they were.
#include <string>

#include "compose_fixture.h"
#include "host/db/database.h"

namespace qm::framework::testing {
namespace {

class RollupTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    if (HasFatalFailure()) return;
    batch_ = OpenBatch("B00001");
    line_ = OpenLine();
    ASSERT_EQ(Compose(line_, {batch_}), 0);
  }

  // Writes line `no` of the batch: Init (and Read for update and delete),
  // the amount and quantity, then the operation.
  Status Write(std::int32_t op, const std::string& no, const std::string& amount,
               std::int32_t qty = 1) {
    EXPECT_EQ(Do(line_, QM_OP_INIT), 0);
    EXPECT_EQ(PutText(line_, cv::line::kLineNo, no), 0);
    if (op != QM_OP_INSERT) {
      EXPECT_EQ(Do(line_, QM_OP_READ), 0);
    }
    if (op != QM_OP_DELETE) {
      EXPECT_EQ(PutAmount(line_, cv::line::kAmount, amount), 0);
      EXPECT_EQ(Put32(line_, cv::line::kQty, qty), 0);
    }
    return Do(line_, op);
  }
  std::string Total() { return GetAmount(batch_, cv::batch::kTotal); }

  QmViewHandle batch_{}, line_{};
};

TEST_F(RollupTest, InsertUpdateAndDeleteMoveTheParentTotal) {
  struct Step {
    std::int32_t op;
    const char* line;
    const char* amount;
    const char* total;
  } const steps[] = {
      {QM_OP_INSERT, "00001", "100", "100.000"},
      {QM_OP_INSERT, "00002", "50", "150.000"},
      {QM_OP_UPDATE, "00001", "60", "110.000"},  // 40 less
      {QM_OP_DELETE, "00001", "", "50.000"},     // its 60 out
      {QM_OP_UPDATE, "00002", "-20.5", "-20.500"},
      {QM_OP_DELETE, "00002", "", "0.000"},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(Write(s.op, s.line, s.amount), 0) << s.op << " " << s.line;
    EXPECT_EQ(Total(), s.total) << s.op << " " << s.line;
  }
  EXPECT_EQ(Get32(batch_, cv::batch::kQtyTotal), 0);
}

// Each failure comes after the line's first insert (100, quantity 1); the
// batch keeps 100 and 1 and the table keeps the line as it was.
TEST_F(RollupTest, FailedChildWriteLeavesTheParentAsItWas) {
  struct Case {
    const char* what;
    std::int32_t op;
    const char* line;
    std::int32_t failing_event;  // a listener refuses it; -2 none
    bool on_parent;              // the listener is the batch's, else the line's
    std::int32_t qty;
    Status status;
  } const cases[] = {
      {"duplicate key", QM_OP_INSERT, "00001", -2, false, 1, host::db::kDuplicateKey},
      {"listener refuses the insert", QM_OP_INSERT, "00002", 32, false, 1, 1000},
      {"listener refuses the update", QM_OP_UPDATE, "00001", 32, false, 1, 1000},
      {"listener refuses the delete", QM_OP_DELETE, "00001", 34, false, 1, 1000},
      // The batch's total changes, then its listener refuses the change.
      {"parent's listener refuses", QM_OP_INSERT, "00002", 0, true, 1, 1000},
      // The batch refuses the second pair (quantity above 1000): the first
      // pair's amount is taken back.
      {"parent refuses a roll-up", QM_OP_UPDATE, "00001", -2, false, 5000, 1140},
  };
  int batch_no = 1;
  for (const Case& c : cases) {
    // A batch of its own for each case, so that its lines start afresh.
    batch_ = OpenBatch("C0000" + std::to_string(batch_no++));
    line_ = OpenLine();
    ASSERT_EQ(Compose(line_, {batch_}), 0);
    ASSERT_EQ(Write(QM_OP_INSERT, "00001", "100"), 0) << c.what;
    const QmViewHandle listened = c.on_parent ? batch_ : line_;
    Recorder& listener = Listen(listened);
    listener.fail_event = c.failing_event;
    listener.answer = 1000;
    EXPECT_EQ(Write(c.op, c.line, "30", c.qty), c.status) << c.what;
    EXPECT_EQ(Total(), "100.000") << c.what;
    EXPECT_EQ(Get32(batch_, cv::batch::kQtyTotal), 1) << c.what;
    ASSERT_EQ(Send(listened, listener.Notify(1)), 0);
    ASSERT_EQ(Do(line_, QM_OP_INIT), 0);
    ASSERT_EQ(PutText(line_, cv::line::kLineNo, c.line), 0);
    EXPECT_EQ(Do(line_, QM_OP_READ), c.op == QM_OP_INSERT && c.failing_event >= 0 ? 1020 : 0)
        << c.what;
    ASSERT_EQ(PutText(line_, cv::line::kLineNo, "00001"), 0);
    ASSERT_EQ(Do(line_, QM_OP_READ), 0) << c.what;
    EXPECT_EQ(GetAmount(line_, cv::line::kAmount), "100.000") << c.what;
  }
}

}  // namespace
}  // namespace qm::framework::testing
