// PM0111: Project and Job Costing transactions (table PMTRAN), one row per
// transaction of a contract, project, category and resource (fields 1 to
// 4), numbered by field 5. Field 12 is the document the transaction came
// from, field 16 its source (1: a ledger document) and field 17 its kind (1
// a debit or zero, 2 a credit). The cash book's job-cost adjustment lines
// take the number of the transaction of the document they adjust.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CONTRACT", kText, 16},   {2, "PROJECT", kText, 16},  {3, "CATEGORY", kText, 16},
    {4, "RESOURCE", kText, 24},   {5, "TRANSNBR", kInt32, 4}, {12, "DOCNUM", kText, 24},
    {16, "SOURCE", kInt16, 2},    {17, "TRANSKIND", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "PM0111", .table = "PMTRAN", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
