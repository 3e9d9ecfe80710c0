// The value of an optional field in its two forms: the 60-character text
// that records store, and the typed value of one of seven types. The
// optional-field value view (CS0012) converts between them for every view
// that keeps optional-field values, so that one value has one text.
//
// Types (the TYPE field of the optional-field setup) and the typed field
// each uses, with its canonical text:
//
//   type          typed field                     canonical text
//   1 text        text, 60                        the text without trailing blanks
//   100 amount    packed 10 bytes, 3 decimals     "-1234.500" (always 3 decimals)
//   6 number      packed 10 bytes, DECIMALS       "-12.34" (always DECIMALS decimals)
//   8 integer     32-bit                          "-42"
//   9 yes/no      16-bit boolean                  "1" or "0"
//   3 date        packed date (YYYYMMDD)          "20250131"; the empty date ""
//   4 time        packed time (HHMMSSHH)          "13453000" (also "00000000")
//
// A type outside these seven is kept as text here; the optional-field views
// ask for none, as they convert no value of such a type.
//
// Text accepted: a blank text is the type's empty value (empty text, zero,
// no, the empty date, midnight). Amounts and numbers: an optional sign,
// digits and an optional point, with no more decimals than the type keeps
// (3, or DECIMALS; trailing zeros aside) and no more digits than the field
// holds (19): a value is refused rather than rounded, so that what was typed
// is never changed silently. Integers: sign and digits within 32 bits. Yes/no: 1, 0, Y, N,
// YES, NO, TRUE, FALSE in any case. Dates: "YYYYMMDD" or "YYYY-MM-DD" of a
// real day. Times: "HHMMSSHH" or "HH:MM:SS". Text: at most LENGTH (1 to 60;
// 0 reads as 60) characters after trailing blanks are dropped.
//
// Amounts, numbers, dates and times are read by the host's rule for a
// field's text (host/core/field_text.h), so that a value typed for an
// optional field and for a view's own field of that type is taken alike.
// The other rules here are the optional-field value's own and differ from
// the host's: a blank is the type's empty value, integers take a '+' sign,
// yes/no also Y and N, a text counts against LENGTH, and the canonical
// texts of dates and times are digits (records store them in that form)
// where the host writes YYYY-MM-DD and HH:MM:SS.
//
// Every routine answers 0 or status::kInvalidValue and leaves its output
// untouched on failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/optional_type.h"
#include "host/core/status.h"

namespace host::modules::cs {

// The seven value types.
using host::core::OptionalType;
using enum host::core::OptionalType;

// The longest value text (and text value).
inline constexpr int kValueTextSize = 60;
// The decimals of an amount; the most a number may keep.
inline constexpr int kAmountDecimals = 3;
inline constexpr int kMaxNumberDecimals = 9;
// Packed amount and number fields.
inline constexpr int kPackedValueSize = 10;

// TYPE, LENGTH and DECIMALS of an optional field.
struct ValueShape {
  int type = kTypeText;
  int length = kValueTextSize;
  int decimals = 0;
};

// Which of the seven typed fields a type uses: its position 0 (text) to 6
// (time) in the order text, amount, number, integer, yes/no, date, time.
int TypedSlot(int type);
// The size in bytes of the typed field of that position.
int TypedSize(int slot);
// The decimals of the packed typed field of the shape (0 for the others).
int TypedDecimals(const ValueShape& shape);

// The shape itself is refused when a number asks for more than 9 decimals
// (or fewer than 0) or a text for a length outside 0 to 60.
host::Status ShapeValid(const ValueShape& shape);

// Text to the typed field's bytes (TypedSize of the shape's slot).
host::Status TextToTyped(const ValueShape& shape, std::string_view text,
                         std::vector<std::uint8_t>* typed);
// The typed field's bytes to the canonical text. A typed value the shape
// cannot hold (a text longer than LENGTH, a packed field with a bad nibble,
// a day that does not exist, a boolean other than 0 or 1) is refused.
host::Status TypedToText(const ValueShape& shape, const std::uint8_t* typed, int size,
                         std::string* text);

// The type's name for messages ("Number").
std::string_view TypeName(int type);

}  // namespace host::modules::cs
