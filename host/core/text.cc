#include "host/core/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace host::core {
namespace {

// The length of a field's text: up to its first zero byte.
std::size_t TextLength(std::string_view s) {
  std::size_t n = s.find('\0');
  return n == std::string_view::npos ? s.size() : n;
}

// The first position where `a` and `b` differ or `a` holds a zero byte,
// eight bytes at a time (little-endian words: the first byte is the lowest),
// then byte by byte; `n` when there is none before it.
std::size_t FirstStop(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh1 = 0x8080808080808080ULL;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      const std::uint64_t d = x ^ y;
      // The high bit of each byte of d that is not zero, and of each byte of x that is.
      const std::uint64_t differs = (((d & kLow7) + kLow7) | d) & kHigh1;
      const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x) & kHigh1;
      if (const std::uint64_t stop = differs | zero)
        return i + static_cast<std::size_t>(std::countr_zero(stop)) / 8;
    }
  }
  while (i < n && a[i] == b[i] && a[i] != 0) ++i;
  return i;
}

// Code points of bytes 0x80 to 0x9F. The undefined bytes map to the C1
// control of the same number so that they survive a round trip.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOf(std::uint8_t b) {
  return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : static_cast<char32_t>(b);
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return 0x80 + i;
  }
  return -1;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {  // every Windows-1252 character lies below U+10000
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at s[*i]; false when it is malformed.
bool DecodeUtf8(std::string_view s, std::size_t* i, char32_t* cp) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t lead = byte(*i);
  int extra;
  char32_t value;
  char32_t min;
  if (lead < 0x80) {
    *cp = lead;
    ++*i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (*i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    std::uint8_t b = byte(*i + k);
    if ((b & 0xC0) != 0x80) return false;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *cp = value;
  *i += extra + 1;
  return true;
}

}  // namespace

void TextPut(std::string_view value, std::uint8_t* field, int size) {
  if (size <= 0) return;
  std::size_t n = std::min(TextLength(value), static_cast<std::size_t>(size));
  std::memcpy(field, value.data(), n);
  std::memset(field + n, ' ', size - n);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view TrimBlanksBothEnds(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view TrimTrailingBlanksAndNuls(std::string_view text) {
  const auto end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view TrimBlanksAndNulsBothEnds(std::string_view text) {
  constexpr std::string_view kPadding(" \0", 2);
  const auto first = text.find_first_not_of(kPadding);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kPadding) - first + 1);
}

std::string_view TrimBlanksAndTrailingNuls(std::string_view text) {
  return TrimLeadingBlanks(TrimTrailingBlanksAndNuls(text));
}

std::string Trimmed(std::string_view text) { return std::string(TrimTrailingBlanks(text)); }
std::string TrimmedBlanksBothEnds(std::string_view text) { return std::string(TrimBlanksBothEnds(text)); }
std::string TrimmedTrailingBlanksAndNuls(std::string_view text) {
  return std::string(TrimTrailingBlanksAndNuls(text));
}
std::string TrimmedBlanksAndTrailingNuls(std::string_view text) {
  return std::string(TrimBlanksAndTrailingNuls(text));
}

std::string Fixed(std::string_view text, std::size_t size) {
  std::string out(text.substr(0, size));
  out.resize(size, ' ');
  return out;
}

std::string TextGet(const std::uint8_t* field, int size) {
  if (size <= 0) return {};
  std::string_view s(reinterpret_cast<const char*>(field), static_cast<std::size_t>(size));
  s = s.substr(0, TextLength(s));
  std::size_t end = s.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

int TextCompare(std::string_view a, std::string_view b) {
  a = a.substr(0, TextLength(a));
  b = b.substr(0, TextLength(b));
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = i < a.size() ? static_cast<std::uint8_t>(a[i]) : ' ';
    int y = i < b.size() ? static_cast<std::uint8_t>(b[i]) : ' ';
    if (x != y) return x - y;
  }
  return 0;
}

int TextCompare(const std::uint8_t* a, const std::uint8_t* b, int size) {
  if (size <= 0) return 0;
  auto n = static_cast<std::size_t>(size);
  // Most compares find the two fields alike byte for byte, or differing
  // before either text ends: neither needs the texts' lengths.
  if (std::memcmp(a, b, n) == 0) return 0;
  std::size_t i = FirstStop(a, b, n);  // before n: the fields differ
  if (a[i] == b[i]) return 0;             // both texts end here, alike so far
  if (a[i] != 0 && b[i] != 0) return a[i] - b[i];
  // One text ends here: the rest of the other compares with blanks.
  return TextCompare(std::string_view(reinterpret_cast<const char*>(a + i), n - i),
                     std::string_view(reinterpret_cast<const char*>(b + i), n - i));
}

std::uint8_t UpperCase1252(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // s with caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z with caron
    case 0xFF: return 0x9F;  // y with diaeresis
    default: return c;
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(CodePointOf(static_cast<std::uint8_t>(c)), &out);
  return out;
}

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: a byte of 0x80 or above sets its word's high bits.
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    any |= word;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

Status Utf8ToCp1252(std::string_view utf8, std::string* out, int* replaced) {
  // ASCII is the same bytes in both: most texts need no decoding.
  if (IsAscii(utf8)) {
    out->assign(utf8);
    if (replaced != nullptr) *replaced = 0;
    return status::kOk;
  }
  std::string result;
  result.reserve(utf8.size());
  int count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    if (!DecodeUtf8(utf8, &i, &cp)) return status::kInvalidValue;
    int b = ByteOf(cp);
    if (b < 0) {
      result.push_back('?');
      ++count;
    } else {
      result.push_back(static_cast<char>(b));
    }
  }
  *out = std::move(result);
  if (replaced != nullptr) *replaced = count;
  return status::kOk;
}

}  // namespace host::core
