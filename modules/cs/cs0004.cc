// CS0004: rate types (table CSRTC), key 0 RATETYPE; the entry screen's
// rate-type lookups read DESC. Read-only, over the company data's rate
// types.
#include "host_rows.h"
#include "modules/module_view.h"
#include "rows_walker.h"

namespace host::modules::cs {
namespace {

constexpr ModuleField kFields[] = {{1, "RATETYPE", kText, 2}, {2, "DESC", kText, 60}};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kColumns[] = {"RATETYPE", "DESC"};

Status OpenHook(qm::framework::Instance& in) {
  return LoadHostRows(in, "SELECT code, description FROM host_rate_types", kColumns);
}

constexpr Hooks kHooks = WithoutWrites({.open = OpenHook});

const ModuleView kView({"CS0004", "CSRTC", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
