// AR0044: applied lines of an A/R receipt (table ARTCP), composed under the
// receipt (AR0042) with their adjustment and job-cost lines (AR0045). A new
// line (Init or generate, not a clear) takes the receipt's type, batch and
// entry and the line after the receipt's highest (field 4).
//
// Process with SWSPLIT (field 39) 1 splits the line over the job lines of
// its document that still have an amount due (AR0200) into job-cost lines
// (type 51) of the composed AR0045, the amounts split into fields 30 and 31
// (modules/job_split.h); any other value splits nothing.
#include "modules/job_split.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPAYM", kText, 2},        {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTITEM", kDecimal, 5},      {4, "CNTLINE", kDecimal, 5},
    {5, "IDCUST", kText, 12},         {6, "IDINVC", kText, 22},
    {7, "CNTPAYM", kDecimal, 3},      {10, "AMTPAYM", kDecimal, 10, 3},
    {11, "AMTDISC", kDecimal, 10, 3}, {13, "CNTJOBLINE", kDecimal, 3},
    {15, "ADJDESC", kText, 60},       {16, "ADJREF", kText, 22},
    {18, "IDPPAYDOC", kText, 22},     {19, "DOCTYPE", kInt16, 2},
    {28, "TRANSTYPE", kInt16, 2},     {30, "AMTPAYMJC", kDecimal, 10, 3},
    {31, "AMTDISCJC", kDecimal, 10, 3}, {39, "SWSPLIT", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0042", "AR0045", "AR0061", "AR0200"};

Status NewLine(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1, 2, 3}, 4, 3);
}

// The job lines' fields (AR0200) and the adjustment lines' (AR0045).
constexpr ledger::JobSplit kSplit{
    .vendor = 5, .document = 6, .amount = 10, .discount = 11, .switch_field = 39,
    .job_amount = 30, .job_discount = 31, .lines_slot = 1, .job_lines_slot = 3,
    .job_vendor = "IDCUST", .job_document = "IDINVC", .job_due = "AMTDUETC",
    .job = {.line = 3, .contract = 4, .project = 5, .category = 6, .resource = 7, .cost_class = 9,
            .due = 13},
    .out = {.line_type = 6, .contract = 10, .project = 11, .category = 12, .resource = 13,
            .cost_class = 15, .discount = 16, .amount = 17, .doc_line = 32}};

Status Split(qm::framework::Instance& in) { return ledger::SplitOverJobLines(in, kSplit); }

const ModuleView kView({.roto_id = "AR0044", .table = "ARTCP", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewLine, .process = Split});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
