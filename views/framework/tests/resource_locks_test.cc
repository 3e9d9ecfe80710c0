// Named resource locks: the names handed to the host, the marker patterns
// between two sessions, and the options counter wait.
#include "framework/resource_locks.h"

#include <functional>
#include <string>

#include "support_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

using namespace std::string_literals;

TEST(ResourceNameTest, CompanyIdAndCallerNameMakeAtMostTwentyCharacters) {
  struct Case {
    std::string company, name, expected;
  } const cases[] = {
      {"SAMLTD", "QMPOST", "SAMLTDQMPOST"},                             // 6: ends after the name
      {"SAMLTD", "QMPLINBTCHGEN ", "SAMLTDQMPLINBTCHGEN "},             // 14: fills the 20
      {"SAMLTD", "CHEQUEFORMS-0001-XYZ", "SAMLTDCHEQUEFORMS-00"},       // 20: first 14 count
      {"SAM", "QMPOST", "SAM   QMPOST"},                                // company ID blank-padded
      {"SAMLTD", "BANK01\0ZZ"s, "SAMLTDBANK01"},                        // text ends at a zero byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResourceName(c.company, c.name), c.expected) << c.name;
  EXPECT_EQ(OptionsCounterName("SAMLTD"), "SAMLTDQM_OPTIONS\0\0\0\0"s);
}

class ResourceLockTest : public SupportTest {
 protected:
  // The trace lines written since the last call.
  std::vector<std::string> TakeTrace() {
    std::vector<std::string> lines = trace_->Lines();
    trace_->Clear();
    return lines;
  }
};

TEST_F(ResourceLockTest, HeldMarkerIsRefusedToAnotherSessionAndTracedEitherWay) {
  Instance& a = Bare(NewSession());
  Instance& b = Bare(NewSession());
  ASSERT_EQ(MarkerTake(a, kMarkerReversal), 0);
  const std::vector<std::string> taken = {"Locking Resource: ", "SAMLTDQMREVBTCHGEN  "};
  EXPECT_EQ(TakeTrace(), taken);

  EXPECT_EQ(ResourceLock(b, kMarkerReversal.name), host::status::kLockBusy);
  EXPECT_EQ(TakeTrace(), taken);
  EXPECT_EQ(MarkerTest(b, kMarkerReversal), 9006);
  EXPECT_EQ(TakeTrace(), taken);  // refused: nothing to release

  ASSERT_EQ(ResourceUnlock(a, kMarkerReversal.name), 0);
  EXPECT_EQ(TakeTrace(),
            (std::vector<std::string>{"Unlocking Resource: ", "SAMLTDQMREVBTCHGEN  "}));
  EXPECT_EQ(MarkerTest(b, kMarkerReversal), 0);
}

// A lock refused because another session holds it is only a status: the
// routines post nothing, whichever way the lock is asked for, and the
// caller decides what to say. Only the options counter wait that gave up
// says so (no caller knows of its bound), naming the lock as it counts.
TEST_F(ResourceLockTest, ARefusalIsAStatusOnlyButAWaitGivenUpIsSaid) {
  host::services::Session& holder = NewSession();
  host::services::Session& asker = NewSession();
  Instance& a = Bare(holder);
  Instance& b = Bare(asker);
  OptionsWait brief;
  brief.lock.pause = std::chrono::milliseconds(1);
  brief.lock.limit = std::chrono::milliseconds(5);
  struct Case {
    const char* what;
    std::string held;  // as the holder asks for it
    std::function<Status(Instance&)> ask;
    Status refused;
    std::string text;  // the one error posted; empty: none
  } const cases[] = {
      {"lock", "CHQMAIN", [](Instance& in) { return ResourceLock(in, "CHQMAIN"); },
       host::status::kLockBusy, ""},
      {"test", "QMPOST", [](Instance& in) { return ResourceTest(in, "QMPOST"); },
       host::status::kLockBusy, ""},
      {"marker", std::string(kMarkerMatchedLines.name),
       [](Instance& in) { return MarkerTest(in, kMarkerMatchedLines); }, 9005, ""},
      {"take marker", std::string(kMarkerAdjustments.name),
       [](Instance& in) { return MarkerTake(in, kMarkerAdjustments); }, 9007, ""},
      {"options counter", "",
       [&brief](Instance& in) { return OptionsCounterUpdate(in, [] { return Status{0}; }, brief); },
       host::status::kLockTimeout,
       "the resource lock \"QM_OPTIONS\" is held by another session; the wait for it was given "
       "up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.held.empty() ? OptionsCounterName("SAMLTD") : std::string();
    ASSERT_EQ(c.held.empty() ? holder.locks()->Lock(name) : ResourceLock(a, c.held), 0);
    asker.errors().Clear();
    EXPECT_EQ(c.ask(b), c.refused);
    const auto& posted = asker.errors().messages();
    if (c.text.empty()) {
      EXPECT_TRUE(posted.empty()) << posted.front().text;
    } else {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].text, c.text);
      EXPECT_EQ(posted[0].priority, host::services::kPriorityError);
    }

    ASSERT_EQ(c.held.empty() ? holder.locks()->Unlock(name) : ResourceUnlock(a, c.held), 0);
    asker.errors().Clear();
    EXPECT_EQ(c.ask(b), 0);
    EXPECT_TRUE(asker.errors().empty());
    if (c.what == std::string("lock")) ASSERT_EQ(ResourceUnlock(b, "CHQMAIN"), 0);
    if (c.what == std::string("take marker")) ASSERT_EQ(ResourceUnlock(b, kMarkerAdjustments.name), 0);
  }
}

TEST_F(ResourceLockTest, TestingReleasesSoTwoTestsInARowBothSucceed) {
  Instance& a = Bare(NewSession());
  Instance& b = Bare(NewSession());
  EXPECT_EQ(MarkerTest(a, kMarkerAdjustments), 0);
  EXPECT_EQ(MarkerTest(a, kMarkerAdjustments), 0);
  EXPECT_EQ(MarkerTake(b, kMarkerAdjustments), 0);  // nothing of a's tests is left held
  EXPECT_EQ(MarkerTest(a, kMarkerAdjustments), 9007);
}

TEST_F(ResourceLockTest, SessionWithoutLockFileCannotLock) {
  Instance& in = Bare(*session_);
  EXPECT_EQ(ResourceLock(in, "QMPOST"), host::status::kHostFailure);
  EXPECT_EQ(OptionsCounterUpdate(in, [] { return Status{0}; }), host::status::kHostFailure);
}

TEST_F(ResourceLockTest, OptionsCounterWaitGivesUpAfterItsBoundAndReleasesAfterAFailedUpdate) {
  auto script = std::make_shared<host::meter::MeterScript>();
  Instance& a = Bare(NewSession(script));
  host::services::Session& other = NewSession();
  const std::string name = OptionsCounterName("SAMLTD");
  ASSERT_EQ(other.locks()->Lock(name), 0);

  OptionsWait wait;
  wait.lock.pause = std::chrono::milliseconds(2);
  wait.lock.limit = std::chrono::milliseconds(40);
  wait.meter = true;
  int updates = 0;
  const auto update = [&updates] {
    ++updates;
    return Status{1000};
  };
  EXPECT_EQ(OptionsCounterUpdate(a, update, wait), host::status::kLockTimeout);
  EXPECT_EQ(updates, 0);
  using Kind = host::meter::MeterEvent::Kind;
  ASSERT_GE(script->events.size(), 3u);
  EXPECT_EQ(script->events.front().kind, Kind::kOpen);
  EXPECT_EQ(script->events.front().text, "Batch Numbering");
  EXPECT_EQ(script->events[1].text, "Waiting for another user to finish numbering a batch...");
  EXPECT_EQ(script->events.back().kind, Kind::kClose);
  EXPECT_GE(script->refreshes, 2);  // the text, then each refused try
  EXPECT_EQ(Own(a).support.meter, nullptr);

  ASSERT_EQ(other.locks()->Unlock(name), 0);
  EXPECT_EQ(OptionsCounterUpdate(a, update, wait), 1000);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(other.locks()->Lock(name), 0);  // released although the update failed
}

}  // namespace
}  // namespace qm::framework::testing
