// AR0044: applied-document lines of an A/R receipt entry. Declared only: a
// partner slot of the receipt allocation view.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CODEPAYM", kText, 2},     {2, "CNTBTCH", kDecimal, 5},
    {3, "CNTITEM", kDecimal, 5},   {4, "CNTLINE", kDecimal, 3},
    {5, "IDCUST", kText, 12},      {6, "IDINVC", kText, 22},
    {7, "CNTPAYM", kInt16, 2},     {8, "AMTPAYM", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0042", "AR0045", "AR0061"};

const ModuleView kView({.roto_id = "AR0044", .table = "ARTCP", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
