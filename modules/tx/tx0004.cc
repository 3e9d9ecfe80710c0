// TX0004: Tax Services tax rates, one record per authority, class type (1
// sales, 2 purchases) and buyer class; fields 4 to 13 are the rates (percent)
// for item classes 1 to 10.
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {
    {1, "AUTHORITY", kText, 12},        {2, "TTYPE", kInt16, 2},
    {3, "BUYERCLASS", kInt16, 2},       {4, "ITEMRATE1", kDecimal, 8, 5},
    {5, "ITEMRATE2", kDecimal, 8, 5},   {6, "ITEMRATE3", kDecimal, 8, 5},
    {7, "ITEMRATE4", kDecimal, 8, 5},   {8, "ITEMRATE5", kDecimal, 8, 5},
    {9, "ITEMRATE6", kDecimal, 8, 5},   {10, "ITEMRATE7", kDecimal, 8, 5},
    {11, "ITEMRATE8", kDecimal, 8, 5},  {12, "ITEMRATE9", kDecimal, 8, 5},
    {13, "ITEMRATE10", kDecimal, 8, 5},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"TX0004", "TXRATE", kFields, kKeys});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
