// PM0025: Project and Job Costing equipment, the resources of a contract of
// style 2 whose resource type is "3" (the finder gives back field 1).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "EQUIPMENT", kText, 24},  {2, "DESC", kText, 60},
    {3, "UNIT", kText, 10},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0025", "PMEQUIP", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
