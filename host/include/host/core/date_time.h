// Dates and times as the host keeps them.
//
// A date is the number YYYYMMDD and a time the number HHMMSSHH (hundredths of
// a second last); in a record each is a 5-byte packed field with 0 decimals
// (see decimal.h). The value 0 is the empty date or time ("host zero value").
// Today and now come from a Clock that tests replace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::core {

inline constexpr int kDateTimeSize = 5;

struct Date {
  std::int32_t ymd = 0;  // YYYYMMDD; 0 = empty

  bool IsEmpty() const { return ymd == 0; }
  int year() const { return ymd / 10000; }
  int month() const { return ymd / 100 % 100; }
  int day() const { return ymd % 100; }
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
  std::int32_t hmsh = 0;  // HHMMSSHH; 0 = empty (also midnight)

  bool IsEmpty() const { return hmsh == 0; }
  int hour() const { return hmsh / 1000000; }
  int minute() const { return hmsh / 10000 % 100; }
  int second() const { return hmsh / 100 % 100; }
  int hundredth() const { return hmsh % 100; }
  friend auto operator<=>(const Time&, const Time&) = default;
};

// Valid: empty, or a real calendar day in years 1 to 9999.
bool DateValid(Date d);
// Valid: empty, or hours 0-23, minutes and seconds 0-59, hundredths 0-99.
bool TimeValid(Time t);
// kInvalidValue for a day that does not exist; *out untouched then.
Status MakeDate(int year, int month, int day, Date* out);
Status MakeTime(int hour, int minute, int second, int hundredth, Time* out);

// Day arithmetic on valid, non-empty dates (proleptic Gregorian calendar).
// DateToDays answers -1 for an empty or invalid date; DateFromDays answers the
// empty date for a day outside 0001-01-01 to 9999-12-31. DateAddDays answers
// kInvalidValue for an empty or invalid date and kOverflow when the result
// leaves that range; *out is untouched then. DaysInMonth is 0 for a month
// outside 1 to 12.
std::int64_t DateToDays(Date d);   // days since 0001-01-01
Date DateFromDays(std::int64_t days);
Status DateAddDays(Date d, std::int64_t days, Date* out);
int DaysInMonth(int year, int month);

// 5-byte packed fields. Reading an invalid field, or one holding a number that
// is no valid date or time, answers kInvalidValue with *out untouched; writing
// an invalid value answers kInvalidValue with the field untouched.
Status DateRead(const std::uint8_t* p, Date* out);
Status DateWrite(Date d, std::uint8_t* p);
Status TimeRead(const std::uint8_t* p, Time* out);
Status TimeWrite(Time t, std::uint8_t* p);

// Texts: "YYYYMMDD" and "HHMMSSHH" digit forms (the ETAG form), and the
// display forms "YYYY-MM-DD" and "HH:MM:SS". Parsing accepts the digit form
// (right-aligned, leading zeros or blanks) and the display form, with blanks
// around either; a blank text is the empty value. Anything else, or a day or
// time that does not exist, is kInvalidValue with *out untouched. The empty
// date displays as "" (the empty time as "00:00:00", which is also midnight).
// An invalid value is written as its digits, and a number outside 0 to
// 99999999 as "????????", so neither reads back as a valid value.
std::string DateDigits(Date d);  // 8 characters
std::string TimeDigits(Time t);  // 8 characters
std::string DateDisplay(Date d);
std::string TimeDisplay(Time t);
Status DateParse(std::string_view text, Date* out);
Status TimeParse(std::string_view text, Time* out);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() const = 0;
  virtual Time Now() const = 0;
};

// The machine's local clock.
const Clock& SystemClock();

// A clock that answers what it was set to; tests move it by hand.
class FixedClock final : public Clock {
 public:
  FixedClock(Date today, Time now) : today_(today), now_(now) {}
  Date Today() const override { return today_; }
  Time Now() const override { return now_; }
  void Set(Date today, Time now) { today_ = today; now_ = now; }

 private:
  Date today_;
  Time now_;
};

}  // namespace host::core
