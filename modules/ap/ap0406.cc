// AP0406: optional fields of an A/P payment (table APTCRO), composed under
// the payment (AP0031). A new row (Init or generate, not a clear) takes the
// payment's type, batch and entry; the optional field (4) completes the key.
#include "framework/routines.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},  {2, "CNTBTCH", kDecimal, 5}, {3, "CNTRMIT", kDecimal, 5},
    {4, "OPTFIELD", kText, 12},  {5, "VALUE", kText, 60},     {6, "TYPE", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AP0031"};

Status NewRow(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::TakeFromPartner(in, 0, {1, 2, 3});
}

const ModuleView kView({.roto_id = "AP0406", .table = "APTCRO", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewRow});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
