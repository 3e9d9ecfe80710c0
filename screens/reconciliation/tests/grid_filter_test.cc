// The texts the reconciliation screen builds without a view: the grid's
// filter by mode, the quick search's conditions, the saved sort key, the
// posting lock's name and the cells' texts.
#include "screens/reconciliation/grid_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace screens::reconciliation {
namespace {

namespace core = host::core;

// The history range reaches past March at both ends, so an expected text shows which pair of dates
// a mode took. view_mode keeps its default here. Tests that need a certain mode set it, and the
// filter dialog cases count on the default giving the period's dates.
BankState March() {
  BankState b;
  b.bank_code = "SAVINGS     ";
  b.period_start = core::Date{20240301};
  b.period_end = core::Date{20240331};
  b.history_from = core::Date{19800101};
  b.history_to = core::Date{20240415};
  return b;
}

// The filter carries the placeholder $$$$$$$$$BNK, not the bank's code, which InsertBankCode puts
// in as a separate step. The bank statement joins two ranges: from history_from to the period's
// end without status 1, or within the period without status 3. Mode 2 gets no date part at all.
TEST(GridFilter, EachModeSelectsItsRowsWithTheBankCodeQuoted) {
  struct Case {
    std::int16_t mode;
    bool marked;
    const char* filter;
  };
  const Case cases[] = {
      {kCashBook, false,
       "BANKCODE = $$$$$$$$$BNK AND  DATE >= 20240301 AND DATE <= 20240331"},
      {kCashBook, true,
       "BANKCODE = $$$$$$$$$BNK AND  DATE >= 20240301 AND DATE <= 20240331 AND (SWMARKED = 1)"},
      {kBankStatement, false,
       "BANKCODE = $$$$$$$$$BNK AND (( DATE >= 19800101 AND DATE <= 20240331  AND RECONCILED != "
       "1) OR ( DATE >= 20240301 AND DATE <= 20240331  AND RECONCILED != 3))"},
      // History ignores the mark.
      {kHistory, true, "BANKCODE = $$$$$$$$$BNK AND  DATE >= 19800101 AND DATE <= 20240415"},
      {2, false, "BANKCODE = $$$$$$$$$BNK"},
  };
  for (const Case& c : cases) {
    BankState b = March();
    b.view_mode = c.mode;
    EXPECT_EQ(BuildGridFilter(b, c.marked), c.filter) << c.mode;
  }
  // The code is data: padded to 12 and quoted, a quote or backslash escaped.
  const std::pair<const char*, const char*> codes[] = {
      {"SAVINGS", "BANKCODE = \"SAVINGS     \" OR X = \"SAVINGS     \""},
      {"A\"B\\C", "BANKCODE = \"A\\\"B\\\\C       \" OR X = \"A\\\"B\\\\C       \""},
  };
  // Both placeholders in the text are replaced. The width of twelve counts the raw characters: the
  // five of the second code get seven blanks, and the two backslashes added for escaping come on
  // top.
  for (const auto& [code, filter] : codes) {
    EXPECT_EQ(InsertBankCode("BANKCODE = $$$$$$$$$BNK OR X = $$$$$$$$$BNK", code), filter);
  }
}

// Each condition starts with AND so that it can follow a filter that already names the bank.
// Amounts and dates stand in it without quotes, so a text that is not wholly a number or a real
// day, such as 1 OR 1=1 or 2024-02-30, must give no condition. kContains is refused for both
// fields.
TEST(GridFilter, QuickSearchConditionsQuoteWhatWasTyped) {
  struct Case {
    int field, op;
    const char* typed;
    std::optional<std::string> condition;
    std::int32_t order;
  };
  const Case cases[] = {
      {kSearchReference, kEquals, "123", " AND REFERENCE = \"         123\"", 0},
      {kSearchReference, kAtLeast, " 9 ", " AND REFERENCE >= \"           9\"", 0},
      {kSearchReference, kContains, "12", " AND REFERENCE LIKE \"%12%\"", 0},
      {kSearchReference, kEquals, "A\"B", " AND REFERENCE = \"         A\\\"B\"", 0},
      {kSearchReference, kEquals, "   ", std::nullopt, 0},
      {kSearchDate, kAtMost, "2024-03-10", " AND (DATE <= 20240310)", 2},
      {kSearchDate, kEquals, "2024-02-30", std::nullopt, 0},
      {kSearchDate, kEquals, "soon", std::nullopt, 0},
      {kSearchDate, kContains, "2024-03-10", std::nullopt, 0},
      {kSearchDescription, kEquals, "Rent \\ \"May\"", " AND (TEXTDESC = \"Rent \\\\ \\\"May\\\"\")", 3},
      {kSearchDescription, kContains, " rent ", " AND (TEXTDESC LIKE \"%rent%\")", 3},
      {kSearchAmount, kAtLeast, "-12.5", " AND (BANKAMOUNT >= -12.5)", 4},
      {kSearchAmount, kEquals, "12,50", std::nullopt, 0},
      {kSearchAmount, kEquals, "1 OR 1=1", std::nullopt, 0},
      {kSearchAmount, kContains, "12", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto got = QuickSearchCondition(c.field, c.op, c.typed);
    // This has to stop the test on a mismatch, because *c.condition is read below on the strength
    // of got alone.
    ASSERT_EQ(got.has_value(), c.condition.has_value()) << c.typed;
    if (!got) continue;
    EXPECT_EQ(got->text, *c.condition) << c.typed;
    EXPECT_EQ(got->order, c.order) << c.typed;
  }
}

// A saved key is taken when it is a whole number from 0 to 7: "10" is not,
// though it sorts below "8" as text.
TEST(GridFilter, SortPreferenceAndPostingLockName) {
  const std::pair<const char*, std::optional<std::int16_t>> keys[] = {
      {"3", 3}, {"0", 0}, {"7", 7}, {"8", std::nullopt}, {"9", std::nullopt},
      {"10", std::nullopt}, {"abc", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}};
  // The whole text must be the number, so a sign, letters or an empty preference give no key, just
  // as 8 and above do.
  for (const auto& [saved, key] : keys) EXPECT_EQ(SortKeyFromPreference(saved), key) << saved;
  // The posting run's name for the bank's lock.
  const std::pair<const char*, const char*> names[] = {{"SAVINGS     ", "SAVINGS_P"},
                                                       {"ABCDEFGHIJ", "ABCDEFGHIJ_P"},
                                                       {"ABCDEFGHIJK ", "ABCDEFGHIJK_"},
                                                       {"ABCDEFGHIJKL", "ABCDEFGHIJKL"}};
  // Trailing blanks go first, then _P is added and the result is cut to twelve characters. Ten
  // letters keep the whole suffix, eleven make thirteen characters and lose the P, and a code of
  // twelve letters comes back unchanged.
  for (const auto& [code, name] : names) EXPECT_EQ(PostingLockName(code), name) << code;
}

TEST(GridFilter, StatusLettersAndAmounts) {
  // Each pair is a status and a flag. The flag turns status 1 from X into L but leaves status 2 at
  // E, and statuses 0 and 4 show no letter.
  const std::pair<std::pair<int, bool>, const char*> letters[] = {
      {{0, false}, ""}, {{1, false}, "X"}, {{1, true}, "L"}, {{2, false}, "E"},
      {{3, false}, "R"}, {{4, false}, ""}, {{2, true}, "E"}};
  for (const auto& [status, text] : letters)
    EXPECT_EQ(StatusText(status.first, status.second), text) << status.first;
  // The half is rounded away from zero, so -1234.565 ends in 57 and not in 56.
  EXPECT_EQ(AmountText("-1234.565", 2), "-1234.57");
  EXPECT_EQ(AmountText("12", 0), "12");
  EXPECT_EQ(AmountText("x", 2), "");
  // The second amount is taken from the first: 100.000 less 125.500 is -25.500, shown with two
  // decimals.
  EXPECT_EQ(DifferenceText("100.000", "125.500", 2), "-25.50");
  EXPECT_EQ(Negative("-0.001"), true);
  EXPECT_EQ(Negative("0"), false);
  // A text that is no number gives nullopt, which a caller must tell apart from the false given
  // for zero.
  EXPECT_EQ(Negative("?"), std::nullopt);
}

// The range marked by two references: the lower end first whichever was
// noted first, each end one quoted value, the mode's dates after it.
TEST(GridFilter, AReferenceRangeIsOrderedQuotedAndDatedByTheMode) {
  struct Case {
    std::int16_t mode;
    const char* start;
    const char* end;
    const char* filter;
  };
  // The ends are compared as text, so Q\" comes before Q\"1, being its beginning. They go into the
  // filter as given, without the padding to twelve that the quick search applies.
  const Case cases[] = {
      {kCashBook, "000120", "000100",
       "BANKCODE = $$$$$$$$$BNK AND REFERENCE >= \"000100\" AND REFERENCE <= \"000120\" AND  "
       "DATE >= 20240301 AND DATE <= 20240331"},
      {kHistory, "A", "B",
       "BANKCODE = $$$$$$$$$BNK AND REFERENCE >= \"A\" AND REFERENCE <= \"B\" AND  DATE >= "
       "19800101 AND DATE <= 20240415"},
      // A quote in a reference stays inside its value.
      {kCashBook, "Q\"1", "Q\"",
       "BANKCODE = $$$$$$$$$BNK AND REFERENCE >= \"Q\\\"\" AND REFERENCE <= \"Q\\\"1\" AND  "
       "DATE >= 20240301 AND DATE <= 20240331"},
  };
  for (const Case& c : cases) {
    BankState b = March();
    b.view_mode = c.mode;
    EXPECT_EQ(ReferenceRangeFilter(b, c.start, c.end), c.filter) << c.start;
  }
  BankState statement = March();
  statement.view_mode = kBankStatement;
  // The expected tail is the mode's own filter without its first 23 characters, eleven for
  // BANKCODE = with its blanks and twelve for the placeholder. What is left begins with the AND
  // before the dates, so a change to that opening text must change this number too.
  EXPECT_EQ(ReferenceRangeFilter(statement, "1", "2"),
            "BANKCODE = $$$$$$$$$BNK AND REFERENCE >= \"1\" AND REFERENCE <= \"2\"" +
                BuildGridFilter(statement, false).substr(23));
}

TEST(GridFilter, KeysTotalsAndTheExportedViews) {
  // Blanks around the value are removed before it is filled up to the width, and a longer value
  // keeps its front: the thirteenth letter is the one lost.
  EXPECT_EQ(RightAligned(" 123 ", 12), "         123");
  EXPECT_EQ(RightAligned("ABCDEFGHIJKLM", 12), "ABCDEFGHIJKL");
  // The last argument picks the ending, QM for false and HS for true. The reference goes in with
  // its leading blanks, as the next key shows.
  EXPECT_EQ(DetailsKey("SAVINGS", "C1", "6", false), "P_BANKZQ_SAVINGS_C1_6_QM");
  EXPECT_EQ(DetailsKey("SAVINGS", "         123", "5", true), "P_BANKZQ_SAVINGS_         123_5_HS");
  EXPECT_EQ(SumText("0.0000", "-75.25", 4), "-75.2500");
  // One addend that is no number empties the whole sum; it is not counted as zero.
  EXPECT_EQ(SumText("10.0000", "x", 4), "");

  using Views = std::vector<std::string>;
  // Each view is flattened to name, parent and flags in one string, so a single comparison covers
  // the content and the order of the list. In the lists below a parent comes before the views that
  // name it.
  auto views = [](ExportChoice choice, bool receivables, bool projects) {
    Views out;
    for (const ExportView& v : ExportViews(choice, receivables, projects))
      out.push_back(std::string(v.view) + "<" + v.parent + ":" + std::to_string(v.flags));
    return out;
  };
  EXPECT_EQ(views(ExportChoice::kNone, true, true), Views{});
  EXPECT_EQ(views(ExportChoice::kTransactions, false, false),
            (Views{"QM0018<:3", "QM0019<QM0018:9", "QM0514<QM0018:1", "QM0513<QM0019:1"}));
  EXPECT_EQ(views(ExportChoice::kTransactions, true, true),
            (Views{"QM0018<:3", "QM0019<QM0018:9", "QM0514<QM0018:1", "QM0513<QM0019:1",
                   "QM0020<QM0019:8", "QM0021<QM0020:9", "QM0022<QM0019:8"}));
  // Receivables alone adds two views, the second hanging from the first, and projects alone adds
  // one. The four before them do not depend on either switch.
  EXPECT_EQ(views(ExportChoice::kHistory, true, false),
            (Views{"QM0023<:6", "QM0024<QM0023:9", "QM0516<QM0023:1", "QM0515<QM0024:1",
                   "QM0025<QM0024:8", "QM0026<QM0025:9"}));
  EXPECT_EQ(views(ExportChoice::kHistory, false, true),
            (Views{"QM0023<:6", "QM0024<QM0023:9", "QM0516<QM0023:1", "QM0515<QM0024:1",
                   "QM0027<QM0024:8"}));
}

}  // namespace
}  // namespace screens::reconciliation

namespace screens::reconciliation {
namespace {

// The filter dialog's text, part by part, and the BETWEEN order of each
// screen that builds it.
TEST(GridFilter, FilterDialogChoicesBuildTheirPartsInOrder) {
  // Starts from default choices and applies one change, so each case names just the fields that
  // differ from an untouched dialog.
  auto choices = [](auto change) {
    QueryChoices c;
    change(c);
    return c;
  };
  struct Case {
    const char* what;
    QueryChoices choices;
    const char* conditions;  // what follows the date part
    bool narrows;
  };
  // Within a group the choices are joined by OR, and the groups by AND. The second and third
  // transaction types set without the first give the second's condition alone; with all three set,
  // each one appears.
  const Case cases[] = {
      {"nothing", {}, "", false},
      {"all statuses", choices([](QueryChoices& c) { c.status = {true, true, true, true, true}; }),
       " AND (RECONCILED = 0 OR RECONCILED = 1 OR RECONCILED = 2 OR RECONCILED = 3 OR "
       "RECONCILED = 4) ",
       true},
      {"entry types 1 and 2", choices([](QueryChoices& c) { c.entry_type = {false, true, true}; }),
       " AND (INTERTYPE = 1 OR INTERTYPE = 2) ", true},
      {"deposits and transfers: deposits only",
       choices([](QueryChoices& c) { c.transaction_type = {false, true, true}; }),
       " AND (SWDEPBTCH = 1) ", true},
      {"all three types",
       choices([](QueryChoices& c) { c.transaction_type = {true, true, true}; }),
       " AND (SWCHQPRN = 1 OR SWDEPBTCH = 1 OR BATCHTYPE = 1) ", true},
      {"transfers", choices([](QueryChoices& c) { c.transaction_type = {false, false, true}; }),
       " AND (BATCHTYPE = 1) ", true},
      {"amount at least",
       choices([](QueryChoices& c) { c.amount = true, c.amount_operator = 1, c.amount_from = "1,5"; }),
       nullptr, true},
      {"amount at least 12.50",
       choices([](QueryChoices& c) { c.amount = true, c.amount_operator = 1, c.amount_from = "12.50"; }),
       " AND (BANKAMOUNT >= 12.50)", true},
      {"between -10 and -100",
       choices([](QueryChoices& c) {
         // Two negative ends are swapped, since -100 is the lower one although it was entered
         // last.
         c.amount = true, c.amount_operator = kBetween, c.amount_from = "-10", c.amount_to = "-100";
       }),
       " AND (BANKAMOUNT >= -100 AND BANKAMOUNT <= -10)", true},
      {"between 100 and 10 kept",
       choices([](QueryChoices& c) {
         // Positive ends stay as entered in BuildQueryFilter's order. The same pair is turned
         // round further down, where QueryConditions is asked for kLowerFirst.
         c.amount = true, c.amount_operator = kBetween, c.amount_from = "100", c.amount_to = "10";
       }),
       " AND (BANKAMOUNT >= 100 AND BANKAMOUNT <= 10)", true},
      {"statuses before types before amount",
       choices([](QueryChoices& c) {
         // The default operator is equality. Status and type parts end with a blank and the next
         // part starts with one, which is why two blanks stand between them.
         c.status[3] = true, c.transaction_type[0] = true, c.amount = true, c.amount_from = "-5";
       }),
       " AND (RECONCILED = 3)  AND (SWCHQPRN = 1)  AND (BANKAMOUNT = -5)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BankState b = March();
    const QueryFilter built = BuildQueryFilter(b, c.choices);
    EXPECT_EQ(built.narrows, c.narrows);
    const std::string head = "BANKCODE = $$$$$$$$$BNK AND  DATE >= 20240301 AND DATE <= 20240331";
    // Matching the head first proves the text is at least that long; substr throws when its start
    // lies beyond the end.
    ASSERT_EQ(built.text.substr(0, head.size()), head);
    // A null leaves the text after the dates unchecked, and the case then compares narrows alone.
    if (c.conditions != nullptr) EXPECT_EQ(built.text.substr(head.size()), c.conditions);
  }
  // A typed amount that is no number is none; blank is zero.
  EXPECT_EQ(AmountTyped("1,5"), std::nullopt);
  // Blank gives an optional that holds false, which differs from the empty optional that 1,5
  // gives.
  EXPECT_EQ(AmountTyped("  "), std::optional<bool>(false));
  EXPECT_EQ(AmountTyped("-12.5"), std::optional<bool>(true));
  // The matching editor's order reads from the lower amount; the date part
  // follows the mode over the chosen range.
  QueryChoices between = choices([](QueryChoices& c) {
    c.amount = true, c.amount_operator = kBetween, c.amount_from = "100", c.amount_to = "10";
  });
  // Starts as false so that the check after the call proves QueryConditions set it through the
  // pointer.
  bool narrows = false;
  EXPECT_EQ(QueryConditions(between, BetweenOrder::kLowerFirst, &narrows),
            " AND (BANKAMOUNT >= 10 AND BANKAMOUNT <= 100)");
  EXPECT_TRUE(narrows);
  BankState statement = March();
  statement.view_mode = kBankStatement;
  QueryChoices dates = choices([](QueryChoices& c) {
    c.date_range = true, c.from = core::Date{20240310}, c.to = core::Date{20240320};
  });
  // The chosen days replace the period's start and end, but the first half still begins at
  // history_from. The date range alone makes narrows true, though no further condition follows the
  // dates.
  const QueryFilter built = BuildQueryFilter(statement, dates);
  EXPECT_TRUE(built.narrows);
  EXPECT_EQ(built.text,
            "BANKCODE = $$$$$$$$$BNK AND (( DATE >= 19800101 AND DATE <= 20240320  AND RECONCILED "
            "!= 1) OR ( DATE >= 20240310 AND DATE <= 20240320  AND RECONCILED != 3))");
  BankState history = March();
  history.view_mode = kHistory;
  // With no range chosen, history keeps its own dates and does not fall back to the period's.
  EXPECT_EQ(BuildQueryFilter(history, {}).text,
            "BANKCODE = $$$$$$$$$BNK AND  DATE >= 19800101 AND DATE <= 20240415");
}

}  // namespace
}  // namespace screens::reconciliation
