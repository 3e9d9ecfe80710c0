// The common dialogs, the error display and the screen trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/testing/temp_dir.h"
#include "host/ui/common_dialog.h"
#include "host/ui/script.h"
#include "host/ui/spy.h"

namespace {

using namespace host::ui;

// Runs the dialogs, help, error display and trace with a scripted user in place of a person. A
// dialog test queues its answer with AnswerDialog before the call, since the call consumes it,
// then checks the dialog's fields and the requests the driver recorded. A default DialogAnswer
// acts as a cancel, and Picked builds a confirmed file choice. A complaint from the fixture's
// driver fails the test, so the test that expects complaints builds its own desktop and driver.
class Dialogs : public ::testing::Test {
 protected:
  // Paths picked in the fixture's tests must lie in this folder; one outside is reported as a
  // fault, as the DialogFolders test shows.
  void SetUp() override { desktop_.set_file_folders({"/srv/qm/files"}); }
  // Must stay declared before user_, which is constructed from it.
  Desktop desktop_;
  ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
};

DialogAnswer Picked(std::string path) {
  DialogAnswer a;
  a.confirmed = true;
  a.path = std::move(path);
  return a;
}

TEST_F(Dialogs, TwoFilterPairsGiveTwoEntriesWithNulsForBars) {
  clsCommonDialog d(desktop_);
  d.Filter = "Text files|*.txt|All files|*.*";
  user_.AnswerDialog(Picked("/srv/qm/files/a.txt"));
  d.ShowOpen();
  ASSERT_EQ(user_.dialogs_asked().size(), 1u);
  const auto& filters = user_.dialogs_asked()[0].filters;
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1], (std::pair<std::string, std::string>{"All files", "*.*"}));
  // The length is given because the string would otherwise end at the first NUL. It counts each
  // part with its NUL: 11 + 6 + 10 + 4 = 31.
  EXPECT_EQ(d.passed_filter(), std::string("Text files\0*.txt\0All files\0*.*\0", 31));
  EXPECT_EQ(d.filename, "/srv/qm/files/a.txt");
  EXPECT_EQ(d.FileTitle, "a.txt");
  EXPECT_EQ(d.APIReturn(), 1);
}

TEST_F(Dialogs, MaxFileSizeZeroIsTwoHundredSixty) {
  const std::string long_name(400, 'x');
  const struct {
    std::int32_t max;
    // The name offered is one character shorter than the limit: a limit of 100 passes 99 of the
    // 400, and zero or a negative limit counts as 260 and passes 259.
    std::size_t passed;
  } cases[] = {{0, 259}, {-5, 259}, {100, 99}};
  for (const auto& c : cases) {
    clsCommonDialog d(desktop_);
    d.MaxFileSize = c.max;
    d.filename = long_name;
    d.CancelError = true;
    user_.AnswerDialog({});
    // Although CancelError is set, a cancelled ShowSave is expected to return normally and report
    // through ExtendedError; ShowColor raises instead.
    d.ShowSave();
    EXPECT_EQ(user_.dialogs_asked().back().file_name.size(), c.passed) << c.max;
    EXPECT_EQ(d.ExtendedError(), kDialogCancelled);
  }
}

TEST_F(Dialogs, OpenFileDialogAnswersAPaddedPathOrEmptyOnCancel) {
  user_.AnswerDialog(Picked("/srv/qm/files/import/../bank.csv"));
  const std::string chosen =
      OpenFileDialog(desktop_, "Import", "/srv/qm/files", "", "CSV|*.csv", 0, 1);
  EXPECT_EQ(chosen.size(), 260u);
  // The path has 32 characters, so the two spaces after it show the padding. Its ".." stays inside
  // the folder, so it is accepted and answered as picked, not shortened.
  EXPECT_EQ(chosen.substr(0, 34), "/srv/qm/files/import/../bank.csv  ");
  user_.AnswerDialog({});
  EXPECT_EQ(OpenFileDialog(desktop_, "Import", "", "", "", 0, 1), "");
}

TEST(DialogFolders, APathOutsideTheServersFoldersIsNeverAnswered) {
  Desktop desktop;
  desktop.set_file_folders({"/srv/qm/files/"});
  std::vector<std::string> faults;
  ScriptedDriver user(desktop, [&](const std::string& why) { faults.push_back(why); });
  // The second path starts with the folder but climbs out of it, and the third only shares its
  // leading characters, so a plain prefix comparison without the closing slash would let both
  // through.
  const char* outside[] = {"/etc/passwd", "/srv/qm/files/../secret", "/srv/qm/filesX/a"};
  for (const char* path : outside) {
    user.AnswerDialog(Picked(path));
    EXPECT_EQ(OpenFileDialog(desktop, "", "", "", "", 0, 0), "") << path;
  }
  // Each refusal reports one fault besides answering an empty path.
  EXPECT_EQ(faults.size(), 3u);
}

TEST_F(Dialogs, ColourCancelRaisesOnlyWithCancelError) {
  clsCommonDialog d(desktop_);
  d.Color = 0x123456;
  user_.AnswerDialog({});
  EXPECT_NO_THROW(d.ShowColor());
  // Without CancelError a cancel leaves the colour as it was and ExtendedError at 0, so the caller
  // sees no sign of it there.
  EXPECT_EQ(d.Color, 0x123456);
  EXPECT_EQ(d.ExtendedError(), 0);
  EXPECT_EQ(d.Action(), 3);
  d.CancelError = true;
  user_.AnswerDialog({});
  try {
    d.ShowColor();
    // Reached only when ShowColor returns, so a missing exception cannot pass unnoticed.
    ADD_FAILURE() << "no error raised";
  } catch (const UiException& e) {
    EXPECT_EQ(e.error().number, -2147220610);
    EXPECT_EQ(e.error().description, "Cancel Pressed");
  }
  DialogAnswer red;
  red.confirmed = true;
  red.color = 0xFF;
  user_.AnswerDialog(red);
  d.ShowColor();
  EXPECT_EQ(d.Color, 0xFF);
}

TEST_F(Dialogs, FontPrinterAndHelp) {
  clsCommonDialog d(desktop_);
  DialogAnswer font;
  font.confirmed = true;
  font.font_name = "Courier New";
  font.font_size = 10.5;
  font.bold = true;
  user_.AnswerDialog(font);
  d.ShowFont();
  EXPECT_EQ(d.Action(), 4);
  EXPECT_EQ(d.FontName, "Courier New");
  EXPECT_EQ(d.FontSize, 10);  // 10.5 rounds half to even
  EXPECT_TRUE(d.FontBold);

  std::string printer = "unchanged";
  user_.AnswerDialog({});
  PrinterSetupDialog(desktop_, 1, &printer);
  // A cancel must leave the caller's string untouched; the confirmed answer below, with nothing
  // else set, overwrites it with "0".
  EXPECT_EQ(printer, "unchanged");
  DialogAnswer ok;
  ok.confirmed = true;
  user_.AnswerDialog(ok);
  PrinterSetupDialog(desktop_, 1, &printer);
  EXPECT_EQ(printer, "0");
  EXPECT_EQ(user_.dialogs_asked().back().kind, DialogKind::kPrinter);

  d.ShowHelp();  // no help file given
  EXPECT_EQ(d.Action(), 6);
  EXPECT_EQ(d.APIReturn(), 0);
}

// ShowHelp on a help book of two pages: the contents, a context's own
// page, a context without a page falling back to the key's page, and
// failures that show nothing.
TEST_F(Dialogs, ShowHelpShowsThePageOfTheContextOrTheKeysPage) {
  host::testing::TempDir dir("qm-help");
  const std::filesystem::path book = dir.path() / "help" / "QM67AENG.chm";
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  // The book is a folder despite its suffix, with one file for each page; this call creates the
  // help folder above it as well.
  std::filesystem::create_directories(book);
  std::filesystem::create_directories(elsewhere);
  // The stream is a temporary, so each page is flushed and closed before ShowHelp looks for it.
  for (const char* page : {"index.html", "QM4200.html", "150.html"}) std::ofstream(book / page) << "<p>";
  std::ofstream(elsewhere / "index.html") << "<p>";
  // This page really exists where the context "../outside" would lead, as does the index in the
  // other folder, so those cases fail because of the place and not for want of a file.
  std::ofstream(book.parent_path() / "outside.html") << "<p>";
  desktop_.set_help_folder((dir.path() / "help").string());
  struct Case {
    const char* what;
    std::string file;
    std::int32_t command;
    const char* context;
    const char* key;
    const char* shown;  // null: nothing shown, APIReturn 0
  };
  const Case cases[] = {
      {"contents", book.string(), kHelpContents, "", "", "QM67AENG.chm/index.html"},
      {"a context's page", book.string(), kHelpContext, "150", "QM4200", "QM67AENG.chm/150.html"},
      {"no page: the key's", book.string(), kHelpContext, "2346", "QM4200",
       "QM67AENG.chm/QM4200.html"},
      {"neither has a page", book.string(), kHelpContext, "2346", "QM9999", nullptr},
      {"a context that is a path", book.string(), kHelpContext, "../outside", "", nullptr},
      {"no help file", "", kHelpContents, "", "", nullptr},
      {"a book outside the help folder", elsewhere.string(), kHelpContents, "", "", nullptr},
      {"another command", book.string(), 2, "150", "QM4200", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The desktop is shared by the cases and its list of pages keeps growing, so each case
    // compares with the count at its own start.
    const std::size_t before = desktop_.help_pages().size();
    clsCommonDialog d(desktop_);
    d.HelpFile = c.file;
    d.HelpCommand = c.command;
    d.HelpContext = c.context;
    d.HelpKey = c.key;
    d.ShowHelp();
    EXPECT_EQ(d.Action(), 6);
    EXPECT_EQ(d.APIReturn(), c.shown != nullptr ? 1 : 0);
    // An assertion that stops the test, because the next line reads the last page and would fail
    // on an empty list or match an older entry.
    ASSERT_EQ(desktop_.help_pages().size(), before + (c.shown != nullptr ? 1 : 0));
    if (c.shown != nullptr) EXPECT_EQ(desktop_.help_pages().back(), c.shown);
  }
  desktop_.Publish();
  // Three of the eight cases show a page. The five failures after the third leave its page as the
  // current one.
  EXPECT_EQ(desktop_.snapshot()->help_pages, 3u);
  EXPECT_EQ(desktop_.snapshot()->help_page, "QM67AENG.chm/QM4200.html");
}

// F1 asks the form for the help of the focused control's context (its
// container's when it has none of its own); a form without help of its own
// hands it to its owner. The key does not reach the control.
TEST_F(Dialogs, F1AsksTheFormForTheFocusedControlsHelp) {
  Form& screen = desktop_.NewForm("screen", ControlKind::kUserControl);
  Control& frame = screen.Add(ControlKind::kFrame, "frame");
  frame.Set(props::kHelpContextID, 2346);
  // Has no context of its own, so F1 here must yield the frame's 2346, while txtOwn yields its own
  // 150.
  Control& box = screen.Add(ControlKind::kTextBox, "txtCode", kNoIndex, &frame);
  Control& own = screen.Add(ControlKind::kTextBox, "txtOwn");
  own.Set(props::kHelpContextID, 150);
  std::vector<std::int32_t> asked;
  screen.on_help = [&](std::int32_t context) { asked.push_back(context); };
  int keys = 0;
  box.On(events::kKeyDown, [&](Event&) { ++keys; });
  screen.Show();
  for (Control* c : {&box, &own}) {
    screen.SetFocus(*c);
    user_.Key(kKeyF1);
    desktop_.DoEvents();
  }
  Form& dialog = desktop_.NewForm("frmDialog");
  dialog.Add(ControlKind::kCommandButton, "cmdOK").Set(props::kHelpContextID, 2799);
  // Passing the owner is what lets 2799 reach the screen's on_help, as the dialog sets none.
  dialog.Show(false, &screen);
  dialog.SetFocus(dialog.Item("cmdOK"));
  // The key is addressed to the dialog's window, so the dialog's focused button supplies the
  // context.
  user_.Key(kKeyF1, 0, {}, dialog.window());
  desktop_.DoEvents();
  EXPECT_EQ(asked, (std::vector<std::int32_t>{2346, 150, 2799}));
  EXPECT_EQ(keys, 0);
}

TEST_F(Dialogs, ErrorDisplayShowsTheListOnceAndAnswersWhetherItShowedAnything) {
  host::services::ErrorList errors(nullptr, "ENG");
  EXPECT_FALSE(desktop_.ShowErrors(errors));
  errors.PostText(3, "Bank not found.");
  EXPECT_TRUE(desktop_.ShowErrors(errors));
  // Showing the errors empties the list, so a second call with it would have nothing to show.
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(user_.errors_shown().size(), 1u);
  EXPECT_EQ(user_.errors_shown()[0][0].text, "Bank not found.");
}

TEST(Spy, WithoutATargetStartSpyAnswersFalseAndNothingIsWritten) {
  clsSpy spy(nullptr);
  EXPECT_FALSE(spy.StartSpy("quillmark"));
  // StartSpy has failed, so this must return before it touches the null target.
  spy.SpyMessage("ValidatedSession", 5, kSpyMessage);  // harmless
  EXPECT_FALSE(spy.active());
}

TEST(Spy, ComposedTexts) {
  auto sink = std::make_shared<host::services::MemoryTraceSink>();
  clsSpy spy(sink);
  ASSERT_TRUE(spy.StartSpy("quillmark"));
  spy.SpyMessage("ValidatedSession", 5, kSpyMessage);
  spy.SpyMessage("Value", "Null", kSpyMessage);
  spy.StartIndentSpy("Open", 2.5, kSpyMessage);
  spy.SpyMessage("Empty", "", kSpyMessage);
  // Comment and value are dropped when a block closes: the expected line is "SPY 8 " with nothing
  // after the space, back at depth 0.
  spy.StopIndentSpy("ignored", 1, kSpyCloseBlock);
  spy.EndSpy();
  // Sent after EndSpy, so it must be absent from the expected lines.
  spy.SpyMessage("after", 1, kSpyMessage);
  EXPECT_EQ(sink->Lines(),
            (std::vector<std::string>{"SPY START quillmark", "SPY 4 ValidatedSession<5>",
                                      "SPY 4 Value(Null)", "SPY 4 Open<2.5>", "SPY 4   Empty",
                                      "SPY 8 ", "SPY END quillmark"}));
}

}  // namespace
