// GL0022: G/L account segments (table GLASD), keyed by the segment number
// (six zero-filled digits, "000001" the account segment) and, in key 1, by
// the segment's name. The cash-flow report screen chooses the segment of a
// segment projection by its name and follows it with its number.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDSEG", kText, 6},
    {2, "SEGLENGTH", kInt16, 2},
    {3, "SWCLOSESEG", kBool, 2},
    {4, "SEGNAME", kText, 60},
};
constexpr std::int32_t kKey0[] = {1};
constexpr std::int32_t kKey1[] = {4};
constexpr ModuleKey kKeys[] = {kKey0, kKey1};

const ModuleView kView({"GL0022", "GLASD", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
