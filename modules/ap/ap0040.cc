// AP0040: posting of A/P payment batches (table APPOSTB, which keeps no
// rows). Process posts the batches of type field 1 from number field 3 to
// field 4 that are ready to post (status 7) in AP0030: they take status 3.
// Field 2 is taken as it is.
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},   {2, "SWPOST", kInt16, 2},
    {3, "BATCHFROM", kDecimal, 5}, {4, "BATCHTO", kDecimal, 5},
};
constexpr std::int32_t kKey0[] = {1, 3};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"AP0030", "AP0031", "BK0840"};

// Each payment's Bank Services line: inserted, then updated to status 3.
constexpr ledger::BankLines kLines{
    .documents_slot = 1, .lines_slot = 2, .type_field = "BTCHTYPE", .type = "PY",
    .number_field = "CNTENTR", .batch_bank = "IDBANK", .batch_currency = "CODECURN",
    .reference = "IDRMIT", .payor = "IDVEND", .document = "DOCNBR", .date = "DATERMIT",
    .amount = "AMTRMIT", .payor_text = "TEXTRMIT", .rate_type = "RATETYPETC",
    .application = "AP"};

Status Post(qm::framework::Instance& in) {
  return ledger::PostReadyBatches(in, 0, 3, 4, 1, "PY", 2, 8, &kLines);
}

const ModuleView kView({.roto_id = "AP0040", .table = "APPOSTB", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
