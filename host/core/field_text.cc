/*
 * Converts between the text form of a field and its stored bytes, steered by the type, size and
 * decimals in a FieldShape. On the way in, both FieldFromText overloads go through FromText, which
 * checks the size, converts a text field directly and builds other types in a scratch buffer
 * through one parser per type. The destination is asked for only after the conversion has
 * succeeded, so a refusal leaves it as it was and explains itself through the error string. On the
 * way out, FieldToText reads the same layouts and falls back to marked hexadecimal for bytes it
 * cannot read as the type.
 */
#include "host/core/field_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"

namespace host::core {
namespace {

std::string Hex(const std::uint8_t* p, int size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < size; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// The question mark tells a dump of unreadable bytes from a real value: 0x1F 0x20 comes out as
// "?1F20".
std::string Invalid(const std::uint8_t* p, int size) { return "?" + Hex(p, size); }

// Fills in the reason and returns false, so a caller can refuse in a single return statement. The
// error pointer must not be null.
bool Refuse(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

// The end test makes the number span the whole text: "12 " stops at the blank and is refused, as
// are an empty text and a leading plus sign. On failure *out keeps its value.
bool ParseWhole(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t* out) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  *out = v;
  return true;
}

// The type of v decides how many bytes are written, which is why callers cast first and check
// f.size. Copying bytes lets p have any alignment; the byte order is the machine's own.
template <typename T>
void StoreNumber(T v, std::uint8_t* p) {
  std::memcpy(p, &v, sizeof v);
}

// The width follows f.size alone, since both integer types arrive here. The range is checked
// before the cast, so narrowing cannot change the number.
bool IntegerFromText(const FieldShape& f, std::string_view text, std::uint8_t* p,
                     std::string* error) {
  std::int64_t v = 0;
  if (f.size == 2) {
    if (!ParseWhole(text, INT16_MIN, INT16_MAX, &v))
      return Refuse(error, "not a whole number from -32768 to 32767");
    StoreNumber(static_cast<std::int16_t>(v), p);
  } else if (f.size == 4) {
    if (!ParseWhole(text, INT32_MIN, INT32_MAX, &v))
      return Refuse(error, "not a whole number of 32 bits");
    StoreNumber(static_cast<std::int32_t>(v), p);
  } else {
    return Refuse(error, "an integer field of " + std::to_string(f.size) + " bytes");
  }
  return true;
}

// The words are matched without regard to ASCII case and stored as a 16-bit 1 or 0, so "Yes" reads
// back through FieldToText as "1".
bool BoolFromText(const FieldShape& f, std::string_view text, std::uint8_t* p,
                  std::string* error) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  std::int16_t v;
  if (lower == "1" || lower == "true" || lower == "yes") {
    v = 1;
  } else if (lower == "0" || lower == "false" || lower == "no") {
    v = 0;
  } else {
    return Refuse(error, "not a boolean (1 or 0)");
  }
  if (f.size != 2) return Refuse(error, "a boolean field of " + std::to_string(f.size) + " bytes");
  StoreNumber(v, p);
  return true;
}

// Digits that do not fit the field's decimals are refused, not dropped: with one decimal, 12.55 is
// cut to 12.5, which differs from the input.
bool DecimalFromText(const FieldShape& f, std::string_view text, std::uint8_t* p,
                     std::string* error) {
  Decimal d, cut;
  if (Decimal::Parse(text, &d) != 0) return Refuse(error, "not a number");
  // Rounding would store another value than the script gave.
  if (d.Rescale(f.decimals, &cut, Rounding::kTruncate) != 0 || !(cut == d))
    return Refuse(error, "more than " + std::to_string(f.decimals) + " decimals");
  if (PackedWrite(d, f.size, f.decimals, p) != 0)
    return Refuse(error, "too large for the field");
  return true;
}

// from_chars also accepts "inf" and "nan", so isfinite is needed to keep them out; a number beyond
// the range of a double fails through ec.
bool RealFromText(std::string_view text, std::uint8_t* p, std::string* error) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return Refuse(error, "not a number");
  StoreNumber(v, p);
  return true;
}

bool BytesFromText(const FieldShape& f, std::string_view text, std::uint8_t* p,
                   std::string* error) {
  // A single byte is written as a decimal number, wider fields as hexadecimal: "10" gives 0x0A
  // here but 0x10 as the first byte of a wider field. FieldToText makes the same split.
  if (f.size == 1) {
    std::int64_t v = 0;
    if (!ParseWhole(text, 0, 255, &v)) return Refuse(error, "not a number from 0 to 255");
    p[0] = static_cast<std::uint8_t>(v);
    return true;
  }
  // Fewer pairs than bytes are accepted and fill the field from the left; the remaining bytes keep
  // the blank value FromText put there.
  if (text.size() % 2 != 0 || text.size() > 2 * static_cast<std::size_t>(f.size))
    return Refuse(error, "not pairs of hexadecimal digits for " + std::to_string(f.size) + " bytes");
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
    // The end test catches a pair such as "4G", where parsing succeeds but stops after the first
    // digit.
    if (ec != std::errc() || end != text.data() + i + 2) return Refuse(error, "not hexadecimal");
    p[i / 2] = static_cast<std::uint8_t>(v);
  }
  return true;
}

}  // namespace

namespace {

// FieldFromText into the room `place` answers (f.size bytes), asked for
// only once the text is known to fit.
template <class Place>
bool FromText(const FieldShape& f, std::string_view text, Place place, std::string* error) {
  if (f.size <= 0 || f.size > 65535) return Refuse(error, "a field of no size");
  if (f.type == FieldType::kText) {
    // ASCII is its own Windows-1252: most texts go in as they are, straight
    // into the room (TextPut writes every byte of the field); the room is
    // not asked for when the text does not fit.
    std::string converted;
    // This view may come to point into converted, which is therefore declared outside the block
    // that fills it.
    std::string_view bytes = text;
    if (!IsAscii(text)) {
      if (Utf8ToCp1252(text, &converted) != 0) return Refuse(error, "not valid UTF-8");
      bytes = converted;
    }
    // Measured after conversion, because the field holds one byte per character: "é" takes two
    // bytes in UTF-8 but only one here.
    if (bytes.size() > static_cast<std::size_t>(f.size))
      return Refuse(error, std::to_string(bytes.size()) + " characters for a field of " +
                               std::to_string(f.size));
    TextPut(bytes, place(), f.size);
    return true;
  }
  // Built on the stack for the sizes records hold (else on the heap), then
  // copied into the room, which is not asked for when the text does not fit.
  std::array<std::uint8_t, 256> small;
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> v(small.data(), static_cast<std::size_t>(f.size));
  if (v.size() > small.size()) {
    large.resize(v.size());
    v = large;
  }
  // FieldBlank writes nothing for a type it does not know, and the stack array starts
  // uninitialised, so the zeros come first.
  std::fill(v.begin(), v.end(), 0);
  FieldBlank(f, v.data());
  bool ok = false;
  switch (f.type) {
    case FieldType::kBytes:
      ok = BytesFromText(f, text, v.data(), error);
      break;
    case FieldType::kDate: {
      Date d;
      // DateWrite is given no size, so the field's size has to be tested before it writes.
      ok = f.size == kDateTimeSize && DateParse(text, &d) == 0 &&
           DateWrite(d, v.data()) == 0;
      if (!ok) return Refuse(error, "not a date (YYYY-MM-DD or YYYYMMDD)");
      break;
    }
    case FieldType::kTime: {
      Time t;
      ok = f.size == kDateTimeSize && TimeParse(text, &t) == 0 &&
           TimeWrite(t, v.data()) == 0;
      if (!ok) return Refuse(error, "not a time (HH:MM:SS or HHMMSSHH)");
      break;
    }
    case FieldType::kReal:
      if (f.size != 8) return Refuse(error, "a real field of " + std::to_string(f.size) + " bytes");
      ok = RealFromText(text, v.data(), error);
      break;
    case FieldType::kDecimal:
      ok = DecimalFromText(f, text, v.data(), error);
      break;
    case FieldType::kInt16:
    case FieldType::kInt32:
      ok = IntegerFromText(f, text, v.data(), error);
      break;
    case FieldType::kBool:
      ok = BoolFromText(f, text, v.data(), error);
      break;
    default:
      return Refuse(error, "a field of unknown type " + std::to_string(static_cast<int>(f.type)));
  }
  // The whole field is copied, blank bytes included, so nothing of the old value remains after a
  // success.
  if (ok) std::copy(v.begin(), v.end(), place());
  return ok;
}

}  // namespace

// The resize happens inside the callback, so a refused text leaves the vector's length and
// contents alone. On success its length is exactly f.size.
bool FieldFromText(const FieldShape& f, std::string_view text, std::vector<std::uint8_t>* out,
                   std::string* error) {
  return FromText(f, text, [&] {
    out->resize(static_cast<std::size_t>(f.size));
    return out->data();
  }, error);
}

// The caller provides at least f.size writable bytes at out.
bool FieldFromText(const FieldShape& f, std::string_view text, std::uint8_t* out,
                   std::string* error) {
  return FromText(f, text, [out] { return out; }, error);
}


// p must point to f.size readable bytes. Sizes of fixed-width types are tested before the bytes
// are read, so a mismatched shape yields the marked dump and not a read past the field.
std::string FieldToText(const FieldShape& f, const std::uint8_t* p) {
  switch (f.type) {
    case FieldType::kText:
      return Printable(TextGet(p, f.size));
    case FieldType::kBytes:
      return f.size == 1 ? std::to_string(p[0]) : Hex(p, f.size);
    case FieldType::kDate: {
      Date d;
      if (f.size != kDateTimeSize || DateRead(p, &d) != 0)
        return Invalid(p, f.size);
      return DateDisplay(d);
    }
    case FieldType::kTime: {
      Time t;
      if (f.size != kDateTimeSize || TimeRead(p, &t) != 0)
        return Invalid(p, f.size);
      return t.hundredth() == 0 ? TimeDisplay(t) : TimeDigits(t);
    }
    case FieldType::kReal: {
      if (f.size != 8) return Invalid(p, f.size);
      double v;
      std::memcpy(&v, p, 8);
      char buffer[64];
      // Without a precision, to_chars gives the shortest text that parses back to the same double,
      // such as "0.1". It adds no terminating zero, hence the string built from both ends.
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
      return ec == std::errc() ? std::string(buffer, end) : Invalid(p, f.size);
    }
    case FieldType::kDecimal: {
      Decimal d;
      if (PackedRead(p, f.size, f.decimals, &d) != 0) return Invalid(p, f.size);
      return d.ToString();
    }
    // A boolean shares the 16-bit path and shows the number it holds, even one other than 0 or 1.
    case FieldType::kInt16:
    case FieldType::kBool:
      if (f.size == 2) {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return std::to_string(v);
      }
      return Invalid(p, f.size);
    case FieldType::kInt32:
      if (f.size == 4) {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
      }
      return Invalid(p, f.size);
    default:
      return Invalid(p, f.size);
  }
}

// Takes Windows-1252 bytes and returns UTF-8, with control characters spelled out: a line feed
// becomes the four characters \x0A.
std::string Printable(std::string_view cp1252) {
  std::string safe;
  // The unsigned type matters: as a signed char, 0x81 would be negative, count as below 0x20 and
  // print with extra F digits.
  for (unsigned char c : cp1252) {
    // The five bytes Windows-1252 leaves undefined would come out as C1
    // control characters, which some terminals obey like the C0 ones.
    const bool control = c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F ||
                         c == 0x90 || c == 0x9D;
    if (control) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      safe += escaped;
    } else {
      safe += static_cast<char>(c);
    }
  }
  // Conversion comes last, while each byte is still one character in the loop above; the escapes
  // are plain ASCII and pass through unchanged.
  return Cp1252ToUtf8(safe);
}

}  // namespace host::core
