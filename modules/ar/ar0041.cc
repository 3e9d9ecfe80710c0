// AR0041: A/R receipt batches (table ARBTA, key type and number). Init gives
// a new batch of type "CA": the number after the highest, stored at once as
// an open batch (status 1), so that the caller's later Read and Update find
// it. Each receipt inserted under it (AR0042) adds 1 to the entry count
// (field 5) and its amount to the total (field 6). Posting (AR0049) takes a
// batch of status 7 to 3. The batch retrieval reads the status (field 8).
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPYMTYP", kText, 2},      {2, "CNTBTCH", kDecimal, 5},
    {3, "DATEBTCH", kDate, 5},        {4, "BATCHDESC", kText, 60},
    {5, "CNTENTR", kInt32, 4},        {6, "AMTENTR", kDecimal, 10, 3},
    {8, "BATCHSTAT", kInt16, 2},      {9, "IDBANK", kText, 8},
    {11, "CODECURN", kText, 3},       {12, "RATEDATE", kDate, 5},
    {14, "RATETYPE", kText, 2},       {15, "RATEEXCHHC", kDecimal, 8, 7},
    {26, "RATEOP", kInt16, 2},        {27, "SWRATEOVRD", kInt16, 2},
    {28, "SRCEAPPL", kText, 2},       {29, "DEPOSITNBR", kDecimal, 5},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0042"};

Status NewBatch(qm::framework::Instance& in) {
  return ledger::NewBatchOnInit(in, 1, "CA", 2, 8, 1);
}

const ModuleView kView({.roto_id = "AR0041", .table = "ARBTA", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewBatch});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
