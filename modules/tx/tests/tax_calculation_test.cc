// The tax rule of TX0901 on worked cases: excluded, included and mixed tax,
// one and several authorities, zero rates and the rounding.
#include "modules/tx/tax_calculation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::modules::tx {
namespace {

using core::Decimal;

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. A literal
// that does not parse fails the test, with its text shown, and the helper still returns.
Decimal D(const char* text) {
  Decimal d;
  EXPECT_EQ(Decimal::Parse(text, &d), status::kOk) << text;
  return d;
}

struct Authority {
  const char* rate;
  bool included;
};
struct Expected {
  const char* tax;
  const char* base;
};
// One worked calculation. Amounts are texts, so 9.975 is parsed as written and never passes
// through a binary float; expected holds one entry per authority, in the same order.
struct Case {
  const char* name;
  const char* amount;
  std::vector<Authority> authorities;
  InclusiveMode mode;
  int decimals;
  std::vector<Expected> expected;
};

constexpr auto kNone = InclusiveMode::kNone;
constexpr auto kMixed = InclusiveMode::kMixed;
constexpr auto kAll = InclusiveMode::kAll;

// Under kAll the switch of an authority does not matter: IncludedOne has it off, yet 105.00 splits
// into 100.00 and 5.00. IncludedOneRounded is 100 x 13 / 113 = 11.504, so 11.50 and a base of
// 88.50. NoDecimals is 61.725 rounded to 62, while its base keeps 1234.50.
const Case kCases[] = {
    {"ExcludedOne", "100.00", {{"5", false}}, kNone, 2, {{"5.00", "100.00"}}},
    {"ExcludedTwoOnTheSameBase", "100.00", {{"5", false}, {"8", false}}, kNone, 2,
     {{"5.00", "100.00"}, {"8.00", "100.00"}}},
    {"IncludedOne", "105.00", {{"5", false}}, kAll, 2, {{"5.00", "100.00"}}},
    {"IncludedOneRounded", "100.00", {{"13", true}}, kAll, 2, {{"11.50", "88.50"}}},
    {"IncludedSmallAmount", "10.00", {{"5", true}}, kMixed, 2, {{"0.48", "9.52"}}},
    // Both taxes are taken out of the amount together: 113 = 100 + 5 + 8.
    {"IncludedTwo", "113.00", {{"5", false}, {"8", false}}, kAll, 2,
     {{"5.00", "100.00"}, {"8.00", "100.00"}}},
    // The excluded tax is on the net base, not on the included tax.
    {"MixedBySwitch", "108.00", {{"5", false}, {"8", true}}, kMixed, 2,
     {{"5.00", "100.00"}, {"8.00", "100.00"}}},
    {"NoneIgnoresTheSwitches", "100.00", {{"5", true}, {"8", true}}, kNone, 2,
     {{"5.00", "100.00"}, {"8.00", "100.00"}}},
    {"ZeroRateExcluded", "100.00", {{"0", false}, {"5", false}}, kNone, 2,
     {{"0.00", "100.00"}, {"5.00", "100.00"}}},
    {"ZeroRateIncluded", "100.00", {{"0", true}}, kAll, 2, {{"0.00", "100.00"}}},
    {"HalfRoundsAwayFromZero", "10.10", {{"5", false}}, kNone, 2, {{"0.51", "10.10"}}},
    {"NegativeMirrorsPositive", "-10.10", {{"5", false}}, kNone, 2, {{"-0.51", "-10.10"}}},
    {"NoDecimals", "1234.50", {{"5", false}}, kNone, 0, {{"62", "1234.50"}}},
    {"ThreeDecimals", "10.10", {{"5", false}}, kNone, 3, {{"0.505", "10.10"}}},
    {"FractionalRate", "200.00", {{"9.975", false}}, kNone, 2, {{"19.95", "200.00"}}},
    {"NoAuthorities", "100.00", {}, kNone, 2, {}},
};

class TaxCalculation : public ::testing::TestWithParam<Case> {};

// The call and the size are asserted, not just expected, because the loop indexes both lists with
// the same i.
TEST_P(TaxCalculation, WorkedCase) {
  const Case& c = GetParam();
  std::vector<AuthorityRate> rates;
  for (const Authority& a : c.authorities) rates.push_back({D(a.rate), a.included});
  std::vector<AuthorityTax> out;
  ASSERT_EQ(CalculateTax(D(c.amount), rates, c.mode, c.decimals, &out), status::kOk);
  ASSERT_EQ(out.size(), c.expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].tax, D(c.expected[i].tax)) << "authority " << i + 1 << ": "
                                                << out[i].tax.ToString();
    EXPECT_EQ(out[i].taxable_base, D(c.expected[i].base))
        << "authority " << i + 1 << ": " << out[i].taxable_base.ToString();
  }
}

// The case name becomes part of the test's name, so names must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, TaxCalculation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The amount always splits exactly into the base and the included taxes,
// whatever the rounding of each tax.
TEST(TaxCalculationSplit, IncludedTaxesAndBaseAddUpToTheAmount) {
  // Together the rates make 21.975 percent, which seldom divides evenly. For 1.00 the taxes come
  // to about 0.041, 0.057 and 0.082; rounded to 0.04, 0.06 and 0.08 they leave 0.82 for the base.
  const std::vector<AuthorityRate> rates = {{D("5"), true}, {D("7"), true}, {D("9.975"), true}};
  for (const char* amount : {"0.01", "1.00", "99.99", "1234.57", "-77.77"}) {
    std::vector<AuthorityTax> out;
    ASSERT_EQ(CalculateTax(D(amount), rates, kAll, 2, &out), status::kOk);
    // All the taxes share one base, so it is counted once, from the first authority, before each
    // tax is added.
    Decimal sum = out[0].taxable_base;
    for (const AuthorityTax& t : out) ASSERT_EQ(sum.Add(t.tax, &sum), status::kOk);
    EXPECT_EQ(sum, D(amount)) << amount;
  }
}

TEST(TaxCalculationRefusals, LeaveTheResultUntouched) {
  // At -100 percent an included tax makes the divisor 1 + rate / 100 zero, so no base can be
  // derived from the amount.
  const std::vector<AuthorityRate> hundred_off = {{D("-100"), true}};
  const std::vector<AuthorityRate> five = {{D("5"), false}};
  // The rates are held by reference, so the two vectors above must outlive the table.
  struct Refusal {
    const char* name;
    const std::vector<AuthorityRate>& rates;
    InclusiveMode mode;
    int decimals;
  } refusals[] = {
      {"negative decimals", five, kNone, -1},
      {"too many decimals", five, kNone, core::kMaxScale + 1},
      {"included rates of -100", hundred_off, kAll, 2},
  };
  for (const Refusal& r : refusals) {
    // The result starts with one recognisable row; a refusal that cleared, resized or overwrote it
    // would show in the checks below.
    std::vector<AuthorityTax> out(1);
    out[0].tax = D("9.99");
    EXPECT_EQ(CalculateTax(D("100"), r.rates, r.mode, r.decimals, &out), status::kInvalidValue)
        << r.name;
    ASSERT_EQ(out.size(), 1u) << r.name;
    EXPECT_EQ(out[0].tax, D("9.99")) << r.name;
  }
}

}  // namespace
}  // namespace host::modules::tx
