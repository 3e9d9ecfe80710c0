/*
 * Builds the filter texts that select bank entries for the grid, along with searches, keys and
 * amount texts for the screen. A grid filter starts with a bank condition holding a placeholder,
 * then takes the date condition of the view mode, then further conditions that bring their own
 * leading AND, so parts can simply be appended. InsertBankCode later swaps the placeholder for the
 * real code. Amount texts are read through one decimal parser, and the functions share no changing
 * state: each result follows from the arguments.
 */
#include "grid_filter.h"

#include <cctype>
#include <utility>

#include "QMHSAD/layout.h"
#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMHSJC/layout.h"
#include "QMHSSD/layout.h"
#include "QMTRAD/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "QMTRJC/layout.h"
#include "QMTRSD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"

namespace screens::reconciliation {

namespace QMHSAD = qm::transactions::QMHSAD;
namespace QMHSDT = qm::transactions::QMHSDT;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMHSJC = qm::transactions::QMHSJC;
namespace QMHSSD = qm::transactions::QMHSSD;
namespace QMTRAD = qm::transactions::QMTRAD;
namespace QMTRDT = qm::transactions::QMTRDT;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMTRJC = qm::transactions::QMTRJC;
namespace QMTRSD = qm::transactions::QMTRSD;

namespace core = host::core;
using framework::Condition;
using framework::TextCondition;
using framework::TextRange;

// BuildGridFilter and BuildQueryFilter put this first, and ReferenceRangeFilter uses its length to
// find the place to insert. It has no leading AND, so it cannot be moved behind another condition
// as it stands.
std::string BankPlaceholderCondition() {
  return Condition(QM_FIELD(QMTRHD, BANKCODE), "=", kBankPlaceholder);
}

namespace {

// A condition in brackets after AND: " AND (SWMARKED = 1)".
std::string AndBracketed(const std::string& condition) { return " AND (" + condition + ")"; }

// Shared by bank codes, posting lock names and right-aligned references.
constexpr std::size_t kCodeWidth = 12;

// Blanks around the number are ignored; text the parser rejects gives no value, which callers can
// tell from zero.
std::optional<core::Decimal> Amount(std::string_view text) {
  core::Decimal d;
  if (core::Decimal::Parse(host::core::TrimmedBlanksBothEnds(text), &d) != 0) return std::nullopt;
  return d;
}

// A negative number of decimals counts as 0. If rescaling fails the result is empty.
std::string Render(const core::Decimal& amount, int decimals) {
  core::Decimal shown;
  if (amount.Rescale(decimals < 0 ? 0 : decimals, &shown) != 0) return {};
  return shown.ToString();
}

}  // namespace

// Both ends are included. The text starts with a blank but no AND, so that it can also stand right
// after a bracket.
std::string DateRangeFilter(core::Date from, core::Date to) {
  const char* const date = QM_FIELD(QMTRHD, DATE);
  return " " + Condition(date, ">=", core::DateDigits(from)) + " AND " +
         Condition(date, "<=", core::DateDigits(to));
}

// Cash book and history take the plain range; a mode not listed gets no date condition at all.
std::string ModeDateCondition(std::int16_t view_mode, core::Date from, core::Date to) {
  static const core::Date kEarliest{19800101};
  switch (view_mode) {
    case kCashBook:
    case kHistory:
      return " AND " + DateRangeFilter(from, to);
    // The first half takes entries up to the end date, however old, unless RECONCILED is 1; the
    // second adds those with 1 from the period itself. For March, an entry of February with
    // RECONCILED 0 is included and one with 1 is not.
    case kBankStatement: {
      const char* const reconciled = QM_FIELD(QMTRHD, RECONCILED);
      return " AND ((" + DateRangeFilter(kEarliest, to) + "  AND " +
             Condition(reconciled, "!=", 1) + ") OR (" + DateRangeFilter(from, to) + "  AND " +
             Condition(reconciled, "!=", 3) + "))";
    }
    default:
      return {};
  }
}

// History has its own pair of dates; the other modes share the period. The filter builders and the
// dialog's date check all rely on this one choice.
DisplayedRange ShownRange(const BankState& bank) {
  if (bank.view_mode == kHistory) return {bank.history_from, bank.history_to};
  return {bank.period_start, bank.period_end};
}

std::string BuildGridFilter(const BankState& bank, bool marked_only) {
  const DisplayedRange range = ShownRange(bank);
  std::string text =
      BankPlaceholderCondition() + ModeDateCondition(bank.view_mode, range.from, range.to);
  // The marked condition applies in two view modes; in others marked_only has no effect.
  if (marked_only && (bank.view_mode == kCashBook || bank.view_mode == kBankStatement))
    text += AndBracketed(Condition(QM_FIELD(QMTRHD, SWMARKED), "=", 1));
  return text;
}

// Returns the conditions to append, or an empty text when nothing is chosen. narrows is only ever
// set to true, so the caller must give it a starting value.
std::string QueryConditions(const QueryChoices& c, BetweenOrder order, bool* narrows) {
  std::string text;
  // Joins the ticked indexes of one group with OR inside a bracket. Ticks at 0 and 2 give " AND
  // (field = 0 OR field = 2) " in outline; without a tick nothing is added and the bracket is
  // never opened.
  auto group = [&](const bool* ticks, int count, const char* field) {
    bool first = true;
    for (int i = 0; i < count; ++i) {
      if (!ticks[i]) continue;
      text += std::string(first ? " AND (" : " OR ") + Condition(field, "=", i);
      first = false;
    }
    if (!first) {
      text += ") ";
      *narrows = true;
    }
  };
  group(c.status.data(), static_cast<int>(c.status.size()), QM_FIELD(QMTRHD, RECONCILED));
  group(c.entry_type.data(), static_cast<int>(c.entry_type.size()), QM_FIELD(QMTRHD, INTERTYPE));
  // Transaction types: all three together, else only the first ticked. The
  // views store a true switch as 1.
  const auto& t = c.transaction_type;
  const std::string cheque = Condition(QM_FIELD(QMTRHD, SWCHQPRN), "=", 1);
  const std::string deposit = Condition(QM_FIELD(QMTRHD, SWDEPBTCH), "=", 1);
  const std::string batch = Condition(QM_FIELD(QMTRHD, BATCHTYPE), "=", 1);
  if (t[0] && t[1] && t[2]) {
    text += AndBracketed(cheque + " OR " + deposit + " OR " + batch) + " ";
  } else if (t[0]) {
    text += AndBracketed(cheque) + " ";
  } else if (t[1]) {
    text += AndBracketed(deposit) + " ";
  } else if (t[2]) {
    text += AndBracketed(batch) + " ";
  }
  if (t[0] || t[1] || t[2]) *narrows = true;
  if (c.amount) {
    *narrows = true;
    static const char* const kOperators[] = {"=", ">=", "<="};
    const char* const bank_amount = QM_FIELD(QMTRHD, BANKAMOUNT);
    const auto a = Amount(c.amount_from), b = Amount(c.amount_to);
    const core::Decimal zero;
    // Amounts that cannot be read count as zero here. The dialog refuses them before they get this
    // far.
    const core::Decimal first = a.value_or(zero), second = b.value_or(zero);
    // The lower bound and kBetween keep the index inside kOperators; other numbers are handled as
    // a range.
    if (c.amount_operator >= 0 && c.amount_operator < kBetween) {
      text += AndBracketed(Condition(bank_amount, kOperators[c.amount_operator], first.ToString()));
    } else {
      core::Decimal low = first, high = second;
      // kLowerFirst puts the smaller amount first whatever the signs; the other order swaps only
      // two negative amounts. Typing -50 and -100 gives low -50 and high -100, which are swapped
      // to >= -100 AND <= -50.
      const bool swap = order == BetweenOrder::kLowerFirst
                            ? high < low
                            : low.Sign() < 0 && high.Sign() < 0 && high < low;
      if (swap) std::swap(low, high);
      text += AndBracketed(Condition(bank_amount, ">=", low.ToString()) + " AND " +
                           Condition(bank_amount, "<=", high.ToString()));
    }
  }
  return text;
}

// Blank is tested before parsing so that an empty box gives false and not the missing value that
// marks a bad number.
std::optional<bool> AmountTyped(std::string_view text) {
  if (host::core::TrimmedBlanksBothEnds(text).empty()) return false;
  if (!Amount(text)) return std::nullopt;
  return true;
}

// Unlike BuildGridFilter this takes the user's dates when ticked, else the range on display.
// narrows starts from the date choice and QueryConditions may raise it, so the text is never empty
// of a bank condition even when narrows is false.
QueryFilter BuildQueryFilter(const BankState& bank, const QueryChoices& choices) {
  QueryFilter out;
  out.narrows = choices.date_range;
  const DisplayedRange shown = ShownRange(bank);
  const core::Date from = choices.date_range ? choices.from : shown.from;
  const core::Date to = choices.date_range ? choices.to : shown.to;
  out.text = BankPlaceholderCondition() + ModeDateCondition(bank.view_mode, from, to) +
             QueryConditions(choices, BetweenOrder::kSwapBothNegative, &out.narrows);
  return out;
}

// Replaces each placeholder with the quoted code, brought to the fixed width first.
std::string InsertBankCode(std::string filter, std::string_view bank_code) {
  const std::string quoted = host::db::FilterQuote(host::core::Fixed(bank_code, kCodeWidth));
  const std::string_view mark = kBankPlaceholder;
  // The search goes on behind the inserted text, so a code that itself contains the placeholder is
  // not replaced again and the loop ends.
  for (std::size_t at = filter.find(mark); at != std::string::npos;
       at = filter.find(mark, at + quoted.size())) {
    filter.replace(at, mark.size(), quoted);
  }
  return filter;
}

std::string ReferenceRangeFilter(const BankState& bank, std::string_view start,
                                 std::string_view end) {
  // Ends given in the wrong order are swapped. The comparison is by characters, so "9" sorts after
  // "10" unless both are aligned alike.
  if (end < start) std::swap(start, end);
  std::string filter = BuildGridFilter(bank, false);
  // Goes in right after the bank condition and before the date condition, which starts with its
  // own AND. This depends on BuildGridFilter beginning with the bank condition.
  filter.insert(BankPlaceholderCondition().size(),
                " AND " + TextRange(QM_FIELD(QMTRHD, REFERENCE), start, end));
  return filter;
}

// Accepts exactly one digit from 0 to 7 after trimming; "8", "12" and blank give no value.
std::optional<std::int16_t> SortKeyFromPreference(std::string_view text) {
  const std::string t = host::core::TrimmedBlanksBothEnds(text);
  if (t.size() != 1 || t[0] < '0' || t[0] > '7') return std::nullopt;
  return static_cast<std::int16_t>(t[0] - '0');
}

std::string PostingLockName(std::string_view bank_code) {
  // The suffix is added before the cut, so the name never exceeds 12 characters. A code of up to
  // 10 keeps the whole suffix.
  return (host::core::TrimmedBlanksBothEnds(bank_code) + "_P").substr(0, kCodeWidth);
}

// Returns no value when field, operator and text do not make a usable search. The condition starts
// with AND, ready to follow a grid filter.
std::optional<SearchCondition> QuickSearchCondition(int field, int op, std::string_view value) {
  static const char* const kOperators[] = {"=", ">=", "<="};
  const bool contains = op == kContains;
  // Must come before the cases: it keeps op within kOperators, with kContains handled apart in
  // each of them.
  if (op < kEquals || op > kContains) return std::nullopt;
  const std::string trimmed = host::core::TrimmedBlanksBothEnds(value);
  switch (field) {
    case kSearchReference: {
      if (trimmed.empty()) return std::nullopt;
      if (contains)
        return SearchCondition{
            " AND " + TextCondition(QM_FIELD(QMTRHD, REFERENCE), "LIKE", "%" + trimmed + "%"), 0};
      // References are stored right-aligned in 12.
      std::string aligned = trimmed.substr(0, kCodeWidth);
      // "123" becomes nine blanks and "123". The cut to 12 above keeps the subtraction from
      // wrapping around.
      aligned.insert(0, kCodeWidth - aligned.size(), ' ');
      return SearchCondition{
          " AND " + TextCondition(QM_FIELD(QMTRHD, REFERENCE), kOperators[op], aligned), 0};
    }
    case kSearchDate: {
      core::Date date;
      // A date cannot be searched by part of its text, so contains is turned down along with blank
      // and unreadable dates.
      if (contains || trimmed.empty() || core::DateParse(trimmed, &date) != 0 || date.IsEmpty())
        return std::nullopt;
      return SearchCondition{
          AndBracketed(Condition(QM_FIELD(QMTRHD, DATE), kOperators[op], core::DateDigits(date))),
          2};
    }
    case kSearchDescription:
      if (contains)
        return SearchCondition{
            AndBracketed(TextCondition(QM_FIELD(QMTRHD, TEXTDESC), "LIKE", "%" + trimmed + "%")),
            3};
      // Compares with the value as typed, blanks included, while the contains search uses the
      // trimmed text. An empty value is accepted here.
      return SearchCondition{
          AndBracketed(TextCondition(QM_FIELD(QMTRHD, TEXTDESC), kOperators[op], value)), 3};
    case kSearchAmount: {
      const auto amount = contains ? std::nullopt : Amount(trimmed);
      if (!amount) return std::nullopt;
      return SearchCondition{
          AndBracketed(Condition(QM_FIELD(QMTRHD, BANKAMOUNT), kOperators[op], amount->ToString())),
          4};
    }
    default:
      return std::nullopt;
  }
}

// Empty items are kept: "a,,b" gives three items, "a," gives two and an empty list gives one empty
// item.
std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    items.emplace_back(list.substr(at, comma == std::string_view::npos ? comma : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return items;
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The numbers are the RECONCILED values the status boxes filter by. The lock matters for 1 alone;
// 0, 4 and unknown values show nothing.
std::string StatusText(int reconciled, bool locked) {
  switch (reconciled) {
    case 1:
      return locked ? "L" : "X";
    case 2:
      return "E";
    case 3:
      return "R";
    default:
      return "";
  }
}

std::string AmountText(std::string_view value, int decimals) {
  const auto amount = Amount(value);
  return amount ? Render(*amount, decimals) : std::string();
}

// Empty when either amount cannot be read or the subtraction fails, so a failure does not look
// like a difference of zero.
std::string DifferenceText(std::string_view minuend, std::string_view subtrahend, int decimals) {
  const auto a = Amount(minuend), b = Amount(subtrahend);
  core::Decimal difference;
  if (!a || !b || a->Sub(*b, &difference) != 0) return {};
  return Render(difference, decimals);
}

std::string SumText(std::string_view a, std::string_view b, int decimals) {
  const auto x = Amount(a), y = Amount(b);
  core::Decimal sum;
  if (!x || !y || x->Add(*y, &sum) != 0) return {};
  return Render(sum, decimals);
}

// Zero is not negative, and unreadable text gives no value instead of false.
std::optional<bool> Negative(std::string_view value) {
  const auto amount = Amount(value);
  if (!amount) return std::nullopt;
  return amount->Sign() < 0;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string t = host::core::TrimmedBlanksBothEnds(text);
  // Longer text keeps its first characters. Returning here also keeps width - t.size() below from
  // wrapping around.
  if (t.size() >= width) return t.substr(0, width);
  return std::string(width - t.size(), ' ') + t;
}

// The ending keeps the keys of history and current entries apart when bank, reference and
// uniquifier are the same.
std::string DetailsKey(std::string_view bank, std::string_view reference,
                       std::string_view uniquifier, bool history) {
  return "P_BANKZQ_" + std::string(bank) + "_" + std::string(reference) + "_" +
         std::string(uniquifier) + (history ? "_HS" : "_QM");
}

// The second member of each row names a view listed earlier, and is empty for the header. New rows
// should follow the view they refer to. kNone gives an empty list.
std::vector<ExportView> ExportViews(ExportChoice choice, bool receivables_or_payables,
                                    bool projects) {
  if (choice == ExportChoice::kNone) return {};
  const bool history = choice == ExportChoice::kHistory;
  // Header, detail, their optional fields; applied documents and their
  // additional details with A/R or A/P; job-cost details with projects.
  const char* header = history ? QMHSHD::kRotoId : QMTRHD::kRotoId;
  const char* detail = history ? QMHSDT::kRotoId : QMTRDT::kRotoId;
  const char* applied = history ? QMHSSD::kRotoId : QMTRSD::kRotoId;
  std::vector<ExportView> views = {{header, "", history ? 6 : 3},
                                   {detail, header, 9},
                                   {history ? "QM0516" : "QM0514", header, 1},
                                   {history ? "QM0515" : "QM0513", detail, 1}};
  if (receivables_or_payables) {
    // The additional details refer to applied, so the two rows are added together and in this
    // order.
    views.push_back({applied, detail, 8});
    views.push_back({history ? QMHSAD::kRotoId : QMTRAD::kRotoId, applied, 9});
  }
  if (projects) views.push_back({history ? QMHSJC::kRotoId : QMTRJC::kRotoId, detail, 8});
  return views;
}

}  // namespace screens::reconciliation
