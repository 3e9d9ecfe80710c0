/*
 * Finds the dated exchange rate for a currency pair, tests an entered rate against the spread of a
 * table rate, and derives a rate from a pair of amounts. LookupRate reads the rate table before
 * the dated rate, because the table's date matching decides in which direction the dated rate is
 * searched. LookupRate and DeriveRate write their output only on success, so a caller's value
 * survives a failure.
 */
#include "host/services/rates.h"

namespace host::services {

namespace {

RateSearch SearchFor(DateMatching matching) {
  switch (matching) {
    case DateMatching::kLater:
      return RateSearch::kOnOrAfter;
    case DateMatching::kEarlier:
      return RateSearch::kOnOrBefore;
    case DateMatching::kExact:
      break;
  }
  // kExact and a value outside the enumeration both end here, with the strictest search.
  return RateSearch::kExact;
}

}  // namespace

Status LookupRate(const CompanyData& data, std::string_view functional,
                  std::string_view rate_type, std::string_view source, core::Date date,
                  FoundRate* out) {
  if (date.IsEmpty() || !core::DateValid(date)) return status::kInvalidValue;
  RateTableInfo table;
  Status s = data.FindRateTable(functional, rate_type, source, &table);
  if (s != status::kOk) return s;
  DatedRate dated;
  s = data.FindDatedRate(functional, rate_type, source, date, SearchFor(table.matching), &dated);
  if (s != status::kOk) return s;
  *out = {dated.date, dated.rate, dated.spread, table.operation, table.matching};
  return status::kOk;
}

bool RateWithinSpread(const core::Decimal& rate, const core::Decimal& table_rate,
                      const core::Decimal& spread) {
  core::Decimal difference;
  // A difference that cannot be computed counts as outside the spread.
  if (rate.Sub(table_rate, &difference) != status::kOk) return false;
  // The bound is inclusive and works both ways: a table rate of 1.35 with a spread of 0.05 admits
  // 1.30 through 1.40.
  return core::Compare(difference.Abs(), spread.Abs()) <= 0;
}


Status DeriveRate(const core::Decimal& source_amount, const core::Decimal& functional_amount,
                  RateOperation operation, core::Decimal* rate) {
  constexpr int kRateDecimals = 7;
  // An 8-byte packed rate holds 15 digits, 7 of them decimals.
  constexpr std::int64_t kRateLimit = 100000000;
  if (source_amount.IsZero() || functional_amount.IsZero() ||
      source_amount.Sign() != functional_amount.Sign())
    return status::kInvalidValue;
  const core::Decimal* numerator = nullptr;
  const core::Decimal* denominator = nullptr;
  // With 100 source and 135 functional, kMultiply gives 1.35 and kDivide gives 0.7407407.
  switch (operation) {
    case RateOperation::kMultiply:
      numerator = &functional_amount, denominator = &source_amount;
      break;
    case RateOperation::kDivide:
      numerator = &source_amount, denominator = &functional_amount;
      break;
    default:
      return status::kInvalidValue;
  }
  core::Decimal derived;
  if (numerator->Div(*denominator, kRateDecimals, &derived) != status::kOk)
    return status::kInvalidValue;
  // The signs agree, but a quotient too small for seven decimals can still come out as zero.
  if (derived.Sign() <= 0) return status::kInvalidValue;
  if (core::Compare(derived, core::Decimal::FromInt(kRateLimit)) >= 0) return status::kOverflow;
  *rate = derived;
  return status::kOk;
}
}  // namespace host::services
