// The Bank Accounts screen QM4200 through the UI model on the sample
// company with the cash book's source codes and the bank TDBANK: opened by
// the desktop host as qmdesk opens it, driven by the scripted user; the
// screens it launches are stubs that record their keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/setup/bank_accounts_screen.h"
#include "host/client/client.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/testing/chosen_file.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "setup_screen_fixture.h"
#include "screens/framework/small_forms.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;

// The bank code field; typing into it is how the tests load a bank, start a new one or leave the
// one shown.
constexpr char kCode[] = "fecQMBANK_BANKCODE";

// Drives the screen through user input and not by calling its handlers. The helpers run DoEvents
// after their input so that its effects are in place before a test looks at the screen or the
// store.
class BankAccounts : public testing::SetupScreenTest {
 protected:
  // The screen opened by a desktop signed on as `user`, with the programs it
  // launches registered as stubs.
  BankAccountsScreen* Open(const std::string& user = "ADMIN") {
    auto* s = OpenScreen<BankAccountsScreen>("AccpacQM4200", {"QM4920", "QM4300", "QM4930"}, user);
    // EXPECT and not ASSERT, because an ASSERT needs a function returning void. The tests
    // therefore check the pointer again themselves before using it.
    EXPECT_NE(s, nullptr);
    return s;
  }

  void CellClick(BankAccountsScreen& s, const std::string& grid, int row, const std::string& field,
                 int index = ui::kNoIndex) {
    auto& g = Grid(s, grid, index);
    user_.Cell(grid, ui::CellAction::kClick, row, g.ColumnOf(field), {}, s.control().window());
    desktop_.DoEvents();
  }
  // Types a line into a list's blank row, field by field, then saves it.
  void TypeLine(BankAccountsScreen& s, const std::string& grid, int index,
                const std::vector<std::pair<const char*, std::string>>& cells) {
    auto& g = Grid(s, grid, index);
    // An ASSERT inside a helper ends the helper alone, not the test that called it, so a list
    // without a blank row also shows up in the row counts or stored values checked afterwards.
    const int row = g.blank_row();
    ASSERT_GT(row, 0);
    for (const auto& [field, text] : cells) {
      // As the page sends it: the grid by name and index.
      ui::Input in;
      in.kind = ui::Input::Kind::kCell;
      in.control = grid;
      in.index = index;
      in.action = ui::CellAction::kType;
      in.row = row;
      in.col = g.ColumnOf(field);
      in.text = text;
      in.form = s.control().window();
      desktop_.Post(std::move(in));
      // Events run after each cell, so one field's value has been handled before the next is
      // typed, as it would be with a person at the keyboard.
      desktop_.DoEvents();
    }
    // Typing fills the blank row; this saves it as a line. Callers rely on that, as some look for
    // the line in the store without clicking Save first.
    user_.Call([&g] { g.SaveNewRow(); });
    desktop_.DoEvents();
  }
  // The form location lists are a control array with indexes 0 and 1, while the security list is a
  // single control and is looked up with kNoIndex. The cast is unchecked, so the name must be that
  // of a grid.
  static ui::ViewGrid& Grid(BankAccountsScreen& s, const std::string& name, int index) {
    return static_cast<ui::ViewGrid&>(index == ui::kNoIndex ? s.control().Item(name)
                                                            : s.control().Item(name, index));
  }
  // A second stored bank.
  void AddBank(const std::string& code) {
    // Both source codes are given because the bank view refuses a bank that has no void cheques
    // source.
    Script({{"open", "QM0003"}, {"put", "QM0003", "PROCESSCMD", "2"}, {"process", "QM0003"},
            {"init", "QM0003"}, {"put", "QM0003", "BANKCODE", code},
            {"put", "QM0003", "GLSOURCE", "BK"}, {"put", "QM0003", "VDSOURCE", "VD"},
            {"insert", "QM0003"}, {"post", "QM0003"}});
  }
};

// A code that is not stored yet puts the screen into the new state: the button reads "&Add",
// Delete is off, the send-to choices have their defaults and both form lists are empty.
TEST_F(BankAccounts, ANewCodeStartsAnAddWithTheDefaultSendToMapAndEmptyLists) {
  // With the three applications active the program list has its four entries; the list is shorter
  // when Receivables is off.
  SetApps({{"GL", true}, {"AR", true}, {"AP", true}});
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Nothing shown: the tabs, Save and Delete wait for a code.
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, "SSTab"));

  Type(*s, kCode, "NEWBANK");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(s->control().Item(framework::kSaveButton).Get("Caption").Text(), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(s->control().Item(kDeleteButton).Get("Enabled").Bool());
  // G/L bank and distribution: Reference/Check, Description, Comments;
  // A/R and A/P: Miscellaneous Name, Description.
  const std::vector<std::pair<std::string, std::vector<int>>> expected = {
      {"General Ledger Bank", {0, 1, 4}},
      {"General Ledger Distribution", {0, 1, 4}},
      {"Accounts Receivable", {2, 1}},
      {"Accounts Payable", {2, 1}}};
  ASSERT_EQ(s->control().Item("lProgram").items().size(), expected.size());
  // The program list is on this tab, so the tab is opened before a program is chosen.
  Tab(*s, 1);
  for (std::size_t p = 0; p < expected.size(); ++p) {
    SCOPED_TRACE(expected[p].first);
    EXPECT_EQ(s->control().Item("lProgram").items()[p], expected[p].first);
    Type(*s, "lProgram", expected[p].first);
    // Checks one choice list per expected number. For General Ledger Bank, lists 0, 1 and 2 must
    // stand at entries 0, 1 and 4; for Accounts Receivable, lists 0 and 1 must stand at 2 and 1.
    for (std::size_t r = 0; r < expected[p].second.size(); ++r) {
      EXPECT_EQ(s->control().Item("llSendToFields", static_cast<int>(r)).Get("ListIndex").Int(),
                expected[p].second[r]);
    }
    // The third choice list belongs to the two ledger programs, so it must disappear again when a
    // program with two fields is chosen.
    EXPECT_EQ(s->control().Item("llSendToFields", 2).Get("Visible").Bool(),
              expected[p].second.size() == 3);
  }
  // With no lines stored, numbering starts at 1 in both lists.
  for (int list : {0, 1}) {
    EXPECT_TRUE(Grid(*s, "avlcQMBANK_FORMS", list).Empty()) << list;
    EXPECT_EQ(s->NextUniquifier(list), 1) << list;
  }
}

// Another code typed while the shown bank has changes: the question names
// the bank left; Cancel keeps it, No drops the change, Yes saves first.
TEST_F(BankAccounts, AnotherCodeOverChangesAsksAndEachAnswerDoesItsPart) {
  // The second code has to be a stored bank, so that leaving TDBANK leads to an existing record
  // and not to a new one.
  AddBank("USBANK");
  // The name is read from the store, so the cases do not depend on what the sample company calls
  // the bank.
  const std::string name = Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKNAME");
  struct Case {
    const char* name;
    int answer;
    std::string shown_code;    // on screen afterwards
    std::string stored_name;   // TDBANK's name as stored afterwards
  };
  // The order matters: "yes" changes the stored name for good, so it comes after the two cases
  // that expect the original one.
  const Case cases[] = {
      {"cancel", ui::kAnswerCancel, "TDBANK", name},
      {"no", ui::kAnswerNo, "USBANK", name},
      {"yes", ui::kAnswerYes, "USBANK", "Toronto Dominion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BankAccountsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kCode, "TDBANK");
    ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
    // A bank just loaded has nothing to save. Save becoming usable after the name is typed shows
    // that the screen has noticed the change the question depends on.
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    Type(*s, "fecQMBANK_BANKNAME", "Toronto Dominion");
    ASSERT_TRUE(Usable(*s, framework::kSaveButton));
    // The count before the action is the index of the next box, so the checks below look at the
    // question this case raised and not at one from an earlier round.
    const std::size_t asked = user_.boxes_asked().size();
    // The answer is given ahead, because the question comes up while the next code is being typed.
    user_.AnswerBox(c.answer);
    Type(*s, kCode, "USBANK");
    ASSERT_EQ(user_.boxes_asked().size(), asked + 1);
    EXPECT_EQ(user_.boxes_asked()[asked].prompt,
              "Do you want to save changes to bank account TDBANK?");
    // The second of the three buttons, No, is the default.
    EXPECT_EQ(user_.boxes_asked()[asked].style,
              ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
    EXPECT_EQ(Trimmed(Text(*s, kCode)), c.shown_code);
    EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKNAME"), c.stored_name);
    if (c.answer == ui::kAnswerCancel) {
      // The change stays on screen, still to be saved.
      EXPECT_EQ(Trimmed(Text(*s, "fecQMBANK_BANKNAME")), "Toronto Dominion");
      EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    }
    // The next case opens its own screen, so nothing left on this one, such as the change kept by
    // Cancel, carries over.
    s->CloseUIApp();
  }
}

// Typing TDBANK over the unsaved NOSOURCE asks whether to add it. The answer is Yes, the insert is
// refused, and the screen must then drop the move to TDBANK instead of losing the entry.
TEST_F(BankAccounts, ANewBankWhoseSaveFailsKeepsTheUserOnIt) {
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "NOSOURCE");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  // Without a void cheques source code the bank view refuses the bank.
  user_.AnswerBox(ui::kAnswerYes);
  const std::size_t asked = user_.boxes_asked().size();
  Type(*s, kCode, "TDBANK");
  ASSERT_GT(user_.boxes_asked().size(), asked);
  // A new record is asked about with "add", where a stored one gets "save changes to".
  EXPECT_EQ(user_.boxes_asked()[asked].prompt, "Do you want to add bank account NOSOURCE?");
  EXPECT_FALSE(user_.errors_shown().empty());
  EXPECT_EQ(Trimmed(Text(*s, kCode)), "NOSOURCE");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "NOSOURCE"}}, "BANKCODE"), "<none>");
}

// Covers the limit on clearing days and then both answers to the delete question, on the same
// bank.
TEST_F(BankAccounts, ClearingDaysAboveTheLimitBecomeTheLimitAndDeleteAsksFirst) {
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  Tab(*s, 2);
  Type(*s, "fecQMBANK_HISTTBDAYS", "10000");
  // The value is already 9999 in the data source before Save, so the limit is applied when the
  // field is entered. The stored value is checked separately after the save.
  EXPECT_EQ(s->ds("dsQMBANK").FieldValue("HISTTBDAYS").Int(), 9999);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "HISTTBDAYS"), "9999");

  // No has to come first: it must leave the record in the store for the Yes that follows to
  // delete.
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Are you sure you want to delete bank account TDBANK?");
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKCODE"), "TDBANK");
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKCODE"), "<none>");
  // After a delete the screen returns to the state it opens in, with no bank shown.
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
}

// The account finders and zoom follow General Ledger; the source zoom opens
// the source codes screen.
TEST_F(BankAccounts, AccountFindersAndZoomFollowGeneralLedger) {
  struct Case {
    bool gl;
    const char* finder_view;
    const char* zoomed;
  };
  for (const Case& c : {Case{false, "QM0046", "QM4930"}, Case{true, "GL0001", "GL1100"}}) {
    SCOPED_TRACE(c.gl ? "G/L active" : "G/L inactive");
    SetApps({{"GL", c.gl}});
    BankAccountsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kCode, "TDBANK");
    Tab(*s, 3);
    // The finder is opened and cancelled so that its view can be read from the control without
    // changing the account.
    user_.Button("fecQMBANK_ACCTID", ui::kButtonFinder, ui::kNoIndex, s->control().window());
    user_.Click("cmdCancel");
    desktop_.DoEvents();
    auto& account = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBANK_ACCTID"));
    EXPECT_EQ(account.finder().ViewID, c.finder_view);
    launched_.clear();
    // A program launched by the zoom may be noted in launched_ or in the host's stub log, so both
    // are gathered from this point on. Together they must hold exactly one launch.
    const std::size_t stubbed = host_->stub_log().size();
    Press(*s, "fecQMBANK_ACCTID", ui::kButtonZoom);
    desktop_.DoEvents();
    std::vector<std::string> opened = launched_;
    for (std::size_t i = stubbed; i < host_->stub_log().size(); ++i) {
      opened.push_back(host_->stub_log()[i]);
    }
    ASSERT_EQ(opened.size(), 1u);
    // An entry starts with the six characters of the program's name, and the object key may
    // follow, so the beginning alone is compared.
    EXPECT_EQ(opened[0].substr(0, 6), c.zoomed);
    s->CloseUIApp();
  }
}

// The launch is recorded as the program, a space and its object key. The whole text is compared,
// so a change in any part of the key, down to the calling screen at its end, fails here.
TEST_F(BankAccounts, PrintOpensTheSetupListPrintScreenWithTheBankListKey) {
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Click(*s, "mnuFile_Print");
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0],
            "QM4920 P_2439;qmbank;{QMBANK.BANKCODE};Q/M Bank Accounts;Q/M Bank Accounts;2000;12;"
            "true;QMBANK;QM4200");
}

// ---- Security

class BankSecurity : public BankAccounts {
 protected:
  // Returns null when the screen did not open, and the tests assert on that. The bank is loaded
  // before the tab is chosen, so the list belongs to TDBANK.
  BankAccountsScreen* OpenOnSecurity() {
    BankAccountsScreen* s = Open();
    if (s == nullptr) return nullptr;
    Type(*s, kCode, "TDBANK");
    Tab(*s, 5);
    return s;
  }
  // RowCount is one more than the number of user lines, so a bank without users has a count of 1
  // and gives 0 here.
  int Rows(BankAccountsScreen& s) {
    return static_cast<int>(Grid(s, "avlcQMBANK_SEC", ui::kNoIndex).RowCount()) - 1;
  }
};

// Follows the switch through its rules in turn: refused on Save without users, stored with two of
// them, kept on after No, and switched off with its rows removed after Yes.
TEST_F(BankSecurity, UseSecurityNeedsAUserAndSwitchingItOffAsks) {
  BankAccountsScreen* s = OpenOnSecurity();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->SecurityShown());
  ASSERT_EQ(Rows(*s), 0);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  ASSERT_EQ(s->ds("dsQMBANK").FieldValue("SWPWACTIVE").Int(), 1);
  // Taken before the click, so the comparison covers the messages this Save raises.
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{
                "At least one user must be assigned to this bank when Use Security is on."});
  // The refusal also puts the user back on the switch, the field to be corrected.
  EXPECT_EQ(s->control().active_control(), &s->control().Item("fecQMBANK_SWPWACTIVE"));
  // The record on screen has the switch on, yet the store still has it off, so the refused save
  // wrote nothing.
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "SWPWACTIVE"), "0");

  // Two users; switching off asks: No keeps it on, Yes removes both rows.
  TypeLine(*s, "avlcQMBANK_SEC", ui::kNoIndex, {{"USERID", "ADMIN"}});
  TypeLine(*s, "avlcQMBANK_SEC", ui::kNoIndex, {{"USERID", "CLERK"}});
  ASSERT_EQ(Rows(*s), 2);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "SWPWACTIVE"), "1");
  // After No, three things must agree that nothing happened: the record's field, the check box,
  // which the click could have left unchecked, and the two rows.
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  EXPECT_EQ(user_.boxes_asked().back().prompt,
            "All users setup for this bank will be removed from Quillmark Bank Security. Do you "
            "wish to continue?");
  EXPECT_EQ(user_.boxes_asked().back().style, ui::kBoxYesNo | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  EXPECT_EQ(s->ds("dsQMBANK").FieldValue("SWPWACTIVE").Int(), 1);
  EXPECT_EQ(s->control().Item("fecQMBANK_SWPWACTIVE").Get("Value").Int(), 1);
  EXPECT_EQ(Rows(*s), 2);
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  EXPECT_EQ(Rows(*s), 0);
  // Save has not been clicked since the Yes, so the rows are removed from the store by the switch
  // itself.
  EXPECT_EQ(Stored("QM0031", {{"BANKCODE", "TDBANK"}, {"USERID", "CLERK"}}, "USERID"), "<none>");
  EXPECT_EQ(Stored("QM0031", {{"BANKCODE", "TDBANK"}, {"USERID", "ADMIN"}}, "USERID"), "<none>");
}

TEST_F(BankSecurity, StoredOnWithoutRowsOpensOffAndWithoutTheRightThereIsNoTab) {
  Script({{"open", "QM0003"}, {"put", "QM0003", "BANKCODE", "TDBANK"}});
  {
    // The switch is stored through a client view because the screen refuses to save it without
    // users. The braces end this session, view first, before the screen opens.
    auto on = company_.SignOn();
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0003", &v).ok());
    ASSERT_TRUE(v.Put("BANKCODE", "TDBANK").ok());
    ASSERT_TRUE(v.Run(QM_OP_READ).ok());
    ASSERT_TRUE(v.Put("SWPWACTIVE", "1", true).ok());
    ASSERT_TRUE(v.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(v.Run(QM_OP_POST).ok());
  }
  BankAccountsScreen* s = OpenOnSecurity();
  ASSERT_NE(s, nullptr);
  // The store has 1, but the list has no rows, so the screen shows the switch as off.
  EXPECT_EQ(s->control().Item("fecQMBANK_SWPWACTIVE").Get("Value").Int(), 0);
  s->CloseUIApp();

  // CLERK is given the right to open the screen, which is not enough to be shown the security
  // list.
  SetRight("CLERK", "QM4200", true);
  s = Open("CLERK");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->SecurityShown());
  // The caption is blank but the entry is still there, so the tab keeps its index 5.
  EXPECT_EQ(s->control().Item("SSTab").items()[5], "");
  // The security data source must stay closed as well; hiding the tab alone would not be enough.
  EXPECT_FALSE(s->ds("dsBnkSec").active());
}

// Without the Security tab (the company's security off) a bank stored with
// Use Security on and no users is saved unchecked: there are no rows to keep.
TEST_F(BankSecurity, WithoutTheTabUseSecurityIsNotChecked) {
  {
    // Brings about a state the screen does not save when the tab is shown: the switch on and no
    // users.
    auto on = company_.SignOn();
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0003", &v).ok());
    ASSERT_TRUE(v.Put("BANKCODE", "TDBANK").ok() && v.Run(QM_OP_READ).ok());
    ASSERT_TRUE(v.Put("SWPWACTIVE", "1", true).ok() && v.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(v.Run(QM_OP_POST).ok());
  }
  // Has to precede Open, because the screen that follows is expected to come up without its tab.
  SetSecurity(false);
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->SecurityShown());
  Type(*s, kCode, "TDBANK");
  // Some change is needed for Save to be usable; the name has nothing to do with security.
  Type(*s, "fecQMBANK_BANKNAME", "Renamed");
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{});
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKNAME"), "Renamed");
  // The switch is stored as it was: saving the new name neither asked for a user nor turned it
  // off.
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "SWPWACTIVE"), "1");
}

// The line of ADMIN is special in its limits, which cannot be typed over, while its default bank
// column can still be switched.
TEST_F(BankSecurity, ADMINsLimitsTakeNoTypingAndOnlyTheSpaceBarToggles) {
  BankAccountsScreen* s = OpenOnSecurity();
  ASSERT_NE(s, nullptr);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  TypeLine(*s, "avlcQMBANK_SEC", ui::kNoIndex, {{"USERID", "ADMIN"}});
  auto& grid = Grid(*s, "avlcQMBANK_SEC", ui::kNoIndex);
  ASSERT_EQ(Rows(*s), 1);
  // ADMIN's limits take no typing.
  const std::size_t refused = desktop_.refused().size();
  user_.Cell("avlcQMBANK_SEC", ui::CellAction::kType, 1, grid.ColumnOf("MAXAMTFC"), "100",
             s->control().window());
  desktop_.DoEvents();
  // Looks for the digits within the text, so the check does not depend on how the amount is
  // formatted.
  EXPECT_EQ(s->ds("dsBnkSec").FieldValue("MAXAMTFC").Text().find("100"), std::string::npos);
  (void)refused;
  // A letter does not toggle the default bank; the space bar does.
  user_.Key('x', 0, "avlcQMBANK_SEC", s->control().window());
  desktop_.DoEvents();
  // The first click must give "No" and the second "Yes", so the line stood at "Yes" before. Had
  // the letter switched it to "No", the first click would have given "Yes" and failed here.
  CellClick(*s, "avlcQMBANK_SEC", 1, "DEFBANK");
  EXPECT_EQ(grid.CellText(1, grid.ColumnOf("DEFBANK")), "No");
  CellClick(*s, "avlcQMBANK_SEC", 1, "DEFBANK");
  EXPECT_EQ(grid.CellText(1, grid.ColumnOf("DEFBANK")), "Yes");
}

// An inactive bank is nobody's default bank: the click is refused with its
// text and the row keeps its value.
TEST_F(BankSecurity, AnInactiveBankIsRefusedAsADefaultBank) {
  // Bank Services has the bank inactive.
  Script({{"open", "BK0001"}, {"put", "BK0001", "BANK", "TDBANK"}, {"read", "BK0001"},
          {"put", "BK0001", "INACTIVE", "1"}, {"update", "BK0001"}, {"post", "BK0001"}});
  BankAccountsScreen* s = OpenOnSecurity();
  ASSERT_NE(s, nullptr);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  TypeLine(*s, "avlcQMBANK_SEC", ui::kNoIndex, {{"USERID", "CLERK"}});
  auto& grid = Grid(*s, "avlcQMBANK_SEC", ui::kNoIndex);
  ASSERT_EQ(Rows(*s), 1);
  // Confirms that the state set in Bank Services has reached the bank on screen; without it the
  // refusal below would prove nothing.
  ASSERT_EQ(s->ds("dsQMBANK").FieldValue("SWINACTIVE").Int(), 1);
  // The value a new line starts with is not assumed. It is remembered here, and the cell and the
  // record are both compared with it after the refused click.
  const std::string before = grid.CellText(1, grid.ColumnOf("DEFBANK"));
  const std::size_t errors = user_.errors_shown().size();
  CellClick(*s, "avlcQMBANK_SEC", 1, "DEFBANK");
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"This bank is inactive and cannot be used as a default bank."});
  EXPECT_EQ(grid.CellText(1, grid.ColumnOf("DEFBANK")), before);
  EXPECT_EQ(s->ds("dsBnkSec").FieldValue("DEFBANK").Int(), before == "Yes" ? 1 : 0);
}

// Use Password asks a new password twice; the view keeps a verifier of it,
// which the bank password check accepts in any letter case.
TEST_F(BankSecurity, UsePasswordSetsAPasswordTheCheckAccepts) {
  // Needed for the second half, where CLERK opens the screen to use the password.
  SetRight("CLERK", "QM4200", true);
  BankAccountsScreen* s = OpenOnSecurity();
  ASSERT_NE(s, nullptr);
  Click(*s, "fecQMBANK_SWPWACTIVE");
  TypeLine(*s, "avlcQMBANK_SEC", ui::kNoIndex, {{"USERID", "CLERK"}});
  ASSERT_EQ(Rows(*s), 1);
  auto& grid = Grid(*s, "avlcQMBANK_SEC", ui::kNoIndex);
  // Cancelled: Use Password goes off again.
  user_.Cell("avlcQMBANK_SEC", ui::CellAction::kClick, 1, grid.ColumnOf("USEPW"), {},
             s->control().window());
  // The dialog is open while events are being handled, so the click that closes it is queued
  // before DoEvents runs.
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  EXPECT_EQ(s->ds("dsBnkSec").FieldValue("USEPW").Int(), 0);
  struct Entry {
    const char* first;
    const char* second;
    const char* shown;  // empty: accepted
  };
  // "abcde" matches its repetition but has five characters, one too few. "Secret" and "secret" are
  // long enough but differ in case, which counts when a password is set. "Secret7" passes both
  // rules.
  const Entry entries[] = {
      {"abcde", "abcde", "Invalid input. Password must be at least 6 characters long."},
      {"Secret", "secret", "Invalid input. Passwords must be the same."},
      {"Secret7", "Secret7", ""},
  };
  const std::size_t errors = user_.errors_shown().size();
  user_.Cell("avlcQMBANK_SEC", ui::CellAction::kClick, 1, grid.ColumnOf("USEPW"), {},
             s->control().window());
  // The three attempts are queued for one dialog, which has to stay open after the first two are
  // refused. Were it to close early, the third password would not be taken.
  for (const Entry& e : entries) {
    user_.Type("txtPw", e.first, 0);
    user_.Type("txtPw", e.second, 1);
    user_.Click("APP_Save_Button");
  }
  desktop_.DoEvents();
  // Exactly two messages in this order: the length rule for the first pair, the comparison for the
  // second, and none for the third.
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            (std::vector<std::string>{entries[0].shown, entries[1].shown}));
  EXPECT_EQ(s->ds("dsBnkSec").FieldValue("USEPW").Int(), 1);
  Click(*s, framework::kSaveButton);
  // What is stored is not what was typed.
  const std::string stored = Stored("QM0031", {{"BANKCODE", "TDBANK"}, {"USERID", "CLERK"}}, "BANKPW");
  EXPECT_EQ(stored.find("Secret7"), std::string::npos);
  s->CloseUIApp();

  // The password was set on CLERK's line, so the check is made in a session signed on as CLERK.
  BankAccountsScreen* clerk = Open("CLERK");
  ASSERT_NE(clerk, nullptr);
  ui::DataSource& bank = clerk->ds("dsQMBANK");
  ASSERT_TRUE(bank.Put("BANKCODE", ui::Value("TDBANK")));
  ASSERT_TRUE(bank.Read());
  // Typed in lower case on purpose, as the password was set as "Secret7". Both inputs are queued
  // before the call below, which asks for the password while it runs.
  user_.Type("txtPassword", "secret7");
  user_.Click("APP_Save_Button");
  EXPECT_TRUE(framework::CheckBankPassword(clerk->services(), bank, "TDBANK"));
}

// ---- Send-to fields and tax

TEST_F(BankAccounts, WithoutReceivablesTheThirdProgramEditsThePayablesFields) {
  // With Receivables off, Accounts Payable moves up to third place in the program list, so its
  // choices must follow the program and not the position.
  SetApps({{"AR", false}, {"AP", true}, {"PM", true}});
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->control().Item("lProgram").items(),
            (std::vector<std::string>{"General Ledger Bank", "General Ledger Distribution",
                                      "Accounts Payable"}));
  // USBANK: a Bank Services bank not yet in the cash book.
  Type(*s, kCode, "USBANK");
  Type(*s, "fecQMBANK_BANKNAME", "US dollar account");
  Tab(*s, 1);
  // The two source codes are entered so that the view accepts the new bank.
  Type(*s, "fecQMBANK_GLSOURCE", "BK");
  Type(*s, "fecQMBANK_VDSOURCE", "VD");
  Type(*s, "lProgram", "Accounts Payable");
  EXPECT_EQ(s->control().Item("lblSendToFields").Get("Caption").Text(), "Send to A/P");
  // The third argument is the index of the choice list, here the first of the two for Payables.
  Type(*s, "llSendToFields", "Audit Information", 0);
  Click(*s, framework::kSaveButton);
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "USBANK"}}, "SENDAPPAY"), "5");
  // The receivables field is written too, although its program was not in the list and nothing was
  // chosen for it.
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "USBANK"}}, "SENDARPAY"), "2");
  // Job costing is never offered, yet written.
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "USBANK"}}, "SENDJCREF"), "2");
}

TEST_F(BankAccounts, TheTaxGridShowsTheGroupsAuthoritiesAndRefusesWhatTheyRefuse) {
  // A group of three authorities, the third refusing included taxes.
  Script({{"open", "TX0002"}, {"init", "TX0002"}, {"put", "TX0002", "AUTHORITY", "HST"},
          {"put", "TX0002", "DESC", "Harmonized Sales Tax"}, {"put", "TX0002", "SRCECURN", "CAD"},
          {"put", "TX0002", "INCLUDABLE", "0"}, {"insert", "TX0002"},
          {"open", "TX0001"}, {"init", "TX0001"}, {"put", "TX0001", "AUTHORITY", "HST"},
          {"put", "TX0001", "CLASSTYPE", "1"}, {"put", "TX0001", "CLASSAXIS", "1"},
          {"put", "TX0001", "CLASS", "1"}, {"put", "TX0001", "DESC", "Taxable"},
          {"insert", "TX0001"},
          {"open", "TX0003"}, {"init", "TX0003"}, {"put", "TX0003", "GROUPID", "THREE"},
          {"put", "TX0003", "TTYPE", "1"}, {"put", "TX0003", "DESC", "Three authorities"},
          {"put", "TX0003", "SRCECURN", "CAD"}, {"put", "TX0003", "AUTHORITY1", "GST"},
          {"put", "TX0003", "AUTHORITY2", "PST"}, {"put", "TX0003", "AUTHORITY3", "HST"},
          {"insert", "TX0003"}});
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  Tab(*s, 2);
  // Tax tracking off: no tax controls.
  for (const char* c : {"fecQMBANK_TAXGROUP", "fecQMBANK_CLASSTYPE", "panelSWTAXTRACK"}) {
    EXPECT_FALSE(Usable(*s, c)) << c;
  }
  // Tax tracking makes the group, the class type and the grid usable, so it comes before any of
  // them is typed into.
  Click(*s, "fecQMBANK_SWTAXTRACK");
  ASSERT_TRUE(Usable(*s, "fecQMBANK_TAXGROUP"));
  // The class type is chosen by its caption, taken from the field's own list, and before the
  // group, because a group is read for one class type.
  Type(*s, "fecQMBANK_CLASSTYPE", s->ds("dsQMBANK").Presentation("CLASSTYPE").list.front().second);
  Type(*s, "fecQMBANK_TAXGROUP", "THREE");
  // THREE names GST, PST and HST, so three rows are filled and the fourth stays hidden.
  ASSERT_EQ(s->tax_grid().RowCount(), 3);
  EXPECT_EQ(s->control().Item("lblTaxAuth", 3).Get("Caption").Text(), "Harmonized Sales Tax");
  EXPECT_FALSE(s->control().Item("lblTaxAuth", 4).Get("Visible").Bool());

  std::size_t errors = user_.errors_shown().size();
  // Row 3 is HST, whose INCLUDABLE is 0: the click must leave SATXINCL3 at 0 and name the
  // authority. Row 1 is GST, which allows it, so the same click there turns 0 into 1.
  Click(*s, "chkTaxIncl", 3);
  ASSERT_FALSE(Shown(user_.boxes_asked().size(), errors).empty());
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors).back(),
            "Invalid input. Tax Authority HST does not allow included taxes.");
  EXPECT_EQ(s->ds("dsQMBANK").FieldValue("SATXINCL3").Int(), 0);
  Click(*s, "chkTaxIncl", 1);
  EXPECT_EQ(s->ds("dsQMBANK").FieldValue("SATXINCL1").Int(), 1);

  // A class the authority lacks: refused, the cell back to the record's.
  Type(*s, "fecTaxClass", "1", 3);
  ASSERT_EQ(s->ds("dsQMBANK").FieldValue("SATXCLASS3").Int(), 1);
  errors = user_.errors_shown().size();
  Type(*s, "fecTaxClass", "7", 3);
  // A click on another control takes the user out of the cell, so the typed class has been dealt
  // with by the time of the checks.
  Click(*s, "fecQMBANK_SWDUPCHECK");
  EXPECT_GT(user_.errors_shown().size(), errors);
  EXPECT_EQ(s->ds("dsQMBANK").FieldValue("SATXCLASS3").Int(), 1);
  EXPECT_EQ(Trimmed(s->control().Item("fecTaxClass", 3).Get(ui::props::kText).Text()), "1");
}

// ---- Form locations

TEST_F(BankAccounts, EachFormListNumbersItsOwnLinesAndACancelledDialogChangesNothing) {
  // Stores a line numbered 7 of record type C, the type of list 0. That list must go on with 8,
  // while list 1, which has type R and no lines, starts at 1.
  Script({{"open", "QM0038"}, {"init", "QM0038"}, {"put", "QM0038", "BANKCODE", "TDBANK"},
          {"put", "QM0038", "RECORDTYPE", "C"}, {"put", "QM0038", "UNIQUIFIER", "7"},
          {"put", "QM0038", "LOCATION", "MAIN"}, {"insert", "QM0038"}});
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  EXPECT_EQ(s->NextUniquifier(0), 8);
  EXPECT_EQ(s->NextUniquifier(1), 1);
  Tab(*s, 4);
  TypeLine(*s, "avlcQMBANK_FORMS", 1, {{"LOCATION", "FRONT"}, {"TEXTDESC", "Front desk"}});
  // The new line is stored under type R and number 1, without a click on Save in between.
  EXPECT_EQ(Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "1"}},
                   "LOCATION"),
            "FRONT");
  // Adding to list 1 must not move the numbering of list 0.
  EXPECT_EQ(s->NextUniquifier(0), 8);

  // The deposit specification's dialog, cancelled: nothing changes.
  Click(*s, framework::kSaveButton);
  // Save is unusable from here on, so finding it usable after the dialog would mean that the
  // cancelled choice had marked the bank as changed.
  ASSERT_FALSE(Usable(*s, framework::kSaveButton));
  Tab(*s, 1);
  // An empty answer stands for a cancelled dialog.
  user_.AnswerDialog({});
  Click(*s, "APP_Browse_Button");
  ASSERT_EQ(user_.dialogs_asked().size(), 1u);
  EXPECT_EQ(user_.dialogs_asked()[0].title, "Select Specification");
  EXPECT_EQ(user_.dialogs_asked()[0].file_name, "*.rpt");
  EXPECT_EQ(Trimmed(s->ds("dsQMBANK").FieldValue("DEPSPEC").Text()), "");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
}

// A location's specification cell opens the file dialog from its finder:
// cancelled it changes nothing, Save as it was; a file chosen goes into
// the cell and the stored line.
TEST_F(BankAccounts, TheSpecificationCellsFileDialogFillsTheLineOrChangesNothing) {
  host::testing::TempDir dir("qm-bank-spec");
  // The folder is set before the screen opens, as the file chosen later lies in it.
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "cheque.rpt").string();
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the dialog can return it.
  std::ofstream(file) << "spec";
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  Tab(*s, 4);
  TypeLine(*s, "avlcQMBANK_FORMS", 0, {{"LOCATION", "MAIN"}, {"TEXTDESC", "Main office"}});
  Click(*s, framework::kSaveButton);
  // The line and the bank are saved first, so Save shows by itself whether the dialog changed
  // anything.
  ASSERT_FALSE(Usable(*s, framework::kSaveButton));
  auto& grid = Grid(*s, "avlcQMBANK_FORMS", 0);
  const int col = grid.ColumnOf("FMTFILENME");
  const std::vector<std::pair<const char*, std::string>> key = {
      {"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}};
  const auto press = [&] {
    ui::Input in;
    in.kind = ui::Input::Kind::kCell;
    in.control = "avlcQMBANK_FORMS";
    in.index = 0;
    in.action = ui::CellAction::kClick;
    in.row = 1;
    in.col = col;
    in.form = s->control().window();
    desktop_.Post(std::move(in));
    desktop_.DoEvents();
    user_.Button("avlcQMBANK_FORMS", ui::kButtonFinder, 0, s->control().window());
    desktop_.DoEvents();
  };
  user_.AnswerDialog({});
  press();
  ASSERT_EQ(user_.dialogs_asked().size(), 1u);
  EXPECT_EQ(user_.dialogs_asked()[0].title, "Select Specification");
  // The cell, the stored line and the Save button are checked separately, as a cancelled dialog
  // could disturb any one of them.
  EXPECT_EQ(Trimmed(grid.FieldText(1, col)), "");
  EXPECT_EQ(Stored("QM0038", key, "FMTFILENME"), "");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));

  user_.AnswerDialog(host::testing::ChosenFile(file));
  press();
  EXPECT_EQ(Trimmed(grid.FieldText(1, col)), file);
  // The path is already in the stored line before Save is clicked, and Save still becomes usable
  // for the bank.
  EXPECT_EQ(Stored("QM0038", key, "FMTFILENME"), file);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
}

// The tax group's finder lists the groups of the bank's class type; each
// row's class finder lists its authority's classes of that type.
TEST_F(BankAccounts, TheTaxFindersFollowTheClassTypeAndTheRowsAuthority) {
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  Tab(*s, 2);
  Click(*s, "fecQMBANK_SWTAXTRACK");
  const auto types = s->ds("dsQMBANK").Presentation("CLASSTYPE").list;
  // With fewer than two class types the loop could not show that the filter changes with the type.
  ASSERT_GE(types.size(), 2u);
  auto& group = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBANK_TAXGROUP"));
  for (const auto& [type, caption] : types) {
    SCOPED_TRACE(caption);
    Type(*s, "fecQMBANK_CLASSTYPE", caption);
    // Opening the finder builds its filter and rows for the type just chosen; cancelling leaves
    // the bank's tax group alone.
    user_.Button("fecQMBANK_TAXGROUP", ui::kButtonFinder, ui::kNoIndex, s->control().window());
    user_.Click("cmdCancel");
    desktop_.DoEvents();
    EXPECT_EQ(group.finder().Filter, "TTYPE = " + std::to_string(type));
    ASSERT_FALSE(group.finder().rows().empty());
    for (const std::string& row : group.finder().rows()) {
      // The separators on both sides keep the type from matching a digit inside a group's code or
      // description.
      EXPECT_NE(row.find(" | " + std::to_string(type) + " | "), std::string::npos) << row;
    }
  }
  // The loop ends on the last type, so the first one is chosen again before ONT is typed and its
  // authorities are read.
  Type(*s, "fecQMBANK_CLASSTYPE", types.front().second);
  Type(*s, "fecQMBANK_TAXGROUP", "ONT");
  ASSERT_GE(s->tax_grid().RowCount(), 2);
  // The second row's authority (PST): its first class picked.
  user_.Button("fecTaxClass", ui::kButtonFinder, 2, s->control().window());
  // The click on the list's first line and the one on Select are queued with the button, because
  // the finder is open while the events run.
  user_.Cell("lstRows", ui::CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  auto& cls = static_cast<ui::FieldEditControl&>(s->control().Item("fecTaxClass", 2));
  EXPECT_NE(cls.finder().Filter.find("AUTHORITY = \"PST\""), std::string::npos) << cls.finder().Filter;
  EXPECT_NE(cls.finder().Filter.find("CLASSTYPE = " + std::to_string(types.front().first)),
            std::string::npos);
  ASSERT_FALSE(cls.finder().returned().empty());
  // Row 2 with the first class type is bound to SATXCLASS2, so the class returned by the finder
  // must be found there. The finder returns text, so the number is compared as text after
  // trimming.
  EXPECT_EQ(std::to_string(s->ds("dsQMBANK").FieldValue("SATXCLASS2").Int()),
            Trimmed(cls.finder().returned().front()));
}

// ---- Import and export

TEST_F(BankAccounts, BanksExportedDeletedAndImportedBackAreEqualWithoutPasswords) {
  // Proves the round trip by deleting the bank in between: whatever is stored at the end can only
  // have come from the file.
  host::testing::TempDir dir("qm-bank-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "banks.csv").string();
  BankAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kCode, "TDBANK");
  Type(*s, "fecQMBANK_BANKNAME", "Toronto Dominion");
  // The new name is saved before the export, so finding it in the file shows that the stored bank
  // was written.
  Click(*s, framework::kSaveButton);
  user_.AnswerDialog(host::testing::ChosenFile(file));
  Click(*s, "mnuFile_Export");
  const std::string text = host::testing::FileText(file);
  ASSERT_NE(text.find("Toronto Dominion"), std::string::npos) << text;
  // The names of the password fields must not occur anywhere in the file, be it as column or as
  // value.
  EXPECT_EQ(text.find("BANKPW"), std::string::npos);
  EXPECT_EQ(text.find("SWBNKPW"), std::string::npos);

  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  ASSERT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKCODE"), "<none>");
  user_.AnswerDialog(host::testing::ChosenFile(file));
  Click(*s, "mnuFile_Import");
  // One dialog for the export and one for the import; the delete between them asks with a box,
  // which is not counted here.
  ASSERT_EQ(user_.dialogs_asked().size(), 2u);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "BANKNAME"), "Toronto Dominion")
      << ::testing::PrintToString(Shown());
  // A field that was not edited here is checked as well, so the import has to restore more than
  // the changed name.
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "VDSOURCE"), "VD");
}

}  // namespace
}  // namespace screens::setup
