// The G/L Accounts screen QM4930 through the UI model on the sample company
// with General Ledger inactive (the cash book keeps its own accounts),
// opened by the desktop host as qmdesk opens it and driven by the scripted
// user; the screens it launches are stubs that record their keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/setup/gl_accounts_screen.h"
#include "host/testing/temp_dir.h"
#include "setup_screen_fixture.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

// Typing into this control is what picks an account: 1020 loads the stored one, while an unknown
// number such as 4000 starts a new one.
constexpr char kAcctKey[] = "fecQMACCT_ACCTID";

// Each test starts with General Ledger inactive and one stored account, 1020. Records are prepared
// and changed by view steps through Script, past the screen, so a test can tell what the screen
// itself wrote.
class GLAccounts : public testing::SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    SetApps({{"GL", false}});
    AddAccount("1020", "Bank account");
  }
  // Returns null when the screen does not open, so tests that go on to use the pointer assert it
  // first. Passing another user tries the rights check.
  GLAccountsScreen* Open(const std::string& user = "ADMIN") {
    return OpenScreen<GLAccountsScreen>("AccpacQM4930", {"QM4920"}, user);
  }
  // Inserts through the view and posts, so the account is stored before a screen opens. PERIOD1 is
  // fixed at 10, which the period test reads back; a number already stored is not handled here.
  void AddAccount(const std::string& number, const std::string& description) {
    Script({{"open", "QM0046"}, {"init", "QM0046"}, {"put", "QM0046", "ACCTID", number},
            {"put", "QM0046", "TEXTDESC", description}, {"put", "QM0046", "PERIOD1", "10"},
            {"insert", "QM0046"}, {"post", "QM0046"}});
  }
  std::string SaveCaption(GLAccountsScreen& s) {
    return s.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text();
  }
  static double Amount(const std::string& text) { return text.empty() ? 0 : std::stod(text); }
};

TEST_F(GLAccounts, WithGeneralLedgerActiveTheScreenTellsAndCloses) {
  SetApps({{"GL", true}});
  // Counted before Open so that only messages raised by the opening are compared.
  const std::size_t errors = user_.errors_shown().size();
  EXPECT_EQ(Open(), nullptr);
  // The box count is taken now, after the action, so boxes already asked are left out and only the
  // new error messages are compared. The other tests that pass the current count do the same.
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{
                "Account Maintenance is not available. You must use Sage 300 G/L Account "
                "Maintenance if you wish to add, modify or delete accounts."});
}

TEST_F(GLAccounts, WithoutTheProgramsRightTheScreenStaysClosed) {
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);  // the shell's box of a screen that did not open
  EXPECT_EQ(Open("CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
}

// A new number: the add caption, thirteen period rows in a company of
// twelve periods, and balances of 0 once added.
TEST_F(GLAccounts, ANewNumberIsAddedWithZeroBalances) {
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // With no account number there is no record to edit, so the description is closed to typing.
  EXPECT_FALSE(Usable(*s, "fecQMACCT_TEXTDESC"));
  Type(*s, kAcctKey, "4000");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  for (int n = 1; n <= GLAccountsScreen::kPeriodRows; ++n) {
    EXPECT_TRUE(Usable(*s, "fecBudget", n)) << n;
    EXPECT_EQ(s->control().Item("lblPeriod", n).Get(ui::props::kCaption).Text(), std::to_string(n));
  }
  Type(*s, "fecQMACCT_TEXTDESC", "Receipts");
  // The last row is used on purpose: control index 13 must reach the field BUDGET13, even though
  // the company has twelve periods.
  Type(*s, "fecBudget", "250", 13);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_EQ(Stored("QM0046", {{"ACCTID", "4000"}}, "TEXTDESC"), "Receipts");
  EXPECT_EQ(Amount(Stored("QM0046", {{"ACCTID", "4000"}}, "BUDGET13")), 250);
  for (const char* f : {"BALOPENING", "BALCURRENT"}) {
    EXPECT_EQ(Amount(Stored("QM0046", {{"ACCTID", "4000"}}, f)), 0) << f;
  }
}

// A period amount of a stored account is written at once; Save stores the
// rest.
TEST_F(GLAccounts, APeriodEditOfAStoredAccountIsWrittenAtOnce) {
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kAcctKey, "1020");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
  // The 10 is the PERIOD1 amount that AddAccount stored.
  EXPECT_EQ(Amount(Text(*s, "fecPeriod", 1)), 10);
  // No Save click comes between this and the read below, so LYPERIOD3 can hold 75.5 only if
  // leaving the field wrote it.
  Type(*s, "fecPrevious", "75.5", 3);
  EXPECT_EQ(Amount(Stored("QM0046", {{"ACCTID", "1020"}}, "LYPERIOD3")), 75.5);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Type(*s, "fecQMACCT_TEXTDESC", "Operating account");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0046", {{"ACCTID", "1020"}}, "TEXTDESC"), "Operating account");
  // Nothing is left to store after the save, so the button goes off again.
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
}

// Leaving a changed account for another number: Cancel keeps it with its
// number, No drops the change, Yes saves it.
TEST_F(GLAccounts, LeavingAChangedAccountAsksAndEachAnswerDoesItsPart) {
  // The account to move to must be stored too, or typing 1030 would start a new record.
  AddAccount("1030", "Second account");
  struct Case {
    const char* name;
    int answer;
    const char* shown;
    const char* stored;
  };
  // The third value is the number on screen after the answer, the fourth the stored description of
  // 1020. Cancel leaves "Bank account" stored while the screen still holds "Renamed".
  const Case cases[] = {{"cancel", ui::kAnswerCancel, "1020", "Bank account"},
                        {"no", ui::kAnswerNo, "1030", "Bank account"},
                        {"yes", ui::kAnswerYes, "1030", "Renamed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLAccountsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kAcctKey, "1020");
    Type(*s, "fecQMACCT_TEXTDESC", "Renamed");
    // The answer is set before the number is typed, because the question comes up while the field
    // is being left.
    user_.AnswerBox(c.answer);
    // The old count is also the index of the next box: with asked at 2, the new question is box 2
    // and the count must become 3.
    const std::size_t asked = user_.boxes_asked().size();
    Type(*s, kAcctKey, "1030");
    ASSERT_EQ(user_.boxes_asked().size(), asked + 1);
    EXPECT_EQ(user_.boxes_asked()[asked].prompt, "Do you want to save changes to account 1020?");
    EXPECT_EQ(Trimmed(Text(*s, kAcctKey)), c.shown);
    EXPECT_EQ(s->account(), c.shown);
    EXPECT_EQ(Stored("QM0046", {{"ACCTID", "1020"}}, "TEXTDESC"), c.stored);
    if (c.answer == ui::kAnswerCancel) {
      EXPECT_EQ(Trimmed(Text(*s, "fecQMACCT_TEXTDESC")), "Renamed");
      EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    }
    s->CloseUIApp();
    // Only Yes changes the stored account, so only then is the description put back; the cases
    // stay independent of their order.
    if (c.answer == ui::kAnswerYes) {
      Script({{"open", "QM0046"}, {"put", "QM0046", "ACCTID", "1020"}, {"read", "QM0046"},
              {"put", "QM0046", "TEXTDESC", "Bank account"}, {"update", "QM0046"},
              {"post", "QM0046"}});
    }
  }
}

// Another session's work met by Save: the edits stay on screen with Save
// enabled, the message names the account.
TEST_F(GLAccounts, ASaveMeetingAnotherSessionsWorkKeepsTheEdits) {
  struct Case {
    const char* number;
    std::vector<std::vector<std::string>> meanwhile;
    const char* message;
    RecordScreen::RecordState after;
  };
  const Case cases[] = {
      {"1020",
       {{"open", "QM0046"}, {"put", "QM0046", "ACCTID", "1020"}, {"read", "QM0046"},
        {"delete", "QM0046"}, {"post", "QM0046"}},
       "Account 1020 has already been deleted by another user.", RecordScreen::RecordState::kNew},
      {"5000",
       {{"open", "QM0046"}, {"init", "QM0046"}, {"put", "QM0046", "ACCTID", "5000"},
        {"insert", "QM0046"}, {"post", "QM0046"}},
       "Account 5000 has already been added by another user.", RecordScreen::RecordState::kNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    GLAccountsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kAcctKey, c.number);
    Type(*s, "fecQMACCT_TEXTDESC", "Typed here");
    // Runs after the screen has read the account and before Save, so the screen's view of the
    // record is out of date when it saves.
    Script(c.meanwhile);
    const std::size_t errors = user_.errors_shown().size();
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{c.message});
    EXPECT_EQ(Trimmed(Text(*s, "fecQMACCT_TEXTDESC")), "Typed here");
    EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    // Account 1020 turns from stored to new because its record is gone; 5000 was new and stays so,
    // although a record with that number now exists.
    EXPECT_EQ(s->state(), c.after);
    s->CloseUIApp();
  }
}

// Yes at the leave question whose save meets another session's delete:
// the message, and the user stays on the account with the edits.
TEST_F(GLAccounts, AFailedSaveAtTheLeaveQuestionStaysOnTheAccount) {
  AddAccount("1030", "Second account");
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kAcctKey, "1020");
  Type(*s, "fecQMACCT_TEXTDESC", "Typed here");
  Script({{"open", "QM0046"}, {"put", "QM0046", "ACCTID", "1020"}, {"read", "QM0046"},
          {"delete", "QM0046"}, {"post", "QM0046"}});
  user_.AnswerBox(ui::kAnswerYes);
  const std::size_t errors = user_.errors_shown().size();
  Type(*s, kAcctKey, "1030");
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"Account 1020 has already been deleted by another user."});
  EXPECT_EQ(Trimmed(Text(*s, kAcctKey)), "1020");
  EXPECT_EQ(s->account(), "1020");
  EXPECT_EQ(Trimmed(Text(*s, "fecQMACCT_TEXTDESC")), "Typed here");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  // The edits meant for 1020 must not end up in the account the user was moving to.
  EXPECT_EQ(Stored("QM0046", {{"ACCTID", "1030"}}, "TEXTDESC"), "Second account");
}

// A blank number is refused by the view: its message when the field is
// left, the number back, the account still on screen.
TEST_F(GLAccounts, ABlankNumberIsRefusedAndTheAccountStays) {
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kAcctKey, "1020");
  const std::size_t errors = user_.errors_shown().size();
  Type(*s, kAcctKey, "");
  // Moves the focus off the number field, which makes the screen check the blank number.
  Click(*s, "fecQMACCT_TEXTDESC");
  // The text belongs to the view, so only the arrival of a message is checked.
  EXPECT_GT(user_.errors_shown().size(), errors);
  EXPECT_EQ(Trimmed(Text(*s, kAcctKey)), "1020");
  EXPECT_EQ(s->account(), "1020");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(Trimmed(Text(*s, "fecQMACCT_TEXTDESC")), "Bank account");
}

TEST_F(GLAccounts, DeleteAsksAndPrintSendsTheAccountListKey) {
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Print is used before an account is chosen, so the key does not depend on one being loaded.
  Click(*s, "mnuFile_Print");
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0],
            "QM4920 P_2444;qmacct;{QMACCT.ACCTID};Q/M General Ledger Accounts;Q/M General Ledger "
            "Accounts;2000;12;true;QMACCT;QM4930");
  Type(*s, kAcctKey, "1020");
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Are you sure you want to delete account 1020?");
  EXPECT_EQ(Stored("QM0046", {{"ACCTID", "1020"}}, "ACCTID"), "1020");
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Stored("QM0046", {{"ACCTID", "1020"}}, "ACCTID"), "<none>");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_EQ(Trimmed(Text(*s, kAcctKey)), "");
}

TEST_F(GLAccounts, AccountsExportedDeletedAndImportedBackAreEqual) {
  host::testing::TempDir dir("qm-account-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "accounts.csv").string();
  GLAccountsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kAcctKey, "1020");
  Type(*s, "fecBudget", "12.25", 2);
  Click(*s, framework::kSaveButton);
  // A mix of fields: the description and PERIOD1 from AddAccount, BUDGET2 typed on the screen, and
  // two that the test never sets.
  const std::vector<const char*> fields = {"TEXTDESC", "PERIOD1", "BUDGET2", "SWACTIVE", "ACCTTYPE"};
  const std::vector<std::string> saved = StoredFields("QM0046", {{"ACCTID", "1020"}}, fields);
  const std::string text = ExportTo(*s, file);
  ASSERT_NE(text.find("Bank account"), std::string::npos) << text;
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  // The account must be gone before the import, or the comparison below would pass on the
  // untouched record.
  ASSERT_EQ(Stored("QM0046", {{"ACCTID", "1020"}}, "ACCTID"), "<none>");
  ImportFrom(*s, file);
  EXPECT_EQ(StoredFields("QM0046", {{"ACCTID", "1020"}}, fields), saved);
}

}  // namespace
}  // namespace screens::setup
