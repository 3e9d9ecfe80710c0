// GL0002: G/L source codes (table GLSRCE), one row per source ledger and
// source type. The bank view keeps it among its G/L slots; posting adds the
// source code (ledger "QM", type the bank's G/L source) of each bank that
// lacks one, with the bank's name as its description.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "SRCELEDGER", kText, 2},
    {2, "SRCETYPE", kText, 2},
    {3, "SRCEDESC", kText, 60},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0002", "GLSRCE", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
