// The rules templates screen QM6203 through the UI model with the scripted
// user, on the sample company with the statement formats loaded: the object
// key, templates added, saved and deleted, categories chosen and created,
// the grid's cell rules, moving rules, Reset Reference Numbers and the
// optional-field form; and the key and numbering rules on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/runtime/links.h"
#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "pairline_company.h"
#include "screens/matching/rules_names.h"
#include "screens/matching/rules_screen.h"
#include "screens/matching/rules_templates.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"
#include "screens/framework/tests/served_as.h"

namespace screens::matching {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using framework::kSaveButton;

using testing::Row;

// Names of controls on the screen's main form. The tests hand them to the scripted user, which
// finds a control by its name, so a renamed control has to be renamed here too.
constexpr char kCode[] = "fecQMZQDF_DFAULTCODE";
constexpr char kDesc[] = "fecQMZQDF_DFAULTDESC";
constexpr char kCategory[] = "fecQMZQDF_CATEGORY";
constexpr char kGrid[] = "avlcQMPLIN_ZQDF";

// ---- The key and the numbering on their own

TEST(RulesKeyParts, ReadByPosition) {
  // The key has fixed columns: template code 12 wide from position 0, category 12 from 12, rule
  // code 30 from 24, one blank at 54, the uniquifier 10 wide from 55, then " HIST". That is 12 +
  // 12 + 30 + 1 + 10 + 5 = 70, which the assertion checks before the cases cut the string by
  // position.
  const std::string full = std::string("NETBANK     ") + "CHEQUES     " +
                           std::string("CHQ001").append(24, ' ') + " " + "20        " + " HIST";
  ASSERT_EQ(full.size(), 70u);
  struct Case {
    std::string key;
    std::string code, category, trans;
    std::optional<std::int32_t> uniquifier;
    bool history;
  };
  // Keys cut off at different points. The first 15 characters end inside the category and give
  // "CHE". The first 58 end inside the uniquifier, whose "20 " still reads as 20. "ABC" in that
  // column is no number and gives no uniquifier, while the parts before it are still read. Only
  // the full 70 characters set the history flag.
  const Case cases[] = {
      {full.substr(0, 65), "NETBANK", "CHEQUES", "CHQ001", 20, false},
      {full, "NETBANK", "CHEQUES", "CHQ001", 20, true},
      {"", "", "", "", std::nullopt, false},
      {"NET", "NET", "", "", std::nullopt, false},
      {full.substr(0, 15), "NETBANK", "CHE", "", std::nullopt, false},
      {full.substr(0, 55) + "ABC       ", "NETBANK", "CHEQUES", "CHQ001", std::nullopt, false},
      {full.substr(0, 58), "NETBANK", "CHEQUES", "CHQ001", 20, false},
  };
  for (const Case& c : cases) {
    const RulesKey k = ParseRulesKey(c.key);
    EXPECT_EQ(k.template_code, c.code) << c.key;
    EXPECT_EQ(k.category, c.category) << c.key;
    EXPECT_EQ(k.code, c.trans) << c.key;
    EXPECT_EQ(k.uniquifier, c.uniquifier) << c.key;
    EXPECT_EQ(k.history, c.history) << c.key;
  }
}

// A bound is twelve characters, the highest reference a prefix can have. "CHQA" is followed by
// eight nines. "CH " loses its trailing blank and is set right in the four prefix places, giving
// two blanks, CH and eight nines. No prefix gives two blanks and ten nines. The next number is the
// digits after the prefix plus one, so 00000041 gives 00000042. The prefix matches in any case,
// and a reference without digits starts at 1. A different or an empty prefix gives no number.
TEST(ReferenceNumbering, BoundAndNextNumber) {
  EXPECT_EQ(ReferenceBound(""), "  9999999999");
  EXPECT_EQ(ReferenceBound("CHQA"), "CHQA99999999");
  EXPECT_EQ(ReferenceBound("CH "), "  CH99999999");
  EXPECT_EQ(NextNumberAfter("CHQA00000041", "CHQA"), "00000042");
  EXPECT_EQ(NextNumberAfter("chqa00000007", "CHQA"), "00000008");
  EXPECT_EQ(NextNumberAfter("CHQA00000041", ""), std::nullopt);
  EXPECT_EQ(NextNumberAfter("DEP00000041", "CHQA"), std::nullopt);
  EXPECT_EQ(NextNumberAfter("CHQA", "CHQA"), "00000001");
  // The code and the category go through the filter's own quoting, so a quote inside a code stays
  // part of the value. The bank number is numeric and stands unquoted.
  EXPECT_EQ(CategoryFilter("Q\"T", 301, "A"),
            "DFAULTCODE = " + host::db::FilterQuote("Q\"T") + " AND BANKNO = 301 AND CATEGORY = " +
                host::db::FilterQuote("A"));
}

// ---- The screen

class PreparedRules {
 public:
  // Builds the company once. The tests work on copies of its database file, so whatever is stored
  // here is the starting state of each of them.
  PreparedRules() {
    testing::MakePairlineCompany(path(), dir_.path(), true);
    auto on = host::testing::SignOnTo(path(), "ADMIN");
    // NETBANK: OTHER, CHEQUES with two rules, DEPOSITS with one, EMPTYCAT
    // without rules; the numbered rows for Reset Reference Numbers.
    struct R {
      const char *category, *code, *uniquifier, *autonumber, *prefix, *next;
    };
    // Each category has one DEFAULTCODE row beside its rules. The grid leaves that row out, so
    // CHEQUES shows two rules while three rows are stored. Three rows have the automatic numbering
    // flag: two in CHEQUES and the DEFAULTCODE row of DEPOSITS. The next numbers of the CHEQUES
    // and DEPOSITS rows run from 3 to 7 without repeats, so a test can tell which rows a reset has
    // changed.
    const R rules[] = {
        {"OTHER", "DEFAULTCODE", "10", "0", "", "00000001"},
        {"CHEQUES", "DEFAULTCODE", "10", "1", "CHQA", "00000003"},
        {"CHEQUES", "CHQ001", "20", "1", "CHQA", "00000004"},
        {"CHEQUES", "CHQ002", "30", "0", "CHQA", "00000005"},
        {"DEPOSITS", "DEFAULTCODE", "10", "1", "", "00000006"},
        {"DEPOSITS", "DEP001", "20", "0", "", "00000007"},
        {"EMPTYCAT", "DEFAULTCODE", "10", "0", "", "00000001"},
    };
    for (const R& r : rules) {
      Insert(on->client, "QM0051",
             {{"DFAULTCODE", "NETBANK"}, {"BANKNO", "301"}, {"CATEGORY", r.category},
              {"TRANSCODE", r.code}, {"UNIQUIFIER", r.uniquifier},
              {"DFAULTDESC", "Net bank rules"}, {"ENTRYDESC", std::string(r.code) + " rule"},
              {"AUTONUMBER", r.autonumber}, {"PREFIX", r.prefix}, {"NEXTNUMBER", r.next}});
    }
    // A second template on the same format. It is the one to switch to when NETBANK has unsaved
    // edits, and it must survive when NETBANK is deleted.
    Insert(on->client, "QM0051",
           {{"DFAULTCODE", "OTHERSET"}, {"BANKNO", "301"}, {"CATEGORY", "OTHER"},
            {"TRANSCODE", "DEFAULTCODE"}, {"UNIQUIFIER", "10"}, {"DFAULTDESC", "Other set"}});
    // The seeding is a function of its own because the fatal ASSERT macros need a function
    // returning void and do not compile in a constructor. A failure there ends the seeding and
    // fails the test run, but the constructor itself goes on to its end.
    SeedReferences(on->client);
  }
  // Cash book references of two banks.
  static void SeedReferences(host::client::Client& client) {
    // The two cash book banks, stored as given.
    host::client::View b;
    ASSERT_TRUE(client.Open("QM0003", &b).ok());
    ASSERT_TRUE(b.Put("999999997", "10").ok());
    for (const char* bank : {"TDBANK", "SAVINGS"}) {
      ASSERT_TRUE(b.Run(QM_OP_INIT).ok());
      ASSERT_TRUE(b.Put("BANKCODE", bank).ok());
      ASSERT_TRUE(b.Run(QM_OP_INSERT).ok()) << bank;
    }
    ASSERT_TRUE(b.Run(QM_OP_POST).ok());
    host::client::View t;
    ASSERT_TRUE(client.Open("QM0018", &t).ok());
    ASSERT_TRUE(t.Put("999999997", "10").ok());
    int u = 9000;
    // For TDBANK the highest reference, 41, is inserted before 7, so taking the last one inserted
    // would give the wrong number. The 99 of SAVINGS shares the prefix; a reset that ignored the
    // bank would arrive at 00000100 instead of 00000042.
    for (const auto& [bank, reference] : std::vector<std::pair<std::string, std::string>>{
             {"TDBANK", "CHQA00000041"}, {"TDBANK", "CHQA00000007"}, {"SAVINGS", "CHQA00000099"}}) {
      ASSERT_TRUE(t.Run(QM_OP_INIT).ok());
      // The counter is raised before use, so the three references get the uniquifiers 9001, 9002
      // and 9003.
      for (const auto& [f, v] : Row{{"BANKCODE", bank}, {"REFERENCE", reference},
                                    {"UNIQUIFIER", std::to_string(++u)}, {"DATE", "2026-01-15"}})
        ASSERT_TRUE(t.Put(f, v).ok()) << f;
      ASSERT_TRUE(t.Run(QM_OP_INSERT).ok()) << reference;
    }
    ASSERT_TRUE(t.Run(QM_OP_POST).ok());
  }
  // The database file inside the temporary folder. It exists as long as this object does, and the
  // fixture copies it for each test.
  std::string path() const { return (dir_.path() / "ready.db").string(); }

  static void Insert(host::client::Client& client, const char* roto, const Row& row) {
    testing::InsertRecord(client, roto, row);
  }

 private:
  host::testing::TempDir dir_{"qm-rules-screen"};
};

class RulesScreenTest : public ::testing::Test {
 protected:
  // Runs once for each test suite, before its first fixture is built. The derived suite
  // ResetNumbers inherits it and shares the static company, so the null check keeps a second suite
  // from building it again. The two variables are cleared first, so values inherited from the
  // shell cannot reach the tests.
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    if (prepared_ == nullptr) prepared_ = std::make_unique<PreparedRules>();
  }
  // A step the scripted user could not carry out fails the test here as well, even when the test's
  // own expectations happened to hold.
  void TearDown() override { EXPECT_TRUE(user_.faults().empty()); }

  // Signs on to this test's copy of the company and opens the screen through the desktop host,
  // with `key` as the object key. A test may call it again to start afresh and then works with the
  // new pointer. The result is null when the screen does not come up, so tests assert it before
  // using it.
  RulesScreen* Open(const std::string& key = {}) {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = "ADMIN";
    std::string error;
    // The host was built on the sign-on object and must go before it. In the other order the host
    // would for a moment refer to a sign-on that no longer exists.
    host_.reset();
    sign_on_.reset();
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    host_ = std::make_unique<desk::DesktopHost>(desktop_, *sign_on_);
    const framework::ScreenRow* row = framework::FindScreen("AccpacQM6203");
    // The host makes the screen through this callback, which reaches into the fixture for the
    // language libraries. The callback holds `this`, so the host must not outlive the fixture.
    host_->Register(row->program_id,
                    [this, row](ui::Desktop& d) { return row->make(*row, d, libraries_); });
    auto* s = dynamic_cast<RulesScreen*>(host_->Open(row->program_id, key));
    // A screen object can exist although its application did not open. Both cases come back as
    // null, so a test that gets a pointer has an open screen.
    if (s == nullptr || !s->UIAppIsOpen()) return nullptr;
    return s;
  }
  // Types into a control and lets the desktop handle what follows. Without a form the main window
  // is meant. Answers to message boxes have to be scripted before this call, because the events
  // run here and a box that appears needs its answer waiting.
  void Type(RulesScreen& s, const std::string& control, const std::string& text,
            std::int32_t form = -1) {
    user_.Type(control, text, ui::kNoIndex, form == -1 ? s.control().window() : form);
    desktop_.DoEvents();
  }
  void Click(RulesScreen& s, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  // A list's rules, without the blank row that takes a new one.
  static int Rows(ui::ViewGrid& g) { return g.RowCount() - (g.blank_row() != 0 ? 1 : 0); }
  // True only when the control is both enabled and visible. A false result does not say which of
  // the two is missing.
  static bool Usable(RulesScreen& s, const std::string& name, int index = ui::kNoIndex) {
    const ui::Control& c =
        index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  // The texts shown to the user since the test began: box prompts first, then error messages.
  // `from` skips earlier box prompts only; the error messages are returned in full whatever its
  // value.
  std::vector<std::string> Asked(std::size_t from = 0) const {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < user_.boxes_asked().size(); ++i)
      texts.push_back(user_.boxes_asked()[i].prompt);
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) texts.push_back(m.text);
    return texts;
  }
  // Looks for a part of a text in everything shown so far in the test. A message from an earlier
  // step still matches later, so a check after a second action needs wording that the first one
  // did not produce.
  bool AskedText(const std::string& text) const {
    for (const std::string& t : Asked())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  // Counts rows in the company's database and not on the screen, so it shows what was really
  // stored. DEFAULTCODE rows count too unless the filter leaves them out.
  std::int32_t Count(const std::string& filter) {
    return host::testing::FilterCount(company_.path(), "QM0051", filter);
  }
  // Reads one field of a stored NETBANK rule over a sign-on of its own, so edits still waiting on
  // the screen do not show. The five key fields must be set before the read. A missing row or a
  // failed field gives "(none)", which no expected value in these tests equals.
  std::string Stored(const char* category, const char* code, const char* uniquifier,
                     const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string text = "(none)";
    if (on->client.Open("QM0051", &v).ok() && v.Run(QM_OP_INIT).ok()) {
      for (const auto& [f, value] : Row{{"DFAULTCODE", "NETBANK"}, {"BANKNO", "301"},
                                        {"CATEGORY", category}, {"TRANSCODE", code},
                                        {"UNIQUIFIER", uniquifier}})
        v.Put(f, value);
      if (!v.Run(QM_OP_READ).ok() || !v.Get(field, &text).ok()) text = "(none)";
    }
    return text;
  }
  // Each stored row of `roto` the filter selects: its fields joined by "=".
  std::vector<std::string> Listed(const char* roto, const std::string& filter,
                                  const std::vector<const char*>& fields) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::vector<std::string> rows;
    // A failure gives one row reading "(none)" and not an empty list. A test that expects no rows
    // would otherwise pass when the view could not be opened at all.
    if (!on->client.Open(roto, &v).ok() || !v.Browse(filter, true).ok()) return {"(none)"};
    while (v.Run(QM_OP_FETCH).status == 0) {
      std::string row;
      for (const char* f : fields) {
        std::string text;
        v.Get(f, &text);
        // The separator is added once the row has some text. Fields "A" and "5" give "A=5", and a
        // blank second field gives "A=". The values are trimmed, so lists from views with
        // different field widths can be compared.
        row += (row.empty() ? "" : "=") + host::core::Trimmed(text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Serves QM0051 from its build that refuses every delete and every write
  // of a rule set whose code begins "REFUSE", while the object lives.
  std::unique_ptr<framework::test_support::ServedAs> RefusingRules() {
    // The replacement is in force for as long as the returned object lives. Tests take it before
    // they open the screen, and any row whose code begins with "REFUSE" must be inserted before
    // that, since the replacement would turn it down.
    return std::make_unique<framework::test_support::ServedAs>(company_.path() + ".registry",
                                                               "QM0051", "QMZQDFRF",
                                                               QM_REFUSING_RULES);
  }
  // Builds an object key in the columns ParseRulesKey reads: 12 + 12 + 30 + 1 + 10 = 65
  // characters. Shorter parts are filled with blanks and longer ones cut to their width, so later
  // parts stay in position. A history key is this text with " HIST" added.
  static std::string Key(const std::string& code, const std::string& category,
                         const std::string& trans, const std::string& uniquifier) {
    const auto pad = [](std::string t, std::size_t n) {
      t.resize(n, ' ');
      return t;
    };
    return pad(code, 12) + pad(category, 12) + pad(trans, 30) + " " + pad(uniquifier, 10);
  }

  // Kept for the process, its folder removed at exit.
  static std::unique_ptr<PreparedRules> prepared_;
  // Gives each test its own copy of the prepared database, so no test sees what another one
  // stored. The suite's set-up has filled prepared_ before a fixture is constructed. A failed copy
  // throws and does not return a status.
  host::testing::TestCompany company_{[](const std::string& path, std::string*) -> host::Status {
    std::filesystem::copy_file(prepared_->path(), path,
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
  }};
  // The order of these members matters, as they are destroyed from the last to the first. The host
  // goes before the sign-on, and both go before the driver, the desktop and the libraries that the
  // host and its screens use.
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  std::unique_ptr<desk::DesktopHost> host_;
};
std::unique_ptr<PreparedRules> RulesScreenTest::prepared_;

// The key names CHQ002, the second rule of CHEQUES. A screen that ignored the rule part and stayed
// on the first row would show CHQ001 and fail.
TEST_F(RulesScreenTest, KeyOpensTemplateCategoryAndRule) {
  RulesScreen* s = Open(Key("NETBANK", "CHEQUES", "CHQ002", "30"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->template_code(), "NETBANK");
  EXPECT_EQ(s->category(), "CHEQUES");
  EXPECT_EQ(Rows(s->grid()), 2);
  EXPECT_EQ(s->rules().FieldValue("TRANSCODE").Text(), "CHQ002");
  EXPECT_TRUE(Usable(*s, "APP_New_Button"));
  EXPECT_FALSE(s->viewer());
}

TEST_F(RulesScreenTest, HistoryKeyOpensAViewer) {
  // Key pads the uniquifier to ten places whether or not blanks are passed in, so the suffix
  // begins at position 65, where the history flag is read.
  RulesScreen* s = Open(Key("NETBANK", "CHEQUES", "CHQ001", "20  ") + " HIST");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->viewer());
  EXPECT_EQ(s->category(), "CHEQUES");
  EXPECT_EQ(s->rules().FieldValue("TRANSCODE").Text(), "CHQ001");
  for (const char* b : {"APP_New_Button", "APP_Save_Button", "APP_Delete_Button"})
    EXPECT_FALSE(Usable(*s, b)) << b;
  EXPECT_TRUE(s->grid().Get(ui::props::kReadOnly).Bool());
}

TEST_F(RulesScreenTest, EmptyOrShortKeysOpenWithoutCrash) {
  // An empty key, a code of three letters that no template has, and a key cut off inside the
  // category. The last reads as NETBANK with category CH. Only this one brings up a question, so
  // only this one gets an answer.
  for (const std::string key : {std::string(), std::string("NET"), std::string("NETBANK     CH")}) {
    // A category the template lacks is offered for creation.
    if (key.size() > 12) user_.AnswerBox(ui::kAnswerNo);
    RulesScreen* s = Open(key);
    ASSERT_NE(s, nullptr) << key;
    if (key.empty()) EXPECT_EQ(s->template_code(), "");
  }
}

TEST_F(RulesScreenTest, AnotherTemplateAfterEditsAsksAndCancelKeepsTheCode) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  EXPECT_EQ(s->template_code(), "NETBANK");
  EXPECT_EQ(s->category(), "OTHER");
  EXPECT_EQ(Rows(s->grid()), 1);  // the catch-all row
  Type(*s, kDesc, "Changed rules");
  EXPECT_TRUE(Usable(*s, kSaveButton));
  // The answer is scripted before the typing that raises the question. Cancel must restore the old
  // code both on the screen and in the header record; otherwise the Save that follows would go to
  // the wrong template.
  user_.AnswerBox(ui::kAnswerCancel);
  Type(*s, kCode, "OTHERSET");
  EXPECT_TRUE(AskedText("Do you want to save your changes to Rules Template NETBANK?"));
  EXPECT_EQ(s->template_code(), "NETBANK");
  EXPECT_EQ(s->header().FieldValue("DFAULTCODE").Text(), "NETBANK");
  // Save stores the description.
  Click(*s, kSaveButton);
  EXPECT_EQ(Stored("OTHER", "DEFAULTCODE", "10", "DFAULTDESC"), "Changed rules");
  EXPECT_FALSE(Usable(*s, kSaveButton));
}

TEST_F(RulesScreenTest, AddNeedsAFormatAndCreatesTheTemplate) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // An unknown code starts a new template, and the save button then reads Add. It goes back to
  // Save once the template is stored, which the last check of this test relies on.
  Type(*s, kCode, "NEWSET");
  EXPECT_EQ(s->control().Item(kSaveButton).Get(ui::props::kCaption).Text(), "&Add");
  Click(*s, kSaveButton);
  EXPECT_TRUE(AskedText("Please select a bank format."));
  EXPECT_EQ(Count("DFAULTCODE = \"NEWSET\""), 0);
  // The description's finder lists the formats; the first is taken.
  user_.Button(kDesc, ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  const std::string format = s->header().FieldValue("BANKNO").Text();
  // A format number of 0 means that none has been chosen. The test stops here if the finder filled
  // in nothing, since the counts below are for the chosen format.
  ASSERT_NE(format, "0");
  Click(*s, kSaveButton);
  EXPECT_EQ(s->category(), "OTHER");
  EXPECT_EQ(Rows(s->grid()), 1);
  // Adding writes ten DEFAULTCODE rows and, beside them, as many rules as QM0050 has rows for the
  // chosen format. The second count is taken from the data, so it holds for whichever format the
  // finder lists first.
  EXPECT_EQ(Count("DFAULTCODE = \"NEWSET\" AND TRANSCODE = \"DEFAULTCODE\""), 10);
  const std::int32_t codes =
      host::testing::FilterCount(company_.path(), "QM0050", "BANKNO = " + format);
  EXPECT_EQ(Count("DFAULTCODE = \"NEWSET\" AND TRANSCODE != \"DEFAULTCODE\""), codes);
  EXPECT_EQ(s->control().Item(kSaveButton).Get(ui::props::kCaption).Text(), "&Save");
}

// What a finder of the format box lists for what was typed: the formats
// whose number is the typed number or whose name holds the text in any case.
TEST(FormatFinderFilter, FindsFormatsByNumberAndName) {
  const std::vector<ListedFormat> formats = {
      {1, "Import script"}, {11, "Bank 1 CSV"}, {301, "Generic CSV"}, {302, "Generic typed records"}};
  // A number must match in full, while a name may match in part. "1" finds format 1 by its number
  // and 11 by the 1 in "Bank 1 CSV", but not 301. The typed text only selects formats; the filter
  // is made of their numbers, in the order of the list. When nothing matches, the condition BANKNO
  // = 0 contradicts BANKNO > 0 and no row is listed.
  const std::pair<const char*, const char*> cases[] = {
      {"", "BANKNO > 0"},
      {"  ", "BANKNO > 0"},
      {"1", "BANKNO > 0 AND (BANKNO = 1 OR BANKNO = 11)"},
      {"301", "BANKNO > 0 AND (BANKNO = 301)"},
      {"generic csv", "BANKNO > 0 AND (BANKNO = 301)"},
      {" GENERIC ", "BANKNO > 0 AND (BANKNO = 301 OR BANKNO = 302)"},
      {"csv", "BANKNO > 0 AND (BANKNO = 11 OR BANKNO = 301)"},
      // Nothing found lists nothing; a typed filter text stays text.
      {"\" OR BANKNO > 0", "BANKNO > 0 AND (BANKNO = 0)"},
  };
  for (const auto& [typed, filter] : cases) EXPECT_EQ(FormatFinderFilter(formats, typed), filter) << typed;
}

// The format box of a new template is captioned; its finder lists the
// formats found by what was typed in it and the pick fills the format.
TEST_F(RulesScreenTest, TheFormatBoxFindsFormatsByNumberAndName) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->control().Item(rules_names::kFormatDescBox).Get(ui::props::kCaption).Text(), "Statement Format");
  Type(*s, kCode, "NEWSET");
  struct Case {
    const char* typed;
    std::string first;  // the first row listed
    std::size_t rows;
  };
  // The same format is found once by its name and once by its number. The second round starts with
  // the format already filled in, so it also covers replacing an earlier choice.
  const Case cases[] = {{"generic csv", "301 | Generic CSV", 1}, {"301", "301 | Generic CSV", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(*s, rules_names::kFormatDescBox, c.typed);
    std::vector<std::string> rows;
    std::string title;
    user_.Button(rules_names::kFormatDescBox, ui::kButtonFinder, ui::kNoIndex, s->control().window());
    // Reads the finder while it is open. An ASSERT inside this function leaves only the function
    // and not the test, so the row count is asserted again outside before the first row is used.
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->name(), "frmFinder");
      rows = f->Item("lstRows").items();
      title = f->Get(ui::props::kCaption).Text();
    });
    user_.Cell("lstRows", ui::CellAction::kClick, 0);
    user_.Click("cmdSelect");
    desktop_.DoEvents();
    EXPECT_EQ(title, "Statement Format");
    ASSERT_EQ(rows.size(), c.rows) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows.front(), c.first);
    EXPECT_EQ(s->header().FieldValue("BANKNO").Text(), "301");
    EXPECT_EQ(s->header().FieldValue("FORMATDESC").Text(), "Generic CSV");
  }
  Click(*s, kSaveButton);
  EXPECT_EQ(s->category(), "OTHER");
  EXPECT_EQ(Count("DFAULTCODE = \"NEWSET\" AND BANKNO = 301 AND TRANSCODE = \"DEFAULTCODE\""), 10);
}

// One template is taken through the life of its categories. The steps depend on each other, and
// the deletion of OTHER has to come last because it removes everything the earlier steps work on.
TEST_F(RulesScreenTest, CategoriesCreateDeleteAndRefuse) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  Type(*s, kCategory, "CHEQUES");
  EXPECT_EQ(s->category(), "CHEQUES");
  EXPECT_EQ(Rows(s->grid()), 2);
  // A new category: No puts the old one back.
  user_.AnswerBox(ui::kAnswerNo);
  Type(*s, kCategory, "FOREX");
  EXPECT_TRUE(AskedText("Do you want to create a new Category [FOREX]?"));
  EXPECT_EQ(s->category(), "CHEQUES");
  EXPECT_EQ(s->header().FieldValue("CATEGORY").Text(), "CHEQUES");
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"FOREX\""), 0);
  // Yes creates it and it stays selected.
  user_.AnswerBox(ui::kAnswerYes);
  Type(*s, kCategory, "FOREX");
  EXPECT_EQ(s->category(), "FOREX");
  // A new category starts with a single row.
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"FOREX\""), 1);
  // A category with rules is not deleted.
  Type(*s, kCategory, "CHEQUES");
  Click(*s, "APP_Delete_Button");
  EXPECT_TRUE(AskedText("You must delete all the rules associated with this category"));
  // All three rows are still there: the DEFAULTCODE row and the two rules that stand in the way of
  // the delete.
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"CHEQUES\""), 3);
  // One without rules is, after 24404.
  Type(*s, kCategory, "EMPTYCAT");
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "APP_Delete_Button");
  EXPECT_TRUE(AskedText("Are you sure you want to delete Category EMPTYCAT?"));
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"EMPTYCAT\""), 0);
  // OTHER deletes the whole template after 24403.
  Type(*s, kCategory, "OTHER");
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "APP_Delete_Button");
  EXPECT_TRUE(AskedText("all Categories associated with Rules Template NETBANK"));
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\""), 0);
  EXPECT_EQ(Count("DFAULTCODE = \"OTHERSET\""), 1);
  EXPECT_EQ(s->template_code(), "");
}

// A category holding a quote selects only its own rules.
TEST_F(RulesScreenTest, ACategoryHoldingAQuoteSelectsOnlyItself) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    // The quoted category gets a DEFAULTCODE row and one rule, so the grid should list exactly
    // one. The surrounding block ends this sign-on before the screen opens its own.
    for (const auto& [code, uniquifier] :
         std::vector<std::pair<const char*, const char*>>{{"DEFAULTCODE", "10"}, {"CHQ001", "40"}})
      PreparedRules::Insert(on->client, "QM0051",
                            {{"DFAULTCODE", "NETBANK"}, {"BANKNO", "301"}, {"CATEGORY", "CH\"Q"},
                             {"TRANSCODE", code}, {"UNIQUIFIER", uniquifier},
                             {"ENTRYDESC", "quoted category"}});
  }
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  Type(*s, kCategory, "CH\"Q");
  EXPECT_EQ(s->category(), "CH\"Q");
  ASSERT_EQ(Rows(s->grid()), 1);
  EXPECT_EQ(host::core::Trimmed(s->rules().FieldValue("ENTRYDESC").Text()), "quoted category");
  // Going back to an ordinary category shows that the quote left nothing behind in the filter:
  // CHEQUES lists its two rules again.
  Type(*s, kCategory, "CHEQUES");
  EXPECT_EQ(Rows(s->grid()), 2);
}

TEST_F(RulesScreenTest, GridCellRules) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  ui::ViewGrid& g = s->grid();
  // The catch-all row: no code finder, "All".
  EXPECT_EQ(g.CellText(1, g.ColumnOf("TRCODEDESC")), "All");
  EXPECT_FALSE(g.ShowFinder(g.ColumnOf("TRANSCODE")));
  Type(*s, kCategory, "CHEQUES");
  user_.Cell(kGrid, ui::CellAction::kClick, 1, g.ColumnOf("ENTRYDESC"), {}, s->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(s->rules().FieldValue("TRANSCODE").Text(), "CHQ001");
  // Types into a cell of the first row and handles the events, so rules that react to one field
  // have run before the next is typed.
  const auto put = [&](const char* field, const std::string& text) {
    user_.Cell(kGrid, ui::CellAction::kType, 1, g.ColumnOf(field), text, s->control().window());
    desktop_.DoEvents();
  };
  // Asks the grid whether a cell may be edited, without editing it. The third argument goes in as
  // false and comes back true when the screen refuses.
  const auto refused = [&](const char* field) {
    return g.Fire(ui::events::kCanEdit, {1, g.ColumnOf(field), false, std::string(field)})
        .args[2]
        .Bool();
  };
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> puts;
    const char* field;
    std::string value;  // the field's value afterwards ("" for none checked)
    std::vector<const char*> locked, open;
  };
  // The cases run in this order on the same row and build on each other. The amount of -10.00 from
  // the first is still there for the second, so entry type 2 gives 3. The third sets 10.00 and
  // gets 6. Passing through type 0 makes the following 2 a real change, so the value is worked out
  // again.
  const Case cases[] = {
      {"A/P on a negative amount", {{"STMTAMOUNT", "-10.00"}, {"ENTRYTYPE", "1"}}, "AUTOALLOC",
       "5", {"TAXGROUP", "TAXCLASS1", "ACCT", "DISTCODE"}, {"AUTOALLOC"}},
      {"A/R refund by sign", {{"ENTRYTYPE", "0"}, {"ENTRYTYPE", "2"}}, "AUTOALLOC", "3",
       {"TAXGROUP", "TAXCLASS1"}, {"AUTOALLOC"}},
      {"A/R receipt by sign", {{"STMTAMOUNT", "10.00"}, {"ENTRYTYPE", "0"}, {"ENTRYTYPE", "2"}},
       "AUTOALLOC", "6", {}, {}},
      {"misc entry", {{"ENTRYTYPE", "0"}}, "ENTRYTYPE", "0", {"AUTOALLOC"},
       {"TAXGROUP", "TAXCLASS1", "ACCT", "DISTCODE"}},
      {"method 0 blanks the compare text", {{"COMPARMETH", "2"}, {"COMPARDESC", "ABC"}, {"COMPARMETH", "0"}},
       "COMPARDESC", "", {"COMPARDESC", "SWTAXINCL1", "CLASSTYPE", "AUTONUMBER"}, {}},
      {"a vendor names the entry", {{"ENTRYTYPE", "1"}, {"ENTRYDESC", ""}, {"MISCCODE", "1000"}},
       "ENTRYDESC", "Office Supplies Ltd.", {}, {}},
  };
  for (const Case& c : cases) {
    for (const auto& [field, text] : c.puts) put(field, text);
    // The value is compared in every case, so the empty text of the method 0 case demands that
    // COMPARDESC is really blank.
    EXPECT_EQ(host::core::Trimmed(s->rules().FieldValue(c.field).Text()), c.value) << c.what;
    for (const char* f : c.locked) EXPECT_TRUE(refused(f)) << c.what << " " << f;
    for (const char* f : c.open) EXPECT_FALSE(refused(f)) << c.what << " " << f;
  }
  // A distribution code locks the account.
  put("ENTRYTYPE", "0");
  // The code is put straight into the rules record and not typed into the cell, so the lock has to
  // follow from the record. Entry type 0 comes first because it leaves the account open, as the
  // table above shows; the refusal can then only come from the distribution code.
  user_.Call([&] { s->rules().Put("DISTCODE", ui::Value(std::string("D1")), false); });
  desktop_.DoEvents();
  EXPECT_TRUE(refused("ACCT"));
  EXPECT_TRUE(Usable(*s, kSaveButton));
}

TEST_F(RulesScreenTest, TaxFormOfARuleRow) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View a;
    ASSERT_TRUE(on->client.Open("TX0002", &a).ok());
    // The tax data is changed before the screen opens: PST no longer allows included tax, and the
    // ONT group loses its second authority for type 1. Without this, both authorities would accept
    // the tick and both tax types would list the same names.
    ASSERT_TRUE(a.Put("AUTHORITY", "PST").ok() && a.Run(QM_OP_READ).ok());
    ASSERT_TRUE(a.Put("INCLUDABLE", "0").ok() && a.Run(QM_OP_UPDATE).ok());
    // Sales in Ontario pay GST alone (the rule's purchases pay both).
    host::client::View g;
    ASSERT_TRUE(on->client.Open("TX0003", &g).ok());
    ASSERT_TRUE(g.Put("GROUPID", "ONT").ok() && g.Put("TTYPE", "1").ok() && g.Run(QM_OP_READ).ok());
    ASSERT_TRUE(g.Put("AUTHORITY2", "", false).ok() && g.Run(QM_OP_UPDATE).ok());
  }
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  Type(*s, kCategory, "CHEQUES");
  ui::ViewGrid& g = s->grid();
  user_.Cell(kGrid, ui::CellAction::kClick, 1, g.ColumnOf("ENTRYDESC"), {}, s->control().window());
  user_.Cell(kGrid, ui::CellAction::kType, 1, g.ColumnOf("TAXGROUP"), "ONT", s->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(host::core::Trimmed(s->rules().FieldValue("TAXGROUP").Text()), "ONT");
  // The steps below are scripted while the tax form is open, and what they see is gathered in
  // variables. The comparisons come after the form has closed, so a wrong value cannot leave the
  // form waiting for input.
  std::vector<std::string> seen;
  user_.Cell(kGrid, ui::CellAction::kButton, 1, g.ColumnOf("TAXGROUP"), {}, s->control().window());
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), "frmTax");
    EXPECT_EQ(f->Get(ui::props::kCaption).Text(), "Tax");
    for (int row = 1; row <= 5; ++row)
      if (f->Item("lblTaxAuth_TAX", row).Get(ui::props::kVisible).Bool())
        seen.push_back(f->Item("lblTaxAuth_TAX", row).Get(ui::props::kCaption).Text());
    // The entry grid has no tax-included column.
    EXPECT_FALSE(f->Item("chkTaxIncl_Tax_Header", 1).Get(ui::props::kVisible).Bool());
  });
  // The authorities a grid of the form shows.
  const auto authorities = [&](const char* label, std::vector<std::string>* shown) {
    // The label and the pointer are captured by value because the scripted step can run after this
    // helper has returned. The vector itself belongs to the test and lives long enough.
    user_.Call([this, label, shown] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      // The form has five rows for authorities. Unused ones have a blank caption, so they are
      // skipped and the result holds only the names in use.
      for (int row = 1; row <= 5; ++row) {
        const std::string a = f->Item(label, row).Get(ui::props::kCaption).Text();
        if (!a.empty()) shown->push_back(a);
      }
    });
  };
  std::vector<std::string> entry, sales, entry_sales, purchases;
  authorities("lblTaxAuth_Tax_Header", &entry);
  // Another tax type refills both grids with that type's authorities.
  user_.Type("fecQMZQDF_CLASSTYPE", "1");
  authorities("lblTaxAuth_TAX", &sales);
  authorities("lblTaxAuth_Tax_Header", &entry_sales);
  // Back to type 2, which has both authorities. The clicks that follow need PST to be in row 2
  // again.
  user_.Type("fecQMZQDF_CLASSTYPE", "2");
  authorities("lblTaxAuth_TAX", &purchases);
  // PST does not allow included taxes; GST does.
  user_.Click("chkTaxIncl_TAX", 2);
  user_.Click("chkTaxIncl_TAX", 1);
  user_.Cell("tabDetail", ui::CellAction::kClick, 1);
  user_.Type("fecTaxClass_Tax_Header", "2", 1);
  // The class finder lists the authority's entry classes from the cell's class on.
  std::string listed_first;
  user_.Button("fecTaxClass_Tax_Header", ui::kButtonFinder, 1);
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->name(), "frmFinder");
    const ui::Control& list = f->Item("lstRows");
    // The finder's current row is read only when the index is within the list. Otherwise the text
    // stays empty and the later check for a leading "2 " fails with a clear message.
    const int at = list.Get(ui::props::kListIndex).Int();
    if (at >= 0 && at < static_cast<int>(list.items().size())) listed_first = list.items()[at];
  });
  user_.Click("cmdCancel");
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"Goods and Services Tax", "Provincial Sales Tax"}));
  EXPECT_EQ(entry, seen);
  EXPECT_TRUE(listed_first.starts_with("2 ")) << listed_first;
  EXPECT_EQ(sales, std::vector<std::string>{"Goods and Services Tax"});
  EXPECT_EQ(entry_sales, std::vector<std::string>{"Goods and Services Tax"});
  EXPECT_EQ(purchases, (std::vector<std::string>{"Goods and Services Tax", "Provincial Sales Tax"}));
  EXPECT_TRUE(AskedText("Invalid input. Tax Authority PST does not allow included taxes."));
  // The changed row waits for Save.
  EXPECT_TRUE(Usable(*s, kSaveButton));
  Click(*s, kSaveButton);
  // The refused tick on PST in row 2 is stored as 0, and the accepted one on GST in row 1 as 1.
  // The class typed in the first row of the header grid ends up in HTAXCLASS1, separate from the
  // class of the entry.
  EXPECT_EQ(Stored("CHEQUES", "CHQ001", "20", "SWTAXINCL1"), "1");
  EXPECT_EQ(Stored("CHEQUES", "CHQ001", "20", "SWTAXINCL2"), "0");
  EXPECT_EQ(Stored("CHEQUES", "CHQ001", "20", "HTAXCLASS1"), "2");
  // Closed without a change, the row is left as it is.
  user_.Cell(kGrid, ui::CellAction::kButton, 1, g.ColumnOf("TAXGROUP"), {}, s->control().window());
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  EXPECT_FALSE(Usable(*s, kSaveButton));
  // Entry type 1 opens no form (a form would wait for input).
  user_.Cell(kGrid, ui::CellAction::kType, 1, g.ColumnOf("ENTRYTYPE"), "1", s->control().window());
  user_.Cell(kGrid, ui::CellAction::kButton, 1, g.ColumnOf("TAXGROUP"), {}, s->control().window());
  desktop_.DoEvents();
}

TEST_F(RulesScreenTest, MoveRuleBetweenCategories) {
  // The move tab from CHEQUES to DEPOSITS of NETBANK.
  const auto open_move = [&] {
    RulesScreen* s = Open();
    if (s == nullptr) return s;
    Type(*s, kCode, "NETBANK");
    user_.Cell("tabQMZQDF", ui::CellAction::kClick, 1, 0, {}, s->control().window());
    desktop_.DoEvents();
    Type(*s, "fecQMZQDF_CATEGORY_FROM", "CHEQUES");
    Type(*s, "fecQMZQDF_CATEGORY_TO", "DEPOSITS");
    EXPECT_EQ(Rows(s->from_list()), 2);
    EXPECT_EQ(Rows(s->to_list()), 1);
    return s;
  };
  {
    // A delete the view refuses leaves the rule once, where it was.
    const auto refusing = RefusingRules();
    // The refusing view is in force only inside this block. The screen is opened anew after it, so
    // the second attempt runs with the ordinary view on data that must still be unchanged.
    RulesScreen* s = open_move();
    ASSERT_NE(s, nullptr);
    Click(*s, "cmdSelect", 0);
    EXPECT_TRUE(AskedText("This build of the rules refuses the write."));
    // DEFAULTCODE rows are left out of the counts, which makes them comparable with the two lists.
    // A move that inserted the copy and then failed to delete the original would show 3 rules in
    // all files but one too many in DEPOSITS.
    EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"CHEQUES\" AND TRANSCODE != \"DEFAULTCODE\""), 2);
    EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"DEPOSITS\" AND TRANSCODE != \"DEFAULTCODE\""), 1);
    EXPECT_EQ(Rows(s->from_list()), 2);
    EXPECT_EQ(Rows(s->to_list()), 1);
  }
  RulesScreen* s = open_move();
  ASSERT_NE(s, nullptr);
  user_.Cell("avlcQMZQDF_FROM", ui::CellAction::kClick, 1, 4, {}, s->control().window());
  desktop_.DoEvents();
  // Makes sure CHQ001 is the current rule before the button is pressed, since the checks on the
  // uniquifier below name that rule.
  ASSERT_EQ(s->from().FieldValue("TRANSCODE").Text(), "CHQ001");
  Click(*s, "cmdSelect", 0);
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"CHEQUES\" AND TRANSCODE != \"DEFAULTCODE\""), 1);
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"DEPOSITS\" AND TRANSCODE != \"DEFAULTCODE\""), 2);
  EXPECT_EQ(Rows(s->from_list()), 1);
  EXPECT_EQ(Rows(s->to_list()), 2);
  // The moved rule took a new uniquifier.
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"DEPOSITS\" AND TRANSCODE = \"CHQ001\" AND UNIQUIFIER = 20"), 0);
  // Together with the check before it, this proves that the rule arrived once and under a number
  // other than 20. DEPOSITS already holds DEP001 under 20.
  EXPECT_EQ(Count("DFAULTCODE = \"NETBANK\" AND CATEGORY = \"DEPOSITS\" AND TRANSCODE = \"CHQ001\""), 1);

}

// What the view refuses stays on the screen: Add gives 24402 and Save 24405
// with the view's text, a category not created keeps the one before.
TEST_F(RulesScreenTest, WhatTheViewRefusesStaysOnTheScreen) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    PreparedRules::Insert(on->client, "QM0051",
                          {{"DFAULTCODE", "REFUSED"}, {"BANKNO", "301"}, {"CATEGORY", "OTHER"},
                           {"TRANSCODE", "DEFAULTCODE"}, {"UNIQUIFIER", "10"},
                           {"DFAULTDESC", "Refused rules"}});
  }
  // Taken only after the REFUSED template has been inserted, because this view would have refused
  // that insert as well.
  const auto refusing = RefusingRules();
  const char kRefusal[] = "This build of the rules refuses the write.";
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "REFUSED");
  ASSERT_EQ(s->category(), "OTHER");
  // A category the view does not create: the one before stays.
  user_.AnswerBox(ui::kAnswerYes);
  Type(*s, kCategory, "FOREX");
  EXPECT_TRUE(AskedText(kRefusal));
  EXPECT_EQ(s->category(), "OTHER");
  EXPECT_EQ(host::core::Trimmed(s->header().FieldValue("CATEGORY").Text()), "OTHER");
  EXPECT_EQ(Count("DFAULTCODE = \"REFUSED\""), 1);
  // Save refused: 24405, the edit kept and Save still enabled.
  Type(*s, kDesc, "Changed rules");
  Click(*s, kSaveButton);
  // The full sentence is searched for because the refusal text alone was already shown for the
  // category and would match without any error from Save.
  EXPECT_TRUE(AskedText(std::string("Error saving Rules Template REFUSED.  ") + kRefusal));
  EXPECT_EQ(s->template_code(), "REFUSED");
  EXPECT_EQ(s->header().FieldValue("DFAULTDESC").Text(), "Changed rules");
  EXPECT_TRUE(Usable(*s, kSaveButton));
  // The refused edit is still unsaved, so starting a new template asks about it. No drops the edit
  // and lets the test go on to Add.
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "APP_New_Button");
  // Add refused: 24402, nothing stored, the new template still to add.
  Type(*s, kCode, "REFUSENEW");
  user_.Button(kDesc, ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  Click(*s, kSaveButton);
  const auto shown = Asked();
  // The opening and the refusal must be in the same message. Two separate searches could be
  // satisfied by two different messages, as the refusal has been shown before.
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& t) {
    return t.starts_with("Error adding Rules Template REFUSENEW.  ") &&
           t.find(kRefusal) != std::string::npos;
  })) << ::testing::PrintToString(shown);
  EXPECT_EQ(Count("DFAULTCODE = \"REFUSENEW\""), 0);
  EXPECT_EQ(s->template_code(), "REFUSENEW");
  EXPECT_NE(s->header().FieldValue("BANKNO").Text(), "0");
  EXPECT_EQ(s->control().Item(kSaveButton).Get(ui::props::kCaption).Text(), "&Add");
  EXPECT_TRUE(Usable(*s, kSaveButton));
}

class ResetNumbers : public RulesScreenTest {
 protected:
  // Reset Reference Numbers for `bank`, Update and Yes.
  void Reset(RulesScreen& s, const std::string& bank, bool update = true, bool yes = true) {
    // The whole dialog is scripted before the events run, since a dialog that opens waits for its
    // input. An empty bank leaves the bank box as it is. Only Update leads to the question, so an
    // answer is scripted for that path alone.
    user_.Click("mnuFile_ResetNumbers", ui::kNoIndex, s.control().window());
    if (!bank.empty()) user_.Type("fecQMBANK_BANKCODE", bank);
    user_.Click(update ? "cmdUpdate" : "cmdClose");
    if (update) user_.AnswerBox(yes ? ui::kAnswerYes : ui::kAnswerNo);
    desktop_.DoEvents();
  }
  std::vector<std::string> Numbers() {
    // The order is fixed, as the tests pick rows by position. Places 2 and 4 are CHQ002 and
    // DEP001, the two rows without automatic numbering, which a reset must leave at 00000005 and
    // 00000007.
    return {Stored("CHEQUES", "DEFAULTCODE", "10", "NEXTNUMBER"),
            Stored("CHEQUES", "CHQ001", "20", "NEXTNUMBER"),
            Stored("CHEQUES", "CHQ002", "30", "NEXTNUMBER"),
            Stored("DEPOSITS", "DEFAULTCODE", "10", "NEXTNUMBER"),
            Stored("DEPOSITS", "DEP001", "20", "NEXTNUMBER")};
  }
};

TEST_F(ResetNumbers, FromTheBanksReferences) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  const std::vector<std::string> before = Numbers();
  // The first use has no bank: no reference lies below any bound.
  Reset(*s, "");
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"00000001", "00000001", before[2], "00000001",
                                                 before[4]}));
  const std::vector<std::string> first = Numbers();
  // Close and No change nothing and keep the bank.
  Reset(*s, "TDBANK", false);
  EXPECT_EQ(s->reset_bank(), "TDBANK");
  Reset(*s, "SAVINGS", true, false);
  EXPECT_EQ(s->reset_bank(), "SAVINGS");
  EXPECT_EQ(Numbers(), first);
  // A failure at the third numbered row leaves every row as it was.
  s->before_reset_row = [](int row) { return row != 2; };
  Reset(*s, "TDBANK");
  EXPECT_TRUE(AskedText("Error updating default file."));
  EXPECT_EQ(Numbers(), first);
  s->before_reset_row = nullptr;
  Reset(*s, "TDBANK");
  EXPECT_TRUE(AskedText("Update was completed successfully for rule NETBANK"));
  // CHQA's highest reference of the bank is 41 (SAVINGS' 99 is another
  // bank's); the row without a prefix finds nothing below its bound; rows
  // that do not number automatically are untouched.
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"00000042", "00000042", before[2], "00000001",
                                                 before[4]}));
}

// Each numbered row reads only what its seek needs: 100,000 more references
// of the bank above every bound (CHQB...) leave the rows a reset reads as
// they were.
TEST_F(ResetNumbers, OnALargeBankEachRowReadsOnlyItsSeek) {
  // The rows a second reset of TDBANK reads (the first makes the views'
  // first reads).
  const auto read_by_reset = [&] {
    RulesScreen* s = Open();
    EXPECT_NE(s, nullptr);
    // The function returns a number, so it cannot use ASSERT and gives -1 by hand. The failed
    // expectation above has already marked the test as failed, even if both runs return -1 and
    // compare equal.
    if (s == nullptr) return std::int64_t{-1};
    Type(*s, kCode, "NETBANK");
    host::runtime::Link link;
    // The rows are counted by the database the screen itself works on, so the link is looked up
    // from the screen's own handle.
    EXPECT_EQ(host::runtime::LinkFind(s->company_link()->handle(), &link), 0);
    Reset(*s, "TDBANK");
    const std::int64_t before = link.database->rows_read();
    Reset(*s, "TDBANK");
    EXPECT_EQ(Numbers()[0], "00000042");
    return link.database->rows_read() - before;
  };
  const std::int64_t small = read_by_reset();
  // Copies one TDBANK reference 100,000 times with new numbers. For n = 5 the copy is CHQB00000005
  // with uniquifier 100005, well clear of the seeded 9001 to 9003. CHQB sorts after CHQA99999999
  // and after the blank-led bound, so a seek downwards from either bound never has to pass the
  // copies.
  host::testing::CopyRows(company_.path(), "QMTRHD", "CAST(REFERENCE AS TEXT) = 'CHQA00000041'",
                          100000,
                          {{"REFERENCE", "CAST('CHQB' || printf('%08d', n) AS BLOB)"},
                           {"UNIQUIFIER", "100000 + n"}});
  const std::int64_t large = read_by_reset();
  // Equal counts show that the cost does not grow with the bank. The fixed limit adds that the
  // count is small in itself, which equality alone would not show.
  EXPECT_EQ(large, small);
  EXPECT_LT(large, 100);
}

TEST_F(RulesScreenTest, OptionalFieldsNeedACategoryAndSwitchLevels) {
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Click(*s, "APP_Optional_Button");  // no category: no form (a form would wait for input)
  Type(*s, kCode, "NETBANK");
  Type(*s, kCategory, "CHEQUES");
  // Set inside the open form and checked at the end. If the form never appeared, the function
  // would leave early and this would still be false.
  bool seen = false;
  user_.Click("APP_Optional_Button", ui::kNoIndex, s->control().window());
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), "frmOpt");
    seen = true;
    EXPECT_GE(f->Width(), 10080);
    EXPECT_EQ(f->Item("lLocation").items(),
              (std::vector<std::string>{"Batch Header", "Batch Detail"}));
  });
  user_.Cell("lLocation", ui::CellAction::kClick, 1);
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  EXPECT_TRUE(seen);
}

// A category whose optional fields were never set takes the setup's
// defaults of both levels when the form opens; Save stores them with the
// header.
TEST_F(RulesScreenTest, OptionalFieldDefaultsAreStoredWithTheHeader) {
  const std::string rule = "DFAULTCODE = \"NETBANK\" AND CATEGORY = \"CHEQUES\" AND "
                           "TRANSCODE = \"DEFAULTCODE\" AND UNIQUIFIER = 10";
  std::vector<std::vector<std::string>> defaults;
  for (const char* location : {"0", "1"}) {
    // The defaults are written as field and value joined by "=", the same shape in which the
    // stored optional fields are listed later, so the two lists can be compared directly. Location
    // 0 is compared with QM0406 and location 1 with QM0405.
    defaults.push_back(Listed("QM0500", std::string("LOCATION = ") + location + " AND INITFLAG = 1",
                              {"OPTFIELD", "DEFVAL"}));
    // Both levels must have defaults. With an empty list the comparison after saving would hold
    // even if nothing had been stored.
    ASSERT_FALSE(defaults.back().empty()) << location;
  }
  ASSERT_TRUE(Listed("QM0406", rule, {"OPTFIELD"}).empty());
  RulesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NETBANK");
  Type(*s, kCategory, "CHEQUES");
  user_.Click("APP_Optional_Button", ui::kNoIndex, s->control().window());
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  if (Usable(*s, kSaveButton)) Click(*s, kSaveButton);
  EXPECT_EQ(Listed("QM0406", rule, {"OPTFIELD", "VALUE"}), defaults[0]);
  EXPECT_EQ(Listed("QM0405", rule, {"OPTFIELD", "VALUE"}), defaults[1]);
  // Opened again, nothing is added twice.
  user_.Click("APP_Optional_Button", ui::kNoIndex, s->control().window());
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  // Only opening and closing the form is repeated, without a save. A second copy of the defaults
  // written at that point would make the list longer than the setup's.
  EXPECT_EQ(Listed("QM0406", rule, {"OPTFIELD", "VALUE"}), defaults[0]);
}

}  // namespace
}  // namespace screens::matching
