// What the optional-field setup views share: the field sizes of an
// optional-field code and value, the internal-error message, a value as the
// messages show it, and filters that compare a field with a value.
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

namespace qm::setup {

inline constexpr int kOptFieldSize = 12;
inline constexpr int kOptValueSize = 60;

// Optional-field type codes (TYPE of the setup and value records).
enum OptionalFieldType : std::int16_t {
  kTypeText = 1, kTypeDate = 3, kTypeTime = 4, kTypeNumber = 6, kTypeInteger = 8,
  kTypeYesNo = 9, kTypeAmount = 100,
};

// Message 39021: an internal error of the view's own plumbing, with the
// diagnostic text, the source line and the view's source name.
void InternalError(const framework::Instance& in, std::string_view text, int line);

// `FIELD = "value"` with the value quoted by the store's one quoting routine.
std::string FieldEquals(std::string_view field, std::string_view value);

// The value `value` of optional field `code` as a message shows it: the
// canonical text the Common Services converter (`cs0012`) makes of it for
// the code's type (read from `cs0011`), dates as YYYY-MM-DD and times as
// HH:MM:SS. `value` unchanged when the code or the value cannot be
// converted.
std::string ValueDisplayText(QmViewHandle cs0011, QmViewHandle cs0012, std::string_view code,
                             std::string_view value);

}  // namespace qm::setup
