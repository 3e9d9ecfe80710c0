// A view that a test registers under the roto ID of a view the posting run
// opens, to make that step fail: built once refusing Open (QM_DOUBLE_REFUSE
// 1: it answers 1000 and posts nothing) and once refusing Compose (2: it
// opens and answers 1000 to its partner's pair). It has one compose slot,
// so that it stands in for any view composed with one partner or more (the
// caller's further pairs are ignored).
#include "framework/status_rules.h"
#include "modules/module_view.h"

namespace qm::posting::testing {
namespace {

using namespace host::modules;
using qm::framework::Status;
namespace vs = qm::framework::vs;

constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"QT0000"};

#if QM_DOUBLE_REFUSE == 1
Status Refuse(qm::framework::Instance&) { return vs::kGeneral; }
constexpr Hooks kHooks{.open = Refuse};
#else
Status Refuse(qm::framework::Instance&, int, QmViewHandle) { return vs::kGeneral; }
constexpr Hooks kHooks{.compose = Refuse};
#endif

const ModuleView kView({.roto_id = QM_DOUBLE_ROTO_ID, .table = "REFUSING", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       kHooks);

}  // namespace
}  // namespace qm::posting::testing

QM_MODULE_VIEW_ENTRY_POINTS(qm::posting::testing::kView)
