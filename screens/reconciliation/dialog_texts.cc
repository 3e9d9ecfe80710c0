/*
 * Works out the adjustment list's cell texts and the reversal dialogs' messages from values the
 * caller has already read. Cell texts are chosen by field name in AdjustmentCellText, which draws
 * on the status and reversal helpers; the message functions return a number with arguments for the
 * caller to look up. Nothing here keeps state, so the calls need no order.
 */
#include "dialog_texts.h"

#include "QMADJ/layout.h"
#include "screens/framework/field_names.h"
#include "grid_filter.h"

namespace screens::reconciliation {

namespace QMADJ = qm::batch::QMADJ;

std::string AdjustmentStatusText(int status) {
  switch (status) {
    case 1: return "X";
    case 2: return "E";
    case 3: return "R";
    default: return {};
  }
}

namespace {
// Compares formatted amounts, so that "0" and "0.000" count alike.
bool IsZero(std::string_view amount) { return AmountText(amount, 6) == AmountText("0", 6); }
}  // namespace

std::optional<std::string> ReversedAmount(const AdjustmentRow& row) {
  // An adjustment already entered is never replaced.
  if (!IsZero(row.adjustment)) return std::nullopt;
  return DifferenceText("0", row.cash_book, 6);
}

std::optional<std::string> AdjustmentCellText(std::string_view field, const AdjustmentRow& row,
                                              const AdjustmentCells& cells) {
  if (field == QM_FIELD(QMADJ, QMAMOUNT)) return AmountText(row.cash_book, cells.decimals);
  if (field == QM_FIELD(QMADJ, AMOUNT)) return AmountText(row.amount, cells.decimals);
  if (field == QM_FIELD(QMADJ, TOTIMP)) {
    // Without a reversed amount the row's own adjustment shows.
    const auto reversed = cells.reverse_amounts ? ReversedAmount(row) : std::nullopt;
    return AmountText(reversed.value_or(row.adjustment), cells.decimals);
  }
  // With an amount of 100 and a cash book amount of 80 the variance is 20.
  if (field == "fldVariance") {
    return IsZero(row.cash_book) ? AmountText(cells.bank_amount, cells.decimals)
                                 : DifferenceText(row.amount, row.cash_book, cells.decimals);
  }
  if (field == QM_FIELD(QMADJ, SHOWSTATUS)) return AdjustmentStatusText(row.status);
  if (field == QM_FIELD(QMADJ, PROCESSCMD)) return row.values > 0 ? cells.yes : cells.no;
  return std::nullopt;
}

DialogMessage ReversalPrompt(const LoadedReversal& l) {
  const std::string reference = host::core::TrimmedBlanksBothEnds(l.reference),
                    selected = host::core::TrimmedBlanksBothEnds(l.selected_reference);
  const std::string receipt = host::core::TrimmedBlanksBothEnds(l.selected_receipt),
                    cheque = host::core::TrimmedBlanksBothEnds(l.selected_cheque);
  const std::string count = std::to_string(l.entries);
  // Outside a batch the source alone picks the question.
  if (!l.batch) {
    if (l.source == 0) return {22350, {reference}};
    if (l.source == 1) return {22351, {reference, host::core::TrimmedBlanksBothEnds(l.misc_name)}};
    return {22352, {receipt, cheque, host::core::TrimmedBlanksBothEnds(l.selected_payer)}};
  }
  if (l.entries == 1) {
    if (!l.single_reference) {
      // The cheque is tested before the payer and the receipt, so it wins when several are filled.
      if (!cheque.empty()) return {22355, {cheque, l.selected_payer, selected}};
      return {22354, {receipt, selected}};
    }
    if (!cheque.empty()) return {22370, {l.selected_cheque, l.selected_payer}};
    if (!host::core::TrimmedBlanksBothEnds(l.selected_payer).empty())
      return {22371, {receipt, l.selected_payer}};
    return {22372, {receipt}};
  }
  if (l.single_reference) return {22373, {count, selected}};
  // Also reached by a batch with no entries, whose count reads "0".
  return {22353, {count, selected.empty() ? reference : selected}};
}

DialogMessage ReversalReport(int entries) {
  if (entries == 1) return {22389, {}};
  // Number 0 makes the literal the message.
  if (entries == 0) return {0, {}, "Successfuly reversed entry."};
  return {22368, {std::to_string(entries)}};
}

std::int32_t GenerationBusyMessage(std::int32_t status) {
  switch (status) {
    case 9005: return 21353;
    case 9006: return 21355;
    case 9007: return 21354;
    default: return 0;
  }
}

}  // namespace screens::reconciliation
