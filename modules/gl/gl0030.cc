// GL0030: posting of G/L batches (table GLPOSTB, which keeps no rows).
// Process posts the batches from field 3 to field 4: a batch whose journal
// lines (GL0010) add up to zero gets status "3" (posted); the first batch
// whose lines do not balance stops the run with field 5 = 1 and stays open.
// Fields 1 and 2 are taken as they are.
#include <string>

#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "modules/gl_layout.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;
namespace sa = qm::framework::standalone;

constexpr std::int32_t kFrom = 3, kTo = 4, kUnbalanced = 5;
constexpr ModuleField kFields[] = {
    {1, "SWPOST1", kInt16, 2},  {2, "SWPOST2", kInt16, 2},         {kFrom, "BATCHFROM", kText, 6},
    {kTo, "BATCHTO", kText, 6}, {kUnbalanced, "UNBALANCED", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {kFrom};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"GL0008", "GL0010"};
enum Slot : int { kBatches, kLines };

Status SetUnbalanced(Instance& in, std::int16_t v) {
  return qm::framework::VwPut(in, kUnbalanced, &v, sizeof v, false);
}

Status PostBatches(Instance& in) {
  SetUnbalanced(in, 0);
  Status s = sa::SubviewEnsureOpen(in, kBatches);
  if (!IsError(s)) s = sa::SubviewEnsureOpen(in, kLines);
  if (IsError(s)) return s;
  const QmViewHandle batches = sa::SubviewPair(in, kBatches);
  const QmViewHandle lines = sa::SubviewPair(in, kLines);
  const std::string from = qm::framework::FieldText(in, kFrom);
  const std::string to = qm::framework::FieldText(in, kTo);
  const std::string range = "BATCHID >= " + db::FilterQuote(from) + " AND BATCHID <= " +
                            db::FilterQuote(to);
  s = SvBrowse(batches, range.c_str(), 1);
  std::vector<std::string> ids;
  while (!IsError(s) && SvFetch(batches) == 0) {
    char id[6];
    SvGet(batches, GL0008::BATCHID, id, sizeof id);
    ids.emplace_back(id, sizeof id);
  }
  for (const std::string& id : ids) {
    core::Decimal sum;
    const std::string filter = "BATCHNBR = " + db::FilterQuote(id);
    s = SvBrowse(lines, filter.c_str(), 1);
    while (!IsError(s) && SvFetch(lines) == 0) {
      std::uint8_t packed[10];
      core::Decimal amount;
      SvGet(lines, GL0010::TRANSAMT, packed, sizeof packed);
      core::PackedRead(packed, 10, 3, &amount);
      sum.Add(amount, &sum);
    }
    if (!sum.IsZero()) return SetUnbalanced(in, 1);
    s = SvPut(batches, GL0008::BATCHID, id.data(), 6, 0);
    if (!IsError(s)) s = SvRead(batches);
    if (!IsError(s)) s = SvPut(batches, GL0008::BATCHSTAT, "3", 1, 0);
    if (!IsError(s)) s = SvUpdate(batches);
    if (IsError(s)) return s;
  }
  return 0;
}

const ModuleView kView({.roto_id = "GL0030", .table = "GLPOSTB", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = PostBatches});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
