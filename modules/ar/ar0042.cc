// AR0042: A/R receipt entries (headers) of a receipt batch. Declared only:
// the views of this system open it but read nothing from it yet.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPYMTYP", kText, 2},   {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTITEM", kDecimal, 5},   {4, "IDCUST", kText, 12},
    {5, "DATERMIT", kDate, 5},     {6, "AMTRMIT", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0041", "AR0043", "AR0044", "AR0406", "AR0170"};

const ModuleView kView({.roto_id = "AR0042", .table = "ARTCR", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
