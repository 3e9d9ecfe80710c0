// The first-generation variants as the template runs them, chosen by roto
// ID: the same test and line views answer differently under a roto ID that
// the variant tables list (first_generation_views/first_generation_views.h).
#include <string>
#include <vector>

#include "compose_fixture.h"
#include "framework/definition.h"
#include "loaded_libraries.h"

namespace qm::framework::testing {
namespace {

class FirstGenerationVariantsTest : public ComposeTest {
 protected:
  void TearDown() override {
    ComposeTest::TearDown();  // closes every view the test opened
    loaded_.ReleaseAll();
  }

  host::runtime::LibraryHandle LoadLibrary(const std::string& roto_id) {
    return loaded_.Load(roto_id, sid());
  }

  // ComposeInfo's count, with a buffer for the roto IDs.
  std::int16_t ComposeInfoCount(host::runtime::LibraryHandle library) {
    char ids[7 * kSlotCount] = {};
    std::int16_t count = -1;
    QmRequest r{};
    r.operation = QM_OP_COMPOSE_INFO;
    r.word3 = sid();
    r.ptr[0] = ids;
    r.ptr[1] = &count;
    EXPECT_EQ(host::runtime::Run({library, 0}, &r), 0);
    return count;
  }

  // RevisionList (move) with a key length of `length` bytes.
  Status RevisionList(QmViewHandle v, std::int32_t length) {
    char old_key[64] = {}, new_key[64] = {};
    QmRequest r{};
    r.operation = QM_OP_REVISION_LIST;
    r.word2 = 1 << 4;
    r.word3 = length;
    r.ptr[0] = old_key;
    r.ptr[1] = new_key;
    return Send(v, r);
  }

  LoadedLibraries loaded_;
};

// The test view as the template (QT0403) and as QM0003, which lists it for
// no partners, its own IdList, the Put without undo and the strict
// RevisionList.
TEST_F(FirstGenerationVariantsTest, TestViewAnswersByRotoId) {
  struct Case {
    const char* roto_id;
    std::int16_t compose_count;
    std::int32_t id_list;
    const char* vdesc_after_refused_put;
    Status parent_key_list;  // RevisionList with the parent link's 21 bytes
    Status key0_list;        // ... with key 0's 33 bytes
  } const cases[] = {
      {tv::kRotoId, 1, 305, "BEFORE", 0, 0},
      // 305 ORed with key 0's four segments; the refused value stays.
      {"QM0003", 0, 309, "STATUS 1000", 114, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    const host::runtime::LibraryHandle library = LoadLibrary(c.roto_id);
    EXPECT_EQ(ComposeInfoCount(library), c.compose_count);
    const QmViewHandle v = OpenOf(library);

    std::int32_t list[2] = {};
    std::int32_t count = 2;
    QmRequest id{};
    id.operation = QM_OP_ID_LIST;
    id.ptr[0] = list;
    id.ptr[1] = &count;
    EXPECT_EQ(Send(v, id), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0], c.id_list);

    // The field-changed hook refuses "STATUS 1000" after validation passed.
    ASSERT_EQ(PutText(v, tv::kVDesc, "BEFORE"), 0);
    EXPECT_EQ(PutText(v, tv::kVDesc, "STATUS 1000"), 1000);
    EXPECT_EQ(GetText(v, tv::kVDesc, 60), c.vdesc_after_refused_put);

    EXPECT_EQ(RevisionList(v, 21), c.parent_key_list);
    EXPECT_EQ(RevisionList(v, 33), c.key0_list);
    TakeMessages();
  }
}

TEST_F(FirstGenerationVariantsTest, ComposeWithoutPartnersLinksNothing) {
  const QmViewHandle v = OpenOf(LoadLibrary("QM0003"));
  const QmViewHandle batch = OpenBatch("B00001");
  EXPECT_EQ(Compose(v, {batch, {library_, 0x7FFF}}), 0);
  // Nothing registered with the batch, and no parent list behind the own.
  EXPECT_EQ(Get32(batch, cv::batch::kListeners), 0);
  EXPECT_EQ(IdList(v), (std::vector<std::int32_t>{309}));
}

// The line view composed under its batch as the template (QT0102), as QM0066
// (records without roll-ups, Verify without tail, attributes without links)
// and as QM0010 (Put without undo and Verify without tail; roll-ups kept).
TEST_F(FirstGenerationVariantsTest, LineViewAnswersByRotoId) {
  struct Case {
    const char* roto_id;
    const char* total;    // the batch's TOTAL after inserting a line of 100
    Status checked_put;   // XBATCH naming no batch, verified
    Status verify;        // with that XBATCH put unchecked
  } const cases[] = {
      {cv::kLineRotoId, "100.000", 1120, 1024},
      {"QM0066", "0.000", 0, 0},
      {"QM0010", "100.000", 0, 0},
  };
  int batch_no = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    const std::string batch_id = "B0000" + std::to_string(++batch_no);
    const QmViewHandle batch = OpenBatch(batch_id);
    ASSERT_EQ(Do(batch, QM_OP_INSERT), 0);
    const QmViewHandle line = OpenOf(LoadLibrary(c.roto_id));
    ASSERT_EQ(Compose(line, {batch}), 0);

    ASSERT_EQ(Do(line, QM_OP_INIT), 0);
    ASSERT_EQ(PutText(line, cv::line::kLineNo, "00001"), 0);
    ASSERT_EQ(PutAmount(line, cv::line::kAmount, "100"), 0);
    ASSERT_EQ(Do(line, QM_OP_INSERT), 0);
    EXPECT_EQ(GetAmount(batch, cv::batch::kTotal), c.total);

    ASSERT_EQ(Do(line, QM_OP_INIT), 0);
    ASSERT_EQ(PutText(line, cv::line::kLineNo, "00002"), 0);
    EXPECT_EQ(PutText(line, cv::line::kXBatch, "B00009", true), c.checked_put);
    ASSERT_EQ(PutText(line, cv::line::kXBatch, "B00009"), 0);
    EXPECT_EQ(Do(line, QM_OP_VERIFY), c.verify);
    TakeMessages();
  }
}

}  // namespace
}  // namespace qm::framework::testing
