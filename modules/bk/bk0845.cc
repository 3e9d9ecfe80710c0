// BK0845: Bank Services transaction headers (table BKTRANH), keyed by bank
// and serial: the kind (5, 1 a withdrawal), the amount (14) and the state
// (21; only a transaction in state 3 can be cleared). The Bank Services
// clearing writes the reconciliation: cleared amount (33), date (38),
// status (39, 5 cleared or 6 cleared with a difference), comment (40) and
// fiscal year (128). Those four of 33 to 40 are written in view mode 10,
// 10003 or 6 only; the reconciliation posting (BK0101) sets RECPOSTED.
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0845;

constexpr ModuleField kFields[] = {
    {f::BANK, "BANK", kText, 8},
    {f::SERIAL, "SERIAL", kInt32, 4},
    {f::TRANSTYPE, "TRANSTYPE", kInt16, 2},
    {f::AMOUNT, "AMOUNT", kDecimal, 10, 3},
    {f::STATUS, "STATUS", kInt16, 2},
    {f::RECAMOUNT, "RECAMOUNT", kDecimal, 10, 3},
    {f::RECDATE, "RECDATE", kDate, 5},
    {f::RECSTATUS, "RECSTATUS", kInt16, 2},
    {f::RECCOMMENT, "RECCOMMENT", kText, 60},
    {f::RECFISCYR, "RECFISCYR", kText, 4},
    {f::RECPOSTED, "RECPOSTED", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {f::BANK, f::SERIAL};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr std::int32_t kHeaderReconciliation[] = {f::RECAMOUNT, f::RECDATE, f::RECSTATUS,
                                                  f::RECCOMMENT};
constexpr std::int16_t kHeaderReconciliationModes[] = {10, 10003, 6};

Status PutHeader(qm::framework::Instance& in, std::int32_t field, const void* buffer,
                 std::int32_t size, bool verify) {
  return PutInModes(in, field, buffer, size, verify, kHeaderReconciliation,
                    kHeaderReconciliationModes);
}

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys},
                       Hooks{.put = PutHeader});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
