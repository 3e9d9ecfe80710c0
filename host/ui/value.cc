// Values of the UI model and their conversions.
#include "host/ui/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host::ui {
namespace {

// The text as a number: optional blanks, a sign, digits with one optional
// point, an optional exponent, optional blanks. False when it is not one.
bool ReadNumber(const std::string& text, double* out) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  double d = 0;
  auto [p, ec] = std::from_chars(first, last, d);
  if (ec != std::errc() || p != last) return false;
  *out = d;
  return true;
}

}  // namespace

bool Value::is_numeric() const {
  if (is_text()) {
    double d;
    return ReadNumber(std::get<std::string>(v_), &d);
  }
  return !empty();
}

std::string Value::Text() const {
  if (const auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
  if (const auto* i = std::get_if<std::int32_t>(&v_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v_)) {
    if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 1e15) {
      return std::to_string(static_cast<long long>(*d));
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return {};
}

double Value::Number() const {
  if (const auto* b = std::get_if<bool>(&v_)) return *b ? -1 : 0;
  if (const auto* i = std::get_if<std::int32_t>(&v_)) return *i;
  if (const auto* d = std::get_if<double>(&v_)) return *d;
  if (const auto* s = std::get_if<std::string>(&v_)) {
    if (*s == "True") return -1;
    double d = 0;
    return ReadNumber(*s, &d) ? d : 0;
  }
  return 0;
}

std::int32_t Value::Int() const {
  const double d = std::nearbyint(Number());  // the default rounding: half to even
  if (!(d >= INT32_MIN && d <= INT32_MAX)) return 0;
  return static_cast<std::int32_t>(d);
}

bool Value::Bool() const { return Number() != 0; }

}  // namespace host::ui
