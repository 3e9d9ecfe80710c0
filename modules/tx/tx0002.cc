// TX0002: Tax Services tax authorities, read by code. The detail line takes
// the description, the two limits it hands to the tax calculation (TX0901
// fields 3 and 2), the accounts, and the recoverable and expense-separately
// switches by which it splits an authority's tax; the entry header asks
// whether the authority allows tax included in the price (field 7).
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {
    {1, "AUTHORITY", kText, 12},       {2, "DESC", kText, 60},
    {3, "SRCECURN", kText, 3},         {4, "MAXTAX", kDecimal, 10, 3},
    {5, "MINTAX", kDecimal, 10, 3},    {7, "INCLUDABLE", kInt16, 2},
    {9, "LIABILITY", kText, 45},       {14, "SWTAXRECVB", kInt16, 2},
    {15, "RATERECOV", kDecimal, 8, 5}, {16, "ACCTRECOV", kText, 45},
    {17, "SWEXPSEP", kInt16, 2},       {18, "ACCTEXP", kText, 45},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"TX0002", "TXAUTH", kFields, kKeys});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
