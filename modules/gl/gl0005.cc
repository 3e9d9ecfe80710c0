// GL0005: G/L options (table GLOPTS). The entry header reads the one options
// record for whether G/L keeps quantities (field 19) and their decimals
// (20). The record has a fixed key, "GL01", which record initialisation
// puts, so that Init then Read finds it.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "PGMID", kText, 4},
    {12, "SWAPPROVE", kInt16, 2},
    {19, "SWQTY", kInt16, 2},
    {20, "QTYDECS", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "GL0005", .table = "GLOPTS", .fields = kFields, .keys = kKeys,
                        .fixed_key = "GL01"});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
