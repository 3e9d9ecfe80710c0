// AR0150: posting of A/R refund batches (table ARPOSTR, which keeps no
// rows). Process posts the batches from number field 2 to field 3 that are
// ready to post (status 7) in AR0140: they take status 3. Field 1 is taken
// as it is.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "SWPOST", kInt16, 2}, {2, "BATCHFROM", kDecimal, 5}, {3, "BATCHTO", kDecimal, 5},
};
constexpr std::int32_t kKey0[] = {2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AR0140", "AR0141", "BK0840"};

// Each refund's Bank Services line: inserted in status 3.
constexpr ledger::BankLines kLines{
    .documents_slot = 1, .lines_slot = 2, .number_field = "CNTITEM", .document_bank = "IDBANK",
    .document_currency = "CODECURNTC", .reference = "DOCNBR", .payor = "IDCUST",
    .document = "DOCNBR", .date = "DATERFND", .amount = "AMTRFND", .payor_text = "TEXTDESC",
    .rate_type = "RATETYPETC", .application = "AR", .transaction_type = 1,
    .posted_at_insert = true};

Status Post(qm::framework::Instance& in) {
  return ledger::PostReadyBatches(in, 0, 2, 3, 0, "", 1, 5, &kLines);
}

const ModuleView kView({.roto_id = "AR0150", .table = "ARPOSTR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
