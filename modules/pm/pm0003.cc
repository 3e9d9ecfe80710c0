// PM0003: Project and Job Costing column titles, one row per line type
// (key 0 TYPE, 16-bit). The cash book's job-cost grids take the titles of
// their contract, project and category columns from fields 64 to 66 of the
// row of the line's type (0 for the entry lines).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "TYPE", kInt16, 2},
    {64, "CONTTITLE", kText, 30},
    {65, "PROJTITLE", kText, 30},
    {66, "CATTITLE", kText, 30},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0003", "PMTITLE", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
