// AP0003: A/P options. The batch control reads the one options record for
// its allow-adjustments switch (field 30). The record has a fixed key,
// "AP01", which record initialisation puts, so that Init then Read finds it.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "PGMID", kText, 4},
    {2, "DATELASTMN", kDate, 5},
    {30, "SWALLOWADJ", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "AP0003", .table = "APOPTS", .fields = kFields, .keys = kKeys,
                        .fixed_key = "AP01"});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
