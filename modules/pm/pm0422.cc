// PM0422: lines of a Project and Job Costing cost document (table PMCED),
// composed under the document (PM0420) with their optional fields (PM0423).
// A new line (Init or generate, not a clear) takes the document's unique
// number (field 1) and the line after the document's highest (field 2). The
// quantity (field 13) has five places, the bill amount (field 38) six.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CEUNIQ", kInt32, 4},         {2, "LINENUM", kInt32, 4},     {5, "FMTCONTNO", kText, 16},
    {6, "CONTRACT", kText, 16},       {7, "PROJECT", kText, 16},     {8, "CATEGORY", kText, 16},
    {9, "RESOURCE", kText, 24},       {12, "DESC", kText, 60},
    {13, "QUANTITY", kDecimal, 10, 5}, {19, "EXTCOSTHM", kDecimal, 10, 3},
    {32, "COMMENTS", kText, 250},     {33, "TRACCTID", kText, 45},   {36, "WPACCTID", kText, 45},
    {37, "BILLTYPE", kInt16, 2},      {38, "BILLAMTHM", kDecimal, 10, 6},
    {41, "CURRENCY", kText, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"PM0420", "PM0423"};

Status NewLine(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NewDocument(in, 0, {1}, 2, 1);
}

const ModuleView kView({.roto_id = "PM0422", .table = "PMCED", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
