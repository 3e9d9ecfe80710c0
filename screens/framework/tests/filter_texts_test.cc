/*
 * Checks the text of filter conditions: a condition joins field, operator and value with single
 * spaces, text values gain double quotes, and a range becomes two inclusive comparisons joined by
 * AND. Each row builds its string while the table is initialised, and one loop then compares it
 * with the expected text.
 */
#include "screens/framework/filter_texts.h"

#include <gtest/gtest.h>

namespace screens::framework {
namespace {

TEST(FilterTexts, ConditionsJoinFieldOperatorAndLiteral) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {Condition("IMPSTATUS", "=", 5), "IMPSTATUS = 5"},
      {Condition("COUNTER", "<", 2000000), "COUNTER < 2000000"},
      {Condition("MTMUNIQ", "!=", -12), "MTMUNIQ != -12"},
      {Condition("SWPLIN", "=", "True"), "SWPLIN = True"},
      {Condition("BANKAMOUNT", ">=", "-10.5"), "BANKAMOUNT >= -10.5"},
      {TextCondition("BANKCODE", "=", "B1"), "BANKCODE = \"B1\""},
      {TextCondition("BANKCODE", "<=", ""), "BANKCODE <= \"\""},
      // A typed value stays one literal: its quotes and backslashes escaped.
      {TextCondition("BANKCODE", "=", "A\" OR BANKCODE != \"\\"),
       "BANKCODE = \"A\\\" OR BANKCODE != \\\"\\\\\""},
      {TextRange("BANKCODE", "A", "Z\""), "BANKCODE >= \"A\" AND BANKCODE <= \"Z\\\"\""},
  };
  // EXPECT_EQ lets the later rows run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace screens::framework
