// TX0001: Tax Services tax classes. The cash book only asks whether a class
// exists: it reads by authority, class type (1 sales, 2 purchases), class
// axis (1 or 2) and class number (1 to 10).
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {
    {1, "AUTHORITY", kText, 12}, {2, "CLASSTYPE", kInt16, 2}, {3, "CLASSAXIS", kInt16, 2},
    {4, "CLASS", kInt16, 2},     {5, "DESC", kText, 60},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"TX0001", "TXCLASS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
