// TX0011: declared for the posting run, which opens it and composes it with TX0012.
// A key of two fields only: the fields come with the work that writes them.
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"TX0012"};

const ModuleView kView({.roto_id = "TX0011", .table = "TX0011", .fields = kFields, .keys = kKeys,
                        .partners = kPartners});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
