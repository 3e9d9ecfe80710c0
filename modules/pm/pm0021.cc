// PM0021: Project and Job Costing contracts. The cash book's job-cost lines
// read a contract by the contract as typed (key 1, field 2) and take from it
// the formatted contract, the unique number that ties projects, categories
// and resources to it, the customer, the account set and the style.
//
// Values the callers test:
// - STATUS: 10 to 70; only 30 (open) takes new job-cost lines. Statuses 50,
//   60 and 70 are accepted on allocated receipts only; the callers name each
//   status by a message of their own.
// - CUSTOMER: blank for an internal contract, which the cash book refuses on
//   a bank line.
// - CONTSTYLE: 1 standard, 2 basic (lines need no resource).
// - MULTICUST: 1 when the contract's projects may bill other customers than
//   the contract's; 0 makes a receipt of another customer fail.
// The stand-in keeps no contract mask: CONTRACT is the contract as typed and
// FMTCONTNO shows it, so the two hold the same text.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CTUNIQ", kDecimal, 10, 0},  {2, "CONTRACT", kText, 16},
    {3, "DESC", kText, 60},          {6, "FMTCONTNO", kText, 16},
    {7, "CUSTOMER", kText, 12},      {28, "STATUS", kInt16, 2},
    {35, "IDACCTSET", kText, 6},     {69, "CONTSTYLE", kInt16, 2},
    {358, "MULTICUST", kBool, 2},
};
constexpr std::int32_t kKey0[] = {1};  // unique number
constexpr std::int32_t kKey1[] = {2};  // contract
constexpr ModuleKey kKeys[] = {kKey0, kKey1};

const ModuleView kView({"PM0021", "PMCONTS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
