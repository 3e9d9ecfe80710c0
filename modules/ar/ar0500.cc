// AR0500: the A/R optional-field setup (table AROFD): which optional fields
// a location (field 1; 4 receipts, 7 refunds) takes.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "LOCATION", kInt16, 2}, {2, "OPTFIELD", kText, 12}, {3, "SWREQ", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "AR0500", .table = "AROFD", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
