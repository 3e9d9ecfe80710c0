// The tax of one amount for the authorities of a tax group: the rule behind
// the tax calculation view TX0901.
//
// Every authority is computed on the same net base B, so that no authority
// is taxed on another's tax:
// - an excluded authority (its tax comes on top of the amount):
//     tax = B x rate / 100;
// - an included authority (the amount already holds its tax):
//     tax = A x rate / (100 + R), R the sum of the included rates;
// - B = A - the included taxes (A itself when none is included).
// With one included authority this is A x rate / (100 + rate). Summing the
// included rates keeps the split exact when several authorities are
// included at once: the amount A is always B plus the included taxes, and
// every included tax is B x rate / 100 before rounding.
//
// Which authorities are included follows the inclusive mode: none, all, or
// (mixed) each authority by its own included switch. Each tax is rounded
// once, half away from zero, to `decimals` places; B is exact (it carries the
// amount's decimals). A negative amount gives negative taxes and base, the
// mirror of the positive one.
//
// The recoverable and expensed parts of a tax are not split here: the
// detail line splits the tax this answers by the authority's recoverable
// rate and switches.
#pragma once

#include <span>
#include <vector>

#include "host/core/decimal.h"
#include "host/core/status.h"

namespace host::modules::tx {

enum class InclusiveMode { kNone = 1, kMixed = 2, kAll = 3 };

struct AuthorityRate {
  core::Decimal rate;     // percent: 13.00000 is 13 %
  bool included = false;  // used in the mixed mode only
};

struct AuthorityTax {
  core::Decimal tax;           // rounded to the decimals asked
  core::Decimal taxable_base;  // B
  bool included = false;       // as the mode decided it
};

// One result per authority, in the order given. Answers 0;
// status::kInvalidValue for decimals outside 0..core::kMaxScale or included
// rates that sum to -100 (no base can be taken out of the amount);
// status::kOverflow when a result exceeds the decimal range. *out is
// unchanged on failure.
Status CalculateTax(const core::Decimal& amount, std::span<const AuthorityRate> authorities,
                    InclusiveMode mode, int decimals, std::vector<AuthorityTax>* out);

}  // namespace host::modules::tx
