// The per-view record initialisation forms, LastKeySegInit's values and the
// small validators: on the line-numbering test library (QM0062 in the test
// registry) through the runtime, and on bare instances for what a view's
// own code sets (instance mode, the reversal run).
#include "perview/perview_init.h"

#include <cstring>
#include <vector>

#include "framework/hooks.h"
#include "framework/perview/perview_validators.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "host/core/decimal.h"
#include "perview_view/perview_view.h"
#include "support_fixture.h"
#include "test_view/test_view.h"
#include "test_view/test_view_hooks.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

namespace pvw = perviewview;
using host::core::FieldType;

class PerViewInitTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(host::runtime::Load(pvw::kRotoId, sid(), &numbered_), 0)
        << ::testing::PrintToString(trace_->Lines());
    QmRequest create{};
    create.operation = QM_OP_CREATE;
    create.word3 = sid();
    create.word4 = link_;
    ASSERT_EQ(host::runtime::Run({numbered_, 0}, &create), 0);
    view_ = OpenNumbered(kOpenNoRevisions);
    session_->errors().Clear();
  }
  void TearDown() override {
    for (QmViewHandle v : views_) host::runtime::Close(v);
    host::runtime::Release(numbered_);
    SupportTest::TearDown();
  }

  QmViewHandle OpenNumbered(std::int32_t flags) {
    host::runtime::OpenArgs args;
    args.flags = flags;
    host::runtime::InstanceHandle instance = 0;
    EXPECT_EQ(host::runtime::OpenEx(numbered_, sid(), link_, args, &instance), 0);
    return views_.emplace_back(QmViewHandle{numbered_, instance});
  }

  // RecordInitEx with the mode of index `which` (10, 6, 11, 2).
  Status InitEx(int which, QmViewHandle v) {
    QmRequest r{};
    r.operation = QM_OP_RECORD_INIT_EX;
    r.word2 = which;
    return Send(v, r);
  }
  Status InitEx(int which) { return InitEx(which, view_); }
  Status Order(int key) {
    QmRequest r{};
    r.operation = QM_OP_ORDER;
    r.word3 = key;
    return Send(view_, r);
  }
  std::int32_t CalcCalls() {
    std::int32_t word = 0;
    EXPECT_EQ(Get(view_, kFieldInstanceWord, &word, sizeof word), 0);
    return word;
  }

  host::runtime::LibraryHandle numbered_ = 0;
  QmViewHandle view_{0, 0};  // opened without revisions
  std::vector<QmViewHandle> views_;
};

TEST_F(PerViewInitTest, NumberingModesInKeyOrder0AndOthers) {
  const std::int32_t calls = CalcCalls();
  // Low bits 3 in key order 0: a new number, 1 in the field's type.
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000400"), 0);
  ASSERT_EQ(InitEx(2), 0);  // mode 11
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "00000001");
  EXPECT_EQ(GetText(view_, pvw::kCode, 12), "DEFAULT");  // RecordInitHook ran
  // Low bits 2: the number is kept across the blanking.
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000400"), 0);
  ASSERT_EQ(PutText(view_, pvw::kBatchId, "B1"), 0);
  ASSERT_EQ(InitEx(0), 0);  // mode 10
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "00000400");
  EXPECT_EQ(GetText(view_, pvw::kBatchId, 6), "");
  // Init (mode 1) neither keeps nor numbers.
  ASSERT_EQ(Do(view_, QM_OP_INIT), 0);
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "");
  // In key order 1 the field stays blank.
  ASSERT_EQ(Order(1), 0);
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000400"), 0);
  ASSERT_EQ(InitEx(2), 0);
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "");
  // This form never runs CalcFieldsHook while initialising.
  EXPECT_EQ(CalcCalls(), calls);
}

TEST_F(PerViewInitTest, Mode6KeepsTheNumberAndInsertsAtOnce) {
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000600"), 0);
  ASSERT_EQ(InitEx(1), 0);  // mode 6
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "00000600");

  // The record is in the table: a Read by its key finds it.
  ASSERT_EQ(Do(view_, QM_OP_INIT), 0);
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000600"), 0);
  const std::int32_t calls = CalcCalls();
  ASSERT_EQ(Do(view_, QM_OP_READ), 0);
  EXPECT_EQ(GetText(view_, pvw::kReason, 60), "DEFAULT");
  EXPECT_EQ(CalcCalls(), calls + 1);  // Read keeps the template's CalcFieldsHook

  // A second mode-6 initialisation of the same number collides with it.
  ASSERT_EQ(PutText(view_, pvw::kLineNo, "00000600"), 0);
  EXPECT_TRUE(IsError(InitEx(1)));
}

TEST_F(PerViewInitTest, WithRevisionsTheNextNumberFollowsPendingLines) {
  const QmViewHandle revised = OpenNumbered(0);
  ASSERT_EQ(PutText(revised, pvw::kLineNo, "00000600"), 0);
  ASSERT_EQ(InitEx(1, revised), 0);  // mode 6: line 600 inserted, pending
  ASSERT_EQ(InitEx(2, revised), 0);  // mode 11: after the last line of the prefix
  EXPECT_EQ(GetText(revised, pvw::kLineNo, 8), "00000601");
  // Without revisions the pending line is not seen: the number starts at 1.
  ASSERT_EQ(InitEx(2), 0);
  EXPECT_EQ(GetText(view_, pvw::kLineNo, 8), "00000001");
}

TEST_F(PerViewInitTest, BlankReasonIsRefusedWithItsMessage) {
  EXPECT_TRUE(IsError(PutText(view_, pvw::kReason, "", true)));
  EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{38202});
  EXPECT_EQ(GetText(view_, pvw::kReason, 60), "DEFAULT");  // the refused value is not kept
  EXPECT_EQ(PutText(view_, pvw::kReason, "Duplicate entry", true), 0);
}

TEST(PerViewFieldSetNumberTest, ValueOneInEachType) {
  struct Case {
    FieldRecord field;
    std::int64_t value;
    bool stored;
    std::vector<std::uint8_t> bytes;  // expected bytes when stored
  };
  auto text = [](const char* s) { return std::vector<std::uint8_t>(s, s + std::strlen(s)); };
  const std::int16_t one16 = 1;
  const std::int32_t one32 = 1;
  const double one_real = 1.0;
  auto raw = [](const auto& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    return std::vector<std::uint8_t>(p, p + sizeof v);
  };
  const Case cases[] = {
      {{"T", 0, 8, FieldType::kText, 0}, 1, true, text("00000001")},
      {{"T", 0, 6, FieldType::kText, 0}, 200, true, text("000200")},
      {{"T", 0, 2, FieldType::kText, 0}, 200, false, {}},
      {{"B", 0, 1, FieldType::kBytes, 0}, 1, true, {1}},
      {{"B", 0, 4, FieldType::kBytes, 0}, 1, true, text("0001")},
      {{"R", 0, 8, FieldType::kReal, 0}, 1, true, raw(one_real)},
      {{"S", 0, 2, FieldType::kInt16, 0}, 1, true, raw(one16)},
      {{"L", 0, 4, FieldType::kInt32, 0}, 1, true, raw(one32)},
      {{"D", 0, 5, FieldType::kDate, 0}, 1, false, {}},
      {{"W", 0, 2, FieldType::kBool, 0}, 1, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> field(c.field.size, 0xEE);
    const std::vector<std::uint8_t> before = field;
    EXPECT_EQ(FieldSetNumber(c.field, c.value, field.data()), c.stored)
        << static_cast<int>(c.field.type) << " " << c.field.size;
    EXPECT_EQ(field, c.stored ? c.bytes : before)
        << static_cast<int>(c.field.type) << " " << c.field.size;
  }
  // A 4-byte packed decimal with two decimals holds 1.00.
  std::uint8_t packed[4];
  ASSERT_TRUE(FieldSetNumber({"P", 0, 4, FieldType::kDecimal, 2}, 1, packed));
  host::core::Int128 unscaled = 0;
  ASSERT_EQ(host::core::PackedReadUnscaled(packed, 4, &unscaled), 0);
  EXPECT_TRUE(unscaled == 100);
}

// The open forms by roto ID, on the test view opened under other roto IDs.
TEST_F(SupportTest, OpenFormsSetParentLinkAndRevisions) {
  struct Case {
    const char* roto_id;
    int segments, length;  // of the parent link
    bool revisions;
  };
  // The test view's key 0: BATCHID (6), ENTRYNO (5), DETAILNO (10), OPTFIELD (12).
  const Case cases[] = {
      {"QT0403", 3, 21, true},  // template: all segments but the last
      {"QM0021", 2, 11, true},  // short link: all but the last two
      {"QM0022", 0, 0, true},   // all but the last four
      {"QM0054", 0, 0, true},   // first generation: no parent link
      {"QM0056", 0, 0, false},  // never revisions
  };
  for (const Case& c : cases) {
    LibraryConstants constants = tv::kLibrary.constants;
    constants.roto_id = c.roto_id;
    const ViewLibrary library{tv::kLibrary.definition, constants, tv::kLibrary.hooks, true, 1};
    Instance& in = OpenHere(library);
    EXPECT_EQ(Own(in).parent_link_segments, c.segments) << c.roto_id;
    EXPECT_EQ(Own(in).parent_link_length, c.length) << c.roto_id;
    EXPECT_EQ(Own(in).revisions_on, c.revisions) << c.roto_id;
    EXPECT_TRUE(CloseHere(in)) << c.roto_id;
  }
}

// A presentation hook as the optional-field views have one: a mask for
// VALUE, every other field the definition's presentation.
const Presentation* MaskedValue(Instance& in, std::int32_t field) {
  return field == tv::kValue ? TextLengthMask(10) : in.def().fields[field].presentation;
}

// Initialisation gives a list field its list's first value (TYPE: 1, its
// blank 0) and a field without a list its blank (LENGTH), whether the view
// has no presentation hook, one asked for every field, or one that keeps
// the definition's lists; the second init runs on what the first listed.
TEST_F(SupportTest, RecordInitGivesListFieldsTheirFirstValue) {
  static const Hooks kAsked = [] {
    Hooks h = tv::TestViewHooks();
    h.presentation = MaskedValue;
    return h;
  }();
  static const Hooks kFixed = [] {
    Hooks h = kAsked;
    h.presentation_lists_fixed = true;
    return h;
  }();
  static const ViewLibrary kAskedLibrary{tv::kLibrary.definition, tv::kLibrary.constants, kAsked};
  static const ViewLibrary kFixedLibrary{tv::kLibrary.definition, tv::kLibrary.constants, kFixed};
  struct Case {
    const char* name;
    const ViewLibrary* library;
  } const cases[] = {
      {"no hook", &tv::kLibrary}, {"asked", &kAskedLibrary}, {"lists fixed", &kFixedLibrary}};
  const auto field16 = [](Instance& in, std::int32_t f) {
    std::int16_t v = -1;
    std::memcpy(&v, in.FieldPtr(f), sizeof v);
    return v;
  };
  for (const Case& c : cases) {
    Instance& in = OpenHere(*c.library);
    for (int round = 0; round < 2; ++round) {
      const std::int16_t type = 5, length = 7;
      std::memcpy(in.FieldPtr(tv::kType), &type, sizeof type);
      std::memcpy(in.FieldPtr(tv::kLength), &length, sizeof length);
      EXPECT_EQ(RecordInit(in, 1), 0) << c.name;
      EXPECT_EQ(field16(in, tv::kType), 1) << c.name << " round " << round;
      EXPECT_EQ(field16(in, tv::kLength), 0) << c.name << " round " << round;
    }
    EXPECT_TRUE(CloseHere(in)) << c.name;
  }
}

TEST_F(SupportTest, BlankCodeAndReasonValidators) {
  Instance& in = Bare(*session_);
  std::uint8_t blank[60];
  std::memset(blank, ' ', sizeof blank);
  std::uint8_t code[12];
  std::memcpy(code, "CHK01       ", 12);

  EXPECT_EQ(ValidCodeNotBlank(in, 1, blank), 0);
  EXPECT_EQ(ValidCodeNotBlank(in, 1, code), 1);
  EXPECT_TRUE(session_->errors().messages().empty());

  EXPECT_EQ(ValidCodeNotBlankPosted(in, 1, code), 1);
  EXPECT_EQ(ValidCodeNotBlankPosted(in, 1, blank), 0);
  ASSERT_EQ(session_->errors().messages().size(), 1u);
  EXPECT_EQ(session_->errors().messages()[0].number, 37315);
  EXPECT_EQ(session_->errors().messages()[0].text, "The code cannot be blank.");
  session_->errors().Clear();
  for (std::int16_t mode : {3, 6}) {  // the view's own filling: every value passes
    Own(in).mode = mode;
    EXPECT_EQ(ValidCodeNotBlankPosted(in, 1, blank), 1) << mode;
  }
  EXPECT_TRUE(session_->errors().messages().empty());

  {
    ReversalRun run(in);
    EXPECT_EQ(ValidReason(in, 1, blank), 1);
  }
  EXPECT_EQ(ValidReason(in, 1, blank), 0);
  ASSERT_EQ(session_->errors().messages().size(), 1u);
  EXPECT_EQ(session_->errors().messages()[0].number, 38202);
}

}  // namespace
}  // namespace qm::framework::testing
