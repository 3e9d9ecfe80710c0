// PM0029: Project and Job Costing overhead resources, the resources of a
// contract of style 2 whose resource type is "5" (the finder gives back
// field 16).
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "OHCODE", kText, 24},  {2, "DESC", kText, 60},
    {3, "UNIT", kText, 10},    {16, "RESOURCE", kText, 24},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"PM0029", "PMOHEAD", kFields, kKeys});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
