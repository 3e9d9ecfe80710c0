// AP0033: applied-document lines of an A/P payment entry. Declared only: a
// partner slot of the A/P application view.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BATCHTYPE", kText, 2},    {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTRMIT", kDecimal, 5},   {4, "CNTLINE", kDecimal, 3},
    {5, "IDVEND", kText, 12},      {6, "IDINVC", kText, 22},
    {7, "CNTPAYM", kInt16, 2},     {8, "AMTPAYM", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AP0031", "AP0034", "AP0048"};

const ModuleView kView({.roto_id = "AP0033", .table = "APTCP", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
