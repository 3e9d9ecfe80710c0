// AP0034: declared for the posting run, which opens it and composes it with AP0033.
// A key of two fields only: the fields come with the work that writes them.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AP0033"};

const ModuleView kView({.roto_id = "AP0034", .table = "AP0034", .fields = kFields, .keys = kKeys,
                        .partners = kPartners});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
