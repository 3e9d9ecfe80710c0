// AR0049: posting of A/R receipt batches (table ARPOSTB, which keeps no
// rows). Process posts the batches of type field 1 from number field 3 to
// field 4 that are ready to post (status 7) in AR0041: they take status 3.
// Field 2 is taken as it is.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},   {2, "SWPOST", kInt16, 2},
    {3, "BATCHFROM", kDecimal, 5}, {4, "BATCHTO", kDecimal, 5},
};
constexpr std::int32_t kKey0[] = {1, 3};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0041", "AR0042", "BK0840"};

// Each receipt's Bank Services line: inserted, then updated to status 3.
constexpr ledger::BankLines kLines{
    .documents_slot = 1, .lines_slot = 2, .type_field = "CODEPYMTYP", .type = "CA",
    .number_field = "CNTITEM", .batch_bank = "IDBANK", .batch_currency = "CODECURN",
    .reference = "IDRMIT", .payor = "IDCUST", .document = "IDRMIT", .date = "DATERMIT",
    .amount = "AMTRMIT", .payor_text = "TEXTPAYOR", .rate_type = "RATETYPETC",
    .application = "AR", .transaction_type = 2};

Status Post(qm::framework::Instance& in) {
  return ledger::PostReadyBatches(in, 0, 3, 4, 1, "CA", 2, 8, &kLines);
}

const ModuleView kView({.roto_id = "AR0049", .table = "ARPOSTB", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
