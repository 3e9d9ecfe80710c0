// The Bank Reconciliation screen QM6100 through the UI model with the
// scripted user, on the sample company with the banks and transactions of
// reconciliation_company.h: choosing a bank, its password and the posting
// wait, the grid's modes, cells and edits, sorting, the quick search and the
// balances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "reconciliation_company.h"
#include "reconciliation_fixture.h"
#include "screens/reconciliation/reconciliation_screen.h"
#include "screens/framework/resource_locks.h"
#include "modules/sample/sample_company.h"
#include "screen_user.h"

namespace screens::reconciliation {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using testing::Entry;
using testing::Reconciliation;
using testing::ReconciliationDialogs;
using testing::SavingsEntries;
using testing::RangeEntries;
using testing::Step;
using testing::Tap;
using testing::Typed;
using testing::Pick;
using testing::Then;
using testing::Press;


// The screen table's row of QM6100 makes this screen, on that row.
TEST_F(Reconciliation, TheScreenTablesRowMakesTheScreen) {
  const framework::ScreenRow* row = framework::FindScreen("AccpacQM6100");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->make, nullptr);
  auto made = row->make(*row, desktop_, libraries_);
  const auto* screen = dynamic_cast<const ReconciliationScreen*>(made.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(&screen->row(), row);
}

TEST_F(Reconciliation, LaunchKeysTypingNavigationAndTheEmptiedField) {
  {
    SCOPED_TRACE("launch keys");
    const std::pair<const char*, const char*> keys[] = {
        {"qmbsumSAVINGS", "SAVINGS"}, {"QMBSUMSAVINGS", "SAVINGS"}, {"XYZ", ""}, {"", ""},
        {"QMBSUMNOSUCH", ""}};
    for (const auto& [key, bank] : keys) {
      auto s = Open("ADMIN", key);
      EXPECT_EQ(s->last_bank(), bank) << key;
      if (std::string(key) == "QMBSUMNOSUCH") {
        EXPECT_EQ(Shown().back(), "Bank NOSUCH does not exist.") << key;
      }
      s->CloseUIApp();
    }
  }
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  ASSERT_EQ(s->last_bank(), "SAVINGS");
  EXPECT_EQ(s->banks_opened(), 1);
  EXPECT_GT(s->grid().RowCount(), 0);
  const std::string bf = s->control().Item("lblBFAmt").Get("Caption").Text();
  EXPECT_EQ(bf, "-50.00");
  // The same bank again, in other letter case: nothing reloads or asks.
  Type(*s, "fecQMBANK_BANKCODE", "savings");
  EXPECT_EQ(s->banks_opened(), 1);
  EXPECT_TRUE(user_.boxes_asked().empty());
  // A bank the view does not know: its message, the open bank stays.
  const auto shown_before = Shown().size();
  Type(*s, "fecQMBANK_BANKCODE", "XYZ");
  EXPECT_EQ(s->last_bank(), "SAVINGS");
  EXPECT_EQ(Shown().size(), shown_before + 1);
  // Emptied: no rows, no Print, enquiry, Refresh or Close Bank; balances stay.
  Type(*s, "fecQMBANK_BANKCODE", "");
  EXPECT_TRUE(s->grid().Empty());
  for (const char* c : {"mnuFile_Print", "fecQMBANK_EnquiryDD", "APP_RefreshBank_Button",
                        "APP_CloseBank_Button"}) {
    EXPECT_FALSE(Usable(*s, c)) << c;
  }
  EXPECT_EQ(s->control().Item("lblBFAmt").Get("Caption").Text(), bf);
  // Typed in small letters: the bank and its rows, as in capitals.
  const int rows = [&] {
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    return s->grid().RowCount();
  }();
  Type(*s, "fecQMBANK_BANKCODE", "");
  Type(*s, "fecQMBANK_BANKCODE", "savings");
  EXPECT_EQ(s->last_bank(), "SAVINGS");
  EXPECT_EQ(s->grid().RowCount(), rows);
  EXPECT_EQ(s->control().Item("lblBFAmt").Get("Caption").Text(), bf);
  // Navigation: first, next, last, and next on the last bank stays.
  const std::pair<int, const char*> moves[] = {{0, "ABCDEFGHIJKL"}, {2, "CHEQUE"}, {3, "TDBANK"},
                                               {2, "TDBANK"}, {1, "SAVINGS"}};
  for (const auto& [op, bank] : moves) {
    user_.Button("fecQMBANK_BANKCODE", op, ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(s->last_bank(), bank) << op;
  }
}

TEST_F(Reconciliation, APasswordProtectedBankAsksTheClerk) {
  struct Case {
    const char* typed;
    bool cancel;
    bool opened;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"sECRET7", false, true, {}},
      {"Secret8", false, false, {"Invalid Password."}},
      {"Secret7", true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto s = Open("CLERK");
    const auto before = Shown().size();
    user_.Type("fecQMBANK_BANKCODE", "PROTECT", ui::kNoIndex, s->control().window());
    user_.Type("txtPassword", c.typed);
    user_.Click(c.cancel ? "APP_Close_Button" : "APP_Save_Button");
    desktop_.DoEvents();
    EXPECT_EQ(s->last_bank(), c.opened ? "PROTECT" : "") ;
    const auto all = Shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.shown);
    if (c.opened) {
      // The view took the password: a writing command is not refused for
      // want of it (38531).
      host::client::View& view = s->ds("dsQMBANKZQ").view();
      ASSERT_TRUE(view.Put("PROCESSCMD", "4").ok());
      view.Run(QM_OP_PROCESS);
      for (const auto& m : s->UISession()->session().errors().messages())
        EXPECT_EQ(m.text.find("Type the bank password"), std::string::npos) << m.text;
    }
    s->CloseUIApp();
  }
  // Opened by the launch key: still asked (answered when the form waits).
  std::unique_ptr<ReconciliationScreen> s;
  EXPECT_TRUE(AnsweringPassword(testing::kClerkPassword, [&] { s = Open("CLERK", "QMBSUMPROTECT"); }));

  EXPECT_EQ(s->last_bank(), "PROTECT");
  EXPECT_EQ(user_.unused_answers(), 0u);
}

TEST_F(Reconciliation, ASecondDesktopReadsOnlyAndAPostingRunIsWaitedFor) {
  auto first = Open();
  Type(*first, "fecQMBANK_BANKCODE", "SAVINGS");
  ASSERT_FALSE(first->view_only());
  auto second = Open("ADMIN", {}, "second");
  Type(*second, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_TRUE(second->view_only());
  EXPECT_TRUE(second->grid().Get("ReadOnly").Bool());
  const auto refused = desktop_.refused().size();
  Cell(*second, ui::CellAction::kType, RowOf(*second, "C3"), second->grid().ColumnOf("RECONAMNT"), "15.00");
  EXPECT_EQ(desktop_.refused().size(), refused + 1);
  first->CloseUIApp();
  second->CloseUIApp();

  // Another session posts: it holds the bank's lock (for a code of 12 too)
  // and the posting lock; Close on the waiting form leaves no bank.
  for (const char* bank : {"SAVINGS", "ABCDEFGHIJKL"}) {
    SCOPED_TRACE(bank);
    auto poster = Open("ADMIN", {}, "poster");
    framework::ResourceLocks locks(poster->services());
    ASSERT_TRUE(locks.LockResource(PostingLockName(bank)));
    ASSERT_TRUE(locks.LockResource(framework::kPostingResource));
    auto s = Open();
    int passes = 0;
    s->wait_pause = [&] {
      if (++passes == 1) user_.Click("APP_Close_Button");  // on the waiting form
    };
    Type(*s, "fecQMBANK_BANKCODE", bank);
    EXPECT_GE(passes, 1);
    EXPECT_EQ(s->last_bank(), "");
    EXPECT_TRUE(s->grid().Empty());
    locks.UnlockResource(PostingLockName(bank));
    locks.UnlockResource(framework::kPostingResource);
    Type(*s, "fecQMBANK_BANKCODE", bank);
    EXPECT_EQ(s->last_bank(), bank);
  }
}

TEST_F(Reconciliation, ModesSelectTheirRowsAndHistoryHidesTheReconcileColumns) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  auto has = [&](const char* reference) { return RowOf(*s, reference) != 0; };
  // Cash book: the period's rows.
  EXPECT_TRUE(has("123"));
  EXPECT_FALSE(has("A1"));
  Click(*s, "QM7_BANKSTAT");
  EXPECT_TRUE(has("A1"));   // 2023-11-15 unreconciled
  EXPECT_TRUE(has("A2"));   // 2023-12-01 reversed
  EXPECT_TRUE(has("123"));  // 2024-03-10 reconciled
  EXPECT_FALSE(has("A3"));  // 2024-02-20 reconciled
  EXPECT_FALSE(has("A4"));  // 2024-04-01
  Click(*s, "QM0_HISTORY");
  EXPECT_EQ(s->ds("dsQMTRHD").Get("ViewID").Text(), "QM0023");
  const std::vector<std::string> hidden = {"RECONCILED", "RECONAMNT", "VARIANCE", "SWMARKED"};
  auto shown = [&](const std::string& field) {
    const int col = s->grid().ColumnOf(field);
    return col != 0 && s->grid().Column(field).visible;
  };
  for (const std::string& f : hidden) EXPECT_FALSE(shown(f)) << f;
  EXPECT_TRUE(Usable(*s, "lblFrom"));
  EXPECT_FALSE(Usable(*s, "lblBFAmt"));
  EXPECT_EQ(s->control().Item("lblFrom").Get("Caption").Text().rfind("From:", 0), 0u);
  // A refresh in history keeps the history labels.
  Click(*s, "APP_RefreshBank_Button");
  EXPECT_TRUE(Usable(*s, "lblTo"));
  Click(*s, "QM6_QUILLMARK");
  EXPECT_EQ(s->ds("dsQMTRHD").Get("ViewID").Text(), "QM0018");
  for (const std::string& f : hidden) EXPECT_TRUE(shown(f)) << f;
  EXPECT_FALSE(Usable(*s, "lblFrom"));
  EXPECT_EQ(s->control().Item("lblBF").Get("Caption").Text(), "BF (2024-03-01)");
}

// F1 follows the mode: the history's page while the history shows, the
// screen's own page (its topic has no page of its own) in the cash book; the
// bank statement keeps the help of the mode before it.
TEST_F(Reconciliation, HelpFollowsTheMode) {
  const std::string help = host::testing::ShippedResourcesRoot() + "/help";
  help_path_ = help + "/";
  desktop_.set_help_folder(help);
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  auto f1 = [&] {
    s->control().SetFocus(s->control().Item("fecQMBANK_BANKCODE"));
    user_.Key(ui::kKeyF1, 0, {}, s->control().window());
    desktop_.DoEvents();
    return desktop_.help_pages().empty() ? std::string() : desktop_.help_pages().back();
  };
  const struct {
    const char* button;  // nullptr: as opened
    std::int32_t context;
    const char* page;
  } cases[] = {
      {nullptr, kScreenHelp, "QM67AENG.chm/QM6100.html"},
      {"QM0_HISTORY", kHistoryModeHelp, "QM67AENG.chm/2404.html"},
      {"QM7_BANKSTAT", kHistoryModeHelp, "QM67AENG.chm/2404.html"},
      {"QM6_QUILLMARK", kScreenHelp, "QM67AENG.chm/QM6100.html"},
      {"QM0_HISTORY", kHistoryModeHelp, "QM67AENG.chm/2404.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button != nullptr ? c.button : "opened");
    if (c.button != nullptr) Click(*s, c.button);
    for (const char* name : {"fecQMBANK_BANKCODE", "avlcQMTRHD", "tbBankMs"})
      EXPECT_EQ(s->control().Item(name).Get("HelpContextID").Int(), c.context) << name;
    EXPECT_EQ(s->control().Item("APP_Close_Button").Get("HelpContextID").Int(), 140);
    EXPECT_EQ(f1(), c.page);
  }
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(Reconciliation, CellsShowStatusAmountsAndVariance) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  ui::ViewGrid& g = s->grid();
  struct Case {
    const char* reference;
    const char* status;
    std::int32_t status_colour;
    const char* amount;
    std::int32_t amount_colour;
    const char* variance;
    std::int32_t variance_colour;
  };
  const Case cases[] = {
      {"123", "X", kBlack, "100.00", kBlack, "0.00", kBlack},
      {"C1", "E", kRed, "-75.25", kRed, "5.25", kBlack},
      {"C2", "L", kBlack, "10.00", kBlack, "0.00", kBlack},
      {"C3", "", kBlack, "15.00", kBlack, "0.00", kBlack},  // nothing reconciled: 0
      {"PP", "", 0, "3.00", kBlack, "0.00", kBlack},      // partially posted: the grid's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const int r = RowOf(*s, c.reference);
    ASSERT_NE(r, 0);
    const int status = g.ColumnOf("RECONCILED"), amount = g.ColumnOf("BANKAMOUNT"),
              variance = g.ColumnOf("VARIANCE");
    EXPECT_EQ(g.CellText(r, status), c.status);
    EXPECT_EQ(g.Format(r, status), (ui::CellFormat{true, c.status_colour, 0xFFFFFF}));
    EXPECT_EQ(g.CellText(r, amount), c.amount);
    EXPECT_EQ(g.Format(r, amount).fore, c.amount_colour);
    EXPECT_EQ(g.CellText(r, variance), c.variance);
    EXPECT_EQ(g.Format(r, variance).fore, c.variance_colour);
  }
  // A double click on the mark flips it (the edit itself is refused).
  const int c3 = RowOf(*s, "C3"), mark = g.ColumnOf("SWMARKED");
  Cell(*s, ui::CellAction::kDblClick, c3, mark);
  EXPECT_EQ(g.CellText(c3, mark), "*");
  EXPECT_EQ(g.edit_row(), 0);
  EXPECT_EQ(s->ds("dsQMTRHD").FieldValue("SWMARKED").Int(), 1);
  Cell(*s, ui::CellAction::kDblClick, c3, mark);
  EXPECT_EQ(g.CellText(c3, mark), "");
  // The reversed row in the statement mode shows "R" in blue.
  Click(*s, "QM7_BANKSTAT");
  const int reversed = RowOf(*s, "A2");
  EXPECT_EQ(g.CellText(reversed, g.ColumnOf("RECONCILED")), "R");
  EXPECT_EQ(g.Format(reversed, g.ColumnOf("RECONCILED")).fore, kBlue);
  EXPECT_EQ(g.CellText(reversed, g.ColumnOf("VARIANCE")), "0.00");
}

TEST_F(Reconciliation, AReconciledAmountTypedMakesTheEntryInErrorAndMovesTheBankBalance) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  const std::string bk = s->control().Item("lblBKAmt").Get("Caption").Text();
  const int r = RowOf(*s, "C3");
  Cell(*s, ui::CellAction::kType, r, s->grid().ColumnOf("RECONAMNT"), "12.00");
  ui::ViewGrid& g = s->grid();
  EXPECT_EQ(g.CellText(r, g.ColumnOf("RECONCILED")), "E");
  EXPECT_EQ(g.CellText(r, g.ColumnOf("VARIANCE")), "-3.00");
  EXPECT_NE(s->control().Item("lblBKAmt").Get("Caption").Text(), bk);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(Reconciliation, EditsRefusedByTheEntrysState) {
  struct Case {
    const char* reference;
    const char* field;
    std::vector<int> answers;  // the boxes' answers
    bool sorted_by_status;
    bool editing;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"P1", "RECONAMNT", {}, false, false, {}},  // 22434 shown
      {"P2", "RECONAMNT", {ui::kAnswerNo}, false, false,
       {"Entry P2 has been posted in Pairline. Are you sure you want to change the status?"}},
      {"P2", "RECONAMNT", {ui::kAnswerYes}, false, true,
       {"Entry P2 has been posted in Pairline. Are you sure you want to change the status?"}},
      {"P3", "RECONAMNT", {ui::kAnswerNo}, false, false,
       {"Entry P3 has been posted in Pairline and is part of a Many QM To One Bank Entry match.  "
        "Are you sure you want to change the status?"}},
      {"C2", "RECONAMNT", {}, false, false, {}},    // locked
      {"PP", "RECONAMNT", {}, false, false, {}},    // partially posted
      {"C2", "COMMENTS", {}, false, false, {}},     // locked
      {"C3", "RECONAMNT", {}, true, false, {}},     // sorted by status
      {"C3", "RECONAMNT", {}, false, true, {}},
      {"C3", "COMMENTS", {}, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " " + c.field);
    auto s = Open();
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    if (c.sorted_by_status) {
      s->grid().Set("Col", s->grid().ColumnOf("RECONCILED"));
      Click(*s, "QM4_SORT");
      ASSERT_EQ(s->sort_key(), kSortStatus);
    }
    for (int a : c.answers) user_.AnswerBox(a);
    const auto asked = user_.boxes_asked().size();
    const auto shown = Shown().size();
    Cell(*s, ui::CellAction::kDblClick, RowOf(*s, c.reference), s->grid().ColumnOf(c.field));
    EXPECT_EQ(s->grid().edit_row() != 0, c.editing);
    std::vector<std::string> prompts;
    for (auto i = asked; i < user_.boxes_asked().size(); ++i)
      prompts.push_back(user_.boxes_asked()[i].prompt);
    EXPECT_EQ(prompts, c.asked);
    if (std::string(c.reference) == "P1") {
      ASSERT_EQ(Shown().size(), shown + 1);
      EXPECT_EQ(Shown().back(),
                "Entry P1 has been matched in Pairline but not posted. The status cannot be changed.");
    }
    if (c.sorted_by_status) s->ds("dsQMBANKZQ");  // the preference stays for SAVINGS
    s->CloseUIApp();
    // Sorting stored the key for SAVINGS: back to the reference for the next.
    auto reset = Open();
    Type(*reset, "fecQMBANK_BANKCODE", "SAVINGS");
    if (reset->sort_key() != kSortReference) {
      reset->grid().Set("Col", reset->grid().ColumnOf("REFERENCE"));
      Click(*reset, "QM4_SORT");
    }
    reset->CloseUIApp();
  }
  // Reversed: refused; the double click on a status and a space call the
  // toggle, other cells the details.
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  Click(*s, "QM7_BANKSTAT");
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "A2"), s->grid().ColumnOf("RECONAMNT"));
  EXPECT_EQ(s->grid().edit_row(), 0);
  int toggles = 0, details = 0;
  s->ToggleEntryStatus = [&] { ++toggles; };
  s->ShowEntryDetails = [&] { ++details; };
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "A1"), s->grid().ColumnOf("RECONCILED"));
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "A1"), s->grid().ColumnOf("TEXTDESC"));
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(details, 1);
}

TEST_F(Reconciliation, SortingByColumnAndTheSavedKey) {
  // The saved preference of SAVINGS: a whole number 0..7 is taken.
  struct Case {
    const char* saved;  // null: nothing saved
    std::int16_t key;
  };
  const Case cases[] = {{"9", 3}, {"10", 3}, {"abc", 3}, {"-1", 3}, {nullptr, 0}, {"3", 3}};
  for (const Case& c : cases) {
    auto s = Open();
    Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");  // sorted by description there
    s->grid().Set("Col", s->grid().ColumnOf("TEXTDESC"));
    Click(*s, "QM4_SORT");
    ASSERT_EQ(s->sort_key(), kSortDescription);
    if (c.saved != nullptr)
      s->UISession()->WriteUserPreference("QM6100", "SAVINGS", c.saved);
    else
      s->UISession()->DeleteUserPreference("QM6100", "SAVINGS");
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    EXPECT_EQ(s->sort_key(), c.key) << (c.saved ? c.saved : "none");
    s->CloseUIApp();
  }
  auto s = Open();
  s->UISession()->DeleteUserPreference("QM6100", "SAVINGS");
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  ui::ViewGrid& g = s->grid();
  const auto ascending = References(*s);
  g.Set("Col", g.ColumnOf("REFERENCE"));
  Click(*s, "QM4_SORT");
  auto descending = ascending;
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(References(*s), descending);
  EXPECT_EQ(s->control().Item("QM4_SORT").Get("ToolTipText").Text(), "Sort Asc.");
  g.Set("Col", g.ColumnOf("REFERENCE"));
  Click(*s, "QM4_SORT");
  EXPECT_EQ(References(*s), ascending);
  EXPECT_EQ(g.Column("REFERENCE").caption, "* Ref/Chq Number");
  for (const char* none : {"VARIANCE", "COMMENTS"}) {
    g.Set("Col", g.ColumnOf(none));
    Click(*s, "QM4_SORT");
    EXPECT_EQ(References(*s), ascending) << none;
  }
  g.Set("Col", g.ColumnOf("BANKAMOUNT"));
  Click(*s, "QM4_SORT");
  EXPECT_EQ(s->sort_key(), kSortAmount);
  EXPECT_EQ(s->control().Item("lblViewMode").Get("Caption").Text(),
            "Quillmark - Sorted by: Amount");
  // Another bank keeps its own order.
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  EXPECT_EQ(s->sort_key(), kSortDescription);
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_EQ(s->sort_key(), kSortAmount);
}

TEST_F(Reconciliation, QuickSearchWalksItsMatches) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  ui::ViewGrid& g = s->grid();
  auto current = [&] {
    std::string text = g.CellText(g.current_row(), g.ColumnOf("REFERENCE"));
    text.erase(0, text.find_first_not_of(' '));
    return text;
  };
  auto search = [&](int field, int op, const std::string& value) {
    s->control().Item("lSearchField").Set("ListIndex", field);
    s->control().Item("lOperator").Set("ListIndex", op);
    Type(*s, "fecQMTRHD_SEARCH", value);
    Click(*s, "cmdGo");
  };
  search(kSearchReference, kEquals, "123");
  EXPECT_EQ(current(), "123");
  // A quote in the reference finds only itself.
  search(kSearchReference, kEquals, "Q\"");
  EXPECT_EQ(current(), "Q\"");
  Click(*s, "cmdGo");  // no second match: the list stays
  EXPECT_EQ(current(), "Q\"");
  EXPECT_FALSE(s->search_continues());
  // Date "<=": the nearest earlier first, then back in time; after the last
  // the list stays and the next click starts over.
  search(kSearchDate, kAtMost, "2024-03-06");
  EXPECT_EQ(current(), "C2");
  Click(*s, "cmdGo");
  EXPECT_EQ(current(), "C1");
  Click(*s, "cmdGo");
  EXPECT_EQ(current(), "Q\"");
  Click(*s, "cmdGo");
  EXPECT_EQ(current(), "Q1");
  Click(*s, "cmdGo");
  EXPECT_EQ(current(), "Q1");
  Click(*s, "cmdGo");
  EXPECT_EQ(current(), "C2");
  // Input that does not parse searches nothing.
  search(kSearchAmount, kEquals, "1,00");
  EXPECT_EQ(current(), "C2");
  search(kSearchDate, kEquals, "someday");
  EXPECT_EQ(current(), "C2");
  search(kSearchAmount, kEquals, "-75.25");
  EXPECT_EQ(current(), "C1");
}

// The enquiry drill-down opens the transaction enquiry (a stand-in until it
// is built) on the bank of the grid's transactions; without a bank it is
// off.
TEST_F(Reconciliation, TheEnquiryOpensOnTheBank) {
  auto s = Open();
  desk::DesktopHost host(desktop_, *sign_ons_["ADMIN/"]);
  std::vector<std::string> log;
  host.Register("QM6500", [&](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM6500", &log);
  });
  EXPECT_FALSE(Usable(*s, "fecQMBANK_EnquiryDD"));
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  Cell(*s, ui::CellAction::kClick, RowOf(*s, "C1"), 1);
  Click(*s, "fecQMBANK_EnquiryDD");
  EXPECT_EQ(log, (std::vector<std::string>{"QM6500 P_BANKZQ_SAVINGS"}));
}

// A bank whose display range shows none of what is left to reconcile opens
// on the range that holds it; the abbreviated balances carry their words.
TEST_F(Reconciliation, ABankOpensOnTheRangeOfItsUnreconciledEntries) {
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::WriteEntries(*on, {{"CHEQUE", "A1", 1, "2024-04-03", "12.00", 0},
                                            {"CHEQUE", "F1", 2, "2024-02-20", "7.00", 1, "7.00"}},
                                      &why))
        << why;
  }
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  EXPECT_EQ(s->control().Item("lblBF").Get("Caption").Text(), "BF (2024-03-01)");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF (2024-04-03)");
  EXPECT_NE(RowOf(*s, "A1"), 0);
  // The range the bank keeps for the next opening.
  Click(*s, "APP_CloseBank_Button");
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF (2024-04-03)");
  const std::pair<const char*, const char*> tips[] = {{"lblBF", "Balance brought forward"},
                                                      {"lblCF", "Balance carried forward"},
                                                      {"lblBK", "Bank statement balance"}};
  for (const auto& [label, tip] : tips)
    EXPECT_EQ(s->control().Item(label).Get("ToolTipText").Text(), tip) << label;
}

// The range widens to both ends of what is left to reconcile, reconciled
// entries beyond them not counted; one unreconciled entry inside the
// display range keeps it.
TEST_F(Reconciliation, TheUnreconciledRangeReachesItsFirstAndLastEntries) {
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::WriteEntries(*on, {{"CHEQUE", "A1", 1, "2024-04-03", "12.00", 0},
                                            {"CHEQUE", "A0", 2, "2024-01-10", "5.00", 0},
                                            {"CHEQUE", "A2", 3, "2024-02-11", "6.00", 0},
                                            {"CHEQUE", "F1", 4, "2023-12-20", "7.00", 1, "7.00"},
                                            {"CHEQUE", "F2", 5, "2024-05-20", "8.00", 1, "8.00"},
                                            {"SAVINGS", "S1", 6, "2023-11-02", "9.00", 0}},
                                      &why))
        << why;
  }
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  EXPECT_EQ(s->control().Item("lblBF").Get("Caption").Text(), "BF (2024-01-10)");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF (2024-04-03)");
  Click(*s, "APP_CloseBank_Button");
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF (2024-03-31)");
}

TEST_F(Reconciliation, BalancesAndClosingTheBank) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  const std::pair<const char*, std::int32_t> colours[] = {
      {"lblBFAmt", kRed}, {"lblCFAmt", kBlack}};
  for (const auto& [box, colour] : colours)
    EXPECT_EQ(s->control().Item(box).Get("ForeColor").Int(), colour) << box;
  EXPECT_EQ(s->control().Item("lblCFAmt").Get("Caption").Text(), "125.50");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF (2024-03-31)");
  Click(*s, "APP_CloseBank_Button");
  EXPECT_EQ(s->last_bank(), "");
  for (const char* box : {"lblBFAmt", "lblCFAmt", "lblBKAmt"}) {
    EXPECT_EQ(s->control().Item(box).Get("Caption").Text(), "0.00") << box;
    EXPECT_EQ(s->control().Item(box).Get("ForeColor").Int(), kBlack) << box;
  }
  EXPECT_EQ(s->control().Item("lblBF").Get("Caption").Text(), "BF");
  EXPECT_EQ(s->control().Item("lblCF").Get("Caption").Text(), "CF");
  EXPECT_FALSE(Usable(*s, "APP_CloseBank_Button"));
  EXPECT_TRUE(s->grid().Empty());
}

// An inactive bank is shown but changes nothing: a double click on an
// entry's status, the space bar and the menu leave the entry and the bank's
// balances as they were.
TEST_F(Reconciliation, AnInactiveBanksEntriesAreNotChanged) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View bank;
    ASSERT_TRUE(on->client.Open("QM0003", &bank).ok());
    ASSERT_TRUE(bank.Put("BANKCODE", "SAVINGS").ok() && bank.Run(QM_OP_READ).ok() &&
                bank.Put("999999997", "10").ok() && bank.Put("SWINACTIVE", "1").ok() &&
                bank.Run(QM_OP_UPDATE).ok() && bank.Run(QM_OP_POST).ok());
  }
  const auto before = BankBalances();
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  const int row = RowOf(*s, "C3");
  ASSERT_NE(row, 0);
  const int status = s->grid().ColumnOf("RECONCILED");
  Cell(*s, ui::CellAction::kDblClick, row, status);
  Cell(*s, ui::CellAction::kClick, row, status);
  user_.Key(ui::kKeySpace, 0, "avlcQMTRHD", s->control().window());
  desktop_.DoEvents();
  s->CloseUIApp();
  EXPECT_EQ(BankBalances(), before);
  EXPECT_EQ(host::testing::FilterCount(
                company_.path(), "QM0018",
                "BANKCODE = \"SAVINGS\" AND REFERENCE = \"C3\" AND RECONCILED = 0"),
            1);
}

// The Delete and Insert keys on the grid of a user who may reconcile
// change no transaction: the row stays listed and stored.
TEST_F(Reconciliation, TheDeleteKeyDeletesNoTransaction) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  const int rows = s->grid().RowCount();
  const int row = RowOf(*s, "C3");
  ASSERT_NE(row, 0);
  Cell(*s, ui::CellAction::kClick, row, s->grid().ColumnOf("REFERENCE"));
  for (int key : {ui::kKeyDelete, ui::kKeyInsert}) {
    user_.Key(key, 0, "avlcQMTRHD", s->control().window());
    desktop_.DoEvents();
  }
  EXPECT_EQ(s->grid().RowCount(), rows);
  EXPECT_NE(RowOf(*s, "C3"), 0);
  s->CloseUIApp();
  EXPECT_EQ(host::testing::FilterCount(company_.path(), "QM0018",
                                       "BANKCODE = \"SAVINGS\" AND REFERENCE = \"C3\""),
            1);
}

// The reconcile toggle of one entry: its checks in order, then the view's
// change; the row and the bank's balances as stored afterwards.
TEST_F(Reconciliation, ToggleReconciledChecksTheEntryThenChangesItThroughTheView) {
  enum How { kDoubleClick, kSpace, kMenu };
  struct Case {
    const char* reference;  // as stored
    How how;
    std::vector<int> answers;
    std::vector<std::string> asked;
    std::vector<std::string> shown;
    const char* status_after;
    const char* moved;  // BALBANK and BALRUNBANK
  };
  const std::string posted = "Entry P2 has been posted in Pairline. Are you sure you want to change the status?";
  const std::string many = "Entry P3 has been posted in Pairline and is part of a Many QM To One Bank "
                           "Entry match.  Are you sure you want to change the status?";
  const std::string cleared = "This entry has already been cleared in Bank Services and cannot be "
                              "reversed or unreconciled in Bank Services. Are you sure you want to continue?";
  const Case cases[] = {
      {"M6", kDoubleClick, {}, {},
       {"Entry M6 has been matched in Pairline as a Many QM to One Bank match. The status cannot be changed."},
       "0", "0.00"},
      {"M8", kDoubleClick, {}, {},
       {"Entry M8 has been matched in Pairline as a Multiple Match. The status cannot be changed."},
       "0", "0.00"},
      {"P1", kDoubleClick, {}, {},
       {"Entry P1 has been matched in Pairline but not posted. The status cannot be changed."}, "0", "0.00"},
      {"P2", kDoubleClick, {ui::kAnswerNo}, {posted}, {}, "1", "0.00"},
      {"P2", kDoubleClick, {ui::kAnswerYes}, {posted}, {}, "0", "-8.00"},
      {"P3", kDoubleClick, {ui::kAnswerNo}, {many}, {}, "1", "0.00"},
      {"RV", kDoubleClick, {}, {}, {}, "3", "0.00"},
      {"PP", kDoubleClick, {}, {},
       {"This is a partially posted cheque and cannot be reconciled until the batch from which it was "
        "printed has been posted using Quillmark's Posting function."},
       "4", "0.00"},
      {"C1", kMenu, {}, {}, {}, "1", "-5.25"},  // in error becomes reconciled
      {"C3", kSpace, {}, {}, {}, "1", "15.00"},
      {"         123", kDoubleClick, {}, {}, {}, "0", "-100.00"},
      {"BS", kDoubleClick, {ui::kAnswerNo}, {cleared}, {}, "1", "0.00"},
  };
  // The cases run in order on one company: each sees what the one before
  // left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    auto s = Open();
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    const auto before = BankBalances();
    const auto asked = user_.boxes_asked().size(), shown = Shown().size();
    const int row = RowOf(*s, host::core::TrimmedBlanksBothEnds(c.reference));
    ASSERT_NE(row, 0);
    const int status = s->grid().ColumnOf("RECONCILED");
    for (int a : c.answers) user_.AnswerBox(a);
    switch (c.how) {
      case kDoubleClick:
        Cell(*s, ui::CellAction::kDblClick, row, status);
        break;
      case kSpace:
        Cell(*s, ui::CellAction::kClick, row, status);
        user_.Key(ui::kKeySpace, 0, "avlcQMTRHD", s->control().window());
        desktop_.DoEvents();
        break;
      case kMenu:
        Popup(*s, row, {std::string(c.status_after) == "1" ? "GE_Reconcile" : "GE_Unreconcile"});
        break;
    }
    EXPECT_EQ(AskedSince(asked), c.asked);
    const auto all = Shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(shown), all.end()), c.shown);
    EXPECT_EQ(Stored(c.reference, "RECONCILED"), c.status_after);
    const auto after = BankBalances();
    EXPECT_EQ(DifferenceText(after.first, before.first, 2), c.moved);
    EXPECT_EQ(DifferenceText(after.second, before.second, 2), c.moved);
    // The grid shows what is stored.
    EXPECT_EQ(s->grid().CellText(row, status),
              StatusText(std::stoi(c.status_after), false));
    s->CloseUIApp();
  }
  // A read-only bank (open on another desktop): nothing.
  const auto asked = user_.boxes_asked().size();
  auto first = Open();
  Type(*first, "fecQMBANK_BANKCODE", "SAVINGS");
  auto second = Open("ADMIN", {}, "second");
  Type(*second, "fecQMBANK_BANKCODE", "SAVINGS");
  ASSERT_TRUE(second->view_only());
  Cell(*second, ui::CellAction::kDblClick, RowOf(*second, "000100"), second->grid().ColumnOf("RECONCILED"));
  EXPECT_EQ(Stored("000100", "RECONCILED"), "0");
  EXPECT_EQ(AskedSince(asked), std::vector<std::string>{});
}

// The pop-up menu by the entry's status and the user's rights: each item
// enabled (E), disabled (D) or hidden (H), and the item ticked.
TEST_F(Reconciliation, ThePopupMenuOffersWhatTheEntryAndTheRightsAllow) {
  const char* items[] = {"GE_Reconcile", "GE_Unreconcile", "GE_Error", "GE_Lock", "GE_Unlock",
                         "GE_Adjust", "GE_Reverse", "popmnuReconRange", "popmnuLockRange",
                         "popmnuDateRange", "popmnuCustomize"};
  struct Case {
    const char* user;
    const char* reference;
    std::int16_t sort_key;
    const char* states;
    const char* checked;
  };
  const Case cases[] = {
      {"ADMIN", "C3", kSortReference, "EDEHHEEEEEE", "GE_Unreconcile"},
      {"ADMIN", "123", kSortReference, "DEEEHDDEEEE", "GE_Reconcile"},
      {"ADMIN", "C2", kSortReference, "DDDHEDDEEEE", "GE_Reconcile"},  // locked
      {"ADMIN", "C1", kSortReference, "EDEHHEDEEEE", "GE_Error"},
      {"ADMIN", "RV", kSortReference, "DDDHHDDEEEE", "GE_Reverse"},
      {"ADMIN", "PP", kSortReference, "DDDHHEDEEEE", ""},
      {"ADMIN", "P1", kSortReference, "DDDHHDDEEEE", "GE_Unreconcile"},  // matched, not posted
      {"ADMIN", "P2", kSortReference, "DEEEHDDEEEE", "GE_Reconcile"},    // matched and posted
      {"ADMIN", "C3", kSortAmount, "EDEHHDEEEEE", "GE_Unreconcile"},
      {"ADMIN", "C3", kSortStatus, "DDDHHEEEEEE", "GE_Unreconcile"},
      {"CLERK", "C3", kSortReference, "EDEHHEDEHDH", "GE_Unreconcile"},
      {"CLERK", "123", kSortReference, "DEEHHDDEHDH", "GE_Reconcile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.reference + " " + std::to_string(c.sort_key));
    auto s = Open(c.user);
    s->UISession()->WriteUserPreference("QM6100", "SAVINGS", std::to_string(c.sort_key));
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    ASSERT_EQ(s->sort_key(), c.sort_key);
    Popup(*s, RowOf(*s, c.reference));
    std::string states, checked;
    for (const char* item : items) {
      const ui::Control& m = s->control().Item(item);
      states += !m.Get("Visible").Bool() ? 'H' : m.Get("Enabled").Bool() ? 'E' : 'D';
      if (m.Get("Checked").Bool()) checked = item;
    }
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(checked, c.checked);
    s->UISession()->DeleteUserPreference("QM6100", "SAVINGS");
    s->CloseUIApp();
  }
  // History offers Details, Search, Sort, Calculate, Reverse Range and the
  // marking items only.
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::WriteEntries(*on, {{"SAVINGS", "H1", 1, "2023-06-01", "5.00", 1, "5.00"}},
                                      &why, "QM0023")) << why;
  }
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  Click(*s, "QM0_HISTORY");
  ASSERT_NE(RowOf(*s, "H1"), 0);
  Popup(*s, RowOf(*s, "H1"));
  std::vector<std::string> offered;
  for (ui::Control* c : s->control().Controls()) {
    if (c->container() == &s->control().Item("popmnuTopLevel1") && c->Get("Visible").Bool() &&
        c->Get("Caption").Text() != "-")
      offered.push_back(c->name());
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"popmnuDetails", "popmnuReverseRange", "popmnuSearch",
                                               "popmnuSort", "popmnuCalculate", "popmnuShowMarked",
                                               "popmnuClearMarked", "popmnuShowAll",
                                               "popmnuCustomize"}));
  // Customize is the shell's File > Customize, with its help context.
  EXPECT_EQ(s->control().Item("popmnuCustomize").Get("HelpContextID").Int(), 150);
  EXPECT_TRUE(s->control().Item("popmnuCustomize").Handles(ui::events::kClick));
  // A press on the heading row opens nothing, nor does one while the Search
  // dialog is open: the menu is not built (an item hidden here stays so).
  Click(*s, "QM6_QUILLMARK");
  ui::Control& reconcile = s->control().Item("GE_Reconcile");
  reconcile.Set("Visible", false);
  Cell(*s, ui::CellAction::kRightClick, 0, 1);
  EXPECT_FALSE(reconcile.Get("Visible").Bool());
  int searches = 0;
  s->dialogs.search = [&] {
    ++searches;
    s->grid().Fire("MouseDown", {2, 0, 1, 1});  // what a press on row 1 raises
    return false;
  };
  Click(*s, "QM3_SRCH");
  EXPECT_EQ(searches, 1);
  EXPECT_FALSE(reconcile.Get("Visible").Bool());
  Popup(*s, 1);  // and without the dialog it is
  EXPECT_TRUE(reconcile.Get("Visible").Bool());
}

// The toolbar's and menu's refusals: with a query filter, and in history.
TEST_F(Reconciliation, RangeAndDateDialogsAreRefusedUnderAFilterAndInHistory) {
  const std::string history = "Function not available when displaying History.";
  const std::string date_range =
      "Date Range cannot be changed while there is an active filter. Clear the filter before "
      "attempting to use the Date Range function.";
  const std::string ranges =
      "Reconcile Range cannot be used while there is an active filter. Clear the filter before "
      "attempting to use the Reconcile Range function.";
  struct Case {
    bool filtered;
    std::int16_t mode;
    const char* button;
    std::string shown;
    const char* opened;  // the dialog that opens, "" none
  };
  const Case cases[] = {
      {true, kCashBook, "QM5_DATE", date_range, ""},
      {true, kCashBook, "QM2_RECON", ranges, ""},
      {true, kCashBook, "QM2_LOCK", ranges, ""},
      {true, kCashBook, "QM3_SRCH", "", "search"},
      {true, kCashBook, "QM_FLTR", "", "filter"},
      {false, kCashBook, "QM5_DATE", "", "date_range"},
      {false, kCashBook, "QM2_RECON", "", "reconcile_range"},
      {false, kHistory, "QM2_RECON", history, ""},
      {false, kHistory, "QM2_LOCK", history, ""},
      {false, kHistory, "QM5_DATE", "", "history_dates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.filtered ? " filtered" : "") + " mode " + std::to_string(c.mode));
    auto s = Open();
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    std::string opened;
    auto named = [&](const char* name) {
      return [&opened, name] {
        opened = name;
        return false;
      };
    };
    s->dialogs.search = named("search");
    s->dialogs.filter = named("filter");
    s->dialogs.date_range = named("date_range");
    s->dialogs.history_dates = named("history_dates");
    s->dialogs.reconcile_range = named("reconcile_range");
    s->dialogs.lock_range = named("lock_range");
    if (c.mode == kHistory) Click(*s, "QM0_HISTORY");
    if (c.filtered) s->SetQueryFilter(std::string("BANKCODE = ") + kBankPlaceholder + " AND BANKAMOUNT > 0");
    const auto shown = Shown().size();
    Click(*s, c.button);
    const auto all = Shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(shown), all.end()),
              c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
    EXPECT_EQ(opened, c.opened);
    s->CloseUIApp();
  }
  // Sort still works under a filter; the filter holds only its rows.
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  s->SetQueryFilter(std::string("BANKCODE = ") + kBankPlaceholder +
                    " AND BANKAMOUNT < 0 AND DATE >= 20240301");
  EXPECT_EQ(References(*s), std::vector<std::string>{"C1"});
  s->grid().Set("Col", s->grid().ColumnOf("BANKAMOUNT"));
  Click(*s, "QM4_SORT");
  EXPECT_EQ(s->sort_key(), kSortAmount);
  // Date Range reloads the rows when its dialog changed something.
  s->SetQueryFilter("");
  s->dialogs.date_range = [&] {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    EXPECT_TRUE(testing::WriteEntries(*on, {{"SAVINGS", "NEW", 30, "2024-03-20", "1.00", 0}}, &why)) << why;
    return true;
  };
  EXPECT_EQ(RowOf(*s, "NEW"), 0);
  Click(*s, "QM5_DATE");
  EXPECT_NE(RowOf(*s, "NEW"), 0);
}

// Locking needs the lock right and unlocking the unlock right, through the
// menu and through a put to the transaction view alike.
TEST_F(Reconciliation, LockAndUnlockEachNeedTheirOwnRight) {
  struct Case {
    bool lock, unlock;
    const char* reference;  // C2 locked, 123 unlocked
    const char* item;       // the menu item clicked
    const char* locked_after;
  };
  const Case cases[] = {
      {true, false, "         123", "GE_Lock", "1"},  {true, false, "C2", "GE_Unlock", "1"},
      {false, true, "         123", "GE_Lock", "0"},  {false, true, "C2", "GE_Unlock", "0"},
      {true, true, "         123", "GE_Lock", "1"},   {true, true, "C2", "GE_Unlock", "0"},
  };
  // A put of SWTRLOCKED through the view, as `user` would script it.
  auto put_as = [&](const char* user, const std::string& reference, const std::string& value) {
    auto on = host::testing::SignOnTo(company_.path(), user);
    host::client::View v;
    return on->client.Open("QM0018", &v).ok() && v.Put("BANKCODE", "SAVINGS").ok() &&
           v.Put("REFERENCE", reference).ok() &&
           v.Put("UNIQUIFIER", reference == "C2" ? "7" : "5").ok() && v.Run(QM_OP_READ).ok() &&
           v.Put("SWTRLOCKED", value).ok() && v.Run(QM_OP_UPDATE).ok();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + (c.lock ? " lock" : "") + (c.unlock ? " unlock" : ""));
    SetRights("CLERK", {{"QMLOCKR", c.lock}, {"QMUNLKR", c.unlock}});
    const std::string before = Stored(c.reference, "SWTRLOCKED");
    {
      auto s = Open("CLERK");
      Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
      Popup(*s, RowOf(*s, host::core::TrimmedBlanksBothEnds(c.reference)), {c.item});
      EXPECT_EQ(Stored(c.reference, "SWTRLOCKED"), c.locked_after);
      s->CloseUIApp();
    }
    // Back as it was, by the administrator; then the clerk's script.
    ASSERT_TRUE(put_as("ADMIN", c.reference, before));
    EXPECT_EQ(put_as("CLERK", c.reference, before == "1" ? "0" : "1"),
              std::string(c.locked_after) != before);
    EXPECT_EQ(Stored(c.reference, "SWTRLOCKED"), c.locked_after);
    ASSERT_TRUE(put_as("ADMIN", c.reference, before));
  }
}

// Marks: a range by two references, the running total, the exact total,
// Clear Marked over the period.
TEST_F(Reconciliation, MarksRangesAndTheMarkedTotal) {
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  ui::ViewGrid& g = s->grid();
  const int mark = g.ColumnOf("SWMARKED");
  auto press_m = [&](const char* reference) {
    Cell(*s, ui::CellAction::kClick, RowOf(*s, reference), 1);
    user_.Key('M', 2, "avlcQMTRHD", s->control().window());
    desktop_.DoEvents();
  };
  auto marked = [&](const char* reference) { return g.CellText(RowOf(*s, reference), mark) == "*"; };
  // 000120 then 000100: the ends swap; only the two new marks count.
  press_m("000120");
  press_m("000100");
  for (const char* r : {"000100", "000110", "000120"}) EXPECT_TRUE(marked(r)) << r;
  EXPECT_FALSE(marked("C3"));
  EXPECT_EQ(s->marked_total(), "44.0000");
  EXPECT_EQ(Stored("000100", "SWMARKED"), "1");
  // A third press starts anew: nothing is marked until the fourth.
  press_m("C3");
  EXPECT_FALSE(marked("C3"));
  press_m("C3");
  EXPECT_TRUE(marked("C3"));
  EXPECT_EQ(s->marked_total(), "59.0000");
  // The double click on the mark: out of the total, and back.
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "C3"), mark);
  EXPECT_FALSE(marked("C3"));
  EXPECT_EQ(s->marked_total(), "44.0000");
  // Calculate: the exact total of the marked rows, handed to the
  // calculator (confirmed).
  // The calculator is confirmed once it waits (the progress form before it
  // takes whatever input is queued).
  auto confirming = [&](const std::function<void()>& act) {
    bool answered = false;
    desktop_.set_idle([&] {
      if (answered) return false;
      answered = true;
      user_.Click("cmdOK");
      return true;
    });
    act();
    desktop_.set_idle([] { return false; });
    EXPECT_TRUE(answered);
  };
  auto calculate = [&] { confirming([&] { Click(*s, "QM8_CALC"); }); };
  calculate();
  EXPECT_EQ(s->marked_total(), "66.0000");
  // Clear Marked in the bank statement mode: rows before the period keep
  // their marks; the pop-up's Calculate shows the total as it stood, the
  // toolbar's the exact 0.
  Click(*s, "QM7_BANKSTAT");
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "A1"), mark);
  ASSERT_TRUE(marked("A1"));
  Popup(*s, RowOf(*s, "A1"), {"popmnuClearMarked"});
  EXPECT_TRUE(marked("A1"));
  EXPECT_FALSE(marked("000110"));
  EXPECT_EQ(Stored("000110", "SWMARKED"), "0");
  const std::string running = s->marked_total();
  confirming([&] { Popup(*s, 1, {"popmnuCalculate"}); });
  EXPECT_EQ(s->marked_total(), running);
  Click(*s, "QM6_QUILLMARK");
  calculate();
  EXPECT_EQ(s->marked_total(), "0.0000");
  // Show Marked lists the marked rows only; Show All all of them.
  press_m("000100");
  press_m("000110");
  Popup(*s, 1, {"popmnuShowMarked"});
  EXPECT_EQ(References(*s), (std::vector<std::string>{"000100", "000110"}));
  Popup(*s, 1, {"popmnuShowAll"});
  EXPECT_GT(References(*s).size(), 2u);
  // History: 0 without the gauge.
  press_m("C3");
  press_m("C3");
  Click(*s, "QM0_HISTORY");
  calculate();
  EXPECT_EQ(s->marked_total(), "0.0000");
}

// Printing, import and the entry's details open other screens with their
// keys; the details' preferences are gone once it returns.
TEST_F(Reconciliation, PrintImportAndDetailsOpenTheirScreens) {
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::WriteEntries(*on, {{"SAVINGS", "H1", 1, "2023-06-01", "5.00", 1, "5.00"}},
                                      &why, "QM0023")) << why;
  }
  auto s = Open();
  desk::DesktopHost host(desktop_, *sign_ons_["ADMIN/"]);
  std::vector<std::string> log;
  std::map<std::string, std::string> handed;
  for (const char* program : {"QM7100", "QM7200", "QM6200"}) {
    host.Register(program, [&log, program](ui::Desktop&) {
      return std::make_unique<desk::StubScreen>(program, &log);
    });
  }
  s->PrintCommand();  // no bank
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  Click(*s, "QM1_PRNT");
  Click(*s, "mnuFile_Import");
  EXPECT_EQ(log, (std::vector<std::string>{"QM7100 ", "QM7100 P_SAVINGS", "QM6200 P_SAVINGS"}));
  auto read = [&](const char* key) {
    std::string value;
    return s->UISession()->ReadUserPreference("QM6600", key, &value) == 0 ? value : std::string("-");
  };
  // Details: the launch fails (nothing registered), then it opens.
  Popup(*s, RowOf(*s, "C1"), {"popmnuDetails"});
  for (const char* key : {"SORT_SEQ", "SORT_ORDER", "QUERY"}) EXPECT_EQ(read(key), "-") << key;
  host.Register("QM6600", [&](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM6600", &log, [&](const std::string&) {
      for (const char* key : {"SORT_SEQ", "SORT_ORDER", "QUERY"}) handed[key] = read(key);
      return std::string();
    });
  });
  log.clear();
  Cell(*s, ui::CellAction::kDblClick, RowOf(*s, "C1"), s->grid().ColumnOf("TEXTDESC"));
  EXPECT_EQ(handed["SORT_SEQ"], "1");
  EXPECT_EQ(handed["SORT_ORDER"], "0");
  EXPECT_NE(handed["QUERY"].find("BANKCODE = \"SAVINGS     \""), std::string::npos) << handed["QUERY"];
  for (const char* key : {"SORT_SEQ", "SORT_ORDER", "QUERY"}) EXPECT_EQ(read(key), "-") << key;
  Click(*s, "QM0_HISTORY");
  Click(*s, "QM1_PRNT");
  Popup(*s, 1, {"popmnuDetails"});
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "QM6600 P_BANKZQ_SAVINGS_C1_6_QM");
  EXPECT_EQ(log[1], "QM7200 P_SAVINGS");
  EXPECT_EQ(log[2].substr(log[2].size() - 3), "_HS");
}

// File > Export: closed without a choice nothing is exported and no event
// raised; a choice raises both events around the export.
TEST_F(Reconciliation, ExportAsksWhichSetAndRaisesItsEvents) {
  struct Events : desk::ScreenListener {
    std::vector<int> seen;
    void OnScreenEvent(int event, std::vector<ui::Value>&) override {
      if (event == desk::kBeforeCtlClick || event == desk::kAfterCtlClick) seen.push_back(event);
    }
  } events;
  auto s = Open();
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  s->SetListener(&events);
  // File > Export as the host's menu runs it; the choice form is answered
  // once it waits.
  ui::Control& export_item = s->control().Item("mnuFile_Export");
  auto choose = [&](const char* button) {
    bool answered = false;
    desktop_.set_idle([&] {
      if (answered) return false;
      answered = true;
      user_.Click(button);
      return true;
    });
    export_item.Fire("Click");
    desktop_.set_idle([] { return false; });
    EXPECT_TRUE(answered) << button;
  };
  choose("APP_Close_Button");
  EXPECT_TRUE(events.seen.empty());
  user_.AnswerDialog({});  // the file dialog cancelled
  choose("APP_Export_Button");
  EXPECT_EQ(events.seen, (std::vector<int>{desk::kBeforeCtlClick, desk::kAfterCtlClick}));
  EXPECT_EQ(user_.unused_answers(), 0u);
}


// The filter dialog's choices, each as the rows it leaves in the grid.
TEST_F(ReconciliationDialogs, TheFilterDialogNarrowsTheGridByItsChoices) {
  std::vector<std::string> all;
  for (const Entry& e : RangeEntries()) all.push_back(e.reference);
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"all five statuses",
       {Tap("chkStatus", 0), Tap("chkStatus", 1), Tap("chkStatus", 2), Tap("chkStatus", 3),
        Tap("chkStatus", 4)},
       all},
      {"reconciled", {Tap("chkStatus", 1)}, {"R05", "R10", "R15", "R20", "R25", "R29", "R30"}},
      {"deposits and transfers: deposits only", {Tap("chkTransType", 1), Tap("chkTransType", 2)}, {"R28"}},
      {"transfers", {Tap("chkTransType", 2)}, {"R27"}},
      {"between -10 and -100",
       {Tap("chkAmount"), Pick("lOperator", 3), Typed("fecAmount", 0, "-10"), Typed("fecAmount", 1, "-100")},
       {"R11", "R12", "R13", "R14", "R15"}},
      {"between 100 and 10 is not reordered",
       {Tap("chkAmount"), Pick("lOperator", 3), Typed("fecAmount", 0, "100"), Typed("fecAmount", 1, "10")},
       {}},
      {"at least 26.5", {Tap("chkAmount"), Pick("lOperator", 1), Typed("fecAmount", 0, "26.5")},
       {"R27", "R28", "R29", "R30"}},
      {"a date range inside the period",
       {Tap("chkDate"), Typed("lDate", 0, "2024-03-03"), Typed("lDate", 1, "2024-03-04")},
       {"R03", "R04"}},
      {"nothing ticked", {}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = OpenBankNamed("RANGES");
    std::vector<Step> steps = c.steps;
    steps.push_back(Tap("App_OK_Button"));
    Dialog(*s, "QM_FLTR", steps);
    for (const auto& r : desktop_.refused()) ADD_FAILURE() << "refused " << r.input.control << " " << r.why;
    EXPECT_EQ(Refs(*s), c.rows);
    EXPECT_EQ(s->query_filter().empty(), c.steps.empty());
    s->CloseUIApp();
  }
}

// The Filter button pressed while a filter is active, and what Close,
// Clear and the date range check do.
TEST_F(ReconciliationDialogs, TheFilterButtonFollowsTheActiveFilter) {
  auto s = OpenBankNamed("RANGES");
  ui::Control& button = s->control().Item("QM_FLTR");
  auto filtered = [&](bool on) {
    SCOPED_TRACE(on ? "filtered" : "not filtered");
    EXPECT_EQ(button.Get("Value").Bool(), on);
    EXPECT_EQ(button.Get("ToolTipText").Text(), on ? "Filtered" : "Filter");
    for (const char* b : {"QM7_BANKSTAT", "QM0_HISTORY", "QM5_DATE"}) EXPECT_EQ(Usable(*s, b), !on) << b;
  };
  Dialog(*s, "QM_FLTR", {Tap("chkStatus", 1), Tap("App_OK_Button")});
  filtered(true);
  // The desktop's page draws the button pressed, with its tip.
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown_button = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                         [](const ui::ControlSnapshot& c) { return c.name == "QM_FLTR"; });
  ASSERT_NE(shown_button, snapshot->controls.end());
  EXPECT_EQ(shown_button->value, "True");
  EXPECT_EQ(shown_button->tooltip, "Filtered");
  const auto reconciled = Refs(*s);
  ASSERT_EQ(reconciled.size(), 7u);
  // Close without changes: the filter stays, the choice is shown again.
  bool ticked = false;
  Dialog(*s, "QM_FLTR", {Then([&] {
                           ticked = desktop_.top_modal()->Item("chkStatus", 1).Get("Value").Int() == 1;
                         }),
                         Tap("APP_Close_Button")});
  EXPECT_TRUE(ticked);
  filtered(true);
  EXPECT_EQ(Refs(*s), reconciled);
  // A range equal to the displayed one is taken; a wider one is refused
  // with the dialog kept open.
  auto shown = Shown().size();
  Dialog(*s, "QM_FLTR", {Tap("chkDate"), Typed("lDate", 0, "2024-02-29"), Tap("App_OK_Button"),
                         Typed("lDate", 0, "2024-03-01"), Typed("lDate", 1, "2024-03-31"),
                         Tap("App_OK_Button")});
  EXPECT_EQ(ShownSince(shown),
            std::vector<std::string>{"The filter date range must fall between the existing date "
                                     "range of 2024-03-01 and  2024-03-31"});
  EXPECT_TRUE(s->filter_dates_active());
  EXPECT_EQ(Refs(*s), reconciled);
  // Clear then Close: the standard rows, the button released.
  Dialog(*s, "QM_FLTR", {Tap("App_Clear_Button"), Tap("APP_Close_Button")});
  filtered(false);
  EXPECT_EQ(Refs(*s).size(), 30u);
  EXPECT_FALSE(s->filter_dates_active());
  // An amount that is no number keeps the dialog open with its message.
  shown = Shown().size();
  Dialog(*s, "QM_FLTR", {Tap("chkAmount"), Typed("fecAmount", 0, "1\"0"), Tap("App_OK_Button"),
                         Tap("APP_Close_Button")});
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"1\"0 is not an amount."});
  filtered(false);
}

// The period's dates: a reversed range is refused; an accepted one becomes
// the bank's period with the running balances QM0018 computes for it.
TEST_F(ReconciliationDialogs, TheDateRangeDialogMovesThePeriodAndItsBalances) {
  auto day = [](const std::string& text) {
    host::core::Date d;
    host::core::DateParse(text, &d);
    return d.ymd;
  };
  struct Case {
    const char* from;
    const char* to;
    bool accepted;
  };
  const Case cases[] = {
      {"2024-03-20", "2024-03-10", false},
      {"2024-03-15", "2024-03-15", true},
      {"2024-03-10", "2024-03-20", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    const double opening = std::stod(BankField("RANGES", "BALOPENING"));
    const double current = std::stod(BankField("RANGES", "BALCURRENT"));
    const double balance = std::stod(BankField("RANGES", "BALBANK"));
    const std::string before_start = BankField("RANGES", "DATEPDSTRT");
    auto s = OpenBankNamed("RANGES");
    const auto shown = Shown().size();
    std::vector<Step> steps = {Typed("lDate", 0, c.from), Typed("lDate", 1, c.to), Tap("APP_OK_Button")};
    if (!c.accepted) steps.push_back(Tap("App_Cancel_Button"));
    Dialog(*s, "QM5_DATE", steps);
    const std::int32_t from = day(c.accepted ? c.from : "2024-03-01");
    const std::int32_t to = day(c.accepted ? c.to : "2024-03-31");
    EXPECT_EQ(s->bank().period_start.ymd, from);
    EXPECT_EQ(s->bank().period_end.ymd, to);
    EXPECT_EQ(day(BankField("RANGES", "DATEPDSTRT")), from);
    EXPECT_EQ(day(BankField("RANGES", "DATEPDEND")), to);
    if (!c.accepted) {
      EXPECT_EQ(ShownSince(shown),
                std::vector<std::string>{"The [From Date] must be equal to or earlier than the [To Date]."});
      EXPECT_EQ(BankField("RANGES", "DATEPDSTRT"), before_start);
      continue;
    }
    double before = 0, after = 0, reconciled_after = 0;
    for (const Entry& e : RangeEntries()) {
      const std::int32_t d = day(e.date);
      if (d < from) before += std::stod(e.amount);
      if (d > to) after += std::stod(e.amount), reconciled_after += std::stod(e.reconciled_amount);
    }
    const std::pair<const char*, double> balances[] = {{"BALRUNOPEN", opening + before},
                                                       {"BALRUNCURR", current - after},
                                                       {"BALRUNBANK", balance - reconciled_after}};
    for (const auto& [field, expected] : balances) {
      EXPECT_DOUBLE_EQ(std::stod(BankField("RANGES", field)), expected) << field;
    }
    // The screen's three balances are the ones stored.
    for (const auto& [label, expected] : {std::pair{"lblBFAmt", opening + before},
                                          std::pair{"lblCFAmt", current - after},
                                          std::pair{"lblBKAmt", balance - reconciled_after}}) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", expected);
      EXPECT_EQ(s->control().Item(label).Get("Caption").Text(), text) << label;
    }
    EXPECT_EQ(Refs(*s).front(), "R" + std::string(c.from).substr(8, 2));
    s->CloseUIApp();
  }
}

// QM0018 failing command 3 (its request made to name no bank on its way
// to the view): the screen's period and the bank's stay, and the failure
// is told.
TEST_F(ReconciliationDialogs, AFailedPeriodChangeKeepsTheScreensAndTheBanksPeriod) {
  auto s = OpenBankNamed("RANGES");
  const std::string start = BankField("RANGES", "DATEPDSTRT"), end = BankField("RANGES", "DATEPDEND");
  const std::string opening = BankField("RANGES", "BALRUNOPEN");
  ui::DataSource& rows = s->ds("dsQMTRHD");
  rows.Listen(ui::events::kOnRecordChanging, [&rows](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == 14 && rows.FieldValue("PROCESSCMD").Int() == 3)
      rows.view().Put("WKBANKCODE", "NOSUCHBANK");
  });
  const auto shown = Shown().size();
  Dialog(*s, "QM5_DATE", {Typed("lDate", 0, "2024-03-10"), Typed("lDate", 1, "2024-03-20"),
                          Tap("APP_OK_Button")});
  EXPECT_EQ(s->bank().period_start.ymd, 20240301);
  EXPECT_EQ(s->bank().period_end.ymd, 20240331);
  EXPECT_EQ(BankField("RANGES", "DATEPDSTRT"), start);
  EXPECT_EQ(BankField("RANGES", "DATEPDEND"), end);
  EXPECT_EQ(BankField("RANGES", "BALRUNOPEN"), opening);
  EXPECT_EQ(Refs(*s).size(), 30u);
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"Process: view QM0018 answered 100"});
  s->CloseUIApp();
}

// Choosing a fiscal year and period puts the period's dates into the
// pickers; a period the year lacks leaves them.
TEST_F(ReconciliationDialogs, AFiscalPeriodGivesItsDates) {
  auto s = OpenBankNamed("RANGES");
  std::vector<std::string> seen;
  auto note = [&] {
    ui::Form* f = desktop_.top_modal();
    seen.push_back(f->Item("lDate", 0).Get("Value").Text() + " " + f->Item("lDate", 1).Get("Value").Text());
  };
  std::size_t periods = 0;
  Dialog(*s, "QM5_DATE",
         {Then([&] { periods = desktop_.top_modal()->Item("lPeriods").items().size(); }),
          Tap("chkUsePeriodRange"), Pick("lYears", 0), Pick("lPeriods", 11), Then(note),
          Pick("lPeriods", 12), Then(note), Pick("lPeriods", 1), Then(note),
          Tap("App_Cancel_Button")});
  EXPECT_EQ(periods, 13u);
  EXPECT_EQ(seen, (std::vector<std::string>{"2025-12-01 2025-12-31", "2025-12-01 2025-12-31",
                                            "2025-02-01 2025-02-28"}));
  EXPECT_EQ(s->bank().period_start.ymd, 20240301);
}

// Moving a bank's period rewrites its record: QM0018 does it only for a
// user holding the right to change reconciliation dates.
TEST_F(ReconciliationDialogs, OnlyAUserWhoMayChangeDatesMovesThePeriodThroughTheView) {
  for (const bool granted : {false, true}) {
    SCOPED_TRACE(granted ? "granted" : "not granted");
    SetRights("CLERK", {{"QMBKZQDT", granted}});
    auto on = host::testing::SignOnTo(company_.path(), "CLERK");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0018", &v).ok());
    const bool done = v.Put("WKDATEFROM", "2024-03-05").ok() && v.Put("WKDATETO", "2024-03-06").ok() &&
                      v.Put("WKBANKCODE", "RANGES").ok() && v.Put("WKBALTYPE", "0").ok() &&
                      v.Put("PROCESSCMD", "3").ok() && v.Run(QM_OP_PROCESS).ok();
    EXPECT_EQ(done, granted);
    host::core::Date start;
    host::core::DateParse(BankField("RANGES", "DATEPDSTRT"), &start);
    EXPECT_EQ(start.ymd, granted ? 20240305 : 20240301);
  }
}

// History dates change what the history mode lists, not the period.
TEST_F(ReconciliationDialogs, HistoryDatesChangeOnlyTheHistoryRange) {
  auto s = OpenBankNamed("RANGES");
  Click(*s, "QM0_HISTORY");
  Dialog(*s, "QM5_DATE", {Typed("lDate", 0, "2023-01-01"), Typed("lDate", 1, "2023-06-30"), Tap("APP_OK_Button")});
  EXPECT_EQ(s->bank().history_from.ymd, 20230101);
  EXPECT_EQ(s->bank().history_to.ymd, 20230630);
  EXPECT_NE(s->grid_filter().find("DATE >= 20230101 AND DATE <= 20230630"), std::string::npos);
  EXPECT_EQ(s->bank().period_start.ymd, 20240301);
  EXPECT_EQ(BankField("RANGES", "DATEPDSTRT"), BankField("SAVINGS", "DATEPDSTRT"));
}

// Reconcile Range on RANGES: the default reference range from the current
// row, only the marked rows, a quote refused in a bound, and unreconciling
// over Pairline entries asked first.
TEST_F(ReconciliationDialogs, TheReconcileRangeDialogReconcilesItsRange) {
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetApplication({"ZQ", "67A"}), 0);
  }
  // Each case's changes, over what the cases before it left.
  using Changes = std::vector<std::pair<std::string, std::string>>;
  auto with = [](std::vector<std::string> refs, const char* status) {
    Changes out;
    for (const auto& r : refs) out.push_back({r, status});
    return out;
  };
  const Changes none;
  const std::string quotes = "Range search criteria cannot contain quotation marks.";
  const std::string pairline =
      "Entries exist in this range that have been posted in Pairline. Are you sure you want to "
      "change the status?";
  struct Case {
    const char* what;
    const char* current;  // the grid's current row
    std::vector<Step> steps;
    std::vector<int> answers;
    Changes changed;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"every later reference", "R20", {Tap("APP_Reconcile_Button")}, {},
       with({"R21", "R22", "R23", "R24", "R26", "R27", "R28"}, "1"), {}},
      {"only marked", "R01", {Tap("cmdoc"), Tap("optMarked"), Tap("APP_Reconcile_Button")}, {},
       with({"R07", "R08"}, "1"), {}},
      {"a quote in the to box", "R01",
       {Typed("fecQMTRHD_TO", ui::kNoIndex, "R2\""),
        Then([&] { EXPECT_EQ(desktop_.top_modal()->Item("fecQMTRHD_TO").Get("Text").Text(), ""); })},
       {ui::kAnswerOk}, none, {quotes}},
      {"unreconcile over Pairline, No", "R25",
       {Tap("cmdoc"), Tap("chkOpenAllReconciled"), Tap("APP_Reconcile_Button")}, {ui::kAnswerNo},
       none, {pairline}},
      {"unreconcile by date before Pairline", "R01",
       {Tap("cmdoc"), Tap("chkOpenAllReconciled"), Pick("lFieldList", 1),
        Typed("fecQMTRHD_TO", ui::kNoIndex, "2024-03-12"),
        Tap("APP_Reconcile_Button")},
       {}, with({"R05", "R07", "R08", "R10"}, "0"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto expected = RangeFields("RECONCILED");
    for (const auto& [reference, status] : c.changed) expected[reference] = status;
    auto s = OpenBankNamed("RANGES");
    Cell(*s, ui::CellAction::kClick, RowOf(*s, c.current), 1);
    for (int a : c.answers) user_.AnswerBox(a);
    const auto asked = user_.boxes_asked().size();
    std::vector<std::string> steps_caption;
    std::vector<Step> steps = {Then([&] {
      steps_caption.push_back(desktop_.top_modal()->Get("Caption").Text());
      steps_caption.push_back(desktop_.top_modal()->Item("fecQMTRHD_FROM").Get("Text").Text());
    })};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.push_back(Tap("APP_Close_Button"));
    Dialog(*s, "QM2_RECON", steps);
    EXPECT_EQ(steps_caption, (std::vector<std::string>{"Reconcile - RANGES account", c.current}));
    EXPECT_EQ(RangeFields("RECONCILED"), expected);
    EXPECT_EQ(AskedSince(asked), c.asked);
    EXPECT_EQ(user_.unused_answers(), 0u);
    s->CloseUIApp();
  }
}

// A range the view refuses keeps the dialog open with the view's
// messages and changes nothing: here QM0094 finds the bank no longer held
// by this session (its lock switch cleared on the request's way).
TEST_F(ReconciliationDialogs, ARangeTheViewRefusesKeepsTheDialogAndChangesNothing) {
  const auto before = RangeFields("RECONCILED");
  const std::string balance = BankField("RANGES", "BALBANK");
  auto s = OpenBankNamed("RANGES");
  ui::DataSource& bank = s->ds("dsQMBANKZQ");
  bool put = false;
  bank.Listen(ui::events::kOnRecordChanging, [&](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == 14 && bank.FieldValue("PROCESSCMD").Int() == 1)
      put = bank.view().Put("SWBNKLOCK", "0").ok();
  });
  const auto shown = Shown().size();
  std::string open_after;
  Dialog(*s, "QM2_RECON",
         {Tap("APP_Reconcile_Button"),
          Then([&] { open_after = desktop_.top_modal() != nullptr ? desktop_.top_modal()->name() : ""; }),
          Tap("APP_Close_Button")});
  EXPECT_TRUE(put);
  EXPECT_EQ(open_after, "frmRecon");
  EXPECT_EQ(ShownSince(shown),
            std::vector<std::string>{"Bank RANGES is being reconciled by another user; it is opened read only."});
  EXPECT_EQ(RangeFields("RECONCILED"), before);
  EXPECT_EQ(BankField("RANGES", "BALBANK"), balance);
  s->CloseUIApp();
}

// Lock Range: its title and unlock box by the user's rights; a run locks
// only the reconciled rows of the range.
TEST_F(ReconciliationDialogs, TheLockRangeDialogFollowsTheRightsAndLocksReconciledRows) {
  struct Case {
    bool lock, unlock;
    const char* title;
    bool box_shown;
    int box_ticked;
    const char* button;
  };
  const Case cases[] = {
      {true, false, "Lock - RANGES account", false, 0, "&Lock"},
      {false, true, "Unlock - RANGES account", false, 1, "&Unlock"},
      {true, true, "Lock/Unlock - RANGES account", true, 0, "&Lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SetRights("CLERK", {{"QMLOCKR", c.lock}, {"QMUNLKR", c.unlock}});
    auto s = OpenBankNamed("RANGES", "CLERK");
    std::vector<std::string> seen;
    Dialog(*s, "QM2_LOCK", {Then([&] {
                             ui::Form* f = desktop_.top_modal();
                             const ui::Control& box = f->Item("chkOpenAllLocked");
                             seen = {f->Get("Caption").Text(), box.Get("Visible").Bool() ? "shown" : "hidden",
                                     std::to_string(box.Get("Value").Int()),
                                     f->Item("APP_Lock_Button").Get("Caption").Text()};
                           }),
                           Tap("APP_Close_Button")});
    EXPECT_EQ(seen, (std::vector<std::string>{c.title, c.box_shown ? "shown" : "hidden",
                                              std::to_string(c.box_ticked), c.button}));
    s->CloseUIApp();
  }
  // Neither right: the launcher opens nothing.
  SetRights("CLERK", {{"QMLOCKR", false}, {"QMUNLKR", false}});
  {
    auto s = OpenBankNamed("RANGES", "CLERK");
    Click(*s, "QM2_LOCK");
    EXPECT_EQ(desktop_.top_modal(), nullptr);
  }
  // The bounds' finder lists the open bank's transactions only.
  auto s = OpenBankNamed("RANGES");
  std::string filter;
  std::size_t listed = 0;
  Dialog(*s, "QM2_LOCK", {Press("fecQMTRHD_FROM", ui::kButtonFinder), Tap("cmdCancel"), Then([&] {
                            auto& box = static_cast<ui::FieldEditControl&>(
                                desktop_.top_modal()->Item("fecQMTRHD_FROM"));
                            filter = box.finder().Filter;
                            listed = box.finder().rows().size();
                          }),
                          Tap("APP_Close_Button")});
  EXPECT_EQ(filter, "BANKCODE = \"RANGES\"");
  EXPECT_EQ(listed, 30u);
  // By date over the period: the reconciled rows only.
  Dialog(*s, "QM2_LOCK", {Pick("lFieldList", 1), Tap("APP_Lock_Button"), Tap("APP_Close_Button")});
  std::map<std::string, std::string> locked;
  for (const Entry& e : RangeEntries()) locked[e.reference] = e.reconciled == 1 ? "1" : "0";
  EXPECT_EQ(RangeFields("SWTRLOCKED"), locked);
}

// The quick search bar offers "Contains" as its fourth operator for the
// text fields only.
TEST_F(ReconciliationDialogs, TheSearchBarOffersContainsForTextFieldsOnly) {
  auto s = OpenBankNamed("RANGES");
  ui::Control& ops = s->control().Item("lOperator");
  auto pick = [&](const char* list, int row) {
    user_.Cell(list, ui::CellAction::kClick, row, 0, {}, s->control().window());
    desktop_.DoEvents();
  };
  pick("lOperator", 3);
  const std::pair<int, std::size_t> fields[] = {{1, 3}, {0, 4}, {3, 3}, {2, 4}};
  for (const auto& [field, count] : fields) {
    pick("lSearchField", field);
    ASSERT_EQ(ops.items().size(), count) << field;
    if (count == 4) EXPECT_EQ(ops.items()[3], "Contains");
    if (count == 3) EXPECT_EQ(ops.Get("ListIndex").Int(), 0) << field;
  }
}

// The bar's finder lists the open bank's transactions in the chosen
// field's key from the value typed, and puts the pick into the value; the
// drill-down opens the Search dialog with the bar's field, operator and
// value, whose own finder works the same; in history both list QM0023.
TEST_F(ReconciliationDialogs, TheSearchFindersAndTheDrillDown) {
  auto s = OpenBankNamed("RANGES");
  auto pick = [&](const char* list, int row) {
    user_.Cell(list, ui::CellAction::kClick, row, 0, {}, s->control().window());
    desktop_.DoEvents();
  };
  pick("lSearchField", 1);
  Type(*s, "fecQMTRHD_SEARCH", "2024-03-05");
  std::vector<std::string> seen;
  user_.Click("cmdSearchFinder", ui::kNoIndex, s->control().window());
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    ui::Control& rows = f->Item("lstRows");
    seen = {f->name(), std::to_string(rows.items().size()), rows.Get("Text").Text().substr(0, 16)};
  });
  user_.Cell("lstRows", ui::CellAction::kClick, 6);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"frmFinder", "30", "2024-03-05 | R05"}));
  EXPECT_EQ(s->control().Item("fecQMTRHD_SEARCH").Get("Text").Text(), "2024-03-07");
  // The drill-down: the dialog with the bar's choices; its finder by
  // description from the value.
  pick("lSearchField", 2);
  pick("lOperator", 1);
  Type(*s, "fecQMTRHD_SEARCH", "Entry R2");
  std::vector<std::string> preset;
  std::string picked;
  Dialog(*s, "cmdSearchDD",
         {Then([&] {
            ui::Form* f = desktop_.top_modal();
            preset = {f->Item("lFieldList").Get("Text").Text(), f->Item("lOperator").Get("Text").Text(),
                      f->Item("fecQMTRHD_SEARCH").Get("Text").Text()};
          }),
          Tap("cmdFinder"), Tap("cmdSelect"),
          Then([&] { picked = desktop_.top_modal()->Item("fecQMTRHD_SEARCH").Get("Text").Text(); }),
          Tap("APP_Cancel_Button")});
  EXPECT_EQ(preset, (std::vector<std::string>{"Description", ">=", "Entry R2"}));
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(picked), "Entry R20");
  // In history the finder lists the history view, titled by what it finds,
  // not by the view's ID.
  Click(*s, "QM0_HISTORY");
  std::string caption;
  user_.Click("cmdSearchFinder", ui::kNoIndex, s->control().window());
  user_.Call([&] { caption = desktop_.top_modal()->Get("Caption").Text(); });
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(caption.find("QM0"), std::string::npos) << caption;
  s->CloseUIApp();
}

// The Search dialog: its starting position and direction, finding, the key
// walk of a quoted reference, marking, and the filter's dates.
TEST_F(ReconciliationDialogs, TheSearchDialogFindsAndMarks) {
  auto s = OpenBankNamed("RANGES");
  auto current = [&] {
    const std::string r = s->grid().CellText(s->grid().current_row(), s->grid().ColumnOf("REFERENCE"));
    return host::core::TrimmedBlanksBothEnds(r);
  };
  auto options = [&](std::vector<std::string>* out) {
    return Then([this, out] {
      ui::Form* f = desktop_.top_modal();
      std::string position, direction;
      for (int i = 0; i < 3; ++i)
        if (f->Item("optPosition", i).Get("Value").Bool()) position = f->Item("optPosition", i).Get("Caption").Text();
      for (int i = 0; i < 2; ++i)
        if (f->Item("optDirection", i).Get("Value").Bool()) direction = f->Item("optDirection", i).Get("Caption").Text();
      out->push_back(position + "/" + direction);
    });
  };
  {
    SCOPED_TRACE("position and direction");
    std::vector<std::string> seen;
    Dialog(*s, "QM3_SRCH", {options(&seen), Tap("optDirection", 1), options(&seen), Tap("optDirection", 0),
                            options(&seen), Tap("APP_Cancel_Button")});
    EXPECT_EQ(seen, (std::vector<std::string>{"Beginning/Forwards", "End/Backwards", "Beginning/Forwards"}));
  }
  {
    SCOPED_TRACE("End starts at the last match, Beginning at the first");
    std::vector<std::string> found;
    auto note = Then([&] { found.push_back(current()); });
    Dialog(*s, "QM3_SRCH",
           {Pick("lFieldList", 3), Pick("lOperator", 1), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "28"),
            Tap("optPosition", 2), Tap("APP_Search_Button"), note, Tap("optPosition", 1),
            Tap("APP_Search_Button"), note, Tap("APP_Cancel_Button")});
    EXPECT_EQ(found, (std::vector<std::string>{"R30", "R28"}));
  }
  {
    SCOPED_TRACE("backwards from Current wraps to the last match");
    std::vector<std::string> found;
    auto note = Then([&] { found.push_back(current()); });
    Dialog(*s, "QM3_SRCH",
           {Pick("lFieldList", 3), Pick("lOperator", 1), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "28"),
            Tap("optDirection", 1), Tap("optPosition", 0), Tap("APP_Search_Button"), note,
            Tap("APP_Search_Button"), note, Tap("APP_Search_Button"), note, Tap("APP_Search_Button"), note,
            Then([&] { found.push_back(desktop_.top_modal()->Item("APP_Search_Button").Get("Caption").Text()); }),
            Tap("APP_Cancel_Button")});
    EXPECT_EQ(found, (std::vector<std::string>{"R30", "R29", "R28", "R30", "&Find Previous"}));
  }
  {
    SCOPED_TRACE("a description = matches only the whole text; nothing found is said");
    const auto shown = Shown().size();
    Dialog(*s, "QM3_SRCH", {Pick("lFieldList", 2), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "Entry R1"),
                            Tap("APP_Search_Button"), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "Entry R12"),
                            Tap("APP_Search_Button"), Tap("APP_Cancel_Button")});
    EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"Nothing found in range."});
    EXPECT_EQ(current(), "R12");
  }
  {
    SCOPED_TRACE("Mark All counts only the rows it marks; No to the cancel question goes on");
    int pauses = 0;
    s->marking_pause = [&] {
      if (++pauses == 2) desktop_.top_modal()->Unload(ui::kUnloadCloseBox);
    };
    user_.AnswerBox(ui::kAnswerNo);
    const auto asked = user_.boxes_asked().size();
    Dialog(*s, "QM3_SRCH", {Pick("lFieldList", 1), Pick("lOperator", 2),
                            Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "2024-03-09"), Tap("chkMarkAll"),
                            Tap("APP_Search_Button"), Tap("APP_Cancel_Button")});
    EXPECT_EQ(AskedSince(asked), std::vector<std::string>{"Are you sure you want to cancel?"});
    EXPECT_EQ(s->marked_count(), 7);
    std::map<std::string, std::string> marks = RangeFields("SWMARKED");
    for (int i = 1; i <= 10; ++i) {
      char r[8];
      std::snprintf(r, sizeof r, "R%02d", i);
      EXPECT_EQ(marks[r], i <= 9 ? "1" : "0") << r;
    }
    s->marking_pause = nullptr;
  }
  {
    SCOPED_TRACE("a date outside the filter's dates");
    Dialog(*s, "QM_FLTR", {Tap("chkDate"), Typed("lDate", 0, "2024-03-05"), Typed("lDate", 1, "2024-03-10"),
                           Tap("App_OK_Button")});
    const auto shown = Shown().size();
    auto search_date = std::vector<Step>{Pick("lFieldList", 1), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "2024-03-20"),
                                         Tap("APP_Search_Button"), Tap("APP_Cancel_Button")};
    Dialog(*s, "QM3_SRCH", search_date);
    EXPECT_EQ(ShownSince(shown),
              std::vector<std::string>{"The selected search date falls outside the active filter date "
                                       "range. Either clear the filter or change the search date."});
    Dialog(*s, "QM_FLTR", {Tap("App_Clear_Button"), Tap("APP_Close_Button")});
    Dialog(*s, "QM3_SRCH", search_date);
    EXPECT_EQ(ShownSince(shown).size(), 1u);
    EXPECT_EQ(current(), "R20");
  }
  s->CloseUIApp();
  // A reference holding a double quote: found through the reference key,
  // with the options disabled meanwhile.
  auto savings = OpenBankNamed("SAVINGS");
  bool options_off = false;
  Dialog(*savings, "QM3_SRCH",
         {Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "Q\"1"),
          Then([&] { options_off = !desktop_.top_modal()->Item("frameSearchOptions", 0).Get("Enabled").Bool(); }),
          Tap("APP_Search_Button"), Tap("APP_Cancel_Button")});
  EXPECT_TRUE(options_off);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(savings->grid().CellText(
                savings->grid().current_row(), savings->grid().ColumnOf("REFERENCE"))),
            "Q\"1");
}

// Quotes and backslashes typed into the Search dialog and the range boxes
// match only themselves: QUOTES holds A\B, A\\B and AB, described
// Rent \ "May", Rent \\ "May" and Rent "May".
TEST_F(ReconciliationDialogs, QuotesAndBackslashesMatchOnlyThemselves) {
  auto aligned = [](const std::string& r) { return std::string(12 - r.size(), ' ') + r; };
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::CopyRecord(on->on->database(), "QMBANK", testing::MarchBank("QUOTES"), &why))
        << why;
    ASSERT_TRUE(testing::WriteEntries(
        *on,
        {{"QUOTES", aligned("A\\B"), 1, "2024-03-05", "1.00", 0, "0", {{"TEXTDESC", "Rent \\ \"May\""}}},
         {"QUOTES", aligned("A\\\\B"), 2, "2024-03-06", "2.00", 0, "0",
          {{"TEXTDESC", "Rent \\\\ \"May\""}}},
         {"QUOTES", aligned("AB"), 3, "2024-03-07", "3.00", 0, "0", {{"TEXTDESC", "Rent \"May\""}}}},
        &why))
        << why;
  }
  auto s = OpenBankNamed("QUOTES");
  std::vector<std::string> found;
  auto note = Then([&] {
    found.push_back(host::core::TrimmedBlanksBothEnds(
        s->grid().CellText(s->grid().current_row(), s->grid().ColumnOf("REFERENCE"))));
  });
  const auto shown = Shown().size();
  Dialog(*s, "QM3_SRCH",
         {Pick("lFieldList", 2), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "Rent \\ \"May\""),
          Tap("APP_Search_Button"), note, Tap("APP_Search_Button"), note,
          Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "Rent \"May\""), Tap("APP_Search_Button"), note,
          Pick("lFieldList", 0), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "A\\\\B"),
          Tap("APP_Search_Button"), note, Tap("APP_Cancel_Button")});
  // The second Find Next wraps round to the one match again.
  EXPECT_EQ(found, (std::vector<std::string>{"A\\B", "A\\B", "AB", "A\\\\B"}));
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{});
  // A reference range from A\B to A\B (as the finder puts a stored
  // reference) reconciles that row only.
  Dialog(*s, "QM2_RECON",
         {Typed("fecQMTRHD_FROM", ui::kNoIndex, aligned("A\\B")),
          Typed("fecQMTRHD_TO", ui::kNoIndex, aligned("A\\B")),
          Tap("APP_Reconcile_Button"), Tap("APP_Close_Button")});
  auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
  host::client::View v;
  ASSERT_TRUE(on->client.Open("QM0018", &v).ok());
  ASSERT_TRUE(v.Browse("BANKCODE = \"QUOTES\"", true).ok());
  std::map<std::string, std::string> status;
  while (v.Run(QM_OP_FETCH).ok()) {
    std::string reference, reconciled;
    v.Get("REFERENCE", &reference);
    v.Get("RECONCILED", &reconciled);
    status[host::core::TrimmedBlanksBothEnds(reference)] = reconciled;
  }
  EXPECT_EQ(status, (std::map<std::string, std::string>{{"A\\B", "1"}, {"A\\\\B", "0"}, {"AB", "0"}}));
  s->CloseUIApp();
}

// The Search dialog's Set Marks, Show Marked and Show All; in history it
// offers no marking.
TEST_F(ReconciliationDialogs, TheSearchDialogShowsAndSetsMarks) {
  auto s = OpenBankNamed("RANGES");
  std::string caption;
  std::vector<std::string> marked_rows;
  Dialog(*s, "QM3_SRCH",
         {Pick("lFieldList", 3), Typed("fecQMTRHD_SEARCH", ui::kNoIndex, "3"), Tap("chkSetMarks"),
          Tap("APP_Search_Button"),
          Then([&] { caption = desktop_.top_modal()->Item("APP_Search_Button").Get("Caption").Text(); }),
          Tap("APP_ShowMarked_Button"), Then([&] { marked_rows = Refs(*s); }), Tap("APP_ShowAll_Button"),
          Tap("APP_Cancel_Button")});
  EXPECT_EQ(caption, "&Find Next");
  EXPECT_EQ(marked_rows, (std::vector<std::string>{"R03", "R07", "R08"}));
  EXPECT_EQ(Refs(*s).size(), 30u);
  // Clear Marked takes every mark of the bank away, the grid shows all; a
  // Cancel while it runs asks first.
  user_.AnswerBox(ui::kAnswerYes);
  const auto asked = user_.boxes_asked().size();
  Dialog(*s, "QM3_SRCH", {Tap("APP_ClearMarked_Button"), Tap("APP_Cancel_Button")});
  EXPECT_EQ(AskedSince(asked), std::vector<std::string>{"Are you sure you want to cancel?"});
  for (const auto& [reference, mark] : RangeFields("SWMARKED")) EXPECT_EQ(mark, "0") << reference;
  EXPECT_EQ(Refs(*s).size(), 30u);
  Click(*s, "QM0_HISTORY");
  bool marking_shown = true;
  Dialog(*s, "QM3_SRCH", {Then([&] {
                            marking_shown = desktop_.top_modal()->Item("frameSearchOptions", 2).Get("Visible").Bool();
                          }),
                          Tap("APP_Cancel_Button")});
  EXPECT_FALSE(marking_shown);
}

}  // namespace
}  // namespace screens::reconciliation
