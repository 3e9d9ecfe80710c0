// The texts the Bank Reconciliation screen builds without touching a view:
// the grid's filter by view mode, the quick search's condition, the sort
// preference read back, the posting lock's name, and the cell texts of the
// status and amount columns. Every value a filter carries goes through
// FilterQuote: a bank code, reference or description is data, never filter
// syntax.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/text.h"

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
// The bank's condition with the placeholder: BANKCODE = $$$$$$$$$BNK.
std::string BankPlaceholderCondition();

// " DATE >= yyyymmdd AND DATE <= yyyymmdd" (both ends included).
std::string DateRangeFilter(host::core::Date from, host::core::Date to);
// The date condition of a view mode over `from` to `to` (" AND ...";
// nothing for another mode): cash book and history the range; bank
// statement everything up to `to` not reconciled and the range's rows not
// reversed.
std::string ModeDateCondition(std::int16_t view_mode, host::core::Date from, host::core::Date to);
// The dates the grid shows in the bank's mode: the period, or in history
// the history range.
struct DisplayedRange {
  host::core::Date from, to;
};
DisplayedRange ShownRange(const BankState& bank);

// The grid's filter of the bank's mode, with the bank code as the
// placeholder: cash book the period; bank statement everything up to the
// period end not reconciled and the period's reconciled rows; history the
// history range. `marked_only` adds the mark (not in history).
std::string BuildGridFilter(const BankState& bank, bool marked_only);
// Replaces every placeholder by the bank code padded to 12, quoted.
std::string InsertBankCode(std::string filter, std::string_view bank_code);

// What a filter dialog was last given: the date range, the reconciliation
// statuses 0 to 4, the entry types (INTERTYPE 0 cash book, 1 A/P, 2 A/R),
// the transaction types (printed cheques, deposits, transfers) and the
// amount condition (operator 0 "=", 1 ">=", 2 "<=", 3 BETWEEN; amounts as
// typed, read with a decimal point).
struct QueryChoices {
  bool date_range = false;
  host::core::Date from, to;
  std::array<bool, 5> status{};
  std::array<bool, 3> entry_type{};
  std::array<bool, 3> transaction_type{};
  bool amount = false;
  int amount_operator = 0;
  std::string amount_from = "0", amount_to = "0";
};
inline constexpr int kBetween = 3;
// How BETWEEN orders its two amounts: the reconciliation screen swaps them
// only when both are negative and the second is the lower; the matching
// editor always reads from the lower to the higher.
enum class BetweenOrder { kSwapBothNegative, kLowerFirst };
// The conditions of the statuses, entry types, transaction types and
// amount, in that order (each " AND (...)"); sets *narrows when any part is
// made. Every transaction-type box ticked gives the three together;
// otherwise only the first ticked counts.
std::string QueryConditions(const QueryChoices& choices, BetweenOrder order, bool* narrows);
// Whether a typed amount is one: false for blank, nothing for a text that is
// no amount.
std::optional<bool> AmountTyped(std::string_view text);
// The filter dialog's text for the bank's mode: the bank placeholder, the
// mode's date condition over the chosen range (the displayed range when
// none is chosen) and the conditions above; `narrows` when the choices
// narrow the rows at all.
struct QueryFilter {
  std::string text;
  bool narrows = false;
};
QueryFilter BuildQueryFilter(const BankState& bank, const QueryChoices& choices);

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

// The items of a comma-separated list ("a,b" gives "a" and "b").
std::vector<std::string> SplitList(std::string_view list);

// The text with a-z in capitals (bank codes are compared so).
std::string UpperCased(std::string_view text);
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
