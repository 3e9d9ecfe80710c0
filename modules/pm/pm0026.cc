// PM0026: Project and Job Costing subcontractors, the resources of a
// contract of style 2 whose resource type is "4" (the finder gives back
// field 1).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "SUBCONT", kText, 24},  {2, "DESC", kText, 60},
    {3, "VENDORID", kText, 12}, {4, "UNIT", kText, 10},
    {5, "UNITCOST", kDecimal, 10, 6},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0026", "PMSUBC", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
