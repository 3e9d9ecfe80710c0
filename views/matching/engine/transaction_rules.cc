// The view-free decisions of the transaction rules (transaction_rules.h).
#include "transaction_rules.h"

#include <array>
#include <charconv>

#include "host/core/text.h"

namespace qm::matching::engine {
namespace {

constexpr std::size_t kCategorySize = 12, kReferenceSize = 60;
constexpr std::array<std::string_view, kCategoryCount> kCategories = {
    "CHEQUES", "DEPOSITS", "TRANSFERS", "STOPORDERS", "FOREX",
    "BANKCHARGES", "INTEREST", "ADJUSTMENTS", "UNKNOWN", "OTHER"};
// The index of "UNKNOWN" in the list above; the two must move together. CodeCategoryName uses it
// both as the highest number it accepts and as the replacement for the rest.
constexpr int kUnknown = 8;
constexpr int kRandomDraws = 64;

bool AmountHolds(const RuleTerms& rule, const LineTerms& line) {
  return rule.amount.IsZero() || rule.amount == line.amount;
}

}  // namespace

// The lengths must agree exactly. Offer passes both texts through ComparisonText first, so
// trailing blanks do not count.
bool WildcardEquals(std::string_view pattern, std::string_view text) {
  if (pattern.size() != text.size()) return false;
  for (std::size_t k = 0; k < pattern.size(); ++k)
    if (pattern[k] != '?' && pattern[k] != text[k]) return false;
  return true;
}

bool WildcardContains(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return false;
  std::size_t i = 0;
  // A pattern that starts with a plain character can skip to that character's first place in the
  // text, and fails at once when there is none.
  if (pattern[0] != '?') {
    i = text.find(pattern[0]);
    if (i == std::string_view::npos) return false;
  }
  // The position just after the text's last character is visited too: it
  // finishes a match whose last pattern character was the text's last.
  std::size_t j = 0;
  for (; i <= text.size(); ++i) {
    if (j == pattern.size()) return true;
    const char here = i < text.size() ? text[i] : '\0';
    // ABC in ABBC: A and B bring j to 2, the second B differs from C and drops j to 1, then
    // matches B again for 2, and C makes it 3. The next round finds the pattern complete.
    if (pattern[j] == '?')
      ++j;
    else if (here != pattern[j] && j > 0)
      --j;
    if (j < pattern.size() && i < text.size() && here == pattern[j]) ++j;
  }
  return false;
}

std::string ComparisonText(std::string_view stored) {
  std::string text = host::core::Trimmed(stored);
  for (char& c : text) c = static_cast<char>(host::core::UpperCase1252(static_cast<std::uint8_t>(c)));
  return text;
}

// The index must be 0 to 9; at() throws std::out_of_range for others. Numbers read from a record
// go through CodeCategoryName, which limits them first.
std::string CategoryName(int index) {
  return host::core::Fixed(kCategories.at(static_cast<std::size_t>(index)), kCategorySize);
}

std::string CodeCategoryName(std::int16_t category) {
  return CategoryName(category >= 0 && category <= kUnknown ? category : kUnknown);
}

// The reference is folded once here rather than for each rule. line_ keeps only a view of the
// stored text, which must outlive the search.
RuleSearch::RuleSearch(LineTerms line) : line_(line), text_(ComparisonText(line.reference)) {}

Verdict RuleSearch::Offer(const RuleTerms& rule, std::int64_t rule_id) {
  if (taken_) return Verdict::kPassed;
  Verdict verdict = Verdict::kPassed;
  switch (rule.method) {
    case kAlways:
      verdict = Verdict::kFallback;
      break;
    // Equal text with a different amount still makes the rule a fallback; the two contains methods
    // pass such a rule over.
    case kEqual:
      // The 60 characters as stored: case counts here.
      if (host::core::Fixed(line_.reference, kReferenceSize) ==
          host::core::Fixed(rule.comparison, kReferenceSize))
        verdict = AmountHolds(rule, line_) ? Verdict::kTaken : Verdict::kFallback;
      break;
    // An empty comparison is found in every reference, so such a rule is decided by its amount
    // alone.
    case kContains:
      if (text_.find(ComparisonText(rule.comparison)) != std::string::npos &&
          AmountHolds(rule, line_))
        verdict = Verdict::kTaken;
      break;
    // The amount is not compared for this method.
    case kWildcardEqual:
      if (WildcardEquals(ComparisonText(rule.comparison), text_)) verdict = Verdict::kTaken;
      break;
    case kWildcardContains:
      if (WildcardContains(ComparisonText(rule.comparison), text_) && AmountHolds(rule, line_))
        verdict = Verdict::kTaken;
      break;
    default:
      break;
  }
  if (verdict == Verdict::kTaken) taken_ = rule_id;
  if (verdict == Verdict::kFallback) fallback_ = rule_id;
  return verdict;
}

std::optional<std::string> AdvancedNumber(std::string_view next) {
  const std::string digits = host::core::Trimmed(next);
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // Text such as "12A" stops before its end and is refused, as is a sign. The limit keeps the
  // result within eight digits, so the zero count below cannot go negative: "00000041" gives 42
  // and six zeros in front.
  if (digits.empty() || error != std::errc() || stop != end || value >= 99999999u)
    return std::nullopt;
  std::string out = std::to_string(value + 1);
  return std::string(8 - out.size(), '0') + out;
}

std::uint64_t UniquifierSource::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::optional<std::int32_t> UniquifierSource::Draw(
    const std::function<bool(std::int32_t)>& taken) {
  // last_ starts at 0, outside the range drawn, so it refuses nothing on the first call.
  const auto refused = [&](std::int32_t n) { return n == last_ || (taken && taken(n)); };
  auto n = static_cast<std::int32_t>(Next() % kHighestUniquifier) + 1;
  // A few random draws find a free number while the key holds few rules; a
  // crowded key is then walked from the last draw, so a free number is found
  // whenever there is one.
  for (int draw = 1; draw < kRandomDraws && refused(n); ++draw)
    n = static_cast<std::int32_t>(Next() % kHighestUniquifier) + 1;
  // Steps upward and wraps, 5 to 6 and 32760 to 1, so the bounded walk tries each number once
  // before giving up.
  for (std::int32_t step = 0; step < kHighestUniquifier && refused(n); ++step)
    n = n % kHighestUniquifier + 1;
  if (refused(n)) return std::nullopt;
  last_ = n;
  return n;
}

}  // namespace qm::matching::engine
