// The process-log record and the batch-view composition of the retrieval
// views.
#include <string>
#include <vector>

#include "framework/forms/process_support.h"
#include "host/runtime/runtime_status.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

class ProcessSupportTest : public SupportTest {};

TEST_F(ProcessSupportTest, ErrTextBuildFillsTheRecordAtItsWidths) {
  Instance& in = Bare(*session_);
  host::services::ProcessLogRecord record;
  ErrTextBuild(in, "SAMLTD", "QMPOST", 38308, "", "", "", &record);
  ASSERT_EQ(record.text.size(), 199u);
  EXPECT_EQ(record.text.rfind("Batch Numbering", 0), 0u) << record.text;
  EXPECT_EQ(record.text.find_last_not_of(' '), std::string("Batch Numbering").size() - 1);
  EXPECT_EQ(record.key, "SAMLTD");
  EXPECT_EQ(record.program, "QMPOST  ");
  EXPECT_EQ(record.value1, 200);
  EXPECT_EQ(record.value2, 200);
}

TEST_F(ProcessSupportTest, BatchViewsComposeStopsAtTheFirstFailure) {
  const auto table = BatchViewsPartners();
  ASSERT_EQ(table.size(), 6u);
  EXPECT_STREQ(table[1].partners[3], "QM0404");
  EXPECT_EQ(table[2].partners[1], nullptr);
  EXPECT_STREQ(table[2].partners[3], "QM0403");
  EXPECT_STREQ(table[5].partners[0], "QM0011");
  std::vector<ViewPair> five(5), six(6);
  EXPECT_EQ(BatchViewsCompose(five), 1081);
  // No view is open: the first announcement is refused and nothing runs.
  EXPECT_EQ(BatchViewsCompose(six), host::runtime::kBadHandle);
}

}  // namespace
}  // namespace qm::framework::testing
