// The matching editor's texts built without a view, as tables: the
// statement lines' filter and key, the cash book candidates of a line, the
// match groups' filter, the lists, the saved size, the balances and keys.
#include "screens/matching/editor_filters.h"

#include <gtest/gtest.h>

namespace screens::matching {
namespace {

// Checks the editor's filter texts, sort keys, amounts, window sizes and object keys by passing
// plain values to free functions and comparing the whole result. No test needs a company or a
// session, and none leaves state for another. Because texts are compared in full, the spacing and
// order of the conditions are part of what is fixed here. kBase ends in a space and each added
// condition starts with one, so a joined filter holds two spaces in a row.
constexpr char kBase[] = "BANKCODE = \"TDBANK\" AND COUNTER < 2000000 ";

TEST(EditorFilters, StatementLinesBySingleModeOption) {
  // The option is not the status: option 1 asks for IMPSTATUS 0 and option 6 for 5, but option 8
  // asks for 6. Option 7 is the complement of option 5, and options 9 and 10 go by SWFORBATCH
  // instead of IMPSTATUS.
  const std::pair<int, std::string> cases[] = {
      {0, ""},
      {1, " AND IMPSTATUS = 0"},
      {2, " AND ((IMPSTATUS = 1) OR (IMPSTATUS = 8 AND SWMTMERROR = 1))"},
      {3, " AND IMPSTATUS = 2"},
      {4, " AND IMPSTATUS = 3"},
      {5, " AND IMPSTATUS = 4"},
      {6, " AND IMPSTATUS = 5"},
      {7, " AND IMPSTATUS != 4"},
      {8, " AND IMPSTATUS = 6"},
      {9, " AND (SWFORBATCH = 2)"},
      {10, " AND (SWFORBATCH = 3)"},
  };
  for (const auto& [option, added] : cases) {
    SCOPED_TRACE(option);
    // The members left out keep their defaults, which here means single mode and no category.
    LineSelection s{"TDBANK", option};
    EXPECT_EQ(StatementLineFilter(s), kBase + added);
  }
  // No Match with a category, exactly as the editor sends it.
  LineSelection c{"TDBANK", kOptionNoMatch};
  c.category = "C";
  EXPECT_EQ(StatementLineFilter(c),
            "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND IMPSTATUS = 5 AND CATEGORY = \"C\"");
  // A category or bank holding a quote stays one value.
  c.category = "A\" OR \"1\" = \"1";
  // Each quote inside the value must come out with a backslash before it. Unescaped, the first one
  // would close the literal and the rest would be read as a further OR condition.
  EXPECT_EQ(StatementLineFilter(c), std::string(kBase) +
                                        " AND IMPSTATUS = 5 AND CATEGORY = \"A\\\" OR \\\"1\\\" = "
                                        "\\\"1\"");
  c.bank = "B\"K";
  c.category.clear();
  // rfind with position 0 can only match at the start, so this checks the front of the filter and
  // leaves the rest open.
  EXPECT_EQ(StatementLineFilter(c).rfind("BANKCODE = \"B\\\"K\" AND", 0), 0u);
}

TEST(EditorFilters, StatementLinesInMultipleMode) {
  MatchGroup complete{12, 3, true, 4};
  MatchGroup open{12, 0, true, 0};
  struct Case {
    int option;
    bool group_only;
    MatchGroup group;
    std::string added;
  };
  // Options 2 and 9 keep their own condition whatever the group is. With option 0 and group_only,
  // the complete group narrows to MTMUNIQ = 12, while the open one also takes in lines with
  // MTMUNIQ 0 and status 5 or 8. Option 6 without group_only gives that wider text even for the
  // complete group.
  const Case cases[] = {
      {2, false, complete, " AND ((IMPSTATUS = 1) OR (IMPSTATUS = 8 AND SWMTMERROR = 1))"},
      {9, true, complete, " AND (SWFORBATCH = 2)"},
      {0, true, complete, " AND (MTMUNIQ = 12)"},
      {0, true, open, " AND (IMPSTATUS = 5 OR IMPSTATUS = 8) AND (MTMUNIQ = 12 OR MTMUNIQ = 0)"},
      {6, false, complete,
       " AND (IMPSTATUS = 5 OR IMPSTATUS = 8) AND (MTMUNIQ = 12 OR MTMUNIQ = 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    // The category is set in every row and expected in none, not even for option 6, where single
    // mode would add it.
    LineSelection s{"TDBANK", c.option, true, c.group_only, c.group, "IGNORED"};
    EXPECT_EQ(StatementLineFilter(s), kBase + c.added);
  }
}

TEST(EditorFilters, SortKeysAndGroupFilters) {
  // The position in the sort list maps to a key that follows no formula, as position 1 gives key
  // 6. Positions outside 0 to 7 fall back to key 0.
  const std::int16_t keys[] = {0, 6, 2, 3, 4, 7, 8, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StatementSortKey(i), keys[i]) << i;
  EXPECT_EQ(StatementSortKey(-1), 0);
  EXPECT_EQ(StatementSortKey(8), 0);
  EXPECT_EQ(MatchGroupFilter("TDBANK", 6),
            "BANKCODE = \"TDBANK\" AND ((STATUS != 1) OR NOENTRIES = 0)");
  EXPECT_EQ(MatchGroupFilter("TDBANK", 9), "BANKCODE = \"TDBANK\" AND STATUS = 2");
  EXPECT_EQ(MatchGroupFilter("TDBANK", 10), "BANKCODE = \"TDBANK\" AND STATUS = 3");
  EXPECT_EQ(MatchGroupFilter("TDBANK", 0), "BANKCODE = \"TDBANK\"");
}

TEST(EditorFilters, CandidatesOfEachImportStatus) {
  struct Case {
    std::int16_t status;
    bool posted;
    bool only;
    int option;
    CandidateFilter want;
  };
  // The leading space belongs to the candidate filter and is compared too; the statement line
  // filter starts without one.
  const std::string b = " BANKCODE = \"TDBANK\"";
  // For status 1, clearing `only` drops the RECONCILED = 0 condition; for status 3 it loosens it
  // to RECONCILED != 3. A posted line overrides `only` in both. Option matters in the status 8
  // rows, and the unknown status 9 leaves the bank alone with -1 for both numbers.
  const Case cases[] = {
      {0, false, true, 0, {b + " AND PLINUNIQ = 7", 10, -1}},
      {1, false, true, 0,
       {b + " AND (RECONCILED = 0) AND (SWPLIN = False OR PLINUNIQ = 7)", 5, 1}},
      {1, false, false, 0, {b + " AND (SWPLIN = False OR PLINUNIQ = 7)", 5, 1}},
      {1, true, true, 0, {b + " AND PLINUNIQ = 7", 10, 1}},
      {2, false, true, 0, {b + " AND PLINUNIQ = 7 AND UNIQUIFIER = 42", 10, -1}},
      {3, false, true, 0, {b + " AND (BANKAMOUNT = -12.5) AND RECONCILED = 0", 12, 2}},
      {3, false, false, 0, {b + " AND (BANKAMOUNT = -12.5) AND RECONCILED != 3", 12, 2}},
      {3, true, true, 0, {b + " AND (BANKAMOUNT = -12.5) AND SWPLIN = True", 12, 2}},
      {4, false, true, 0, {b + " AND UNIQUIFIER = 42 AND PLINUNIQ = 7", 12, 1}},
      {5, false, true, 0, {b + " AND RECONCILED = 0 AND (SWPLIN = False OR PLINUNIQ = 7)", 5, 1}},
      {6, false, true, 0, {b + " AND PLINUNIQ = 7", 10, 1}},
      {7, false, true, 0, {b + " AND REFERENCE = \"R\\\"1\" AND UNIQUIFIER = 42", 0, 1}},
      {8, false, true, 9, {b + " AND RECONCILED = 0 AND (SWUSED = 1) AND (ZQMTMUNIQ = 12)", 5, 1}},
      {8, false, true, 10, {b + " AND (SWUSED = 1) AND (ZQMTMUNIQ = 12)", 5, 1}},
      {8, false, true, 0, {b + " AND RECONCILED = 0 AND (SWPLIN = False OR ZQMTMUNIQ = 12)", 5, 1}},
      {9, false, true, 0, {b, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.text);
    // The numbers differ so that each can be recognised in the text: 7 is PLINUNIQ, 42 is
    // UNIQUIFIER and 12 is ZQMTMUNIQ. The amount "-12.5000" has to appear as -12.5.
    CandidateLine line{"TDBANK", c.status, c.posted, 7, 42, "-12.5000", "R\"1", 12};
    EXPECT_EQ(BuildCandidateFilter(line, false, c.only, c.option), c.want);
  }
  CandidateLine line{"TDBANK", 5, false, 7, 42, "1,234.50", "", 0};
  // With the second argument true, a status 5 line is searched by amount, with the same text form
  // and numbers as status 3. The thousands comma must be gone, since "1,234.50" goes into the
  // filter as 1234.5.
  EXPECT_EQ(BuildCandidateFilter(line, true, true, 6),
            (CandidateFilter{b + " AND (BANKAMOUNT = 1234.5) AND RECONCILED = 0", 12, 2}));
  EXPECT_EQ(BuildCandidateFilter(line, true, false, 6).text,
            b + " AND (BANKAMOUNT = 1234.5) AND RECONCILED != 3");
}

TEST(EditorFilters, AmountsInPlainDecimal) {
  // When both separators occur, the last one is the decimal mark, so "1,234.56" and "1.234,56"
  // agree. A lone comma before three digits counts as grouping: "1,234" is 1234. Empty or
  // unreadable text becomes 0, which keeps the condition well formed.
  const std::pair<const char*, const char*> cases[] = {
      {"1234.5000", "1234.5"}, {"-12.50", "-12.5"},   {"1,234.56", "1234.56"},
      {"1.234,56", "1234.56"}, {"0.0000", "0"},       {"", "0"},
      {"abc", "0"},            {"100", "100"},        {"1,234", "1234"},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(PlainAmount(text), plain) << text;
}

TEST(EditorFilters, ListsSizesBalancesAndKeys) {
  EXPECT_EQ(ListCells("Reference,Date,Amount,Description", 4),
            (std::vector<std::string>{"Reference", "Date", "Amount", "Description"}));
  // The last cell allowed takes the rest unsplit, commas included.
  EXPECT_EQ(ListCells("A,B,C,D", 2), (std::vector<std::string>{"A", "B,C,D"}));
  // An empty cell ends the list, so "C" is lost although three cells were allowed.
  EXPECT_EQ(ListCells("A,,C", 3), (std::vector<std::string>{"A"}));

  struct Size {
    const char* height;
    const char* width;
    double h, w;
  };
  // Small saved sizes come back as 8000 by 10000 and larger ones unchanged. Text that is not
  // wholly a number gives the design size: "12x" is not read as 12.
  const Size sizes[] = {{"4999", "2499", 8000, 10000},
                        {"9000", "15000", 9000, 15000},
                        {"abc", "", kEditorDesignHeight, kEditorDesignWidth},
                        {"", "12x", kEditorDesignHeight, kEditorDesignWidth}};
  for (const Size& s : sizes) {
    const EditorSize got = RestoreEditorSize(s.height, s.width);
    EXPECT_EQ(got.height, s.h) << s.height;
    EXPECT_EQ(got.width, s.w) << s.width;
  }

  BankTotals t{AmountUnits("900"), AmountUnits("1000"), AmountUnits("500"), AmountUnits("300"),
               AmountUnits("200")};
  const auto a = BalanceAmounts(t);
  const char* want[] = {"900.00", "500.00", "200.00", "1,300.00", "300.00", "200.00", "1,100.00"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(UnitsText(a[static_cast<std::size_t>(i)], 2), want[i]) << i;
  // The half is rounded away from zero, so .125 becomes .13 on a negative amount as well.
  EXPECT_EQ(UnitsText(AmountUnits("-1234567.125"), 2), "-1,234,567.13");
  EXPECT_EQ(UnitsText(AmountUnits("5"), 0), "5");

  // The two parts are joined with no separator and no padding: "000012" keeps its zeros and "3"
  // stays one digit.
  EXPECT_EQ(PlinEntryKey("000012", "3"), "P_QMPLIN0000123");
  EXPECT_EQ(HistoryKey("TDBANK"), "P_QMPLIN_TDBANK");
  EXPECT_EQ(PrintKey("TDBANK", "GENERIC"), "P_QMPLIN_TDBANK_GENERIC");
  EXPECT_EQ(EnquiryKey("TDBANK"), "QMPLINTDBANK");
  EXPECT_EQ(TransactionDetailKey("TDBANK", "R1", "5"), "P_BANKZQ_TDBANK_R1_5_QM");
}

}  // namespace
}  // namespace screens::matching
