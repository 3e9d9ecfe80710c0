// PM0900: posting of Project and Job Costing documents (table PMPOST, which
// keeps no rows): field 1 the transaction type (5 charges, 7 costs), fields
// 3 and 4 the document number range, fields 5 and 6 switches taken as they
// are. Declared for the posting run, which posts each job-cost document it
// created through it; Process changes nothing yet (the job-cost documents
// are not written).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "TRANSTYPE", kInt16, 2}, {3, "FROMDOC", kText, 16}, {4, "TODOC", kText, 16},
    {5, "SWPOST1", kInt16, 2},   {6, "SWPOST2", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 3};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "PM0900", .table = "PMPOST", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
