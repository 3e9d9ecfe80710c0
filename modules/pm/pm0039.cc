// PM0039: Project and Job Costing project categories, one row per category
// of a project. The cash book reads a category by contract, project and
// category (key 2) and takes its cost type, billing type and three accounts.
//
// - COSTTYPE: 1 to 5; the callers name each type by a message of their own.
// - BILLTYPE: 2 billable; 1 and 3 are not, and zero a line's billing.
// - COSTACCT is the cost (work in progress) account; COSTACCT2 replaces it
//   on projects whose revenue recognition is 8; BILLACCT is the billing
//   account. A blank account sends the caller to the contract's account set
//   (PM0017).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CTUNIQ", kDecimal, 10, 0}, {4, "CONTRACT", kText, 16},
    {5, "PROJECT", kText, 16},      {6, "CATEGORY", kText, 16},
    {7, "DESC", kText, 60},         {13, "COSTTYPE", kInt16, 2},
    {15, "BILLTYPE", kInt16, 2},    {90, "COSTACCT", kText, 45},
    {91, "COSTACCT2", kText, 45},   {191, "BILLACCT", kText, 45},
};
constexpr std::int32_t kKey0[] = {1, 5, 6};  // contract's unique number, project, category
constexpr std::int32_t kKey1[] = {6, 4, 5};  // category, contract, project
constexpr std::int32_t kKey2[] = {4, 5, 6};  // contract, project, category
constexpr ModuleKey kKeys[] = {kKey0, kKey1, kKey2};

const ModuleView kView({"PM0039", "PMPRJCAT", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
