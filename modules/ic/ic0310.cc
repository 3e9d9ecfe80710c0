// IC0310: Inventory Control items, the resources of a contract of style 2
// whose resource type is "2" (the finder gives back the item, field 7).
#include "modules/module_view.h"

namespace host::modules::ic {
namespace {

constexpr ModuleField kFields[] = {
    {3, "DESC", kText, 60},      {6, "STOCKUNIT", kText, 10},
    {7, "ITEMNO", kText, 24},    {8, "CATEGORY", kText, 6},
    {9, "COSTUNIT", kText, 10},  {10, "UNITCOST", kDecimal, 10, 6},
    {11, "INACTIVE", kBool, 2},
};
constexpr std::int32_t kKey0[] = {7};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"IC0310", "ICITEM", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ic

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ic::kView)
