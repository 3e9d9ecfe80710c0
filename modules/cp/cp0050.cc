// CP0050: payroll cheques (table CPCHQ, key bank and cheque number). A
// cheque is entered in status 1 and posted by CP0051, which takes it to
// status 3 and notes the serial of the Bank Services line it wrote.
#include "modules/module_view.h"

namespace host::modules::cp {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDBANK", kText, 8},       {2, "CHECKNUM", kText, 24},   {3, "EMPLOYEE", kText, 12},
    {4, "EMPNAME", kText, 60},     {5, "CHECKDATE", kDate, 5},   {6, "PERENDDATE", kDate, 5},
    {7, "AMOUNT", kDecimal, 10, 3}, {8, "CURRENCY", kText, 3},   {9, "RATETYPE", kText, 2},
    {10, "TEXTDESC", kText, 60},   {11, "COMMENT", kText, 60},   {12, "STATUS", kInt16, 2},
    {13, "BKSERIAL", kInt32, 4},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = "CP0050", .table = "CPCHQ", .fields = kFields,
                        .keys = kKeys});

}  // namespace
}  // namespace host::modules::cp

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cp::kView)
