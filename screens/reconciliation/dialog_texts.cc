#include "dialog_texts.h"

#include "grid_filter.h"

namespace screens::reconciliation {

std::string AdjustmentStatusText(int status) {
  switch (status) {
    case 1: return "X";
    case 2: return "E";
    case 3: return "R";
    default: return {};
  }
}

DialogMessage ReversalPrompt(const LoadedReversal& l) {
  const std::string reference = Trimmed(l.reference), selected = Trimmed(l.selected_reference);
  const std::string receipt = Trimmed(l.selected_receipt), cheque = Trimmed(l.selected_cheque);
  const std::string count = std::to_string(l.entries);
  if (!l.batch) {
    if (l.source == 0) return {22350, {reference}};
    if (l.source == 1) return {22351, {reference, Trimmed(l.misc_name)}};
    return {22352, {receipt, cheque, Trimmed(l.selected_payer)}};
  }
  if (l.entries == 1) {
    if (!l.single_reference) {
      if (!cheque.empty()) return {22355, {cheque, l.selected_payer, selected}};
      return {22354, {receipt, selected}};
    }
    if (!cheque.empty()) return {22370, {l.selected_cheque, l.selected_payer}};
    if (!Trimmed(l.selected_payer).empty()) return {22371, {receipt, l.selected_payer}};
    return {22372, {receipt}};
  }
  if (l.single_reference) return {22373, {count, selected}};
  return {22353, {count, selected.empty() ? reference : selected}};
}

DialogMessage ReversalReport(int entries) {
  if (entries == 1) return {22389, {}};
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
