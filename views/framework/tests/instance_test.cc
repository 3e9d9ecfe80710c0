// Opening instances: OpenEx's flags and data, and the layout check.
#include <string>

#include "framework/handle_table.h"
#include "framework/instance.h"
#include "view_fixture.h"

namespace qm::framework::testing {
namespace {

class InstanceTest : public ViewTest {};

// Opened in this process, so that the instance itself can be looked at.
TEST_F(InstanceTest, OpenExKeepsFlagsAndData) {
  const std::string data = "tail";
  struct Case {
    std::int32_t flags;
    const void* tail;
    std::size_t length;
    int read_ahead;
    std::size_t kept;
  } const cases[] = {{0, nullptr, 0, 8, 0}, {5, data.data(), 0, 5, 0}, {0, data.data(), 4, 8, 4}};
  for (const Case& c : cases) {
    std::uint32_t handle = 0;
    QmRequest r{};
    r.operation = QM_OP_OPEN_EX;
    r.word2 = c.flags;
    r.word3 = sid();
    r.word4 = link_;
    r.tail = c.tail;
    r.tail_length = c.length;
    r.out_instance = &handle;
    ASSERT_EQ(Dispatch(tv::kLibrary, &r), 0);
    const Instance* in = HandleFind(handle);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->read_ahead, c.read_ahead) << c.flags;
    EXPECT_EQ(in->tail.size(), c.kept) << c.length;
    r = {};
    r.operation = QM_OP_CLOSE;
    r.instance = handle;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    EXPECT_EQ(HandleFind(handle), nullptr);
  }
}

TEST_F(InstanceTest, StoredRecordShorterThanTheDefinitionFailsTheOpen) {
  host::db::TableDef shorter = TableDefOf(tv::kLibrary.definition);
  shorter.fields.pop_back();  // SWSET
  shorter.record_length = 127;
  ASSERT_EQ(db_->DropTable(tv::kTable), 0);
  ASSERT_EQ(db_->CreateTable(shorter), 0);
  host::runtime::InstanceHandle instance = 0;
  EXPECT_EQ(host::runtime::Open(library_, sid(), link_, &instance), 1);
  EXPECT_EQ(instance, 0u);
  EXPECT_FALSE(session_->errors().empty());  // the store's reason
}

}  // namespace
}  // namespace qm::framework::testing
