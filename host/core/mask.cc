#include "host/core/mask.h"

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
  for (std::size_t i = first; i < last; ++i) {
    const auto b = static_cast<std::uint8_t>(slice[i]);
    bool ok = false;
    switch (run.cls) {
      case Class::kAny: case Class::kAnyUpper: ok = !IsControl(b); break;
      case Class::kAlnum: case Class::kAlnumUpper: ok = IsAsciiAlnum(slice[i]); break;
      case Class::kDigit: ok = IsDigit(slice[i]); break;
    }
    if (!ok) return false;
  }
  const bool upper = run.cls == Class::kAnyUpper || run.cls == Class::kAlnumUpper;
  const std::size_t length = last - first;
  // The content moves to its side of the slice (memmove: the two places may
  // overlap), upper-cased where the run says so; the rest is padding.
  const std::size_t to = run.left ? 0 : width - length;
  std::memmove(slice + to, slice + first, length);
  if (upper)
    for (std::size_t i = to; i < to + length; ++i) {
      // ASCII here, the other bytes through the code page's table.
      const auto c = static_cast<std::uint8_t>(slice[i]);
      slice[i] = static_cast<char>(c >= 0x80 ? UpperCase1252(c) : c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
  const char pad = length != 0 && !run.left && run.zero_fill ? '0' : ' ';
  if (run.left)
    std::memset(slice + length, ' ', width - length);
  else
    std::memset(slice, pad, width - length);
  return true;
}

Status Mask::Apply(std::string_view stored, std::string* out) const {
  // Normalised in a room kept from call to call; *out takes it only when the
  // value passes, and stays as it was otherwise.
  thread_local std::string room;
  const bool inside_room =
      stored.data() >= room.data() && stored.data() < room.data() + room.capacity();
  std::string copy;
  if (inside_room) stored = copy.assign(stored);
  std::string& value = room;
  value.assign(stored);
  if (value.size() < static_cast<std::size_t>(stored_width_)) value.resize(stored_width_, ' ');
  if (!AllPad(std::string_view(value).substr(stored_width_))) return status::kInvalidValue;
  std::size_t pos = 0;
  for (const Item& item : items_) {
    if (item.width == 0) continue;
    const auto width = static_cast<std::size_t>(item.width);
    if (!ApplyRun(item, value.data() + pos, width)) return status::kInvalidValue;
    pos += width;
  }
  // A run that reaches past the field must leave nothing there.
  if (!AllPad(std::string_view(value).substr(stored.size()))) return status::kInvalidValue;
  value.resize(stored.size());
  for (std::size_t i = stored_width_; i < value.size(); ++i) value[i] = ' ';
  out->swap(value);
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
