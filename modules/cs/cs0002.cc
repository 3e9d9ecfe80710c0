// CS0002: fiscal calendar years (table CSFSC), keyed by the fiscal year
// (4 characters). The entry header keeps it in a slot it does not use; the
// cash-flow projection reads a year to learn whether it exists; the
// reconciliation screen's date dialogs list the years and take a period's
// dates. The periods themselves are the host's fiscal calendar service's:
// BGNDATEn and ENDDATEn (n 1 to 13) are filled from it whenever a year is
// read or fetched, blank for a period the year does not have.
#include <string>

#include "framework/routines.h"
#include "host/services/fiscal_calendar.h"
#include "modules/module_view.h"

namespace host::modules::cs {
namespace {

using qm::framework::Instance;

constexpr int kPeriods = 13;
constexpr std::int32_t kFirstBegin = 3, kFirstEnd = kFirstBegin + kPeriods;

constexpr ModuleField kFields[] = {
    {1, "FSCYEAR", kText, 4},
    {2, "PERIODS", kInt16, 2},
    {3, "BGNDATE1", kDate, 5},   {4, "BGNDATE2", kDate, 5},   {5, "BGNDATE3", kDate, 5},
    {6, "BGNDATE4", kDate, 5},   {7, "BGNDATE5", kDate, 5},   {8, "BGNDATE6", kDate, 5},
    {9, "BGNDATE7", kDate, 5},   {10, "BGNDATE8", kDate, 5},  {11, "BGNDATE9", kDate, 5},
    {12, "BGNDATE10", kDate, 5}, {13, "BGNDATE11", kDate, 5}, {14, "BGNDATE12", kDate, 5},
    {15, "BGNDATE13", kDate, 5},
    {16, "ENDDATE1", kDate, 5},  {17, "ENDDATE2", kDate, 5},  {18, "ENDDATE3", kDate, 5},
    {19, "ENDDATE4", kDate, 5},  {20, "ENDDATE5", kDate, 5},  {21, "ENDDATE6", kDate, 5},
    {22, "ENDDATE7", kDate, 5},  {23, "ENDDATE8", kDate, 5},  {24, "ENDDATE9", kDate, 5},
    {25, "ENDDATE10", kDate, 5}, {26, "ENDDATE11", kDate, 5}, {27, "ENDDATE12", kDate, 5},
    {28, "ENDDATE13", kDate, 5},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

Status PeriodDates(Instance& in) {
  const host::services::Session* session = qm::framework::SessionOf(in);
  int year = 0;
  try {
    year = std::stoi(qm::framework::FieldText(in, 1));
  } catch (...) {
    year = 0;
  }
  for (int n = 1; n <= kPeriods; ++n) {
    host::core::Date start, end;
    if (session == nullptr || year <= 0 ||
        host::services::FiscalPeriodDates(*session, year, n, &start, &end) != 0) {
      start = end = host::core::Date{};
    }
    qm::framework::SetFieldDate(in, kFirstBegin + n - 1, start);
    qm::framework::SetFieldDate(in, kFirstEnd + n - 1, end);
  }
  return 0;
}

const ModuleView kView({"CS0002", "CSFSC", kFields, kKeys}, Hooks{.calc_fields = PeriodDates});

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
