// GL0008: G/L batches (table GLBCTL). The transfer to G/L finds an open QM
// batch to append to (browsed backwards by batch number), or asks for a new
// one: Init gives the next batch number and stores the new open batch at
// once (active, status "1" open), so that the caller's later Update writes
// its description, ledger and type. Journal headers (GL0006) composed under
// a batch keep its last entry number (field 14) and entry count (15).
#include <cstdio>
#include <vector>

#include "framework/operations.h"
#include "framework/routines.h"
#include "modules/gl_layout.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr ModuleField kFields[] = {
    {GL0008::BATCHID, "BATCHID", kText, 6},      {GL0008::ACTIVESW, "ACTIVESW", kInt16, 2},
    {GL0008::BTCHDESC, "BTCHDESC", kText, 60},   {GL0008::SRCELEDGR, "SRCELEDGR", kText, 2},
    {GL0008::BATCHTYPE, "BATCHTYPE", kText, 1},  {GL0008::BATCHSTAT, "BATCHSTAT", kText, 1},
    {GL0008::SWPRINTED, "SWPRINTED", kInt32, 4}, {GL0008::LASTENTRY, "LASTENTRY", kInt32, 4},
    {GL0008::ENTRYCNT, "ENTRYCNT", kInt32, 4},   {GL0008::SWREADY, "SWREADY", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {GL0008::BATCHID};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"GL0006"};

// Init: the batch after the highest, stored at once as an open batch.
Status NewBatch(qm::framework::Instance& in) {
  if (OperationOf(in) != QM_OP_INIT) return 0;
  std::vector<std::uint8_t> last(RecordImageOf(in).size());
  int next = 1;
  if (CursorOf(in)->Last(0, 0, last.data()) == 0) {
    const std::string id(reinterpret_cast<const char*>(last.data()), 6);
    next = std::atoi(id.c_str()) + 1;
  }
  char id[8];
  std::snprintf(id, sizeof id, "%06d", next);
  const std::int16_t active = 1;
  Status s = qm::framework::VwPut(in, GL0008::BATCHID, id, 6, false);
  if (s == 0) s = qm::framework::VwPut(in, GL0008::ACTIVESW, &active, sizeof active, false);
  if (s == 0) s = qm::framework::VwPut(in, GL0008::BATCHSTAT, "1", 1, false);
  if (s == 0) s = qm::framework::VwInsert(in);
  return s;
}

const ModuleView kView({.roto_id = "GL0008", .table = "GLBCTL", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewBatch});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
