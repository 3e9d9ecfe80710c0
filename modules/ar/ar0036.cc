// AR0036: declared for the posting run, which opens it.
// A key of two fields only: the fields come with the work that writes them.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "AR0036", .table = "AR0036", .fields = kFields, .keys = kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
