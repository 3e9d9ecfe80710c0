// BK0002: the currencies a Bank Services bank carries (table BKCUR), one row
// per bank and currency. That a row exists means the bank takes entries in
// that currency; the bank view takes a new bank's rate type from field 3,
// and posting takes the bank's rounding account for the currency from
// field 7.
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BANK", kText, 8},
    {2, "CURN", kText, 3},
    {3, "RATETYPE", kText, 2},
    {7, "RNDACCT", kText, 45},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"BK0002", "BKCUR", kFields, kKeys});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
