#include "tools/qm/script.h"
#include "tools/qm/console.h"

#include <gtest/gtest.h>

#include "host/runtime/request.h"

namespace {

TEST(ScriptWords, QuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"  put V  VALUE\tabc  ", {"put", "V", "VALUE", "abc"}},
      {"put V VALUE \"two words\"", {"put", "V", "VALUE", "two words"}},
      {"put V VALUE \"\"", {"put", "V", "VALUE", ""}},
      {"put V VALUE \"a # b\" # comment", {"put", "V", "VALUE", "a # b"}},
      {"browse V \"OPTFIELD = \\\"A\\\\B\\\"\"", {"browse", "V", "OPTFIELD = \"A\\B\""}},
      {"init V# comment", {"init", "V"}},
      {"# only a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitWords(c.line, &words, &error)) << c.line << ": " << error;
    EXPECT_EQ(words, c.words) << c.line;
  }
  for (const char* bad : {"put V VALUE \"open", "put V VALUE ab\"c", "put V \"a\"b"}) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(SplitWords(bad, &words, &error)) << bad;
  }
}

// Echoed script lines cannot steer the terminal: control bytes show as
// \xNN, UTF-8 text stays.
TEST(Script, EchoedLinesEscapeControlBytes) {
  const struct {
    std::string source, echoed;
  } cases[] = {
      {"put v NAME \"Café\"", "put v NAME \"Café\""},
      {"put v NAME \"\x1b[2J\"", "put v NAME \"\\x1B[2J\""},
      {std::string("get v A\tB\x7f") + '\0', "get v A\\x09B\\x7F\\x00"},
  };
  for (const auto& c : cases) EXPECT_EQ(EchoedLine(c.source), c.echoed) << c.source;
}

TEST(Script, StepsKeepTheirLineAndSource) {
  std::vector<Step> steps;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseScript("# test\n\nopen V QT0403\r\nput V VALUE \"a b\"  # why\n"
                          "expect 0\nexpect message 32702\nexpect error\n"
                          "expect V VALUE \"a b\"\norder V 1\nbrowse V \"\" desc\nfetch V",
                          &steps, &errors));
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].source, "open V QT0403");
  EXPECT_EQ(steps[1].source, "put V VALUE \"a b\"");
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"V", "VALUE", "a b"}));
  EXPECT_EQ(steps[2].kind, StepKind::kExpectStatus);
  EXPECT_EQ(steps[3].kind, StepKind::kExpectMessage);
  EXPECT_EQ(steps[3].number, 32702);
  EXPECT_EQ(steps[4].kind, StepKind::kExpectError);
  EXPECT_EQ(steps[5].kind, StepKind::kExpectField);
  EXPECT_EQ(steps[6].number, 1);
  EXPECT_FALSE(steps[7].ascending);
  EXPECT_EQ(steps[8].operation, QM_OP_FETCH);
}

// A put is verified unless its line ends in noverify.
TEST(Script, PutVerifiesUnlessTold) {
  std::vector<Step> steps;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseScript("put V VALUE x\nput V VALUE x noverify\nput V VALUE noverify\n",
                          &steps, &errors));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_TRUE(steps[0].verify);
  EXPECT_FALSE(steps[1].verify);
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"V", "VALUE", "x", "noverify"}));
  EXPECT_TRUE(steps[2].verify);  // the value "noverify", verified
}

// A session line's name and user; an open names the session after the roto ID.
TEST(Script, SessionLines) {
  std::vector<Step> steps;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseScript("session A\nsession B --user CLERK\nsession C --user=CLERK\n"
                          "open V QT0403 B\nopen W QT0403\n",
                          &steps, &errors));
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, StepKind::kSession);
  EXPECT_EQ(steps[0].args[0], "A");
  EXPECT_EQ(steps[0].user, "");
  EXPECT_EQ(steps[1].args[0], "B");
  EXPECT_EQ(steps[1].user, "CLERK");
  EXPECT_EQ(steps[2].args[0], "C");
  EXPECT_EQ(steps[2].user, "CLERK");
  EXPECT_EQ(steps[3].args, (std::vector<std::string>{"V", "QT0403", "B"}));
  EXPECT_EQ(steps[4].args, (std::vector<std::string>{"W", "QT0403"}));
}

TEST(Script, EveryBadLineIsNamed) {
  std::vector<Step> steps;
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseScript("expect 0\n"          // 1: nothing to check yet
                           "open V QM403\n"      // 2: no roto ID
                           "jump V\n"            // 3: unknown step
                           "put V VALUE\n"       // 4: value missing
                           "order V first\n"     // 5: no key number
                           "browse V \"\" up\n"  // 6: no direction
                           "init V\n"
                           "expect 99999\n"      // 8: beyond 16 bits
                           "expect message x\n"  // 9
                           "put V VALUE \"x\n"   // 10: quote left open
                           "close -\n"           // 11: '-' is no name
                           "expect message x t\n" // 12: no message number before a text
                           "expect no messages\n"  // 13
                           "op V 1\n"              // 14: close has its step
                           "op V x\n"              // 15: no code
                           "op V 14 y\n"           // 16: no word
                           "op V 14 1 2 3 4\n"     // 17: four words
                           "put V VALUE x verify\n"  // 18: only noverify may follow
                           "put V VALUE x noverify y\n"  // 19: nothing after it
                           "session D\n"
                           "expect 0\n"            // 21: a session line is no operation
                           "session D\n"           // 22: D is signed on
                           "open W QT0403 E\n"     // 23: no session E
                           "session -\n"           // 24: no session name
                           "session F --user\n"    // 25: no user
                           "open W QT0403 D\n"
                           "answer maybe\n"        // 27: yes or no
                           "answer yes\n"
                           "expect 0\n"            // 29: an answer line is no operation
                           "fix maybe\n"           // 30: yes or no
                           "fix yes\n"
                           "expect 0\n",           // 32: a fix line is no operation

                           &steps, &errors));
  std::vector<std::string> lines;
  for (const std::string& e : errors) lines.push_back(e.substr(0, e.find(':')));
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "8", "9", "10", "11",
                                             "12", "13", "14", "15", "16", "17", "18",
                                             "19", "21", "22", "23", "24", "25", "27", "29", "30",
                                             "32"}));
}

}  // namespace
