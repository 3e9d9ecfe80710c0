// Word-at-a-time conversion between packed digits (one decimal digit a
// nibble, most significant first) and binary. Private to host/core: the
// packed field functions of decimal.h are built on these.
//
// A 64-bit word holds 16 packed digits. Reading splits the word into lanes and
// combines neighbouring lanes (digit pairs, then 4, 8 and 16 digits) with one
// multiply-add per step instead of a loop over digits; writing runs the same
// steps backwards. Nothing here checks sizes: callers pass at most 8 bytes a
// word and values below 10^16.
#pragma once

#include <cstdint>
#include <cstring>

namespace host::core::internal {

// The nibbles above 9 in a word of packed digits (8 with bit 1 or 2 set);
// nonzero when any digit is bad.
inline std::uint64_t BadDigits(std::uint64_t x) {
  return x & ((x << 1) | (x << 2)) & 0x8888888888888888ULL;
}

// Up to 16 packed digits, most significant in the top nibble, to binary.
inline std::uint64_t DigitsToBinary(std::uint64_t x) {
  x = (x & 0x0F0F0F0F0F0F0F0FULL) + ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) * 10;
  x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL) * 100;
  x = (x & 0x0000FFFF0000FFFFULL) + ((x >> 16) & 0x0000FFFF0000FFFFULL) * 10000;
  return (x & 0xFFFFFFFFULL) + (x >> 32) * 100000000ULL;
}

// The `n` bytes (0..8) at p as a big-endian number.
inline std::uint64_t LoadBigEndian(const std::uint8_t* p, int n) {
  if (n == 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
  }
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// The value of the `n` whole digit bytes at p: a short leading group, then
// groups of 8 bytes. Acc is 64 bits when the digits fit (n <= 9), else 128.
// Bad digits are or-ed into *bad.
template <typename Acc>
Acc DigitBytesValue(const std::uint8_t* p, int n, std::uint64_t* bad) {
  const int take = n % 8;
  std::uint64_t w = LoadBigEndian(p, take);
  *bad |= BadDigits(w);
  Acc acc = DigitsToBinary(w);
  for (p += take, n -= take; n > 0; p += 8, n -= 8) {
    w = LoadBigEndian(p, 8);
    *bad |= BadDigits(w);
    acc = acc * 10000000000000000ULL + DigitsToBinary(w);
  }
  return acc;
}

// A value < 100 as one packed byte: 16 * tens + units = v + 6 * tens.
inline std::uint8_t PackedPair(std::uint64_t v) {
  return static_cast<std::uint8_t>(v + 6 * (v / 10));
}

// A value < 10^8 to 8 packed digits: lanes of 4 digits, then of 2 digits
// (each made a packed byte as PackedPair does), then closed up.
inline std::uint32_t EightDigits(std::uint32_t x) {
  std::uint64_t w = (std::uint64_t{x / 10000} << 32) | (x % 10000);
  const std::uint64_t hundreds = ((w * 5243) >> 19) & 0x0000007F0000007FULL;  // lane / 100
  w = (hundreds << 16) | (w - hundreds * 100);
  w += 6 * (((w * 103) >> 10) & 0x000F000F000F000FULL);  // lane / 10
  w = (w | (w >> 8)) & 0x0000FFFF0000FFFFULL;
  return static_cast<std::uint32_t>(w | (w >> 16));
}

// A value < 10^16 to 16 packed digits, most significant in the top nibble.
inline std::uint64_t BinaryToDigits(std::uint64_t v) {
  return (std::uint64_t{EightDigits(static_cast<std::uint32_t>(v / 100000000))} << 32) |
         EightDigits(static_cast<std::uint32_t>(v % 100000000));
}

// Writes the low `n` bytes (1..8) of a digit word big-endian at p.
inline void StoreBigEndian(std::uint64_t w, int n, std::uint8_t* p) {
  const std::uint64_t be = __builtin_bswap64(w);
  std::uint8_t bytes[8];
  std::memcpy(bytes, &be, 8);
  std::memcpy(p, bytes + 8 - n, n);
}

}  // namespace host::core::internal
