// The single-block table form, through the runtime: the short Put and the
// revision events passed to the cascaded subview.
#include <string>

#include "single_block_views/single_block_views.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

namespace sb = singleblock;
using Revision = std::pair<std::int32_t, std::int32_t>;

class SingleBlockTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(host::runtime::Load(sb::kRotoId, sid(), &table_library_), 0);
    QmRequest create{};
    create.operation = QM_OP_CREATE;
    create.word3 = sid();
    create.word4 = link_;
    ASSERT_EQ(host::runtime::Run({table_library_, 0}, &create), 0);
    host::runtime::InstanceHandle instance = 0;
    ASSERT_EQ(host::runtime::Open(table_library_, sid(), link_, &instance), 0);
    view_ = {table_library_, instance};
    log().revisions.clear();
  }
  void TearDown() override {
    host::runtime::Close(view_);
    host::runtime::Release(table_library_);
    SupportTest::TearDown();
  }
  sb::FormsLog& log() { return session_->ModuleState<sb::FormsLog>(sb::kLogOwner); }

  host::runtime::LibraryHandle table_library_ = 0;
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
  EXPECT_EQ(log().revisions, (std::vector<Revision>{{QM_OP_REVISION_POST, 3}}));
  log().revisions.clear();
  ASSERT_EQ(Do(view_, QM_OP_READ), 0);
  EXPECT_EQ(log().revisions, (std::vector<Revision>{{QM_OP_REVISION_CANCEL, 3}}));
}

TEST_F(SingleBlockTest, FailingRevisionPostWritesNoRow) {
  log().refuse_post = 1000;
  ASSERT_EQ(PutText(view_, sb::kCode, "C2"), 0);
  EXPECT_EQ(Do(view_, QM_OP_INSERT), 1000);
  log().refuse_post = 0;
  ASSERT_EQ(PutText(view_, sb::kCode, "C2"), 0);
  EXPECT_EQ(Do(view_, QM_OP_READ), 1020);
}

}  // namespace
}  // namespace qm::framework::testing
