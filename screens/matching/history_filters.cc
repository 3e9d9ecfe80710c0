#include "history_filters.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "editor_filters.h"
#include "hand_matching.h"
#include "host/db/filter.h"
#include "matching_rules.h"

namespace screens::matching {

namespace {

using host::db::FilterQuote;

// The leading digits of `text` (blanks before them passed over) as a
// number no greater than `most`: the digits are read as far as the number
// stays within it; none gives 0.
std::int64_t LeadingNumber(std::string_view text, std::int64_t most) {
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
  return TrimBlanks(std::string(text.substr(0, std::min<std::size_t>(text.size(), 12))));
}

std::string_view From(std::string_view text, std::size_t at, std::size_t count = std::string_view::npos) {
  return at >= text.size() ? std::string_view() : text.substr(at, count);
}

}  // namespace

HistoryScreenKey ParseHistoryScreenKey(std::string_view key) {
  HistoryScreenKey k;
  if (key.substr(0, 2) != "P_") return k;
  if (From(key, 2, 8) == "QMBANKDT") {
    k.kind = HistoryScreenKey::Kind::kTransaction;
    std::string text(key);
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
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
  k.sequence = static_cast<std::int16_t>(
      LeadingNumber(From(key, 10, 8), std::numeric_limits<std::int16_t>::max()));
  k.bank = BankPart(From(key, 18));
  return k;
}

std::string HistoryOptionCondition(int option) {
  switch (option) {
    case kHistoryCorrect: return " AND IMPSTATUS = 0";
    case kHistoryMatchedAmount: return " AND IMPSTATUS = 2";
    case kHistoryMoreThanOne: return " AND IMPSTATUS = 3";
    case kHistoryMultiple: return " AND IMPSTATUS = 8";
    case kHistoryManyToOne: return " AND IMPSTATUS = 6";
    case kHistoryPostedBatches: return " AND (SWFORBATCH = 3)";
    default: return {};
  }
}

std::string HistoryLinesFilter(std::string_view bank, std::int32_t sequence, int option,
                               std::int32_t group, std::string_view category) {
  std::string f = "BANKCODE = " + FilterQuote(bank) + " AND SEQUENCENO = " + std::to_string(sequence);
  if (option == kHistoryMultiple && group != 0)
    f += " AND MTMUNIQ = " + std::to_string(group);
  else
    f += HistoryOptionCondition(option);
  if (!category.empty()) f += " AND CATEGORY = " + FilterQuote(category);
  return f;
}

std::int16_t HistoryLinesOrder(int option, int sort) {
  if (option == kHistoryMultiple) return 12;
  constexpr std::int16_t kOrders[] = {1, 2, 3, 4, 5, 8, 9, 10};
  if (sort < 0 || sort >= static_cast<int>(std::size(kOrders))) return 1;
  return kOrders[sort];
}

std::string HistoryDetailsFilter(std::string_view bank, std::int32_t sequence,
                                 std::string_view reference, int option,
                                 std::string_view category) {
  std::string f = "BANKCODE = " + FilterQuote(bank) + " AND SEQUENCENO = " + std::to_string(sequence);
  if (!reference.empty()) f += " AND REFERENCE = " + FilterQuote(reference);
  f += " AND COUNTER < 2000000" + HistoryOptionCondition(option);
  if (!category.empty()) f += " AND CATEGORY = " + FilterQuote(category);
  return f;
}

HistoryTransactionFilter HistoryPlinSQL(const HistoryLine& line) {
  HistoryTransactionFilter f;
  f.text = " BANKCODE = " + FilterQuote(line.bank);
  const std::string origin = std::to_string(line.origin);
  const std::string uniquifier = std::to_string(line.uniquifier);
  switch (line.import_status) {
    case 0:
    case 1:
    case 6:
      f.text += " AND ZQUNIQORIG = " + origin;
      f.order = 14;
      break;
    case 2:
      f.text += " AND ZQUNIQORIG = " + origin + " AND UNIQUIFIER = " + uniquifier;
      f.order = 14;
      break;
    case 3:
      f.text += " AND (BANKAMOUNT = " + PlainAmount(line.amount) + ") AND ZQUNIQORIG = " + origin;
      f.order = 12;
      break;
    case 4:
      f.text += " AND UNIQUIFIER = " + uniquifier + " AND ZQUNIQORIG = " + origin;
      f.order = 14;
      break;
    case 5:
      f.text += " AND (SWPLINORIG = False OR ZQUNIQORIG = " + origin + ")";
      f.order = 5;
      break;
    case 7:
      f.text += " AND REFERENCE = " + FilterQuote(line.qm_reference) + " AND UNIQUIFIER = " + uniquifier;
      f.order = 0;
      break;
    case 8:
      f.text += " AND (SWUSED = 1 OR SWUSED = 0) AND ZQMTMUNIQ = " + std::to_string(line.group);
      f.order = 13;
      break;
    default:
      break;
  }
  return f;
}

HistoryTransactionFilter ToHistoryHeaders(const HistoryTransactionFilter& open) {
  HistoryTransactionFilter f = open;
  switch (open.order) {
    case 14: f.order = 10; break;
    case 12: f.order = 11; break;
    case 13: f.order = 12; break;
    default: break;
  }
  // The use condition, in any letter case.
  static constexpr std::string_view kUsed = " AND (SWUSED = 1 OR SWUSED = 0)";
  for (;;) {
    std::string upper = f.text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t at = upper.find(kUsed);
    if (at == std::string::npos) break;
    f.text.erase(at, kUsed.size());
  }
  return f;
}

std::string HistoryGroupTransactionsFilter(std::string_view bank, std::int32_t group) {
  return "(BANKCODE = " + FilterQuote(bank) + ") AND (SWUSED = 1) AND (ZQMTMUNIQ = " +
         std::to_string(group) + ")";
}

std::string HistoryBatchCell(std::string_view batch, std::string_view entry) {
  const std::string b = TrimBlanks(batch);
  if (b.empty() || b == "000000") return {};
  return b + " - " + TrimBlanks(entry);
}

bool HistoryTransactionOfLine(std::int32_t used, std::int32_t transaction_origin,
                              std::int32_t line_origin) {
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
  return LineRuleKey(rules, category, code, uniquifier) + " HIST";
}

bool HistoryEntryNamed(std::string_view batch, std::string_view entry) {
  const std::string digits = TrimBlanks(batch) + TrimBlanks(entry);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
         digits.find_first_not_of('0') != std::string::npos;
}

}  // namespace screens::matching
