// The process-log record and the batch-view composition of the retrieval
// views.
#include <string>
#include <vector>

#include "framework/forms/process_support.h"
#include "framework/status_rules.h"
#include "host/runtime/runtime_status.h"
#include "framework/static_lists.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

// Checks three helpers: the building of a process-log record, the composing of six views by a
// fixed partner table, and the bulk reading of static lists plus one field. The first two run
// without an open view, the last on a view opened through the fixture. For the bulk read, the
// buffers are checked after failures as well, since a failed call must leave them untouched.
class ProcessSupportTest : public SupportTest {};

TEST_F(ProcessSupportTest, ErrTextBuildFillsTheRecordAtItsWidths) {
  Instance& in = Bare(*session_);
  host::services::ProcessLogRecord record;
  ErrTextBuild(in, "SAMLTD", "QMPOST", 38308, "", "", "", &record);
  ASSERT_EQ(record.text.size(), 199u);
  EXPECT_EQ(record.text.rfind("Batch Numbering", 0), 0u) << record.text;
  // The text is padded with blanks to its 199 bytes, so the last other character must be the final
  // letter of the message.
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
  // Five is one short of the six partner rows and is refused for its count; six passes that check
  // and fails on the first pair, whose handles are zero.
  std::vector<QmViewHandle> five(5), six(6);
  EXPECT_EQ(BatchViewsCompose(five), 1081);
  // No view is open: the first announcement is refused and nothing runs.
  EXPECT_EQ(BatchViewsCompose(six), host::runtime::kBadHandle);
}

TEST_F(ProcessSupportTest, StaticListsBindReadsAllAndTheFieldBeforeUnpackingAny) {
  const QmViewHandle view = OpenView();
  ASSERT_NO_FATAL_FAILURE(PutRecord(view, "COLOR", "RED"));
  static constexpr std::int32_t kBatch[] = {tv::kBatchId}, kBatchSize[] = {6};
  static constexpr std::int32_t kOpt[] = {tv::kOptField}, kOptSize[] = {12};
  static constexpr std::int32_t kBad[] = {99}, kBadSize[] = {6};
  char batch[7][6] = {}, opt[12] = {};
  std::uint8_t* batch_to[7];
  for (int i = 0; i < 7; ++i) batch_to[i] = reinterpret_cast<std::uint8_t*>(batch[i]);
  std::uint8_t* opt_to[] = {reinterpret_cast<std::uint8_t*>(opt)};
  struct Case {
    const char* name;
    bool bad_list;
    std::int32_t field;
    bool bound;
  };
  // The two failing cases must come before the good one: batch and opt are not cleared between
  // passes, so values bound earlier would break the checks for untouched bytes.
  const Case cases[] = {
      {"a list fails", true, tv::kEntryNo, false},
      {"the field fails", false, 99, false},
      {"all read", false, tv::kEntryNo, true},
  };
  for (const Case& c : cases) {
    std::vector<StaticTransfer> lists;
    for (int i = 0; i < 6; ++i) lists.push_back({{kBatch, kBatchSize}, {&batch_to[i], 1}});
    lists.push_back(c.bad_list ? StaticTransfer{{kBad, kBadSize}, opt_to}
                               : StaticTransfer{{kOpt, kOptSize}, opt_to});
    std::uint8_t entry[5] = {'-', '-', '-', '-', '-'};
    const Status s = StaticListsBind(view, std::span<const StaticTransfer, 7>(lists.data(), 7),
                                     c.field, entry);
    EXPECT_EQ(!IsError(s), c.bound) << c.name << " " << s;
    // batch[5] belongs to the last list before the seventh, the one that can fail; it would be
    // filled here if lists were unpacked as they were read.
    EXPECT_EQ(std::string(batch[5], 6), c.bound ? "000001" : std::string(6, '\0')) << c.name;
    EXPECT_EQ(std::string(opt, 12), c.bound ? "COLOR       " : std::string(12, '\0')) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry), 5), c.bound ? "00001" : "-----")
        << c.name;
  }
}

}  // namespace
}  // namespace qm::framework::testing
