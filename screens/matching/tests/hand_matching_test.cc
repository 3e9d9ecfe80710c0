// What matching by hand decides without a view: the import status of a
// match, the matched total's moves, the statement grid's computed cells and
// the keys of the screens it opens.
#include "screens/matching/hand_matching.h"

#include <gtest/gtest.h>

#include <string>

namespace screens::matching {
namespace {

// Checks the decisions behind matching by hand: the status a match gets, how far it moves the
// line's matched total, what the grids show and in which style, and the keys passed to other
// screens. Amounts are integers in ten-thousandths, so sums and comparisons are exact and only the
// displayed text is rounded to decimals. The functions take plain values and the tests share
// nothing but U, so they may run in any order.
constexpr std::int64_t U = 10000;  // one currency unit in ten-thousandths

TEST(HandMatching, ClassifyManualMatch) {
  struct Case {
    const char* line;
    const char* transaction;
    std::int16_t reconciled;
    std::int64_t amount, qm;
    std::int32_t candidates, allocations;
    std::int16_t want;
  };
  // The rows fix an order of precedence. With equal references, a reconciled transaction gives 4,
  // then equal amounts give 0 and unequal ones 1. With different references, reconciled again
  // gives 4 and unequal amounts 1, even with three candidates. After that several allocations give
  // 6 before several candidates give 3, and a single one of both gives 2.
  const Case cases[] = {
      {"1001", "1001", 0, 250 * U, 250 * U, 1, 1, 0},
      {" 1001 ", "1001", 0, 250 * U, 250 * U, 1, 1, 0},         // trimmed and right-aligned
      {"1234567890123X", "123456789012", 0, 5 * U, 5 * U, 1, 1, 0},  // first 12 characters
      {"1001", "1001", 1, 250 * U, 250 * U, 1, 1, 4},
      {"1001", "1001", 0, 250 * U, 200 * U, 1, 1, 1},
      {"1001", "2002", 2, 250 * U, 250 * U, 1, 1, 4},
      {"1001", "2002", 0, 250 * U, 100 * U, 3, 1, 1},
      {"1001", "2002", 0, 250 * U, 250 * U, 1, 1, 2},
      {"1001", "2002", 0, 250 * U, 250 * U, 2, 1, 3},
      {"1001", "2002", 0, 250 * U, 250 * U, 2, 2, 6},
      {"1001", "2002", 0, 250 * U, 250 * U, 1, 3, 6},
  };
  for (const Case& c : cases) {
    // The message carries the inputs except the amounts. The first and fifth rows therefore print
    // alike and are told apart by the expected status, 0 or 1.
    EXPECT_EQ(ClassifyManualMatch(c.line, c.transaction, c.reconciled, c.amount, c.qm,
                                  c.candidates, c.allocations),
              c.want)
        << c.line << " " << c.transaction << " " << c.reconciled << " " << c.candidates << " "
        << c.allocations;
  }
}

TEST(HandMatching, MatchedTotalMoves) {
  struct Case {
    std::int64_t amount, qm, bank;
    std::int64_t grow, shrink;
  };
  // qm is the line's total after the match (growth) and after the
  // unmatch (shrink).
  const Case cases[] = {
      {250 * U, 250 * U, 250 * U, 250 * U, 250 * U},
      {250 * U, 100 * U, 100 * U, 100 * U, 100 * U},
      {100 * U, 250 * U, 250 * U, 100 * U, 100 * U},   // over the line: the line's amount
      {100 * U, 0, 250 * U, 250 * U, 100 * U},          // the last one out takes the amount
      {-75 * U, -75 * U, -75 * U, -75 * U, -75 * U},
      {-75 * U, -100 * U, -100 * U, -75 * U, -75 * U},
      {-75 * U, 0, -100 * U, -100 * U, -75 * U},
  };
  for (const Case& c : cases) {
    // Growth is the bank amount unless the total has passed the line's amount, and then it is the
    // line's amount. With a line of 100 and a total of 250, only 100 is added. Passing is judged
    // by size, so -100 is past -75.
    EXPECT_EQ(MatchedTotalGrowth(c.amount, c.qm, c.bank), c.grow) << c.amount << " " << c.qm;
    // Shrink follows the same rule but also gives the line's amount once the total is back at 0.
    // That is why the fourth row grows by 250 and shrinks by 100.
    EXPECT_EQ(MatchedTotalShrink(c.amount, c.qm, c.bank), c.shrink) << c.amount << " " << c.qm;
  }
}

TEST(HandMatching, StatementGridCells) {
  struct Case {
    const char* field;
    LineCellData line;
    bool group_view;
    GroupTotals totals;
    const char* text;  // nullptr: the grid keeps its own
    // An empty value means that no colour is set, which is a different result from black.
    std::optional<std::int32_t> fore;
    bool bold;
  };
  // The first member tells whether the totals could be read. `missing` and `failed` hold the same
  // zeros, yet the first shows "0.00" and the second an empty amount.
  const GroupTotals unequal{true, 300 * U, 250 * U}, equal{true, 300 * U, 300 * U};
  const GroupTotals missing{true, 0, 0}, failed{false, 0, 0};
  // The line data are amount, matched amount, import status and group. In the group view the
  // line's own 120 must not show: AMOUNT is 300.00, QMAMOUNT 250.00 and the variance 300 - 250 =
  // 50.00. Outside it, a line in group 7 still takes its status from the group's totals, here "E"
  // because they differ.
  const Case cases[] = {
      {"fldVariance", {500 * U, 0, 0, 0}, false, {}, "0.00", kCellBlack, false},
      {"fldVariance", {100 * U, 90 * U, 2, 0}, false, {}, "10.00", kCellBlack, false},
      {"fldVariance", {100 * U, 110 * U, 2, 0}, false, {}, "-10.00", kCellRed, false},
      {"fldVariance", {100 * U, 100 * U, 2, 7}, false, {}, "-100.00", kCellRed, false},
      {"fldVariance", {100 * U, 100 * U, 1, 0}, false, {}, "0.00", kCellBlack, false},
      {"SHOWSTATUS", {1, 1, 3, 0}, false, {}, "R", kCellBlue, true},
      {"SHOWSTATUS", {1, 1, 4, 0}, false, {}, "", std::nullopt, true},
      {"SHOWSTATUS", {1, 1, 1, 0}, false, {}, "X", kCellBlack, true},
      {"SHOWSTATUS", {1, 2, 2, 0}, false, {}, "E", kCellRed, true},
      {"SHOWSTATUS", {1, 2, 0, 0}, false, {}, "", kCellBlack, true},
      {"SHOWSTATUS", {1, 2, 0, 7}, false, unequal, "E", kCellRed, true},
      // The group view: the group's totals.
      {"AMOUNT", {120 * U, 0, 8, 7}, true, unequal, "300.00", kCellBlack, false},
      {"QMAMOUNT", {120 * U, 0, 8, 7}, true, unequal, "250.00", kCellBlack, false},
      {"fldVariance", {120 * U, 0, 8, 7}, true, unequal, "50.00", kCellBlack, false},
      {"SHOWSTATUS", {120 * U, 0, 8, 7}, true, unequal, "E", kCellRed, true},
      {"SHOWSTATUS", {120 * U, 0, 8, 7}, true, equal, "X", kCellBlack, true},
      {"AMOUNT", {120 * U, 0, 8, 7}, true, missing, "0.00", kCellBlack, false},
      {"AMOUNT", {120 * U, 0, 8, 7}, true, failed, "", kCellBlack, false},
      {"fldVariance", {120 * U, 0, 8, 7}, true, failed, nullptr, kCellBlack, false},
      {"AMOUNT", {-12 * U, 0, 0, 0}, false, {}, "-12.00", kCellRed, false},
      {"COMMENTS", {1, 1, 0, 0}, false, {}, nullptr, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // A null pointer must not reach std::string, so rows without a text are named "(kept)".
    SCOPED_TRACE(std::string(c.field) + " " + (c.text ? c.text : "(kept)"));
    const auto text = LineCellText(c.field, c.line, c.group_view, c.totals, 2);
    if (c.text == nullptr) {
      // No value leaves the grid's own text in place, whereas an empty string would blank the
      // cell.
      EXPECT_FALSE(text.has_value());
    } else {
      // The assertion has to stop the test here, because the next line dereferences the optional.
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, c.text);
    }
    const CellStyle s = LineCellStyle(c.field, c.line, c.group_view, c.totals);
    EXPECT_EQ(s.fore, c.fore);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.back, kCellWhite);
  }
  // The status of a line in a group depends on the group's totals, so they must be read first; the
  // amount outside the group view does without them.
  EXPECT_TRUE(LineCellNeedsGroup("SHOWSTATUS", {1, 1, 0, 7}, false));
  EXPECT_FALSE(LineCellNeedsGroup("AMOUNT", {1, 1, 0, 7}, false));
  EXPECT_TRUE(GroupViewOption(2) && GroupViewOption(9) && GroupViewOption(10));
  EXPECT_FALSE(GroupViewOption(0) || GroupViewOption(6));
}

TEST(HandMatching, GroupAndTransactionGridStyles) {
  struct GroupCase {
    const char* field;
    std::int64_t bank, book;
    std::int32_t fore;
  };
  // Each amount is red by its own sign, and fldStatus is red when the two differ. The variance is
  // not coloured by the plain difference: 4 against 5 is red, but -4 against 0 stays black.
  // COMMENTS is black even with negative amounts.
  const GroupCase groups[] = {
      {"fldStatus", 5 * U, 5 * U, kCellBlack},   {"fldStatus", 5 * U, 4 * U, kCellRed},
      {"BKAMOUNT", -5 * U, 5 * U, kCellRed},     {"QMAMOUNT", 5 * U, -5 * U, kCellRed},
      {"QMAMOUNT", 5 * U, 5 * U, kCellBlack},    {"fldVariance", 4 * U, 5 * U, kCellRed},
      {"fldVariance", -4 * U, 0, kCellBlack},    {"fldVariance", 6 * U, 5 * U, kCellBlack},
      {"COMMENTS", -1 * U, -1 * U, kCellBlack},
  };
  for (const GroupCase& c : groups) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.bank) + " " + std::to_string(c.book));
    const CellStyle s = GroupCellStyle(c.field, c.bank, c.book);
    EXPECT_EQ(s.fore, c.fore);
    EXPECT_EQ(s.bold, std::string(c.field) == "fldStatus");
    EXPECT_EQ(s.back, kCellWhite);
  }

  struct TransactionCase {
    const char* field;
    const char* reconciled;
    std::int64_t bank_amount;
    bool given;
    std::optional<std::int32_t> fore;
  };
  // BANKAMOUNT follows the sign of the amount and ignores the status, while STATUS does the
  // reverse. Status "4" is a given style without a colour; REFERENCE gets no style at all, which
  // `given` keeps apart.
  const TransactionCase transactions[] = {
      {"BANKAMOUNT", "2", -1, true, kCellRed},     {"BANKAMOUNT", "2", 0, true, kCellBlack},
      {"STATUS", "0", -1, true, kCellBlack},       {"STATUS", "1", 1, true, kCellBlack},
      {"STATUS", "2", 1, true, kCellRed},          {"STATUS", "3", 1, true, kCellBlue},
      {"STATUS", "4", 1, true, std::nullopt},      {"REFERENCE", "2", -1, false, std::nullopt},
  };
  for (const TransactionCase& c : transactions) {
    SCOPED_TRACE(std::string(c.field) + " " + c.reconciled);
    const CellStyle s = TransactionCellStyle(c.field, c.reconciled, c.bank_amount);
    EXPECT_EQ(s.given, c.given);
    EXPECT_EQ(s.fore, c.fore);
    EXPECT_EQ(s.bold, std::string(c.field) == "STATUS");
  }
  const std::pair<const char*, const char*> letters[] = {
      {"0", ""}, {"1", "X"}, {"2", "E"}, {"3", "R"}, {"4", ""}};
  for (const auto& [reconciled, shown] : letters)
    EXPECT_EQ(ReconciledStatusText(reconciled), shown) << reconciled;
}

TEST(HandMatching, TextsAndKeys) {
  // Blanks and leading zeros go, but the trailing zeros of "100" stay. A zero number shows as
  // empty, just like a missing one.
  const std::pair<const char*, const char*> numbers[] = {
      {"000123", "123"}, {"0", ""}, {"", ""}, {"  45 ", "45"}, {"100", "100"}};
  for (const auto& [stored, shown] : numbers) EXPECT_EQ(StatementNumberText(stored), shown) << stored;

  const std::string key = LineRuleKey("GENERIC", "FEES", "FEE", "30");
  // The key has fixed columns of 12, 12, 30, 1 and 10 characters, 65 in all. The length is
  // asserted first because substr throws when its start lies past the end.
  ASSERT_EQ(key.size(), 65u);
  EXPECT_EQ(key.substr(0, 12), "GENERIC     ");
  EXPECT_EQ(key.substr(12, 12), "FEES        ");
  EXPECT_EQ(key.substr(24, 30), "FEE" + std::string(27, ' '));
  EXPECT_EQ(key.substr(54, 1), " ");
  EXPECT_EQ(key.substr(55, 10), "30        ");
  // Too long parts keep their room.
  EXPECT_EQ(LineRuleKey("ABCDEFGHIJKLMNO", "", "", "").substr(0, 13), "ABCDEFGHIJKL ");
  // The text is trimmed on both sides before it is padded: 3 characters and 62 blanks make 65.
  EXPECT_EQ(CodeKey65(" DS1 "), "DS1" + std::string(62, ' '));
  EXPECT_EQ(OtherGroupText(7, 5),
            "You are currently in Multiple Match ID 7 and therefore cannot edit Multiple Match "
            "ID 5.");
}

}  // namespace
}  // namespace screens::matching
