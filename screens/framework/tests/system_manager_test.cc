// The system manager's text forms, key and value lists and layout lists,
// and the message module's texts, flags and boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ui/script.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/system_manager.h"

namespace screens::framework {
namespace {

using host::ui::Value;

// The kinds 1 to 5 have a text each; 6 and 0 lie just outside that range on either side, so both
// ends fall to the common text.
TEST(ProcTypeStr, EachKindAndAnyOther) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {1, "Function"}, {2, "Property (Get)"}, {3, "Property (Let)"}, {4, "Property (Set)"},
      {5, "Sub"},      {6, "UNKNOWN PROCEDURE TYPE"}, {0, "UNKNOWN PROCEDURE TYPE"}};
  for (const auto& [kind, text] : cases) EXPECT_EQ(ProcTypeStr(kind), text) << kind;
}

// Text comes back in quotes so that the text "3" and the number 3 can be told apart in an error
// description. A Value that holds nothing is named as such instead of printing as blank.
TEST(VariantToText, TextQuotedNumberPlainEmptyNamed) {
  EXPECT_EQ(VariantToText(Value("MISSING")), "\"MISSING\"");
  EXPECT_EQ(VariantToText(Value(3)), "3");
  EXPECT_EQ(VariantToText(Value()), "[WRONG TYPE: Variant is Empty]");
}

TEST(KeyValueList, BuildFindAndEscapes) {
  // A pair is written as key, "=", value and a line feed, and the last pair has its line feed too.
  EXPECT_EQ(KVBuildList({"SUPPRESS_CUSTOMIZE"}, {"YES"}), "SUPPRESS_CUSTOMIZE=YES\n");
  // Two keys against one value cannot be paired up, so the result is an empty list and not the one
  // pair that would fit.
  EXPECT_EQ(KVBuildList({"A", "B"}, {"1"}), "");
  EXPECT_EQ(KVBuildList({}, {}), "");

  // A value holding "=", "\" and a line feed survives the round trip, and
  // so does a key holding them.
  const std::string awkward = "a=b\\c\nd\\eq";
  const std::string list = KVBuildList({"FIRST", "k=\\\n", "LAST"}, {"1", awkward, "x"});
  EXPECT_EQ(list, "FIRST=1\nk\\eq\\\\\\0=a\\eqb\\\\c\\0d\\\\eq\nLAST=x\n");
  std::string value;
  // The key is given in its plain form, as it was passed to KVBuildList, not in the escaped form
  // that stands in the list.
  EXPECT_TRUE(FindKeyValue(list, "k=\\\n", &value));
  EXPECT_EQ(value, awkward);

  struct Case {
    const char* list;
    const char* key;
    bool found;
    // The text expected in the output string; for a key that is not found it is empty.
    const char* value;
  };
  const Case cases[] = {
      {"PROFILEID=P1\nX=2\n", "PROFILEID", true, "P1"},  // first line
      {"X=2\nPROFILEID=P1\n", "PROFILEID", true, "P1"},  // a later line
      {"X=2\nPROFILEID=P1", "PROFILEID", true, "P1"},    // no line feed at the end
      {"profileid=P1\n", "PROFILEID", false, ""},        // case counts
      {"XPROFILEID=P1\n", "PROFILEID", false, ""},       // only whole keys
      {"PROFILEID=P1\n", "", false, ""},                 // an empty key
      {"A=\n", "A", true, ""},                           // an empty value
      {"A=x\\qy\n", "A", true, "x\\qy"},                 // an unknown escape stays
  };
  for (const Case& c : cases) {
    // The output starts with other text, so the rows that are not found show that FindKeyValue
    // empties it and does not leave the old value standing.
    std::string v = "old";
    EXPECT_EQ(FindKeyValue(c.list, c.key, &v), c.found) << c.list << " " << c.key;
    EXPECT_EQ(v, c.value) << c.list << " " << c.key;
  }
}

TEST(SubstituteArgs, NumberedPlaceholdersUpToTheCount) {
  // Two arguments fill %1 and %2; %3 has no argument and stays in the text as it is.
  EXPECT_EQ(SubstituteArgs("%1 of %2, %3", {"a", "b"}), "a of b, %3");
  // An argument that itself reads "%1" is put in twice and not expanded again. Replacing over the
  // result of an earlier replacement would never settle here.
  EXPECT_EQ(SubstituteArgs("%1%1", {"%1"}), "%1%1");
}

// A code above zero is a failure with the exception of 10, so code that tests for "not zero" would
// treat 10 and negative codes differently from IsFailureCode.
TEST(FailureCodes, AboveZeroButNotTheWarning) {
  EXPECT_FALSE(IsFailureCode(0));
  EXPECT_FALSE(IsFailureCode(10));
  EXPECT_FALSE(IsFailureCode(-1));
  EXPECT_TRUE(IsFailureCode(1020));
}

TEST(WrapperErrors, DescriptionFormByClass) {
  host::ui::UiError e{438, "src", "Object doesn't support this property or method", "h", 7};
  // For this class the description has three parts joined by CR LF: the head with number, control,
  // class and member, then the error's own text, then the extra text, the last two indented by two
  // blanks.
  EXPECT_EQ(WrapperErrorDescription(WrapperClass::kControl, e, "TabStop", kProcPropertyGet,
                                    "lblX", "extra"),
            "Error #438 - lblX (ACCPACControl) [Property (Get): TabStop]\r\n"
            "  Object doesn't support this property or method\r\n  extra");
  // The same error and the same extra text, but this class leaves the extra line out.
  EXPECT_EQ(WrapperErrorDescription(WrapperClass::kCustCtl, e, "Name", kProcPropertyGet, "t",
                                    "extra"),
            "Error #438 - t (ACCPACCustCtl) [Property (Get): Name]\r\n"
            "  Object doesn't support this property or method");
}

// A library with the texts the cases ask for.
std::shared_ptr<const host::services::Localizer> Library() {
  // The texts put "%s" at the start, in the middle and at the end, and hold "/n" marks, a closing
  // dash and nested quotes, one for each rule of GetMsg and its relatives. Numbers 102 to 104 are
  // the title and the two halves of the standard handler's box.
  host::services::Localizer::Contents c;
  c.strings = {
      {10166, "Date Error. %s"},
      {10001, "%s is the start"},
      {21679, "Miscellaneous bank name is empty for batch %s - %s /n (Miscellaneous Code: %s)."},
      {20359, "Warning./n/nBank account %s"},
      {10002, "First %s then %s."},
      {10003, "Ends with a dash -"},
      {10004, "\"Quoted \"inside\" text\""},
      {102, "Title"},
      {103, "Error #"},
      {104, " occurred."},
  };
  return std::make_shared<host::services::Localizer>("QM67AENGClient", std::move(c));
}

// The fixture joins a message module to a desktop whose user is scripted: a test queues an answer
// with AnswerBox, calls the module, and then looks at boxes_asked and errors_shown. Both records
// grow for as long as the test runs, so later checks use back() or compare sizes.
class Messages : public ::testing::Test {
 protected:
  // The module is given pointers to the desktop and the error list. Both are declared before
  // module_ and so are destroyed after it.
  void SetUp() override { module_.Attach(&desktop_, &errors_, Library()); }

  host::ui::Desktop desktop_;
  // The driver takes desktop_ in its constructor and must therefore be declared after it. Whatever
  // it objects to is reported as a test failure with its reason.
  host::ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  host::services::ErrorList errors_{nullptr, "ENG"};
  MessageModule module_;
};

TEST_F(Messages, GetMsgFillsAndDropsPlaceholders) {
  struct Case {
    std::int32_t number;
    // An argument left as {} was not given at all, while Value() was given and is empty; the two
    // lead to different texts.
    MsgArg a1, a2, a3;
    const char* expected;
  };
  // Arguments are filled in one after the other, each into the first "%s" then in the text: "x %s
  // y" brings a new "%s" into 10002, and "Z" lands in that one. A "%s" without an argument is
  // dropped at the end of the text together with the blank before it, but stays at the start or in
  // the middle. "/n" turns into a line feed, and a number the library lacks gives an empty text.
  const Case cases[] = {
      {10166, {}, {}, {}, "Date Error."},
      {10001, {}, {}, {}, "%s is the start"},
      {21679, Value("B1"), {}, {},
       "Miscellaneous bank name is empty for batch B1 - %s \n (Miscellaneous Code: %s)."},
      {10002, Value("x %s y"), Value("Z"), {}, "First x Z y then %s."},
      {20359, {}, {}, {}, "Warning.\n\nBank account"},
      {10002, Value(), Value("two"), {}, "First  then two."},
      {99999, Value("a"), {}, {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(module_.GetMsg(c.number, c.a1, c.a2, c.a3), c.expected) << c.number;
  }
  std::string text;
  // LoadMsgText puts a blank after a closing dash, so that a caller can append to the text
  // directly.
  module_.LoadMsgText(&text, 10003);
  EXPECT_EQ(text, "Ends with a dash - ");
  module_.LoadMsgText(&text, 10166);
  EXPECT_EQ(text, "Date Error. ");  // every argument is given (empty)
  // Just the outer pair of quotes is turned into tildes; the quotes around "inside" are kept.
  EXPECT_EQ(module_.GetMsgNoQuotes(10004), "~Quoted \"inside\" text~");
}

TEST_F(Messages, SuppressionAndTheErrorList) {
  module_.SuppressMessages = true;
  // Three calls in a row are dropped, which shows that the Put methods read the flag without
  // clearing it. The Show methods further down are the ones that clear it.
  module_.PutErrorMsg("dropped");
  module_.PutInfoMsg("dropped");
  module_.PutWarningMsg("dropped");
  module_.PutErrorId(10166);
  ASSERT_EQ(errors_.messages().size(), 1u);  // PutErrorId ignores the flag
  EXPECT_EQ(errors_.messages()[0].text, "Date Error.");

  // ShowInfoMsg while suppressed: nothing shown, list kept, flag cleared.
  module_.ShowInfoMsg("info");
  EXPECT_FALSE(module_.SuppressMessages);
  EXPECT_EQ(errors_.messages().size(), 1u);
  EXPECT_TRUE(user_.errors_shown().empty());

  // With an empty text the number decides: text 10002 is taken from the library and filled with
  // the two values.
  module_.PutWarningMsg("", 10002, Value("a"), Value("b"));
  EXPECT_EQ(module_.ErrorCount(), 2);
  EXPECT_EQ(errors_.messages()[1].priority, host::services::kPriorityWarning);
  // ShowErrors answers how many messages it showed, here the one from PutErrorId and the warning,
  // and empties the list afterwards.
  EXPECT_EQ(module_.ShowErrors(), 2);
  ASSERT_EQ(user_.errors_shown().size(), 1u);
  // The first index is the display, the second the message within it, in the order in which they
  // were posted.
  EXPECT_EQ(user_.errors_shown()[0][1].text, "First a then b.");
  EXPECT_EQ(module_.ErrorCount(), 0);

  // An empty list shows nothing, answers 0 and still clears the flag.
  module_.SuppressMessages = true;
  EXPECT_EQ(module_.ShowErrors(), 0);
  EXPECT_FALSE(module_.SuppressMessages);
  EXPECT_EQ(user_.errors_shown().size(), 1u);
}

// The display guard: a handler reached while the display is open (it pumps
// messages) shows nothing; the outer display clears the list.
class ReenteringAnswerer final : public host::ui::DialogAnswerer {
 public:
  explicit ReenteringAnswerer(MessageModule& m) : module_(m) {}
  int MessageBox(const host::ui::BoxRequest&) override { return host::ui::kAnswerOk; }
  void ShowErrors(const std::vector<host::services::PostedMessage>& shown) override {
    // Counted before the inner call, so a nested display would bring the count to 2.
    ++displays;
    inner = module_.ShowErrors();
    (void)shown;
  }
  host::ui::DialogAnswer Dialog(const host::ui::DialogRequest&) override { return {}; }
  int displays = 0;
  // Starts at a value ShowErrors does not give here, so a 0 afterwards proves that the inner call
  // was made and came back.
  std::int32_t inner = -1;

 private:
  MessageModule& module_;
};

TEST_F(Messages, TheDisplayGuardKeepsAnInnerShowQuiet) {
  ReenteringAnswerer answerer(module_);
  desktop_.set_answerer(&answerer);
  module_.PutErrorMsg("one");
  EXPECT_EQ(module_.ShowErrors(), 1);
  EXPECT_EQ(answerer.displays, 1);
  // The inner call answers 0 although the message "one" is still in the list at that moment; the
  // outer call is the one that answers 1 and clears it.
  EXPECT_EQ(answerer.inner, 0);
  EXPECT_EQ(module_.ErrorCount(), 0);
  // The answerer is a local that ends with this test, while the desktop lives on until the fixture
  // is destroyed, so the desktop must not be left pointing at it.
  desktop_.set_answerer(&user_);
}

TEST_F(Messages, BoxesTakeTheProductTitleAndTheirStyles) {
  std::string title;
  // The answer has to be queued before the call, because the box asks for it while the call is
  // still running.
  user_.AnswerBox(host::ui::kAnswerOk);
  EXPECT_EQ(module_.ShowMsgBox("p", host::ui::kBoxOk, &title), host::ui::kAnswerOk);
  // The title is passed in empty and filled in by the call, so the caller also sees which title
  // was used.
  EXPECT_EQ(title, kProductTitle);
  EXPECT_EQ(user_.boxes_asked().back().title, kProductTitle);

  user_.AnswerBox(host::ui::kAnswerNo);
  EXPECT_EQ(module_.AskYesNo("q", "T", host::ui::kBoxDefaultButton2), host::ui::kAnswerNo);
  // The caller hands over the default button alone; AskYesNo adds the rest of the style itself,
  // which makes 292 in all.
  EXPECT_EQ(user_.boxes_asked().back().style, 4 + 32 + 256);

  // The flag does not hold back a question: the box is still asked and its answer returned, and
  // the flag is cleared as after a Show method.
  module_.SuppressMessages = true;
  user_.AnswerBox(host::ui::kAnswerCancel);
  EXPECT_EQ(module_.AskYesNoCancel("q"), host::ui::kAnswerCancel);
  EXPECT_FALSE(module_.SuppressMessages);

  user_.AnswerBox(host::ui::kAnswerYes);
  EXPECT_EQ(module_.AskYesNoLogged("logged?"), host::ui::kAnswerYes);
  // The question leaves nothing behind in the error list once it has been answered.
  EXPECT_EQ(module_.ErrorCount(), 0);

  // A name of blanks alone counts as no file, just like a path that does not exist.
  EXPECT_FALSE(MessageModule::FileExists("   "));
  EXPECT_FALSE(MessageModule::FileExists("/no/such/file/here"));
}

// The standard error handler over a small site.
class Site final : public ErrorSite {
 public:
  explicit Site(host::ui::Desktop& d) : desktop_(d) {}
  host::ui::ErrorState& errors() override { return errors_; }
  host::ui::Desktop& desktop() override { return desktop_; }
  void FireCloseSplash() override { ++splashes; }
  int splashes = 0;

 private:
  // The desktop is borrowed from the fixture, while the error state belongs to the site; each Site
  // therefore starts without an error.
  host::ui::Desktop& desktop_;
  host::ui::ErrorState errors_;
};

TEST_F(Messages, StandardHandlerBoxesAndResume) {
  Site site(desktop_);
  site.errors().Set({91, "s", "Object variable not set", "QM.chm", 55});
  user_.AnswerBox(host::ui::kAnswerOk);
  // Without resources, resume off: the plain box, then the error again.
  try {
    // The last two arguments are show and resume. With resume off the handler shows its box first
    // and then throws the same error, so the catch below must find number 91 with its description
    // unchanged.
    StdACCPACErrorHandler(site, &errors_, nullptr, true, false);
    ADD_FAILURE() << "not raised again";
  } catch (const host::ui::UiException& e) {
    EXPECT_EQ(e.error().number, 91);
    EXPECT_EQ(e.error().description, "Object variable not set");
  }
  // Without a library there are no texts 102 to 104 to build from, so the box falls back on fixed
  // wording and the title "Error".
  EXPECT_EQ(user_.boxes_asked().back().prompt, kNoResourcesText);
  EXPECT_EQ(user_.boxes_asked().back().title, "Error");

  // With resources and resume: texts 102-104, help file and context, cleared.
  site.errors().Set({91, "s", "Object variable not set", "QM.chm", 55});
  user_.AnswerBox(host::ui::kAnswerOk);
  auto library = Library();
  StdACCPACErrorHandler(site, &errors_, library.get(), true, true);
  const host::ui::BoxRequest& box = user_.boxes_asked().back();
  EXPECT_EQ(box.title, "Title");
  // The prompt is text 103, the error number, text 104, an empty line and the description: "Error
  // #" + "91" + " occurred.".
  EXPECT_EQ(box.prompt, "Error #91 occurred.\r\n\r\nObject variable not set");
  EXPECT_EQ(box.help_context, 55);
  // Resuming means that the error counts as dealt with, so it is cleared and nothing is thrown.
  EXPECT_FALSE(site.errors().current().set());

  // Session errors pending: they are shown instead of the box.
  const std::size_t boxes = user_.boxes_asked().size();
  site.errors().Set({5, "s", "d", "", 0});
  // One message in the session's list is enough to make the handler show that list and leave out
  // its own box, even though show is on.
  errors_.PostText(3, "from a view");
  StdACCPACErrorHandler(site, &errors_, library.get(), true, true);
  EXPECT_EQ(user_.boxes_asked().size(), boxes);
  EXPECT_EQ(user_.errors_shown().back()[0].text, "from a view");
}

// The handler matrix: show on or off, resume on or off, with and without a
// pending error, with and without session errors.
TEST_F(Messages, StandardHandlerMatrixOfShowAndResume) {
  Site site(desktop_);
  auto library = Library();
  struct Case {
    // The situation before the call: an error in the site, messages in the session's list, and the
    // two switches.
    bool error, session_errors, show, resume;
    // What must follow: the handler's own box, a display of the session's list, and the error
    // thrown again.
    bool box, display, raised;
  };
  // Three rules cover the rows. The box needs an error, show on and no session messages. Session
  // messages are displayed whatever show says, as the row with both switches off proves. The error
  // is thrown again just when there is one and resume is off, so the last row displays but does
  // not throw.
  const Case cases[] = {
      // error, session, show, resume -> box, display, raised again
      {true, false, true, true, true, false, false},
      {true, false, true, false, true, false, true},
      {true, false, false, true, false, false, false},
      {true, false, false, false, false, false, true},
      {true, true, true, true, false, true, false},
      {true, true, false, false, false, true, true},
      {false, false, true, false, false, false, false},
      {false, true, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    // The scripted user is shared by the rows and keeps its records, so each row is judged by how
    // much they grew.
    const std::size_t boxes = user_.boxes_asked().size();
    const std::size_t displays = user_.errors_shown().size();
    if (c.error) site.errors().Set({13, "s", "Type mismatch", "", 0});
    if (c.session_errors) errors_.PostText(3, "pending");
    // An answer is queued just for the rows that expect a box, so none is left over to be taken by
    // a later row.
    if (c.box) user_.AnswerBox(host::ui::kAnswerOk);
    bool raised = false;
    try {
      StdACCPACErrorHandler(site, &errors_, library.get(), c.show, c.resume);
    } catch (const host::ui::UiException& e) {
      raised = true;
      EXPECT_EQ(e.error().number, 13);
    }
    const std::string what = std::to_string(c.error) + std::to_string(c.session_errors) +
                             std::to_string(c.show) + std::to_string(c.resume);
    EXPECT_EQ(user_.boxes_asked().size() - boxes, c.box ? 1u : 0u) << what;
    EXPECT_EQ(user_.errors_shown().size() - displays, c.display ? 1u : 0u) << what;
    EXPECT_EQ(raised, c.raised) << what;
    // An error that was thrown again is also still set in the site, and one that was resumed or
    // never there is not.
    EXPECT_EQ(site.errors().current().set(), c.raised) << what;
    // A raised error stays behind in the site, and without this the next row would start with it.
    site.errors().Clear();
    errors_.Clear();
  }
}

// Layout lists of a library's data blocks.
TEST(LayoutLists, IndexSizesAndProperties) {
  auto crlf = [](std::string text) {
    std::vector<std::uint8_t> bytes;
    for (char ch : text) {  // UTF-16LE, as the libraries carry them
      bytes.push_back(static_cast<std::uint8_t>(ch));
      // A high byte of zero is right for ASCII characters, which is what these lists are made of.
      bytes.push_back(0);
    }
    return bytes;
  };
  host::services::Localizer::Contents c;
  // Block 101 is the index from a control's class name to its layout number. A line without "=" is
  // passed over and does not spoil the lookup.
  c.data[{10, 101}] = crlf("Other=300\r\nAccpacQM4200UICtrl=200\r\nbad line");
  c.data[{10, 200}] = crlf("ScaleWidth,0\r\nScaleHeight,7200\r\nScaleWidth,9600\r\nx,1,2");
  // A line is control, property and value, with an optional fourth cell for the index in a control
  // array. The line for "none" names a control the form does not have and is skipped without
  // failing the list.
  c.data[{10, 201}] =
      crlf("lblA,Caption,Hello\r\nlblA,Width,500\r\noptB,Caption,Two,2\r\nnone,Caption,x\r\n"
           "tabC,Tab,1");
  host::services::Localizer library("AccpacQM4200ENG", std::move(c));

  std::int32_t size = 0, props = 0;
  EXPECT_FALSE(GetLangLayoutIDs("AccpacQM9999UICtrl", &library, &size, &props));
  // The class name is found whatever its letter case.
  ASSERT_TRUE(GetLangLayoutIDs("accpacqm4200uictrl", &library, &size, &props));
  EXPECT_EQ(size, 200);
  // The index names 200 alone; the property list is the block that follows, 200 + 1.
  EXPECT_EQ(props, 201);

  // A width of 0, or the current width, changes nothing.
  float height = 6000, width = 9600;
  EXPECT_TRUE(ApplySizeList(&library, size, &height, &width));
  EXPECT_EQ(height, 7200);
  EXPECT_EQ(width, 9600);
  // The answer tells whether a size was changed, not whether the list was found: height is 7200
  // and width 9600 by now, so the second run answers false, as does a block that does not exist.
  EXPECT_FALSE(ApplySizeList(&library, size, &height, &width));
  EXPECT_FALSE(ApplySizeList(&library, 999, &height, &width));

  host::ui::Desktop desktop;
  host::ui::Form& form = desktop.NewForm("frm");
  host::ui::Control& label = form.Add(host::ui::ControlKind::kLabel, "lblA");
  // Two elements share the name optB, so the caption "Two" with index 2 must reach the second and
  // not simply the first of that name.
  form.Add(host::ui::ControlKind::kOptionButton, "optB", 1);
  host::ui::Control& two = form.Add(host::ui::ControlKind::kOptionButton, "optB", 2);
  host::ui::Control& tab = form.Add(host::ui::ControlKind::kTabControl, "tabC");
  EXPECT_TRUE(ApplyPropertyList(&library, form, props));
  EXPECT_EQ(label.Get("Caption").Text(), "Hello");
  EXPECT_EQ(label.Width(), 500);
  EXPECT_EQ(two.Get("Caption").Text(), "Two");
  EXPECT_EQ(tab.Get("Tab").Int(), 0);  // a tab control stays on its tab
}

// The font list sets members of a container's font and, asked to, hands
// the font to the contained controls (a grid also as its heading font).
TEST(LayoutLists, TheFontListSetsTheContainersFontAndPassesItOn) {
  auto utf16 = [](std::string text) {
    std::vector<std::uint8_t> bytes;
    for (char ch : text) {
      bytes.push_back(static_cast<std::uint8_t>(ch));
      bytes.push_back(0);
    }
    return bytes;
  };
  host::services::Localizer::Contents c;
  // Name, Italic and Weight apply. A size of 0, a line without a comma and the unknown member Hue
  // are skipped one by one, and the lines after them still count.
  c.data[{10, 101}] =
      utf16("Name,Verdana\r\nSize,0\r\nItalic,True\r\nWeight,800\r\nno comma\r\nHue,3");
  host::services::Localizer fonts("ACCPACTmplResENG", std::move(c));
  host::services::Localizer::Contents bad;
  // Both lines are refused, a negative size and a weight that is no number, so this list is found
  // but changes nothing.
  bad.data[{10, 101}] = utf16("Size,-1\r\nWeight,x");
  host::services::Localizer nothing_applies("ACCPACTmplResFRA", std::move(bad));
  host::services::Localizer none("ACCPACTmplResDEU", {});

  host::ui::Font expected;
  expected.name = "Verdana";
  expected.italic = true;
  expected.weight = 800;
  // Bold is not in the list; it follows from the weight of 800.
  expected.bold = true;
  for (bool propagate : {false, true}) {
    // A fresh desktop for each pass, so that the fonts handed on in one pass cannot be mistaken
    // for those of the other.
    host::ui::Desktop desktop;
    host::ui::Form& form = desktop.NewForm("frm");
    host::ui::Control& label = form.Add(host::ui::ControlKind::kLabel, "lblA");
    host::ui::Control& grid = form.Add(host::ui::ControlKind::kGrid, "grdB");
    host::ui::Control& line = form.Add(host::ui::ControlKind::kLine, "linC");
    EXPECT_FALSE(ApplyFontList(&none, form, propagate));
    // Here the answer tells whether the list was found: true even though no line applies, and
    // false just above for a library without the block. ApplySizeList answers by change instead.
    EXPECT_TRUE(ApplyFontList(&nothing_applies, form, propagate));
    EXPECT_EQ(*form.font(), host::ui::Font{});
    EXPECT_TRUE(ApplyFontList(&fonts, form, propagate));
    EXPECT_EQ(*form.font(), expected);
    const host::ui::Font& passed = propagate ? expected : host::ui::Font{};
    EXPECT_EQ(*label.font(), passed) << propagate;
    EXPECT_EQ(*grid.font(), passed) << propagate;
    EXPECT_EQ(*grid.header_font(), passed) << propagate;
    // A line control has no font at all, so passing the font on must step over a null pointer.
    EXPECT_EQ(line.font(), nullptr);
  }
}

}  // namespace
}  // namespace screens::framework
