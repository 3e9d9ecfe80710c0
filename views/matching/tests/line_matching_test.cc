// Which transaction a statement line matches, on the candidates a
// selection found: text and amount walks, the nearest date, take-over, and
// the statuses a match writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/line_matching.h"
#include "host/core/date_time.h"

namespace {

using namespace qm::matching::engine;
using host::core::Date;
using host::core::Decimal;

constexpr Date kLineDate{20260310};

// A candidate dated `days` from the line (negative: before it), of `cents`.
struct CandidateSpec {
  int days;
  int cents;
  bool matched = false;
  std::int16_t zq_status = 0;
  std::int32_t counter = 0;
};

std::vector<MatchCandidate> Candidates(const std::vector<CandidateSpec>& specs) {
  std::vector<MatchCandidate> out;
  for (const CandidateSpec& s : specs) {
    MatchCandidate c;
    host::core::DateAddDays(kLineDate, s.days, &c.date);
    c.bank_amount = Decimal(s.cents * 10, 3);
    c.matched = s.matched;
    c.zq_status = s.zq_status;
    c.line_counter = s.counter;
    c.uniquifier = static_cast<std::int32_t>(out.size() + 1);
    out.push_back(c);
  }
  return out;
}

struct ChoiceCase {
  const char* name;
  bool by_amount;
  std::int32_t run_start;
  bool later_dates;
  std::vector<CandidateSpec> candidates;
  int line_cents;
  std::optional<std::size_t> taken;
  bool taken_over = false;
};

TEST(LineMatchingChoice, WalksAndNearestDate) {
  const ChoiceCase cases[] = {
      // Two cheques of one reference: during an import the one of the line's amount.
      {"cheque pair, first differs", false, 11, false, {{0, 5000}, {0, 8000}}, 8000, 1},
      {"cheque pair, first equal", false, 11, false, {{0, 8000}, {0, 5000}}, 8000, 0},
      // Matched earlier in this run to a line of another amount: taken over.
      {"take-over", false, 11, false, {{0, 8000, true, 1, 12}}, 8000, 0, true},
      {"no take-over from an earlier run", false, 11, false, {{0, 8000, true, 1, 10}}, 8000,
       std::nullopt},
      {"no take-over of an equal match", false, 11, false, {{0, 8000, true, 0, 12}}, 8000,
       std::nullopt},
      // Only different amounts: the last one not matched, unless a date within 998 days
      // decides (a tie keeps the earlier).
      {"different amounts, last remembered", false, 11, false, {{-1000, 100}, {-1000, 200}},
       300, 1},
      {"different amounts, same distance", false, 11, false, {{-4, 100}, {-4, 200}}, 300, 0},
      {"different amounts, nearest", false, 11, false, {{-1, 100}, {-4, 200}}, 300, 0},
      // Outside a run the first (the selection holds only unmatched ones), then by date.
      {"outside a run, first", false, 0, false, {{0, 100}}, 300, 0},
      {"outside a run, nearer later", false, 0, false, {{-9, 100}, {-2, 100}}, 100, 1},
      // Amounts: three of the line's amount 10, 3 and 0 days before: the same day.
      {"amount, same day", true, 0, false, {{-10, 500}, {-3, 500}, {0, 500}}, 500, 2},
      {"amount, nearest before", true, 0, false, {{-10, 500}, {-3, 500}}, 500, 1},
      {"amount, later passed over", true, 0, false, {{2, 500}}, 500, std::nullopt},
      {"amount, later allowed", true, 0, true, {{2, 500}}, 500, 0},
      {"amount, later among many passed", true, 0, false, {{-5, 500}, {1, 500}}, 500, 0},
      {"amount, later among many allowed", true, 0, true, {{-5, 500}, {1, 500}}, 500, 1},
      {"amount, tie keeps the earlier", true, 0, true, {{-2, 500}, {2, 500}}, 500, 0},
      {"amount, matched never taken", true, 0, false, {{0, 500, true}}, 500, std::nullopt},
      {"amount, matched passed for the next", true, 0, false, {{0, 500, true}, {-6, 500}}, 500,
       1},
      {"amount, 999 days never", true, 0, false, {{-999, 500}, {-1200, 500}}, 500,
       std::nullopt},
      {"amount, 998 days taken", true, 0, false, {{-999, 500}, {-998, 500}}, 500, 1},
      {"no candidates", true, 0, false, {}, 500, std::nullopt},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto candidates = Candidates(c.candidates);
    const MatchTerms line{kLineDate, Decimal(c.line_cents * 10, 3), c.run_start, c.later_dates};
    const MatchChoice got =
        c.by_amount ? ChooseByAmount(candidates, line) : ChooseByText(candidates, line);
    EXPECT_EQ(got.taken, c.taken);
    EXPECT_EQ(got.taken_over, c.taken_over);
    if (c.taken_over) {
      EXPECT_EQ(got.taken_over_counter, c.candidates[*c.taken].counter);
    }
  }
}

// A run of amount matching: lines matched one after the other against the
// candidates of one amount, each transaction a line takes being matched for
// the lines after it. Days are from kLineDate; kUndated is no date.
constexpr int kUndated = 100000;

struct AmountRunCase {
  const char* name;
  bool later_dates;
  std::vector<CandidateSpec> candidates;  // in key order 4: by date, then as stored
  std::vector<int> line_days;
  std::vector<std::optional<std::size_t>> taken;  // each line's, in turn
};

const std::vector<AmountRunCase>& AmountRuns() {
  static const std::vector<AmountRunCase> runs = {
      {"equal dates in key order", false, {{0, 500}, {0, 500}, {0, 500}}, {0, 0, 0, 0},
       {0, 1, 2, std::nullopt}},
      {"the nearest, then the next nearest", false, {{-10, 500}, {-3, 500}, {0, 500}},
       {0, 0, 0, 0}, {2, 1, 0, std::nullopt}},
      {"a tie of dates keeps the first in key order", false,
       {{-1, 500}, {-1, 500}, {-1, 500}, {0, 500}}, {0, 0, 0, 0}, {3, 0, 1, 2}},
      {"already matched passed over", false, {{-1, 500, true}, {-2, 500}, {-1, 500}},
       {0, 0, 0}, {2, 1, std::nullopt}},
      {"later dates: a tie before and after keeps the earlier", true,
       {{-2, 500}, {2, 500}, {2, 500}}, {0, 0, 0, 0}, {0, 1, 2, std::nullopt}},
      {"later dates: the nearer after", true, {{-5, 500}, {1, 500}, {3, 500}}, {0, 0, 0, 0},
       {1, 2, 0, std::nullopt}},
      {"later dates passed over without the switch", false, {{-3, 500}, {1, 500}, {4, 500}},
       {0, 0, 5, 5}, {0, std::nullopt, 2, 1}},
      {"lines of their own dates", false,
       {{-5, 500}, {-4, 500}, {-3, 500}, {-2, 500}, {-1, 500}}, {-3, -3, 0, -10, 0},
       {2, 1, 4, std::nullopt, 3}},
      {"998 days taken, 999 never", false, {{-1200, 500}, {-999, 500}, {-998, 500}}, {0, 0},
       {2, std::nullopt}},
      {"an undated candidate never by date", false, {{kUndated, 500}, {-1, 500}}, {0, 0},
       {1, std::nullopt}},
      {"an undated line takes none of several", false, {{-1, 500}, {0, 500}}, {kUndated},
       {std::nullopt}},
      {"a single candidate, however far", false, {{-1200, 500}}, {0, 0}, {0, std::nullopt}},
      {"a single undated candidate", false, {{kUndated, 500}}, {0}, {0}},
      {"a single candidate after the line", false, {{3, 500}}, {0, 3}, {std::nullopt, 0}},
      {"a single candidate already matched", false, {{0, 500, true}}, {0}, {std::nullopt}},
      {"matched ones among many", false,
       {{-4, 500, true}, {-3, 500}, {-3, 500, true}, {-2, 500, true}, {-1, 500}}, {-2, -2, 0},
       {1, std::nullopt, 4}},
  };
  return runs;
}

std::vector<MatchCandidate> AmountRunCandidates(const AmountRunCase& run) {
  std::vector<MatchCandidate> out = Candidates(run.candidates);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (run.candidates[i].days == kUndated) out[i].date = Date{};
  return out;
}

MatchTerms AmountRunLine(const AmountRunCase& run, int days) {
  MatchTerms line{kLineDate, Decimal(5000, 3), 0, run.later_dates};
  if (days == kUndated)
    line.date = Date{};
  else
    host::core::DateAddDays(kLineDate, days, &line.date);
  return line;
}

// Each line chosen on the whole selection, as read again for every line,
// its transaction then marked matched.
TEST(LineMatchingAmountRun, EachLineOnTheSelectionReadAgain) {
  for (const AmountRunCase& run : AmountRuns()) {
    SCOPED_TRACE(run.name);
    std::vector<MatchCandidate> candidates = AmountRunCandidates(run);
    std::vector<std::optional<std::size_t>> got;
    for (const int days : run.line_days) {
      const MatchChoice c = ChooseByAmount(candidates, AmountRunLine(run, days));
      got.push_back(c.taken);
      if (c.taken) candidates[*c.taken].matched = true;
    }
    EXPECT_EQ(got, run.taken);
  }
}

// The same runs on the candidates selected once, each taken one removed.
TEST(LineMatchingAmountRun, SelectedOnceTakenInTurn) {
  for (const AmountRunCase& run : AmountRuns()) {
    SCOPED_TRACE(run.name);
    AmountCandidates candidates(AmountRunCandidates(run));
    std::vector<std::optional<std::size_t>> got;
    for (const int days : run.line_days) {
      const MatchChoice c = candidates.Choose(AmountRunLine(run, days));
      got.push_back(c.taken);
      if (c.taken) candidates.Take(*c.taken);
    }
    EXPECT_EQ(got, run.taken);
    // The amount count stays every candidate of the amount.
    EXPECT_EQ(candidates.size(), run.candidates.size());
  }
}

// The walk the choice must agree with: every candidate weighed in key
// order, the first of the smallest distance below 999 taken (one candidate:
// taken when open and not after the line).
std::optional<std::size_t> WalkedChoice(const std::vector<MatchCandidate>& candidates,
                                        const MatchTerms& line) {
  if (candidates.size() == 1) {
    const MatchCandidate& k = candidates[0];
    if (!k.matched && (line.later_dates || k.date.ymd <= line.date.ymd)) return 0;
    return std::nullopt;
  }
  const std::int64_t line_day = host::core::DateToDays(line.date);
  std::optional<std::size_t> taken;
  std::int64_t best = kFarthestDays;
  for (std::size_t i = 0; line_day >= 0 && i < candidates.size(); ++i) {
    const MatchCandidate& k = candidates[i];
    const std::int64_t day = host::core::DateToDays(k.date);
    if (k.matched || day < 0 || (!line.later_dates && k.date.ymd > line.date.ymd)) continue;
    const std::int64_t distance = day > line_day ? day - line_day : line_day - day;
    if (distance < best) taken = i, best = distance;
  }
  return taken;
}

// Generated runs (few dates, so many ties; some matched, some undated;
// candidates in date order as key 4 gives them) agree with the walk.
TEST(LineMatchingAmountRun, GeneratedRunsAgreeWithTheWalk) {
  std::uint32_t seed = 121;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const bool later = next(2) == 1;
    std::vector<CandidateSpec> specs;
    const int count = 1 + static_cast<int>(next(12));
    int day = -static_cast<int>(next(1100));
    for (int i = 0; i < count; ++i) {
      day += static_cast<int>(next(3)) * static_cast<int>(next(400));
      specs.push_back({day, 500, next(4) == 0});
    }
    std::vector<MatchCandidate> walked = Candidates(specs);
    if (next(5) == 0) walked[0].date = Date{};
    AmountCandidates selected(walked);
    for (int l = 0; l < count + 2; ++l) {
      MatchTerms line{kLineDate, Decimal(5000, 3), 0, later};
      host::core::DateAddDays(kLineDate, static_cast<int>(next(1500)) - 1000, &line.date);
      const std::optional<std::size_t> want = WalkedChoice(walked, line);
      ASSERT_EQ(selected.Choose(line).taken, want) << "line " << l;
      if (want) {
        walked[*want].matched = true;
        selected.Take(*want);
      }
    }
  }
}

struct OutcomeCase {
  const char* name;
  int bank_cents, recon_cents;
  std::int16_t reconciled;
  int line_cents;
  std::size_t text_count, amount_count;
  bool match_differences;
  bool write;
  std::int16_t line_status, match_status;
};

TEST(LineMatchingOutcome, StatusesOfAMatch) {
  const OutcomeCase cases[] = {
      {"text, equal", 100, 0, 0, 100, 1, 0, false, true, 1, kMatchedEqual},
      {"text, differing matched", 100, 0, 0, 90, 1, 0, true, true, 2, kMatchedDiffering},
      {"text, differing refused", 100, 0, 0, 90, 1, 0, false, false, 2, kUnmatched},
      {"amount, single", 100, 0, 0, 100, 0, 1, false, true, 1, kAmountSingle},
      {"amount, several", 100, 0, 0, 100, 0, 3, false, true, 1, kAmountNearest},
      {"already reconciled", 100, 0, 1, 100, 1, 0, false, true, 1, kAlreadyReconciled},
      {"reconciled in error: its reconciled amount", 100, 90, 2, 90, 1, 0, false, true, 1,
       kAlreadyReconciled},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MatchCandidate k;
    k.bank_amount = Decimal(c.bank_cents * 10, 3);
    k.recon_amount = Decimal(c.recon_cents * 10, 3);
    k.reconciled = c.reconciled;
    const MatchResult r = Outcome(k, Decimal(c.line_cents * 10, 3), c.text_count,
                                  c.amount_count, c.match_differences);
    EXPECT_EQ(r.write, c.write);
    EXPECT_EQ(r.line_status, c.line_status);
    if (r.write) {
      EXPECT_EQ(r.match_status, c.match_status);
    }
  }
}

TEST(LineMatchingKeys, ReferenceRightAlignedDescriptionFirstTwelve) {
  EXPECT_EQ(ReferenceKey("1234"), "        1234");
  EXPECT_EQ(ReferenceKey("  1234  "), "        1234");
  EXPECT_EQ(ReferenceKey("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
  EXPECT_EQ(ReferenceKey(""), std::string(12, ' '));
  EXPECT_EQ(DescriptionKey("Rent for March and April"), "Rent for Mar");
  EXPECT_EQ(DescriptionKey("Rent"), "Rent        ");
}

// The number a prefix's entries continue from: only a reference that begins
// with the prefix gives one, and the prefix's own digits are no part of it.
TEST(LineMatchingKeys, PrefixNumberIsTheDigitsAfterThePrefix) {
  struct Case {
    const char* prefix;
    const char* reference;
    std::optional<std::int64_t> number;
  } const cases[] = {
      {"CK", "  CK00000007", 7},
      {"CK  ", "CK00000120", 120},
      {"B2", "  B200000005", 5},
      {"CK", "  CK", 0},
      {"CK", "  DP00000041", std::nullopt},
      {"CK", "  XCK0000003", std::nullopt},
      {"", "    00000003", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + "|" + c.reference);
    EXPECT_EQ(PrefixNumber(c.prefix, c.reference), c.number);
  }
  EXPECT_EQ(PrefixBound("CK  "), "  CK99999999");
  EXPECT_EQ(PrefixBound("ABCD"), "ABCD99999999");
}

}  // namespace
