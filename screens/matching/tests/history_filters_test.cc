// What the Pairline history screen decides without a view, as tables: its
// object keys (malformed ones read as far as they go), the lines' filters
// and orders by option and sort, the transactions' filters on QM0018 and
// QM0023, its cells and the keys of the screens it opens.
#include <gtest/gtest.h>

#include <string>

#include "screens/matching/hand_matching.h"
#include "screens/matching/history_filters.h"

namespace screens::matching {
namespace {

using Kind = HistoryScreenKey::Kind;

// Checks how the history screen turns its object key into a bank and a sequence or transaction,
// and how it builds the filters and orders for lines and their transactions. The transaction
// filter is first built for open transactions and then rewritten, as text, for the cleared ones,
// so its exact wording matters to the second step. The remaining checks cover cell texts and the
// keys handed to other screens. All of it works on plain values, and no test depends on another.
TEST(HistoryFilters, ObjectKeysReadAsFarAsTheyGo) {
  struct Case {
    const char* key;
    Kind kind;
    const char* bank;
    std::int32_t uniquifier;
    std::int16_t sequence;
  };
  // Without "P_" the key falls back to the default bank, and "P_QMBANKDT" leads to a transaction.
  // Other "P_" keys are read by position: ten characters skipped, eight for the sequence, then at
  // most twelve for the bank. Digits count up to the first other character, so "12AB5678" gives
  // 12. Oversized numbers come back as 999999999 and 9999, which fit their 32 and 16 bit fields.
  const Case cases[] = {
      {"", Kind::kDefaultBank, "", 0, 0},
      {"QMPLIN_TDBANK", Kind::kDefaultBank, "", 0, 0},
      {"P_QMBANKDT_B1_=42", Kind::kTransaction, "B1", 42, 0},
      {"P_QMBANKDT_TDBANK_4", Kind::kTransaction, "TDBANK", 4, 0},
      {"P_QMBANKDT_TDBANK_4x7", Kind::kTransaction, "TDBANK", 4, 0},
      {"P_QMBANKDT_TDBANK", Kind::kTransaction, "TDBANK", 0, 0},
      {"P_QMBANKDT", Kind::kTransaction, "", 0, 0},
      {"P_QMBANKDT_TDBANK_99999999999", Kind::kTransaction, "TDBANK", 999999999, 0},
      {"P_QMRECHD_00000002TDBANK", Kind::kSequence, "TDBANK", 0, 2},
      {"P_xxxxxxxx00000002TDBANK", Kind::kSequence, "TDBANK", 0, 2},
      {"P_xxxxxxxx       3USBANK", Kind::kSequence, "USBANK", 0, 3},
      {"P_xxxxxxxxABCDEFGHTDBANK", Kind::kSequence, "TDBANK", 0, 0},
      {"P_xxxxxxxx12AB5678TDBANK", Kind::kSequence, "TDBANK", 0, 12},
      {"P_xxxxxxxx99999999TDBANK", Kind::kSequence, "TDBANK", 0, 9999},
      {"P_xxxxxxxx0000000ABANKCODETOOLONG", Kind::kSequence, "BANKCODETOOL", 0, 0},
      {"P_xxxxxxxx0004", Kind::kSequence, "", 0, 4},
      {"P_", Kind::kSequence, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const HistoryScreenKey k = ParseHistoryScreenKey(c.key);
    EXPECT_EQ(k.kind, c.kind);
    EXPECT_EQ(k.bank, c.bank);
    EXPECT_EQ(k.uniquifier, c.uniquifier);
    EXPECT_EQ(k.sequence, c.sequence);
  }
}

TEST(HistoryFilters, LinesByOptionGroupAndCategory) {
  struct Case {
    int option;
    std::int32_t group;
    const char* category;
    const char* added;
  };
  // The group counts only with kHistoryMultiple, where a nonzero one replaces IMPSTATUS = 8 by
  // MTMUNIQ = 4. With kHistoryCorrect the same group 4 is ignored, while the category is still
  // added.
  const Case cases[] = {
      {kHistoryAll, 0, "", ""},
      {kHistoryCorrect, 0, "", " AND IMPSTATUS = 0"},
      {kHistoryMatchedAmount, 0, "", " AND IMPSTATUS = 2"},
      {kHistoryMoreThanOne, 0, "", " AND IMPSTATUS = 3"},
      {kHistoryMultiple, 0, "", " AND IMPSTATUS = 8"},
      {kHistoryMultiple, 4, "", " AND MTMUNIQ = 4"},
      {kHistoryManyToOne, 0, "", " AND IMPSTATUS = 6"},
      {kHistoryPostedBatches, 0, "", " AND (SWFORBATCH = 3)"},
      {kHistoryCorrect, 4, "FEES", " AND IMPSTATUS = 0 AND CATEGORY = \"FEES\""},
      // A quote in the category stays inside its literal.
      {kHistoryAll, 0, "Q\"X", " AND CATEGORY = \"Q\\\"X\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(HistoryLinesFilter("TDBANK", 2, c.option, c.group, c.category),
              std::string("BANKCODE = \"TDBANK\" AND SEQUENCENO = 2") + c.added);
  }
}

TEST(HistoryFilters, LineOrdersBySortAndMultiple) {
  // The orders are not simply the sort plus one: sort 5 jumps to order 8. Sorts outside the list,
  // here 8 and -1, use order 1.
  const std::pair<int, std::int16_t> sorts[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5},
                                                {5, 8}, {6, 9}, {7, 10}, {8, 1}, {-1, 1}};
  for (const auto& [sort, order] : sorts) {
    SCOPED_TRACE(sort);
    EXPECT_EQ(HistoryLinesOrder(kHistoryAll, sort), order);
    // The multiple option has an order of its own, whatever sort is chosen.
    EXPECT_EQ(HistoryLinesOrder(kHistoryMultiple, sort), 12);
  }
}

TEST(HistoryFilters, TheDetailsSelectionStaysInTheSequence) {
  // The details filter also bounds COUNTER, which the lines' filter does not. An empty reference
  // or category adds no condition.
  EXPECT_EQ(HistoryDetailsFilter("TDBANK", 1, "", kHistoryMatchedAmount, ""),
            "BANKCODE = \"TDBANK\" AND SEQUENCENO = 1 AND COUNTER < 2000000 AND IMPSTATUS = 2");
  // The reference goes between the sequence and the COUNTER bound, and quotes are escaped in both
  // texts.
  EXPECT_EQ(HistoryDetailsFilter("TDBANK", 1, "L\"1", kHistoryAll, "A\"B"),
            "BANKCODE = \"TDBANK\" AND SEQUENCENO = 1 AND REFERENCE = \"L\\\"1\" AND COUNTER < "
            "2000000 AND CATEGORY = \"A\\\"B\"");
}

TEST(HistoryFilters, TransactionsOfALineOpenAndCleared) {
  struct Case {
    std::int16_t status;
    const char* open;
    std::int16_t open_order;
    const char* history;
    std::int16_t history_order;
  };
  const char* bank = " BANKCODE = \"TDBANK\"";
  // Both sides mostly share their text and differ in the order, such as 14 against 10 or 12
  // against 11. Only status 8 changes its text, losing the SWUSED condition on the history side.
  // The unknown status 9 selects by bank alone with order -1, which the conversion keeps.
  const Case cases[] = {
      {0, " AND ZQUNIQORIG = 501", 14, " AND ZQUNIQORIG = 501", 10},
      {1, " AND ZQUNIQORIG = 501", 14, " AND ZQUNIQORIG = 501", 10},
      {2, " AND ZQUNIQORIG = 501 AND UNIQUIFIER = 7", 14, " AND ZQUNIQORIG = 501 AND UNIQUIFIER = 7", 10},
      {3, " AND (BANKAMOUNT = -40.5) AND ZQUNIQORIG = 501", 12,
       " AND (BANKAMOUNT = -40.5) AND ZQUNIQORIG = 501", 11},
      {4, " AND UNIQUIFIER = 7 AND ZQUNIQORIG = 501", 14, " AND UNIQUIFIER = 7 AND ZQUNIQORIG = 501", 10},
      {5, " AND (SWPLINORIG = False OR ZQUNIQORIG = 501)", 5,
       " AND (SWPLINORIG = False OR ZQUNIQORIG = 501)", 5},
      {6, " AND ZQUNIQORIG = 501", 14, " AND ZQUNIQORIG = 501", 10},
      {7, " AND REFERENCE = \"Q\\\"1\" AND UNIQUIFIER = 7", 0,
       " AND REFERENCE = \"Q\\\"1\" AND UNIQUIFIER = 7", 0},
      {8, " AND (SWUSED = 1 OR SWUSED = 0) AND ZQMTMUNIQ = 4", 13, " AND ZQMTMUNIQ = 4", 12},
      {9, "", -1, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    HistoryLine line;
    line.bank = "TDBANK";
    line.import_status = c.status;
    line.origin = 501;
    line.uniquifier = 7;
    // The trailing zeros are there to be removed: the filter must read -40.5.
    line.amount = "-40.500";
    line.qm_reference = "Q\"1";
    line.group = 4;
    const HistoryTransactionFilter open = HistoryPlinSQL(line);
    EXPECT_EQ(open, (HistoryTransactionFilter{std::string(bank) + c.open, c.open_order}));
    // The conversion receives only the finished open filter, not the line, so both its text and
    // its order must be derived from that.
    EXPECT_EQ(ToHistoryHeaders(open),
              (HistoryTransactionFilter{std::string(bank) + c.history, c.history_order}));
  }
  // The use condition goes in any letter case.
  EXPECT_EQ(ToHistoryHeaders({"X and (swused = 1 or swused = 0) AND Y", 13}).text, "X AND Y");
}

TEST(HistoryFilters, CellsAndKeys) {
  // A first number of zeros empties the whole cell, even though the second one is 1.
  EXPECT_EQ(HistoryBatchCell("000000", "00001"), "");
  EXPECT_EQ(HistoryBatchCell("", ""), "");
  EXPECT_EQ(HistoryBatchCell("000007", "00002"), "000007 - 00002");
  // Two zero totals show nothing, although they are equal; "X" needs equal totals that are not
  // zero.
  EXPECT_EQ(GroupStatusText(0, 0), "");
  EXPECT_EQ(GroupStatusText(1500000, 1500000), "X");
  EXPECT_EQ(GroupStatusText(1500000, 1400000), "E");
  // Used: "Yes" for an unused transaction and the line's own.
  EXPECT_TRUE(HistoryTransactionOfLine(0, 9, 501));
  EXPECT_TRUE(HistoryTransactionOfLine(1, 501, 501));
  EXPECT_FALSE(HistoryTransactionOfLine(1, 9, 501));
  // Status 1 takes the first amount, 100, and status 2 the second, 60. The other statuses count as
  // 0.
  const std::pair<std::int32_t, std::int64_t> reconciled[] = {{0, 0}, {1, 100}, {2, 60}, {3, 0}, {4, 0}};
  for (const auto& [status, amount] : reconciled) EXPECT_EQ(HistoryReconciledAmount(status, 100, 60), amount);
  EXPECT_EQ(HistoryPrintKey("TDBANK", "GENERIC", 2), "P_QMRECHD_TDBANK_GENERIC_2");
  // The last argument only changes the ending, HS or QM.
  EXPECT_EQ(HistoryTransactionKey("TDBANK", "T1", "1", true), "P_QMRECH_TDBANK_T1_1_HS");
  EXPECT_EQ(HistoryTransactionKey("TDBANK", "T1", "1", false), "P_QMRECH_TDBANK_T1_1_QM");
  const std::string rules = HistoryRulesKey("GENERIC", "OTHER", "CHQ", "12");
  // The first 65 characters have the same columns as LineRuleKey, and the five of " HIST" bring
  // the key to 70. The length is asserted before the columns are cut out.
  ASSERT_EQ(rules.size(), 70u);
  EXPECT_EQ(rules.substr(0, 12), "GENERIC     ");
  EXPECT_EQ(rules.substr(12, 12), "OTHER       ");
  EXPECT_EQ(rules.substr(24, 3), "CHQ");
  EXPECT_EQ(rules.substr(55, 10), "12        ");
  EXPECT_EQ(rules.substr(65, 5), " HIST");
  EXPECT_FALSE(HistoryEntryNamed("000000", "00000"));
  EXPECT_FALSE(HistoryEntryNamed("", ""));
  // A letter among the digits disqualifies the entry, so "00A007" is not read as 7.
  EXPECT_FALSE(HistoryEntryNamed("00A007", "00002"));
  EXPECT_TRUE(HistoryEntryNamed("000007", "00002"));
}

}  // namespace
}  // namespace screens::matching
