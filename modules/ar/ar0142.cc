// AR0142: lines of an A/R refund (table ARRFD), composed under the refund
// (AR0141). A new line (Init or generate, not a clear) takes the refund's
// batch and entry and the line after the refund's highest (field 3).
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5},  {2, "CNTITEM", kDecimal, 5},   {3, "CNTLINE", kDecimal, 5},
    {4, "IDINVC", kText, 22},     {5, "CNTPAYM", kDecimal, 3},   {6, "TRANSTYPE", kInt16, 2},
    {20, "AMTRFND", kDecimal, 10, 3}, {23, "SWJOB", kInt16, 2},  {51, "DATEDOC", kDate, 5},
    {57, "IDCUST", kText, 12},    {59, "PROCESSCMD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0141", "AR0145"};

Status NewLine(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1, 2}, 3, 2);
}

const ModuleView kView({.roto_id = "AR0142", .table = "ARRFD", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
