// The dispatcher through the runtime: operation codes, constants, listener
// notifications, status merging and identifyEntry.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/instance.h"
#include "framework/view_library.h"
#include "listener_recorder.h"
#include "view_fixture.h"

namespace qm::framework::testing {
namespace {

class DispatchTest : public ViewTest {};

TEST_F(DispatchTest, UnknownOperationsAnswer103WithTheirCode) {
  const QmViewHandle v = OpenView();
  // Unknown codes inside the indexed ranges (0 to 63, -10000 to -10255),
  // at their ends and just past them.
  for (std::int32_t code : {36, 63, 64, -1, -9999, -10005, -10054, -10199, -10255, -10256}) {
    QmRequest r{};
    r.operation = code;
    EXPECT_EQ(Send(v, r), 103) << code;
    ASSERT_EQ(session_->errors().messages().size(), 1u) << code;
    EXPECT_EQ(session_->errors().messages()[0].number, 32710);
    EXPECT_EQ(session_->errors().messages()[0].text,
              "Batch Detail Optional Fields: Operation " + std::to_string(code) +
                  " is not supported.");
    session_->errors().Clear();
  }
}

TEST_F(DispatchTest, CapabilitiesWithoutInstanceAndPermissionsAnswer31) {
  std::int32_t mask = 0;
  QmRequest r{};
  r.operation = QM_OP_CAPABILITIES;
  r.ptr[0] = &mask;
  EXPECT_EQ(Send({library_, 0}, r), 0);
  EXPECT_EQ(mask, 31);
  mask = 0;
  r.operation = QM_OP_PERMISSIONS;
  EXPECT_EQ(Send(OpenView(), r), 0);
  EXPECT_EQ(mask, 31);
}

TEST_F(DispatchTest, ChangedPutRaisesExactlyOneValueEvent) {
  const QmViewHandle v = OpenView();
  Recorder& listener = Listen(v);
  EXPECT_EQ(PutText(v, tv::kValue, "RED"), 0);
  EXPECT_EQ(listener.events, (std::vector<Event>{{0, tv::kValue, 60}}));
  listener.events.clear();
  EXPECT_EQ(PutText(v, tv::kValue, "RED"), 0);  // unchanged: no event
  EXPECT_TRUE(listener.events.empty());
  ASSERT_EQ(Send(v, listener.Notify(1)), 0);
  EXPECT_EQ(PutText(v, tv::kValue, "BLUE"), 0);  // removed: not called
  EXPECT_TRUE(listener.events.empty());
}

// A listener of records alone gets no field events, but still the
// record's own events; beside an ordinary listener the ordinary one still
// gets every field event.
TEST_F(DispatchTest, ListenerOfRecordsOnlyGetsNoFieldEvents) {
  const QmViewHandle v = OpenView();
  Recorder quiet;
  ASSERT_EQ(Send(v, quiet.Notify(static_cast<std::int32_t>(kNotifyRecordsOnly))), 0);
  PutRecord(v, "COLOR", "RED");
  EXPECT_EQ(Do(v, QM_OP_INSERT), 0);
  for (const Event& e : quiet.events) EXPECT_GT(e.event, kEventFieldAttributes) << e.event;
  EXPECT_NE(std::find(quiet.events.begin(), quiet.events.end(), Event{32, QM_OP_INSERT, 0}),
            quiet.events.end());
  quiet.events.clear();
  Recorder& listener = Listen(v);
  EXPECT_EQ(PutText(v, tv::kValue, "BLUE"), 0);
  EXPECT_EQ(listener.events, (std::vector<Event>{{0, tv::kValue, 60}}));
  ASSERT_EQ(Send(v, quiet.Notify(1)), 0);
}

TEST_F(DispatchTest, PutFromInsideAHookRaisesNoEvent) {
  const QmViewHandle v = OpenView();
  ASSERT_EQ(PutText(v, tv::kVDesc, "NEST"), 0);
  Recorder& listener = Listen(v);
  // The verify hook puts VDESC on its own instance through a nested request.
  EXPECT_EQ(Do(v, QM_OP_VERIFY), 0);
  EXPECT_EQ(GetText(v, tv::kVDesc, 60), "NESTED");
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(DispatchTest, ListenerErrorTurnsInsertIntoErrorAndUndoesIt) {
  const QmViewHandle v = OpenView();
  PutRecord(v, "COLOR", "RED");
  Recorder& listener = Listen(v);
  listener.fail_event = 32;  // record inserted
  listener.answer = 1000;
  EXPECT_EQ(Do(v, QM_OP_INSERT), 1000);
  // The insert reported failure, so it left no row behind.
  ASSERT_EQ(Send(v, listener.Notify(1)), 0);
  EXPECT_EQ(Do(v, QM_OP_READ), 1020);
}

// The handler's status merged with a listener's: an error replaces a
// warning, a warning never replaces an error.
TEST_F(DispatchTest, HandlerAndListenerStatusesMerge) {
  struct Case {
    const char* put;  // VDESC: the field-changed hook answers this status
    std::int16_t listener;
    Status expected;
  } const cases[] = {
      {"STATUS -20", 1000, 1000},
      {"STATUS 1143", -5, 1143},
      {"STATUS -20", 0, -20},
      {"STATUS 10", -5, -5},
  };
  for (const Case& c : cases) {
    const QmViewHandle v = OpenView();
    Recorder& listener = Listen(v);
    listener.fail_event = -1;
    listener.answer = c.listener;
    EXPECT_EQ(PutText(v, tv::kVDesc, c.put), c.expected) << c.put << " / " << c.listener;
    EXPECT_FALSE(listener.events.empty()) << c.put;
  }
}

TEST_F(DispatchTest, IdentifyAnswersBySelector) {
  char buffer[16] = {};
  std::uint8_t date[5] = {};
  struct Case {
    std::int32_t selector, size;
    Status expected;
  } const cases[] = {{6, 8, 0}, {6, 7, 1081}, {3, 16, 103}, {1, 3, 0}};
  for (const Case& c : cases) {
    QmIdentify b{c.selector, sid(), c.size, buffer, date};
    EXPECT_EQ(host::runtime::Identify(library_, &b), c.expected) << c.selector << "/" << c.size;
  }
  EXPECT_EQ(std::string(buffer, 3), "56A");
  host::core::Date d;
  ASSERT_EQ(host::core::DateRead(date, &d), 0);
  EXPECT_EQ(d.ymd, 20081023);
  QmIdentify names{6, sid(), 8, buffer, nullptr};
  ASSERT_EQ(host::runtime::Identify(library_, &names), 0);
  EXPECT_EQ(std::string(buffer, 8), "QMFWTDO ");
}

TEST_F(DispatchTest, ForgedInstanceIsRefusedByTheLibrary) {
  QmRequest r{};
  r.operation = QM_OP_GET;
  r.instance = 0x7fff1234;
  EXPECT_EQ(Dispatch(tv::kLibrary, &r), 30040);
  EXPECT_EQ(Dispatch(tv::kLibrary, nullptr), 1000);
}

}  // namespace
}  // namespace qm::framework::testing
