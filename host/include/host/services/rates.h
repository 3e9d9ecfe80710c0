// Exchange rates: the rate of a source currency into the functional currency
// for a rate type and date, and the spread test.
//
// A rate table (functional currency, rate type, source currency) holds dated
// rates and says how a date without a rate of its own is answered: date
// matching 1 (exact) takes only the rate of that date, 2 (later) the rate of
// that date or else of the nearest later date, 3 (earlier) the rate of that
// date or else of the nearest earlier date.
#pragma once

#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/services/company_data.h"

namespace host::services {

// What a rate lookup answers: the dated rate found and its table's rules.
struct FoundRate {
  core::Date rate_date;  // the date of the rate found
  core::Decimal rate;    // 7 decimals
  core::Decimal spread;  // 7 decimals; 0 = no spread
  RateOperation operation = RateOperation::kMultiply;
  DateMatching matching = DateMatching::kExact;
};

// kNotFound when the table does not exist (which includes an unknown currency
// or rate type) or has no rate that its date matching accepts for the date;
// kInvalidValue for an empty or invalid date. *out untouched on failure.
Status LookupRate(const CompanyData& data, std::string_view functional,
                  std::string_view rate_type, std::string_view source, core::Date date,
                  FoundRate* out);

// Whether the rate lies within the table rate plus or minus the spread
// (bounds included).
bool RateWithinSpread(const core::Decimal& rate, const core::Decimal& table_rate,
                      const core::Decimal& spread);

// The rate that converts `source_amount` into `functional_amount` by
// `operation` (multiply: functional / source; divide: source / functional),
// rounded half away from zero to 7 decimals. kInvalidValue when either
// amount is zero, the two differ in sign (no positive rate joins them), the
// operation is unknown, or the rate rounds to zero; kOverflow when it does
// not fit a rate field (8 bytes, 7 decimals). *rate untouched on failure.
Status DeriveRate(const core::Decimal& source_amount, const core::Decimal& functional_amount,
                  RateOperation operation, core::Decimal* rate);

}  // namespace host::services
