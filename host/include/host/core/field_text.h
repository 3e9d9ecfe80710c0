// Field values as text, by the field's type (type, size and decimals as
// FieldInfo gives them): the one rule by which a caller outside the views
// (view scripts, the sample company's file, the view client) turns text into
// a field's stored bytes and back.
//
//   text      UTF-8, stored as Windows-1252, blank-padded; longer than the field: refused
//   bytes     size 1: a number 0 to 255; longer: hexadecimal digits, zero-padded
//   date      YYYY-MM-DD or YYYYMMDD; blank: the empty date
//   time      HH:MM:SS or HHMMSSHH; blank: the empty time
//   real      a decimal number
//   decimal   a decimal number with at most the field's decimals that fits its digits
//   integer   a whole number within the field's 16 or 32 bits
//   boolean   1 or 0 (also true/false, yes/no)
//
// FieldToText writes the same forms back (a boolean or a byte as its
// number), so a value read can be given again. A stored value that is no
// valid date, time or packed number is shown as "?" and its bytes in hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/field_type.h"

namespace host::core {

// The field's stored bytes (exactly f.size of them) for `text`; false with
// *error saying why the text does not fit the field.
bool FieldFromText(const FieldShape& f, std::string_view text,
                   std::vector<std::uint8_t>* out, std::string* error);
// The same into `out`, room for f.size bytes that a caller keeps from call
// to call; untouched when the text does not fit.
bool FieldFromText(const FieldShape& f, std::string_view text, std::uint8_t* out,
                   std::string* error);

// The text form of the field's stored value, as UTF-8 fit for a terminal.
std::string FieldToText(const FieldShape& f, const std::uint8_t* value);

// Windows-1252 text as UTF-8 with control characters written as \xNN, so
// that no text from a record can steer the terminal.
std::string Printable(std::string_view cp1252);

}  // namespace host::core
