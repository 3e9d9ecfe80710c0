// A view that a test registers under the roto ID of a view the posting run
// opens, to make that step fail: built once refusing Open (QM_DOUBLE_REFUSE
// 1: it answers 1000 and posts nothing), once refusing Compose (2: it
// opens and answers 1000 to its partner's pair) and once refusing Process
// (3: its Process answers 1000 for batch "000001" and field 5 = 1, a batch
// that does not balance, for any other). It has one compose slot, so that
// it stands in for any view composed with one partner or more (the caller's
// further pairs are ignored).
#include "framework/routines.h"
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
// Process refuses batch "000001" (1000) and finds every other one
// unbalanced (field 5 = 1, answer 0).
Status Refuse(qm::framework::Instance& in) {
  if (qm::framework::FieldText(in, 3) == "000001") return vs::kGeneral;
  const std::int16_t unbalanced = 1;
  return qm::framework::VwPut(in, 5, &unbalanced, sizeof unbalanced, false);
}
constexpr Hooks kHooks{.process = Refuse};
#endif

const ModuleView kView({.roto_id = QM_DOUBLE_ROTO_ID, .table = "REFUSING", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       kHooks);

}  // namespace
}  // namespace qm::posting::testing

QM_MODULE_VIEW_ENTRY_POINTS(qm::posting::testing::kView)
