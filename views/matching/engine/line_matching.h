// Which open transaction a statement line matches, decided on the
// candidates a selection found: no view, no table. The statement matching
// process view (QM0096) selects the candidates through the transaction
// headers' keys (bank and reference, bank and description, bank and amount),
// hands them here in key order and writes what comes back.
//
// Text mode walks the candidates of one reference (or description) in key
// order 0; amount mode those of one amount in key order 4, so by date. When
// more than one candidate was found the nearest date decides among those
// not yet matched, the walk's choice standing unless a later candidate is
// nearer; a take-over (a transaction matched earlier in the same run to a
// line whose amount differed, now found by a line of its exact amount) is
// final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::matching::engine {

// A transaction header as matching reads it.
struct MatchCandidate {
  std::string reference;  // REFERENCE (12)
  std::int32_t uniquifier = 0;
  host::core::Date date;
  host::core::Decimal bank_amount;   // BANKAMOUNT
  host::core::Decimal recon_amount;  // RECONAMNT
  bool matched = false;              // SWPLIN
  std::int16_t zq_status = 0;        // ZQIMPSTAT
  std::int32_t line_counter = 0;     // PLINUNIQ
  std::int16_t reconciled = 0;       // RECONCILED
  std::string description;           // TEXTDESC (60)
};

struct MatchTerms {
  host::core::Date date;        // the line's DATE
  host::core::Decimal amount;   // the line's AMOUNT
  std::int32_t run_start = 0;   // the first line counter of the import run; 0 outside one
  bool later_dates = false;     // SWLATRSTDT 1: a transaction dated after the line may match
};

// Distances of this many days or more never match by date.
inline constexpr std::int64_t kFarthestDays = 999;

struct MatchChoice {
  std::optional<std::size_t> taken;  // index into the candidates
  bool taken_over = false;           // the transaction leaves the line `taken_over_counter`
  std::int32_t taken_over_counter = 0;
};

MatchChoice ChooseByText(const std::vector<MatchCandidate>& candidates, const MatchTerms& line);
MatchChoice ChooseByAmount(const std::vector<MatchCandidate>& candidates, const MatchTerms& line);

// The candidates of one amount, selected once for a run of amount matching
// (every transaction of the amount, matched ones included, in key order 4),
// the open ones kept ordered by date: a line's choice is a few look-ups
// instead of a walk of them all, and the same as ChooseByAmount's on the
// selection read again with the transactions taken since marked matched.
class AmountCandidates {
 public:
  explicit AmountCandidates(std::vector<MatchCandidate> candidates);

  // Every candidate of the amount (the amount count).
  std::size_t size() const { return candidates_.size(); }
  const MatchCandidate& operator[](std::size_t i) const { return candidates_[i]; }

  MatchChoice Choose(const MatchTerms& line) const;
  // Candidate `i` matched: no later line takes it.
  void Take(std::size_t i);

 private:
  // An open candidate with a date: its date, then its place in key order.
  using Open = std::pair<std::int32_t, std::size_t>;
  std::optional<std::size_t> FirstOn(std::int32_t ymd) const;

  std::vector<MatchCandidate> candidates_;
  std::set<Open> open_;
};

// Match statuses of a line (IMPSTATUS).
enum MatchStatus : std::int16_t {
  kMatchedEqual = 0, kMatchedDiffering = 1, kAmountSingle = 2, kAmountNearest = 3,
  kAlreadyReconciled = 4, kUnmatched = 5,
};

// What a taken candidate writes into the line.
struct MatchResult {
  bool write = false;           // false: the amounts differ and differences are not matched
  std::int16_t line_status = 0;  // STATUS: 1 equal amounts, 2 different
  std::int16_t match_status = kUnmatched;
  host::core::Decimal amount;   // QMAMOUNT: RECONAMNT when reconciled in error, else BANKAMOUNT
};

// `text_count` and `amount_count`: the candidates of the text and of the
// amount selection that ran (0 for the one that did not); `match_differences`
// SWMATCHERR 1.
MatchResult Outcome(const MatchCandidate& taken, const host::core::Decimal& line_amount,
                    std::size_t text_count, std::size_t amount_count, bool match_differences);

// The keys a line's text is looked up by: the reference trimmed and
// right-aligned in 12 (as transaction references are stored), and the first
// 12 characters of the text blank-padded.
std::string ReferenceKey(std::string_view text);
std::string DescriptionKey(std::string_view text);

// Renumbering a prefix's lines: the reference key below which the bank's
// highest transaction reference of `prefix` lies, and the number that
// reference ends in (the digits after the prefix; none when the reference
// does not begin with the prefix). A prefix's own digits never count.
std::string PrefixBound(std::string_view prefix);
std::optional<std::int64_t> PrefixNumber(std::string_view prefix, std::string_view reference);

}  // namespace qm::matching::engine
