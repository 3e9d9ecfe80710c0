// AR0143: optional fields of an A/R refund (table ARRFHO), composed under
// the refund (AR0141). A new row (Init or generate, not a clear) takes the
// refund's batch and entry; the optional field (3) completes the key.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5}, {2, "CNTITEM", kDecimal, 5}, {3, "OPTFIELD", kText, 12},
    {4, "VALUE", kText, 60},     {5, "TYPE", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0141"};

Status NewRow(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::TakeFromPartner(in, 0, {1, 2});
}

const ModuleView kView({.roto_id = "AR0143", .table = "ARRFHO", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewRow});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
