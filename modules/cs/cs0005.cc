// CS0005: rate tables (table CSCRH), one row per home currency, rate type
// and source currency, with the table's operation (1 multiply, 2 divide)
// and date matching (1 exact, 2 later, 3 earlier). The entry screen looks a
// rate block's table up by its home currency and rate type (fields 1 and 2)
// and reads fields 3 to 5. Read-only, over the company data's rate tables;
// the dated rates are CS0006's.
#include "host_rows.h"
#include "modules/module_view.h"
#include "rows_walker.h"

namespace host::modules::cs {
namespace {

constexpr ModuleField kFields[] = {{1, "HOMECUR", kText, 3},   {2, "RATETYPE", kText, 2},
                                   {3, "SOURCECUR", kText, 3}, {4, "RATEOPER", kInt16, 2},
                                   {5, "DATEMATCH", kInt16, 2}};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kColumns[] = {"HOMECUR", "RATETYPE", "SOURCECUR", "RATEOPER", "DATEMATCH"};

Status OpenHook(qm::framework::Instance& in) {
  return LoadHostRows(in,
                      "SELECT home_currency, rate_type, source_currency, operation, matching"
                      " FROM host_rate_tables",
                      kColumns);
}

constexpr Hooks kHooks = WithoutWrites({.open = OpenHook});

const ModuleView kView({"CS0005", "CSCRH", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
