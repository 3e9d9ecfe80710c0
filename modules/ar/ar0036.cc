// AR0036: A/R documents, one row per posted document of a customer. The
// posting run opens it; Batch Entry's Apply Amounts form lists a customer's
// unpaid invoices and debit notes here for a prepayment (document number,
// PO number or sales order) and its credit documents for an applied
// document. The fields carry the numbers that form's finders show (2 the
// document, 4 the sales order, 5 the PO number).
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDCUST", kText, 12},       {2, "IDINVC", kText, 22},
    {3, "DATEINVC", kDate, 5},      {4, "IDORDRNBR", kText, 22},
    {5, "IDCUSTPO", kText, 22},     {6, "DATEDUE", kDate, 5},
    {10, "DESCINVC", kText, 60},    {20, "IDNATACCT", kText, 12},
    {21, "TRXTYPETXT", kInt16, 2},  {22, "SWPAID", kInt16, 2},
    {45, "AMTINVCTC", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr std::int32_t kKeyDocument[] = {2, 1};
constexpr std::int32_t kKeyOrder[] = {4, 1, 2};
constexpr std::int32_t kKeyPo[] = {5, 1, 2};
constexpr ModuleKey kKeys[] = {kKey0, kKeyDocument, kKeyOrder, kKeyPo};

const ModuleView kView({.roto_id = "AR0036", .table = "ARIBH", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
