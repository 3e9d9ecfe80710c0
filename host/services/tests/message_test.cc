/*
 * Checks the path of a message from catalogue text to the error list. Pattern lines are read from
 * a string or from a directory of files, found by application, language and number with English as
 * the fallback, and filled with arguments when they are formatted or posted. An error list holds a
 * shared catalogue and one language, and a session passes its own language and catalogue on to its
 * list. Two rules recur: a refused load leaves the catalogue as it was, and a failed lookup leaves
 * the caller's text as it was.
 */
#include "host/services/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host/services/error_list.h"
#include "sample_company.h"

namespace host::services {
namespace {

// Each %s takes the next argument, and the two characters slash and n in a pattern become a line
// break. When the arguments run out, the remaining places are filled with nothing, so "Missing %s
// and %s." with only x gives "Missing x and ." Inserted text is not scanned again: an argument
// holding %s or /n comes out as written. A percent sign without an s right after it, or a slash
// without an n, is plain text.
TEST(MessageFormat, FillsArgumentsInOrderAndBreaksLines) {
  struct Case {
    const char* pattern;
    MessageArgs args;
    const char* text;
  } cases[] = {
      {"Bank %s not found.", {"B1"}, "Bank B1 not found."},
      {"%s of %s", {"3", "2024"}, "3 of 2024"},
      {"%s/%s/%s", {"a", "b", "c"}, "a/b/c"},
      {"Period %s of %s is locked./nCheck %s.", {"01", "2024", "setup"},
       "Period 01 of 2024 is locked.\nCheck setup."},
      {"Missing %s and %s.", {"x"}, "Missing x and ."},
      {"%s %s %s %s", {"a", "b", "c"}, "a b c "},
      {"Kept: %s", {"50%s off /n"}, "Kept: 50%s off /n"},
      {"No arguments/n", {}, "No arguments\n"},
      {"100% sure /", {}, "100% sure /"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMessageText(c.pattern, c.args), c.text) << c.pattern;
  }
}

// The content carries the edge cases of the format: a comment and an empty line to skip, a CRLF
// ending that must not reach the text, a second tab that belongs to the text, and a last line
// without a newline. French has only number 100, so that asking it for 300 shows the fallback to
// English.
MessageCatalogue Sample() {
  MessageCatalogue catalogue;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // returns the catalogue.
  EXPECT_EQ(catalogue.AddFileContent("QM", "ENG",
                                     "# comment\n"
                                     "\n"
                                     "100\tBank %s is inactive.\r\n"
                                     "200\tTab\tinside\n"
                                     "300\tOnly English",
                                     &error),
            status::kOk)
      << error;
  EXPECT_EQ(catalogue.AddFileContent("QM", "FRA", "100\tLa banque %s est inactive.\n", &error),
            status::kOk);
  return catalogue;
}

TEST(MessageCatalogue, FindsByApplicationLanguageAndNumber) {
  MessageCatalogue catalogue = Sample();
  struct Case {
    const char* app;
    const char* lang;
    std::int32_t number;
    Status status;
    const char* text;
  } cases[] = {
      {"QM", "ENG", 100, status::kOk, "Bank %s is inactive."},
      {"QM", "ENG", 200, status::kOk, "Tab\tinside"},
      {"QM", "FRA", 100, status::kOk, "La banque %s est inactive."},
      {"QM", "FRA", 300, status::kOk, "Only English"},  // falls back to ENG
      {"QM", "ENG", 101, status::kNotFound, ""},
      {"YP", "ENG", 100, status::kNotFound, ""},
  };
  for (const Case& c : cases) {
    // The marker text has to survive a miss, which shows that Find writes only when it succeeds.
    std::string text = "untouched";
    EXPECT_EQ(catalogue.Find(c.app, c.lang, c.number, &text), c.status) << c.number;
    EXPECT_EQ(text, c.status == status::kOk ? c.text : "untouched") << c.number;
  }
}

// A number without a text still yields a readable line made of application, number and arguments.
// Empty arguments are left out of the list, so a, "" and c become "a, c", and without arguments
// the colon goes too.
TEST(MessageCatalogue, UnknownNumbersFormatAsNumberAndArguments) {
  MessageCatalogue catalogue = Sample();
  EXPECT_EQ(catalogue.Format("QM", "ENG", 100, {"B1"}), "Bank B1 is inactive.");
  EXPECT_EQ(catalogue.Format("QM", "ENG", 12345, {"a", "", "c"}), "Message QM 12345: a, c");
  EXPECT_EQ(catalogue.Format("QM", "ENG", 12345, {}), "Message QM 12345");
}

TEST(MessageCatalogue, MalformedContentIsRefusedWhole) {
  for (const char* content : {"100 no tab\n", "abc\ttext\n", "-5\ttext\n", "\ttext\n",
                              "7\tagain\n", "100\tclash with loaded\n"}) {
    MessageCatalogue catalogue = Sample();
    const std::size_t before = catalogue.size();
    std::string error;
    EXPECT_EQ(catalogue.AddFileContent("QM", "ENG", std::string("7\tfirst\n") + content, &error),
              status::kInvalidValue)
        << content;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(catalogue.size(), before) << content;
  }
}

// Of a repeat and a malformed line, the one met first is named.
TEST(MessageCatalogue, TheFirstFaultyLineIsNamed) {
  struct Case {
    const char* content;
    const char* names;
  } cases[] = {
      {"1\ta\n2\tb\n1\tc\nbad\n2\td\n", "line 3: number 1 given twice"},
      {"1\ta\nbad\n1\tc\n", "line 2: expected number<TAB>text"},
      {"5\ta\n6\tb\n6\tc\n5\td\n", "line 3: number 6 given twice"},
  };
  for (const Case& c : cases) {
    MessageCatalogue catalogue;
    std::string error;
    EXPECT_EQ(catalogue.AddFileContent("QM", "ENG", c.content, &error), status::kInvalidValue);
    EXPECT_EQ(error, c.names) << c.content;
    EXPECT_EQ(catalogue.size(), 0u);
  }
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-msg-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given and returns that buffer, so the name is
    // copied into the member before pattern goes out of scope.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  void Write(const std::string& name, const std::string& content) const {
    // Binary mode keeps the line endings exactly as given. The unnamed stream closes at the end of
    // the statement, so the content is written out before a test loads the directory.
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << content;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Application and language come from the file name, as in YP.ENG.txt. Names of another form are
// passed over without an error, which is why only two messages are counted.
TEST(MessageCatalogue, LoadsTheFilesOfADirectory) {
  TempDir dir;
  dir.Write("QM.ENG.txt", "1\tone\n");
  dir.Write("YP.ENG.txt", "1\typ one\n");
  dir.Write("README.md", "not a catalogue\n");
  dir.Write("QM.txt", "not a catalogue either\n");
  MessageCatalogue catalogue;
  std::string error, text;
  ASSERT_EQ(MessageCatalogue::LoadDirectory(dir.path(), &catalogue, &error), status::kOk) << error;
  EXPECT_EQ(catalogue.size(), 2u);
  ASSERT_EQ(catalogue.Find("YP", "ENG", 1, &text), status::kOk);
  EXPECT_EQ(text, "yp one");

  // One malformed file fails the whole load and is named in the error, while the catalogue filled
  // by the earlier load keeps its two messages.
  dir.Write("AP.ENG.txt", "x\n");
  EXPECT_EQ(MessageCatalogue::LoadDirectory(dir.path(), &catalogue, &error),
            status::kInvalidValue);
  EXPECT_NE(error.find("AP.ENG.txt"), std::string::npos) << error;
  EXPECT_EQ(catalogue.size(), 2u);  // unchanged
  EXPECT_EQ(MessageCatalogue::LoadDirectory(dir.path() + "/missing", &catalogue, &error),
            status::kHostFailure);
}

// The catalogue files the host ships hold the texts the views rely on.
TEST(MessageCatalogue, ShippedFilesLoadAndHoldTheNamedTexts) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  // Has to be fatal, since the path below is built from this pointer and a std::string cannot be
  // made from null.
  ASSERT_NE(source, nullptr) << "run through CTest, which sets QM_SOURCE_DIR";
  MessageCatalogue catalogue;
  std::string error, text;
  ASSERT_EQ(MessageCatalogue::LoadDirectory(std::string(source) + "/host/messages", &catalogue,
                                            &error),
            status::kOk)
      << error;
  struct Case {
    const char* app;
    std::int32_t number;
  } cases[] = {{"QM", 10123}, {"QM", 37343}, {"QM", 38200}, {"QM", 38201}, {"QM", 38308},
               {"QM", 38309}, {"QM", 39017}, {"QM", 39027}, {"QM", 39028}, {"YP", 10123}};
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue.Find(c.app, "ENG", c.number, &text), status::kOk)
        << c.app << " " << c.number;
  }
  ASSERT_EQ(catalogue.Find("QM", "ENG", 10123, &text), status::kOk);
  EXPECT_EQ(text, "You do not have sufficient rights to use this program.");
}

TEST(ErrorList, PostsFormattedMessagesAndCountsThemByPriority) {
  auto catalogue = std::make_shared<MessageCatalogue>(Sample());
  ErrorList errors(catalogue, "FRA");
  errors.Post("QM", 100, kPriorityError, {"B1"});
  // Covers two rules at once: trailing blanks of the application code are dropped in the stored
  // message, and 300 has no French text, so the English one is posted.
  errors.Post("QM  ", 300, kPriorityWarning);
  errors.PostText(kPriorityMessage, "Plain text");
  // An unknown number is still posted, with the substitute text, and counts as an error; together
  // with number 100 that makes the two errors expected below.
  errors.Post("QM", 999, kPriorityError, {"x"});

  ASSERT_EQ(errors.messages().size(), 4u);
  EXPECT_EQ(errors.messages()[0].text, "La banque B1 est inactive.");
  EXPECT_EQ(errors.messages()[0].application, "QM");
  EXPECT_EQ(errors.messages()[0].number, 100);
  EXPECT_EQ(errors.messages()[1].text, "Only English");
  EXPECT_EQ(errors.messages()[1].application, "QM");
  EXPECT_EQ(errors.messages()[2].number, 0);
  EXPECT_EQ(errors.messages()[2].text, "Plain text");
  EXPECT_EQ(errors.messages()[3].text, "Message QM 999: x");
  EXPECT_EQ(errors.Count(kPriorityError), 2);
  EXPECT_EQ(errors.Count(kPriorityWarning), 1);
  EXPECT_EQ(errors.Count(kPriorityMessage), 1);

  EXPECT_EQ(errors.Format("QM", 100, {"B2"}), "La banque B2 est inactive.");
  EXPECT_EQ(errors.messages().size(), 4u);  // formatting posts nothing
  errors.Clear();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(errors.Count(kPriorityError), 0);
}

TEST(ErrorList, SessionPostsInItsLanguage) {
  SessionOptions options = testing::Options();
  options.language = "FRA";
  options.catalogue = std::make_shared<MessageCatalogue>(Sample());
  std::unique_ptr<Session> session;
  ASSERT_EQ(Session::Create(testing::SampleCompany(), options, &session), status::kOk);
  session->errors().Post("QM", 100, kPriorityError, {"B9"});
  EXPECT_EQ(session->errors().messages().at(0).text, "La banque B9 est inactive.");
  std::string text;
  // AppString falls back to English as posting does, but reports an unknown number as not found
  // instead of making up a text for it.
  ASSERT_EQ(session->AppString("QM", 300, &text), status::kOk);
  EXPECT_EQ(text, "Only English");
  EXPECT_EQ(session->AppString("QM", 301, &text), status::kNotFound);
}

}  // namespace
}  // namespace host::services
