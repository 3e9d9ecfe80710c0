// AR0141: A/R refunds (headers, table ARRFH) of a refund batch, composed
// under their batch (AR0140) with their lines (AR0142) and optional fields
// (AR0143). A new refund (Init or generate, not a clear) takes the composed
// batch's number and the entry after the batch's highest (field 2).
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5},      {2, "CNTITEM", kDecimal, 5},
    {3, "TEXTDESC", kText, 60},       {5, "FISCYR", kText, 4},
    {6, "FISCPER", kText, 2},         {7, "IDCUST", kText, 12},
    {8, "IDREF", kText, 12},          {10, "AMTRFND", kDecimal, 10, 3},
    {11, "CODECURNTC", kText, 3},     {12, "RATETYPETC", kText, 2},
    {13, "RATEDATETC", kDate, 5},     {14, "RATEEXCHTC", kDecimal, 8, 7},
    {15, "RATEOPTC", kInt16, 2},      {16, "SWRATETC", kInt16, 2},
    {17, "DATERFND", kDate, 5},       {18, "DATEBUS", kDate, 5},
    {22, "SRCEAPPL", kText, 2},       {32, "SWMULTICUR", kInt16, 2},
    {36, "IDBANK", kText, 8},         {39, "IDCHECK", kDecimal, 5},
    {41, "CODECURNBC", kText, 3},     {42, "RATETYPEBC", kText, 2},
    {43, "RATEDATEBC", kDate, 5},     {44, "RATEEXCHBC", kDecimal, 8, 7},
    {45, "RATEOPBC", kInt16, 2},      {46, "SWRATEBC", kInt16, 2},
    {49, "AMTRFNDHC", kDecimal, 10, 3}, {61, "PROCESSCMD", kInt16, 2},
    {70, "BKSERIAL", kInt32, 4},      {71, "DOCNBR", kText, 22},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0140", "AR0142", "AR0143"};

Status NewRefund(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1}, 2, 1);
}

const ModuleView kView({.roto_id = "AR0141", .table = "ARRFH", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewRefund});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
