/*
 * Turns the history screen's state into filter texts, key orders, object keys and cell values,
 * using nothing but its arguments. Line filters start from one bank and sequence condition, and
 * further conditions are appended with their own leading " AND ". Transaction filters are first
 * built for the open transactions by the line's import status; the same result can then be
 * rewritten for the history headers, which number their orders differently. That rewrite finds the
 * use condition by its exact text, so both directions share one string.
 */
#include "history_filters.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "QMRIMPHD/layout.h"
#include "QMTRHD/layout.h"
#include "editor_filters.h"
#include "hand_matching.h"
#include "matching_rules.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::matching {

namespace {

namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMTRHD = qm::transactions::QMTRHD;
using framework::Condition;
using framework::TextCondition;

// " AND FIELD op value" on the history's statement lines (QMRIMPHD) and
// on the transactions (QMTRHD, whose names the history headers share).
std::string AndLine(const char* field, std::string_view op, std::int64_t n) {
  return " AND " + Condition(field, op, n);
}

// The bank's lines of one import: BANKCODE = "..." AND SEQUENCENO = n.
std::string ImportLines(std::string_view bank, std::int32_t sequence) {
  // This opens a filter, so it has no leading " AND "; whatever follows must bring its own.
  return TextCondition(QM_FIELD(QMRIMPHD, BANKCODE), "=", bank) +
         AndLine(QM_FIELD(QMRIMPHD, SEQUENCENO), "=", sequence);
}

// The use condition HistoryPlinSQL puts in and ToHistoryHeaders takes out.
const std::string& UsedEitherWay() {
  const char* const used = QM_FIELD(QMTRHD, SWUSED);
  // Built once and returned by reference. The leading " AND " is part of the text, so taking it
  // out leaves a well-formed filter behind.
  static const std::string text =
      " AND (" + Condition(used, "=", 1) + " OR " + Condition(used, "=", 0) + ")";
  return text;
}

// The leading digits of `text` (blanks before them passed over) as a
// number no greater than `most`: the digits are read as far as the number
// stays within it; none gives 0.
std::int64_t LeadingNumber(std::string_view text, std::int64_t most) {
  // With a limit of 32767, "40000" gives 4000: the fifth digit would pass the limit, so reading
  // stops before it. Since value never exceeds the limit, the 64-bit product cannot overflow for
  // the limits used here.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
    const std::int64_t next = value * 10 + (text[i] - '0');
    if (next > most) break;
    value = next;
  }
  return value;
}

// A bank code as the screen keeps it: cut to 12 characters and trimmed.
std::string BankPart(std::string_view text) {
  // The cut comes before the trim, so blanks within the first 12 characters use up part of that
  // length.
  return TrimBlanks(std::string(text.substr(0, std::min<std::size_t>(text.size(), 12))));
}

// substr throws when the start lies past the end; this returns an empty view instead, so short
// keys can be read by position.
std::string_view From(std::string_view text, std::size_t at, std::size_t count = std::string_view::npos) {
  return at >= text.size() ? std::string_view() : text.substr(at, count);
}

}  // namespace

// Picks the kind of key by its first characters and reads the parts by underscore or by position.
// For example, "P_QMBANKDT_CCB_=45" gives bank CCB and uniquifier 45.
HistoryScreenKey ParseHistoryScreenKey(std::string_view key) {
  HistoryScreenKey k;
  if (key.substr(0, 2) != "P_") return k;
  if (From(key, 2, 8) == "QMBANKDT") {
    k.kind = HistoryScreenKey::Kind::kTransaction;
    std::string text(key);
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    // The search starts at 2 to pass over the underscore of "P_". Without a first separator the
    // kind is still kTransaction, with bank and uniquifier left at their defaults.
    const std::size_t first = text.find('_', 2);
    if (first == std::string::npos) return k;
    const std::size_t second = text.find('_', first + 1);
    k.bank = BankPart(std::string_view(text).substr(first + 1, second == std::string::npos
                                                                  ? std::string::npos
                                                                  : second - first - 1));
    if (second != std::string::npos)
      k.uniquifier = static_cast<std::int32_t>(LeadingNumber(
          std::string_view(text).substr(second + 1), std::numeric_limits<std::int32_t>::max()));
    return k;
  }
  k.kind = HistoryScreenKey::Kind::kSequence;
  // Positions count from 0 here: eight characters from 10 are the number, the rest from 18 the
  // bank. "      12" gives 12, as leading blanks are skipped.
  k.sequence = static_cast<std::int16_t>(
      LeadingNumber(From(key, 10, 8), std::numeric_limits<std::int16_t>::max()));
  k.bank = BankPart(From(key, 18));
  return k;
}

// The status codes do not follow the option numbers: option 4, Multiple, selects status 8. Posted
// batches tests SWFORBATCH instead of the status. All lines and unknown options add nothing, so
// the result can be appended as it is.
std::string HistoryOptionCondition(int option) {
  const char* const status = QM_FIELD(QMRIMPHD, IMPSTATUS);
  switch (option) {
    case kHistoryCorrect: return AndLine(status, "=", 0);
    case kHistoryMatchedAmount: return AndLine(status, "=", 2);
    case kHistoryMoreThanOne: return AndLine(status, "=", 3);
    case kHistoryMultiple: return AndLine(status, "=", 8);
    case kHistoryManyToOne: return AndLine(status, "=", 6);
    case kHistoryPostedBatches:
      return " AND (" + Condition(QM_FIELD(QMRIMPHD, SWFORBATCH), "=", 3) + ")";
    default: return {};
  }
}

std::string HistoryLinesFilter(std::string_view bank, std::int32_t sequence, int option,
                               std::int32_t group, std::string_view category) {
  std::string f = ImportLines(bank, sequence);
  // A chosen group replaces the status condition; with group 0, Multiple falls back to status 8
  // and so covers the lines of all groups.
  if (option == kHistoryMultiple && group != 0)
    f += AndLine(QM_FIELD(QMRIMPHD, MTMUNIQ), "=", group);
  else
    f += HistoryOptionCondition(option);
  if (!category.empty()) f += " AND " + TextCondition(QM_FIELD(QMRIMPHD, CATEGORY), "=", category);
  return f;
}

std::int16_t HistoryLinesOrder(int option, int sort) {
  if (option == kHistoryMultiple) return 12;
  // The sort entry is an index into this table, and the orders skip 6 and 7: entry 4 gives 5,
  // entry 5 gives 8.
  constexpr std::int16_t kOrders[] = {1, 2, 3, 4, 5, 8, 9, 10};
  if (sort < 0 || sort >= static_cast<int>(std::size(kOrders))) return 1;
  return kOrders[sort];
}

std::string HistoryDetailsFilter(std::string_view bank, std::int32_t sequence,
                                 std::string_view reference, int option,
                                 std::string_view category) {
  std::string f = ImportLines(bank, sequence);
  if (!reference.empty())
    f += " AND " + TextCondition(QM_FIELD(QMRIMPHD, REFERENCE), "=", reference);
  // The option's condition is added without a group, so for Multiple the search covers every line
  // with status 8, not just the group on screen.
  f += AndLine(QM_FIELD(QMRIMPHD, COUNTER), "<", 2000000) + HistoryOptionCondition(option);
  if (!category.empty()) f += " AND " + TextCondition(QM_FIELD(QMRIMPHD, CATEGORY), "=", category);
  return f;
}

// The bank condition is always present, and the import status decides what narrows it further and
// which key order goes with it.
HistoryTransactionFilter HistoryPlinSQL(const HistoryLine& line) {
  HistoryTransactionFilter f;
  f.text = " " + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", line.bank);
  const char* const origin_field = QM_FIELD(QMTRHD, ZQUNIQORIG);
  // Both conditions are prepared up front, as several statuses use one or both of them.
  const std::string origin = AndLine(origin_field, "=", line.origin);
  const std::string uniquifier = AndLine(QM_FIELD(QMTRHD, UNIQUIFIER), "=", line.uniquifier);
  switch (line.import_status) {
    case 0:
    case 1:
    case 6:
      f.text += origin;
      f.order = 14;
      break;
    case 2:
      f.text += origin + uniquifier;
      f.order = 14;
      break;
    case 3:
      // The amount goes through PlainAmount because it is written into the filter as a number.
      f.text += " AND (" + Condition(QM_FIELD(QMTRHD, BANKAMOUNT), "=", PlainAmount(line.amount)) +
                ")" + origin;
      f.order = 12;
      break;
    case 4:
      f.text += uniquifier + origin;
      f.order = 14;
      break;
    case 5:
      // The parentheses keep the OR inside the bank condition; without them the second half would
      // match transactions of other banks.
      f.text += " AND (" + Condition(QM_FIELD(QMTRHD, SWPLINORIG), "=", "False") + " OR " +
                Condition(origin_field, "=", line.origin) + ")";
      f.order = 5;
      break;
    case 7:
      // This status looks the transaction up by its reference and uniquifier and does not test the
      // origin.
      f.text += " AND " + TextCondition(QM_FIELD(QMTRHD, REFERENCE), "=", line.qm_reference) +
                uniquifier;
      f.order = 0;
      break;
    case 8:
      f.text += UsedEitherWay() + AndLine(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", line.group);
      f.order = 13;
      break;
    default:
      // Any other status leaves the bank condition alone and the order at -1.
      break;
  }
  return f;
}

HistoryTransactionFilter ToHistoryHeaders(const HistoryTransactionFilter& open) {
  HistoryTransactionFilter f = open;
  // The switch reads the incoming order, so each number is mapped once: 13 becomes 12 and is not
  // mapped on to 11. Orders 0, 5 and -1 pass through unchanged.
  switch (open.order) {
    case 14: f.order = 10; break;
    case 12: f.order = 11; break;
    case 13: f.order = 12; break;
    default: break;
  }
  // The use condition, in any letter case.
  const std::string& used = UsedEitherWay();
  for (;;) {
    // Upper-casing works byte by byte, so a position found in the copy is valid in f.text, which
    // keeps its own letter case. The copy is made anew each round because the erase shifts what
    // follows, and the loop ends since every erase shortens the text.
    std::string upper = f.text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t at = upper.find(used);
    if (at == std::string::npos) break;
    f.text.erase(at, used.size());
  }
  return f;
}

// Only used transactions are taken here, unlike the status 8 selection, which accepts both values
// of SWUSED.
std::string HistoryGroupTransactionsFilter(std::string_view bank, std::int32_t group) {
  return "(" + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", bank) + ") AND (" +
         Condition(QM_FIELD(QMTRHD, SWUSED), "=", 1) + ") AND (" +
         Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", group) + ")";
}

std::string HistoryBatchCell(std::string_view batch, std::string_view entry) {
  const std::string b = TrimBlanks(batch);
  // Blanks are trimmed before the comparison, and only exactly six zeros count as no batch. Batch
  // "000012" with entry "00003" gives "000012 - 00003".
  if (b.empty() || b == "000000") return {};
  return b + " - " + TrimBlanks(entry);
}

bool HistoryTransactionOfLine(std::int32_t used, std::int32_t transaction_origin,
                              std::int32_t line_origin) {
  // The origins matter only for a used transaction; an unused one passes whatever they hold.
  return used == 0 || transaction_origin == line_origin;
}

std::int64_t HistoryReconciledAmount(std::int32_t reconciled, std::int64_t bank_amount,
                                     std::int64_t reconciled_amount) {
  if (reconciled == 1) return bank_amount;
  if (reconciled == 2) return reconciled_amount;
  return 0;
}

std::string HistoryPrintKey(std::string_view bank, std::string_view rules, std::int32_t sequence) {
  return "P_QMRECHD_" + std::string(bank) + "_" + std::string(rules) + "_" + std::to_string(sequence);
}

std::string HistoryTransactionKey(std::string_view bank, std::string_view reference,
                                  std::string_view uniquifier, bool history) {
  return "P_QMRECH_" + std::string(bank) + "_" + std::string(reference) + "_" +
         std::string(uniquifier) + (history ? "_HS" : "_QM");
}

std::string HistoryRulesKey(std::string_view rules, std::string_view category,
                            std::string_view code, std::string_view uniquifier) {
  // The blank before HIST takes position 66, so the suffix lands in its place only while
  // LineRuleKey returns its full 65 characters.
  return LineRuleKey(rules, category, code, uniquifier) + " HIST";
}

bool HistoryEntryNamed(std::string_view batch, std::string_view entry) {
  // The two parts are tested joined: "000000" with "00000" is refused, one digit other than 0 in
  // either part is enough, and any letter or inner blank refuses the pair.
  const std::string digits = TrimBlanks(batch) + TrimBlanks(entry);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
         digits.find_first_not_of('0') != std::string::npos;
}

}  // namespace screens::matching
