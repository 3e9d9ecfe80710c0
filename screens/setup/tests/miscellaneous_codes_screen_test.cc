// The Miscellaneous Codes screen QM4500 through the UI model on the sample
// company (its code 1000 taken from a vendor; the banks TDBANK and USBANK):
// opened by the desktop host as qmdesk opens it, driven by the scripted
// user; the screens it launches are stubs that record their keys. The EFT
// tests make Yarrowpay active with TDBANK's and USBANK's EFT settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "screens/setup/miscellaneous_codes_screen.h"
#include "setup_screen_fixture.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr char kMiscKey[] = "fecQMMISC_MISCCODE";
constexpr char kMiscBanks[] = "avlcQMMISC_BANKS";
constexpr char kMiscEft[] = "avlcQMMISC_EFT";

class MiscCodes : public testing::SetupScreenTest {
 protected:
  // The sample company as modules/sample/setup.qms sets it up (its view
  // steps; the reads back print nothing here). The statement format and its
  // rules template are left out: they need composed views, which these
  // steps do not make, and the codes do not use them.
  void SetUp() override { SetUpSample(); }
  void SetUpSample() {
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/modules/sample/setup.qms");
    ASSERT_TRUE(in.good());
    std::map<std::string, std::string> views;
    std::vector<std::vector<std::string>> steps;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words;
      std::istringstream split(line);
      for (std::string w; split >> std::quoted(w);) words.push_back(w);
      if (words.size() < 2 || words[0][0] == '#' || words[0] == "get") continue;
      if (words[0] == "compose" || words[0] == "browse" || words[0] == "fetch") continue;
      if (words[0] == "open" && (words[2] == "QM0049" || words[2] == "QM0062" || words[2] == "QM0051")) {
        views[words[1]].clear();
        continue;
      }
      if (words[0] != "open" && views.count(words[1]) != 0 && views[words[1]].empty()) continue;
      if (words[0] == "open") {
        views[words[1]] = words[2];
        steps.push_back({"open", words[2]});
      } else if (words[0] == "put") {
        steps.push_back({"put", views[words[1]], words[2], words.size() > 3 ? words[3] : ""});
      } else {
        steps.push_back({words[0], views[words[1]]});
      }
    }
    Script(steps);
  }
  MiscellaneousCodesScreen* Open(const std::string& user = "ADMIN") {
    return OpenScreen<MiscellaneousCodesScreen>("AccpacQM4500", {"QM4920", "QM4400"}, user);
  }
  MiscellaneousCodesScreen* OpenCode(const std::string& code) {
    MiscellaneousCodesScreen* s = Open();
    if (s != nullptr) Type(*s, kMiscKey, code);
    return s;
  }
  // Yarrowpay active, with EFT settings for TDBANK and USBANK.
  void MakeEftActive() {
    SetApps({{"YP", true}});
    Script({{"open", "QM0106"}, {"init", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "PLAIN"},
            {"put", "QM0106", "FMTNAME", "Plain"}, {"put", "QM0106", "FORMATTYPE", "0"},
            {"insert", "QM0106"}, {"post", "QM0106"}});
    for (const char* bank : {"TDBANK", "USBANK"}) {
      Script({{"open", "QM0101"}, {"init", "QM0101"}, {"put", "QM0101", "BANKCODE", bank},
              {"put", "QM0101", "XPRTPATH", "/srv/eft/"}, {"put", "QM0101", "FILEEXT", "TXT"},
              {"put", "QM0101", "BANKFORMAT", "PLAIN"}, {"insert", "QM0101"}, {"post", "QM0101"}});
    }
  }
  void SetMulticurrency(bool on) {
    ChangeProfile([on](host::services::CompanyProfile& p) { p.multicurrency = on; });
  }
  // The code the stored rows below belong to.
  std::string code_ = "1000";
  // Stored bank lines of the code (numbered 1, 2, ... by the view).
  void StoreBankLines(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> steps = {{"open", "QM0008"}};
    for (const std::string& name : names) {
      steps.push_back({"init", "QM0008"});
      steps.push_back({"put", "QM0008", "MISCCODE", code_});
      steps.push_back({"put", "QM0008", "BANKNAME", name});
      steps.push_back({"put", "QM0008", "ACCTBANK", "A-" + name});
      steps.push_back({"insert", "QM0008"});
    }
    steps.push_back({"post", "QM0008"});
    Script(steps);
  }
  // A stored EFT row of the code, with more puts.
  void StoreEftRow(const char* bank, int uniquifier,
                   const std::vector<std::pair<std::string, std::string>>& puts = {}) {
    std::vector<std::vector<std::string>> steps = {
        {"open", "QM0102"}, {"init", "QM0102"}, {"put", "QM0102", "MISCCODE", code_},
        {"put", "QM0102", "BANKCODE", bank},
        {"put", "QM0102", "UNIQUIFIER", std::to_string(uniquifier)},
        {"put", "QM0102", "BANKNAME", "Payee bank"}, {"put", "QM0102", "ACCOUNT", "12345"}};
    for (const auto& [f, v] : puts) steps.push_back({"put", "QM0102", f, v});
    steps.push_back({"insert", "QM0102"});
    steps.push_back({"post", "QM0102"});
    Script(steps);
  }
  std::string StoredEft(int uniquifier, const char* field, const char* bank = "TDBANK") {
    return Stored("QM0102", {{"MISCCODE", code_}, {"BANKCODE", bank},
                             {"UNIQUIFIER", std::to_string(uniquifier)}},
                  field);
  }

  static ui::ViewGrid& Grid(MiscellaneousCodesScreen& s, const char* name) {
    return static_cast<ui::ViewGrid&>(s.control().Item(name));
  }
  void TypeCell(MiscellaneousCodesScreen& s, const char* grid, int row, const char* field,
                const std::string& text) {
    user_.Cell(grid, ui::CellAction::kType, row, Grid(s, grid).ColumnOf(field), text,
               s.control().window());
    desktop_.DoEvents();
  }
  void ClickCell(MiscellaneousCodesScreen& s, const char* grid, int row, const char* field) {
    user_.Cell(grid, ui::CellAction::kClick, row, Grid(s, grid).ColumnOf(field), {},
               s.control().window());
    desktop_.DoEvents();
  }
  // A row typed into the grid's blank row, then kept (the row left).
  void AddRow(MiscellaneousCodesScreen& s, const char* grid,
              const std::vector<std::pair<const char*, std::string>>& cells) {
    const int row = Grid(s, grid).blank_row();
    ASSERT_GT(row, 0);
    for (const auto& [field, text] : cells) TypeCell(s, grid, row, field, text);
    user_.Call([&s, grid] { Grid(s, grid).SaveNewRow(); });
    desktop_.DoEvents();
  }
  void AddEftRow(MiscellaneousCodesScreen& s, const char* bank, const std::string& name = "Payee") {
    AddRow(s, kMiscEft, {{"BANKCODE", bank}, {"BANKNAME", name}, {"ACCOUNT", "999"}});
  }
  static std::string SaveCaption(MiscellaneousCodesScreen& s) {
    return s.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text();
  }
};

// ---- The code

TEST_F(MiscCodes, ANewCodeIsAddedWithItsBankAndEftRows) {
  MakeEftActive();
  MiscellaneousCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(Usable(*s, "fecQMMISC_MISCNAME"));
  EXPECT_FALSE(Usable(*s, "SSTab"));
  Type(*s, kMiscKey, "NEWPAY");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  EXPECT_TRUE(s->banks_grid().Empty());
  EXPECT_TRUE(s->eft_grid().Empty());
  Type(*s, "fecQMMISC_MISCNAME", "New payee");
  Tab(*s, 2);
  AddRow(*s, kMiscBanks, {{"BANKNAME", "First Bank"}, {"ACCTBANK", "111"}});
  Tab(*s, 3);
  AddEftRow(*s, "TDBANK");
  // Nothing is stored before Save.
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "NEWPAY"}}, "MISCNAME"), "<none>");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "NEWPAY"}}, "MISCNAME"), "New payee")
      << ::testing::PrintToString(Shown());
  EXPECT_EQ(Stored("QM0008", {{"MISCCODE", "NEWPAY"}, {"LINENO", "1"}}, "BANKNAME"), "First Bank");
  EXPECT_EQ(Stored("QM0102", {{"MISCCODE", "NEWPAY"}, {"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"}},
                   "SWDEFAULT"),
            "1");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, kDeleteButton));
}

// A new code that is a vendor number starts with the vendor's details; what
// is typed over them is what Add stores.
TEST_F(MiscCodes, ANewCodeFromAVendorKeepsWhatIsTypedOverItsDetails) {
  MiscellaneousCodesScreen* s = OpenCode("1100");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(Trimmed(Text(*s, "fecQMMISC_MISCNAME")), "Northern Engineering Inc.");
  Type(*s, "fecQMMISC_MISCNAME", "Northern (site office)");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "1100"}}, "MISCNAME"), "Northern (site office)");
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "1100"}}, "CONTACT"), "Raj Patel");
}

// Leaving the code field: the same code or none over none changes nothing;
// another code over changes asks the state's question and Cancel stays.
TEST_F(MiscCodes, TheCodeFieldsLeaveRules) {
  MiscellaneousCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::size_t none = user_.boxes_asked().size();
  Type(*s, kMiscKey, "");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_EQ(user_.boxes_asked().size(), none);
  // Save is off with no code; a save the desktop asks for all the same (its
  // save command runs the shell's save) says so and stores nothing.
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  const std::size_t errors = user_.errors_shown().size();
  const auto stored = Stored("QM0005", {{"MISCCODE", ""}}, "MISCNAME");
  EXPECT_TRUE(s->RunDoSave());
  EXPECT_EQ(Shown(none, errors), std::vector<std::string>{"Account number cannot be blank."});
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", ""}}, "MISCNAME"), stored);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));

  struct Case {
    const char* code;
    const char* question;
  };
  const Case cases[] = {
      {"1000", "Do you want to save changes to miscellaneous code 1000?"},
      {"FRESH", "Do you want to add miscellaneous code FRESH?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Type(*s, kMiscKey, c.code);
    Type(*s, "fecQMMISC_MISCNAME", "Edited name");
    const auto state = s->state();
    const std::size_t asked = user_.boxes_asked().size();
    Type(*s, kMiscKey, c.code);
    EXPECT_EQ(user_.boxes_asked().size(), asked);
    EXPECT_EQ(Trimmed(Text(*s, "fecQMMISC_MISCNAME")), "Edited name");
    user_.AnswerBox(ui::kAnswerCancel);
    Type(*s, kMiscKey, "OTHER");
    ASSERT_EQ(user_.boxes_asked().size(), asked + 1);
    EXPECT_EQ(user_.boxes_asked()[asked].prompt, c.question);
    EXPECT_EQ(Trimmed(Text(*s, kMiscKey)), c.code);
    EXPECT_EQ(s->current_code(), c.code);
    EXPECT_EQ(s->state(), state);
    EXPECT_EQ(Trimmed(Text(*s, "fecQMMISC_MISCNAME")), "Edited name");
    EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    // No drops the edits and moves on.
    user_.AnswerBox(ui::kAnswerNo);
    Type(*s, kMiscKey, "");
    EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  }
  EXPECT_NE(Stored("QM0005", {{"MISCCODE", "1000"}}, "MISCNAME"), "Edited name");
  EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "FRESH"}}, "MISCNAME"), "<none>");
}

// Another session deleted the code (or added the new one) meanwhile: the
// save is refused with the message naming the code; the edits stay with
// Save enabled.
TEST_F(MiscCodes, ASaveOverAnotherSessionsWorkIsRefusedAndKeepsTheEdits) {
  struct Case {
    const char* code;
    std::vector<std::vector<std::string>> meanwhile;
    const char* message;
  };
  const Case cases[] = {
      {"1000",
       {{"open", "QM0005"}, {"put", "QM0005", "MISCCODE", "1000"}, {"read", "QM0005"},
        {"delete", "QM0005"}, {"post", "QM0005"}},
       "Miscellaneous code 1000 has already been deleted by another user."},
      {"LATE",
       {{"open", "QM0005"}, {"init", "QM0005"}, {"put", "QM0005", "MISCCODE", "LATE"},
        {"put", "QM0005", "MISCNAME", "Theirs"}, {"insert", "QM0005"}, {"post", "QM0005"}},
       "Miscellaneous code LATE has already been added by another user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    MiscellaneousCodesScreen* s = OpenCode(c.code);
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMMISC_MISCNAME", "Mine");
    Script(c.meanwhile);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(Shown(boxes, errors), std::vector<std::string>{c.message});
    EXPECT_EQ(Trimmed(Text(*s, "fecQMMISC_MISCNAME")), "Mine");
    EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    EXPECT_NE(Stored("QM0005", {{"MISCCODE", c.code}}, "MISCNAME"), "Mine");
    s->CloseUIApp();
  }
}

// Delete asks first; Yes removes the code with its bank lines. While an
// EFT batch is active the view refuses: the code stays, and a later edit
// turns Save on again.
TEST_F(MiscCodes, DeleteAsksAndARefusedDeleteLeavesTheCodeToBeEdited) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    if (refused) {
      MakeEftActive();
      Script({{"open", "QM0009"}, {"init", "QM0009"}, {"put", "QM0009", "BANKCODE", "TDBANK"},
              {"put", "QM0009", "BATCHTYPE", "2"}, {"insert", "QM0009"}, {"post", "QM0009"},
              {"open", "QM0005"}, {"init", "QM0005"}, {"put", "QM0005", "MISCCODE", "1000"},
              {"insert", "QM0005"}, {"post", "QM0005"}});
    }
    StoreBankLines({"One"});
    MiscellaneousCodesScreen* s = OpenCode("1000");
    ASSERT_NE(s, nullptr);
    const std::size_t asked = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    user_.AnswerBox(ui::kAnswerYes);
    Click(*s, kDeleteButton);
    ASSERT_GT(user_.boxes_asked().size(), asked);
    EXPECT_EQ(user_.boxes_asked()[asked].prompt,
              "Are you sure you want to delete miscellaneous code 1000?");
    EXPECT_EQ(Stored("QM0005", {{"MISCCODE", "1000"}}, "MISCCODE"), refused ? "1000" : "<none>");
    EXPECT_EQ(Stored("QM0008", {{"MISCCODE", "1000"}, {"LINENO", "1"}}, "BANKNAME"),
              refused ? "One" : "<none>");
    if (refused) {
      EXPECT_GT(user_.errors_shown().size(), errors);
      EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
      EXPECT_FALSE(s->busy());
      Type(*s, "fecQMMISC_MISCNAME", "Kept");
      EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    } else {
      EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
      EXPECT_EQ(Trimmed(Text(*s, kMiscKey)), "");
    }
    if (refused) user_.AnswerBox(ui::kAnswerNo);  // the edit, at close
    s->CloseUIApp();
  }
}

TEST_F(MiscCodes, CurrencyFieldsShowOnlyInAMulticurrencyCompany) {
  for (const bool multicurrency : {false, true}) {
    SCOPED_TRACE(multicurrency);
    SetMulticurrency(multicurrency);
    MiscellaneousCodesScreen* s = OpenCode("1000");
    ASSERT_NE(s, nullptr);
    Tab(*s, 1);
    for (const char* name : {"fecQMMISC_CURRCODE", "lblCURRCODE_DESC", "fecQMMISC_RATETYPE",
                             "lblRATETYPE_DESC"}) {
      EXPECT_EQ(s->control().Item(name).EffectiveVisible(), multicurrency) << name;
    }
    EXPECT_TRUE(Usable(*s, "fecQMMISC_DFLTDIST"));
    s->CloseUIApp();
  }
}

// Print hands QM4920 the list key (the EFT report with Yarrowpay active);
// the distribution field's New then opens QM4400 with the same key.
TEST_F(MiscCodes, PrintKeyGoesToThePrintScreenAndTheDistributionSetsScreen) {
  for (const bool eft : {false, true}) {
    SCOPED_TRACE(eft);
    // The sample activates Yarrowpay: without it here first.
    if (eft) MakeEftActive(); else SetApps({{"YP", false}});
    launched_.clear();
    MiscellaneousCodesScreen* s = OpenCode("1000");
    ASSERT_NE(s, nullptr);
    Click(*s, "mnuFile_Print");
    const std::string key = std::string("P_2443;") + (eft ? "qmypmisc" : "qmmisc") +
                            ";{QMMISC.MISCCODE};Q/M Miscellaneous Codes;Q/M Miscellaneous Codes;"
                            "2000;12;true;QMMISC;QM4500";
    Tab(*s, 1);
    Press(*s, "fecQMMISC_DFLTDIST", ui::kButtonNew);
    EXPECT_EQ(Launched(), (std::vector<std::string>{"QM4920 " + key, "QM4400 " + key}));
    s->CloseUIApp();
  }
}

// Rows 1 to 3 stored; the middle one deleted and a new one added: the new
// line takes the free number and the save writes no duplicate key.
TEST_F(MiscCodes, AMiddleBankLineDeletedAndOneAddedSavesWithoutADuplicate) {
  // Another code's lines, under a code holding a quote, stay its own.
  code_ = "Q\"1";
  Script({{"open", "QM0005"}, {"init", "QM0005"}, {"put", "QM0005", "MISCCODE", code_},
          {"insert", "QM0005"}, {"post", "QM0005"}});
  StoreBankLines({"Other"});
  code_ = "1000";
  StoreBankLines({"One", "Two", "Three"});
  MiscellaneousCodesScreen* s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 2);
  ASSERT_EQ(s->banks_grid().RowCount(), 4);
  ClickCell(*s, kMiscBanks, 2, "BANKNAME");
  user_.Key(ui::kKeyDelete, 0, kMiscBanks, s->control().window());
  desktop_.DoEvents();
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  AddRow(*s, kMiscBanks, {{"BANKNAME", "Four"}, {"ACCTBANK", "444"}});
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{});
  std::vector<std::string> names;
  for (const char* line : {"1", "2", "3", "4"}) {
    names.push_back(Stored("QM0008", {{"MISCCODE", "1000"}, {"LINENO", line}}, "BANKNAME"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Four", "Three", "<none>"}));
  EXPECT_EQ(Stored("QM0008", {{"MISCCODE", "Q\"1"}, {"LINENO", "1"}}, "BANKNAME"), "Other");
  EXPECT_EQ(Stored("QM0008", {{"MISCCODE", "Q\"1"}, {"LINENO", "2"}}, "BANKNAME"), "<none>");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
}

// ---- EFT rows

TEST_F(MiscCodes, WithoutYarrowpayOrTheRightThereIsNoEftTab) {
  struct Case {
    bool yp;
    bool right;
    bool shown;
  };
  MakeEftActive();
  SetSecurity(true);
  SetRight("CLERK", "QM4500", true);
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.yp << c.right);
    SetApps({{"YP", c.yp}});
    SetRight("CLERK", "YPMISC", c.right);
    MiscellaneousCodesScreen* s = Open("CLERK");
    ASSERT_NE(s, nullptr);
    Type(*s, kMiscKey, "1000");
    EXPECT_EQ(s->EftShown(), c.shown);
    EXPECT_EQ(s->control().Item("SSTab").items()[3].empty(), !c.shown);
    Tab(*s, 3);
    EXPECT_EQ(s->control().Item("SSTab").Get(ui::props::kTab).Int() == 3, c.shown);
    // The EFT tab has its own help topic.
    EXPECT_EQ(s->HelpContext(), c.shown ? 2756 : 2355);
    s->CloseUIApp();
  }
}

// The Default column: a bank's only row takes the flag alone; with two
// rows the flag moves to the one activated and the grid stays on it.
TEST_F(MiscCodes, ActivatingDefaultMovesTheFlagWithinTheBank) {
  MakeEftActive();
  StoreEftRow("TDBANK", 1, {{"SWDEFAULT", "0"}});
  StoreEftRow("USBANK", 2, {{"SWDEFAULT", "1"}});
  MiscellaneousCodesScreen* s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 3);
  ASSERT_EQ(s->eft_grid().RowCount(), 3);
  ClickCell(*s, kMiscEft, 1, "SWDEFAULT");
  EXPECT_EQ(s->eft_grid().CellText(1, s->eft_grid().ColumnOf("SWDEFAULT")), "Y");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredEft(1, "SWDEFAULT"), "1");
  EXPECT_EQ(StoredEft(2, "SWDEFAULT", "USBANK"), "1");
  s->CloseUIApp();

  StoreEftRow("TDBANK", 3, {{"SWDEFAULT", "0"}});
  s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 3);
  ASSERT_EQ(s->eft_grid().RowCount(), 4);  // TDBANK 1, TDBANK 3, USBANK 2, blank
  ASSERT_EQ(Trimmed(s->eft_grid().FieldText(2, s->eft_grid().ColumnOf("BANKCODE"))), "TDBANK");
  user_.Cell(kMiscEft, ui::CellAction::kClick, 2, s->eft_grid().ColumnOf("BANKNAME"), {},
             s->control().window());
  user_.Key(ui::kKeySpace, 0, kMiscEft, s->control().window());
  desktop_.DoEvents();
  // The space bar on another column is no activation.
  EXPECT_EQ(s->eft_grid().CellText(2, s->eft_grid().ColumnOf("SWDEFAULT")), "");
  ClickCell(*s, kMiscEft, 2, "SWDEFAULT");
  EXPECT_EQ(s->eft_grid().current_row(), 2);
  const int col = s->eft_grid().ColumnOf("SWDEFAULT");
  EXPECT_EQ((std::vector<std::string>{s->eft_grid().CellText(1, col), s->eft_grid().CellText(2, col),
                                      s->eft_grid().CellText(3, col)}),
            (std::vector<std::string>{"", "Y", "Y"}));
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredEft(1, "SWDEFAULT"), "0");
  EXPECT_EQ(StoredEft(3, "SWDEFAULT"), "1");
  EXPECT_EQ(StoredEft(2, "SWDEFAULT", "USBANK"), "1");
}

// New rows: a bank's first becomes its default, the second does not, and
// a row not yet inserted cannot take the flag from a stored one.
// Uniquifiers 1, 2, 3, and after 3 is deleted the next is 4.
TEST_F(MiscCodes, NewRowsTakeTheDefaultAndTheNextUniquifier) {
  MakeEftActive();
  MiscellaneousCodesScreen* s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 3);
  AddEftRow(*s, "TDBANK", "First");
  AddEftRow(*s, "TDBANK", "Second");
  AddEftRow(*s, "USBANK", "Third");
  EXPECT_EQ(s->NextUniquifier(), 3);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ((std::vector<std::string>{StoredEft(1, "SWDEFAULT"), StoredEft(2, "SWDEFAULT"),
                                      StoredEft(3, "SWDEFAULT", "USBANK")}),
            (std::vector<std::string>{"1", "0", "1"}))
      << ::testing::PrintToString(Shown());
  // Row 3 (USBANK) deleted: the next row is 4 all the same.
  ClickCell(*s, kMiscEft, 3, "BANKNAME");
  user_.Key(ui::kKeyDelete, 0, kMiscEft, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(StoredEft(3, "BANKNAME", "USBANK"), "<none>");
  const int row = s->eft_grid().blank_row();
  TypeCell(*s, kMiscEft, row, "BANKCODE", "TDBANK");
  EXPECT_EQ(s->NextUniquifier(), 4);
  // Not inserted yet while the bank has a stored row: refused.
  const std::size_t errors = user_.errors_shown().size();
  ClickCell(*s, kMiscEft, s->eft_grid().new_row(), "SWDEFAULT");
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"This line must be inserted first before changing the flag."});
  TypeCell(*s, kMiscEft, s->eft_grid().new_row(), "BANKNAME", "Fourth");
  TypeCell(*s, kMiscEft, s->eft_grid().new_row(), "ACCOUNT", "4");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredEft(4, "BANKNAME"), "Fourth");
  EXPECT_EQ(StoredEft(4, "SWDEFAULT"), "0");
}

// A row left without a bank is dropped and never stored.
TEST_F(MiscCodes, ARowWithoutABankIsDropped) {
  MakeEftActive();
  MiscellaneousCodesScreen* s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 3);
  AddRow(*s, kMiscEft, {{"BANKNAME", "No bank"}});
  EXPECT_TRUE(s->eft_grid().Empty());
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0102", {{"MISCCODE", "1000"}, {"BANKCODE", ""}, {"UNIQUIFIER", "1"}},
                   "BANKNAME"),
            "<none>");
}

// Beneficiary segment 3 takes no typing with two segments; an own text
// whose segment is not 4 is blanked and takes no typing.
TEST_F(MiscCodes, TheStatementColumnsFollowTheRowsCounts) {
  MakeEftActive();
  StoreEftRow("TDBANK", 1, {{"MYNOLISTS", "1"}, {"BENNOLISTS", "2"}, {"BENSTMTDSC", "1"},
                            {"BENSTMTDS2", "4"}, {"OWNSTMTDS2", "Own words"}});
  MiscellaneousCodesScreen* s = OpenCode("1000");
  ASSERT_NE(s, nullptr);
  Tab(*s, 3);
  ui::ViewGrid& g = s->eft_grid();
  ClickCell(*s, kMiscEft, 1, "BANKNAME");
  EXPECT_FALSE(g.Column("BENSTMTDS3").editable);
  EXPECT_TRUE(g.Column("OWNSTMTDS2").editable);
  TypeCell(*s, kMiscEft, 1, "BENSTMTDS3", "1");
  EXPECT_EQ(s->ds("dsQMYPMISC").FieldValue("BENSTMTDS3").Int(), 0);
  TypeCell(*s, kMiscEft, 1, "BENSTMTDS2", "1");
  EXPECT_FALSE(g.Column("OWNSTMTDS2").editable);
  TypeCell(*s, kMiscEft, 1, "OWNSTMTDS2", "Typed");
  EXPECT_EQ(Trimmed(g.FieldText(1, g.ColumnOf("OWNSTMTDS2"))), "");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredEft(1, "OWNSTMTDS2"), "");
  EXPECT_EQ(StoredEft(1, "BENSTMTDS2"), "1");
  EXPECT_EQ(StoredEft(1, "BENSTMTDS3"), "0");
}

// ---- Import and export

// Each tab's view exported from one company and imported into another:
// the code, its two bank lines and its two EFT rows arrive equal.
TEST_F(MiscCodes, ACodeExportedTabByTabImportsEqualIntoAnotherCompany) {
  MakeEftActive();
  code_ = "PAYEE1";
  Script({{"open", "QM0005"}, {"init", "QM0005"}, {"put", "QM0005", "MISCCODE", code_},
          {"insert", "QM0005"}, {"post", "QM0005"}});
  StoreBankLines({"One", "Two"});
  StoreEftRow("TDBANK", 1, {{"BRANCH", "North"}});
  StoreEftRow("USBANK", 2, {{"BRANCH", "South"}});
  host::testing::TempDir dir("qm-misc-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::pair<int, const char*> tabs[] = {{0, "MISCNAME"}, {2, "ACCTBANK"}, {3, "BRANCH"}};
  MiscellaneousCodesScreen* s = OpenCode(code_);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMMISC_MISCNAME", "Exported payee");
  Click(*s, framework::kSaveButton);
  for (const auto& [tab, field] : tabs) {
    Tab(*s, tab);
    const std::string text = ExportTo(*s, (dir.path() / (std::to_string(tab) + ".csv")).string());
    EXPECT_NE(text.find(field), std::string::npos) << tab << ": " << text;
  }
  s->CloseUIApp();
  const auto rows = [&] {
    return std::vector<std::string>{
        Stored("QM0005", {{"MISCCODE", code_}}, "MISCNAME"),
        Stored("QM0008", {{"MISCCODE", code_}, {"LINENO", "1"}}, "ACCTBANK"),
        Stored("QM0008", {{"MISCCODE", code_}, {"LINENO", "2"}}, "ACCTBANK"),
        StoredEft(1, "BRANCH"),
        StoredEft(2, "BRANCH", "USBANK")};
  };
  const auto first = rows();
  EXPECT_EQ(first[0], "Exported payee");

  host::testing::TestCompany second{SampleCompanyCopy};
  on_ = &second;
  SetUpSample();
  MakeEftActive();
  ASSERT_EQ(Stored("QM0005", {{"MISCCODE", code_}}, "MISCNAME"), "<none>");
  s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kMiscKey, code_);
  user_.AnswerBox(ui::kAnswerNo);
  for (const auto& [tab, field] : tabs) {
    Tab(*s, tab);
    ImportFrom(*s, (dir.path() / (std::to_string(tab) + ".csv")).string());
  }
  EXPECT_EQ(rows(), first) << ::testing::PrintToString(Shown());
  s->CloseUIApp();
  host_.reset();
  sign_on_.reset();
  on_ = &company_;
}

}  // namespace
}  // namespace screens::setup
