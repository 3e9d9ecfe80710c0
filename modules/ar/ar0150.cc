// AR0150: posting of A/R refund batches (table ARPOSTR, which keeps no
// rows). Process posts the batches from number field 2 to field 3 that are
// ready to post (status 7) in AR0140: they take status 3. Field 1 is taken
// as it is.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "SWPOST", kInt16, 2}, {2, "BATCHFROM", kDecimal, 5}, {3, "BATCHTO", kDecimal, 5},
};
constexpr std::int32_t kKey0[] = {2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0140"};

Status Post(qm::framework::Instance& in) {
  return ledger::PostReadyBatches(in, 0, 2, 3, 0, "", 1, 5);
}

const ModuleView kView({.roto_id = "AR0150", .table = "ARPOSTR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
