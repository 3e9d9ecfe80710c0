// AR0037: open A/R documents, one row per payment schedule (instalment) of
// a posted document of a customer. The batch entry checks an applied
// document here, by customer in key 10 (SWPAID, IDCUST, document, payment
// number) or by national account in key 11 (SWPAID, IDNATACCT, customer,
// document, payment number), for its outstanding amount (field 16) and job
// switch (field 26); the automatic allocation and the apply screens browse
// a payer's unpaid rows in the other key orders. Every secondary key ends
// with the row's own key, so that it is unique.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDCUST", kText, 12},           {2, "IDINVC", kText, 22},
    {3, "CNTPAYM", kInt16, 2},          {4, "DATEDISC", kDate, 5},
    {5, "DATEDUE", kDate, 5},           {6, "SWPAID", kInt16, 2},
    {7, "IDNATACCT", kText, 12},        {13, "AMTDSCRMTC", kDecimal, 10, 3},
    {14, "AMTDUETC", kDecimal, 10, 3},  {16, "AMTPYMRMTC", kDecimal, 10, 3},
    {17, "IDORDRNBR", kText, 22},       {18, "IDCUSTPO", kText, 22},
    {23, "TXTTRXTYPE", kInt16, 2},      {24, "DATEINVC", kDate, 5},
    {26, "SWJOB", kBool, 2},            {27, "IDSHIPNBR", kText, 22},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr std::int32_t kKeyNational[] = {7, 1, 2, 3};
constexpr std::int32_t kKeyOrder[] = {17, 1, 2, 3};
constexpr std::int32_t kKeyPo[] = {18, 1, 2, 3};
constexpr std::int32_t kKeyDue[] = {5, 1, 2, 3};
constexpr std::int32_t kKeyType[] = {23, 1, 2, 3};
constexpr std::int32_t kKeyBalance[] = {16, 1, 2, 3};
constexpr std::int32_t kKeyDocument[] = {2, 1, 3};
constexpr std::int32_t kKeyDate[] = {24, 1, 2, 3};
constexpr std::int32_t kKeyShipment[] = {27, 1, 2, 3};
constexpr std::int32_t kKeyUnpaid[] = {6, 1, 2, 3};
constexpr std::int32_t kKeyUnpaidNational[] = {6, 7, 1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0,    kKeyNational, kKeyOrder,    kKeyPo,
                               kKeyDue,  kKeyType,     kKeyBalance,  kKeyDocument,
                               kKeyDate, kKeyShipment, kKeyUnpaid,   kKeyUnpaidNational};

const ModuleView kView({"AR0037", "AROBS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
