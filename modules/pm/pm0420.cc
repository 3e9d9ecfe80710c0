// PM0420: Project and Job Costing cost documents (headers, table PMCEH),
// composed with their lines (PM0422) and header optional fields (PM0421). A
// new document (Init or generate, not a clear) takes the unique number after
// the highest (field 1) and the document number "CE" and that number
// zero-filled to six digits (field 2). Fields 19 to 21 and 1001 are taken as
// they are put; POSTSTAT (field 30) is 0 until Project and Job Costing posts
// the document (PM0900) and 1 after.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CEUNIQ", kInt32, 4},       {2, "DOCNUM", kText, 16},     {3, "TRANSDATE", kDate, 5},
    {4, "FISCYEAR", kText, 4},      {5, "FISCPER", kInt16, 2},    {6, "REFERENCE", kText, 12},
    {7, "DESC", kText, 60},         {19, "SETTING19", kInt16, 2}, {20, "SETTING20", kInt16, 2},
    {21, "SETTING21", kInt16, 2},   {30, "POSTSTAT", kInt16, 2},  {1001, "PROCESSCMD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr std::int32_t kKey1[] = {2};
constexpr ModuleKey kKeys[] = {kKey0, kKey1};
constexpr const char* kPartners[] = {"PM0422", "PM0421"};

Status NewCost(qm::framework::Instance& in) {
  return InitModeOf(in) == 8 ? 0 : ledger::NumberDocument(in, 1, 2, "CE");
}

const ModuleView kView({.roto_id = "PM0420", .table = "PMCEH", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewCost});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
