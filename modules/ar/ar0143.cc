// AR0143: declared for the posting run, which opens it and composes it with AR0141.
// A key of two fields only: the fields come with the work that writes them.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0141"};

const ModuleView kView({.roto_id = "AR0143", .table = "AR0143", .fields = kFields, .keys = kKeys,
                        .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
