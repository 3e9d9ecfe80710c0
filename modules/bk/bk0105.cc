// BK0105: the Bank Services reconciliation process (table BKPROC, no rows
// kept). The Bank Services clearing runs Process with command 3 at stage 0
// before it clears and at stage 1 before it commits; the stand-in keeps no
// reconciliation state of its own, so both answer 0.
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0105;

constexpr ModuleField kFields[] = {{f::PROCESSCMD, "PROCESSCMD", kInt16, 2},
                                   {f::STAGE, "STAGE", kInt16, 2}};
constexpr std::int32_t kKey0[] = {f::PROCESSCMD};
constexpr ModuleKey kKeys[] = {kKey0};

Status Reconcile(qm::framework::Instance&) { return 0; }

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys},
                       Hooks{.process = Reconcile});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
