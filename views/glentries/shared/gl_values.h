// Values put into and read from other views by field number, in the forms
// their records hold (texts blank-padded to the field's size, packed
// decimals, packed dates), for the G/L entry writers and the transfer.
// Every call answers the other view's status after the host's hand-back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"

namespace qm::glentries {

using host::Status;
using host::core::Date;
using host::core::Decimal;

// Amounts of the G/L tables: 10 bytes, 3 places; rates 8 bytes, 7 places.
inline constexpr int kAmountSize = 10, kAmountDecimals = 3;
inline constexpr int kRateSize = 8, kRateDecimals = 7;

Status PutText(QmViewHandle view, std::int32_t field, std::string_view text, int size,
               bool verify = false);
Status PutInt16(QmViewHandle view, std::int32_t field, std::int16_t value, bool verify = false);
Status PutInt32(QmViewHandle view, std::int32_t field, std::int32_t value, bool verify = false);
Status PutDate(QmViewHandle view, std::int32_t field, Date value);
Status PutDecimal(QmViewHandle view, std::int32_t field, const Decimal& value,
                  int size = kAmountSize, int decimals = kAmountDecimals);

// The field's text without trailing blanks; empty when the Get fails.
std::string GetText(QmViewHandle view, std::int32_t field, int size);
// 0 when the Get fails.
std::int16_t GetInt16(QmViewHandle view, std::int32_t field);
std::int32_t GetInt32(QmViewHandle view, std::int32_t field);
Date GetDate(QmViewHandle view, std::int32_t field);
Decimal GetDecimal(QmViewHandle view, std::int32_t field, int size = kAmountSize,
                   int decimals = kAmountDecimals);

// The host's sums, trim and pad, by their names here.
using host::core::Fixed;
using host::core::DifferenceOf;
using host::core::SumOf;
using host::core::Trimmed;

}  // namespace qm::glentries

namespace qm::glentries {
// The number of the field a view exposes under `name`, or 0.
std::int32_t FieldByName(QmViewHandle view, std::string_view name);
}  // namespace qm::glentries
