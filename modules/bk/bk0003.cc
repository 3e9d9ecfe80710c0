// BK0003: Bank Services transaction types (table BKTT). The Bank Services
// clearing opens it with the other Bank Services views and reads nothing.
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0003;

constexpr ModuleField kFields[] = {{f::TTYPE, "TTYPE", kText, 6}, {f::DESC, "DESC", kText, 60}};
constexpr std::int32_t kKey0[] = {f::TTYPE};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
