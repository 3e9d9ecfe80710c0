/*
 * Checks how dates map to fiscal years and periods, how periods are locked, and which years a
 * calendar accepts. SampleCompany supplies both shapes of year: 2024 with twelve monthly periods
 * and 2025 with thirteen of four weeks. Most tests sign on to it and ask through the session,
 * which passes the question on to the company data.
 */
#include "host/services/fiscal_calendar.h"

#include <gtest/gtest.h>

#include "sample_company.h"

namespace host::services {
namespace {

using testing::D;
using testing::FourWeekYear;
using testing::MonthlyYear;
using testing::SampleCompany;
using testing::SignOn;

// Thirteen periods of 28 days cover 364 of the 365 days of 2025, so the last one also takes 31
// December. The two dates just outside the calendar are not found, as no year is extended to reach
// them.
TEST(FiscalCalendar, PeriodOfDateAtPeriodBoundaries) {
  struct Case {
    std::int32_t date;
    Status status;
    int year;
    int period;
  } cases[] = {
      {20240101, status::kOk, 2024, 1},   // first day of the calendar
      {20240131, status::kOk, 2024, 1},   // last day of a period
      {20240201, status::kOk, 2024, 2},   // first day of the next
      {20240229, status::kOk, 2024, 2},   // leap day
      {20241231, status::kOk, 2024, 12},  // last day of a year
      {20250101, status::kOk, 2025, 1},   // first day of the next year
      {20250128, status::kOk, 2025, 1},   // four-week period ends
      {20250129, status::kOk, 2025, 2},
      {20251231, status::kOk, 2025, 13},  // thirteenth period
      {20231231, status::kNotFound, 0, 0},
      {20260101, status::kNotFound, 0, 0},
  };
  auto session = SignOn(SampleCompany());
  for (const Case& c : cases) {
    // No lookup answers -1, so a failed one that writes its output shows up.
    FiscalPeriodRef ref{-1, -1};
    EXPECT_EQ(PeriodOfDate(*session, D(c.date), &ref), c.status) << c.date;
    if (c.status == status::kOk) {
      EXPECT_EQ(ref.year, c.year) << c.date;
      EXPECT_EQ(ref.period, c.period) << c.date;
    } else {
      EXPECT_EQ(ref.year, -1) << c.date;  // untouched
    }
  }
}

TEST(FiscalCalendar, DatesAndCountsOfYearsAndPeriods) {
  auto session = SignOn(SampleCompany());
  core::Date start, end;
  ASSERT_EQ(FiscalYearDates(*session, 2025, &start, &end), status::kOk);
  EXPECT_EQ(start, D(20250101));
  EXPECT_EQ(end, D(20251231));
  ASSERT_EQ(FiscalPeriodDates(*session, 2024, 2, &start, &end), status::kOk);
  EXPECT_EQ(start, D(20240201));
  EXPECT_EQ(end, D(20240229));
  int count = 0;
  ASSERT_EQ(FiscalPeriodCount(*session, 2025, &count), status::kOk);
  EXPECT_EQ(count, 13);
}

TEST(FiscalCalendar, UnknownYearsAndPeriodsAreNotFound) {
  auto session = SignOn(SampleCompany());
  core::Date start, end;
  int count = 0;
  bool locked = false;
  EXPECT_EQ(FiscalYearDates(*session, 2023, &start, &end), status::kNotFound);
  EXPECT_EQ(FiscalPeriodCount(*session, 2023, &count), status::kNotFound);
  // Periods count from 1 and 2024 has twelve, so 13 and 0 both miss, although 13 exists in 2025.
  EXPECT_EQ(FiscalPeriodDates(*session, 2024, 13, &start, &end), status::kNotFound);
  EXPECT_EQ(FiscalPeriodDates(*session, 2024, 0, &start, &end), status::kNotFound);
  EXPECT_EQ(FiscalPeriodLocked(*session, 2023, 1, "QM", &locked), status::kNotFound);
}

TEST(FiscalCalendar, PeriodsAreLockedPerApplication) {
  auto data = SampleCompany();
  auto session = SignOn(data);
  bool locked = false;
  ASSERT_EQ(FiscalPeriodLocked(*session, 2024, 1, "QM", &locked), status::kOk);
  EXPECT_TRUE(locked);
  ASSERT_EQ(FiscalPeriodLocked(*session, 2024, 1, "GL", &locked), status::kOk);
  EXPECT_FALSE(locked);
  ASSERT_EQ(FiscalPeriodLocked(*session, 2024, 2, "QM", &locked), status::kOk);
  EXPECT_FALSE(locked);
  // Changed in the shared company data after sign-on. The open session must see it at the next
  // call, so lock states cannot be copied when a session is created.
  ASSERT_EQ(data->SetPeriodLocked(2024, 1, "QM", false), status::kOk);
  ASSERT_EQ(FiscalPeriodLocked(*session, 2024, 1, "QM", &locked), status::kOk);
  EXPECT_FALSE(locked);
}

TEST(FiscalCalendar, RangeDatesAreThoseOfTheSessionDatesPeriod) {
  auto data = SampleCompany();
  // 30 January is in period 2, which began the day before and runs 28 days, to 25 February.
  auto session = SignOn(data, "ADMIN", D(20250130));
  core::Date start, end;
  ASSERT_EQ(RangeStartDate(*session, &start), status::kOk);
  ASSERT_EQ(RangeEndDate(*session, &end), status::kOk);
  EXPECT_EQ(start, D(20250129));
  EXPECT_EQ(end, D(20250225));

  // 2030 lies outside both years, so start keeps the value of the earlier call.
  auto outside = SignOn(data, "ADMIN", D(20300101));
  EXPECT_EQ(RangeStartDate(*outside, &start), status::kNotFound);
  EXPECT_EQ(start, D(20250129));  // untouched
}

TEST(FiscalCalendar, YearsThatCannotBeCalendarsAreRefused) {
  // Each of these years breaks one rule: eleven periods are too few; the sixth starts on 2 June
  // and leaves 1 June in no period; the first ends before it starts; the last has an empty end
  // date.
  FiscalYear eleven = MonthlyYear(2030);
  eleven.periods.pop_back();
  FiscalYear gap = MonthlyYear(2030);
  gap.periods[5].start = D(20300602);
  FiscalYear backwards = MonthlyYear(2030);
  backwards.periods[0].end = D(20291231);
  FiscalYear empty_date = MonthlyYear(2030);
  empty_date.periods[11].end = core::Date{};
  for (const FiscalYear& bad : {eleven, gap, backwards, empty_date}) {
    EXPECT_FALSE(FiscalYearValid(bad));
  }
  EXPECT_TRUE(FiscalYearValid(MonthlyYear(2030)));
  // Twelve and thirteen periods are both accepted.
  EXPECT_TRUE(FiscalYearValid(FourWeekYear(2030)));

  auto data = SampleCompany();
  EXPECT_EQ(data->AddFiscalYear(gap), status::kInvalidValue);
  FiscalYear overlapping = MonthlyYear(2024);
  // The number 2026 is still free and the periods are well formed, so the refusal comes from the
  // clash of dates.
  overlapping.year = 2026;  // same dates as 2024
  EXPECT_EQ(data->AddFiscalYear(overlapping), status::kInvalidValue);
  FiscalYear none;
  // A refused year leaves nothing behind under its number.
  EXPECT_EQ(data->FindFiscalYear(2026, &none), status::kNotFound);
}

}  // namespace
}  // namespace host::services
