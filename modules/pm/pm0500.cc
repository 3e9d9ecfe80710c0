// PM0500: the Project and Job Costing optional-field setup (table PMOFD):
// which optional fields a location (field 1) takes; 140 and 141 are charge
// headers and lines, 182 and 183 cost headers and lines.
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "LOCATION", kInt16, 2}, {2, "OPTFIELD", kText, 12}, {3, "SWREQ", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "PM0500", .table = "PMOFD", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
