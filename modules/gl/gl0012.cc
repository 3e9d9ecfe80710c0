// GL0012: the currencies a G/L account accepts (table GLAMFC). A row
// (account, currency) exists for each currency of an account whose
// currency-list switch (GL0001 field 14) is set; the account check reads
// the pair and refuses the entry currency when the row is missing.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "ACCTID", kText, 45},
    {2, "CURID", kText, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0012", "GLAMFC", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
