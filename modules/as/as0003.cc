// AS0003: the users of the system (table ASUSERS). Bank security puts a user
// ID (8 characters, key 0) and reads the user's name (field 1, 60
// characters). The name keeps field 1, so the user ID has field 2.
#include "modules/module_view.h"

namespace host::modules::as {
namespace {

constexpr ModuleField kFields[] = {
    {1, "USERNAME", kText, 60},
    {2, "USERID", kText, 8},
};
constexpr std::int32_t kKey0[] = {2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"AS0003", "ASUSERS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::as

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::as::kView)
