// Exact decimal values and their packed (BCD) storage.
//
// A Decimal is an unscaled 128-bit integer and a scale (number of decimals,
// 0..kMaxScale). Arithmetic is exact; results that would not fit 38 digits are
// refused with status::kOverflow and leave the output unchanged. An operand or
// requested scale outside 0..kMaxScale gives status::kInvalidValue, output
// unchanged. Intermediates are exact at any width (a 38-digit by 38-digit
// product is formed in 256 bits before it is rounded), so only the final
// result is ever refused. The output may be one of the operands.
//
// Packed storage: a field of `size` bytes holds 2*size-1 decimal digits, one
// per nibble, most significant first, and a sign nibble last (0xC positive,
// 0xD negative; 0xA, 0xE, 0xF are read as positive and 0xB as negative). The
// number of decimals is not stored: it belongs to the field definition. The
// zero value of a field is all zero digits with sign 0xC. Amounts are 10 bytes
// with 3 decimals (19 digits), rates 8 bytes with 7, tax rates 8 with 5,
// dates and times 5 bytes with 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::core {

using Int128 = __int128;

inline constexpr int kMaxScale = 18;
inline constexpr int kMaxDigits = 38;
inline constexpr int kMaxPackedSize = 19;  // 37 digits

enum class Rounding {
  kHalfAwayFromZero,  // the host's rounding of amounts and rates
  kTruncate,          // toward zero
};

class Decimal {
 public:
  constexpr Decimal() = default;
  // value = unscaled / 10^scale. The caller keeps scale within 0..kMaxScale.
  constexpr Decimal(Int128 unscaled, int scale) : unscaled_(unscaled), scale_(scale) {}
  static constexpr Decimal FromInt(std::int64_t v) { return Decimal(v, 0); }

  constexpr Int128 unscaled() const { return unscaled_; }
  constexpr int scale() const { return scale_; }

  int Sign() const { return unscaled_ > 0 ? 1 : (unscaled_ < 0 ? -1 : 0); }
  bool IsZero() const { return unscaled_ == 0; }
  // Exact for every value within kMaxDigits (the only values operations make).
  Decimal Negate() const { return Decimal(-unscaled_, scale_); }
  Decimal Abs() const { return unscaled_ < 0 ? Negate() : *this; }

  // Changes the number of decimals; fewer decimals round by `mode`.
  Status Rescale(int scale, Decimal* out, Rounding mode = Rounding::kHalfAwayFromZero) const;
  // Rounds the value to `decimals` places and keeps the current scale.
  Status Round(int decimals, Decimal* out, Rounding mode = Rounding::kHalfAwayFromZero) const;

  // Results carry the larger scale of the operands (Mul: the sum of scales,
  // reduced with rounding to kMaxScale when it exceeds it).
  Status Add(const Decimal& b, Decimal* out) const;
  Status Sub(const Decimal& b, Decimal* out) const;
  Status Mul(const Decimal& b, Decimal* out) const;
  // Quotient with `scale` decimals, rounded by `mode`; b == 0 gives kDivideByZero.
  Status Div(const Decimal& b, int scale, Decimal* out,
             Rounding mode = Rounding::kHalfAwayFromZero) const;

  // Whole part only when the value has no fraction; else kInvalidValue.
  Status ToInt64(std::int64_t* out) const;
  double ToDouble() const;

  // "-1234.500": minus sign when negative, all `scale` decimals, no grouping;
  // "0.500" below one. Zero never carries a sign.
  std::string ToString() const;
  // Accepts optional blanks, an optional sign, digits, an optional point and
  // digits, optional blanks ("-12.50", " +.5 ", "7."). The scale is the number
  // of digits after the point. Anything else (no digit at all, other
  // characters, more than kMaxDigits digits after leading zeros, more than
  // kMaxScale decimals) is kInvalidValue with *out untouched.
  static Status Parse(std::string_view text, Decimal* out);

 private:
  Int128 unscaled_ = 0;
  int scale_ = 0;
};

// Numeric comparison regardless of scale: -1, 0 or 1.
int Compare(const Decimal& a, const Decimal& b);
inline bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
inline bool operator<(const Decimal& a, const Decimal& b) { return Compare(a, b) < 0; }

// Largest unscaled magnitude a packed field of `size` bytes holds
// (10^(2*size-1) - 1); 0 for a size outside 1..kMaxPackedSize.
Int128 PackedMaxUnscaled(int size);

// a + b and a - b at the larger scale (Decimal::Add, Sub). A result that
// does not fit answers zero and merges its status into *status when given
// (a sum over many rows keeps its first failure).
Decimal SumOf(const Decimal& a, const Decimal& b, Status* status = nullptr);
Decimal DifferenceOf(const Decimal& a, const Decimal& b, Status* status = nullptr);

// Packed field access. `decimals` is the field's number of decimals. A size
// outside 1..kMaxPackedSize or decimals outside 0..kMaxScale is kInvalidValue
// (PackedValid: false; PackedZero: buffer untouched). Zero bytes are not a
// valid field: sign nibble 0 is refused like any other bad nibble.
bool PackedValid(const std::uint8_t* p, int size);
void PackedZero(std::uint8_t* p, int size);
// kInvalidValue for a bad digit or sign nibble; *out untouched then.
Status PackedRead(const std::uint8_t* p, int size, int decimals, Decimal* out);
// Rescales v to `decimals` (rounding half away from zero) and stores it;
// kOverflow when the digits do not fit. The field is untouched on failure.
Status PackedWrite(const Decimal& v, int size, int decimals, std::uint8_t* p);
// Fast paths for storage layers that keep the scaled integer only; the same
// statuses as PackedRead and PackedWrite (no rescaling).
Status PackedReadUnscaled(const std::uint8_t* p, int size, Int128* out);
Status PackedWriteUnscaled(Int128 unscaled, int size, std::uint8_t* p);
// True when the field holds valid digits in the form PackedWrite writes: sign
// nibble C for zero and positive values, D for negative ones. Such a field
// reads and writes back unchanged.
bool PackedCanonical(const std::uint8_t* p, int size);
// Copies a field into `out` of the same size and decimals as PackedRead and
// then PackedWrite would (the value in the form PackedWrite writes); the same
// statuses, `out` untouched on failure. A canonical field is copied as it is.
Status PackedCopy(const std::uint8_t* p, int size, int decimals, std::uint8_t* out);
// Compares two packed fields numerically (each with its own decimals). An
// invalid field compares as zero.
int PackedCompare(const std::uint8_t* a, int size_a, int dec_a,
                  const std::uint8_t* b, int size_b, int dec_b);

}  // namespace host::core
