/*
 * Computes the results of matching by hand from plain values, with no view access and no state
 * kept between calls. For a statement cell, GroupViewOption supplies the group_view flag and
 * LineCellNeedsGroup tells whether the group's totals must be read. The same line data and totals
 * then go to LineCellText and LineCellStyle, which have to agree on what a cell shows. The match
 * groups' and transactions' grids have simpler text and style functions of their own, and the key
 * builders lay out fixed-width text for other screens.
 */
#include "hand_matching.h"

#include <cstdlib>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "matching_rules.h"
#include "screens/framework/text_routines.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;

// The tests run in order of precedence and the first that applies decides. With amount and matched
// total both 1000000, different references, one allocation and three candidates, the result is
// kImpAmountOfSeveral; with two allocations it would be kImpSeveralTotal, because that test comes
// before the candidates.
std::int16_t ClassifyManualMatch(std::string_view line_reference,
                                 std::string_view transaction_reference, std::int16_t reconciled,
                                 std::int64_t amount, std::int64_t qm_amount,
                                 std::int32_t candidates, std::int32_t allocations) {
  const bool same = framework::RightAlign(line_reference, 12) ==
                    framework::RightAlign(transaction_reference, 12);
  if (reconciled != 0) return kImpReconciled;
  if (amount != qm_amount) return kImpReferenceOnly;
  if (same) return kImpReferenceAndAmount;
  if (allocations >= 2) return kImpSeveralTotal;
  return candidates > 1 ? kImpAmountOfSeveral : kImpAmountOnly;
}

// The growth is limited by the line's amount. For a line of 100, a first transaction of 80 gives
// 80, while one of 120 brings the total to 120 and gives 100. Negative lines use the reversed
// comparison, since a larger payment is a lower number: -120 against -100 gives -100.
std::int64_t MatchedTotalGrowth(std::int64_t amount, std::int64_t qm_amount,
                                std::int64_t bank_amount) {
  if (amount < 0) return qm_amount >= amount ? bank_amount : amount;
  return qm_amount <= amount ? bank_amount : amount;
}

std::int64_t MatchedTotalShrink(std::int64_t amount, std::int64_t qm_amount,
                                std::int64_t bank_amount) {
  if (amount < 0) {
    // When nothing stays matched, a transaction at least as large as the line gives back the
    // line's amount, the same limit MatchedTotalGrowth applied. Without this test a line of -100
    // losing its only transaction of -120 would shrink the total by -120 after it had grown by
    // -100.
    if (amount >= bank_amount && qm_amount == 0) return amount;
    return qm_amount >= amount ? bank_amount : amount;
  }
  // The same rule for lines of zero or more: a line of 100 losing its only transaction of 120
  // gives 100, and losing one of 80 gives 80.
  if (amount <= bank_amount && qm_amount == 0) return amount;
  return qm_amount <= amount ? bank_amount : amount;
}

bool GroupViewOption(int option) {
  return option == kOptionMatchedError || option == kOptionBatches ||
         option == kOptionPostedBatches;
}

namespace {

// The variance a line shows when it is not seen as its group.
std::int64_t LineVariance(const LineCellData& line) {
  // A line with no matched total shows no variance, rather than its whole amount.
  if (line.qm_amount == 0) return 0;
  std::int64_t v = line.qm_amount - line.amount;
  // A group line in error whose own amounts agree would show 0 and hide the error, so its matched
  // total is shown as a negative: 500 against 500 gives -500. Otherwise the result is amount less
  // matched total, so 500 against 300 gives 200.
  if (v == 0 && line.status == 2 && line.group != 0)
    v = line.qm_amount < 0 ? -line.qm_amount : line.qm_amount;
  return -v;
}

}  // namespace

bool LineCellNeedsGroup(std::string_view field, const LineCellData& line, bool group_view) {
  if (field != QM_FIELD(QMRIMP, AMOUNT) && field != QM_FIELD(QMRIMP, QMAMOUNT) &&
      field != "fldVariance" && field != QM_FIELD(QMRIMP, SHOWSTATUS))
    return false;
  if (group_view) return true;
  return field == QM_FIELD(QMRIMP, SHOWSTATUS) && line.status == 0 && line.group != 0;
}

// An empty string and no value differ here: the first blanks the cell, the second leaves the
// grid's own text. With unknown totals in the group view the amounts and the status are blanked,
// while the variance is left to the grid.
std::optional<std::string> LineCellText(std::string_view field, const LineCellData& line,
                                        bool group_view, const GroupTotals& totals,
                                        int decimals) {
  const auto group_status = [&]() -> std::optional<std::string> {
    if (!totals.known) return std::nullopt;
    return std::string(totals.bank != totals.book ? "E" : "X");
  };
  if (field == QM_FIELD(QMRIMP, AMOUNT) || field == QM_FIELD(QMRIMP, QMAMOUNT)) {
    const bool bank = field == QM_FIELD(QMRIMP, AMOUNT);
    if (group_view)
      return totals.known ? UnitsText(bank ? totals.bank : totals.book, decimals) : std::string();
    return UnitsText(bank ? line.amount : line.qm_amount, decimals);
  }
  if (field == "fldVariance") {
    if (group_view) {
      if (!totals.known) return std::nullopt;
      return UnitsText(totals.bank - totals.book, decimals);
    }
    return UnitsText(LineVariance(line), decimals);
  }
  if (field == QM_FIELD(QMRIMP, SHOWSTATUS)) {
    if (group_view) return totals.known ? group_status() : std::string();
    switch (line.status) {
      case 0:
        // Status 0 alone says nothing about a line in a group, so the group's totals decide: "E"
        // when they differ, "X" when they agree.
        if (line.group == 0) return std::string();
        return totals.known ? group_status() : std::string();
      case 1: return std::string("X");
      case 2: return std::string("E");
      case 3: return std::string("R");
      case 4: return std::string();
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

CellStyle LineCellStyle(std::string_view field, const LineCellData& line, bool group_view,
                        const GroupTotals& totals) {
  CellStyle s;
  s.given = true;
  const auto sign = [](std::int64_t v) { return v < 0 ? kCellRed : kCellBlack; };
  const auto differ = [&]() -> std::optional<std::int32_t> {
    if (!totals.known) return kCellBlack;
    return totals.bank != totals.book ? kCellRed : kCellBlack;
  };
  if (field == QM_FIELD(QMRIMP, SHOWSTATUS)) {
    s.bold = true;
    if (group_view) {
      s.fore = differ();
      return s;
    }
    switch (line.status) {
      case 0: s.fore = line.group == 0 ? std::optional<std::int32_t>(kCellBlack) : differ(); break;
      case 1: s.fore = kCellBlack; break;
      case 2: s.fore = kCellRed; break;
      case 3: s.fore = kCellBlue; break;
      default: break;  // 4: the grid's own
    }
    return s;
  }
  if (field == QM_FIELD(QMRIMP, AMOUNT)) {
    // In the group view unknown totals count as 0 and give black, so the line's own sign never
    // colours a cell whose text is blank.
    s.fore = sign(group_view && totals.known ? totals.bank : group_view ? 0 : line.amount);
  } else if (field == QM_FIELD(QMRIMP, QMAMOUNT)) {
    s.fore = sign(group_view && totals.known ? totals.book : group_view ? 0 : line.qm_amount);
  } else if (field == "fldVariance") {
    if (group_view) {
      s.fore = sign(totals.known ? totals.bank - totals.book : 0);
    } else if (line.qm_amount == 0) {
      s.fore = kCellBlack;
    } else {
      // This repeats the sign rule of LineVariance, including the group line in error that shows a
      // negative figure at a difference of 0. The two must change together, or the colour will
      // contradict the number.
      const std::int64_t d = line.amount - line.qm_amount;
      s.fore = d < 0 || (d == 0 && line.status == 2 && line.group != 0) ? kCellRed : kCellBlack;
    }
  } else {
    s.fore = std::nullopt;
  }
  return s;
}

std::string GroupStatusText(std::int64_t bank, std::int64_t book) {
  // Two zero totals give an empty text here, whereas LineCellText gives "X" for known totals that
  // are both zero.
  if (bank == 0 && book == 0) return {};
  return bank != book ? "E" : "X";
}

CellStyle GroupCellStyle(std::string_view field, std::int64_t bank, std::int64_t book) {
  CellStyle s;
  s.given = true;
  s.bold = field == "fldStatus";
  if (field == "fldStatus") {
    s.fore = bank != book ? kCellRed : kCellBlack;
    return s;
  }
  // Fields other than the three tested below keep 0 and come out black. With a bank total of -50
  // and a book total of 0 the variance counts as 0, so it is black while the bank amount is red.
  std::int64_t value = 0;
  if (field == QM_FIELD(QMRIMPMM, BKAMOUNT))
    value = bank;
  else if (field == QM_FIELD(QMRIMP, QMAMOUNT))
    value = book;
  else if (field == "fldVariance") value = book == 0 ? 0 : bank - book;
  s.fore = value < 0 ? kCellRed : kCellBlack;
  return s;
}

std::string ReconciledStatusText(std::string_view reconciled) {
  return reconciled == "1" ? "X" : reconciled == "2" ? "E" : reconciled == "3" ? "R" : "";
}

CellStyle TransactionCellStyle(std::string_view field, std::string_view reconciled,
                               std::int64_t bank_amount) {
  CellStyle s;
  if (field == QM_FIELD(QMTRHD, BANKAMOUNT)) {
    s.given = true;
    s.fore = bank_amount < 0 ? kCellRed : kCellBlack;
  } else if (field == QM_FIELD(QMRIMP, STATUS)) {
    s.given = true;
    s.bold = true;
    if (reconciled == "2") s.fore = kCellRed;
    else if (reconciled == "3") s.fore = kCellBlue;
    else if (reconciled != "4") s.fore = kCellBlack;
  }
  return s;
}

// Characters other than digits are dropped before the leading zeros: "00-0120" becomes "000120"
// and then "120". A text of zeros only, or without digits, gives an empty string.
std::string StatementNumberText(std::string_view stored) {
  std::string digits;
  for (char c : stored)
    if (c >= '0' && c <= '9') digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

namespace {

// Positions count from 1, hence the subtraction. The text is cut or padded with blanks to exactly
// the width it replaces, so the key keeps its length and later fields stay in place. The field
// must lie inside the key: one running past the end would lengthen it.
void PutAt(std::string* key, std::size_t position, std::size_t width, std::string_view text) {
  const std::string t = TrimBlanks(text);
  key->replace(position - 1, width, (t.substr(0, width) + std::string(width, ' ')).substr(0, width));
}

}  // namespace

std::string LineRuleKey(std::string_view rules_template, std::string_view category,
                        std::string_view code, std::string_view uniquifier) {
  std::string key(65, ' ');
  PutAt(&key, 1, 12, rules_template);
  PutAt(&key, 13, 12, category);
  // The code fills positions 25 to 54. Position 55 belongs to no field and stays blank, and the
  // uniquifier takes 56 to 65, the end of the key.
  PutAt(&key, 25, 30, code);
  PutAt(&key, 56, 10, uniquifier);
  return key;
}

std::string CodeKey65(std::string_view code) {
  std::string key(65, ' ');
  PutAt(&key, 1, 65, code);
  return key;
}

std::string OtherGroupText(std::int32_t current, std::int32_t other) {
  return "You are currently in Multiple Match ID " + std::to_string(current) +
         " and therefore cannot edit Multiple Match ID " + std::to_string(other) + ".";
}

}  // namespace screens::matching
