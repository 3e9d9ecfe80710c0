// A small company for the session services' tests.
//
// Profile SAMLTD, functional currency CAD, multicurrency, default rate type
// SP, application security on. Users ADMIN, CLERK (granted QMBTCHES and
// QM1200) and VIEWER (nothing). Fiscal 2024: twelve calendar months; fiscal
// 2025: thirteen periods of four weeks, the last one stretched to Dec 31.
// Currencies CAD, USD (2 decimals), JPY (0), BHD (3); rate types SP, AV.
// Rate tables: CAD SP USD multiply, earlier; CAD SP JPY divide, later;
// CAD AV USD multiply, exact; CAD SP BHD has no rates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/services/in_memory_company_data.h"
#include "host/services/session.h"

namespace host::services::testing {

inline core::Date D(std::int32_t ymd) { return core::Date{ymd}; }

// Gives a decimal from its text. A text that does not parse fails the running test with that text
// in the message, but the test goes on with whatever d then holds, because the ASSERT macros that
// would stop it cannot be used in a function returning a value.
inline core::Decimal Dec(std::string_view text) {
  core::Decimal d;
  EXPECT_EQ(core::Decimal::Parse(text, &d), status::kOk) << text;
  return d;
}

// Adds the periods in calendar order, so period 1 is January. Dates are built as yyyymmdd numbers:
// for February 2024 the start is 20240000 + 200 + 1 = 20240201, and the end takes the month's
// length, 29, giving 20240229.
inline FiscalYear MonthlyYear(int year) {
  FiscalYear fy{year, {}};
  for (int m = 1; m <= 12; ++m) {
    fy.periods.push_back(
        {D(year * 10000 + m * 100 + 1), D(year * 10000 + m * 100 + core::DaysInMonth(year, m)),
         {}});
  }
  return fy;
}

// Walks through the year, each period starting the day after the one before ended. Both ends
// belong to the period, so four weeks are the start plus 27 days: in 2025 period 1 runs January 1
// to 28, period 2 starts on January 29 and period 13 on December 3.
inline FiscalYear FourWeekYear(int year) {
  FiscalYear fy{year, {}};
  core::Date start = D(year * 10000 + 101);
  for (int p = 1; p <= 13; ++p) {
    core::Date end;
    EXPECT_EQ(core::DateAddDays(start, 27, &end), status::kOk);
    // Thirteen times 28 is 364 days, so the computed end of the last period in 2025 would be
    // December 30 and December 31 would lie in no period.
    if (p == 13) end = D(year * 10000 + 1231);
    fy.periods.push_back({start, end, {}});
    EXPECT_EQ(core::DateAddDays(end, 1, &start), status::kOk);
  }
  return fy;
}

// Builds a new company at each call, so a test may change rights or the profile without touching
// another test's data. A refused write fails the test but the rest is still filled in.
inline std::shared_ptr<InMemoryCompanyData> SampleCompany() {
  auto data = std::make_shared<InMemoryCompanyData>();
  CompanyProfile profile;
  profile.company_id = "SAMLTD";
  profile.name = "Sample Company Ltd.";
  profile.home_currency = "CAD";
  profile.multicurrency = true;
  profile.default_rate_type = "SP";
  profile.application_security = true;
  EXPECT_EQ(data->SetProfile(profile), status::kOk);
  for (const Application& app : {Application{"GL", "67A"}, Application{"AP", "67A"},
                                 Application{"AR", "66A"}, Application{"CP", "68A"},
                                 Application{"YP", "67A"}}) {
    EXPECT_EQ(data->SetApplication(app), status::kOk);
  }
  for (std::string_view id : {"ADMIN", "CLERK", "VIEWER"}) {
    EXPECT_EQ(data->AddUser({std::string(id), std::string(id) + " user"}), status::kOk);
  }
  // Rights come after the users, since SetRight answers kNotFound for a user that has not been
  // added.
  EXPECT_EQ(data->SetRight("CLERK", "QMBTCHES", true), status::kOk);
  EXPECT_EQ(data->SetRight("CLERK", "QM1200", true), status::kOk);
  EXPECT_EQ(data->AddFiscalYear(MonthlyYear(2024)), status::kOk);
  EXPECT_EQ(data->AddFiscalYear(FourWeekYear(2025)), status::kOk);
  // Locks January 2024 for QM alone; the other periods stay as they were added.
  EXPECT_EQ(data->SetPeriodLocked(2024, 1, "QM", true), status::kOk);
  for (const Currency& c : {Currency{"CAD", "Canadian Dollar", 2}, Currency{"USD", "US Dollar", 2},
                            Currency{"JPY", "Yen", 0}, Currency{"BHD", "Bahraini Dinar", 3}}) {
    EXPECT_EQ(data->AddCurrency(c), status::kOk);
  }
  EXPECT_EQ(data->AddRateType({"SP", "Spot"}), status::kOk);
  EXPECT_EQ(data->AddRateType({"AV", "Average"}), status::kOk);
  EXPECT_EQ(data->AddRateTable({"CAD", "SP", "USD", RateOperation::kMultiply,
                                DateMatching::kEarlier}),
            status::kOk);
  EXPECT_EQ(data->AddRate("CAD", "SP", "USD", {D(20240101), Dec("1.35"), Dec("0.01")}),
            status::kOk);
  // A second date gives look-ups something to choose between: January 15 lies after the first rate
  // and before this one.
  EXPECT_EQ(data->AddRate("CAD", "SP", "USD", {D(20240201), Dec("1.36"), Dec("0")}), status::kOk);
  EXPECT_EQ(data->AddRateTable({"CAD", "SP", "JPY", RateOperation::kDivide,
                                DateMatching::kLater}),
            status::kOk);
  EXPECT_EQ(data->AddRate("CAD", "SP", "JPY", {D(20240301), Dec("110"), Dec("0")}), status::kOk);
  EXPECT_EQ(data->AddRate("CAD", "SP", "JPY", {D(20240315), Dec("111"), Dec("0")}), status::kOk);
  EXPECT_EQ(data->AddRateTable({"CAD", "AV", "USD", RateOperation::kMultiply,
                                DateMatching::kExact}),
            status::kOk);
  EXPECT_EQ(data->AddRate("CAD", "AV", "USD", {D(20240131), Dec("1.355"), Dec("0")}),
            status::kOk);
  EXPECT_EQ(data->AddRateTable({"CAD", "SP", "BHD", RateOperation::kMultiply,
                                DateMatching::kExact}),
            status::kOk);
  return data;
}

// The default date, February 15, 2024, falls in period 2 of the monthly year. Fields not set here
// keep their defaults, and a test adds its clock, sinks, lock file or meters to the result.
inline SessionOptions Options(std::string_view user = "ADMIN", core::Date date = D(20240215)) {
  SessionOptions options;
  options.user_id = user;
  options.date = date;
  return options;
}

// Signs on and hands the session to the caller, whose pointer keeps it alive. A refused sign-on is
// recorded as a failure but does not stop the test, and the pointer returned is then null.
inline std::unique_ptr<Session> SignOn(std::shared_ptr<const CompanyData> data,
                                       std::string_view user = "ADMIN",
                                       core::Date date = D(20240215)) {
  std::unique_ptr<Session> session;
  EXPECT_EQ(Session::Create(std::move(data), Options(user, date), &session), status::kOk) << user;
  return session;
}

}  // namespace host::services::testing
