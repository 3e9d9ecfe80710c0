// Progress meters and the message routines views call from their own code.
#include <cstring>
#include <string>

#include "framework/message_posting.h"
#include "framework/meters.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

using Kind = host::meter::MeterEvent::Kind;
using host::meter::MeterEvent;

// Drives the meter routines against a scripted meter and the posting routines against a session's
// error list. A test sets the script's switches, hands it to NewSession, calls the routines
// through a bare instance, and then compares the events the script recorded. The message tests
// read the posted texts and priorities back from the session, or the caller's buffer when the text
// is only formatted.
constexpr std::int32_t kCaption = 38308;  // "Batch Numbering"
constexpr std::int32_t kText = 38309;     // "Waiting for another user ..."
constexpr std::int32_t kNamed = 38235;    // "%s could not be opened."

class MeterTest : public SupportTest {
 protected:
  // Shared with the session made from it, so a test can still change the switches and read the
  // events after handing it over.
  std::shared_ptr<host::meter::MeterScript> script_ =
      std::make_shared<host::meter::MeterScript>();
};

TEST_F(MeterTest, MeterThatCannotOpenAnswersZero) {
  script_->refuse_open = true;
  Instance& refused = Bare(NewSession(script_));
  EXPECT_EQ(MeterOpen(refused, kCaption), 0);
  Instance& without = Bare(NewSession());  // a session without meters
  EXPECT_EQ(MeterOpen(without, kCaption), 0);
  // Nothing is open: the other routines change nothing and answer 0.
  EXPECT_EQ(MeterText(refused, kText, "BANK01"), 0);
  EXPECT_EQ(MeterPos(without, 50), 0);
  MeterClose(without);
  // The text sent to the refused meter never got as far as a refresh.
  EXPECT_EQ(script_->refreshes, 0);
}

TEST_F(MeterTest, TextJoinsStringAndDetailAndAnswersTheUsersCancel) {
  // The first MeterText therefore answers 0 and the second 1.
  script_->cancel_on_refresh = 2;
  Instance& in = Bare(NewSession(script_));
  ASSERT_NE(MeterOpen(in, kCaption, 1, 0), 0);
  EXPECT_EQ(MeterText(in, kText, "BANK01"), 0);
  EXPECT_EQ(MeterText(in, kText, std::string(300, 'x')), 1);  // the user asked to cancel
  MeterClose(in);
  const std::string waiting = "Waiting for another user to finish numbering a batch...";
  // Text and detail are joined by a line feed and cut to 199 characters: the catalogue string
  // takes 55, the line feed 1, so 143 of the 300 x's remain.
  const std::vector<MeterEvent> expected = {
      {Kind::kOpen, "Batch Numbering", 0, 1, 0},
      {Kind::kText, waiting + "\nBANK01"},
      {Kind::kText, (waiting + "\n" + std::string(300, 'x')).substr(0, 199)},
      {Kind::kClose},
  };
  EXPECT_EQ(script_->events, expected);
}

TEST_F(MeterTest, OpenWithoutFlagsTakesTheViewsOwn) {
  const MeterTraits& integrity = TraitsOf("ZQ0099").meter;
  ASSERT_NE(integrity.members, 0);
  EXPECT_EQ(integrity.flag1, 1);
  EXPECT_EQ(integrity.flag2, 1);
  Instance& in = Bare(NewSession(script_));  // the test view keeps no form: 0, 0
  ASSERT_NE(MeterOpen(in, 1), 0);            // a string the catalogue lacks: empty caption
  // The flags recorded are the test view's 0, 0, not the 1, 1 that ZQ0099 has in its traits.
  EXPECT_EQ(script_->events.front(), (MeterEvent{Kind::kOpen, "", 0, 0, 0}));
}

TEST_F(SupportTest, MessageArgumentsAreNoneAStringOrATrimmedText) {
  Instance& in = Bare(*session_);
  struct Case {
    MessageArg arg;
    std::string text;
  } const cases[] = {
      {MessageArg{}, " could not be opened."},
      {MessageArg::String(0), " could not be opened."},
      {MessageArg::String(kCaption), "Batch Numbering could not be opened."},
      {MessageArg::Text("  QMTRHD  "), "QMTRHD could not be opened."},
      {MessageArg::Text(std::string(1100, 'y')), std::string(1023, 'y') + " could not be opened."},
  };
  // The list is cleared after each case, since the checks expect exactly one message at index 0.
  for (const Case& c : cases) {
    EXPECT_EQ(ErrPost(in, kNamed, c.arg), 0);
    ASSERT_EQ(session_->errors().messages().size(), 1u);
    EXPECT_EQ(session_->errors().messages()[0].text, c.text);
    session_->errors().Clear();
  }
  // Left uncleared on purpose, so that the three priorities can be read in posting order: warning
  // 2, message 1, error 3.
  WarningPost(in, kNamed);
  MessagePost(in, kNamed);
  ErrPost(in, kNamed);
  std::vector<std::int16_t> priorities;
  for (const auto& m : session_->errors().messages()) priorities.push_back(m.priority);
  EXPECT_EQ(priorities, (std::vector<std::int16_t>{2, 1, 3}));
}

TEST_F(SupportTest, MessageFormatCopiesExactlyTheLengthBlankPadded) {
  Instance& in = Bare(*session_);
  // One byte longer than the length passed: the last '#' must survive, which shows that no
  // terminator is written past the field.
  char field[241];
  std::memset(field, '#', sizeof field);
  EXPECT_EQ(MessageFormat(in, kNamed, "QMTRHD", "", "", field, 240), 0);
  const std::string formatted = "QMTRHD could not be opened.";
  // The text has 27 characters, so 213 blanks follow it.
  EXPECT_EQ(std::string(field, 240), formatted + std::string(240 - formatted.size(), ' '));
  EXPECT_EQ(field[240], '#');
  // Formatting only fills the buffer; nothing is posted to the session.
  EXPECT_TRUE(session_->errors().empty());
  // A field of 20 takes the first 20 characters.
  EXPECT_EQ(MessageFormat(in, kNamed, "QMTRHD", "", "", field, 20), 0);
  EXPECT_EQ(std::string(field, 20), formatted.substr(0, 20));
  // The work field holds 500: a longer destination is blank beyond it.
  std::string wide(600, '#');
  EXPECT_EQ(MessageFormat(in, kNamed, "QMTRHD", "", "", wide.data(), 600), 0);
  EXPECT_EQ(wide, formatted + std::string(600 - formatted.size(), ' '));
}

}  // namespace
}  // namespace qm::framework::testing
