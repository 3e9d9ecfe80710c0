// The transaction rules' decisions that need no view: which rule of a
// transaction code takes a statement line, the wildcard comparisons, the
// category names, the next entry number of a category and the draw of a
// rule's uniquifier. The statement matching process view and the rules view
// (QM0051) call them with the fields they read; nothing here touches a
// table, so the same decisions are tested and measured without a session.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/decimal.h"

namespace qm::matching::engine {

// Comparison methods of a rule (its COMPARMETH).
enum ComparisonMethod : std::int16_t {
  kAlways = 0,
  kEqual = 1,
  kContains = 2,
  kWildcardEqual = 3,
  kWildcardContains = 4,
};

// True when both have the same length and every character of the pattern is
// "?" or equals the text's character at the same place.
bool WildcardEquals(std::string_view pattern, std::string_view text);

// A forward scan with a one-step fall-back: "?" stands for one character of
// the text, or for none when the text's character there equals the pattern's
// next one (A?B is contained in AB); after a mismatch the scan falls back by
// one pattern position only (ABC is contained in ABBC). An empty pattern is
// never contained.
bool WildcardContains(std::string_view pattern, std::string_view text);

// A reference or comparison text as the rules compare it: trailing blanks
// removed, upper case by the Windows-1252 rule the statement readers use.
std::string ComparisonText(std::string_view stored);

// The 12-character category name of a bank transaction code's category
// number: 0 "CHEQUES" ... 9 "OTHER"; 99, negative or above 8 "UNKNOWN"
// (a code never belongs to "OTHER", which only the rule set's fallback
// rule carries). Blank-padded to 12.
std::string CodeCategoryName(std::int16_t category);
// The ten category names in their order, blank-padded to 12.
inline constexpr int kCategoryCount = 10;
std::string CategoryName(int index);
inline constexpr std::string_view kOtherCategory = "OTHER";
inline constexpr std::string_view kDefaultCode = "DEFAULTCODE";
inline constexpr std::int32_t kDefaultUniquifier = 10;

// What a rule says of a statement line.
struct RuleTerms {
  std::string_view comparison;  // COMPARDESC as stored (60)
  std::int16_t method = kAlways;
  host::core::Decimal amount;   // STMTAMOUNT; zero for any amount
};
struct LineTerms {
  std::string_view reference;  // REFERENCE as stored (60)
  host::core::Decimal amount;  // AMOUNT
};

enum class Verdict { kPassed, kFallback, kTaken };

// The search over one transaction code's rules in key order 0: offer each
// rule; the first taken ends the search, and without one the last fallback
// offered is the rule applied.
class RuleSearch {
 public:
  explicit RuleSearch(LineTerms line);
  // What the rule says of the line; a fallback replaces an earlier one.
  Verdict Offer(const RuleTerms& rule, std::int64_t rule_id);
  std::optional<std::int64_t> taken() const { return taken_; }
  std::optional<std::int64_t> fallback() const { return fallback_; }
  // The rule applied: the one taken, else the last fallback.
  std::optional<std::int64_t> chosen() const { return taken_ ? taken_ : fallback_; }

 private:
  LineTerms line_;
  std::string text_;  // the line's reference as compared
  std::optional<std::int64_t> taken_, fallback_;
};

// The NEXTNUMBER after `next`: read as a number, one added, written back as
// eight digits zero-filled. Nothing when `next` is not a number or the
// counter would pass 99999999.
std::optional<std::string> AdvancedNumber(std::string_view next);

// The project's own generator of rule uniquifiers (splitmix64): the same seed
// draws the same numbers, so a test fixes the seed; the view seeds it from
// the clock and the process.
class UniquifierSource {
 public:
  explicit UniquifierSource(std::uint64_t seed) : state_(seed) {}
  // A number from 1 to 32760, drawn again while it equals the last one drawn
  // or `taken` says a rule of the key already has it. Nothing only when
  // every number is refused.
  std::optional<std::int32_t> Draw(const std::function<bool(std::int32_t)>& taken);

 private:
  std::uint64_t Next();
  std::uint64_t state_;
  std::int32_t last_ = 0;
};

inline constexpr std::int32_t kHighestUniquifier = 32760;

}  // namespace qm::matching::engine
