// AP0031: A/P payments (headers, table APTCR) of a payment batch, composed
// under their batch (AP0030) with their applied lines (AP0033) and optional
// fields (AP0406). A new payment (Init or generate, not a clear) takes the
// composed batch's type and number and the entry after the batch's highest
// (field 3). Its amount (field 9) is the sum its lines add when they are
// inserted; inserting the payment adds 1 and the amount to the batch's
// count and total, and an update that changes the amount moves the total by
// the difference (field 200 keeps the amount the batch counted).
#include "framework/routines.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

using qm::framework::Instance;

constexpr ModuleField kFields[] = {
    {1, "BTCHTYPE", kText, 2},        {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTENTR", kDecimal, 5},      {4, "IDRMIT", kText, 12},
    {5, "IDVEND", kText, 12},         {6, "DATERMIT", kDate, 5},
    {7, "TEXTRMIT", kText, 60},       {8, "TXTRMITREF", kText, 60},
    {9, "AMTRMIT", kDecimal, 10, 3}, {11, "RATEEXCHTC", kDecimal, 8, 7},
    {12, "SWRATETC", kInt16, 2},      {14, "AMTPPAY", kDecimal, 10, 3},
    {18, "RATETYPEBC", kText, 2},     {19, "RATEEXCHBC", kDecimal, 8, 7},
    {20, "SWRATEBC", kInt16, 2},      {21, "RMITTYPE", kInt16, 2},
    {22, "DOCTYPE", kInt16, 2},       {24, "FISCYR", kText, 4},
    {25, "FISCPER", kText, 2},        {26, "RATEDATETC", kDate, 5},
    {27, "RATETYPETC", kText, 2},     {29, "RATEDATEBC", kDate, 5},
    {32, "AMTRMITHC", kDecimal, 10, 3}, {33, "IDINVCMTCH", kText, 22},
    {35, "SWPRINTED", kInt16, 2},     {37, "TEXTNOTE", kText, 60},
    {42, "SWCHKCLRD", kInt16, 2},     {51, "CODESESS", kText, 3},
    {52, "RATEOPBC", kInt16, 2},      {53, "RATEOPTC", kInt16, 2},
    {56, "DATEPPAY", kDate, 5},       {57, "SWJOB", kInt16, 2},
    {61, "IDPPAYDOC", kText, 22},     {67, "OPERATION", kInt16, 2},
    {74, "SRCEAPPL", kText, 2},       {75, "DRILSRCTY", kInt16, 2},
    {76, "DRILDWNLK", kDecimal, 10, 0}, {80, "DOCNBR", kText, 22},
    {81, "ENTRYSTAT", kInt16, 2},     {130, "AMTPPAYHC", kDecimal, 10, 3},
    {152, "ENTEREDBY", kText, 8},     {200, "AMTCOUNTD", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AP0030", "AP0032", "AP0033", "AP0406"};

constexpr ledger::CountedDocument kCounted{.batch_slot = 0, .amount = 9, .counted = 200,
                                           .batch_count = 5, .batch_total = 6};

Status NewPayment(Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, kCounted.batch_slot, {1, 2}, 3, 2);
}
Status Insert(Instance& in) { return ledger::InsertCounted(in, kCounted); }
Status Update(Instance& in) { return ledger::UpdateCounted(in, kCounted); }

const ModuleView kView({.roto_id = "AP0031", .table = "APTCR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.insert = Insert, .update = Update, .record_init = NewPayment});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
