/*
 * Converts an optional field's value between its text and the bytes of its typed field. TypedSlot
 * turns the type code into a slot, and that slot picks the field size, the decimals and the
 * conversion branch. TextToTyped trims the text and passes it to the host's field rule or to the
 * integer and yes/no parsers here, while TypedToText checks the size and content of the bytes
 * before it forms the text. Both ask ShapeValid first, and no state is kept between calls.
 */
#include "optional_value.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/field_text.h"
#include "host/core/text.h"

namespace host::modules::cs {
namespace {

namespace core = host::core;
using host::status::kInvalidValue;

// The enumerators count from 0 and serve both as indexes into kSizes and as the positions
// core::OptionalTypePosition answers, so all three orders have to change together.
enum Slot { kText, kAmount, kNumber, kInteger, kYesNo, kDate, kTime };

// One size per Slot, in the same order. The 4 and 2 must equal the sizes of the int32_t and
// int16_t that TypedToText copies out.
constexpr int kSizes[] = {kValueTextSize, kPackedValueSize, kPackedValueSize, 4, 2, 5, 5};

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

int TextLength(const ValueShape& shape) {
  return shape.length == 0 ? kValueTextSize : shape.length;
}

// Amounts, numbers, dates and times follow the host's one rule for a field's
// text (host/core/field_text.h): a number is refused rather than rounded
// when it has more decimals than the field keeps or more digits than it
// holds, a date or time in either of its two forms. What is the
// optional-field value's own: a blank text is the type's empty value.
host::Status ByFieldRule(const core::FieldShape& shape, std::string_view text,
                         std::vector<std::uint8_t>* out) {
  // The reason for a refusal is dropped here; callers learn only kInvalidValue.
  std::string why;
  return core::FieldFromText(shape, text.empty() && shape.type == core::FieldType::kDecimal
                                        ? std::string_view("0")
                                        : text,
                             out, &why)
             ? 0
             : kInvalidValue;
}

host::Status ParseInteger(std::string_view text, std::int32_t* out) {
  // The comma expression stores zero and then returns status 0, so a blank text succeeds.
  if (text.empty()) return *out = 0, 0;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign with no digit after it is no number.
  if (i == text.size()) return kInvalidValue;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return kInvalidValue;
    v = v * 10 + (text[i] - '0');
    // The limit is one above the largest int32 so that the digits of "-2147483648" pass before the
    // sign is applied. Testing after each digit also keeps v far from overflowing, however long
    // the text is.
    if (v > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return kInvalidValue;
  }
  if (text[0] == '-') v = -v;
  // With a minus sign 2147483648 has become the smallest int32 and fits; without one it is refused
  // here.
  if (v > std::numeric_limits<std::int32_t>::max()) return kInvalidValue;
  *out = static_cast<std::int32_t>(v);
  return 0;
}

host::Status ParseYesNo(std::string_view text, std::int16_t* out) {
  const std::string u = Upper(text);
  for (const char* yes : {"1", "Y", "YES", "TRUE"})
    if (u == yes) return *out = 1, 0;
  for (const char* no : {"", "0", "N", "NO", "FALSE"})
    if (u == no) return *out = 0, 0;
  return kInvalidValue;
}

template <typename T>
std::vector<std::uint8_t> Bytes(T v) {
  // The bytes are in the machine's own order, and TypedToText reads them back by the same kind of
  // copy.
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

}  // namespace

int TypedSlot(int type) {
  // The slots follow the order of the seven types; any other code is text.
  const int slot = core::OptionalTypePosition(type);
  return slot < 0 ? kText : slot;
}

int TypedSize(int slot) { return slot >= kText && slot <= kTime ? kSizes[slot] : 0; }

int TypedDecimals(const ValueShape& shape) {
  // An amount keeps its fixed decimals whatever shape.decimals says; only a number takes them from
  // the shape.
  switch (TypedSlot(shape.type)) {
    case kAmount: return kAmountDecimals;
    case kNumber: return shape.decimals;
    default: return 0;
  }
}

host::Status ShapeValid(const ValueShape& shape) {
  switch (TypedSlot(shape.type)) {
    case kText:
      return shape.length >= 0 && shape.length <= kValueTextSize ? 0 : kInvalidValue;
    case kNumber:
      return shape.decimals >= 0 && shape.decimals <= kMaxNumberDecimals ? 0 : kInvalidValue;
    default:
      return 0;
  }
}

host::Status TextToTyped(const ValueShape& shape, std::string_view text,
                         std::vector<std::uint8_t>* typed) {
  if (ShapeValid(shape) != 0) return kInvalidValue;
  const int slot = TypedSlot(shape.type);
  // Text ends at its first NUL. When there is none, find answers npos and min turns that into the
  // whole size.
  if (slot == kText) {
    // Leading blanks belong to a text value; only trailing ones are padding.
    std::string_view t = text.substr(0, std::min(text.find('\0'), text.size()));
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // Measured after the trailing blanks are gone, so "ABC  " passes for length 3.
    if (static_cast<int>(t.size()) > TextLength(shape)) return kInvalidValue;
    // The field is 60 bytes whatever LENGTH is, which is the size TypedToText insists on.
    std::vector<std::uint8_t> field(kValueTextSize);
    core::TextPut(t, field.data(), kValueTextSize);
    *typed = std::move(field);
    return 0;
  }
  const std::string_view t = host::core::TrimBlanksAndTrailingNuls(text);
  switch (slot) {
    case kAmount:
    case kNumber:
      return ByFieldRule({core::FieldType::kDecimal, kPackedValueSize, TypedDecimals(shape)}, t,
                         typed);
    case kInteger: {
      std::int32_t v;
      if (ParseInteger(t, &v) != 0) return kInvalidValue;
      *typed = Bytes(v);
      return 0;
    }
    case kYesNo: {
      std::int16_t v;
      if (ParseYesNo(t, &v) != 0) return kInvalidValue;
      *typed = Bytes(v);
      return 0;
    }
    case kDate:
      return ByFieldRule({core::FieldType::kDate, core::kDateTimeSize, 0}, t, typed);
    default:
      return ByFieldRule({core::FieldType::kTime, core::kDateTimeSize, 0}, t, typed);
  }
}

host::Status TypedToText(const ValueShape& shape, const std::uint8_t* typed, int size,
                         std::string* text) {
  const int slot = TypedSlot(shape.type);
  // The size must be settled before the branches below, since the integer and yes/no copies read a
  // fixed number of bytes.
  if (ShapeValid(shape) != 0 || typed == nullptr || size != TypedSize(slot)) return kInvalidValue;
  switch (slot) {
    case kText: {
      std::string t = core::TextGet(typed, size);
      // The 60-byte field can hold more than this shape's LENGTH: "ABCDEF" is refused under length
      // 5, not cut.
      if (static_cast<int>(t.size()) > TextLength(shape)) return kInvalidValue;
      *text = std::move(t);
      return 0;
    }
    case kAmount:
    case kNumber: {
      core::Decimal d;
      if (core::PackedRead(typed, size, TypedDecimals(shape), &d) != 0) return kInvalidValue;
      *text = d.ToString();
      return 0;
    }
    case kInteger: {
      std::int32_t v;
      std::memcpy(&v, typed, sizeof v);
      *text = std::to_string(v);
      return 0;
    }
    case kYesNo: {
      std::int16_t v;
      std::memcpy(&v, typed, sizeof v);
      // The copied value can be any 16-bit number, so it is checked before it becomes "1" or "0".
      if (v != 0 && v != 1) return kInvalidValue;
      *text = v ? "1" : "0";
      return 0;
    }
    case kDate: {
      core::Date d;
      if (core::DateRead(typed, &d) != 0) return kInvalidValue;
      *text = d.IsEmpty() ? std::string() : core::DateDigits(d);
      return 0;
    }
    default: {
      core::Time t;
      if (core::TimeRead(typed, &t) != 0) return kInvalidValue;
      *text = core::TimeDigits(t);
      return 0;
    }
  }
}

std::string_view TypeName(int type) {
  switch (TypedSlot(type)) {
    case kAmount: return "Amount";
    case kNumber: return "Number";
    case kInteger: return "Integer";
    case kYesNo: return "Yes/No";
    case kDate: return "Date";
    case kTime: return "Time";
    default: return "Text";
  }
}

}  // namespace host::modules::cs
