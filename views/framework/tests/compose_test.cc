// Composition through the runtime: ComposeInfo, Compose with the handle
// count the caller announces, the parent link and its key, IdList, listener
// registrations and the lazily opened subview of slot 1.
#include <cstring>
#include <string>
#include <vector>

#include "compose_fixture.h"

namespace qm::framework::testing {
namespace {

TEST_F(ComposeTest, ComposeInfoNamesThePartnersInSlotOrder) {
  struct Case {
    host::runtime::LibraryHandle library;
    std::vector<std::string> partners;
  } const cases[] = {
      {library_, {"QM0011"}},
      {batch_library_, {"QT0102"}},
      {line_library_, {"QT0101"}},
  };
  for (const Case& c : cases) {
    std::int16_t answer = -1;
    QmRequest r{};
    r.operation = QM_OP_COMPOSE_INFO;
    r.ptr[1] = &answer;
    ASSERT_EQ(Send({c.library, 0}, r), 0);
    EXPECT_EQ(answer, static_cast<std::int16_t>(7 * c.partners.size()));  // the size needed
    char buffer[7 * 4];
    std::memset(buffer, 'x', sizeof buffer);
    r.ptr[0] = buffer;
    ASSERT_EQ(Send({c.library, 0}, r), 0);
    ASSERT_EQ(answer, static_cast<std::int16_t>(c.partners.size()));
    for (std::size_t i = 0; i < c.partners.size(); ++i) {
      EXPECT_EQ(std::string(buffer + 7 * i), c.partners[i]);
      EXPECT_EQ(buffer[7 * i + 6], '\0');
    }
  }
  QmRequest r{};
  r.operation = QM_OP_COMPOSE_INFO;
  EXPECT_EQ(Send({line_library_, 0}, r), 1081);  // no out count
}

// The list holds as many pairs as the caller announced; slots beyond them
// are emptied, pairs beyond the slots ignored, and without an announcement
// the list is read as one pair per slot.
TEST_F(ComposeTest, ComposeTakesTheAnnouncedNumberOfPairs) {
  struct Case {
    std::int32_t announced;
    int pairs;
    bool linked;
  } const cases[] = {{-1, 1, true}, {1, 1, true}, {2, 2, true}, {0, 1, false}};
  for (const Case& c : cases) {
    const QmViewHandle batch = OpenBatch("B00001");
    const QmViewHandle line = OpenLine();
    const std::vector<QmViewHandle> list(c.pairs, batch);
    EXPECT_EQ(Compose(line, list, c.announced), 0) << c.announced;
    EXPECT_EQ(Get32(batch, cv::batch::kListeners), c.linked ? 1 : 0) << c.announced;
    EXPECT_EQ(IdList(line).size(), c.linked ? 2u : 1u) << c.announced;
  }
}

TEST_F(ComposeTest, BadPartnersAreRefusedAndLeaveTheSlotEmpty) {
  const QmViewHandle closed = OpenBatch("B00001");
  ASSERT_EQ(host::runtime::Close(closed), 0);
  const QmViewHandle other_line = OpenLine();
  struct Case {
    const char* what;
    std::vector<QmViewHandle> list;
    std::int32_t announced;
    Status status;
    std::int32_t message;  // 0: none
  } const cases[] = {
      {"instance never opened", {{batch_library_, 987654}}, 1, 30040, 32715},
      {"library handle not live", {{424242, 1}}, 1, 30040, 32715},
      {"closed view", {closed}, 1, 30040, 32715},
      // A line's key (two segments) cannot be the parent of a line's.
      {"key as long as ours", {other_line}, 1, 102, 32715},
      {"no list", {}, 1, 1081, 0},
  };
  for (const Case& c : cases) {
    const QmViewHandle line = OpenLine();
    session_->errors().Clear();
    EXPECT_EQ(Compose(line, c.list, c.announced), c.status) << c.what;
    const std::vector<std::int32_t> messages = TakeMessages();
    if (c.message != 0) {
      EXPECT_EQ(messages, std::vector<std::int32_t>{c.message}) << c.what;
    } else {
      EXPECT_TRUE(messages.empty()) << c.what;
    }
    EXPECT_EQ(IdList(line), std::vector<std::int32_t>{cv::kLineIdList}) << c.what;
    EXPECT_EQ(Do(line, QM_OP_INIT), 0) << c.what;  // the view still serves
  }
  // A parent composing a line takes the line through its own compose slot.
  const QmViewHandle batch = OpenBatch("B00001");
  EXPECT_EQ(Compose(batch, {{line_library_, 987654}}), 30040);
  EXPECT_EQ(Compose(batch, {OpenLine()}), 0);
}

TEST_F(ComposeTest, ChildTakesTheParentLinkKey) {
  const QmViewHandle batch = OpenBatch("B00007");
  const QmViewHandle line = OpenLine();
  ASSERT_EQ(Compose(line, {batch}), 0);
  ASSERT_EQ(Do(line, QM_OP_INIT), 0);
  EXPECT_EQ(GetText(line, cv::line::kBatchId, 6), "B00007");
  ASSERT_EQ(PutText(line, cv::line::kLineNo, "00001"), 0);
  ASSERT_EQ(Do(line, QM_OP_INSERT), 0);
  // The batch moves on; the next line follows it.
  ASSERT_EQ(PutText(batch, cv::batch::kBatchId, "B00008"), 0);
  ASSERT_EQ(Do(line, QM_OP_INIT), 0);
  EXPECT_EQ(GetText(line, cv::line::kBatchId, 6), "B00008");
  EXPECT_EQ(GetText(line, cv::line::kLineNo, 5), "");
  ASSERT_EQ(PutText(line, cv::line::kLineNo, "00001"), 0);
  EXPECT_EQ(Do(line, QM_OP_READ), 1020);
  // Back on the first batch, its line is there under the batch's key.
  ASSERT_EQ(PutText(batch, cv::batch::kBatchId, "B00007"), 0);
  ASSERT_EQ(Do(line, QM_OP_INIT), 0);
  ASSERT_EQ(PutText(line, cv::line::kLineNo, "00001"), 0);
  EXPECT_EQ(Do(line, QM_OP_READ), 0);
}

// An unfiltered browse of a linked child, in both directions, walks the
// parent's records only: the store's walk would run on into the next (or
// previous) parent's.
TEST_F(ComposeTest, AFetchStaysWithinTheParentsRecords) {
  const QmViewHandle batch = OpenBatch("B00007");
  const QmViewHandle line = OpenLine();
  ASSERT_EQ(Compose(line, {batch}), 0);
  for (const char* id : {"B00006", "B00007", "B00008"}) {
    ASSERT_EQ(PutText(batch, cv::batch::kBatchId, id), 0);
    for (const char* number : {"00001", "00002"}) {
      ASSERT_EQ(Do(line, QM_OP_INIT), 0);
      ASSERT_EQ(PutText(line, cv::line::kLineNo, number), 0);
      ASSERT_EQ(Do(line, QM_OP_INSERT), 0);
    }
  }
  ASSERT_EQ(PutText(batch, cv::batch::kBatchId, "B00007"), 0);
  for (const bool ascending : {true, false}) {
    ASSERT_EQ(Do(line, QM_OP_INIT), 0);
    QmRequest browse{};
    browse.operation = QM_OP_BROWSE;
    browse.ptr[0] = const_cast<char*>("");
    browse.word4 = ascending ? 1 : 0;
    ASSERT_EQ(Send(line, browse), 0);
    std::vector<std::string> seen;
    while (Do(line, QM_OP_FETCH) == 0)
      seen.push_back(GetText(line, cv::line::kBatchId, 6) + "/" +
                     GetText(line, cv::line::kLineNo, 5));
    const std::vector<std::string> expected =
        ascending ? std::vector<std::string>{"B00007/00001", "B00007/00002"}
                  : std::vector<std::string>{"B00007/00002", "B00007/00001"};
    EXPECT_EQ(seen, expected) << ascending;
  }
}

TEST_F(ComposeTest, IdListFollowsTheComposedParent) {
  const QmViewHandle line = OpenLine();
  EXPECT_EQ(IdList(line), std::vector<std::int32_t>{cv::kLineIdList});
  ASSERT_EQ(Compose(line, {OpenBatch("B00001")}), 0);
  EXPECT_EQ(IdList(line), (std::vector<std::int32_t>{cv::kLineIdList, cv::kBatchIdList}));
  std::int32_t list[2] = {};
  std::int32_t count = 2;
  QmRequest r{};
  r.operation = QM_OP_ID_LIST;  // flags 0: the view's own entry only
  r.ptr[0] = list;
  r.ptr[1] = &count;
  ASSERT_EQ(Send(line, r), 0);
  EXPECT_EQ(count, 1);
  count = 0;
  EXPECT_EQ(Send(line, r), 1081);  // no room
}

TEST_F(ComposeTest, RegistrationsFollowTheParentAndEndAtClose) {
  const QmViewHandle first = OpenBatch("B00001");
  const QmViewHandle second = OpenBatch("B00002");
  const QmViewHandle line = OpenLine();
  ASSERT_EQ(Compose(line, {first}), 0);
  EXPECT_EQ(Get32(first, cv::batch::kListeners), 1);
  ASSERT_EQ(Compose(line, {second}), 0);  // moves the registration
  EXPECT_EQ(Get32(first, cv::batch::kListeners), 0);
  EXPECT_EQ(Get32(second, cv::batch::kListeners), 1);
  ASSERT_EQ(host::runtime::Close(line), 0);
  EXPECT_EQ(Get32(second, cv::batch::kListeners), 0);
  // Removing a listener that was never registered changes nothing.
  Recorder& kept = Listen(second);
  Recorder stranger;
  EXPECT_EQ(Send(second, stranger.Notify(1)), 0);
  EXPECT_EQ(Get32(second, cv::batch::kListeners), 1);
  ASSERT_EQ(Send(second, kept.Notify(1)), 0);
}

// A parent that closes first tells its children, which forget it: their
// writes roll nothing up and their Close touches nothing of it.
TEST_F(ComposeTest, ParentClosingFirstLeavesTheChildUnlinked) {
  const QmViewHandle batch = OpenBatch("B00001");
  const QmViewHandle line = OpenLine();
  ASSERT_EQ(Compose(line, {batch}), 0);
  ASSERT_EQ(Do(line, QM_OP_INIT), 0);
  ASSERT_EQ(host::runtime::Close(batch), 0);
  EXPECT_EQ(IdList(line), std::vector<std::int32_t>{cv::kLineIdList});
  ASSERT_EQ(PutText(line, cv::line::kLineNo, "00001"), 0);
  ASSERT_EQ(PutAmount(line, cv::line::kAmount, "100"), 0);
  EXPECT_EQ(Do(line, QM_OP_INSERT), 0);
  EXPECT_EQ(host::runtime::Close(line), 0);
}

// Slot 1 (XBATCH looked up in a batch view) has flag 2: it opens when a
// verified put or a verification needs it and closes at the end of the
// verification, or at Close.
TEST_F(ComposeTest, LazySubviewOpensOnFirstUseAndClosesAfterUse) {
  const QmViewHandle batch = OpenBatch("B00001");
  ASSERT_EQ(Do(batch, QM_OP_INSERT), 0);
  const auto open_batches = [&] { return Get32(batch, cv::batch::kOpenCount); };
  ASSERT_EQ(open_batches(), 1);

  const QmViewHandle line = OpenLine();
  EXPECT_EQ(open_batches(), 1);  // nothing opens at Open
  EXPECT_EQ(PutText(line, cv::line::kXBatch, "B00001", true), 0);
  EXPECT_EQ(open_batches(), 2);
  EXPECT_EQ(Do(line, QM_OP_VERIFY), 0);
  EXPECT_EQ(open_batches(), 1);

  EXPECT_EQ(PutText(line, cv::line::kXBatch, "B00009", true), 1120);
  EXPECT_EQ(GetText(line, cv::line::kXBatch, 6), "B00001");

  // Unverified, the put opens nothing; the insert's verification looks the
  // code up and closes the slot again.
  const QmViewHandle unchecked = OpenLine();
  const int before = open_batches();
  ASSERT_EQ(PutText(unchecked, cv::line::kLineNo, "00001"), 0);
  ASSERT_EQ(PutText(unchecked, cv::line::kXBatch, "B00009"), 0);
  EXPECT_EQ(open_batches(), before);
  EXPECT_EQ(Do(unchecked, QM_OP_INSERT), 1024);
  EXPECT_EQ(open_batches(), before);

  ASSERT_EQ(host::runtime::Close(line), 0);  // closes the slot left open by the refused put
  EXPECT_EQ(open_batches(), 1);
}

}  // namespace
}  // namespace qm::framework::testing
