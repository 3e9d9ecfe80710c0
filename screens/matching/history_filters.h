// What the Pairline history screen QM6207 decides without a view: its
// object key, the filter and order of an import's history lines (QM0066) by
// option, group and category, the filter and order of a line's cash book
// transactions in QM0018 and its form for the history headers QM0023, the
// cells the screen fills itself and the keys of the screens it opens.
// Every text value reaches a filter through FilterQuote; amounts are
// written in plain decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screens::matching {

// The entries of the history screen's options list lOptions.
enum HistoryOption : int {
  kHistoryAll = 0,
  kHistoryCorrect = 1,
  kHistoryMatchedAmount = 2,
  kHistoryMoreThanOne = 3,
  kHistoryMultiple = 4,
  kHistoryManyToOne = 5,
  kHistoryPostedBatches = 6,
};

// The screen's object key. A key without "P_" names nothing (the user's
// default bank); "P_QMBANKDT_" + bank + "_" + uniquifier (every "=" removed
// first) names a cash book transaction; any other "P_" key names an import
// sequence (characters 11-18) of a bank (19 on). Each part is read as far
// as it goes: a part that is missing is empty, a number stops at its first
// non-digit (none: 0).
struct HistoryScreenKey {
  enum class Kind { kDefaultBank, kTransaction, kSequence };
  Kind kind = Kind::kDefaultBank;
  std::string bank;             // trimmed, at most 12 characters
  std::int32_t uniquifier = 0;  // kTransaction
  std::int16_t sequence = 0;    // kSequence
};
HistoryScreenKey ParseHistoryScreenKey(std::string_view key);

// The history lines of an import: bank and sequence, the option's
// condition (Multiple: the group's lines when `group` is not 0, else every
// line of a group), the category when not empty.
std::string HistoryLinesFilter(std::string_view bank, std::int32_t sequence, int option,
                               std::int32_t group, std::string_view category);
// The option's condition alone, as the lines filter adds it (Multiple
// without a group).
std::string HistoryOptionCondition(int option);
// The key order of QM0066 for an option and an entry of the sort list:
// 12 for Multiple whatever the sort; otherwise Reference 1, Date 2,
// Amount 3, QM Reference 4, Statement 5, Trans.Code 8, GL Account 9,
// Category 10 (1 for an entry out of range).
std::int16_t HistoryLinesOrder(int option, int sort);
// The details form's reference search and finder: the lines of the
// sequence shown (bank, sequence, COUNTER below 2000000) with the option's
// condition and the category; with `reference` only that line.
std::string HistoryDetailsFilter(std::string_view bank, std::int32_t sequence,
                                 std::string_view reference, int option,
                                 std::string_view category);

// The history line whose cash book transactions are looked up.
struct HistoryLine {
  std::string bank;
  std::int16_t import_status = 0;  // IMPSTATUS
  std::int32_t origin = 0;         // ORIGCOUNT
  std::int32_t uniquifier = 0;     // the matched transaction's
  std::string amount;              // AMOUNT as the view gives it
  std::string qm_reference;        // QMREF
  std::int32_t group = 0;          // MTMUNIQ
};
// The transactions' filter on QM0018 and its key order (-1: the order of
// the previous selection).
struct HistoryTransactionFilter {
  std::string text;
  std::int16_t order = -1;
  bool operator==(const HistoryTransactionFilter&) const = default;
};
HistoryTransactionFilter HistoryPlinSQL(const HistoryLine& line);
// The same selection on the history headers QM0023: orders 14, 12 and 13
// become 10, 11 and 12, and the use condition (QM0023 has no SWUSED) is
// dropped.
HistoryTransactionFilter ToHistoryHeaders(const HistoryTransactionFilter& open);
// The transactions of a group (option Multiple).
std::string HistoryGroupTransactionsFilter(std::string_view bank, std::int32_t group);

// Cells the screen fills itself.
// The Batch cell: empty for "000000" (and for an empty batch), else
// batch + " - " + entry.
std::string HistoryBatchCell(std::string_view batch, std::string_view entry);
// The cash book grid's Used cell: "Yes" for an unused transaction and for
// one matched with the current line (its ZQUNIQORIG the line's ORIGCOUNT),
// else "Used".
bool HistoryTransactionOfLine(std::int32_t used, std::int32_t transaction_origin,
                              std::int32_t line_origin);
// The reconciled amount of a transaction by its RECONCILED: 1 its bank
// amount, 2 its reconciled amount, else 0.
std::int64_t HistoryReconciledAmount(std::int32_t reconciled, std::int64_t bank_amount,
                                     std::int64_t reconciled_amount);

// The object keys of the screens the history screen opens.
// QM6400: "P_QMRECHD_" + bank + "_" + rules template + "_" + sequence.
std::string HistoryPrintKey(std::string_view bank, std::string_view rules, std::int32_t sequence);
// QM6600: "P_QMRECH_" + bank + "_" + reference + "_" + uniquifier, then
// "_HS" for a transaction read from the history headers, "_QM" otherwise.
std::string HistoryTransactionKey(std::string_view bank, std::string_view reference,
                                  std::string_view uniquifier, bool history);
// QM6203: the line's rule key (65 characters) with "HIST" at 67-70.
std::string HistoryRulesKey(std::string_view rules, std::string_view category,
                            std::string_view code, std::string_view uniquifier);
// Whether batch + entry name an entry to open: digits only, not all zero.
bool HistoryEntryNamed(std::string_view batch, std::string_view entry);

}  // namespace screens::matching
