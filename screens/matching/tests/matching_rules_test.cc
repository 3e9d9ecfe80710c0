// What the statement matching screen decides without a view, as tables:
// its object key, the formats' options, the editor's list positions and
// the texts of a blocked batch run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/matching/matching_rules.h"

namespace screens::matching {
namespace {

// A key must start with P_, in either case; the rest is split at semicolons into bank, template
// and file. Fields the key stops short of stay unset, and parts after the third are dropped, so
// "extra;more" leaves the first three as they are.
TEST(StatementMatchingRules, ObjectKeysFillOnlyTheFieldsTheyName) {
  struct Case {
    const char* key;
    std::optional<StatementKey> expected;
  };
  const Case cases[] = {
      {"P_B1", StatementKey{"B1", "", ""}},
      {"P_B1;T1;/d/s.csv", StatementKey{"B1", "T1", "/d/s.csv"}},
      {"P_;T1", StatementKey{"", "T1", ""}},
      {"p_B1;;/d/s.csv", StatementKey{"B1", "", "/d/s.csv"}},
      {"P_B1;T1;/d/s.csv;extra;more", StatementKey{"B1", "T1", "/d/s.csv"}},
      {"P_", StatementKey{"", "", ""}},
      {"", std::nullopt},
      {"X", std::nullopt},
      {"QMBSUMB1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto got = ParseStatementKey(c.key);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // Both sides were just found to agree, so a key without a value ends its case here, before
    // either optional is dereferenced.
    if (!got.has_value()) continue;
    EXPECT_EQ(got->bank, c.expected->bank);
    EXPECT_EQ(got->rules_template, c.expected->rules_template);
    EXPECT_EQ(got->import_file, c.expected->import_file);
  }
}

TEST(StatementMatchingRules, FormatsShowTheirOwnOptions) {
  struct Case {
    std::int16_t format;
    bool names_bank, reverses;
  };
  // Of these formats 2 and 209 name a bank, 5 and 39 reverse amounts, and none does both.
  const Case cases[] = {{1, false, false},   {2, true, false},    {3, false, false},
                        {5, false, true},    {39, false, true},   {209, true, false},
                        {210, false, false}, {222, false, false}, {301, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatNamesBank(c.format), c.names_bank);
    EXPECT_EQ(FormatReversesAmounts(c.format), c.reverses);
  }
}

// Positions off the sort list, such as -1 and 7, give key 0 like the first entry. The batch type
// has one exception: position 6 gives 1, the others tried give 2. A status is its position less
// one, so the first entry gives -1.
TEST(StatementMatchingRules, EditorListsBecomeCommandFields) {
  const std::pair<int, std::int16_t> keys[] = {{0, 0}, {1, 6}, {2, 2}, {3, 3}, {4, 4},
                                               {5, 7}, {6, 8}, {7, 0}, {-1, 0}};
  for (const auto& [position, key] : keys) EXPECT_EQ(CreateKeyOfSort(position), key) << position;
  for (int position = 0; position <= 8; ++position) {
    EXPECT_EQ(BatchTypeOfSelection(position), position == 6 ? 1 : 2) << position;
    EXPECT_EQ(StatusOfSelection(position), position - 1);
  }
}

TEST(StatementMatchingRules, BlockedRunsAndEmptyBatches) {
  const std::pair<std::int32_t, std::int32_t> blocked[] = {
      {9005, 21353}, {9006, 21355}, {9007, 21354}};
  for (const auto& [status, message] : blocked) {
    EXPECT_TRUE(BatchRunBlocked(status));
    EXPECT_EQ(BlockedRunMessage(status), message);
  }
  for (std::int32_t status : {0, 9004, 9008, 1000}) EXPECT_FALSE(BatchRunBlocked(status));
  // A status that does not block still gets a message, the one of 9005.
  EXPECT_EQ(BlockedRunMessage(0), 21353);
  // Blanks alone, or blanks after the zeros, count as no batch.
  for (const char* batch : {"", "000000", "000000  ", "      "}) EXPECT_TRUE(NoBatchMade(batch));
  for (const char* batch : {"000001", "000010"}) EXPECT_FALSE(NoBatchMade(batch));
}

}  // namespace
}  // namespace screens::matching
