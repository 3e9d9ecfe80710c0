// A view that a test registers under the roto ID of a view the posting run
// opens, to make that step fail: built once refusing Open (QM_DOUBLE_REFUSE
// 1: it answers 1000 and posts nothing), once refusing Compose (2: it
// opens and answers 1000 to its partner's pair) and once refusing Process
// (3: it opens and composes, and its Process answers 1000). It has one
// compose slot, so that it stands in for any view composed with one partner
// or more (the caller's further pairs are ignored).
#include "framework/status_rules.h"
#include "modules/module_view.h"

namespace qm::posting::testing {
namespace {

using namespace host::modules;
using qm::framework::Status;
namespace vs = qm::framework::vs;

#if QM_DOUBLE_REFUSE == 3
// The fields a caller puts before it processes (a G/L batch posting's).
constexpr ModuleField kFields[] = {{1, "SWPOST1", kInt16, 2},   {2, "SWPOST2", kInt16, 2},
                                   {3, "BATCHFROM", kText, 6}, {4, "BATCHTO", kText, 6},
                                   {5, "UNBALANCED", kInt16, 2}};
constexpr std::int32_t kKey0[] = {3};
#else
constexpr ModuleField kFields[] = {{1, "IDKEY", kText, 24}, {2, "LINENO", kInt32, 4}};
constexpr std::int32_t kKey0[] = {1, 2};
#endif
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"QT0000"};

#if QM_DOUBLE_REFUSE == 1
Status Refuse(qm::framework::Instance&) { return vs::kGeneral; }
constexpr Hooks kHooks{.open = Refuse};
#elif QM_DOUBLE_REFUSE == 2
Status Refuse(qm::framework::Instance&, int, QmViewHandle) { return vs::kGeneral; }
constexpr Hooks kHooks{.compose = Refuse};
#else
Status Refuse(qm::framework::Instance&) { return vs::kGeneral; }
constexpr Hooks kHooks{.process = Refuse};
#endif

const ModuleView kView({.roto_id = QM_DOUBLE_ROTO_ID, .table = "REFUSING", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       kHooks);

}  // namespace
}  // namespace qm::posting::testing

QM_MODULE_VIEW_ENTRY_POINTS(qm::posting::testing::kView)
