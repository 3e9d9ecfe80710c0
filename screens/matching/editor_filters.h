// What the matching editor decides without a view: the filter and key of
// the statement lines (by option, mode, group and category), the cash book
// candidates of one line (CandidateFilter), the match groups' filter, the
// texts its lists are filled from, its saved size, the balances panel and
// the object keys of the screens it opens. Every text value reaches a
// filter through FilterQuote; amounts are written in plain decimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screens::matching {

// The entries of the options list lOptions.
enum EditorOption : int {
  kOptionAll = 0,
  kOptionCorrect = 1,
  kOptionMatchedError = 2,
  kOptionMatchedAmount = 3,
  kOptionMoreThanOne = 4,
  kOptionPrevReconciled = 5,
  kOptionNoMatch = 6,
  kOptionNotPrevReconciled = 7,
  kOptionManyToOne = 8,
  kOptionBatches = 9,
  kOptionPostedBatches = 10,
};

// The match group the multiple mode stands on (QM0070).
struct MatchGroup {
  std::int32_t uniquifier = 0;
  std::int32_t entries = 0;  // NOENTRIES
  bool balanced = false;     // BKAMOUNT equals QMAMOUNT
  std::int16_t status = 0;
  // Complete: it has entries and its two totals agree.
  bool complete() const { return entries != 0 && balanced; }
};

// What the statement lines are selected by.
struct LineSelection {
  std::string bank;
  int option = kOptionAll;
  bool multiple = false;
  bool group_only = false;  // multiple mode: only the complete group's lines
  MatchGroup group;
  std::string category;  // single mode; empty: every category
};
std::string StatementLineFilter(const LineSelection& selection);
// The key order of QM0042 for an entry of the sort list lSort (0 for any
// entry out of range).
std::int16_t StatementSortKey(int sort);

// The bank's lines that batch generation takes: selected for the next
// batch (SWFORBATCH 1) and unmatched (`unmatched`) or matched in error;
// the category's alone when one is given.
std::string SelectedForBatchFilter(std::string_view bank, std::string_view category, bool unmatched);

// The filter of the match-group grid by option (multiple mode).
std::string MatchGroupFilter(std::string_view bank, int option);

// The statement line whose cash book candidates are selected.
struct CandidateLine {
  std::string bank;
  std::int16_t import_status = 0;  // IMPSTATUS
  bool posted = false;             // SWPOSTTOQM 1
  std::int32_t counter = 0;
  std::int32_t uniquifier = 0;     // the matched transaction's
  std::string amount;              // AMOUNT as the view gives it
  std::string qm_reference;        // QMREF
  std::int32_t group = 0;          // MTMUNIQ
};
// The candidates' filter, the key order it asks for and the cash book sort
// list's entry (-1 for each: left as it is).
struct CandidateFilter {
  std::string text;
  std::int16_t key = -1;
  int sort = -1;
  bool operator==(const CandidateFilter&) const = default;
};
CandidateFilter BuildCandidateFilter(const CandidateLine& line, bool by_amount,
                                     bool only_unreconciled, int statement_option);

// An amount as a view's filter reads it: digits, an optional minus and a
// decimal point, whatever the user's number settings; grouping removed and
// a decimal comma read as the point. "0" when the text holds no number.
std::string PlainAmount(std::string_view text);

// A message text split at "," into at most `cells` cells, the last taking
// the rest; stops before the first empty cell.
std::vector<std::string> ListCells(std::string_view text, std::size_t cells);

// The editor's saved size: height and width in twips from the texts kept
// under "FM_HEIGHT" and "FM_WIDTH"; a value that is no number leaves the
// design size, a height below 5000 becomes 8000, a width below 2500 10000.
inline constexpr double kEditorDesignHeight = 7485, kEditorDesignWidth = 13890;
struct EditorSize {
  double height = kEditorDesignHeight, width = kEditorDesignWidth;
};
EditorSize RestoreEditorSize(std::string_view height, std::string_view width);

// The bank's totals in ten-thousandths, and the seven amounts of the
// balances panel: Amt(0) .. Amt(6).
struct BankTotals {
  std::int64_t book = 0, bank = 0, imported = 0, matched = 0, previous = 0;
};
std::array<std::int64_t, 7> BalanceAmounts(const BankTotals& totals);
// A decimal text in ten-thousandths (0 when it is none).
std::int64_t AmountUnits(std::string_view text);
// Units shown with `decimals` places and thousands separators.
std::string UnitsText(std::int64_t units, int decimals);

// The object keys of the screens the editor opens.
std::string PlinEntryKey(std::string_view batch, std::string_view entry);  // QM1200
inline constexpr char kBatchListKey[] = "P_QMPLIN";                          // QM1100
std::string HistoryKey(std::string_view bank);                               // QM6206
std::string PrintKey(std::string_view bank, std::string_view rules);         // QM6400
std::string EnquiryKey(std::string_view bank);                               // QM6500
std::string TransactionDetailKey(std::string_view bank, std::string_view reference,
                                 std::string_view uniquifier);               // QM6600

}  // namespace screens::matching
