#include "line_matching.h"

#include <iterator>
#include <utility>

#include "host/core/text.h"

namespace qm::matching::engine {

using host::core::Decimal;

namespace {

constexpr std::size_t kKeySize = 12;

// The nearest-dated candidate from `from` on, not yet matched and not dated
// after the line (unless later dates may match): a distance of 0 ends the
// search, a smaller distance than the best so far replaces the choice, a
// tie keeps the earlier one. `taken` keeps the walk's choice when nothing
// here is nearer than kFarthestDays.
void Nearest(const std::vector<MatchCandidate>& candidates, std::size_t from,
             const MatchTerms& line, std::optional<std::size_t>* taken) {
  const std::int64_t line_day = host::core::DateToDays(line.date);
  if (line_day < 0) return;
  std::int64_t best = kFarthestDays;
  for (std::size_t i = from; i < candidates.size(); ++i) {
    const MatchCandidate& k = candidates[i];
    if (k.matched || (!line.later_dates && k.date.ymd > line.date.ymd)) continue;
    const std::int64_t day = host::core::DateToDays(k.date);
    if (day < 0) continue;
    const std::int64_t distance = day > line_day ? day - line_day : line_day - day;
    if (distance == 0) {
      *taken = i;
      return;
    }
    if (distance < best) {
      *taken = i;
      best = distance;
    }
  }
}

}  // namespace

MatchChoice ChooseByText(const std::vector<MatchCandidate>& candidates, const MatchTerms& line) {
  MatchChoice c;
  if (candidates.empty()) return c;
  std::size_t from = 0;
  if (line.run_start == 0) {
    // The selection holds only transactions not yet matched.
    c.taken = 0;
  } else {
    std::optional<std::size_t> remembered;
    bool stopped = false;
    for (std::size_t i = 0; i < candidates.size() && !stopped; ++i) {
      const MatchCandidate& k = candidates[i];
      const bool equal = k.bank_amount == line.amount;
      if (!k.matched && equal) {
        c.taken = from = i;
        stopped = true;
      } else if (k.matched && equal && k.zq_status == kMatchedDiffering &&
                 k.line_counter >= line.run_start) {
        c.taken = i;
        c.taken_over = true;
        c.taken_over_counter = k.line_counter;
        return c;
      } else if (!k.matched) {
        remembered = i;
      }
    }
    if (!stopped) c.taken = remembered;
  }
  if (candidates.size() > 1) Nearest(candidates, from, line, &c.taken);
  return c;
}

MatchChoice ChooseByAmount(const std::vector<MatchCandidate>& candidates, const MatchTerms& line) {
  return AmountCandidates(candidates).Choose(line);
}

AmountCandidates::AmountCandidates(std::vector<MatchCandidate> candidates)
    : candidates_(std::move(candidates)) {
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const MatchCandidate& k = candidates_[i];
    // An undated candidate is never taken by date.
    if (!k.matched && host::core::DateToDays(k.date) >= 0) open_.insert({k.date.ymd, i});
  }
}

std::optional<std::size_t> AmountCandidates::FirstOn(std::int32_t ymd) const {
  const auto it = open_.lower_bound({ymd, 0});
  if (it == open_.end() || it->first != ymd) return std::nullopt;
  return it->second;
}

// One candidate is taken when it is open and not dated after the line
// (unless later dates may match), however far. Among several, the nearest
// open date within kFarthestDays, the first in key order among equally
// near ones (Nearest's rule): one on the line's date, else the nearer of
// the latest before it and (when later dates may match) the earliest after.
MatchChoice AmountCandidates::Choose(const MatchTerms& line) const {
  MatchChoice c;
  if (candidates_.size() == 1) {
    const MatchCandidate& k = candidates_.front();
    if (!k.matched && (line.later_dates || k.date.ymd <= line.date.ymd)) c.taken = 0;
    return c;
  }
  const std::int64_t line_day = host::core::DateToDays(line.date);
  if (candidates_.empty() || line_day < 0) return c;
  if ((c.taken = FirstOn(line.date.ymd))) return c;
  // No open candidate on the line's date: the first one after it is the
  // earliest of the first later date.
  const auto later = open_.lower_bound({line.date.ymd, 0});
  std::optional<std::size_t> before, after;
  std::int64_t before_distance = kFarthestDays, after_distance = kFarthestDays;
  if (later != open_.begin()) {
    before = FirstOn(std::prev(later)->first);
    before_distance = line_day - host::core::DateToDays(candidates_[*before].date);
  }
  if (line.later_dates && later != open_.end()) {
    after = later->second;
    after_distance = host::core::DateToDays(candidates_[*after].date) - line_day;
  }
  if (before_distance < after_distance ||
      (before_distance == after_distance && before && after && *before < *after))
    c.taken = before_distance < kFarthestDays ? before : std::nullopt;
  else
    c.taken = after_distance < kFarthestDays ? after : std::nullopt;
  return c;
}

void AmountCandidates::Take(std::size_t i) {
  MatchCandidate& k = candidates_[i];
  if (k.matched) return;
  k.matched = true;
  open_.erase({k.date.ymd, i});
}

MatchResult Outcome(const MatchCandidate& taken, const Decimal& line_amount,
                    std::size_t text_count, std::size_t amount_count, bool match_differences) {
  MatchResult r;
  r.amount = taken.reconciled == 2 ? taken.recon_amount : taken.bank_amount;
  const bool equal = r.amount == line_amount;
  r.line_status = equal ? 1 : 2;
  if (!equal && !match_differences) return r;
  r.write = true;
  if (equal)
    r.match_status = amount_count > 0 ? kAmountSingle : kMatchedEqual;
  else
    r.match_status = text_count > 0 ? kMatchedDiffering : kMatchedEqual;
  if (amount_count > 1 && r.match_status != kMatchedDiffering) r.match_status = kAmountNearest;
  if (taken.reconciled != 0) r.match_status = kAlreadyReconciled;
  return r;
}

std::string ReferenceKey(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(kKeySize, ' ');
  text = text.substr(first);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (text.size() >= kKeySize) return std::string(text.substr(0, kKeySize));
  return std::string(kKeySize - text.size(), ' ') + std::string(text);
}

std::string DescriptionKey(std::string_view text) {
  std::string key(text.substr(0, kKeySize));
  key.resize(kKeySize, ' ');
  return key;
}

std::string PrefixBound(std::string_view prefix) {
  return ReferenceKey(host::core::Trimmed(prefix) + "99999999");
}

std::optional<std::int64_t> PrefixNumber(std::string_view prefix, std::string_view reference) {
  const std::string p = host::core::Trimmed(prefix);
  const std::size_t first = reference.find_first_not_of(' ');
  const std::string r =
      first == std::string_view::npos ? "" : host::core::Trimmed(reference.substr(first));
  if (p.empty() || !r.starts_with(p)) return std::nullopt;
  std::int64_t number = 0;
  int digits = 0;
  for (const char c : std::string_view(r).substr(p.size()))
    if (c >= '0' && c <= '9' && digits++ < 12) number = number * 10 + (c - '0');
  return number;
}

}  // namespace qm::matching::engine
