// PM0002: Project and Job Costing employees, the resources of a contract of
// style 2 whose resource type is "1". The job-cost resource finder lists them
// and gives back the employee (field 1).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "STAFFCODE", kText, 24},  {2, "NAME", kText, 60},
    {4, "STAFFTYPE", kInt16, 2},  {7, "UNITCOST", kDecimal, 10, 6},
    {19, "INACTIVE", kBool, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0002", "PMEMPL", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
