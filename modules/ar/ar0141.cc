// AR0141: A/R refund entries of a refund batch. Declared only: the views of
// this system open it but read nothing from it yet.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "CNTBTCH", kDecimal, 5},   {2, "CNTITEM", kDecimal, 5},
    {3, "IDCUST", kText, 12},      {4, "DATERFND", kDate, 5},
    {5, "AMTRFND", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr const char* kPartners[] = {"AR0140", "AR0142", "AR0143"};

const ModuleView kView({.roto_id = "AR0141", .table = "ARRFH", .fields = kFields,
                        .keys = kKeys, .partners = kPartners});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
