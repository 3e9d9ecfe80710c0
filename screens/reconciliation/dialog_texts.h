// The adjustment and reversal dialogs' texts built without a view: the
// adjustment list's status letters, the reversal question by the kind of
// transaction loaded, the reversal's report and the batch generation
// refusals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens::reconciliation {

// A message of the module library with its arguments; number 0 stands for
// `literal`, a text no library holds.
struct DialogMessage {
  std::int32_t number = 0;
  std::array<std::string, 3> args;
  std::string literal;
  bool operator==(const DialogMessage&) const = default;
};

// The adjustment list's status letter for a row's STATUS: "" 0, "X" 1,
// "E" 2, "R" 3, "" 4 and anything else.
std::string AdjustmentStatusText(int status);

// One row of the adjustment list as its cells read it (QM0059's fields as
// text), and what the list's cells need besides.
struct AdjustmentRow {
  std::string amount, cash_book, adjustment;  // AMOUNT, QMAMOUNT, TOTIMP
  int status = 0, values = 0;                 // STATUS, VALUES
};
struct AdjustmentCells {
  bool reverse_amounts = false;  // chkAutoAmount ticked
  std::string bank_amount;       // the screen's current transaction's BANKAMOUNT
  int decimals = 2;              // of the transaction's currency
  std::string yes = "Yes", no = "No";
};
// The text a cell of the adjustment list shows; nothing where the cell
// keeps its own text. With Reverse Amount ticked an adjustment amount of
// zero shows the negated cash book amount; the variance of a row without a
// cash book amount is the transaction's bank amount.
std::optional<std::string> AdjustmentCellText(std::string_view field, const AdjustmentRow& row,
                                              const AdjustmentCells& cells);
// The adjustment amount a row takes with Reverse Amount ticked: the negated
// cash book amount when it has none, else nothing.
std::optional<std::string> ReversedAmount(const AdjustmentRow& row);

// What the reversal view loaded for one entry (QM0054's fields as text).
struct LoadedReversal {
  bool batch = false;             // SWDEPBTCH: a deposit or a batch of entries
  bool single_reference = false;  // SWSRBTCH: a single-reference batch
  int source = 0;                 // SWBTCHSRCE: 0 cash book, 1 vendor cheque, else a receipt
  int entries = 0;                // NOENTRIES
  std::string reference, misc_name;
  std::string selected_reference, selected_receipt, selected_cheque, selected_payer;
};
// The question asked before one entry is reversed. A customer receipt
// that is not a batch names its receipt (SLCTDRCPT) and its customer's
// cheque (SLCTDCUSTC).
DialogMessage ReversalPrompt(const LoadedReversal& loaded);

// The report of a reversal that reversed `entries` entries.
DialogMessage ReversalReport(int entries);

// The refusal of a batch generation while another holds its marker: 21353
// (statement matching, 9005), 21355 (reversal, 9006), 21354 (adjustment,
// 9007); 0 for any other status.
std::int32_t GenerationBusyMessage(std::int32_t status);

}  // namespace screens::reconciliation
