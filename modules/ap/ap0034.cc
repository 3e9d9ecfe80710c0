// AP0034: adjustment and job-cost lines of an A/P payment's applied line
// (table APTCU), composed under the applied line (AP0033). A new line (Init
// or generate, not a clear) takes the applied line's type, batch, entry and
// line and the number after the line's highest (field 5).
#include "framework/routines.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

using qm::framework::Instance;

constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},       {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTRMIT", kDecimal, 5},      {4, "CNTLINE", kDecimal, 5},
    {5, "CNTSEQ", kDecimal, 3},       {6, "LINETYPE", kInt16, 2},
    {7, "AMTDIST", kDecimal, 10, 3},  {9, "IDACCT", kText, 45},
    {10, "CONTRACT", kText, 16},      {11, "PROJECT", kText, 16},
    {12, "CATEGORY", kText, 16},      {13, "RESOURCE", kText, 24},
    {14, "TRANSNBR", kInt32, 4},      {15, "COSTCLASS", kInt16, 2},
    {16, "BILLTYPE", kInt16, 2},      {17, "AMTDISC", kDecimal, 10, 3},
    {18, "AMTPAYM", kDecimal, 10, 3}, {19, "ITEMNO", kText, 16},
    {20, "UNITMEAS", kText, 10},      {35, "DOCLINE", kDecimal, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AP0033"};

Status NewLine(Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1, 2, 3, 4}, 5, 4);
}

const ModuleView kView({.roto_id = "AP0034", .table = "APTCU", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
