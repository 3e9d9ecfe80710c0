// What the optional-field setup views share beyond what every optional-field
// view shares (optional_fields.h): a value as the messages show it, and
// filters that compare a field with a value.
//
// Filters are built only with host::db::FilterQuote, so that a code or value
// holding quotes or backslashes is matched as itself and can never end its
// literal or add a condition. Every routine posts at most the message it
// names and changes nothing of the caller's record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "host/runtime/request.h"
#include "views/optional/shared/optional_fields.h"

namespace qm::setup {

inline constexpr int kOptFieldSize = optional::kCodeSize;
inline constexpr int kOptValueSize = optional::kValueSize;
using optional::InternalError;
using optional::kTypeAmount;
using optional::kTypeDate;
using optional::kTypeInteger;
using optional::kTypeNumber;
using optional::kTypeText;
using optional::kTypeTime;
using optional::kTypeYesNo;

// `FIELD = "value"` with the value quoted by the store's one quoting routine.
std::string FieldEquals(std::string_view field, std::string_view value);

// The value `value` of optional field `code` as a message shows it: the
// canonical text the Common Services converter (`cs0012`) makes of it for
// the code's type (read from `cs0011`), as optional::DisplayedValue shows
// it. `value` unchanged when the code or the value cannot be
// converted.
std::string ValueDisplayText(QmViewHandle cs0011, QmViewHandle cs0012, std::string_view code,
                             std::string_view value);

}  // namespace qm::setup
