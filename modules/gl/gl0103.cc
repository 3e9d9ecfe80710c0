// GL0103: G/L fiscal sets (table GLAFS): per account (its ID without
// separators), fiscal year, designator ("1" the first budget set, ...) and
// currency, the amounts of fiscal periods 1 to 13 (fields 10 to 22). The
// cash-flow projection reads budgets from it.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "ACCTID", kText, 45},
    {2, "FSCSYR", kText, 4},
    {3, "FSCSDSG", kText, 1},
    {4, "FSCSCURN", kText, 3},
    {10, "NETPERD1", kDecimal, 10, 3},
    {11, "NETPERD2", kDecimal, 10, 3},
    {12, "NETPERD3", kDecimal, 10, 3},
    {13, "NETPERD4", kDecimal, 10, 3},
    {14, "NETPERD5", kDecimal, 10, 3},
    {15, "NETPERD6", kDecimal, 10, 3},
    {16, "NETPERD7", kDecimal, 10, 3},
    {17, "NETPERD8", kDecimal, 10, 3},
    {18, "NETPERD9", kDecimal, 10, 3},
    {19, "NETPERD10", kDecimal, 10, 3},
    {20, "NETPERD11", kDecimal, 10, 3},
    {21, "NETPERD12", kDecimal, 10, 3},
    {22, "NETPERD13", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0103", "GLAFS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
