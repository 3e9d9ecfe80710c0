// AR0044: applied lines of an A/R receipt (table ARTCP), composed under the
// receipt (AR0042) with their adjustment and job-cost lines (AR0045). A new
// line (Init or generate, not a clear) takes the receipt's type, batch and
// entry and the line after the receipt's highest (field 4).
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

constexpr const char* kPartners[] = {"AR0042", "AR0045", "AR0061"};

Status NewLine(qm::framework::Instance& in) {
  return in.init_mode == 8 ? 0 : ledger::NewDocument(in, 0, {1, 2, 3}, 4, 3);
}

const ModuleView kView({.roto_id = "AR0044", .table = "ARTCP", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.record_init = NewLine});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
