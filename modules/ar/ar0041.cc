// AR0041: A/R receipt batches. Declared as a partner of the receipt
// allocation view and read by the batch retrieval (type "CA" and batch
// number) for the batch status (field 8).
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPYMTYP", kText, 2},   {2, "CNTBTCH", kDecimal, 5},
    {3, "DATEBTCH", kDate, 5},     {4, "BATCHDESC", kText, 60},
    {8, "BATCHSTAT", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0042"};

const ModuleView kView({.roto_id = "AR0041", .table = "ARBTA", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
