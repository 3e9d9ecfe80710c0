/*
 * Answers questions about fiscal years and periods from the calendar held in the session's company
 * data. A date is resolved to a year and period number, and a period number to its stored dates
 * and locks; the range functions chain the two, starting from the session's date. Period numbers
 * start at 1 throughout, while the stored list starts at 0. Outputs are written only on success.
 */
#include "host/services/fiscal_calendar.h"

#include <string>

#include "host/services/session.h"
#include "host/core/text.h"

namespace host::services {

namespace {

// The period of the year; kNotFound when the year or period is missing.
Status FindPeriod(const Session& session, int year, int period, FiscalPeriod* out) {
  FiscalYear fy;
  Status s = session.data().FindFiscalYear(year, &fy);
  if (s != status::kOk) return s;
  // Checked against the year's own list, so period 13 is found only in a year that has 13.
  if (period < 1 || period > static_cast<int>(fy.periods.size())) return status::kNotFound;
  *out = fy.periods[period - 1];
  return status::kOk;
}

Status SessionPeriod(const Session& session, FiscalPeriod* out) {
  FiscalPeriodRef ref;
  Status s = PeriodOfDate(session, session.date(), &ref);
  if (s != status::kOk) return s;
  return FindPeriod(session, ref.year, ref.period, out);
}

bool DateSet(core::Date d) { return !d.IsEmpty() && core::DateValid(d); }

}  // namespace

// Accepts a year from 1 to 9999 with 12 or 13 periods that follow each other without gap or
// overlap: after a period ending 31 January, the next must start on 1 February.
// InMemoryCompanyData relies on this when it reads the first and last period of a stored year.
bool FiscalYearValid(const FiscalYear& year) {
  const std::size_t n = year.periods.size();
  if (year.year < 1 || year.year > 9999 || (n != 12 && n != 13)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const FiscalPeriod& p = year.periods[i];
    if (!DateSet(p.start) || !DateSet(p.end) || p.end < p.start) return false;
    if (i > 0) {
      core::Date next;
      if (core::DateAddDays(year.periods[i - 1].end, 1, &next) != status::kOk ||
          next != p.start) {
        return false;
      }
    }
  }
  return true;
}

Status PeriodOfDate(const Session& session, core::Date date, FiscalPeriodRef* out) {
  FiscalYear fy;
  Status s = session.data().FiscalYearOf(date, &fy);
  if (s != status::kOk) return s;
  for (std::size_t i = 0; i < fy.periods.size(); ++i) {
    // Both ends belong to the period, so its last day still matches; index 0 is reported as period
    // 1.
    if (fy.periods[i].start <= date && date <= fy.periods[i].end) {
      *out = {fy.year, static_cast<int>(i) + 1};
      return status::kOk;
    }
  }
  return status::kNotFound;
}

Status FiscalYearDates(const Session& session, int year, core::Date* start, core::Date* end) {
  FiscalYear fy;
  Status s = session.data().FindFiscalYear(year, &fy);
  if (s != status::kOk) return s;
  // front() and back() need at least one period.
  if (fy.periods.empty()) return status::kNotFound;
  *start = fy.periods.front().start;
  *end = fy.periods.back().end;
  return status::kOk;
}

Status FiscalPeriodDates(const Session& session, int year, int period, core::Date* start,
                         core::Date* end) {
  FiscalPeriod p;
  Status s = FindPeriod(session, year, period, &p);
  if (s != status::kOk) return s;
  *start = p.start;
  *end = p.end;
  return status::kOk;
}

Status FiscalPeriodCount(const Session& session, int year, int* count) {
  FiscalYear fy;
  Status s = session.data().FindFiscalYear(year, &fy);
  if (s == status::kOk) *count = static_cast<int>(fy.periods.size());
  return s;
}

// A lock belongs to one application, so the same period can be locked for one and open for
// another. A missing period is an error, not an unlocked one.
Status FiscalPeriodLocked(const Session& session, int year, int period,
                          std::string_view application, bool* locked) {
  FiscalPeriod p;
  Status s = FindPeriod(session, year, period, &p);
  if (s != status::kOk) return s;
  *locked = p.locked_for.count(std::string(core::TrimTrailingBlanksAndNuls(application))) != 0;
  return status::kOk;
}

// The start of the period that contains the session's date, not of the whole fiscal year.
Status RangeStartDate(const Session& session, core::Date* out) {
  FiscalPeriod p;
  Status s = SessionPeriod(session, &p);
  if (s == status::kOk) *out = p.start;
  return s;
}

Status RangeEndDate(const Session& session, core::Date* out) {
  FiscalPeriod p;
  Status s = SessionPeriod(session, &p);
  if (s == status::kOk) *out = p.end;
  return s;
}

}  // namespace host::services
