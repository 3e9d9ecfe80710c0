// PM0055: lines of a Project and Job Costing charge (table PMCHRGD),
// composed under the charge (PM0054) with their optional fields (PM0523). A
// new line (Init or generate, not a clear) takes the charge's unique number
// (field 1) and the line after the charge's highest (field 2). The bill
// amount (field 17) has six places; field 1001 is taken as it is put.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CHRGUNIQ", kInt32, 4},     {2, "LINENUM", kInt32, 4},    {4, "FMTCONTNO", kText, 16},
    {5, "CONTRACT", kText, 16},     {6, "PROJECT", kText, 16},    {7, "CATEGORY", kText, 16},
    {8, "RESOURCE", kText, 24},     {9, "CHARGECODE", kText, 16}, {15, "COMMENTS", kText, 250},
    {16, "BILLTYPE", kInt16, 2},    {17, "BILLAMT", kDecimal, 10, 6},
    {1001, "PROCESSCMD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"PM0054", "PM0523"};

Status NewLine(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1}, 2, 1);
}

const ModuleView kView({.roto_id = "PM0055", .table = "PMCHRGD", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
