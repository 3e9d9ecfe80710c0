// The transaction rules' view-free decisions: the wildcard comparisons, the
// rule search of one transaction code, category names, the next entry
// number and the draw of a rule's uniquifier.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/transaction_rules.h"
#include "host/core/text.h"

namespace {

using namespace qm::matching::engine;
using host::core::Decimal;

// Puts tables of cases to the rule engine's functions, with no company or view behind them. The
// wildcard and comparison-text tests cover the text matching, and the search test then offers
// whole rule lists to a RuleSearch in order, reading back which rule was taken and which is
// applied. The remaining tests cover category names, the step to the next number and the drawing
// of unused uniquifiers. No state passes from one test to another.
struct WildcardCase {
  const char* pattern;
  const char* text;
  bool equals, contains;
};

// Each pair goes to both functions because their answers can differ: "A?B" is contained in "AB"
// without equalling it, and the empty pattern equals an empty text without being contained in it.
TEST(RuleWildcards, EqualsAndContains) {
  const WildcardCase cases[] = {
      {"ABC", "ABC", true, true},
      {"A?C", "ABC", true, true},
      {"A?B", "AB", false, true},     // "?" stands for no character before its follower
      {"ABC", "ABBC", false, true},   // one-step fall-back after the mismatch
      {"ABC", "XXABCXX", false, true},
      {"ABC", "ABX", false, false},
      {"", "ABC", false, false},      // an empty pattern is never contained
      {"", "", true, false},
      {"ABCD", "ABC", false, false},  // longer than the text
      {"AB?", "ABC", true, true},     // "?" last
      {"AB?", "XABC", false, true},
      {"AB?", "AB", false, false},
      {"?BC", "ABC", true, true},
      {"?", "", false, false},
      {"?", "Z", true, true},
      {"B", "ABC", false, true},
      {"Q", "ABC", false, false},
      {"AAB", "AAAB", false, true},
      {"ABA", "ABBBA", false, true},     // each repeat of a matched character is forgiven
      {"ABC", "ABXC", false, false},     // an unmatched character is not
      {"abc", "ABC", false, false},      // callers upper-case both sides
      {"\"A\\", "X\"A\\Y", false, true},  // quotes and backslashes are plain characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(WildcardEquals(c.pattern, c.text), c.equals);
    EXPECT_EQ(WildcardContains(c.pattern, c.text), c.contains);
  }
}

// Trailing blanks go but leading ones stay, so a text that starts with blanks remains different
// from one that does not.
TEST(RuleWildcards, ComparisonTextIsTrimmedWindows1252UpperCase) {
  EXPECT_EQ(ComparisonText("bank fee \xe9t\xe9   "), "BANK FEE \xc9T\xc9");
  EXPECT_EQ(ComparisonText("  lead"), "  LEAD");
  // Most accented letters have their capital 0x20 lower, as 0xE9 has 0xC9. For 0xFF that step
  // would give 0xDF, another small letter, so its capital 0x9F has to be a case of its own.
  EXPECT_EQ(ComparisonText("\xdf\xff"), "\xdf\x9f");  // no single-byte capital of 0xDF
}

// The value is in hundredths: Amount(5000) is 50.00.
Decimal Amount(std::int64_t cents) { return Decimal(cents, 2); }

struct RuleRow {
  const char* comparison;
  std::int16_t method;
  // With the equal and contains methods, zero accepts a line of any amount: "INTEREST" with 0
  // takes a line of 0.01, while a "SALARY" rule of 5000 takes only a line of 50.00.
  std::int64_t amount_cents;
};
// Taken and chosen differ when no rule matches fully but a fallback was seen: taken is then -1 and
// chosen is the fallback's index. Once a rule is taken, both give that rule.
struct SearchCase {
  const char* name;
  const char* reference;
  std::int64_t amount_cents;
  std::vector<RuleRow> rules;  // in key order 0
  int taken;                   // index of the rule taken, -1 for none
  int chosen;                  // index of the rule applied, -1 for none (the "OTHER" rule)
};

// In the first case the line is SALARY for 100.00. Rule 0 has the text but asks for 50.00, so it
// is only a fallback; rule 1 always applies, also as a fallback, and replaces it, giving chosen 1
// and taken -1. The second case swaps the two rules, and again the later one wins.
TEST(RuleSearch, PicksTheRuleOfALine) {
  const SearchCase cases[] = {
      {"equal with another amount is the fallback, the last fallback wins",
       "SALARY", 10000, {{"SALARY", kEqual, 5000}, {"", kAlways, 0}}, -1, 1},
      {"an always rule before an equal one of another amount: the equal one wins",
       "SALARY", 10000, {{"", kAlways, 0}, {"SALARY", kEqual, 5000}}, -1, 1},
      {"equal with the amount is taken", "SALARY", 5000, {{"SALARY", kEqual, 5000}}, 0, 0},
      {"equal compares case", "Salary", 5000, {{"SALARY", kEqual, 0}}, -1, -1},
      {"equal compares the stored 60 characters, trailing blanks aside",
       "SALARY   ", 1, {{"SALARY", kEqual, 0}}, 0, 0},
      {"wildcard equal: a word, a blank and three characters, any case",
       "fee abc   ", 1, {{"FEE ???", kWildcardEqual, 0}}, 0, 0},
      {"wildcard equal: not four characters after the blank",
       "FEE ABCD", 1, {{"FEE ???", kWildcardEqual, 0}}, -1, -1},
      {"wildcard equal ignores the amount",
       "FEE ABC", 1, {{"FEE ???", kWildcardEqual, 999}}, 0, 0},
      {"wildcard contains a word anywhere", "MONTHLY FEE MAY", 1,
       {{"fee", kWildcardContains, 0}}, 0, 0},
      {"wildcard contains with an empty text takes nothing", "ANYTHING", 1,
       {{"", kWildcardContains, 0}}, -1, -1},
      {"wildcard contains holds the amount", "MONTHLY FEE", 1,
       {{"FEE", kWildcardContains, 2}}, -1, -1},
      {"contains with an empty text takes every line of the amount", "ANYTHING", 700,
       {{"", kContains, 700}}, 0, 0},
      {"contains with an empty text and another amount", "ANYTHING", 700,
       {{"", kContains, 800}}, -1, -1},
      {"contains ignores case", "interest paid", 1, {{"INTEREST", kContains, 0}}, 0, 0},
      {"the first taken ends the search", "INTEREST", 1,
       {{"INT", kContains, 0}, {"INTEREST", kEqual, 0}}, 0, 0},
      {"an unknown method is passed over", "X", 1, {{"", 7, 0}, {"", -1, 0}}, -1, -1},
      {"quotes and backslashes match only themselves", "PAY 'A\\B\"", 1,
       {{"'A\\C\"", kContains, 0}, {"'A\\B\"", kContains, 0}}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new search for each case, since it remembers the rules offered so far.
    RuleSearch search(LineTerms{c.reference, Amount(c.amount_cents)});
    // The loop offers the remaining rules even after one is taken, so the search itself must
    // ignore them. In the INTEREST case rule 1 matches as well, yet rule 0 must stay.
    for (std::size_t i = 0; i < c.rules.size(); ++i)
      search.Offer(RuleTerms{c.rules[i].comparison, c.rules[i].method,
                             Amount(c.rules[i].amount_cents)},
                   static_cast<std::int64_t>(i));
    // Indexes start at 0, so -1 can stand for no rule.
    EXPECT_EQ(search.taken().value_or(-1), c.taken);
    EXPECT_EQ(search.chosen().value_or(-1), c.chosen);
  }
}

TEST(RuleCategories, NamesByNumber) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "CHEQUES"}, {5, "BANKCHARGES"}, {7, "ADJUSTMENTS"}, {8, "UNKNOWN"},
      {9, "UNKNOWN"}, {99, "UNKNOWN"}, {-1, "UNKNOWN"}, {12, "UNKNOWN"}};
  for (const auto& [number, name] : cases)
    EXPECT_EQ(CodeCategoryName(number), host::core::Fixed(name, 12)) << number;
  // The last category carries the "OTHER" name, so adding a category after it breaks this check.
  EXPECT_EQ(CategoryName(kCategoryCount - 1), host::core::Fixed(kOtherCategory, 12));
}

// The result has eight digits whatever the width given: "1" becomes "00000002". There is no result
// past 99999999, where a ninth digit would be needed, nor for an empty text, a letter or a sign. A
// nullptr in the table marks these cases.
TEST(RuleNumbering, AdvancedNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"00000001", "00000002"}, {"00000999", "00001000"}, {"1", "00000002"},
      {"00000009  ", "00000010"}, {"99999998", "99999999"}, {"99999999", nullptr},
      {"", nullptr}, {"12A", nullptr}, {"-1", nullptr}};
  for (const auto& [next, advanced] : cases) {
    SCOPED_TRACE(next);
    const auto got = AdvancedNumber(next);
    if (advanced == nullptr)
      EXPECT_FALSE(got);
    else
      EXPECT_EQ(got.value_or("none"), advanced);
  }
}

// The callback tells Draw which numbers are in use. It looks into the growing set, so each of the
// 2000 draws must avoid all earlier ones and the insert must succeed.
TEST(RuleUniquifiers, DrawnWithinRangeAndAgainWhileTaken) {
  UniquifierSource source(42);
  std::set<std::int32_t> taken;
  std::int32_t last = 0;
  for (int k = 0; k < 2000; ++k) {
    const auto n = source.Draw([&](std::int32_t v) { return taken.count(v) != 0; });
    ASSERT_TRUE(n);
    EXPECT_GE(*n, 1);
    EXPECT_LE(*n, kHighestUniquifier);
    EXPECT_NE(*n, last);
    EXPECT_TRUE(taken.insert(*n).second);
    last = *n;
  }
  // With every number reported as taken, Draw must come back empty instead of drawing forever.
  UniquifierSource full(7);
  EXPECT_FALSE(full.Draw([](std::int32_t) { return true; }));
  // Only one number free: found, however many draws it takes.
  UniquifierSource one(9);
  // The default 0 lies below the lowest number, 1, so an empty result cannot pass for a drawn one.
  EXPECT_EQ(one.Draw([](std::int32_t v) { return v != 1234; }).value_or(0), 1234);
}

}  // namespace
