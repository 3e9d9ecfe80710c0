// Stand-alone subview slots and static field lists, on a view opened in this
// process whose subview list names the test view (loaded through the
// runtime) and a roto ID that no library serves.
#include "framework/standalone_slots.h"

#include <cstring>
#include <string>

#include "compose_views/compose_views.h"
#include "framework/static_lists.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

namespace cv = composeviews;

// Drives the stand-alone slot calls on a view whose subview list is replaced by kSlots, then reads
// fields of an opened subview through static lists. The fixture opens that view for each test, and
// the tests open, compose and close its slots and check the handles, statuses and posted messages
// that result. The values of Slot are indexes into kSlots, so the two must keep the same order.
enum Slot { kListening = 0, kLazy = 1, kMissing = 2, kOwnLink = 3, kBatch = 4, kLine = 5 };

constexpr SubviewEntry kSlots[] = {
    {tv::kRotoId, 0, 0, 0, kSubviewListen},
    {tv::kRotoId, 0, 0, 0, kSubviewLazy},
    {"ZZ9999", 0, 0, 0, 0},
    {tv::kRotoId, 0, 0, 1, 0},
    {cv::kBatchRotoId, 0, 0, 0, 0},
    {cv::kLineRotoId, 0, 0, 0, 0},
};

// Copies the test view's definition and replaces just the subview list, so fields, keys and blocks
// stay those of the test view.
const ViewDefinition kDefinition = [] {
  ViewDefinition d = tv::kLibrary.definition;
  d.subviews = kSlots;
  return d;
}();
const ViewLibrary kLibrary{kDefinition, tv::kLibrary.constants, tv::kLibrary.hooks};

class StandaloneSlotsTest : public SupportTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function alone, so the check below is
  // needed to keep from opening a view on a half-built fixture.
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    in_ = &OpenHere(kLibrary);
  }
  // True while the pair is an open view.
  bool Live(QmViewHandle pair) {
    // The status alone decides; the count is asked for because the call needs some output.
    std::int16_t count = 0;
    return SvFieldCount(pair, &count) == 0;
  }

  // Not owned: the fixture's TearDown closes the view, and the pointer must not be used after
  // CloseHere.
  Instance* in_ = nullptr;
};

TEST_F(StandaloneSlotsTest, SlotsOpenOnFirstNeedAndCloseFromZero) {
  QmViewHandle first{0, 0}, again{0, 0};
  for (const int slot : {kListening, kLazy, kOwnLink}) {
    ASSERT_EQ(standalone::SubviewNeed(*in_, slot, &first, "Test"), 1) << slot;
    ASSERT_EQ(standalone::SubviewNeed(*in_, slot, &again, "Test"), 1) << slot;
    EXPECT_EQ(first.instance, again.instance) << slot;  // opened once
    EXPECT_TRUE(Live(first)) << slot;
    EXPECT_FALSE(standalone::SubviewIsStub(*in_, slot));
  }
  EXPECT_TRUE(TakeMessages().empty());
  // std::size(kSlots) is 6, one past kLine, the last valid slot.
  EXPECT_EQ(standalone::SubviewEnsureOpen(*in_, std::size(kSlots)), 0);  // beyond the list
  // Copied before the close, because afterwards the slot reads 0 and the old handle could no
  // longer be tested.
  const QmViewHandle listening = standalone::SubviewPair(*in_, kListening);
  standalone::SubviewsClose(*in_);
  for (const int slot : {kListening, kLazy, kOwnLink})
    EXPECT_EQ(standalone::SubviewPair(*in_, slot).instance, 0u) << slot;
  EXPECT_FALSE(Live(listening));
}

TEST_F(StandaloneSlotsTest, SlotWhoseLibraryCannotLoadPostsBothMessages) {
  // 7 is a marker value: a failed call that cleared or overwrote the pair would show.
  QmViewHandle pair{7, 7};
  // The name has 30 characters so that the message text shows it cut to 24.
  EXPECT_EQ(standalone::SubviewNeed(*in_, kMissing, &pair, std::string(30, 'N')), 0);
  EXPECT_EQ(pair.instance, 7u);  // untouched
  EXPECT_EQ(session_->errors().messages().back().text,
            std::string(24, 'N') + " could not be opened.");
  EXPECT_EQ(TakeMessages(), (std::vector<std::int32_t>{32709, 38235}));
  // The two calls report differently: SubviewNeed answers 1 for success and 0 for failure, while
  // SubviewOpen returns a status, here 100.
  EXPECT_EQ(standalone::SubviewOpen(*in_, kMissing, 0), 100);
}

TEST_F(StandaloneSlotsTest, SubviewClosedBySomeoneElseEmptiesItsListeningSlot) {
  QmViewHandle pair{0, 0};
  ASSERT_EQ(standalone::SubviewNeed(*in_, kListening, &pair, "Test"), 1);
  // Closes through the runtime and not through the slot, so the slot can be emptied only by
  // hearing of the close.
  ASSERT_EQ(host::runtime::Close(pair), 0);
  EXPECT_EQ(standalone::SubviewPair(*in_, kListening).instance, 0u);
  // Opened afresh when needed again.
  EXPECT_EQ(standalone::SubviewNeed(*in_, kListening, &pair, "Test"), 1);
  EXPECT_TRUE(Live(pair));
}

TEST_F(StandaloneSlotsTest, ClosingTheViewClosesSlotsItLeftOpen) {
  QmViewHandle pair{0, 0};
  ASSERT_EQ(standalone::SubviewNeed(*in_, kOwnLink, &pair, "Test"), 1);
  ASSERT_TRUE(CloseHere(*in_));
  EXPECT_FALSE(Live(pair));
}

// A line composes its batch as parent and registers with it (the batch's
// LISTENERS); an announced count of 0 leaves the line unlinked.
TEST_F(StandaloneSlotsTest, SubviewsComposeTheRowsInOrderUntilOneFails) {
  // The library is loaded just for the create call, which takes instance 0, and is released before
  // the slots open the views themselves.
  for (const char* roto : {cv::kBatchRotoId, cv::kLineRotoId}) {
    host::runtime::LibraryHandle library = 0;
    ASSERT_EQ(host::runtime::Load(roto, sid(), &library), 0);
    EXPECT_EQ(SvCreate({library, 0}, sid(), link_), 0);
    host::runtime::Release(library);
  }
  QmViewHandle batch{0, 0}, line{0, 0};
  ASSERT_EQ(standalone::SubviewNeed(*in_, kBatch, &batch, "Batch"), 1);
  ASSERT_EQ(standalone::SubviewNeed(*in_, kLine, &line, "Line"), 1);
  const auto listeners = [&] {
    // Starts at -1 so that a get that writes nothing cannot pass for a count of 0.
    std::int32_t n = -1;
    EXPECT_EQ(SvGet(batch, cv::batch::kListeners, &n, sizeof n), 0);
    return n;
  };
  using Row = standalone::ComposeRow;
  const Row unopened{kMissing, 1, {kBatch}};
  const Row line_with_batch{kLine, 1, {kBatch}};
  const Row line_alone{kLine, 0, {}};

  // The unopened row comes first: had the call gone on after it, the line would have registered
  // and the count below would be 1.
  const Row failing[] = {unopened, line_with_batch};
  EXPECT_EQ(standalone::SubviewsCompose(*in_, failing), host::runtime::kBadHandle);
  EXPECT_EQ(listeners(), 0);  // the failed row stopped the rest
  EXPECT_EQ(standalone::SubviewsCompose(*in_, {&line_with_batch, 1}), 0);
  EXPECT_EQ(listeners(), 1);
  EXPECT_EQ(standalone::SubviewsCompose(*in_, {&line_alone, 1}), 0);
  EXPECT_EQ(listeners(), 0);
}

TEST_F(StandaloneSlotsTest, StaticListsReadAllBeforeUnpackingAny) {
  QmViewHandle pair{0, 0};
  ASSERT_EQ(standalone::SubviewNeed(*in_, kListening, &pair, "Test"), 1);
  ASSERT_EQ(SvPut(pair, tv::kBatchId, "000042", 6, 0), 0);
  ASSERT_EQ(SvPut(pair, tv::kOptField, "COLOR", 5, 0), 0);
  static constexpr std::int32_t kKeyFields[] = {tv::kBatchId, tv::kOptField};
  static constexpr std::int32_t kKeySizes[] = {6, 12};
  // Field 12 falls in the gap between the stored fields, which end at 11, and the computed ones,
  // which start at 20.
  static constexpr std::int32_t kBadFields[] = {12};  // not a field of the view
  static constexpr std::int32_t kBadSizes[] = {6};
  char batch[6] = {}, optfield[12] = {};
  std::uint8_t* destinations[] = {reinterpret_cast<std::uint8_t*>(batch),
                                  reinterpret_cast<std::uint8_t*>(optfield)};
  const StaticTransfer good{{kKeyFields, kKeySizes}, destinations};
  const StaticTransfer bad{{kBadFields, kBadSizes}, {destinations, 1}};

  // The good list stands before the bad one, so unpacking list by list would already have put
  // "000042" into batch.
  const StaticTransfer failing[] = {good, bad};
  EXPECT_NE(StaticBlkGetAll(pair, failing), 0);
  EXPECT_EQ(std::string(batch, 6), std::string(6, '\0'));  // nothing unpacked

  EXPECT_EQ(StaticBlkGetAll(pair, {&good, 1}), 0);
  EXPECT_EQ(std::string(batch, 6), "000042");
  EXPECT_EQ(std::string(optfield, 12), "COLOR       ");

  std::uint8_t image[40] = {};
  // The offsets run against the field order: the batch ID goes to bytes 30 to 35 and the optional
  // field to 0 to 11, so packing the fields one after another would fail.
  const std::uint16_t offsets[] = {30, 0};
  EXPECT_EQ(StaticFieldPtrsInit(pair, {kKeyFields, kKeySizes}, offsets, image), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image) + 30, 6), "000042");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 12), "COLOR       ");
}

}  // namespace
}  // namespace qm::framework::testing
