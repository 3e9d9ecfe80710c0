/*
 * Checks dates and times held as plain integers, YYYYMMDD and HHMMSSHH: validating them, building
 * them from parts, counting days, and moving them to and from packed fields and text. The value 0
 * is the empty date, which is valid, sorts first and survives the round trips, while for times it
 * is midnight. Functions that can refuse return a status and write through a pointer, so the tests
 * load the output with a marker value and expect to find it there after a refusal. The tests share
 * no state and can run in any order.
 */
#include "host/core/date_time.h"

#include <gtest/gtest.h>

#include <array>

#include "host/core/decimal.h"

namespace host::core {
namespace {

TEST(DateTimeTest, Validity) {
  struct Case {
    std::int32_t ymd;
    bool valid;
  };
  // 0 passes as the empty date, but 101 does not: it splits into year 0, month 1, day 1, and years
  // start at 1. 1900 and 2000 cover both sides of the century rule for leap years.
  const Case dates[] = {
      {0, true},          {20240229, true},  {20000229, true},  {20230229, false},
      {19000229, false},  {20241231, true},  {20241301, false}, {20240100, false},
      {20240431, false},  {10101, true},     {99991231, true},  {100000101, false},
      {101, false},       {-20240101, false},
  };
  for (const Case& c : dates) EXPECT_EQ(DateValid(Date{c.ymd}), c.valid) << c.ymd;

  struct TimeCase {
    std::int32_t hmsh;
    bool valid;
  };
  // 12600000 is minute 60 and 12006000 is second 60, so a leap second is refused as well.
  const TimeCase times[] = {
      {0, true}, {23595999, true}, {24000000, false}, {12600000, false}, {12006000, false},
      {-1, false},
  };
  for (const TimeCase& c : times) EXPECT_EQ(TimeValid(Time{c.hmsh}), c.valid) << c.hmsh;
}

TEST(DateTimeTest, MakeRefusesWhatDoesNotExist) {
  Date d{11111111};
  EXPECT_EQ(MakeDate(2023, 2, 29, &d), status::kInvalidValue);
  EXPECT_EQ(MakeDate(2024, 13, 1, &d), status::kInvalidValue);
  // Year 0 cannot be built from parts, although Date{0} itself is valid as the empty date.
  EXPECT_EQ(MakeDate(0, 1, 1, &d), status::kInvalidValue);
  // One check covers the three refusals above, since none of them may write to d.
  EXPECT_EQ(d.ymd, 11111111);
  ASSERT_EQ(MakeDate(2024, 2, 29, &d), status::kOk);
  EXPECT_EQ(d.ymd, 20240229);

  Time t{1};
  EXPECT_EQ(MakeTime(24, 0, 0, 0, &t), status::kInvalidValue);
  EXPECT_EQ(MakeTime(12, 0, 0, 100, &t), status::kInvalidValue);
  EXPECT_EQ(t.hmsh, 1);
  ASSERT_EQ(MakeTime(23, 59, 58, 7, &t), status::kOk);
  // 23 * 1000000 + 59 * 10000 + 58 * 100 + 7 = 23595807.
  EXPECT_EQ(t.hmsh, 23595807);
}

TEST(DateTimeTest, DaysInMonth) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  // A month outside 1..12 has 0 days, so a loop over its days would not run at all.
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

// Every day of the calendar converts to a day number and back, and the day
// numbers of consecutive days follow one another.
TEST(DateTimeTest, DayNumbersCoverTheCalendar) {
  EXPECT_EQ(DateToDays(Date{10101}), 0);
  // Counts the days visited so far. It advances together with d in the inner loop, so it carries
  // on unbroken across the ends of months and years.
  std::int64_t expected = 0;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysInMonth(y, m); ++d, ++expected) {
        Date date{y * 10000 + m * 100 + d};
        // ASSERT ends the test at the first wrong day; EXPECT would go on and report each of the
        // following days too.
        ASSERT_EQ(DateToDays(date), expected) << date.ymd;
        ASSERT_EQ(DateFromDays(expected), date);
      }
    }
  }
  // After the loop expected is 3652059, the number of days in years 1 to 9999, so it is one past
  // the number of 9999-12-31.
  EXPECT_TRUE(DateFromDays(expected).IsEmpty());
  EXPECT_TRUE(DateFromDays(-1).IsEmpty());
  // The empty date maps to -1, which DateFromDays turns back into the empty date, so the round
  // trip holds for it too.
  EXPECT_EQ(DateToDays(Date{}), -1);
}

TEST(DateTimeTest, AddDays) {
  struct Case {
    std::int32_t from;
    std::int64_t days;
    Status status;
    std::int32_t to;
  };
  // Leaving the calendar at either end is an overflow, while an empty or impossible starting date
  // is an invalid value. 2024 is a leap year, so 366 days lead from one 1 January to the next.
  const Case cases[] = {
      {20241231, 1, status::kOk, 20250101},     {20240301, -1, status::kOk, 20240229},
      {20230301, -1, status::kOk, 20230228},    {20240101, 366, status::kOk, 20250101},
      {99991231, 1, status::kOverflow, 0},      {10101, -1, status::kOverflow, 0},
      {0, 1, status::kInvalidValue, 0},         {20230229, 1, status::kInvalidValue, 0},
  };
  for (const Case& c : cases) {
    Date out{7};
    EXPECT_EQ(DateAddDays(Date{c.from}, c.days, &out), c.status) << c.from << " + " << c.days;
    EXPECT_EQ(out.ymd, c.status == status::kOk ? c.to : 7);
  }
}

TEST(DateTimeTest, Ordering) {
  EXPECT_LT(Date{20231231}, Date{20240101});
  EXPECT_LT(Date{}, Date{10101});
  EXPECT_LT(Time{12000000}, Time{23595999});
  EXPECT_LT(Time{}, Time{1});
}

TEST(DateTimeTest, PackedRoundTrip) {
  std::array<std::uint8_t, kDateTimeSize> p{};
  ASSERT_EQ(DateWrite(Date{20240229}, p.data()), status::kOk);
  // Nine digits and the sign nibble: 0 2024 0229 +.
  EXPECT_EQ(p, (std::array<std::uint8_t, 5>{0x02, 0x02, 0x40, 0x22, 0x9C}));
  Date d;
  ASSERT_EQ(DateRead(p.data(), &d), status::kOk);
  EXPECT_EQ(d.ymd, 20240229);

  ASSERT_EQ(TimeWrite(Time{23595999}, p.data()), status::kOk);
  Time t;
  ASSERT_EQ(TimeRead(p.data(), &t), status::kOk);
  EXPECT_EQ(t.hmsh, 23595999);

  // The empty date is stored as an ordinary packed zero. d still holds 20240229 here, so finding
  // it empty proves that the read stored a value.
  ASSERT_EQ(DateWrite(Date{}, p.data()), status::kOk);
  ASSERT_EQ(DateRead(p.data(), &d), status::kOk);
  EXPECT_TRUE(d.IsEmpty());
}

TEST(DateTimeTest, PackedRefusesWhatIsNoDateOrTime) {
  std::array<std::uint8_t, kDateTimeSize> p{0x11, 0x11, 0x11, 0x11, 0x1C};
  const auto before = p;
  EXPECT_EQ(DateWrite(Date{20230229}, p.data()), status::kInvalidValue);
  EXPECT_EQ(TimeWrite(Time{24000000}, p.data()), status::kInvalidValue);
  EXPECT_EQ(p, before);

  Date d{5};
  Time t{5};
  // PackedWriteUnscaled knows nothing of the calendar, so it can plant numbers that DateWrite and
  // TimeWrite refuse, and the readers have to catch them.
  ASSERT_EQ(PackedWriteUnscaled(20230229, kDateTimeSize, p.data()), status::kOk);
  EXPECT_EQ(DateRead(p.data(), &d), status::kInvalidValue);
  ASSERT_EQ(PackedWriteUnscaled(-20240101, kDateTimeSize, p.data()), status::kOk);
  EXPECT_EQ(DateRead(p.data(), &d), status::kInvalidValue);
  ASSERT_EQ(PackedWriteUnscaled(24000000, kDateTimeSize, p.data()), status::kOk);
  EXPECT_EQ(TimeRead(p.data(), &t), status::kInvalidValue);
  p = {0x0A, 0x00, 0x00, 0x00, 0x0C};  // a digit nibble above 9
  EXPECT_EQ(DateRead(p.data(), &d), status::kInvalidValue);
  EXPECT_EQ(d.ymd, 5);
  EXPECT_EQ(t.hmsh, 5);
}

struct ParseCase {
  const char* text;
  Status status;
  std::int32_t value;  // YYYYMMDD or HHMMSSHH
};

// Runs a parser over its cases; a refused text must leave the output alone.
template <typename T>
void ExpectParses(Status (*parse)(std::string_view, T*), std::initializer_list<ParseCase> cases) {
  for (const ParseCase& c : cases) {
    // 3 is the marker: no case expects it as a parsed value, so a refused parse that wrote
    // something would show.
    T out{3};
    EXPECT_EQ(parse(c.text, &out), c.status) << c.text;
    EXPECT_EQ(out, T{c.status == status::kOk ? c.value : 3}) << c.text;
  }
}

TEST(DateTimeTest, Parse) {
  // Blanks around the text are dropped and blank text is the empty date, but a blank inside, a
  // slash or a one-digit month is refused.
  ExpectParses<Date>(DateParse, {
      {"20240229", status::kOk, 20240229}, {"  20240229 ", status::kOk, 20240229},
      {"2024-02-29", status::kOk, 20240229}, {"00000000", status::kOk, 0},
      {"", status::kOk, 0},                  {"        ", status::kOk, 0},
      {"20230229", status::kInvalidValue, 0}, {"2024-2-29", status::kInvalidValue, 0},
      {"2024/02/29", status::kInvalidValue, 0}, {"2024022", status::kInvalidValue, 0},
      {"120240229", status::kInvalidValue, 0}, {"2024 0229", status::kInvalidValue, 0},
      {"-20240229", status::kInvalidValue, 0},
  });
  // Without colons, fewer than eight digits count from the right: 1234 after blanks is
  // 00:00:12.34. With colons all three parts are needed and the hundredths become 0.
  ExpectParses<Time>(TimeParse, {
      {"12345678", status::kOk, 12345678}, {"12:34:56", status::kOk, 12345600},
      {"    1234", status::kOk, 1234},     {"00000000", status::kOk, 0},
      {"25:00:00", status::kInvalidValue, 0}, {"12:60:00", status::kInvalidValue, 0},
      {"12:34", status::kInvalidValue, 0},    {"24000000", status::kInvalidValue, 0},
  });
}

TEST(DateTimeTest, Format) {
  EXPECT_EQ(DateDigits(Date{20240229}), "20240229");
  EXPECT_EQ(DateDigits(Date{10101}), "00010101");
  EXPECT_EQ(DateDigits(Date{}), "00000000");
  EXPECT_EQ(DateDisplay(Date{20240229}), "2024-02-29");
  EXPECT_EQ(DateDisplay(Date{}), "");
  EXPECT_EQ(TimeDigits(Time{1000}), "00001000");
  // The display form drops the hundredths, so reading it back would give 12345600.
  EXPECT_EQ(TimeDisplay(Time{12345678}), "12:34:56");
  EXPECT_EQ(TimeDisplay(Time{}), "00:00:00");
  // Every form that is written reads back.
  for (Date d : {Date{20240229}, Date{10101}, Date{99991231}, Date{}}) {
    Date back;
    ASSERT_EQ(DateParse(DateDigits(d), &back), status::kOk);
    EXPECT_EQ(back, d);
    // The empty date displays as empty text, which DateParse accepts as the empty date.
    ASSERT_EQ(DateParse(DateDisplay(d), &back), status::kOk);
    EXPECT_EQ(back, d);
  }
}

TEST(DateTimeTest, Clocks) {
  FixedClock fixed(Date{20240229}, Time{12000000});
  EXPECT_EQ(fixed.Today().ymd, 20240229);
  fixed.Set(Date{20240301}, Time{1});
  EXPECT_EQ(fixed.Today().ymd, 20240301);
  EXPECT_EQ(fixed.Now().hmsh, 1);

  // The real date is not known in advance, so only its form is checked. IsEmpty needs its own
  // check because DateValid also accepts the empty date.
  Date today = SystemClock().Today();
  EXPECT_FALSE(today.IsEmpty());
  EXPECT_TRUE(DateValid(today));
  EXPECT_TRUE(TimeValid(SystemClock().Now()));
}

}  // namespace
}  // namespace host::core
