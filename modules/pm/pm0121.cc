// PM0121: Project and Job Costing project resources, one row per resource
// of a project category. The cash book reads a resource by contract,
// project, category and resource (key 3) and takes its unit cost and
// billing rate into a line whose own are zero.
//
// UNITCOST has 6 decimals, as the job-cost line's unit cost it fills;
// BILLRATE has 3, as the line's billing rate.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CTUNIQ", kDecimal, 10, 0},   {4, "CONTRACT", kText, 16},
    {5, "PROJECT", kText, 16},        {11, "RESOURCE", kText, 24},
    {12, "DESC", kText, 60},          {15, "CATEGORY", kText, 16},
    {23, "UNITCOST", kDecimal, 10, 6}, {39, "BILLRATE", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 5, 15, 11};  // contract's unique number, project, category, resource
constexpr std::int32_t kKey1[] = {11, 4, 5, 15};  // resource, contract, project, category
constexpr std::int32_t kKey2[] = {4, 5, 11, 15};  // contract, project, resource, category
constexpr std::int32_t kKey3[] = {4, 5, 15, 11};  // contract, project, category, resource
constexpr ModuleKey kKeys[] = {kKey0, kKey1, kKey2, kKey3};

const ModuleView kView({"PM0121", "PMPRJRES", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
