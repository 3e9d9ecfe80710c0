// Browse, Fetch, FilterSelect and FilterFetch: walks in both directions,
// key ranges, computed fields, events, ends and bad filters.
#include <cstring>
#include <string>
#include <vector>

#include "browse_fixture.h"
#include "framework/instance.h"
#include "host/db/filter.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

using Values = std::vector<std::string>;

TEST_F(BrowseTest, BrowseAndFetchWalkTheFilterInBothDirections) {
  OpenHere();
  Seed(10, 4);
  struct Case {
    const char* filter;
    bool ascending;
    Values expected;
  };
  const Case cases[] = {
      {R"(BATCHID = "000002")", true, {"V0201", "V0202", "V0203", "V0204"}},
      {R"(BATCHID = "000002")", false, {"V0204", "V0203", "V0202", "V0201"}},
      // Texts of one pattern with other values select by their own values.
      {R"(BATCHID = "000004")", true, {"V0401", "V0402", "V0403", "V0404"}},
      {R"(BATCHID = "000003" AND DETAILNO > "0000000200")", false, {"V0304", "V0303", "V0302"}},
      {R"(BATCHID >= "000009" AND DETAILNO = "0000000800")", true, {"V0904", "V1004"}},
      {R"(BATCHID >= "000010" AND DETAILNO = "0000000800")", true, {"V1004"}},
      {"LENGTH >= 13", true, {"V0904", "V1003", "V1004"}},
      {"LENGTH >= 13.5", true, {"V1004"}},
      {R"((BATCHID = "000001" AND LENGTH < 3) OR VALUE = "V1002")", false, {"V1002", "V0101"}},
      // FDESC is computed by the view for each candidate.
      {R"(FDESC = "LONG" AND BATCHID <= "000008")", true, {"V0704", "V0803", "V0804"}},
      {R"(BATCHID = "000001" AND BATCHID = "000002")", true, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Browse(c.filter, c.ascending), 0) << c.filter;
    Status end = 0;
    EXPECT_EQ(FetchAll(QM_OP_FETCH, &end), c.expected) << c.filter << " " << c.ascending;
    EXPECT_EQ(end, host::status::kNoMoreRecords) << c.filter;
  }
  // A text browsed again selects the records as they are now.
  InsertRecord(2, 5, "V0205");
  ASSERT_EQ(Browse(R"(BATCHID = "000002")", true), 0);
  ASSERT_EQ(Browse(R"(BATCHID = "000002")", true), 0);
  EXPECT_EQ(FetchAll(), (Values{"V0201", "V0202", "V0203", "V0204", "V0205"}));
  // No filter: every record in key order.
  ASSERT_EQ(Browse(nullptr, true), 0);
  const Values all = FetchAll();
  ASSERT_EQ(all.size(), 41u);
  EXPECT_EQ(all.front(), "V0101");
  EXPECT_EQ(all.back(), "V1004");
}

TEST_F(BrowseTest, FetchAfterTheEndKeepsTheLastRecordAndStartsAgain) {
  const QmViewHandle v = OpenView();
  for (const char* value : {"RED", "BLUE"}) {
    ASSERT_EQ(Do(v, QM_OP_INIT), 0);
    PutRecord(v, value, value);
    ASSERT_EQ(Do(v, QM_OP_INSERT), 0);
  }
  QmRequest browse{};
  browse.operation = QM_OP_BROWSE;
  browse.word4 = 1;
  ASSERT_EQ(Send(v, browse), 0);
  ASSERT_EQ(Do(v, QM_OP_FETCH), 0);
  ASSERT_EQ(Do(v, QM_OP_FETCH), 0);
  EXPECT_EQ(Do(v, QM_OP_FETCH), 1021);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "RED");  // OPTFIELD order: BLUE, RED
  EXPECT_TRUE(TakeMessages().empty());
  ASSERT_EQ(Do(v, QM_OP_FETCH), 0);  // the end restarts the browse
  EXPECT_EQ(GetText(v, tv::kValue, 60), "BLUE");

  // The view itself answers 121; request completion makes it 1021.
  Instance& here = OpenHere();
  QmRequest r{};
  r.operation = QM_OP_FETCH;
  Call call{tv::kLibrary, r, &here};
  ASSERT_EQ(OpFetch(call), 0);
  ASSERT_EQ(OpFetch(call), 0);
  EXPECT_EQ(OpFetch(call), 121);
}

TEST_F(BrowseTest, FilterSelectWalksByLeadingKeyAndReadsOnlyTheRange) {
  Instance& here = OpenHere();
  Seed(10, 4);
  // OPTC is the last group of key 1 (OPTFIELD first) and OPTA the first, so
  // a walk limited to its range reads no record outside it.
  struct Case {
    std::int32_t key, flags;
    const char* filter;
    std::size_t count;
    const char* first;
    const char* last;
    std::int64_t read;
  };
  const Case cases[] = {
      {1, 1, R"(OPTFIELD = "OPTC")", 14, "V0101", "V1004", 14},
      {1, 0, R"(OPTFIELD = "OPTA")", 13, "V1002", "V0102", 13},  // flags 0: descending
      {0, 1, R"(OPTFIELD = "OPTC")", 14, "V0101", "V1004", 40},  // no range on key 0
  };
  for (const Case& c : cases) {
    const std::int64_t before = Own(here).cursor->rows_read();
    ASSERT_EQ(FilterSelect(c.key, c.filter, c.flags), 0);
    const Values values = FetchAll(QM_OP_FILTER_FETCH);
    ASSERT_EQ(values.size(), c.count) << c.filter << " key " << c.key;
    EXPECT_EQ(values.front(), c.first);
    EXPECT_EQ(values.back(), c.last);
    EXPECT_EQ(Own(here).cursor->rows_read() - before, c.read) << c.filter << " key " << c.key;
  }
}

// A bound on the key segment after the fixed ones starts the walk at the
// bound: a descending walk below it (the highest reference under a prefix)
// reads no record above it, an ascending one none below it.
TEST_F(BrowseTest, AWalkStartsAtTheBoundOfItsRange) {
  Instance& here = OpenHere();
  Seed(10, 4);  // DETAILNO 200, 400, 600, 800 in each batch
  const std::string batch = R"(BATCHID = "000003" AND ENTRYNO = "00001" AND )";
  struct Case {
    const char* bound;
    bool ascending;
    Values expected;
    // Rows read by the first fetch: the first row read is the first of the
    // range (no row holds the bound of an exclusive case).
    std::int64_t first_read;
  };
  const Case cases[] = {
      {R"(DETAILNO <= "0000000600")", false, {"V0303", "V0302", "V0301"}, 1},
      {R"(DETAILNO < "0000000500")", false, {"V0302", "V0301"}, 1},
      {R"(DETAILNO >= "0000000600")", true, {"V0303", "V0304"}, 1},
      {R"(DETAILNO > "0000000500")", true, {"V0303", "V0304"}, 1},
      {R"(DETAILNO < "0000000100")", false, {}, 0},
      {R"(DETAILNO > "0000000900")", true, {}, 0},
  };
  for (const Case& c : cases) {
    const std::string filter = batch + c.bound;
    ASSERT_EQ(Browse(filter.c_str(), c.ascending), 0) << filter;
    const std::int64_t before = Own(here).cursor->rows_read();
    Values got;
    if (Op(QM_OP_FETCH) == 0) got.push_back(Text(tv::kValue));
    EXPECT_EQ(Own(here).cursor->rows_read() - before, c.first_read) << filter;
    for (const std::string& v : FetchAll()) got.push_back(v);
    EXPECT_EQ(got, c.expected) << filter;
  }
}

TEST_F(BrowseTest, ServerFilterModeFillsReadAheadBlocksOfTheRangeOnly) {
  Instance& here = OpenHere(kOpenServerFilter | 8);
  Seed(10, 4);
  ASSERT_EQ(FilterSelect(0, R"(BATCHID >= "000006" AND DETAILNO <= "0000000400")", 1), 0);
  const std::int64_t fills = Own(here).cursor->fills(), rows = Own(here).cursor->rows_read();
  Status end = 0;
  const Values values = FetchAll(QM_OP_FILTER_FETCH, &end);
  ASSERT_EQ(values.size(), 10u);
  EXPECT_EQ(values.front(), "V0601");
  EXPECT_EQ(values.back(), "V1002");
  EXPECT_EQ(end, host::status::kNoMoreRecords);  // the eleventh fetch
  EXPECT_EQ(Own(here).cursor->fills() - fills, 2);     // 8, then 2
  EXPECT_EQ(Own(here).cursor->rows_read() - rows, 10);
}

TEST_F(BrowseTest, OrderKeepsTheBrowseFilterForTheNewKey) {
  OpenHere();
  Seed(4, 2);
  ASSERT_EQ(Browse(R"(BATCHID = "000002")", true), 0);
  ASSERT_EQ(Order(1), 0);
  // Under key 1 BATCHID is no leading segment: the filter selects, the key
  // orders (OPTA before OPTB).
  EXPECT_EQ(FetchAll(), (Values{"V0201", "V0202"}));
  ASSERT_EQ(Browse(R"(DETAILNO = "0000000400")", true), 0);
  EXPECT_EQ(FetchAll(), (Values{"V0102", "V0402", "V0202", "V0302"}));
}

TEST_F(BrowseTest, AQuotedHostileValueMatchesOnlyItself) {
  OpenHere();
  const std::vector<std::string> hostile = {R"(A" OR VALUE != ")", R"(B\)", R"(C\" OR 1 = 1 OR VALUE = ")",
                                            "D"};
  for (std::size_t i = 0; i < hostile.size(); ++i)
    InsertRecord(1, static_cast<int>(i) + 1, hostile[i]);
  for (const std::string& value : hostile) {
    const std::string filter = "VALUE = " + host::db::FilterQuote(value);
    ASSERT_EQ(Browse(filter.c_str(), true), 0) << filter;
    EXPECT_EQ(FetchAll(), Values{value}) << filter;
    std::int32_t count = -1;
    EXPECT_EQ(FilterCount(filter.c_str(), &count), -20);
    EXPECT_EQ(count, 1) << filter;
  }
}

// Event 12 carries the browse's mode and text; event 31 comes once per
// record fetched, with the operation that fetched it.
struct Listener {
  struct Seen {
    std::int32_t event;
    std::intptr_t arg1;
    std::string text;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  static std::int16_t Callback(void* user, std::int32_t event, std::int32_t, std::intptr_t arg1,
                               std::intptr_t arg2, void*, void*) {
    auto* l = static_cast<Listener*>(user);
    if (event == 12 || event == 31)
      l->seen.push_back({event, arg1, event == 12 ? reinterpret_cast<const char*>(arg2) : ""});
    return 0;
  }
};

TEST_F(BrowseTest, BrowseRaisesEvent12WithItsTextAndEachFetchEvent31) {
  OpenHere();
  Seed(2, 2);
  Listener listener;
  QmRequest notify{};
  notify.operation = QM_OP_NOTIFY;
  notify.ptr[0] = reinterpret_cast<void*>(&Listener::Callback);
  notify.ptr[1] = &listener;
  ASSERT_EQ(Op(notify), 0);
  const char* filter = R"(BATCHID = "000002")";
  ASSERT_EQ(Browse(filter, false), 0);
  EXPECT_EQ(FetchAll().size(), 2u);
  ASSERT_EQ(FilterSelect(0, filter, 1), 0);  // reversed, inside FilterSelect: mode 1
  EXPECT_EQ(FetchAll(QM_OP_FILTER_FETCH).size(), 2u);
  ASSERT_EQ(Browse(nullptr, true), 0);
  using S = Listener::Seen;
  EXPECT_EQ(listener.seen, (std::vector<S>{{12, 2, filter},
                                           {31, QM_OP_FETCH, ""},
                                           {31, QM_OP_FETCH, ""},
                                           {12, 1, filter},
                                           {31, QM_OP_FILTER_FETCH, ""},
                                           {31, QM_OP_FILTER_FETCH, ""},
                                           {12, 3, ""}}));
  notify.word2 = 1;  // the listener ends before the view
  ASSERT_EQ(Op(notify), 0);
}

TEST_F(BrowseTest, BadFilterTextIsAFilterErrorWithItsReason) {
  OpenHere();
  Seed(1, 2);
  struct Case {
    const char* filter;
    const char* reason;
  };
  const Case cases[] = {
      {"NOSUCH = 1", R"(unknown field "NOSUCH")"},
      {"BATCHID = ", R"(expected a value for "BATCHID")"},
      {R"(LENGTH = "abc")", "LENGTH"},
  };
  for (const Case& c : cases) {
    session_->errors().Clear();
    EXPECT_EQ(Browse(c.filter, true), host::status::kInvalidValue) << c.filter;
    const auto& messages = session_->errors().messages();
    ASSERT_EQ(messages.size(), 1u) << c.filter;
    EXPECT_NE(messages[0].text.find(c.reason), std::string::npos) << messages[0].text;
    // The failed browse selects nothing, nor do the filter operations.
    EXPECT_EQ(Op(QM_OP_FETCH), host::status::kInvalidValue);
    std::int32_t count = -1;
    EXPECT_EQ(FilterCount(c.filter, &count), host::status::kInvalidValue);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(FilterDelete(c.filter, 4), host::status::kInvalidValue);
    // The same text again is compiled again, and refused again.
    session_->errors().Clear();
    EXPECT_EQ(Browse(c.filter, true), host::status::kInvalidValue) << c.filter;
    EXPECT_EQ(session_->errors().messages().size(), 1u) << c.filter;
    EXPECT_EQ(Op(QM_OP_FETCH), host::status::kInvalidValue);
  }
  ASSERT_EQ(Browse("", true), 0);
  EXPECT_EQ(FetchAll().size(), 2u);
}

TEST_F(BrowseTest, FetchThatLostItsPositionGoesOnAfterTheRecord) {
  struct Case {
    int detail;  // the record the instance stands on (detail 3 is not stored)
    Values expected;
  };
  const Case cases[] = {{2, {"V0104", "V0108"}}, {3, {"V0104", "V0108"}}};
  for (const Case& c : cases) {
    OpenHere();
    for (int d : {1, 2, 4, 8}) InsertRecord(1, d, "V01" + Digits(d, 2));
    ASSERT_EQ(Op(QM_OP_CLOSE), 0);
    // A new instance: its cursor has never stood anywhere.
    Instance& fresh = OpenHere();
    ASSERT_EQ(PutHere(tv::kBatchId, "000001"), 0);
    ASSERT_EQ(PutHere(tv::kEntryNo, "00001"), 0);
    ASSERT_EQ(PutHere(tv::kDetailNo, Digits(c.detail * 200, 10)), 0);
    ASSERT_EQ(PutHere(tv::kOptField, std::string("OPT") + char('A' + (1 + c.detail) % 3)), 0);
    Own(fresh).positioned = Own(fresh).browse.positioned = true;
    Own(fresh).browse.restart = false;
    EXPECT_EQ(FetchAll(), c.expected) << c.detail;
    ASSERT_EQ(Op(QM_OP_DELETE_ALL), 0);
    ASSERT_EQ(Op(QM_OP_CLOSE), 0);
    here_ = 0;
  }
}

TEST_F(BrowseTest, UpdateAfterAnEndedFetchChangesTheRecordItShows) {
  OpenHere();
  Seed(3, 3);
  // The last match is V0201; the walk then reads every later record.
  ASSERT_EQ(Browse("LENGTH <= 3", true), 0);
  Status end = 0;
  EXPECT_EQ(FetchAll(QM_OP_FETCH, &end), (Values{"V0101", "V0102", "V0201"}));
  EXPECT_EQ(end, host::status::kNoMoreRecords);
  ASSERT_EQ(PutHere(tv::kValue, "CHANGED"), 0);
  ASSERT_EQ(Op(QM_OP_UPDATE), 0);
  ASSERT_EQ(Browse(nullptr, true), 0);
  const Values all = FetchAll();
  EXPECT_EQ(all, (Values{"V0101", "V0102", "V0103", "CHANGED", "V0202", "V0203", "V0301",
                         "V0302", "V0303"}));
}

}  // namespace
}  // namespace qm::framework::testing
