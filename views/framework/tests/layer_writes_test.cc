// A layer's writes and set operations, through the runtime: the view's
// write hooks before the partner's row step, filters on own fields tested by
// the layer, and the compose count passed to the partner.
#include <string>
#include <vector>

#include "host/runtime/call_context.h"
#include "layer_fixture.h"

namespace qm::framework::testing {
namespace {

constexpr std::int32_t kWriteBatchId = 1;

class LayerWritesTest : public LayerTest {
 protected:
  lv::WriteLog& log() { return session_->ModuleState<lv::WriteLog>(lv::kWriteLogOwner); }

  Status Browse(QmViewHandle v, const char* filter) {
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.ptr[0] = const_cast<char*>(filter);
    b.word4 = 1;
    return Send(v, b);
  }
  // The BATCHIDs of the rows the next fetches give.
  std::vector<std::string> Fetched(QmViewHandle v) {
    std::vector<std::string> rows;
    while (Do(v, QM_OP_FETCH) == 0) rows.push_back(GetText(v, kWriteBatchId, 6));
    return rows;
  }
  std::vector<std::string> PartnerRows() {
    const QmViewHandle p = OpenPartner();
    EXPECT_EQ(Browse(p, ""), 0);
    return Fetched(p);
  }
  Status WithFilter(QmViewHandle v, std::int32_t operation, const char* filter,
                    std::int32_t* count = nullptr) {
    QmRequest r{};
    r.operation = operation;
    r.ptr[0] = const_cast<char*>(filter);
    r.ptr[1] = count;
    return Send(v, r);
  }
};

TEST_F(LayerWritesTest, FilterCountAndDeleteTestOwnFieldsInTheLayer) {
  struct Case {
    const char* filter;
    std::int32_t count;
    std::vector<std::string> left;
    std::size_t hooks;  // the view's delete hook per row the layer deleted
  };
  const Case cases[] = {
      {"QTYCLASS = 1", 2, {"A", "C"}, 2},
      {"BATCHID >= \"B\" AND QTYCLASS = 0", 1, {"A", "B", "D"}, 1},
      {"QTYCLASS = 1 OR BATCHID = \"A\"", 3, {"C"}, 3},
      // Partner fields only: the partner's own operation, no hook of ours.
      {"BATCHID != \"D\"", 3, {"D"}, 0},
  };
  for (const Case& c : cases) {
    const QmViewHandle v = OpenLayer();
    ASSERT_EQ(Do(v, QM_OP_DELETE_ALL), 0) << c.filter;
    ASSERT_NO_FATAL_FAILURE(InsertRows({{"A", 5}, {"B", 150}, {"C", 50}, {"D", 300}}));
    std::int32_t count = -1;
    // The partner's store answers a translated count with a warning.
    EXPECT_FALSE(IsError(WithFilter(v, QM_OP_FILTER_COUNT, c.filter, &count))) << c.filter;
    EXPECT_EQ(count, c.count) << c.filter;
    log().operations.clear();
    EXPECT_EQ(WithFilter(v, QM_OP_FILTER_DELETE, c.filter), 0) << c.filter;
    EXPECT_EQ(PartnerRows(), c.left) << c.filter;
    EXPECT_EQ(log().operations, std::vector<std::int32_t>(c.hooks, QM_OP_DELETE)) << c.filter;
  }
}

TEST_F(LayerWritesTest, CountLeavesTheCallersBrowseToStartAgain) {
  ASSERT_NO_FATAL_FAILURE(InsertRows({{"A", 5}, {"B", 150}, {"C", 50}}));
  const QmViewHandle v = OpenLayer();
  ASSERT_EQ(Browse(v, "BATCHID != \"B\""), 0);
  ASSERT_EQ(Do(v, QM_OP_FETCH), 0);
  std::int32_t count = 0;
  ASSERT_EQ(WithFilter(v, QM_OP_FILTER_COUNT, "QTYCLASS = 1", &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Fetched(v), (std::vector<std::string>{"A", "C"}));
}

TEST_F(LayerWritesTest, TheViewsWriteHookRunsBeforeThePartnersRowStep) {
  struct Case {
    const char* name;
    std::int32_t operation;
    const char* note;
    Status status;
    bool row_after;
  };
  const Case cases[] = {
      {"insert refused", QM_OP_INSERT, "REFUSE", lv::kRefusedByHook, false},
      {"insert", QM_OP_INSERT, "fine", 0, true},
      {"update refused", QM_OP_UPDATE, "REFUSE", lv::kRefusedByHook, true},
      {"delete refused", QM_OP_DELETE, "REFUSE", lv::kRefusedByHook, true},
      {"delete", QM_OP_DELETE, "fine", 0, false},
  };
  for (const Case& c : cases) {
    const QmViewHandle v = OpenLayer();
    ASSERT_EQ(PutText(v, kWriteBatchId, "W1"), 0) << c.name;
    if (c.operation != QM_OP_INSERT) ASSERT_EQ(Do(v, QM_OP_READ), 0) << c.name;
    ASSERT_EQ(PutText(v, lv::OwnId(lv::own::kNote), c.note), 0) << c.name;
    log().operations.clear();
    EXPECT_EQ(Do(v, c.operation), c.status) << c.name;
    EXPECT_EQ(log().operations, std::vector<std::int32_t>{c.operation}) << c.name;
    const QmViewHandle p = OpenPartner();
    ASSERT_EQ(PutText(p, kWriteBatchId, "W1"), 0);
    EXPECT_EQ(Do(p, QM_OP_READ), c.row_after ? 0 : 1020) << c.name;
  }
}

TEST_F(LayerWritesTest, ThePartnerTakesTheComposeCountAnnouncedForTheLayer) {
  struct Case {
    std::int32_t announced;  // -1: none
    Status status;
  };
  // No list: the partner may take no pair unless it was told there are none.
  const Case cases[] = {{0, 0}, {1, 1081}, {-1, 1081}};
  for (const Case& c : cases) {
    const QmViewHandle v = OpenLayer();
    if (c.announced >= 0) ASSERT_EQ(host::runtime::SetComposeHandleCount(v, c.announced), 0);
    QmRequest r{};
    r.operation = QM_OP_COMPOSE;
    EXPECT_EQ(Send(v, r), c.status) << c.announced;
  }
}

}  // namespace
}  // namespace qm::framework::testing
