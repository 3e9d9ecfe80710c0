// GL0006: G/L journal headers (table GLJEH), composed under their batch
// (GL0008) with their lines (GL0010) under them. A new header takes its
// batch's number from the composed batch; inserting one raises the batch's
// last entry number (field 14) to the header's entry and counts it (15).
#include <cstdlib>
#include <string>

#include "framework/routines.h"
#include "modules/gl_layout.h"
#include "host/runtime/subview_calls.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;

constexpr ModuleField kFields[] = {
    {GL0006::BATCHID, "BATCHID", kText, 6},
    {GL0006::BTCHENTRY, "BTCHENTRY", kText, 5},
    {3, "SRCELEDGER", kText, 2},
    {4, "SRCETYPE", kText, 2},
    {5, "FSCSYR", kText, 4},
    {6, "FSCSPERD", kText, 2},
    {9, "JRNLDESC", kText, 60},
    {14, "DATEENTRY", kDate, 5},
    {15, "DRILSRCTY", kInt16, 2},
    {16, "DRILLDWNLK", kDecimal, 10, 0},
    {17, "DRILAPP", kText, 2},
    {28, "ENTEREDBY", kText, 8},
    {29, "DOCDATE", kDate, 5},
};
constexpr std::int32_t kKey0[] = {GL0006::BATCHID, GL0006::BTCHENTRY};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"GL0008", "GL0010"};

QmViewHandle Batch(const Instance& in) { return ComposedPair(in, 0); }

Status TakeBatch(Instance& in) {
  if (Batch(in).instance == 0) return 0;
  char id[6];
  const Status s = SvGet(Batch(in), GL0008::BATCHID, id, sizeof id);
  return IsError(s) ? s : qm::framework::VwPut(in, GL0006::BATCHID, id, sizeof id, false);
}

Status InsertCounted(Instance& in) {
  Status s = qm::framework::VwInsert(in);
  if (IsError(s) || Batch(in).instance == 0) return s;
  const QmViewHandle b = Batch(in);
  const std::int32_t entry = std::atoi(qm::framework::FieldText(in, GL0006::BTCHENTRY).c_str());
  std::int32_t last = 0, count = 0;
  s = SvGet(b, GL0008::LASTENTRY, &last, sizeof last);
  if (!IsError(s)) s = SvGet(b, GL0008::ENTRYCNT, &count, sizeof count);
  if (IsError(s)) return s;
  ++count;
  if (entry > last) last = entry;
  s = SvPut(b, GL0008::LASTENTRY, &last, sizeof last, 0);
  if (!IsError(s)) s = SvPut(b, GL0008::ENTRYCNT, &count, sizeof count, 0);
  if (!IsError(s)) s = SvUpdate(b);
  return s;
}

const ModuleView kView({.roto_id = "GL0006", .table = "GLJEH", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.insert = InsertCounted, .record_init = TakeBatch});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
