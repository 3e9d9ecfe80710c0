// AP0500: the A/P optional-field setup (table APOFD): which optional fields
// a location (field 1; 4 is payments) takes.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "LOCATION", kInt16, 2}, {2, "OPTFIELD", kText, 12}, {3, "SWREQ", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "AP0500", .table = "APOFD", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
