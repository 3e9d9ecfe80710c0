// The texts the Bank Reconciliation screen builds without touching a view:
// the grid's filter by view mode, the quick search's condition, the sort
// preference read back, the posting lock's name, and the cell texts of the
// status and amount columns. Every value a filter carries goes through
// FilterQuote: a bank code, reference or description is data, never filter
// syntax.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"

namespace screens::reconciliation {

// The view modes of the grid.
enum ViewMode : std::int16_t { kCashBook = 0, kBankStatement = 1, kHistory = 4 };

// The open bank: one record, made anew each time a bank is opened.
struct BankState {
  std::string bank_code;  // 12 characters, blank-padded
  std::string bank_name;
  bool password_required = false;
  host::core::Date period_start, period_end;
  bool duplicate_check = false;
  std::string currency_code;
  std::string rate_type;
  bool bank_charges = false;
  bool tax_tracking = false;
  std::string gl_source;
  host::core::Date history_from, history_to;
  std::int16_t sort_ascending = 1;  // 1 ascending, 0 descending
  std::int16_t view_mode = kCashBook;
};

// Stands for the bank code in a filter until the filter is applied.
inline constexpr char kBankPlaceholder[] = "$$$$$$$$$BNK";

// " DATE >= yyyymmdd AND DATE <= yyyymmdd" (both ends included).
std::string DateRangeFilter(host::core::Date from, host::core::Date to);
// The grid's filter of the bank's mode, with the bank code as the
// placeholder: cash book the period; bank statement everything up to the
// period end not reconciled and the period's reconciled rows; history the
// history range. `marked_only` adds the mark (not in history).
std::string BuildGridFilter(const BankState& bank, bool marked_only);
// Replaces every placeholder by the bank code padded to 12, quoted.
std::string InsertBankCode(std::string filter, std::string_view bank_code);

// The filter that marks a range of references: the bank, the references
// from the lower of the two ends to the higher (text order; both included),
// and the grid's date condition of the bank's mode. Both ends are quoted.
std::string ReferenceRangeFilter(const BankState& bank, std::string_view start,
                                 std::string_view end);

// The sort key a saved preference gives: a whole number from 0 to 7;
// nothing for any other text (the key then stays as it was).
std::optional<std::int16_t> SortKeyFromPreference(std::string_view text);

// The name of the lock a posting run holds while it posts the bank: the code
// without trailing blanks and "_P", cut to 12 characters, as the run names
// it (a 12-character code is its own name).
std::string PostingLockName(std::string_view bank_code);

// The quick search's fields and operators, by list position.
enum SearchField { kSearchReference = 0, kSearchDate = 1, kSearchDescription = 2, kSearchAmount = 3 };
enum SearchOperator { kEquals = 0, kAtLeast = 1, kAtMost = 2, kContains = 3 };
// The condition the quick search adds to the grid's filter (it starts with
// " AND ") and the key it searches in. Nothing when no search is to be
// made: an empty reference, "Contains" on a date or amount, a date or an
// amount that does not parse. Amounts take a decimal point whatever the
// user's number settings.
struct SearchCondition {
  std::string text;
  std::int32_t order = 0;
};
std::optional<SearchCondition> QuickSearchCondition(int field, int op, std::string_view value);

// The text without leading and trailing blanks.
std::string Trimmed(std::string_view text);
// The trimmed text right-aligned in `width` characters (cut to it).
std::string RightAligned(std::string_view text, std::size_t width);

// The launch key of the transaction details: "P_BANKZQ_" + bank + "_" +
// reference + "_" + uniquifier + "_QM" (or "_HS" in history).
std::string DetailsKey(std::string_view bank, std::string_view reference,
                       std::string_view uniquifier, bool history);

// The views File > Export writes, in the order they are added: roto ID,
// parent (empty for the root) and the object's flags.
struct ExportView {
  const char* view;
  const char* parent;
  std::int32_t flags;
};
enum class ExportChoice { kNone, kTransactions, kHistory };
std::vector<ExportView> ExportViews(ExportChoice choice, bool receivables_or_payables,
                                    bool projects);

// The status column's letter for RECONCILED: "" 0 and 4, "X" (or "L" for a
// locked entry) 1, "E" 2, "R" 3.
std::string StatusText(int reconciled, bool locked);
// A decimal text with `decimals` places, rounded half away from zero ("" for
// a text that is no number). Also the difference of two amounts.
std::string AmountText(std::string_view value, int decimals);
std::string DifferenceText(std::string_view minuend, std::string_view subtrahend, int decimals);
std::string SumText(std::string_view a, std::string_view b, int decimals);
// Whether a decimal text is below zero ("" and unreadable: nothing).
std::optional<bool> Negative(std::string_view value);

}  // namespace screens::reconciliation
