// AR0200: job lines of A/R documents. Splitting an applied document to
// projects browses the document's lines with an amount still due
// (IDCUST, IDINVC, AMTDUETC != 0) and reads each line's contract, project,
// category, resource, cost type (field 9), line number (field 3) and amount
// due (field 13).
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDCUST", kText, 12},      {2, "IDINVC", kText, 22},
    {3, "CNTLINE", kDecimal, 3},   {4, "CONTRACT", kText, 16},
    {5, "PROJECT", kText, 16},     {6, "CATEGORY", kText, 16},
    {7, "RESOURCE", kText, 24},    {9, "COSTCLASS", kInt16, 2},
    {13, "AMTDUETC", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"AR0200", "AROBSJ", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
