// GL0021: G/L account segment values (table GLASV), keyed by the segment
// number (six zero-filled digits, "000001" the account segment) and the
// value; the description names the value. The cash-flow projection reads it
// for the description of a segment-value group.
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDSEG", kText, 6},
    {2, "SEGVAL", kText, 15},
    {3, "SEGVALDESC", kText, 60},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"GL0021", "GLASV", kFields, kKeys});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
