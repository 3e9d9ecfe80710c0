// PM0054: Project and Job Costing charges (headers, table PMCHRGH), composed
// with their lines (PM0055) and header optional fields (PM0524). A new
// charge (Init or generate, not a clear) takes the unique number after the
// highest (field 1) and the document number "CH" and that number
// zero-filled to six digits (field 2). Fields 11 to 13 and 1001 are taken
// as they are put; POSTSTAT (field 30) is 0 until Project and Job Costing
// posts the charge (PM0900) and 1 after.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CHRGUNIQ", kInt32, 4},     {2, "DOCNUM", kText, 16},     {3, "TRANSDATE", kDate, 5},
    {4, "FISCYEAR", kText, 4},      {5, "FISCPER", kInt16, 2},    {6, "REFERENCE", kText, 12},
    {7, "DESC", kText, 60},         {11, "SETTING11", kInt16, 2}, {12, "SETTING12", kInt16, 2},
    {13, "SETTING13", kInt16, 2},   {30, "POSTSTAT", kInt16, 2},  {1001, "PROCESSCMD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr std::int32_t kKey1[] = {2};
constexpr ModuleKey kKeys[] = {kKey0, kKey1};
constexpr const char* kPartners[] = {"PM0055", "PM0524"};

Status NewCharge(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NumberDocument(in, 1, 2, "CH");
}

const ModuleView kView({.roto_id = "PM0054", .table = "PMCHRGH", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewCharge});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
