// AP0033: applied lines of an A/P payment (table APTCP), composed under the
// payment (AP0031) with their adjustment and job-cost lines (AP0034). A new
// line (Init or generate, not a clear) takes the payment's type, batch and
// entry and the line after the payment's highest (field 4). Inserting a line
// adds its amount (field 10) to the payment's amount (field 9 of the
// composed payment, which is not yet inserted when its lines are written).
//
// Process with SWSPLIT (field 39) 1 splits the line over the job lines of
// its document that still have an amount due (AP0200): one job-cost line
// (type 51) per job line into the composed adjustment lines (AP0034), the
// line's amount and discount shared in proportion to what each job line is
// due (the last takes what the others leave), and the amounts split into
// fields 30 and 31. Any other value of field 39 splits nothing.
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "modules/ap_layout.h"
#include "modules/job_split.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;

constexpr std::int32_t kAmount = 10;
constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},       {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTRMIT", kDecimal, 5},      {4, "CNTLINE", kDecimal, 5},
    {5, "IDVEND", kText, 12},         {6, "IDINVC", kText, 22},
    {7, "CNTPAYM", kDecimal, 3},      {8, "LINETYPE", kInt16, 2},
    {kAmount, "AMTPAYM", kDecimal, 10, 3}, {11, "AMTDISC", kDecimal, 10, 3},
    {12, "CNTJOBLINE", kDecimal, 3},  {15, "ADJDESC", kText, 60},
    {16, "ADJREF", kText, 22},        {18, "IDPPAYDOC", kText, 22},
    {19, "DOCTYPE", kInt16, 2},       {20, "DATEDOC", kDate, 5},
    {30, "AMTPAYMJC", kDecimal, 10, 3}, {31, "AMTDISCJC", kDecimal, 10, 3},
    {39, "SWSPLIT", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AP0031", "AP0034", "AP0048", "AP0200"};
constexpr int kPaymentSlot = 0, kLinesSlot = 1, kJobLinesSlot = 3;

Status NewLine(Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, kPaymentSlot, {1, 2, 3}, 4, 3);
}

Status InsertIntoPayment(Instance& in) {
  Status s = qm::framework::VwInsert(in);
  const QmViewHandle payment = ComposedPair(in, kPaymentSlot);
  if (IsError(s) || payment.instance == 0) return s;
  std::uint8_t packed[10] = {};
  s = SvGet(payment, AP0031::AMTRMIT, packed, sizeof packed);
  if (IsError(s)) return s;
  core::Decimal sum;
  core::PackedRead(packed, sizeof packed, 3, &sum);
  sum.Add(ledger::DecimalOf(in, kAmount), &sum);
  core::PackedWrite(sum, sizeof packed, 3, packed);
  return SvPut(payment, AP0031::AMTRMIT, packed, sizeof packed, 0);
}

// The job lines' fields (AP0200) and the adjustment lines' (AP0034).
constexpr ledger::JobSplit kSplit{
    .vendor = 5, .document = 6, .amount = kAmount, .discount = 11, .switch_field = 39,
    .job_amount = 30, .job_discount = 31, .lines_slot = kLinesSlot, .job_lines_slot = kJobLinesSlot,
    .job_vendor = "IDVEND", .job_document = "IDINVC", .job_due = "AMTDUETC",
    .job = {.line = 3, .contract = 4, .project = 5, .category = 6, .resource = 7, .cost_class = 9,
            .due = 16},
    .out = {.line_type = 6, .contract = 10, .project = 11, .category = 12, .resource = 13,
            .cost_class = 15, .discount = 17, .amount = 18, .doc_line = 35}};

Status Split(Instance& in) { return ledger::SplitOverJobLines(in, kSplit); }

const ModuleView kView({.roto_id = "AP0033", .table = "APTCP", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.insert = InsertIntoPayment, .record_init = NewLine, .process = Split});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
