// BK0008: Bank Services cheque stocks (table BKFORM), keyed by bank and
// stock code. "The bank's cheque stock" that the setup wizard reads is the
// bank's first stock in key order. The wizard relies on the stock code (2),
// the description (3), the next cheque number (4, digits as text), the
// stock kind (5, two bytes: "1" and "2" print in style 1, "3" in style 0,
// "4" in style 2) and the lines per page (8).
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BANK", kText, 8},
    {2, "STKCODE", kText, 6},
    {3, "DESC", kText, 60},
    {4, "NEXTCHK", kText, 12},
    {5, "STKKIND", kText, 2},
    {8, "LINES", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"BK0008", "BKFORM", kFields, kKeys});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
