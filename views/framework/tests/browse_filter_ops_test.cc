// FilterCount and FilterDelete against record-by-record evaluation (a
// Browse and Fetch walk over the same filter).
#include <string>

#include "browse_fixture.h"
#include "listener_recorder.h"

namespace qm::framework::testing {
namespace {

class FilterOpsTest : public BrowseTest {
 protected:
  // Starts from -1 so that a count the call never wrote cannot pass for 0. The status is checked
  // as well, since it tells a translated count from a walked one.
  std::int32_t Count(const char* filter, Status expected_status) {
    std::int32_t count = -1;
    EXPECT_EQ(FilterCount(filter, &count), expected_status) << (filter ? filter : "(browse)");
    return count;
  }
  std::size_t Walked(const char* filter) {
    EXPECT_EQ(Browse(filter, true), 0) << filter;
    return FetchAll().size();
  }
};

// A translated count answers the store's warning -20; a walked one 0.
constexpr Status kTranslated = -20;

TEST_F(FilterOpsTest, CountAndDeleteAgreeWithTheFetchWalk) {
  OpenHere();
  struct Case {
    const char* filter;
    std::int32_t delete_flags;
    bool computed;
  };
  const Case cases[] = {
      {R"(BATCHID = "000003")", 0, false},
      {R"(LENGTH > 8 AND OPTFIELD != "OPTA")", 1, false},
      {R"(FDESC = "LONG")", 4, true},
      {R"(FDESC = "SHORT" AND BATCHID <= "000002")", 5, true},
      {"", 0, false},
  };
  // Each case starts from 40 records. For BATCHID 000003 the walk finds 4, so after the delete the
  // same filter counts 0 and the empty filter 36.
  for (const Case& c : cases) {
    Seed(10, 4);
    const std::size_t expected = Walked(c.filter);
    // A filter that matched nothing would let the checks after the delete pass without any record
    // deleted.
    ASSERT_GT(expected, 0u) << c.filter;
    const Status counted = c.computed ? 0 : kTranslated;
    EXPECT_EQ(Count(c.filter, counted), static_cast<std::int32_t>(expected)) << c.filter;
    EXPECT_EQ(FilterDelete(c.filter, c.delete_flags), 0) << c.filter;
    EXPECT_EQ(Count(c.filter, counted), 0) << c.filter;
    EXPECT_EQ(Count("", kTranslated), static_cast<std::int32_t>(40 - expected)) << c.filter;
    ASSERT_EQ(Op(QM_OP_DELETE_ALL), 0);
  }
}

TEST_F(FilterOpsTest, ComputedFilterDeletesOnlyThroughAFetchLoop) {
  OpenHere();
  Seed(10, 4);
  // Without the flag value 4, which both computed cases above include, the delete answers 11 and
  // the 10 matching records stay.
  EXPECT_EQ(FilterDelete(R"(FDESC = "LONG")", 0), 11);
  EXPECT_EQ(Count(R"(FDESC = "LONG")", 0), 10);
}

TEST_F(FilterOpsTest, CountWithoutTextUsesTheBrowseAndKeepsTheRecord) {
  OpenHere();
  Seed(10, 4);
  ASSERT_EQ(Browse(R"(BATCHID = "000003")", true), 0);
  ASSERT_EQ(Op(QM_OP_FETCH), 0);
  // With no filter text the count follows the current browse: the 4 records of batch 000003, not
  // all 40.
  EXPECT_EQ(Count(nullptr, kTranslated), 4);
  // A walked count leaves the fetched record, and the table position, as
  // they were: the record can be updated.
  EXPECT_EQ(Count(R"(FDESC = "LONG")", 0), 10);
  EXPECT_EQ(Text(tv::kValue), "V0301");
  ASSERT_EQ(PutHere(tv::kValue, "CHANGED"), 0);
  ASSERT_EQ(Op(QM_OP_UPDATE), 0);
  // Counting one match on both the new value and the detail number shows that the update still
  // reached a single record after the walked count.
  EXPECT_EQ(Count(R"(VALUE = "CHANGED" AND DETAILNO = "0000000200")", kTranslated), 1);
}

TEST_F(FilterOpsTest, RefusedDeleteLeavesEveryRecord) {
  OpenHere();
  Seed(10, 4);
  Recorder listener;
  listener.fail_event = 34;
  listener.answer = 1000;
  ASSERT_EQ(Op(listener.Notify()), 0);
  // The listener lets event 33 pass and answers 1000 to event 34. That answer comes back as the
  // delete's status, with all 40 records still there.
  EXPECT_EQ(FilterDelete(R"(BATCHID <= "000005")", 0), 1000);
  EXPECT_EQ(Count("", kTranslated), 40);
  EXPECT_EQ(listener.events, (std::vector<Event>{{33, QM_OP_FILTER_DELETE, 0},
                                                 {34, QM_OP_FILTER_DELETE, 0}}));
  ASSERT_EQ(Op(listener.Notify(1)), 0);  // the listener ends before the view
}

}  // namespace
}  // namespace qm::framework::testing
