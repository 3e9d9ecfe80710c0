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
  if (rate.Sub(table_rate, &difference) != status::kOk) return false;
  return core::Compare(difference.Abs(), spread.Abs()) <= 0;
}

}  // namespace host::services
