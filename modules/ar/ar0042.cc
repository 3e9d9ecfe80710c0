// AR0042: A/R receipts (headers, table ARTCR) of a receipt batch, composed
// under their batch (AR0041) with their applied lines (AR0044) and optional
// fields (AR0406). A new receipt (Init or generate, not a clear) takes the
// composed batch's type and number and the entry after the batch's highest
// (field 3). Inserting the receipt adds 1 and its amount (field 9) to the
// batch's count and total; an update that changes the amount moves the total
// by the difference (field 200 keeps the amount the batch counted).
#include "framework/routines.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

using qm::framework::Instance;

constexpr ModuleField kFields[] = {
    {1, "CODEPYMTYP", kText, 2},      {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTITEM", kDecimal, 5},      {4, "IDRMIT", kText, 24},
    {5, "IDCUST", kText, 12},         {6, "DATERMIT", kDate, 5},
    {7, "TEXTRMIT", kText, 60},       {8, "TXTRMITREF", kText, 60},
    {9, "AMTRMIT", kDecimal, 10, 3},  {10, "AMTRMITBC", kDecimal, 10, 3},
    {11, "RATEEXCHTC", kDecimal, 8, 7}, {12, "SWRATETC", kInt16, 2},
    {18, "RATETYPEBC", kText, 2},     {19, "RATEEXCHBC", kDecimal, 8, 7},
    {21, "RMITTYPE", kInt16, 2},      {22, "DOCTYPE", kInt16, 2},
    {25, "IDINVCMTCH", kText, 22},    {31, "FISCYR", kText, 4},
    {32, "FISCPER", kText, 2},        {33, "TEXTPAYOR", kText, 60},
    {34, "RATEDATETC", kDate, 5},     {35, "RATETYPETC", kText, 2},
    {37, "RATEDATEBC", kDate, 5},     {39, "AMTADJENT", kDecimal, 10, 3},
    {41, "AMTRMITHC", kDecimal, 10, 3}, {42, "IDMATCH", kText, 22},
    {44, "RATEOPBC", kInt16, 2},      {45, "RATEOPTC", kInt16, 2},
    {51, "SWJOB", kInt16, 2},         {56, "PROCESSCMD", kInt16, 2},
    {57, "SRCEAPPL", kText, 2},       {65, "DRILLAPP", kText, 2},
    {66, "DRILSRCTY", kInt16, 2},     {67, "DRILDWNLK", kDecimal, 10, 0},
    {72, "ENTRYSTAT", kInt16, 2},
    {114, "AMTADJHC", kDecimal, 10, 3}, {128, "ENTEREDBY", kText, 8},
    {200, "AMTCOUNTD", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0041", "AR0043", "AR0044", "AR0406", "AR0170"};

constexpr ledger::CountedDocument kCounted{.batch_slot = 0, .amount = 9, .counted = 200,
                                           .batch_count = 5, .batch_total = 6};

Status NewReceipt(Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, kCounted.batch_slot, {1, 2}, 3, 2);
}
Status Insert(Instance& in) { return ledger::InsertCounted(in, kCounted); }
Status Update(Instance& in) { return ledger::UpdateCounted(in, kCounted); }

const ModuleView kView({.roto_id = "AR0042", .table = "ARTCR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.insert = Insert, .update = Update, .record_init = NewReceipt});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
