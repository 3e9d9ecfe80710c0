// Masks: the presentation of a text field as the host applies it on Put and
// as screens show it (language described in docs/mask.md).
//
// A mask is literal characters and runs, "%[-][0][width]class":
//   "%-12X"             twelve letters or digits, left-aligned, upper-cased
//   "%06d"              six digits, right-aligned, zero-filled
//   "(%-3d) %-3d-%-14d" a phone number: 20 stored digits, shown with the
//                       brackets, blank and dash between them
// The stored value holds only the runs, one after another; literals appear
// in the display text alone. Values are single-byte (Windows-1252) texts.
//
// A Mask is immutable after Parse and may be shared between threads. Every
// operation that fails answers kInvalidValue and leaves *out untouched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::core {

class Mask {
 public:
  Mask() = default;

  // kInvalidValue for a malformed mask: an unknown class, a width of 0 or
  // above kMaxRunWidth, zero fill with left alignment or with a class other
  // than digits, a control character, or a "%" without a run after it.
  static Status Parse(std::string_view text, Mask* out);

  static constexpr int kMaxRunWidth = 9999;

  // Characters of the stored value, and of the display text.
  int stored_width() const { return stored_width_; }
  int display_width() const { return display_width_; }

  // The value as the host keeps it: `stored` is a field's value (any length;
  // positions past the mask's runs must be blank). Each run's content (its
  // characters without leading and trailing blanks or zero bytes) must be of
  // the run's class; it is case-changed as the class says and placed at the
  // run's side, filled with blanks (or zeros). A blank run stays blank. The
  // result has the length of `stored`.
  Status Apply(std::string_view stored, std::string* out) const;
  // The same into `out` (stored.size() bytes), which may be the bytes of
  // `stored` themselves; untouched when the value does not pass.
  Status Apply(std::string_view stored, char* out) const;
  // True when Apply accepts the value.
  bool Check(std::string_view stored) const;
  // The display text (display_width() characters) of a stored value, the
  // value normalised as Apply does.
  Status Format(std::string_view stored, std::string* out) const;
  // Back from a display text laid out as Format lays it out (a shorter text
  // counts as blank-padded) to the stored value (stored_width() characters,
  // normalised as Apply does). A literal position must hold its literal or a
  // blank.
  Status Strip(std::string_view display, std::string* out) const;

 private:
  enum class Class : char {
    kAny,          // every character but controls
    kAnyUpper,     // the same, letters upper-cased
    kAlnum,        // ASCII letters and digits
    kAlnumUpper,   // the same, letters upper-cased
    kDigit,        // 0 to 9
  };
  struct Item {
    char literal = 0;  // a literal character when width == 0
    int width = 0;
    bool left = false;
    bool zero_fill = false;
    Class cls = Class::kAny;
  };

  static bool ParseClass(char c, Class* cls);
  // Normalises one run's slice in place; false when its content does not fit.
  static bool ApplyRun(const Item& run, char* slice, std::size_t width);
  // Whether every byte of [p, p + n) is of the class `cls`.
  static bool AllOfClass(Class cls, const char* p, std::size_t n);
  // Normalises `value` in place: its first `size` bytes are the stored
  // value, padded with blanks to the runs' width when that is longer.
  // False when it does not pass (the bytes are then left changed).
  bool Normalise(char* value, std::size_t size) const;
  // `stored` normalised in a copy (in `small` when it fits, else in
  // *large); null when it does not pass.
  const char* NormalisedCopy(std::string_view stored, char* small, std::size_t small_size,
                             std::string* large) const;

  std::vector<Item> items_;
  int stored_width_ = 0;
  int display_width_ = 0;
};

}  // namespace host::core
