// PO0620: purchase orders, one row per order of a vendor. Batch Entry's
// Apply Amounts form lists a vendor's active orders (PORTYPE 1, not on
// hold) here for a prepayment by PO number when Purchase Orders is active;
// the fields carry the numbers that finder shows (16 the PO number).
#include "modules/module_view.h"

namespace host::modules::po {
namespace {

constexpr ModuleField kFields[] = {
    {12, "DATE", kDate, 5},          {15, "VDNAME", kText, 60},
    {16, "PONUMBER", kText, 22},     {35, "VDCODE", kText, 12},
    {37, "DESCRIPTIO", kText, 60},   {41, "PORTYPE", kInt16, 2},
    {42, "ONHOLD", kBool, 2},
};
constexpr std::int32_t kKey0[] = {16};
constexpr std::int32_t kKeyVendor[] = {35, 16};
constexpr ModuleKey kKeys[] = {kKey0, kKeyVendor};

const ModuleView kView({.roto_id = "PO0620", .table = "POPORH", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::po

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::po::kView)
