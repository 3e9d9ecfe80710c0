// The company's fiscal calendar as views ask it.
//
// Years carry 12 or 13 periods; each period has a start and end date, and
// may be locked (closed) for an application such as "QM". A date outside
// every year, a year or a period the calendar does not have: kNotFound, with
// the outputs untouched; the store's status when it fails.
#pragma once

#include <string_view>

#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/services/company_data.h"

namespace host::services {

class Session;

struct FiscalPeriodRef {
  int year = 0;
  int period = 0;  // 1 to 13
};

// 12 or 13 periods of valid, non-empty dates, each ending on or after its
// start, each starting the day after the previous one ends; year 1 to 9999.
bool FiscalYearValid(const FiscalYear& year);

// The year and period whose dates contain the date.
Status PeriodOfDate(const Session& session, core::Date date, FiscalPeriodRef* out);
Status FiscalYearDates(const Session& session, int year, core::Date* start, core::Date* end);
Status FiscalPeriodDates(const Session& session, int year, int period, core::Date* start,
                         core::Date* end);
Status FiscalPeriodCount(const Session& session, int year, int* count);
// Whether the period is locked for the application.
Status FiscalPeriodLocked(const Session& session, int year, int period,
                          std::string_view application, bool* locked);

// The range dates a new bank's current period and clearing range start from:
// the start and end of the fiscal period that holds the session date.
Status RangeStartDate(const Session& session, core::Date* out);
Status RangeEndDate(const Session& session, core::Date* out);

}  // namespace host::services
