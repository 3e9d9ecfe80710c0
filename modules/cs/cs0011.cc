// CS0011: optional-field headers (table CSOPTFH), one row per optional field
// the company sets up. The cash book's optional-field views read a code
// (key 0) for its description, or its description, type, length, decimals,
// allow-null and validate switches in one block (fields 2 to 7).
#include "modules/module_view.h"

namespace host::modules::cs {
namespace {

constexpr ModuleField kFields[] = {
    {1, "OPTFIELD", kText, 12},  {2, "FDESC", kText, 60},     {3, "TYPE", kInt16, 2},
    {4, "LENGTH", kInt16, 2},    {5, "DECIMALS", kInt16, 2},  {6, "ALLOWNULL", kBool, 2},
    {7, "VALIDATE", kBool, 2},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"CS0011", "CSOPTFH", kFields, kKeys});

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
