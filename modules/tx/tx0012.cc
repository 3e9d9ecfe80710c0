// TX0012: tax audit details (table TXAUDD), one per tax class of a tax
// audit header (TX0011, field 1 its key). The posting run composes it with
// TX0011.
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {
    {1, "AUDITKEY", kInt32, 4},     {2, "TAXCLASS", kInt16, 2},    {3, "DESC", kText, 60},
    {4, "BASE", kDecimal, 10, 3},   {5, "BASEHC", kDecimal, 10, 3}, {6, "RATE", kDecimal, 8, 5},
    {7, "TAX", kDecimal, 10, 3},    {8, "TAXHC", kDecimal, 10, 3},  {9, "BASESRCE", kDecimal, 10, 3},
    {10, "TAXRC", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"TX0011"};

const ModuleView kView({.roto_id = "TX0012", .table = "TXAUDD", .fields = kFields, .keys = kKeys,
                        .partners = kPartners});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
