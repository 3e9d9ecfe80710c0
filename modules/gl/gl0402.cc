// GL0402: optional fields of a G/L journal line (table GLJEDO), composed
// under the line (GL0010): a new row takes the line's key.
#include "framework/routines.h"
#include "modules/gl_layout.h"
#include "host/runtime/subview_calls.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;

// Fields 1 to 3 repeat the types and sizes of GL0010's key, because TakeLine copies them across as
// raw bytes.
constexpr ModuleField kFields[] = {
    {1, "BATCHNBR", kText, 6}, {2, "JOURNALID", kText, 5}, {3, "TRANSNBR", kInt32, 4},
    {4, "OPTFIELD", kText, 12}, {5, "VALUE", kText, 60},
};
// The line's three key fields come first and OPTFIELD last, so a line's rows sort together, one
// per optional field.
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};
// The position matters: TakeLine asks for partner 0.
constexpr const char* kPartners[] = {"GL0010"};

Status TakeLine(Instance& in) {
  const QmViewHandle l = ComposedPair(in, 0);
  // Without a composed line the key stays as it is and initialisation still succeeds.
  if (l.instance == 0) return 0;
  // 6 bytes of batch, 5 of entry and 4 of binary line number, at offsets 0, 6 and 11.
  char key[15];
  Status s = SvGet(l, GL0010::BATCHNBR, key, 6);
  if (!IsError(s)) s = SvGet(l, GL0010::JOURNALID, key + 6, 5);
  if (!IsError(s)) s = SvGet(l, GL0010::TRANSNBR, key + 11, 4);
  // All three reads come before the first put, so a failed read leaves no partly copied key.
  if (IsError(s)) return s;
  qm::framework::VwPut(in, 1, key, 6, false);
  qm::framework::VwPut(in, 2, key + 6, 5, false);
  return qm::framework::VwPut(in, 3, key + 11, 4, false);
}

const ModuleView kView({.roto_id = "GL0402", .table = "GLJEDO", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = TakeLine});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
