// CS0002: fiscal calendar years (table CSFSC), keyed by the fiscal year
// (4 characters). The entry header keeps it in a slot it does not use; the
// cash-flow projection reads a year to learn whether it exists. The periods
// themselves are the host's fiscal calendar service's.
#include "modules/module_view.h"

namespace host::modules::cs {
namespace {

constexpr ModuleField kFields[] = {
    {1, "FSCYEAR", kText, 4},
    {2, "PERIODS", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"CS0002", "CSFSC", kFields, kKeys});

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
