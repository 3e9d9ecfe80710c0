#include "host/core/mask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/core/text.h"

namespace host::core {
namespace {

bool IsPad(char c) { return c == ' ' || c == '\0'; }
bool IsControl(std::uint8_t c) { return c < 0x20 || c == 0x7F; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh1 = 0x8080808080808080ULL;

std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Whether a word of eight bytes holds a control character: a byte below
// 0x20 or 0x7F (bytes of 0x80 and above are none). Each test sets the high
// bit of the bytes it finds; no byte's sum carries into the next.
bool WordHasControl(std::uint64_t w) {
  const std::uint64_t ascii = ~w & kHigh1;
  const std::uint64_t h = w & kLow7;
  const std::uint64_t below = ~(h + 0x6060606060606060ULL) & kHigh1;
  const std::uint64_t x = h ^ kLow7;  // zero where the byte is 0x7F
  const std::uint64_t del = ~((x + kLow7) | x) & kHigh1;
  return ((below | del) & ascii) != 0;
}

// The byte upper-cased: ASCII here, the others through the code page's table.
char Upper(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return static_cast<char>(b >= 0x80 ? UpperCase1252(b) : b >= 'a' && b <= 'z' ? b - 0x20 : b);
}

// Upper-cases [p, p + n) in place, eight ASCII bytes at a time.
void UpperInPlace(char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = Word(p + i);
    if ((w & kHigh1) != 0) {
      for (std::size_t k = i; k < i + 8; ++k) p[k] = Upper(p[k]);
      continue;
    }
    // High bit of each byte from 'a' (0x61) up, and of each past 'z' (0x7A).
    const std::uint64_t from_a = w + 0x1F1F1F1F1F1F1F1FULL;
    const std::uint64_t past_z = w + 0x0505050505050505ULL;
    w ^= (from_a & ~past_z & kHigh1) >> 2;  // 0x20 off each lower-case letter
    std::memcpy(p + i, &w, 8);
  }
  for (; i < n; ++i) p[i] = Upper(p[i]);
}

bool AllPad(std::string_view s) {
  for (char c : s) {
    if (!IsPad(c)) return false;
  }
  return true;
}

}  // namespace

bool Mask::ParseClass(char c, Class* cls) {
  switch (c) {
    case 'a': case 'c': case 'C': case 'n': case 'N': *cls = Class::kAny; return true;
    case 'A': *cls = Class::kAnyUpper; return true;
    case 'x': *cls = Class::kAlnum; return true;
    case 'X': *cls = Class::kAlnumUpper; return true;
    case 'd': case 'D': *cls = Class::kDigit; return true;
    default: return false;
  }
}

Status Mask::Parse(std::string_view text, Mask* out) {
  Mask m;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (IsControl(static_cast<std::uint8_t>(c))) return status::kInvalidValue;
    Item item;
    if (c != '%' || (i + 1 < text.size() && text[i + 1] == '%')) {
      if (c == '%') ++i;
      item.literal = c;
      m.items_.push_back(item);
      ++m.display_width_;
      continue;
    }
    ++i;
    for (; i < text.size() && (text[i] == '-' || text[i] == '0'); ++i) {
      (text[i] == '-' ? item.left : item.zero_fill) = true;
    }
    bool has_width = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      item.width = item.width * 10 + (text[i] - '0');
      if (item.width > kMaxRunWidth) return status::kInvalidValue;
      has_width = true;
    }
    if (!has_width) item.width = 1;
    if (item.width == 0 || i >= text.size() || !ParseClass(text[i], &item.cls)) {
      return status::kInvalidValue;
    }
    // Zero fill pads a number on its left; anything else would change the
    // value a user typed.
    if (item.zero_fill && (item.left || item.cls != Class::kDigit)) return status::kInvalidValue;
    m.items_.push_back(item);
    m.stored_width_ += item.width;
    m.display_width_ += item.width;
  }
  *out = std::move(m);
  return status::kOk;
}

bool Mask::ApplyRun(const Item& run, char* slice, std::size_t width) {
  std::size_t first = 0;
  std::size_t last = width;
  while (first < last && IsPad(slice[first])) ++first;
  while (last > first && IsPad(slice[last - 1])) --last;
  if (!AllOfClass(run.cls, slice + first, last - first)) return false;
  const bool upper = run.cls == Class::kAnyUpper || run.cls == Class::kAlnumUpper;
  const std::size_t length = last - first;
  // The content moves to its side of the slice (memmove: the two places may
  // overlap), upper-cased where the run says so; the rest is padding.
  const std::size_t to = run.left ? 0 : width - length;
  if (to != first) std::memmove(slice + to, slice + first, length);
  if (upper) UpperInPlace(slice + to, length);
  const char pad = length != 0 && !run.left && run.zero_fill ? '0' : ' ';
  if (run.left)
    std::memset(slice + length, ' ', width - length);
  else
    std::memset(slice, pad, width - length);
  return true;
}

bool Mask::Normalise(char* value, std::size_t size) const {
  const auto stored = static_cast<std::size_t>(stored_width_);
  const std::size_t room = std::max(size, stored);
  if (!AllPad(std::string_view(value, room).substr(stored))) return false;
  std::size_t pos = 0;
  for (const Item& item : items_) {
    if (item.width == 0) continue;
    const auto width = static_cast<std::size_t>(item.width);
    if (!ApplyRun(item, value + pos, width)) return false;
    pos += width;
  }
  // A run that reaches past the field must leave nothing there.
  if (!AllPad(std::string_view(value, room).substr(size))) return false;
  for (std::size_t i = stored; i < size; ++i) value[i] = ' ';
  return true;
}

bool Mask::AllOfClass(Class cls, const char* p, std::size_t n) {
  // One loop per class: the loop tests a byte without choosing its test again.
  switch (cls) {
    case Class::kAny:
    case Class::kAnyUpper: {
      std::size_t i = 0;
      for (; i + 8 <= n; i += 8)
        if (WordHasControl(Word(p + i))) return false;
      for (; i < n; ++i)
        if (IsControl(static_cast<std::uint8_t>(p[i]))) return false;
      return true;
    }
    case Class::kAlnum:
    case Class::kAlnumUpper:
      for (std::size_t i = 0; i < n; ++i)
        if (!IsAsciiAlnum(p[i])) return false;
      return true;
    case Class::kDigit:
      for (std::size_t i = 0; i < n; ++i)
        if (!IsDigit(p[i])) return false;
      return true;
  }
  return false;
}

const char* Mask::NormalisedCopy(std::string_view stored, char* small, std::size_t small_size,
                                 std::string* large) const {
  const std::size_t room = std::max(stored.size(), static_cast<std::size_t>(stored_width_));
  char* value = small;
  if (room > small_size) {
    large->resize(room);
    value = large->data();
  }
  std::memcpy(value, stored.data(), stored.size());
  std::memset(value + stored.size(), ' ', room - stored.size());
  return Normalise(value, stored.size()) ? value : nullptr;
}

Status Mask::Apply(std::string_view stored, std::string* out) const {
  char small[256];
  std::string large;
  const char* value = NormalisedCopy(stored, small, sizeof small, &large);
  if (value == nullptr) return status::kInvalidValue;
  out->assign(value, stored.size());
  return status::kOk;
}

Status Mask::Apply(std::string_view stored, char* out) const {
  char small[256];
  std::string large;
  const char* value = NormalisedCopy(stored, small, sizeof small, &large);
  if (value == nullptr) return status::kInvalidValue;
  std::memcpy(out, value, stored.size());
  return status::kOk;
}

bool Mask::Check(std::string_view stored) const {
  std::string ignored;
  return Apply(stored, &ignored) == status::kOk;
}

Status Mask::Format(std::string_view stored, std::string* out) const {
  std::string value;
  Status s = Apply(stored, &value);
  if (s != status::kOk) return s;
  value.resize(stored_width_, ' ');
  std::string display;
  display.reserve(display_width_);
  std::size_t pos = 0;
  for (const Item& item : items_) {
    if (item.width == 0) {
      display.push_back(item.literal);
    } else {
      display.append(value, pos, item.width);
      pos += item.width;
    }
  }
  *out = std::move(display);
  return status::kOk;
}

Status Mask::Strip(std::string_view display, std::string* out) const {
  std::string text(display);
  if (text.size() < static_cast<std::size_t>(display_width_)) text.resize(display_width_, ' ');
  if (!AllPad(std::string_view(text).substr(display_width_))) return status::kInvalidValue;
  std::string stored;
  stored.reserve(stored_width_);
  std::size_t pos = 0;
  for (const Item& item : items_) {
    if (item.width == 0) {
      if (text[pos] != item.literal && !IsPad(text[pos])) return status::kInvalidValue;
      ++pos;
    } else {
      stored.append(text, pos, item.width);
      pos += item.width;
    }
  }
  return Apply(stored, out);
}

}  // namespace host::core
