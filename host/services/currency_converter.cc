/*
 * Converts amounts between a source and a functional currency as of one date. Creation takes the
 * default rate type from the company profile and then runs the same reset that later changes of
 * currency or date use. Each conversion asks for the current rate anew, so a changed rate type or
 * a forced rate takes effect at once. Until creation has succeeded there is no data source, and
 * the other calls return kInvalidValue.
 */
#include "host/services/currency_converter.h"

#include <utility>

#include "host/services/rates.h"
#include "host/services/session.h"
#include "host/core/text.h"

namespace host::services {

Status CurrencyConverter::Create(const Session& session, std::string_view source,
                                 std::string_view functional, core::Date date,
                                 CurrencyConverter* out) {
  CompanyProfile profile;
  Status s = session.data().Profile(&profile);
  if (s != status::kOk) return s;
  // Built aside, so a failure leaves the caller's converter unchanged.
  CurrencyConverter converter;
  converter.data_ = session.shared_data();
  converter.default_rate_type_ = core::TrimTrailingBlanksAndNuls(profile.default_rate_type);
  s = converter.Reset(source, functional, date);
  if (s == status::kOk) *out = std::move(converter);
  return s;
}

Status CurrencyConverter::Reset(std::string_view source, std::string_view functional,
                                core::Date date) {
  if (!data_ || date.IsEmpty() || !core::DateValid(date)) return status::kInvalidValue;
  Currency from, to;
  Status s = data_->FindCurrency(source, &from);
  if (s == status::kOk) s = data_->FindCurrency(functional, &to);
  if (s != status::kOk) return s;
  // Nothing is assigned until both currencies are found, so a failed reset keeps the previous
  // state. A successful one also drops a chosen rate type and a forced rate.
  source_ = from;
  functional_ = to;
  date_ = date;
  rate_type_ = default_rate_type_;
  forced_ = false;
  return status::kOk;
}

Status CurrencyConverter::SetRateType(std::string_view rate_type) {
  if (!data_) return status::kInvalidValue;
  RateType found;
  Status s = data_->FindRateType(rate_type, &found);
  // Keeps the code as stored, not as typed. A forced rate stays in force and still takes
  // precedence over the new type.
  if (s == status::kOk) rate_type_ = found.code;
  return s;
}

Status CurrencyConverter::ForceRate(const core::Decimal& rate, RateOperation operation) {
  core::Decimal scaled;
  // The zero test comes after rescaling because a tiny positive rate can become zero at
  // kRateDecimals, and a zero rate could not be used to divide.
  if (!data_ || rate.Sign() <= 0 ||
      (operation != RateOperation::kMultiply && operation != RateOperation::kDivide) ||
      rate.Rescale(kRateDecimals, &scaled) != status::kOk || scaled.IsZero()) {
    return status::kInvalidValue;
  }
  forced_ = true;
  forced_rate_ = scaled;
  forced_operation_ = operation;
  return status::kOk;
}

// The order sets precedence: same currency, then forced rate, then lookup. The literal 10000000
// means 1 only while kRateDecimals is 7, so the two must change together.
Status CurrencyConverter::CurrentRate(core::Decimal* rate, RateOperation* operation) const {
  if (!data_) return status::kInvalidValue;
  // A currency converts into itself at 1, whatever rate was forced.
  if (SameCurrency()) {
    *rate = core::Decimal(10000000, kRateDecimals);
    *operation = RateOperation::kMultiply;
    return status::kOk;
  }
  if (forced_) {
    *rate = forced_rate_;
    *operation = forced_operation_;
    return status::kOk;
  }
  FoundRate found;
  Status s = LookupRate(*data_, functional_.code, rate_type_, source_.code, date_, &found);
  if (s != status::kOk) return s;
  *rate = found.rate;
  *operation = found.operation;
  return status::kOk;
}

// For a multiplying rate of 1.25, 100.00 in source becomes 125.00 in functional, and the way back
// divides 125.00 by 1.25. A dividing rate swaps the two. The result takes the decimals of the
// currency converted into.
Status CurrencyConverter::Convert(const core::Decimal& amount, bool to_functional,
                                  core::Decimal* out) const {
  core::Decimal rate;
  RateOperation op;
  Status s = CurrentRate(&rate, &op);
  if (s != status::kOk) return s;
  // The way back undoes the operation: a multiplying rate divides.
  const bool multiply = (op == RateOperation::kMultiply) == to_functional;
  const int decimals = to_functional ? functional_.decimals : source_.decimals;
  if (!multiply) return amount.Div(rate, decimals, out);
  core::Decimal product;
  s = amount.Mul(rate, &product);
  if (s != status::kOk) return s;
  return product.Rescale(decimals, out);
}

Status CurrencyConverter::ToFunctional(const core::Decimal& source_amount,
                                       core::Decimal* out) const {
  return Convert(source_amount, true, out);
}

Status CurrencyConverter::ToSource(const core::Decimal& functional_amount,
                                   core::Decimal* out) const {
  return Convert(functional_amount, false, out);
}

}  // namespace host::services
