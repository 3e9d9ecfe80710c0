#include "host/core/decimal.h"

#include <cstring>

#include "packed_digits.h"
#include "wide_uint.h"

namespace host::core {
namespace {

using internal::U128;
using internal::U256;

constexpr auto kPow10 = [] {
  struct {
    U128 v[kMaxDigits + 1];
  } t{};
  t.v[0] = 1;
  for (int i = 1; i <= kMaxDigits; ++i) t.v[i] = t.v[i - 1] * 10;
  return t;
}();
constexpr U128 Pow10(int k) { return kPow10.v[k]; }
constexpr U128 kMaxMagnitude = Pow10(kMaxDigits) - 1;

bool ScaleValid(int s) { return s >= 0 && s <= kMaxScale; }

U128 Magnitude(Int128 v) { return v < 0 ? U128(0) - static_cast<U128>(v) : static_cast<U128>(v); }

// The signed value of a magnitude; false beyond 38 digits.
bool Signed(bool negative, U128 mag, Int128* out) {
  if (mag > kMaxMagnitude) return false;
  *out = negative ? -static_cast<Int128>(mag) : static_cast<Int128>(mag);
  return true;
}

// The one place a result is stored: refused beyond 38 digits, *out untouched.
Status Store(bool negative, U128 mag, int scale, Decimal* out) {
  Int128 v;
  if (!Signed(negative, mag, &v)) return status::kOverflow;
  *out = Decimal(v, scale);
  return status::kOk;
}

// mag * 10^k; false when it does not fit 128 bits.
bool ScaleUp(U128 mag, int k, U128* out) {
  if (mag == 0) {
    *out = 0;
    return true;
  }
  if (k > kMaxDigits) return false;
  return !__builtin_mul_overflow(mag, Pow10(k), out);
}

// Whether a quotient whose remainder is `rem` of `divisor` rounds up in
// magnitude. Comparing rem with divisor - rem avoids doubling a wide remainder.
template <typename T>
bool RoundsUp(T rem, T divisor, Rounding mode) {
  return mode == Rounding::kHalfAwayFromZero && rem != 0 && rem >= divisor - rem;
}

U128 DivPow10(U128 mag, int k, Rounding mode) {
  if (mag <= UINT64_MAX && k <= 19) {  // one machine division instead of a 128-bit one
    const std::uint64_t m = static_cast<std::uint64_t>(mag), p = static_cast<std::uint64_t>(Pow10(k));
    const std::uint64_t q = m / p;
    return q + (RoundsUp(m - q * p, p, mode) ? 1 : 0);
  }
  const U128 p = Pow10(k);
  const U128 q = mag / p;
  return q + (RoundsUp(mag - q * p, p, mode) ? 1 : 0);
}

// Signed sum of two magnitudes at the larger scale.
Status AddParts(bool neg_a, U128 mag_a, int sa, bool neg_b, U128 mag_b, int sb, Decimal* out) {
  if (!ScaleValid(sa) || !ScaleValid(sb)) return status::kInvalidValue;
  const int scale = sa > sb ? sa : sb;
  if (!ScaleUp(mag_a, scale - sa, &mag_a) || !ScaleUp(mag_b, scale - sb, &mag_b))
    return status::kOverflow;
  if (neg_a == neg_b) {
    U128 sum;
    if (__builtin_add_overflow(mag_a, mag_b, &sum)) return status::kOverflow;
    return Store(neg_a, sum, scale, out);
  }
  if (mag_a >= mag_b) return Store(neg_a, mag_a - mag_b, scale, out);
  return Store(neg_b, mag_b - mag_a, scale, out);
}

// The unscaled value of v at `scale` decimals.
[[gnu::always_inline]] inline Status RescaleUnscaled(const Decimal& v, int scale, Rounding mode,
                                                     Int128* out) {
  if (!ScaleValid(v.scale()) || !ScaleValid(scale)) return status::kInvalidValue;
  U128 mag = Magnitude(v.unscaled());
  if (scale >= v.scale()) {
    if (!ScaleUp(mag, scale - v.scale(), &mag)) return status::kOverflow;
  } else {
    mag = DivPow10(mag, v.scale() - scale, mode);
  }
  return Signed(v.unscaled() < 0, mag, out) ? status::kOk : status::kOverflow;
}

// Rounded quotient of two wide magnitudes; false when it exceeds 128 bits.
bool WideQuotient(const U256& n, const U256& d, Rounding mode, U128* out) {
  U256 q, r;
  if (d.FitsU128() && n.FitsU128()) {
    const U128 nn = n.Low128(), dd = d.Low128();
    q = U256::From(nn / dd);
    r = U256::From(nn % dd);
  } else if (d.FitsU128() && d.Low128() <= UINT64_MAX) {
    q = n;
    r = U256::From(internal::DivWord(&q, static_cast<std::uint64_t>(d.Low128())));
  } else {
    internal::DivMod(n, d, &q, &r);
  }
  if (mode == Rounding::kHalfAwayFromZero && !r.IsZero()) {
    U256 rest = d;
    internal::Sub(&rest, r);
    if (internal::Cmp(r, rest) >= 0) internal::Increment(&q);
  }
  if (!q.FitsU128()) return false;
  *out = q.Low128();
  return true;
}

// Multiplies a wide value by 10^k in steps a 64-bit word holds.
bool WideScaleUp(U256* x, int k) {
  for (; k > 0; k -= 18) {
    if (!internal::MulWord(x, static_cast<std::uint64_t>(Pow10(k < 18 ? k : 18)))) return false;
  }
  return true;
}

}  // namespace

Status Decimal::Rescale(int scale, Decimal* out, Rounding mode) const {
  Int128 v;
  const Status s = RescaleUnscaled(*this, scale, mode, &v);
  if (s == status::kOk) *out = Decimal(v, scale);
  return s;
}

Status Decimal::Round(int decimals, Decimal* out, Rounding mode) const {
  if (!ScaleValid(scale_) || !ScaleValid(decimals)) return status::kInvalidValue;
  if (decimals >= scale_) return Store(unscaled_ < 0, Magnitude(unscaled_), scale_, out);
  const int k = scale_ - decimals;
  U128 mag;
  // Rounding up can add a digit (9.99 to 10.00), which may no longer fit.
  if (!ScaleUp(DivPow10(Magnitude(unscaled_), k, mode), k, &mag)) return status::kOverflow;
  return Store(unscaled_ < 0, mag, scale_, out);
}

Status Decimal::Add(const Decimal& b, Decimal* out) const {
  return AddParts(unscaled_ < 0, Magnitude(unscaled_), scale_, b.unscaled_ < 0,
                  Magnitude(b.unscaled_), b.scale_, out);
}

Status Decimal::Sub(const Decimal& b, Decimal* out) const {
  return AddParts(unscaled_ < 0, Magnitude(unscaled_), scale_, !(b.unscaled_ < 0),
                  Magnitude(b.unscaled_), b.scale_, out);
}

namespace {
Decimal SumOrZero(Status s, const Decimal& sum, Status* status) {
  if (s == 0) return sum;
  if (status != nullptr) *status = StatusMerge(*status, s);
  return Decimal();
}
}  // namespace

Decimal SumOf(const Decimal& a, const Decimal& b, Status* status) {
  Decimal sum;
  const Status s = a.Add(b, &sum);
  return SumOrZero(s, sum, status);
}

Decimal DifferenceOf(const Decimal& a, const Decimal& b, Status* status) {
  Decimal difference;
  const Status s = a.Sub(b, &difference);
  return SumOrZero(s, difference, status);
}

Status Decimal::Mul(const Decimal& b, Decimal* out) const {
  if (!ScaleValid(scale_) || !ScaleValid(b.scale_)) return status::kInvalidValue;
  const bool negative = (unscaled_ < 0) != (b.unscaled_ < 0);
  int scale = scale_ + b.scale_;
  U256 product = internal::Mul128(Magnitude(unscaled_), Magnitude(b.unscaled_));
  U128 mag;
  if (scale > kMaxScale) {
    const int k = scale - kMaxScale;
    scale = kMaxScale;
    if (product.FitsU128()) {
      mag = DivPow10(product.Low128(), k, Rounding::kHalfAwayFromZero);
    } else {
      const std::uint64_t p = static_cast<std::uint64_t>(Pow10(k));
      const std::uint64_t rem = internal::DivWord(&product, p);
      if (RoundsUp(rem, p, Rounding::kHalfAwayFromZero)) internal::Increment(&product);
      if (!product.FitsU128()) return status::kOverflow;
      mag = product.Low128();
    }
  } else {
    if (!product.FitsU128()) return status::kOverflow;
    mag = product.Low128();
  }
  return Store(negative, mag, scale, out);
}

Status Decimal::Div(const Decimal& b, int scale, Decimal* out, Rounding mode) const {
  if (!ScaleValid(scale_) || !ScaleValid(b.scale_) || !ScaleValid(scale))
    return status::kInvalidValue;
  if (b.unscaled_ == 0) return status::kDivideByZero;
  // a/10^sa / (b/10^sb) * 10^s = a * 10^(s + sb - sa) / b; a negative exponent
  // moves to the divisor so that the division stays exact.
  const int e = scale + b.scale_ - scale_;
  U256 n = U256::From(Magnitude(unscaled_));
  U256 d = U256::From(Magnitude(b.unscaled_));
  if (!WideScaleUp(e >= 0 ? &n : &d, e >= 0 ? e : -e)) return status::kOverflow;
  U128 mag;
  if (!WideQuotient(n, d, mode, &mag)) return status::kOverflow;
  return Store((unscaled_ < 0) != (b.unscaled_ < 0), mag, scale, out);
}

Status Decimal::ToInt64(std::int64_t* out) const {
  if (!ScaleValid(scale_)) return status::kInvalidValue;
  const U128 mag = Magnitude(unscaled_);
  const U128 p = Pow10(scale_);
  if (mag % p != 0) return status::kInvalidValue;
  const U128 whole = mag / p;
  const U128 limit = unscaled_ < 0 ? U128(INT64_MAX) + 1 : U128(INT64_MAX);
  if (whole > limit) return status::kOverflow;
  *out = unscaled_ < 0 ? static_cast<std::int64_t>(U128(0) - whole) : static_cast<std::int64_t>(whole);
  return status::kOk;
}

double Decimal::ToDouble() const {
  double p = 1;
  for (int i = 0; i < scale_; ++i) p *= 10;
  return static_cast<double>(unscaled_) / p;
}

std::string Decimal::ToString() const {
  // Digits of the magnitude, least significant first, at least scale + 1 of them.
  std::string digits;
  U128 mag = Magnitude(unscaled_);
  while (mag > UINT64_MAX) {  // 19 digits at a time until a machine word holds the rest
    std::uint64_t chunk = static_cast<std::uint64_t>(mag % Pow10(19));
    mag /= Pow10(19);
    for (int i = 0; i < 19; ++i, chunk /= 10) digits.push_back(static_cast<char>('0' + chunk % 10));
  }
  for (std::uint64_t rest = static_cast<std::uint64_t>(mag); rest != 0; rest /= 10)
    digits.push_back(static_cast<char>('0' + rest % 10));
  const std::size_t scale = scale_ > 0 ? static_cast<std::size_t>(scale_) : 0;
  if (digits.size() <= scale) digits.resize(scale + 1, '0');
  if (scale > 0) digits.insert(scale, 1, '.');
  if (unscaled_ < 0) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

Status Decimal::Parse(std::string_view text, Decimal* out) {
  std::size_t i = 0;
  const std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  U128 mag = 0;
  int significant = 0, decimals = 0, digits = 0;
  bool point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++digits;
    if (point) ++decimals;
    if (mag != 0 || c != '0') ++significant;
    if (significant > kMaxDigits) return status::kInvalidValue;
    mag = mag * 10 + static_cast<unsigned>(c - '0');
  }
  while (i < end && text[i] == ' ') ++i;
  if (i != end || digits == 0 || decimals > kMaxScale) return status::kInvalidValue;
  return Store(negative, mag, decimals, out);
}

int Compare(const Decimal& a, const Decimal& b) {
  const int sa = a.Sign(), sb = b.Sign();
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  U128 ma = Magnitude(a.unscaled()), mb = Magnitude(b.unscaled());
  // A magnitude that overflows when brought to the other scale is the larger.
  if (a.scale() < b.scale() && !ScaleUp(ma, b.scale() - a.scale(), &ma)) return sa;
  if (b.scale() < a.scale() && !ScaleUp(mb, a.scale() - b.scale(), &mb)) return -sa;
  if (ma == mb) return 0;
  return ma < mb ? -sa : sa;
}

// ---------------------------------------------------------------------------
// Packed fields. Reads and writes convert 8 bytes (16 digits) at a time with
// word-parallel arithmetic on the lanes of a 64-bit word.

Int128 PackedMaxUnscaled(int size) {
  if (size < 1 || size > kMaxPackedSize) return 0;
  return static_cast<Int128>(Pow10(2 * size - 1) - 1);
}

namespace {

bool PackedSizeValid(int size) { return size >= 1 && size <= kMaxPackedSize; }

// True when the `n` bytes at p are all zero.
[[gnu::always_inline]] inline bool AllZero(const std::uint8_t* p, int n) {
  std::uint64_t any = 0;
  int at = 0;
  for (; at + 8 <= n; at += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    any |= w;
  }
  for (; at < n; ++at) any |= p[at];
  return any == 0;
}

// The bodies of PackedReadUnscaled and PackedWriteUnscaled, inlined into every
// caller here so that values stay in registers rather than cross memory.
[[gnu::always_inline]] inline Status ReadUnscaled(const std::uint8_t* p, int size, Int128* out) {
  using internal::DigitBytesValue;
  if (!PackedSizeValid(size)) return status::kInvalidValue;
  const int whole = size - 1;
  const std::uint8_t last = p[whole];
  if (last == 0x0C && AllZero(p, whole)) {  // most amounts of a record
    *out = 0;
    return status::kOk;
  }
  const unsigned sign = last & 0x0F, final_digit = last >> 4;
  std::uint64_t bad = 0;
  Int128 v;
  if (whole <= 9) {  // 18 digits and the final one fit 64 bits
    v = DigitBytesValue<std::uint64_t>(p, whole, &bad) * 10 + final_digit;
  } else {
    v = static_cast<Int128>(DigitBytesValue<U128>(p, whole, &bad) * 10 + final_digit);
  }
  if (bad != 0 || final_digit > 9 || sign < 0x0A) return status::kInvalidValue;
  // 0xB and 0xD mark negatives; a negative zero reads as zero.
  *out = (sign == 0x0B || sign == 0x0D) ? -v : v;
  return status::kOk;
}

[[gnu::always_inline]] inline Status WriteUnscaled(Int128 unscaled, int size, std::uint8_t* p) {
  if (!PackedSizeValid(size)) return status::kInvalidValue;
  if (unscaled == 0) {  // most amounts of a record: no digits to convert
    std::memset(p, 0, size - 1);
    p[size - 1] = 0x0C;
    return status::kOk;
  }
  U128 mag = Magnitude(unscaled);
  if (mag >= Pow10(2 * size - 1)) return status::kOverflow;
  const unsigned sign = unscaled < 0 ? 0x0D : 0x0C;
  if (mag <= UINT64_MAX) {
    const std::uint64_t m = static_cast<std::uint64_t>(mag);
    p[size - 1] = static_cast<std::uint8_t>((m % 10) << 4 | sign);
    mag = m / 10;
  } else {
    p[size - 1] = static_cast<std::uint8_t>((mag % 10) << 4 | sign);
    mag /= 10;
  }
  constexpr std::uint64_t kGroup = 10000000000000000ULL;  // 16 digits, 8 bytes
  for (int end = size - 1; end > 0;) {
    const int n = end < 8 ? end : 8;
    std::uint64_t group;
    if (mag > UINT64_MAX) {
      group = static_cast<std::uint64_t>(mag % kGroup);
      mag /= kGroup;
    } else {
      const std::uint64_t m = static_cast<std::uint64_t>(mag);
      group = m % kGroup;
      mag = m / kGroup;
    }
    end -= n;
    if (n == 1) {  // the odd byte of the common sizes
      p[end] = internal::PackedPair(group);
    } else {
      internal::StoreBigEndian(internal::BinaryToDigits(group), n, p + end);
    }
  }
  return status::kOk;
}

}  // namespace

bool PackedValid(const std::uint8_t* p, int size) {
  Int128 ignored;
  return ReadUnscaled(p, size, &ignored) == status::kOk;
}

void PackedZero(std::uint8_t* p, int size) {
  if (!PackedSizeValid(size)) return;
  std::memset(p, 0, size - 1);
  p[size - 1] = 0x0C;
}

bool PackedCanonical(const std::uint8_t* p, int size) {
  if (!PackedSizeValid(size)) return false;
  const int whole = size - 1;
  const std::uint8_t last = p[whole];
  const unsigned sign = last & 0x0F;
  if ((last >> 4) > 9) return false;
  // The digit bytes or-ed together by nibble lanes (their order does not
  // matter here): words of 8, then the bytes left.
  std::uint64_t bad = 0, digits = last >> 4;
  int at = 0;
  for (; at + 8 <= whole; at += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    bad |= internal::BadDigits(w);
    digits |= w;
  }
  std::uint64_t rest = 0;
  for (; at < whole; ++at) rest = (rest << 8) | p[at];
  bad |= internal::BadDigits(rest);
  digits |= rest;
  if (bad != 0) return false;
  // A negative zero is written with C.
  return sign == 0x0C || (sign == 0x0D && digits != 0);
}

Status PackedCopy(const std::uint8_t* p, int size, int decimals, std::uint8_t* out) {
  if (ScaleValid(decimals) && PackedCanonical(p, size)) {
    std::memmove(out, p, static_cast<std::size_t>(size));
    return status::kOk;
  }
  Decimal d;
  if (const Status s = PackedRead(p, size, decimals, &d)) return s;
  return PackedWrite(d, size, decimals, out);
}

Status PackedReadUnscaled(const std::uint8_t* p, int size, Int128* out) {
  return ReadUnscaled(p, size, out);
}

Status PackedWriteUnscaled(Int128 unscaled, int size, std::uint8_t* p) {
  return WriteUnscaled(unscaled, size, p);
}

Status PackedRead(const std::uint8_t* p, int size, int decimals, Decimal* out) {
  if (!ScaleValid(decimals)) return status::kInvalidValue;
  Int128 v;
  const Status s = ReadUnscaled(p, size, &v);
  if (s == status::kOk) *out = Decimal(v, decimals);
  return s;
}

Status PackedWrite(const Decimal& v, int size, int decimals, std::uint8_t* p) {
  Int128 scaled;
  const Status s = RescaleUnscaled(v, decimals, Rounding::kHalfAwayFromZero, &scaled);
  if (s != status::kOk) return s;
  return WriteUnscaled(scaled, size, p);
}

int PackedCompare(const std::uint8_t* a, int size_a, int dec_a, const std::uint8_t* b, int size_b,
                  int dec_b) {
  // The same bytes in the same shape are the same value (or both invalid,
  // which compare as zero).
  if (size_a == size_b && dec_a == dec_b && size_a > 0 && std::memcmp(a, b, size_a) == 0) return 0;
  Int128 va, vb;
  if (ReadUnscaled(a, size_a, &va) != status::kOk) va = 0;
  if (ReadUnscaled(b, size_b, &vb) != status::kOk) vb = 0;
  if (dec_a == dec_b) return va == vb ? 0 : (va < vb ? -1 : 1);
  return Compare(Decimal(va, dec_a), Decimal(vb, dec_b));
}

}  // namespace host::core
