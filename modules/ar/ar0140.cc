// AR0140: A/R refund batches. Read by the batch retrieval (batch number)
// for the batch status (field 5).
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5},   {2, "BATCHDESC", kText, 60},
    {3, "DATEBTCH", kDate, 5},     {5, "BATCHSTAT", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0141"};

const ModuleView kView({.roto_id = "AR0140", .table = "ARRBTA", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
