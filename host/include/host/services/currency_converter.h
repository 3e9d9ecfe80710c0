// A currency converter: turns amounts of one source currency into the
// functional currency and back, at the rate of a rate type on a date.
//
// Created for a source currency, the functional currency and a rate date,
// with the company's default rate type. The rate is the forced one when a
// rate was forced, else the rate table's (rates.h), looked up at each
// conversion. Results are rounded half away from zero to the decimals of the
// target currency. When source and functional currency are the same, amounts
// pass unchanged (rounded to the currency's decimals) at rate 1, even when a
// rate was forced.
//
// Statuses: kNotFound for an unknown currency or rate type, or when no rate
// is forced and the table has none for the date; kInvalidValue for an empty
// or invalid date, a rate that is not positive, an unknown operation or a
// converter that was never created; kOverflow when a result does not fit.
// A failed call leaves the converter and its outputs as they were.
//
// Holds the company's data for its whole life; one converter serves one
// caller at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/services/company_data.h"

namespace host::services {

class Session;

class CurrencyConverter {
 public:
  static Status Create(const Session& session, std::string_view source,
                       std::string_view functional, core::Date date, CurrencyConverter* out);

  // Starts over for other currencies and date: the forced rate is dropped and
  // the rate type is the company's default again.
  Status Reset(std::string_view source, std::string_view functional, core::Date date);
  Status SetRateType(std::string_view rate_type);
  // The rate (rounded to 7 decimals) and operation to use instead of the
  // table's, until the next Reset.
  Status ForceRate(const core::Decimal& rate, RateOperation operation);

  Status ToFunctional(const core::Decimal& source_amount, core::Decimal* out) const;
  Status ToSource(const core::Decimal& functional_amount, core::Decimal* out) const;
  // The rate and operation the next conversion uses.
  Status CurrentRate(core::Decimal* rate, RateOperation* operation) const;

  const std::string& rate_type() const { return rate_type_; }

 private:
  // Converts at the current rate, rounded to the target currency.
  Status Convert(const core::Decimal& amount, bool to_functional, core::Decimal* out) const;
  bool SameCurrency() const { return source_.code == functional_.code; }

  std::shared_ptr<const CompanyData> data_;
  Currency source_;
  Currency functional_;
  core::Date date_;
  std::string default_rate_type_;
  std::string rate_type_;
  bool forced_ = false;
  core::Decimal forced_rate_;
  RateOperation forced_operation_ = RateOperation::kMultiply;
};

}  // namespace host::services
