// What matching by hand decides without a view: the import status of a
// line matched by hand, how the bank's matched total moves with a match and
// an unmatch, the statement grid's computed cells and their styles, and the
// object keys of the screens the grid opens. Amounts are ten-thousandths,
// as editor_filters.h keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens::matching {

// IMPSTATUS values the editor writes and reads.
inline constexpr std::int16_t kImpReferenceAndAmount = 0, kImpReferenceOnly = 1,
                              kImpAmountOnly = 2, kImpAmountOfSeveral = 3,
                              kImpReconciled = 4, kImpUnmatched = 5, kImpSeveralTotal = 6,
                              kImpPostedBatches = 7, kImpGroupMember = 8;

// The import status of a line after a match by hand: the references are
// compared trimmed and right-aligned in 12 characters (a longer text keeps
// its first 12); `reconciled` is the transaction's RECONCILED, `qm_amount`
// the line's matched total with the new transaction, `allocations` the
// line's ALLOCCOUNT with it.
std::int16_t ClassifyManualMatch(std::string_view line_reference,
                                 std::string_view transaction_reference, std::int16_t reconciled,
                                 std::int64_t amount, std::int64_t qm_amount,
                                 std::int32_t candidates, std::int32_t allocations);

// How much the bank's matched total grows when a transaction of
// `bank_amount` is matched to a line of `amount` whose matched total is now
// `qm_amount`, and how much it shrinks when one is unmatched (`qm_amount`
// the line's total without it).
std::int64_t MatchedTotalGrowth(std::int64_t amount, std::int64_t qm_amount,
                                std::int64_t bank_amount);
std::int64_t MatchedTotalShrink(std::int64_t amount, std::int64_t qm_amount,
                                std::int64_t bank_amount);

// A statement line as its computed cells read it, and its group's totals
// (known: the group read answered, a missing group with zero totals).
struct LineCellData {
  std::int64_t amount = 0, qm_amount = 0;
  std::int16_t status = 0;
  std::int32_t group = 0;  // MTMUNIQ
};
struct GroupTotals {
  bool known = false;
  std::int64_t bank = 0, book = 0;
};
// Whether an option of the options list shows each group line with its
// group's totals (2, 9 and 10).
bool GroupViewOption(int option);

// The text of a computed cell (AMOUNT, QMAMOUNT, fldVariance, SHOWSTATUS);
// nothing where the grid keeps its own text. `group_view`: the line's
// group is shown whole; `totals` are its group's, read only where needed
// (the line in the group view, or of STATUS 0 in a group).
std::optional<std::string> LineCellText(std::string_view field, const LineCellData& line,
                                        bool group_view, const GroupTotals& totals,
                                        int decimals);
// Whether the cell needs its group's totals.
bool LineCellNeedsGroup(std::string_view field, const LineCellData& line, bool group_view);

// A cell's style: colours are BGR values (red 255, blue 16711680).
inline constexpr std::int32_t kCellBlack = 0x000000, kCellRed = 0x0000FF,
                              kCellBlue = 0xFF0000, kCellWhite = 0xFFFFFF;
struct CellStyle {
  bool given = false;
  bool bold = false;
  std::optional<std::int32_t> fore;  // nothing: the grid's own
  std::int32_t back = kCellWhite;
};
CellStyle LineCellStyle(std::string_view field, const LineCellData& line, bool group_view,
                        const GroupTotals& totals);

// The match groups' grid (the editor's multiple mode and the history
// screen): a group's status text, empty when both totals are 0, "E" when
// they differ, "X" when they agree; and its cells' style: the status bold,
// black where the totals agree and red where they differ; the amounts and
// the variance (0 while the cash book total is 0) red below zero; every
// other cell black.
std::string GroupStatusText(std::int64_t bank, std::int64_t book);
CellStyle GroupCellStyle(std::string_view field, std::int64_t bank, std::int64_t book);

// The cash book transactions' grid (the editor's and the history
// screen's): STATUS shows RECONCILED 1 "X", 2 "E", 3 "R" and nothing
// else; it is bold, red for 2, blue for 3, the grid's own for 4 and black
// otherwise; BANKAMOUNT is red below zero. Other cells are not given.
std::string ReconciledStatusText(std::string_view reconciled);
CellStyle TransactionCellStyle(std::string_view field, std::string_view reconciled,
                               std::int64_t bank_amount);

// A statement number as the grid shows it: digits without leading zeros,
// empty for 0.
std::string StatementNumberText(std::string_view stored);

// The rules screen's key of a line's rule: 65 characters, the template
// from 1, the category at 13 (12), the code at 25 (30), the rule's
// uniquifier at 56 (10).
std::string LineRuleKey(std::string_view rules_template, std::string_view category,
                        std::string_view code, std::string_view uniquifier);
// A code left-aligned in 65 characters (the source codes and distribution
// sets screens).
std::string CodeKey65(std::string_view code);

// The error of a click on a line or transaction of another group.
std::string OtherGroupText(std::int32_t current, std::int32_t other);

}  // namespace screens::matching
