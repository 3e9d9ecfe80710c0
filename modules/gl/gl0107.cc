// GL0107: the source ledgers a G/L account accepts (table GLAMFSL). A row
// (account, ledger) exists for each ledger of an account whose
// source-ledger switch (GL0001 field 16) is set; the cash book reads the
// pair with the ledger "QM" and refuses the account when the row is missing.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "ACCTID", kText, 45},
    {2, "SRCELEDGER", kText, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0107", "GLAMFSL", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
