// AR0045: adjustment and job-cost lines of an A/R receipt's applied line
// (table ARTCU), composed under the applied line (AR0044). A new line (Init
// or generate, not a clear) takes the applied line's type, batch, entry and
// line and the number after the line's highest (field 5).
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPAYM", kText, 2},        {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTITEM", kDecimal, 5},      {4, "CNTLINE", kDecimal, 5},
    {5, "CNTSEQ", kDecimal, 3},       {6, "LINETYPE", kInt16, 2},
    {7, "AMTDIST", kDecimal, 10, 3},  {9, "IDACCT", kText, 45},
    {10, "CONTRACT", kText, 16},      {11, "PROJECT", kText, 16},
    {12, "CATEGORY", kText, 16},      {13, "RESOURCE", kText, 24},
    {14, "TRANSNBR", kInt32, 4},      {15, "COSTCLASS", kInt16, 2},
    {16, "AMTDISC", kDecimal, 10, 3}, {17, "AMTPAYM", kDecimal, 10, 3},
    {18, "ITEMNO", kText, 16},        {19, "UNITMEAS", kText, 10},
    {32, "DOCLINE", kDecimal, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0044"};

Status NewLine(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1, 2, 3, 4}, 5, 4);
}

const ModuleView kView({.roto_id = "AR0045", .table = "ARTCU", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
