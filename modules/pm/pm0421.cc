// PM0421: optional fields of a Project and Job Costing cost document (table PMCEHO), composed
// under it (PM0420). A new row (Init or generate, not a clear) takes the cost document's key
// fields; the optional field (2) completes the key.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CEUNIQ", kInt32, 4},   {2, "OPTFIELD", kText, 12},
    {3, "VALUE", kText, 60},       {4, "TYPE", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"PM0420"};

Status NewRow(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1}, 0, 0);
}

const ModuleView kView({.roto_id = "PM0421", .table = "PMCEHO", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewRow});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
