/*
 * Turns the editor's choices into filter texts, view keys and display texts, using only the
 * arguments it is given. Each filter starts from the bank's condition and grows by pieces that
 * bring their own leading AND, so an alternative with OR has to stay in brackets. The amount
 * functions share one reading of a number: PlainAmount normalises the text, BuildCandidateFilter
 * puts the result into a condition, and AmountUnits turns it into whole ten-thousandths that
 * BalanceAmounts can add and UnitsText can show again.
 */
#include "editor_filters.h"

#include <cstdlib>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::matching {

namespace {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;
using framework::Condition;
using framework::TextCondition;

// Conditions on the statement lines (QMRIMP).
std::string ImportStatus(std::string_view op, std::int64_t n) {
  return Condition(QM_FIELD(QMRIMP, IMPSTATUS), op, n);
}
std::string ForBatch(std::int64_t n) { return Condition(QM_FIELD(QMRIMP, SWFORBATCH), "=", n); }

// Matched in error: matched, or many to many with the error flag set.
std::string MatchedError() {
  // The outer brackets keep the OR inside this condition; without them lines of other banks would
  // pass the caller's filter.
  return " AND ((" + ImportStatus("=", 1) + ") OR (" + ImportStatus("=", 8) + " AND " +
         Condition(QM_FIELD(QMRIMP, SWMTMERROR), "=", 1) + "))";
}

}  // namespace

// Multiple mode is settled first and returns before the category is looked at; single mode goes by
// option and then narrows by category. In multiple mode the matched-in-error and batches options
// win over the group.
std::string StatementLineFilter(const LineSelection& s) {
  // Lines numbered from 2000000 on are never shown.
  std::string filter = TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", s.bank) + " AND " +
                       Condition(QM_FIELD(QMRIMP, COUNTER), "<", 2000000) + " ";
  const std::string group = Condition(QM_FIELD(QMRIMP, MTMUNIQ), "=", s.group.uniquifier);
  if (s.multiple) {
    if (s.option == kOptionMatchedError) {
      filter += MatchedError();
    } else if (s.option == kOptionBatches) {
      filter += " AND (" + ForBatch(2) + ")";
    } else if (s.group_only && s.group.complete()) {
      // A group that is incomplete is not shown alone even when group_only is set: it falls to the
      // wider choice below, so that free lines can still be added to it.
      filter += " AND (" + group + ")";
    } else {
      // The group's lines and the free unmatched ones.
      filter += " AND (" + ImportStatus("=", 5) + " OR " + ImportStatus("=", 8) + ") AND (" +
                group + " OR " + Condition(QM_FIELD(QMRIMP, MTMUNIQ), "=", 0) + ")";
    }
    return filter;
  }
  switch (s.option) {
    case kOptionAll: break;
    case kOptionNotPrevReconciled: filter += " AND " + ImportStatus("!=", 4); break;
    case kOptionManyToOne: filter += " AND " + ImportStatus("=", 6); break;
    case kOptionBatches: filter += " AND (" + ForBatch(2) + ")"; break;
    case kOptionPostedBatches: filter += " AND (" + ForBatch(3) + ")"; break;
    case kOptionMatchedError: filter += MatchedError(); break;
    // These options stand one above the status they select: kOptionMatchedAmount (3) gives status
    // 2 and kOptionNoMatch (6) gives status 5. Renumbering the enum would change the filter.
    case kOptionCorrect:
    case kOptionMatchedAmount:
    case kOptionMoreThanOne:
    case kOptionPrevReconciled:
    case kOptionNoMatch: filter += " AND " + ImportStatus("=", s.option - 1); break;
    // An option outside the list adds no condition, as kOptionAll does.
    default: break;
  }
  if (!s.category.empty())
    filter += " AND " + TextCondition(QM_FIELD(QMRIMP, CATEGORY), "=", s.category);
  return filter;
}

std::int16_t StatementSortKey(int sort) {
  // Indexed by the position in lSort, so entry 1 asks for key 6 and entry 7 for key 9. The table,
  // the bound below and the eight cells FillEditorLists puts in the list must change together.
  constexpr std::int16_t kKeys[] = {0, 6, 2, 3, 4, 7, 8, 9};
  return sort >= 0 && sort < 8 ? kKeys[sort] : 0;
}

std::string SelectedForBatchFilter(std::string_view bank, std::string_view category,
                                   bool unmatched) {
  std::string filter = TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", bank) + " AND " + ForBatch(1);
  // Status 1 and 8 are bracketed so that the bank and the batch mark apply to both; status 8 is
  // taken whatever SWMTMERROR holds.
  filter += unmatched ? " AND " + ImportStatus("=", 5)
                      : " AND (" + ImportStatus("=", 1) + " OR " + ImportStatus("=", 8) + ")";
  if (!category.empty())
    filter += " AND " + TextCondition(QM_FIELD(QMRIMP, CATEGORY), "=", category);
  return filter;
}

std::string MatchGroupFilter(std::string_view bank, int option) {
  const auto status = [](std::string_view op, std::int64_t n) {
    return Condition(QM_FIELD(QMRIMPMM, STATUS), op, n);
  };
  std::string filter = TextCondition(QM_FIELD(QMRIMPMM, BANKCODE), "=", bank);
  // A group with status 1 still appears here while it has no entries. Options other than the three
  // tested leave all the bank's groups.
  if (option == kOptionNoMatch)
    filter += " AND ((" + status("!=", 1) + ") OR " +
              Condition(QM_FIELD(QMRIMPMM, NOENTRIES), "=", 0) + ")";
  if (option == kOptionBatches) filter += " AND " + status("=", 2);
  if (option == kOptionPostedBatches) filter += " AND " + status("=", 3);
  return filter;
}

// The search by amount overrides everything else; otherwise the line's import status decides which
// transactions are offered. The text always holds the bank's condition, and the key and sort stay
// -1 where a case does not set them.
CandidateFilter BuildCandidateFilter(const CandidateLine& line, bool by_amount,
                                     bool only_unreconciled, int statement_option) {
  // Cash book transactions (QMTRHD).
  const auto is = [](const char* field, std::string_view op, auto value) {
    return " AND " + Condition(field, op, value);
  };
  const char* const reconciled = QM_FIELD(QMTRHD, RECONCILED);
  const char* const plin = QM_FIELD(QMTRHD, PLINUNIQ);
  const char* const uniquifier = QM_FIELD(QMTRHD, UNIQUIFIER);
  const char* const swplin = QM_FIELD(QMTRHD, SWPLIN);
  const std::string unreconciled = is(reconciled, "=", 0);
  CandidateFilter f;
  f.text = " " + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", line.bank);
  // The line's amount arrives in the user's number format, so it is normalised first: "1,250.50"
  // is compared as 1250.5.
  const std::string amount =
      " AND (" + Condition(QM_FIELD(QMTRHD, BANKAMOUNT), "=", PlainAmount(line.amount)) + ")";
  // Asking for unreconciled entries only is the stricter test (RECONCILED 0); otherwise just the
  // value 3 is kept out.
  const std::string not_reversed = only_unreconciled ? unreconciled : is(reconciled, "!=", 3);
  // Besides the entries not yet taken by a line, those carrying this line's own counter stay
  // listed, so a match already made remains visible.
  const std::string free_or_line = " AND (" + Condition(swplin, "=", "False") + " OR " +
                                   Condition(plin, "=", line.counter) + ")";
  const std::string of_line = is(plin, "=", line.counter);
  if (by_amount) {
    f.text += amount + not_reversed;
    f.key = 12;
    f.sort = 2;
    return f;
  }
  switch (line.import_status) {
    case 0:
      f.text += of_line;
      f.key = 10;
      break;
    case 1:
      // Once the line is posted only its own entries are shown; before that the free ones are
      // offered too, for the match to be changed.
      if (line.posted) {
        f.text += of_line;
        f.key = 10;
      } else {
        if (only_unreconciled) f.text += " AND (" + Condition(reconciled, "=", 0) + ")";
        f.text += free_or_line;
        f.key = 5;
      }
      f.sort = 1;
      break;
    case 2:
      f.text += of_line + is(uniquifier, "=", line.uniquifier);
      f.key = 10;
      break;
    case 3:
      // For a posted line SWPLIN replaces the reconciled test, so only_unreconciled has no effect
      // there.
      f.text += amount + (line.posted ? is(swplin, "=", "True") : not_reversed);
      f.key = 12;
      f.sort = 2;
      break;
    case 4:
      // The same two conditions as status 2, but with another key and with the sort list set.
      f.text += is(uniquifier, "=", line.uniquifier) + of_line;
      f.key = 12;
      f.sort = 1;
      break;
    case 5:
      if (only_unreconciled) f.text += unreconciled;
      f.text += free_or_line;
      f.key = 5;
      f.sort = 1;
      break;
    case 6:
      f.text += of_line;
      f.key = 10;
      f.sort = 1;
      break;
    case 7:
      // Found by reference and uniquifier, without the line's counter in PLINUNIQ.
      f.text += " AND " + TextCondition(QM_FIELD(QMTRHD, REFERENCE), "=", line.qm_reference) +
                is(uniquifier, "=", line.uniquifier);
      f.key = 0;
      f.sort = 1;
      break;
    case 8: {
      const std::string group = Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", line.group);
      // The two batch options show only the group's used entries; posted batches also ignore
      // only_unreconciled. The other options add the free entries to the group's.
      if (statement_option == kOptionBatches || statement_option == kOptionPostedBatches) {
        if (statement_option == kOptionBatches && only_unreconciled) f.text += unreconciled;
        f.text += " AND (" + Condition(QM_FIELD(QMTRHD, SWUSED), "=", 1) + ") AND (" + group + ")";
      } else {
        if (only_unreconciled) f.text += unreconciled;
        f.text += " AND (" + Condition(swplin, "=", "False") + " OR " + group + ")";
      }
      f.key = 5;
      f.sort = 1;
      break;
    }
    // An unknown status leaves every transaction of the bank, with key and sort untouched.
    default: break;
  }
  return f;
}

std::string PlainAmount(std::string_view text) {
  // The last '.' or ',' followed by at most four digits to the end is the
  // decimal point; any other '.', ',' or blank groups digits.
  std::size_t point = std::string_view::npos;
  // Scans from the right and stops at the first separator met, since only the last one can be the
  // decimal point.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.' || text[i] == ',') {
      const std::size_t after = text.size() - i - 1;
      bool digits = after <= 4;
      for (std::size_t j = i + 1; digits && j < text.size(); ++j)
        digits = text[j] >= '0' && text[j] <= '9';
      // Three digits after the separator are ambiguous, so it is a decimal point only when it is a
      // '.' and the only separator: "1,234" gives 1234, "1.234" stays 1.234 and "1.234.567" gives
      // 1234567.
      if (digits && after != 3) point = i;
      else if (digits && text.find_first_of(".,") == i && text[i] == '.') point = i;
      break;
    }
  }
  std::string whole, fraction;
  bool negative = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' || c == '(') negative = true;
    // Characters other than digits are dropped; the sign has been noted above and is put back at
    // the end, so "-7,5" gives -7.5.
    if (c < '0' || c > '9') continue;
    (point != std::string_view::npos && i > point ? fraction : whole) += c;
  }
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";
  std::string out = whole + (fraction.empty() ? "" : "." + fraction);
  // The trailing zeros are gone by now, so "-0.00" has become "0" and loses its minus.
  return negative && out != "0" ? "-" + out : out;
}

std::vector<std::string> ListCells(std::string_view text, std::size_t cells) {
  std::vector<std::string> out;
  while (out.size() < cells) {
    const std::size_t comma = text.find(',');
    // The last permitted cell keeps its commas: "a,b,c" with two cells gives "a" and "b,c".
    const bool last = out.size() + 1 == cells || comma == std::string_view::npos;
    const std::string_view cell = last ? text : text.substr(0, comma);
    if (cell.empty()) break;
    out.emplace_back(cell);
    if (last) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

namespace {

// A whole number of twips from a kept text; false when it is none.
bool Twips(std::string_view text, double* out) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  while (end != nullptr && *end == ' ') ++end;
  // Trailing blanks are accepted but other text is not: "8000 " is read, "8000x" is refused.
  if (end == s.c_str() || *end != '\0') return false;
  *out = d;
  return true;
}

}  // namespace

EditorSize RestoreEditorSize(std::string_view height, std::string_view width) {
  EditorSize size;
  double h = 0, w = 0;
  // Each side is judged alone, and one that is too small gets a larger default, not the limit:
  // "4000" gives 8000.
  if (Twips(height, &h)) size.height = h < 5000 ? 8000 : h;
  if (Twips(width, &w)) size.width = w < 2500 ? 10000 : w;
  return size;
}

// The order is the panel's index. With bank 1000, previous 200, imported 500 and matched 300,
// Amt(3) is 1300, Amt(5) is 200 and Amt(6) is 1100; Amt(3) less Amt(5) equals Amt(6) for any
// totals.
std::array<std::int64_t, 7> BalanceAmounts(const BankTotals& t) {
  return {t.book,
          t.imported,
          t.previous,
          t.bank - t.previous + t.imported,
          t.matched,
          t.imported - t.matched,
          t.bank - t.previous + t.matched};
}

std::int64_t AmountUnits(std::string_view text) {
  const std::string plain = PlainAmount(text);
  const bool negative = !plain.empty() && plain.front() == '-';
  const std::size_t point = plain.find('.');
  const std::string whole = plain.substr(negative ? 1 : 0, point == std::string::npos
                                                               ? std::string::npos
                                                               : point - (negative ? 1 : 0));
  std::string fraction = point == std::string::npos ? "" : plain.substr(point + 1);
  // PlainAmount leaves at most four decimals, so this only pads: "12.5" has the fraction "5000"
  // and makes 125000 units.
  fraction.resize(4, '0');
  const std::int64_t units = std::strtoll(whole.c_str(), nullptr, 10) * 10000 +
                             std::strtoll(fraction.c_str(), nullptr, 10);
  // The sign is applied last because the whole part of "-0.5" is 0 and could not carry it.
  return negative ? -units : units;
}

std::string UnitsText(std::int64_t units, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  const bool negative = units < 0;
  std::uint64_t u = negative ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  // Rounded half away from zero to `decimals` places.
  std::uint64_t scale = 1;
  for (int i = decimals; i < 4; ++i) scale *= 10;
  // With two decimals the scale is 100, so 125050 units (12.505) become 1251 and show as 12.51.
  u = (u + scale / 2) / scale;
  std::uint64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  std::string whole = std::to_string(u / unit);
  // Works from the right, so the positions still to come do not shift: 1234567 becomes 1234,567
  // and then 1,234,567.
  for (std::size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, ",");
  std::string text = whole;
  if (decimals > 0) {
    std::string fraction = std::to_string(u % unit);
    // Restores the leading zeros lost in the number: 5 hundredths are written "05".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += "." + fraction;
  }
  // An amount that rounds to zero shows no minus: -40 units at two decimals give "0.00".
  return negative && u != 0 ? "-" + text : text;
}

std::string PlinEntryKey(std::string_view batch, std::string_view entry) {
  return "P_QMPLIN" + std::string(batch) + std::string(entry);
}
std::string HistoryKey(std::string_view bank) { return "P_QMPLIN_" + std::string(bank); }
std::string PrintKey(std::string_view bank, std::string_view rules) {
  return "P_QMPLIN_" + std::string(bank) + "_" + std::string(rules);
}
// Has neither the P_ prefix nor an underscore: bank MAIN gives QMPLINMAIN, where HistoryKey gives
// P_QMPLIN_MAIN.
std::string EnquiryKey(std::string_view bank) { return "QMPLIN" + std::string(bank); }
std::string TransactionDetailKey(std::string_view bank, std::string_view reference,
                                 std::string_view uniquifier) {
  return "P_BANKZQ_" + std::string(bank) + "_" + std::string(reference) + "_" +
         std::string(uniquifier) + "_QM";
}

}  // namespace screens::matching
