// AP0030: A/P payment batches. Declared as a partner of the A/P application
// view and read by the batch retrieval (type "PY" and batch number) for the
// batch status (field 8).
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "PAYMTYPE", kText, 2},     {2, "CNTBTCH", kDecimal, 5},
    {3, "DATEBTCH", kDate, 5},     {4, "BATCHDESC", kText, 60},
    {8, "BATCHSTAT", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AP0031"};

const ModuleView kView({.roto_id = "AP0030", .table = "APBTA", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
