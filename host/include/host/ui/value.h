// Values of the UI control model: what a property holds, what an event
// argument carries, what a data-source field answers.
//
// A Value is empty, a boolean, a 32-bit integer, a double or a text (UTF-8
// at this edge; the data controls convert to the views' single-byte text).
// Conversions never throw: a text that is no number converts to 0, and an
// empty value to False, 0 or the empty text, the neutral results screens
// rely on when a step fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace host::ui {

class Value {
 public:
  Value() = default;
  Value(bool b) : v_(b) {}
  Value(std::int32_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  // A boolean, an integer or a double, or a text that reads as a number.
  bool is_numeric() const;

  // "True" / "False" for booleans, decimal text for numbers (a double
  // without a fraction shows none), the text itself, "" when empty.
  std::string Text() const;
  // The text held, read in place; null when the value holds no text.
  const std::string* text_if() const { return std::get_if<std::string>(&v_); }
  // Booleans as -1 (True) and 0; doubles rounded half to even; texts read
  // as numbers (0 when not numeric).
  std::int32_t Int() const;
  double Number() const;
  // Non-zero numbers and the texts "True" and non-zero numbers are True.
  bool Bool() const;

  bool operator==(const Value& other) const = default;

  // Holds `s` from now on; a text held before keeps its room (an event's
  // arguments set again for every cell a grid draws).
  void SetText(std::string_view s) {
    if (auto* held = std::get_if<std::string>(&v_)) {
      held->assign(s);
    } else {
      v_ = std::string(s);
    }
  }

 private:
  std::variant<std::monostate, bool, std::int32_t, double, std::string> v_;
};

}  // namespace host::ui
