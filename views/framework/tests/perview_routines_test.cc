// The per-view steps of reading, inserting and initialisation, chosen by roto
// ID: the header test view under the roto IDs of the subview-reset and
// insert-with-children forms (first_generation_views/), and the routines a
// view's own code calls, run on views opened in this process.
#include "perview/perview_routines.h"

#include <cstring>
#include <string>
#include <vector>

#include "compose_views/compose_views.h"
#include "first_generation_views/first_generation_views.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "loaded_libraries.h"
#include "support_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

namespace fg = firstgenviews;
namespace cv = composeviews;

class PerViewRoutinesTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* roto_id : {cv::kBatchRotoId, cv::kLineRotoId, fg::kTemplateHeaderRotoId}) {
      QmRequest r{};
      r.operation = QM_OP_CREATE;
      r.word3 = sid();
      r.word4 = link_;
      ASSERT_EQ(host::runtime::Run({LoadLibrary(roto_id), 0}, &r), 0) << roto_id;
    }
  }

  void TearDown() override {
    SupportTest::TearDown();  // closes every view the test opened
    loaded_.ReleaseAll();
  }

  host::runtime::LibraryHandle LoadLibrary(const std::string& roto_id) {
    return loaded_.Load(roto_id, sid());
  }
  QmViewHandle OpenOf(const std::string& roto_id) {
    const host::runtime::LibraryHandle library = LoadLibrary(roto_id);
    host::runtime::InstanceHandle instance = 0;
    EXPECT_EQ(host::runtime::Open(library, sid(), link_, &instance), 0) << roto_id;
    open_.push_back({library, instance});
    return open_.back();
  }

  // A header record inserted through a view of its own.
  void InsertHeader(const std::string& id) {
    const QmViewHandle h = OpenOf(fg::kTemplateHeaderRotoId);
    ASSERT_EQ(PutText(h, fg::header::kHeaderId, id), 0);
    ASSERT_EQ(Do(h, QM_OP_INSERT), 0);
  }
  // The header composed with its details, one pair per slot.
  Status Compose(QmViewHandle header, const std::vector<QmViewHandle>& details) {
    EXPECT_EQ(host::runtime::SetComposeHandleCount(header, static_cast<std::int32_t>(details.size())), 0);
    QmRequest r{};
    r.operation = QM_OP_COMPOSE;
    r.ptr[0] = const_cast<QmViewHandle*>(details.data());
    return Send(header, r);
  }
  // A pending record in a revisioned detail view: its revision-dirty word.
  std::int16_t AddPending(QmViewHandle detail, const std::string& optfield) {
    PutRecord(detail, optfield, "pending");
    EXPECT_EQ(Do(detail, QM_OP_INSERT), 0);
    return Get16(detail, kFieldRevisionDirty);
  }

  LoadedLibraries loaded_;
};

// Init, Read and Fetch of the header against the pending changes of the
// details composed in slots 0 and 1.
TEST_F(PerViewRoutinesTest, HeaderStepsCancelTheDetailsByRotoId) {
  enum Step { kInit, kRead, kFetch };
  struct Case {
    const char* roto_id;
    bool cancels[3];  // by Step
  } const cases[] = {
      {fg::kTemplateHeaderRotoId, {false, false, false}},
      {"QM0018", {true, true, true}},
      {"QM0023", {true, false, false}},  // the history form resets at Init only
  };
  InsertHeader("H00001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    const QmViewHandle header = OpenOf(c.roto_id);
    const QmViewHandle d0 = OpenOf(fg::kDetailRotoId), d1 = OpenOf(fg::kDetailRotoId);
    ASSERT_EQ(Compose(header, {d0, d1, {0, 0}, {0, 0}}), 0);
    for (Step step : {kInit, kRead, kFetch}) {
      SCOPED_TRACE(step);
      const std::string optfield = c.roto_id + std::to_string(step);
      ASSERT_EQ(AddPending(d0, optfield), 1);
      ASSERT_EQ(AddPending(d1, optfield), 1);
      if (step == kInit) {
        ASSERT_EQ(Do(header, QM_OP_INIT), 0);
      } else if (step == kRead) {
        ASSERT_EQ(PutText(header, fg::header::kHeaderId, "H00001"), 0);
        ASSERT_EQ(Do(header, QM_OP_READ), 0);
      } else {
        QmRequest browse{};
        browse.operation = QM_OP_BROWSE;
        browse.ptr[0] = const_cast<char*>("");
        browse.word4 = 1;
        ASSERT_EQ(Send(header, browse), 0);
        ASSERT_EQ(Do(header, QM_OP_FETCH), 0);
      }
      const std::int16_t left = c.cancels[step] ? 0 : 1;
      EXPECT_EQ(Get16(d0, kFieldRevisionDirty), left);
      EXPECT_EQ(Get16(d1, kFieldRevisionDirty), left);
    }
  }
}

// A new header while a detail is composed in slot 1: refused with 1180 in
// the insert-with-children form; after a Read the details are posted first.
TEST_F(PerViewRoutinesTest, InsertWithComposedChildrenByRotoId) {
  struct Case {
    const char* roto_id;
    Status new_record;
    std::int16_t pending_after_insert;
  } const cases[] = {
      {fg::kTemplateHeaderRotoId, 0, 1},
      {"QM0011", kChildrenComposed, 0},
  };
  InsertHeader("H00001");
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    const QmViewHandle header = OpenOf(c.roto_id);
    const QmViewHandle detail = OpenOf(fg::kDetailRotoId);
    ASSERT_EQ(Compose(header, {{0, 0}, detail, {0, 0}, {0, 0}}), 0);

    const std::string fresh = "H0000" + std::to_string(++n);
    ASSERT_EQ(PutText(header, fg::header::kHeaderId, fresh), 0);
    EXPECT_EQ(Do(header, QM_OP_INSERT), c.new_record);
    EXPECT_EQ(!TakeMessages().empty(), c.new_record != 0);  // the host error

    ASSERT_EQ(AddPending(detail, c.roto_id), 1);
    ASSERT_EQ(PutText(header, fg::header::kHeaderId, "H00001"), 0);
    ASSERT_EQ(Do(header, QM_OP_READ), 0);
    ASSERT_EQ(PutText(header, fg::header::kHeaderId, "H0000" + std::to_string(++n)), 0);
    EXPECT_EQ(Do(header, QM_OP_INSERT), 0);
    EXPECT_EQ(Get16(detail, kFieldRevisionDirty), c.pending_after_insert);
    // The record inserted counts as new again.
    ASSERT_EQ(PutText(header, fg::header::kHeaderId, "H0000" + std::to_string(++n)), 0);
    EXPECT_EQ(Do(header, QM_OP_INSERT), c.new_record);
    TakeMessages();
  }
}

// A partner whose key leaves the view no segment of its own (a parent) or
// none of the child's own (a child): the template's parent link refuses it
// with message 32715, the forms with their own check with 32723.
TEST_F(PerViewRoutinesTest, ComposeChecksThePartnersKeyByRotoId) {
  const QmViewHandle none{0, 0};
  struct Case {
    const char* roto_id;
    int slot;             // the partner's slot (of four in the header view)
    const char* partner;  // its key 0 has 4 (QT0403, QT0413) or 1 (QT0101) segments
    Status status;
    std::vector<std::int32_t> messages;
  } const cases[] = {
      {cv::kLineRotoId, 0, tv::kRotoId, 102, {32715}},
      {"QM0024", 0, tv::kRotoId, 102, {32723}},
      {fg::kTemplateHeaderRotoId, 1, cv::kBatchRotoId, 0, {}},
      {"QM0009", 1, cv::kBatchRotoId, 102, {32723}},
      {"QM0009", 1, fg::kDetailRotoId, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.roto_id) + " " + c.partner);
    const QmViewHandle view = OpenOf(c.roto_id);
    const QmViewHandle partner = OpenOf(c.partner);
    std::vector<QmViewHandle> pairs(c.slot == 0 ? 1 : fg::kHeaderSlots, none);
    pairs[c.slot] = partner;
    TakeMessages();
    EXPECT_EQ(Compose(view, pairs), c.status);
    EXPECT_EQ(TakeMessages(), c.messages);
  }
}

// The slots an open form keeps: the header view's four composed slots as
// the template, one in the single-slot form, none in the no-slot form; a
// slot not kept neither composes nor opens.
TEST_F(PerViewRoutinesTest, OpenFormsKeepTheirSlots) {
  static const LibraryConstants kSingle = fg::WithRoto(fg::kHeaderLibrary.constants, "QM0065");
  static const LibraryConstants kNone = fg::WithRoto(fg::kHeaderLibrary.constants, "QM0053");
  static const ViewLibrary kSingleSlot{fg::kHeaderLibrary.definition, kSingle,
                                       fg::kHeaderLibrary.hooks, false, 1};
  static const ViewLibrary kNoSlots{fg::kHeaderLibrary.definition, kNone,
                                    fg::kHeaderLibrary.hooks, false, 1};
  struct Case {
    const ViewLibrary* library;
    std::int16_t composed;  // ComposeInfo's count
    Status slot2;           // opening slot 2 as a subview
  } const cases[] = {
      {&fg::kHeaderLibrary, fg::kHeaderSlots, 0},
      {&kSingleSlot, 1, vs::kSubviewLoad},
      {&kNoSlots, 0, vs::kSubviewLoad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library->constants.roto_id);
    char ids[7 * kSlotCount];
    std::int16_t count = -1;
    QmRequest info{};
    info.operation = QM_OP_COMPOSE_INFO;
    info.ptr[0] = ids;
    info.ptr[1] = &count;
    EXPECT_EQ(Dispatch(*c.library, &info), 0);
    EXPECT_EQ(count, c.composed);
    Instance& in = OpenHere(*c.library);
    EXPECT_EQ(SubviewEnsureOpen(in, 2), c.slot2);
    EXPECT_EQ(Own(in).slots[2].pair.instance != 0, c.slot2 == 0);
    EXPECT_EQ(standalone::SubviewEnsureOpen(in, 2), 0);
    EXPECT_EQ(standalone::SubviewPair(in, 2).instance != 0, c.slot2 == 0);
    TakeMessages();
  }
}

// The open forms without OpenHook: the test view's hook, which suppresses
// VALIFTIME, runs as the template and not under QM0021's open form.
TEST_F(PerViewRoutinesTest, OpenHookRunsOnlyInTheFormsThatHaveIt) {
  static const LibraryConstants kNoHook = fg::WithRoto(tv::kLibrary.constants, "QM0021");
  static const ViewLibrary kWithoutHook{tv::kLibrary.definition, kNoHook, tv::kLibrary.hooks,
                                        false, 1};
  struct Case {
    const ViewLibrary* library;
    bool suppressed;
  } const cases[] = {{&tv::kLibrary, true}, {&kWithoutHook, false}};
  for (const Case& c : cases) {
    const Instance& in = OpenHere(*c.library);
    EXPECT_EQ((Own(in).attributes[tv::kValIfTime] & kAttrSuppressed) != 0, c.suppressed)
        << c.library->constants.roto_id;
  }
}

// SubviewKeyRead of a view with stand-alone slots (the line view as QM0092,
// whose slot 2 is a batch view).
TEST_F(PerViewRoutinesTest, SubviewKeyReadReadsSlotTwoByCode) {
  const QmViewHandle batch = OpenOf(cv::kBatchRotoId);
  ASSERT_EQ(PutText(batch, cv::batch::kBatchId, "B00001"), 0);
  ASSERT_EQ(PutText(batch, cv::batch::kDesc, "FIRST"), 0);
  ASSERT_EQ(Do(batch, QM_OP_INSERT), 0);
  static const LibraryConstants kConstants = fg::WithRoto(cv::kLineLibrary.constants, "QM0092");
  static const ViewLibrary kLibrary{cv::kLineLibrary.definition, kConstants,
                                    cv::kLineLibrary.hooks, false, 1};
  Instance& in = OpenHere(kLibrary);

  QmViewHandle pair{0, 0};
  Own(in).mode = 6;  // no checks: nothing is opened or read
  EXPECT_EQ(standalone::SubviewKeyRead(in, "B00001", &pair), 0);
  EXPECT_EQ(pair.instance, 0u);
  Own(in).mode = 0;
  EXPECT_EQ(standalone::SubviewKeyRead(in, "B00001", &pair), 0);
  ASSERT_NE(pair.instance, 0u);
  EXPECT_EQ(GetText(pair, cv::batch::kDesc, 30), "FIRST");
  QmViewHandle again{0, 0};
  EXPECT_NE(standalone::SubviewKeyRead(in, "B00009", &again), 0);
  EXPECT_EQ(again.instance, pair.instance);  // the same slot's view
}

// Pseudo field 999999999 of a view without a stored record yields no bytes,
// even where the table holds bytes beyond the definition.
TEST_F(PerViewRoutinesTest, RecordTailOfAViewWithoutStoredBlock) {
  host::db::TableDef longer = TableDefOf(tv::kLibrary.definition);
  longer.fields.push_back({"EXTRA", 129, 10, host::core::FieldType::kText, 0});
  longer.record_length = 139;
  ASSERT_EQ(db_->DropTable(tv::kTable), 0);
  ASSERT_EQ(db_->CreateTable(longer), 0);
  static const LibraryConstants kConstants = fg::WithRoto(tv::kLibrary.constants, "QM0091");
  static const ViewLibrary kWithout{tv::kLibrary.definition, kConstants, tv::kLibrary.hooks,
                                    false, 1};
  struct Case {
    const ViewLibrary* library;
    const char* tail;
  } const cases[] = {{&tv::kLibrary, "0123456789"}, {&kWithout, "xxxxxxxxxx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library->constants.roto_id);
    Instance& in = OpenHere(*c.library);
    ASSERT_EQ(PutField(in, kFieldRecordTail, "0123456789", 10, false), 0);
    char tail[10];
    std::memset(tail, 'x', sizeof tail);
    EXPECT_EQ(GetField(in, kFieldRecordTail, tail, 10), 0);
    EXPECT_EQ(std::string(tail, 10), c.tail);
  }
}

}  // namespace
}  // namespace qm::framework::testing
