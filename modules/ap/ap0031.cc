// AP0031: A/P payment entries (headers) of a payment batch. Declared only:
// the views of this system open it but read nothing from it yet.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "BTCHTYPE", kText, 2},     {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTENTR", kDecimal, 5},   {4, "IDVEND", kText, 12},
    {5, "DATERMIT", kDate, 5},     {6, "AMTRMIT", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AP0030", "AP0032", "AP0033", "AP0406"};

const ModuleView kView({.roto_id = "AP0031", .table = "APTCR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
