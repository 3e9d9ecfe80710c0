// The matching editor's cash book filter frmQuery: its text as a table,
// the dialog through the scripted user (OK, Clear, Close, the choices
// shown again), and the candidates it narrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/matching/cash_book_filter.h"
#include "screens/matching/matching_rules.h"
#include "statement_matching_desk.h"

namespace screens::matching {
namespace {

using namespace testing;
namespace rec = reconciliation;

// Checks the cash book filter at two levels: first the text that CashBookFilterText builds from
// given choices, then the dialog, whose buttons leave their result in the screen's cash_filter
// state. The dialog test runs its blocks on one screen and one state, so each block starts from
// what the previous one left and their order matters.
TEST(CashBookFilter, Text) {
  struct Case {
    const char* what;
    rec::QueryChoices choices;
    const char* text;
    bool narrows;
  };
  rec::QueryChoices dates;
  dates.date_range = true;
  dates.from = host::core::Date{20240101};
  dates.to = host::core::Date{20240131};
  rec::QueryChoices entry;
  entry.entry_type = {false, true, true};
  // With two of the three flags set, just the first set one reaches the text, here SWDEPBTCH. All
  // three set give a condition joined with OR.
  rec::QueryChoices two_types;
  two_types.transaction_type = {false, true, true};
  rec::QueryChoices all_types;
  all_types.transaction_type = {true, true, true};
  // The bounds are given high to low on purpose: 500 and 100 must come out as >= 100 AND <= 500.
  rec::QueryChoices between;
  between.amount = true;
  between.amount_operator = rec::kBetween;
  between.amount_from = "500";
  between.amount_to = "100";
  rec::QueryChoices at_least;
  at_least.amount = true;
  at_least.amount_operator = 1;
  at_least.amount_from = "1234.5";
  rec::QueryChoices statuses;  // statuses are not this filter's
  statuses.status = {true, false, false, false, false};
  // Each text that narrows starts with AND, ready to follow another condition. The comparison is
  // exact, so the doubled and trailing spaces count.
  const Case cases[] = {
      {"nothing", {}, "", false},
      {"statuses only", statuses, "", false},
      {"dates", dates, " AND  DATE >= 20240101 AND DATE <= 20240131", true},
      {"entry types", entry, " AND (INTERTYPE = 1 OR INTERTYPE = 2) ", true},
      {"two transaction types: the first", two_types, " AND (SWDEPBTCH = 1) ", true},
      {"all three", all_types, " AND (SWCHQPRN = 1 OR SWDEPBTCH = 1 OR BATCHTYPE = 1) ", true},
      {"BETWEEN 500 and 100", between, " AND (BANKAMOUNT >= 100 AND BANKAMOUNT <= 500)", true},
      {">=", at_least, " AND (BANKAMOUNT >= 1234.5)", true},
  };
  for (const Case& c : cases) {
    // Starts as true, so the cases expecting false prove that the function sets the flag itself.
    bool narrows = true;
    EXPECT_EQ(CashBookFilterText(c.choices, &narrows), c.text) << c.what;
    EXPECT_EQ(narrows, c.narrows) << c.what;
  }
}

class CashBookFilterDialogTest : public StatementMatching {
 protected:
  // The dialog over the screen, shown without waiting; `body` works it.
  void WithDialog(StatementMatchingScreen& s, const std::function<void(CashBookFilterDialog&)>& body) {
    // A new dialog is built on each call, over the same state. Choices that reappear on a later
    // opening therefore come from the state and not from an old form.
    CashBookFilterDialog d(s, s.state().cash_filter);
    d.form().Show(false, &s.control());
    body(d);
    // OK or Close may already have taken the form down, so it is unloaded here only if it is still
    // shown.
    if (d.form().shown()) d.form().Unload();
  }
  // Names the dialog's window, since the screen is open beneath it, and runs the queue at once so
  // that the next line can check the result.
  void DClick(CashBookFilterDialog& d, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, d.form().window());
    desktop_.DoEvents();
  }
  void DType(CashBookFilterDialog& d, const std::string& control, int index, const std::string& text) {
    user_.Type(control, text, index, d.form().window());
    desktop_.DoEvents();
  }
};

TEST_F(CashBookFilterDialogTest, OkClearAndClose) {
  auto s = Open("P_TDBANK;GENERIC");
  // A reference, so it shows what each dialog below leaves behind.
  CashBookFilterState& state = s->state().cash_filter;
  {
    SCOPED_TRACE("nothing ticked: cleared");
    WithDialog(*s, [&](CashBookFilterDialog& d) { DClick(d, "App_OK_Button"); });
    EXPECT_FALSE(state.ExtraFilterActive);
    EXPECT_EQ(state.ExtraFilter, "");
    EXPECT_EQ(state.trace, "QMPlin - Filter - QUERY CLEARED");
  }
  {
    SCOPED_TRACE("two transaction types and BETWEEN 500 and 100");
    WithDialog(*s, [&](CashBookFilterDialog& d) {
      // Both boxes are ticked, yet the expected filter holds only the condition of index 1, as in
      // the table above.
      DClick(d, "chkTransType", 1);
      DClick(d, "chkTransType", 2);
      DClick(d, "chkAmount");
      // Row 3 of the operator list is BETWEEN, which brings up the second amount field.
      user_.Cell("lOperator", ui::CellAction::kClick, 3, 0, {}, d.form().window());
      desktop_.DoEvents();
      EXPECT_TRUE(d.form().Item("fecAmount", 1).Get(ui::props::kVisible).Bool());
      DType(d, "fecAmount", 0, "500");
      DType(d, "fecAmount", 1, "100");
      DClick(d, "App_OK_Button");
    });
    EXPECT_TRUE(state.ExtraFilterActive);
    EXPECT_EQ(state.ExtraFilter,
              " AND (SWDEPBTCH = 1)  AND (BANKAMOUNT >= 100 AND BANKAMOUNT <= 500)");
    EXPECT_EQ(state.trace, "QMPlin - Filter - QUERY: " + state.ExtraFilter);
  }
  {
    SCOPED_TRACE("opened again: the last choices; Close without Clear leaves the filter off");
    // Copied, because state is a reference and the dialog may change the text before the
    // comparison.
    const std::string kept = state.ExtraFilter;
    WithDialog(*s, [&](CashBookFilterDialog& d) {
      ui::Form& f = d.form();
      EXPECT_EQ(f.Item("chkTransType", 1).Get(ui::props::kValue).Int(), 1);
      EXPECT_EQ(f.Item("chkAmount").Get(ui::props::kValue).Int(), 1);
      EXPECT_EQ(f.Item("lOperator").Get(ui::props::kListIndex).Int(), 3);
      EXPECT_EQ(f.Item("fecAmount", 1).Get(ui::props::kText).Text(), "100");
      DClick(d, "APP_Close_Button");
    });
    // Close switches the filter off but keeps its text, so the two fields have to be read
    // together: a non-empty ExtraFilter does not mean that it is applied.
    EXPECT_FALSE(state.ExtraFilterActive);
    EXPECT_EQ(state.ExtraFilter, kept);
  }
  {
    SCOPED_TRACE("Clear then Close: an empty filter applied");
    WithDialog(*s, [&](CashBookFilterDialog& d) {
      // Clear makes the difference to the block before: after the same Close the text is now empty
      // and the trace reports a cleared query.
      DClick(d, "App_Clear_Button");
      EXPECT_EQ(d.form().Item("chkAmount").Get(ui::props::kValue).Int(), 0);
      DClick(d, "APP_Close_Button");
    });
    EXPECT_FALSE(state.ExtraFilterActive);
    EXPECT_EQ(state.ExtraFilter, "");
    EXPECT_EQ(state.trace, "QMPlin - Filter - QUERY CLEARED");
  }
}

}  // namespace
}  // namespace screens::matching
