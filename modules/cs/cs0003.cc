// CS0003: currency codes (table CSCCD), one row per currency the company
// data keeps, key 0 CURID. The entry screen's currency finders list it and
// its description lookups read CURNAME. Read-only: currencies are kept
// through the host's company data.
#include "host_rows.h"
#include "modules/module_view.h"
#include "rows_walker.h"

namespace host::modules::cs {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CURID", kText, 3}, {2, "CURNAME", kText, 60}, {3, "DECIMALS", kInt16, 2}};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kColumns[] = {"CURID", "CURNAME", "DECIMALS"};

Status OpenHook(qm::framework::Instance& in) {
  return LoadHostRows(in, "SELECT code, description, decimals FROM host_currencies", kColumns);
}

constexpr Hooks kHooks = WithoutWrites({.open = OpenHook});

const ModuleView kView({"CS0003", "CSCCD", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
