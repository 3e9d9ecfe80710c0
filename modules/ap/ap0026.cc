// AP0026: open A/P documents, one row per payment schedule (instalment) of a
// posted document of a vendor. The batch entry checks an applied document
// here (key 9: SWPAID, IDVEND, document, payment number) for its outstanding
// amount (field 16) and job switch (field 31); the automatic allocation and
// the apply screens browse a vendor's unpaid rows in the other key orders.
// Every secondary key ends with the row's own key, so that it is unique.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDVEND", kText, 12},           {2, "IDINVC", kText, 22},
    {3, "CNTPAYM", kInt16, 2},          {4, "DATEDISC", kDate, 5},
    {5, "DATEDUE", kDate, 5},           {6, "SWPAID", kInt16, 2},
    {13, "AMTDSCRMTC", kDecimal, 10, 3}, {14, "AMTDUETC", kDecimal, 10, 3},
    {16, "AMTPYMRMTC", kDecimal, 10, 3}, {17, "IDORDRNBR", kText, 22},
    {18, "PONUMBER", kText, 22},        {23, "TXTTRXTYPE", kInt16, 2},
    {24, "DATEINVC", kDate, 5},         {31, "SWJOB", kBool, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr std::int32_t kKeyDocument[] = {2, 1, 3};
constexpr std::int32_t kKeyOrder[] = {17, 1, 2, 3};
constexpr std::int32_t kKeyPo[] = {18, 1, 2, 3};
constexpr std::int32_t kKeyDue[] = {5, 1, 2, 3};
constexpr std::int32_t kKeyBalance[] = {16, 1, 2, 3};
constexpr std::int32_t kKeyType[] = {23, 1, 2, 3};
constexpr std::int32_t kKeyDate[] = {24, 1, 2, 3};
constexpr std::int32_t kKeyDiscount[] = {4, 1, 2, 3};
constexpr std::int32_t kKeyUnpaid[] = {6, 1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0,       kKeyDocument, kKeyOrder, kKeyPo,   kKeyDue,
                               kKeyBalance, kKeyType,     kKeyDate,  kKeyDiscount, kKeyUnpaid};

const ModuleView kView({"AP0026", "APOBS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
