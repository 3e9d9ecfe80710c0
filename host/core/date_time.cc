/*
 * Holds dates as the number yyyymmdd and times as hhmmss plus two digits of hundredths, and
 * converts them to and from day counts, 5-byte packed fields and text. Readers and parsers build a
 * value in a local, check it with DateValid or TimeValid and only then store it, so a failure
 * leaves the caller's output as it was. Date arithmetic goes through a day number where 0001-01-01
 * is 0.
 */
#include "host/core/date_time.h"

#include <cstdio>
#include <ctime>

#include "host/core/decimal.h"
#include "host/core/text.h"

namespace host::core {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 0001-01-01 in the proleptic Gregorian calendar, counted in
// 400-year eras that start on 1 March so that the leap day falls last.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, matching eras that start in March.
  y -= m <= 2;
  std::int64_t era = y / 400;
  std::int64_t yoe = y - era * 400;
  // March is month 0 and February month 11; (153 * month + 2) / 5 is the number of days before
  // that month, so April gives 155 / 5 = 31.
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // 0000-03-01 is day -306
}

const std::int64_t kLastDay = DaysFromCivil(9999, 12, 31);

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int Number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// The digit form, right-aligned: up to 8 digits after the blanks are gone.
bool ParseDigits(std::string_view text, std::int32_t* value) {
  // Blank text passes as 0, so an empty time parses as midnight. Short input is right-aligned:
  // "930" as a time is 9.30 seconds after midnight.
  if (text.size() > 8 || !AllDigits(text)) return false;
  *value = Number(text);
  return true;
}

// "NN<sep>NN<sep>NN..." with the given group widths.
bool ParseGroups(std::string_view text, char sep, std::initializer_list<int> widths,
                 std::int32_t* value) {
  std::int32_t v = 0;
  std::size_t pos = 0;
  bool first = true;
  for (int w : widths) {
    if (!first) {
      // The length test also keeps substr below from throwing on a position past the end.
      if (pos >= text.size() || text[pos] != sep) return false;
      ++pos;
    }
    first = false;
    std::string_view g = text.substr(pos, w);
    if (g.size() != static_cast<std::size_t>(w) || !AllDigits(g)) return false;
    // Makes room for the group's digits: 2024-03-15 grows from 2024 to 202403 to 20240315.
    for (int k = 0; k < w; ++k) v *= 10;
    v += Number(g);
    pos += w;
  }
  if (pos != text.size()) return false;
  *value = v;
  return true;
}

std::string EightDigits(std::int32_t v) {
  // Out-of-range values still give eight characters, which is what buf has room for.
  if (v < 0 || v > 99999999) return "????????";
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08d", static_cast<int>(v));
  return buf;
}

// A 5-byte packed date or time; kInvalidValue unless the field holds a
// number of at most 8 digits that `valid` accepts.
template <typename T>
Status ReadPacked(const std::uint8_t* p, bool (*valid)(T), T* out) {
  Int128 v;
  // Five packed bytes hold nine digits, so the range is checked before the value is narrowed to 32
  // bits.
  if (PackedReadUnscaled(p, kDateTimeSize, &v) != status::kOk || v < 0 || v > 99999999) {
    return status::kInvalidValue;
  }
  T value{static_cast<std::int32_t>(v)};
  if (!valid(value)) return status::kInvalidValue;
  *out = value;
  return status::kOk;
}

Status WritePacked(bool valid, std::int32_t v, std::uint8_t* p) {
  // Checked before packing, so an invalid value leaves the field's bytes unchanged.
  if (!valid) return status::kInvalidValue;
  return PackedWriteUnscaled(v, kDateTimeSize, p);
}

class LocalClock final : public Clock {
 public:
  Date Today() const override {
    std::tm tm = Local(nullptr);
    return Date{(tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday};
  }
  Time Now() const override {
    std::timespec ts;
    std::timespec_get(&ts, TIME_UTC);
    std::tm tm = Local(&ts.tv_sec);
    // A leap second shows as 59.
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // Hundredths come from the same clock reading as the seconds: 10,000,000 nanoseconds make one.
    return Time{tm.tm_hour * 1000000 + tm.tm_min * 10000 + sec * 100 +
                static_cast<int>(ts.tv_nsec / 10000000)};
  }

 private:
  static std::tm Local(const std::time_t* at) {
    std::time_t t = at != nullptr ? *at : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  }
};

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero days for a month outside 1-12 makes the day checks in DateValid and MakeDate reject it
  // whatever the day.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool DateValid(Date d) {
  // The empty date is valid to store and read, but DateToDays refuses it.
  if (d.IsEmpty()) return true;
  if (d.ymd < 0) return false;
  int y = d.year();
  return y >= 1 && y <= 9999 && d.day() >= 1 && d.day() <= DaysInMonth(y, d.month());
}

bool TimeValid(Time t) {
  if (t.hmsh < 0) return false;
  return t.hour() <= 23 && t.minute() <= 59 && t.second() <= 59;  // hundredths are 0-99 by form
}

Status MakeDate(int year, int month, int day, Date* out) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) {
    return status::kInvalidValue;
  }
  *out = Date{year * 10000 + month * 100 + day};
  return status::kOk;
}

Status MakeTime(int hour, int minute, int second, int hundredth, Time* out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredth < 0 || hundredth > 99) {
    return status::kInvalidValue;
  }
  *out = Time{hour * 1000000 + minute * 10000 + second * 100 + hundredth};
  return status::kOk;
}

std::int64_t DateToDays(Date d) {
  // -1 cannot be mistaken for a date, since the earliest one is day 0.
  if (d.IsEmpty() || !DateValid(d)) return -1;
  return DaysFromCivil(d.year(), d.month(), d.day());
}

Date DateFromDays(std::int64_t days) {
  if (days < 0 || days > kLastDay) return Date{};
  // Inverse of DaysFromCivil.
  std::int64_t z = days + 306;
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year of the era. Day 0 has doe 306,
  // so year 0, doy 306 and mp 10, which come out as day 1, month 1 and, with the January carry,
  // year 1.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return Date{year * 10000 + month * 100 + day};
}

Status DateAddDays(Date d, std::int64_t days, Date* out) {
  std::int64_t from = DateToDays(d);
  if (from < 0) return status::kInvalidValue;
  // Compares with the room left on either side instead of adding first, so a huge days value
  // cannot overflow the sum.
  if (days > kLastDay - from || days < -from) return status::kOverflow;
  *out = DateFromDays(from + days);
  return status::kOk;
}

Status DateRead(const std::uint8_t* p, Date* out) { return ReadPacked(p, DateValid, out); }
Status DateWrite(Date d, std::uint8_t* p) { return WritePacked(DateValid(d), d.ymd, p); }
Status TimeRead(const std::uint8_t* p, Time* out) { return ReadPacked(p, TimeValid, out); }
Status TimeWrite(Time t, std::uint8_t* p) { return WritePacked(TimeValid(t), t.hmsh, p); }

std::string DateDigits(Date d) { return EightDigits(d.ymd); }
std::string TimeDigits(Time t) { return EightDigits(t.hmsh); }

std::string DateDisplay(Date d) {
  if (d.IsEmpty()) return {};
  // An invalid date shows its raw digits rather than a made-up calendar form.
  if (!DateValid(d)) return EightDigits(d.ymd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
  return buf;
}

std::string TimeDisplay(Time t) {
  if (!TimeValid(t)) return EightDigits(t.hmsh);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
  return buf;
}

Status DateParse(std::string_view text, Date* out) {
  text = TrimBlanksBothEnds(text);
  Date d;
  // Accepts 20240315 or 2024-03-15; the parsers check only the form, and DateValid then rejects a
  // month 13.
  if (!ParseDigits(text, &d.ymd) && !ParseGroups(text, '-', {4, 2, 2}, &d.ymd)) {
    return status::kInvalidValue;
  }
  if (!DateValid(d)) return status::kInvalidValue;
  *out = d;
  return status::kOk;
}

Status TimeParse(std::string_view text, Time* out) {
  text = TrimBlanksBothEnds(text);
  Time t;
  if (ParseGroups(text, ':', {2, 2, 2}, &t.hmsh)) {
    // The colon form has no hundredths, so 09:30:00 is read as 93000 and becomes 9300000.
    t.hmsh *= 100;
  } else if (!ParseDigits(text, &t.hmsh)) {
    return status::kInvalidValue;
  }
  if (!TimeValid(t)) return status::kInvalidValue;
  *out = t;
  return status::kOk;
}

const Clock& SystemClock() {
  // Built on the first call and shared by all callers; it holds no state.
  static const LocalClock clock;
  return clock;
}

}  // namespace host::core
