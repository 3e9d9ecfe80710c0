// Unsigned 256-bit integer for the few decimal operations whose exact
// intermediate exceeds 128 bits: the product of two 38-digit values before it
// is reduced to the result's scale, and a dividend or divisor raised by a
// power of ten before a quotient is taken. Private to host/core.
//
// Only what those operations need: multiply two 128-bit values, multiply and
// divide by a 64-bit word, compare, and a plain shift-subtract division for
// the rare case where both operands are wide. Every operation is exact; the
// multiply-by-word reports a carry out of 256 bits instead of dropping it.
#pragma once

#include <cstdint>

namespace host::core::internal {

using U128 = unsigned __int128;

struct U256 {
  std::uint64_t w[4] = {0, 0, 0, 0};  // least significant word first

  static U256 From(U128 v) {
    U256 r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  bool FitsU128() const { return (w[2] | w[3]) == 0; }
  U128 Low128() const { return (static_cast<U128>(w[1]) << 64) | w[0]; }
  bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
};

inline U256 Mul128(U128 a, U128 b) {
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const U128 p00 = static_cast<U128>(a0) * b0;
  const U128 p01 = static_cast<U128>(a0) * b1;
  const U128 p10 = static_cast<U128>(a1) * b0;
  const U128 p11 = static_cast<U128>(a1) * b1;
  // Middle column: three 64-bit terms, their sum fits 66 bits.
  const U128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  const U128 high = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  U256 r;
  r.w[0] = static_cast<std::uint64_t>(p00);
  r.w[1] = static_cast<std::uint64_t>(mid);
  r.w[2] = static_cast<std::uint64_t>(high);
  r.w[3] = static_cast<std::uint64_t>(high >> 64);
  return r;
}

// x *= m; false (x undefined) when the product needs more than 256 bits.
inline bool MulWord(U256* x, std::uint64_t m) {
  std::uint64_t carry = 0;
  for (auto& word : x->w) {
    const U128 t = static_cast<U128>(word) * m + carry;
    word = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  return carry == 0;
}

// x /= d (d != 0); answers the remainder.
inline std::uint64_t DivWord(U256* x, std::uint64_t d) {
  U128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    const U128 cur = (rem << 64) | x->w[i];
    x->w[i] = static_cast<std::uint64_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<std::uint64_t>(rem);
}

// x += 1; the callers' values never reach 2^256 - 1.
inline void Increment(U256* x) {
  for (auto& word : x->w)
    if (++word != 0) break;
}

inline int Cmp(const U256& a, const U256& b) {
  for (int i = 3; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  return 0;
}

inline void Sub(U256* a, const U256& b) {  // a >= b
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t bi = b.w[i] + borrow;
    borrow = (bi < borrow) || (a->w[i] < bi);
    a->w[i] -= bi;
  }
}

inline int BitLength(const U256& x) {
  for (int i = 3; i >= 0; --i)
    if (x.w[i] != 0) return 64 * i + 64 - __builtin_clzll(x.w[i]);
  return 0;
}

inline bool Bit(const U256& x, int i) { return (x.w[i / 64] >> (i % 64)) & 1; }

inline void ShiftLeft1(U256* x, bool low_bit) {
  for (int i = 3; i > 0; --i) x->w[i] = (x->w[i] << 1) | (x->w[i - 1] >> 63);
  x->w[0] = (x->w[0] << 1) | (low_bit ? 1 : 0);
}

// q = n / d, r = n % d for d != 0, one bit at a time from n's top bit.
inline void DivMod(const U256& n, const U256& d, U256* q, U256* r) {
  *q = U256();
  *r = U256();
  for (int i = BitLength(n) - 1; i >= 0; --i) {
    ShiftLeft1(r, Bit(n, i));
    if (Cmp(*r, d) >= 0) {
      Sub(r, d);
      q->w[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
}

}  // namespace host::core::internal
