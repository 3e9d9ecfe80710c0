// PM0023: Project and Job Costing charge codes. The cash book reads a code
// by its key (field 1) and takes its item, unit of measure and amount into
// a job-cost line.
//
// STATUS: 0 active; any other value is inactive and the cash book refuses
// the code.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CHARGECODE", kText, 16},  {2, "DESC", kText, 60},
    {3, "STATUS", kInt16, 2},      {7, "AMOUNT", kDecimal, 10, 3},
    {9, "ITEMNO", kText, 16},      {10, "UNITOFMEAS", kText, 10},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0023", "PMCHARGE", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
