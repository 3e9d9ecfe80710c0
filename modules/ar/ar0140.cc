// AR0140: A/R refund batches (table ARRBTA, key the number). A generate
// (record initialisation without insert) gives the number after the
// highest; the caller inserts the batch. Posting (AR0150) takes a batch of
// status 7 (field 5) to 3. The batch retrieval reads the status.
#include "framework/routines.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5},   {2, "DATEBTCH", kDate, 5},
    {3, "BATCHDESC", kText, 60},   {4, "BATCHTYPE", kInt16, 2},
    {5, "BATCHSTAT", kInt16, 2},   {11, "DATESESS", kDate, 5},
    {14, "SRCEAPPL", kText, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0141"};

// RecordInitEx's generate (mode 10) numbers the batch.
Status NewBatch(qm::framework::Instance& in) {
  if (InitModeOf(in) != 10) return 0;
  const std::int16_t open = 1;
  Status s = ledger::NumberNext(in, 1, 0);
  if (!qm::framework::IsError(s)) s = qm::framework::VwPut(in, 5, &open, sizeof open, false);
  return s;
}

const ModuleView kView({.roto_id = "AR0140", .table = "ARRBTA", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewBatch});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
