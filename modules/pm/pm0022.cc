// PM0022: Project and Job Costing projects, one row per project of a
// contract. The cash book reads a project by contract and project (key 2)
// and keeps its type, revenue recognition, status, billing type, invoice
// type, style, customer and two accounts.
//
// Values the callers test:
// - PROJTYPE: 1 time and materials, 2 fixed price, 3 cost plus.
// - REVREC: revenue recognition method 1 to 8; under 3 and 8 lines need no
//   resource, and 8 takes the second cost account of a category.
// - STATUS: as the contract's (30 open).
// - BILLTYPE: 2 billable; 1 and 3 are not.
// - PROJSTYLE: 1 standard, 2 basic (lines need no resource).
// - CUSTOMER: the project's customer, which an allocated receipt must match.
// CTUNIQ is the contract's unique number; key 0 orders a contract's
// projects under it.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CTUNIQ", kDecimal, 10, 0}, {3, "CONTRACT", kText, 16},
    {4, "PROJECT", kText, 16},      {5, "DESC", kText, 60},
    {12, "PROJTYPE", kInt16, 2},    {13, "REVREC", kInt16, 2},
    {17, "STATUS", kInt16, 2},      {19, "BILLTYPE", kInt16, 2},
    {28, "PROJACCT1", kText, 45},   {29, "PROJACCT2", kText, 45},
    {32, "INVTYPE", kInt16, 2},     {351, "PROJSTYLE", kInt16, 2},
    {416, "CUSTOMER", kText, 12},
};
constexpr std::int32_t kKey0[] = {1, 4};  // contract's unique number, project
constexpr std::int32_t kKey1[] = {4, 3};  // project, contract
constexpr std::int32_t kKey2[] = {3, 4};  // contract, project
constexpr ModuleKey kKeys[] = {kKey0, kKey1, kKey2};

const ModuleView kView({"PM0022", "PMPROJS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
