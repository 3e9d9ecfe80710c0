/*
 * Checks the two meters by running them as a caller would. RunSteps drives a whole run through the
 * Meter interface. The scripted meter is then judged by the calls it recorded, the console meter
 * by the exact bytes it wrote to a string stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/meter/console_meter.h"
#include "host/meter/scripted_meter.h"

namespace host::meter {
namespace {

using Kind = MeterEvent::Kind;

// A run as the views make one: open, then per step a text and a position,
// each refreshed; it stops at the first cancel and closes whatever happens.
// Answers the number of steps done.
int RunSteps(Meter& meter, int steps) {
  // -1 tells a refused run from one cancelled during its first step, which answers 0.
  if (!meter.Open("Posting", 1, 0)) return -1;
  int done = 0;
  for (; done < steps; ++done) {
    meter.SetText("Bank\nTD" + std::to_string(done));
    if (meter.Refresh() == 1) break;
    // Integer division: with 3 steps the positions are 33, 66 and 100, so the last step ends at
    // 100.
    meter.SetPosition((done + 1) * 100 / steps);
    // Leaves before `done` is raised, so a step cancelled at its second refresh is not counted.
    if (meter.Refresh() == 1) break;
  }
  meter.Close();
  return done;
}

TEST(ScriptedMeterTest, CancelsFromTheNthRefreshOn) {
  struct Case {
    int cancel_on_refresh;
    int steps_done;
  };
  // Each step refreshes twice. A cancel on refresh 4 hits the second refresh of step 2, which
  // leaves 1 step done; 0 means no cancel, so all 3 are done.
  const Case cases[] = {{0, 3}, {1, 0}, {4, 1}, {6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancel_on_refresh);
    auto script = std::make_shared<MeterScript>();
    script->cancel_on_refresh = c.cancel_on_refresh;
    auto meter = ScriptedMeterFactory(script)();
    EXPECT_EQ(RunSteps(*meter, 3), c.steps_done);
    if (c.cancel_on_refresh > 0) {
      EXPECT_EQ(script->refreshes, c.cancel_on_refresh);
      EXPECT_EQ(meter->Refresh(), 1);  // the cancel stays asked
    }
  }
}

TEST(ScriptedMeterTest, RecordsTheRunInOrder) {
  auto script = std::make_shared<MeterScript>();
  ScriptedMeter meter(script);
  RunSteps(meter, 2);
  const std::vector<MeterEvent> expected = {
      {Kind::kOpen, "Posting", 0, 1, 0}, {Kind::kText, "Bank\nTD0"}, {Kind::kPosition, {}, 50},
      {Kind::kText, "Bank\nTD1"},        {Kind::kPosition, {}, 100}, {Kind::kClose},
  };
  EXPECT_EQ(script->events, expected);
  EXPECT_EQ(script->refreshes, 4);
}

TEST(ScriptedMeterTest, RefusedOpenStopsTheRun) {
  auto script = std::make_shared<MeterScript>();
  script->refuse_open = true;
  ScriptedMeter meter(script);
  EXPECT_EQ(RunSteps(meter, 3), -1);
  ASSERT_EQ(script->events.size(), 1u);
  EXPECT_EQ(script->events[0].kind, Kind::kOpen);
}

TEST(ConsoleMeterTest, DrawsTheBarInPlaceAndEndsTheLine) {
  std::ostringstream out;
  {
    ConsoleMeter meter(out, {});
    ASSERT_TRUE(meter.Open("Posting   ", 0, 0));
    // The escape and bell bytes have to come out as blanks, or the terminal would act on them.
    meter.SetText("Bank   \nTD1\x1b]0;x\x07");
    meter.SetPosition(50);
    EXPECT_EQ(meter.Refresh(), 0);
    EXPECT_EQ(meter.Refresh(), 0);  // unchanged: not drawn again
    // Past the range, so it is clamped and drawn as 100%.
    meter.SetPosition(250);
    meter.SetText("Caf\xe9");
    meter.Refresh();
  }  // destroyed while open: the line is ended
  EXPECT_EQ(out.str(),
            "\rPosting [....................]   0%\x1b[K"
            "\rPosting [##########..........]  50%  Bank - TD1 ]0;x \x1b[K"
            "\rPosting [####################] 100%  Caf\xc3\xa9\x1b[K\n");
}

TEST(ConsoleMeterTest, CutsTheLineToTheTerminal) {
  std::ostringstream out;
  // Of 12 columns one stays free, so 11 bytes are drawn: "Posting [" and two cells.
  ConsoleMeter meter(out, {.draw = true, .columns = 12});
  meter.Open("Posting", 0, 0);
  EXPECT_EQ(out.str(), "\rPosting [..\x1b[K");
}

TEST(ConsoleMeterTest, SilentOffATerminalAndCancelsOnlyCancellableRuns) {
  for (bool draw : {false, true}) {
    for (std::uint16_t flag1 : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "draw " << draw << " flag1 " << flag1);
      std::ostringstream out;
      // The callback always asks for a cancel, so the answer of Refresh depends on flag1 while the
      // meter is open.
      ConsoleMeter meter(out, {.draw = draw, .cancel_requested = [] { return true; }});
      ASSERT_TRUE(meter.Open("Matching", flag1, 0));
      EXPECT_EQ(meter.Refresh(), flag1);
      meter.Close();
      EXPECT_EQ(out.str().empty(), !draw);
      EXPECT_EQ(meter.Refresh(), 0);  // closed
    }
  }
}

}  // namespace
}  // namespace host::meter
