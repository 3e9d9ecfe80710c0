// AP0025: A/P documents, one row per posted document of a vendor. The A/P
// application view reads a document by vendor and number for its hold
// switch (field 103) and its amount (field 32); the finders of the apply
// screens browse it by vendor, transaction type and paid switch.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDVEND", kText, 12},       {2, "IDINVC", kText, 22},
    {3, "TXTTRXTYPE", kInt16, 2},   {4, "DATEINVC", kDate, 5},
    {5, "IDPONBR", kText, 22},      {6, "DATEDUE", kDate, 5},
    {9, "DESCINVC", kText, 60},     {30, "SWPAID", kInt16, 2},
    {32, "AMTINVCTC", kDecimal, 10, 3},
    {103, "SWHOLD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"AP0025", "APIBH", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
