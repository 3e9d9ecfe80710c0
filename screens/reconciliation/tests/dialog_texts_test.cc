// The adjustment and reversal dialogs' texts as tables: the adjustment
// list's cells, the reversal question by the kind of entry loaded, the
// reversal's report and the generation refusals.
#include "screens/reconciliation/dialog_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace screens::reconciliation {
namespace {

TEST(AdjustmentCells, EachColumnShowsItsText) {
  struct Case {
    const char* what;
    const char* field;
    // The row's values go by position: reconciled amount, cash book amount, adjustment amount,
    // then status and number of optional values. Swapping the first two would flip the variance's
    // sign.
    AdjustmentRow row;
    bool reverse_amounts;
    // No value means the function leaves the column alone, as for COMMENTS. An empty string is an
    // answer too: status 4 blanks its cell.
    std::optional<std::string> shown;
  };
  // The variance is the first amount less the second: -70 - (-75.25) = 5.25. With a zero second
  // amount, {"4", "0", "0"} gives not 4.00 but the bank amount set in the loop below.
  const Case cases[] = {
      {"amount in the bank's decimals", "QMAMOUNT", {"0", "-75.2500", "0"}, false, "-75.25"},
      {"reconciled amount", "AMOUNT", {"-70", "-75.25", "0"}, false, "-70.00"},
      {"the negated cash book amount when none", "TOTIMP", {"0", "-75.25", "0"}, true, "75.25"},
      {"an adjustment amount typed stays", "TOTIMP", {"0", "-75.25", "3.5"}, true, "3.50"},
      {"unticked, zero shows zero", "TOTIMP", {"0", "-75.25", "0"}, false, "0.00"},
      {"variance", "fldVariance", {"-70", "-75.25", "0"}, false, "5.25"},
      {"equal amounts: variance zero", "fldVariance", {"12.5", "12.50", "0"}, false, "0.00"},
      {"no cash book amount: the bank amount", "fldVariance", {"4", "0", "0"}, false, "-9.99"},
      {"status 1", "SHOWSTATUS", {"0", "0", "0", 1}, false, "X"},
      {"status 2", "SHOWSTATUS", {"0", "0", "0", 2}, false, "E"},
      {"status 3", "SHOWSTATUS", {"0", "0", "0", 3}, false, "R"},
      {"status 4", "SHOWSTATUS", {"0", "0", "0", 4}, false, ""},
      {"status 0", "SHOWSTATUS", {"0", "0", "0", 0}, false, ""},
      {"three optional values", "PROCESSCMD", {"0", "0", "0", 0, 3}, false, "Yes"},
      {"no optional values", "PROCESSCMD", {"0", "0", "0", 0, 0}, false, "No"},
      {"other columns keep their text", "COMMENTS", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    AdjustmentCells cells;
    cells.reverse_amounts = c.reverse_amounts;
    // No row holds this amount, so a cell showing it can only have taken it from here.
    cells.bank_amount = "-9.99";
    EXPECT_EQ(AdjustmentCellText(c.field, c.row, cells), c.shown) << c.what;
  }
  // The amount kept in a row: only one without an adjustment amount.
  EXPECT_EQ(ReversedAmount({"0", "-8", "0"}).value_or("-"), "8.000000");
  // An adjustment amount already in the row gives no value, so a caller has nothing to overwrite
  // it with. The -8 above comes back negated with six decimals, not the two a cell shows.
  EXPECT_FALSE(ReversedAmount({"0", "-8", "-8"}).has_value());
}

TEST(ReversalTexts, TheQuestionFollowsTheKindOfEntry) {
  struct Case {
    const char* what;
    LoadedReversal loaded;
    DialogMessage asked;
  };
  // The reference is padded in front and the name behind, so the expected texts also prove that
  // both are trimmed.
  auto entry = [](bool batch, bool single, int source, int entries) {
    LoadedReversal l;
    l.batch = batch, l.single_reference = single, l.source = source, l.entries = entries;
    l.reference = "       DEP01";
    l.misc_name = "Acme Supplies ";
    return l;
  };
  auto with = [](LoadedReversal l, const char* reference, const char* receipt, const char* cheque,
                 const char* payer) {
    l.selected_reference = reference, l.selected_receipt = receipt;
    l.selected_cheque = cheque, l.selected_payer = payer;
    return l;
  };
  // Outside a batch the source picks the question. In a batch, one entry asks by its cheque or
  // receipt, and several ask by their count. A blank counts as missing: the selected reference "
  // " falls back to the loaded DEP01, and the payer " " leaves the receipt alone in 22372.
  const Case cases[] = {
      {"plain entry", entry(false, false, 0, 0), {22350, {"DEP01"}}},
      {"vendor cheque", entry(false, false, 1, 0), {22351, {"DEP01", "Acme Supplies"}}},
      {"customer receipt", with(entry(false, false, 2, 0), "", " RC7", " 1001 ", "Bell Ltd "),
       {22352, {"RC7", "1001", "Bell Ltd"}}},
      {"deposit of one receipt with the customer's cheque",
       with(entry(true, false, 0, 1), " DEP01", "RC7", " 1001", "Bell Ltd"),
       {22355, {"1001", "Bell Ltd", "DEP01"}}},
      {"deposit of one receipt without a cheque", with(entry(true, false, 0, 1), "DEP01 ", " RC7", "", "Bell"),
       {22354, {"RC7", "DEP01"}}},
      {"several from a deposit, selected reference blank", with(entry(true, false, 0, 3), "  ", "", "", ""),
       {22353, {"3", "DEP01"}}},
      {"several from a deposit", with(entry(true, false, 0, 2), "DEP02", "", "", ""),
       {22353, {"2", "DEP02"}}},
      {"single reference, a customer cheque", with(entry(true, true, 0, 1), "SR1", "RC7", "1001", "Bell"),
       {22370, {"1001", "Bell"}}},
      {"single reference, a vendor", with(entry(true, true, 0, 1), "SR1", " 554", "", "Acme"),
       {22371, {"554", "Acme"}}},
      {"single reference, a receipt alone", with(entry(true, true, 0, 1), "SR1", " 554 ", "", " "),
       {22372, {"554"}}},
      {"several of a single reference", with(entry(true, true, 0, 4), " SR1", "", "", ""),
       {22373, {"4", "SR1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReversalPrompt(c.loaded), c.asked) << c.what;
}

TEST(ReversalTexts, ReportsAndRefusals) {
  EXPECT_EQ(ReversalReport(1), (DialogMessage{22389, {}}));
  // Message number 0 carries its own text in the third member, while the other reports have a
  // number and, for 5, the count as an argument.
  EXPECT_EQ(ReversalReport(0), (DialogMessage{0, {}, "Successfuly reversed entry."}));
  EXPECT_EQ(ReversalReport(5), (DialogMessage{22368, {"5"}}));
  // The messages don't run in step with the statuses: 9006 gives 21355 and 9007 gives 21354, so an
  // offset from 9005 would swap them. A result of 0 means no refusal.
  const std::pair<int, int> refusals[] = {{9005, 21353}, {9006, 21355}, {9007, 21354}, {1000, 0}, {0, 0}};
  for (auto [status, message] : refusals) EXPECT_EQ(GenerationBusyMessage(status), message) << status;
}

}  // namespace
}  // namespace screens::reconciliation
