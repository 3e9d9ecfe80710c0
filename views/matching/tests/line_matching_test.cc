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
