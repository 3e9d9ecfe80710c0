// GL0401: the optional fields a G/L account uses (table GLAMFO), one row
// per account and optional field; a missing row means the account does not
// use the field.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {{1, "ACCTID", kText, 45}, {2, "OPTFIELD", kText, 12}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0401", "GLAMFO", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
