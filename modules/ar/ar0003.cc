// AR0003: A/R options. The batch control reads the one options record for
// its allow-adjustments switch (field 21). The record has a fixed key,
// "AR01", which record initialisation puts, so that Init then Read finds it.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "PGMID", kText, 4},
    {2, "DATELASTMN", kDate, 5},
    {21, "SWALLOWADJ", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "AR0003", .table = "AROPTS", .fields = kFields, .keys = kKeys,
                        .fixed_key = "AR01"});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
