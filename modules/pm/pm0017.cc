// PM0017: Project and Job Costing account sets. A contract names one
// (PM0021 IDACCTSET); the cash book reads it by its code (6 characters) when
// a category leaves an account blank.
//
// COSTACCT is the cost account, COSTACCT2 the one used instead on projects
// whose revenue recognition is 8, BILLACCT the billing account.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDACCTSET", kText, 6},   {2, "DESC", kText, 60},
    {6, "COSTACCT", kText, 45},   {7, "COSTACCT2", kText, 45},
    {19, "BILLACCT", kText, 45},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0017", "PMACCTS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
