/*
 * Computes each authority's tax and the shared net base in three passes: one decides who is
 * included and sums those rates, one takes the included taxes out of the amount, and one fills in
 * the excluded taxes. Results gather in a local vector, so an early return leaves *out untouched.
 */
#include "tax_calculation.h"

namespace host::modules::tx {
namespace {

using core::Decimal;

const Decimal kHundred = Decimal::FromInt(100);

bool IsIncluded(InclusiveMode mode, const AuthorityRate& a) {
  return mode == InclusiveMode::kAll || (mode == InclusiveMode::kMixed && a.included);
}

// value x rate / divisor, rounded once to `decimals`.
Status Share(const Decimal& value, const Decimal& rate, const Decimal& divisor, int decimals,
             Decimal* out) {
  Decimal product;
  if (Status s = value.Mul(rate, &product); s != 0) return s;
  Status s = product.Div(divisor, decimals, out);
  // A zero divisor means the included rates sum to -100, which is a fault of the input.
  return s == status::kDivideByZero ? status::kInvalidValue : s;
}

}  // namespace

Status CalculateTax(const Decimal& amount, std::span<const AuthorityRate> authorities,
                    InclusiveMode mode, int decimals, std::vector<AuthorityTax>* out) {
  if (out == nullptr || decimals < 0 || decimals > core::kMaxScale) return status::kInvalidValue;
  std::vector<AuthorityTax> result(authorities.size());
  Decimal included_rates;
  for (std::size_t i = 0; i < authorities.size(); ++i) {
    result[i].included = IsIncluded(mode, authorities[i]);
    if (result[i].included)
      if (Status s = included_rates.Add(authorities[i].rate, &included_rates); s != 0) return s;
  }
  Decimal divisor;
  if (Status s = kHundred.Add(included_rates, &divisor); s != 0) return s;

  // The included taxes first: the net base is what they leave of the amount.
  Decimal base = amount;
  // With 115 and included rates 5 and 10 the divisor is 115, the taxes are 5 and 10, and the base
  // ends at 100.
  for (std::size_t i = 0; i < authorities.size(); ++i) {
    if (!result[i].included) continue;
    if (Status s = Share(amount, authorities[i].rate, divisor, decimals, &result[i].tax); s != 0)
      return s;
    if (Status s = base.Sub(result[i].tax, &base); s != 0) return s;
  }
  // Needs a pass of its own: an excluded authority may stand before an included one, and the base
  // is final only now.
  for (std::size_t i = 0; i < authorities.size(); ++i) {
    if (!result[i].included)
      if (Status s = Share(base, authorities[i].rate, kHundred, decimals, &result[i].tax); s != 0)
        return s;
    result[i].taxable_base = base;
  }
  *out = std::move(result);
  return status::kOk;
}

}  // namespace host::modules::tx
