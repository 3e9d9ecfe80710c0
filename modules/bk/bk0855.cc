// BK0855: Bank Services transaction reversals (table BKREVS): one row per
// reversed Bank Services transaction line, keyed by bank (101), serial (9)
// and line (10), so that a line is reversed once. A caller puts the bank,
// then for each line the entry number (2), document kind (102), reversal
// kind (3), date (5), reason (8), payee (22), serial and line, and Inserts:
// the row is entered (POSTED 0). Process with field 100 = 4 posts the bank's
// entered rows (POSTED 1); other commands do nothing. Delete discards an
// entered row; a posted row is Bank Services' record and stays.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;
namespace f = BK0855;

constexpr ModuleField kFields[] = {
    {f::ENTRYNO, "ENTRYNO", kInt32, 4},     {f::REVTYPE, "REVTYPE", kInt16, 2},
    {f::REVDATE, "REVDATE", kDate, 5},      {f::REASON, "REASON", kText, 60},
    {f::SERIAL, "SERIAL", kInt32, 4},       {f::LINE, "LINE", kInt32, 4},
    {f::POSTED, "POSTED", kInt16, 2},       {f::PAYEE, "PAYEE", kText, 12},
    {f::PROCESSCMD, "PROCESSCMD", kInt16, 2}, {f::BANK, "BANK", kText, 8},
    {f::DOCTYPE, "DOCTYPE", kInt16, 2},     {f::SWRANGE, "SWRANGE", kInt16, 2},
    {f::SWREFUND, "SWREFUND", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {f::BANK, f::SERIAL, f::LINE};
constexpr ModuleKey kKeys[] = {kKey0};
// Slot 0: a second instance of this view, through which Process walks the
// stored rows without moving the caller's record.
constexpr const char* kPartners[] = {f::kRotoId};
constexpr std::int16_t kPostCommand = 4, kPosted = 1;

Status PostEntered(Instance& in) {
  namespace sa = qm::framework::standalone;
  if (qm::framework::FieldInt16(in, f::PROCESSCMD) != kPostCommand) return 0;
  Status s = sa::SubviewEnsureOpen(in, 0);
  if (IsError(s)) return s;
  const QmViewHandle rows = sa::SubviewPair(in, 0);
  const std::string bank = qm::framework::FieldText(in, f::BANK);
  const std::string filter =
      "BANK = " + db::FilterQuote(bank) + " AND POSTED = 0";
  struct Key {
    std::int32_t serial, line;
  };
  std::vector<Key> entered;
  s = SvBrowse(rows, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(rows) == 0) {
    Key k{};
    SvGet(rows, f::SERIAL, &k.serial, sizeof k.serial);
    SvGet(rows, f::LINE, &k.line, sizeof k.line);
    entered.push_back(k);
  }
  if (IsError(s)) return s;
  std::string padded = bank;
  padded.resize(8, ' ');
  for (const Key& k : entered) {
    s = SvPut(rows, f::BANK, padded.data(), 8, 0);
    if (!IsError(s)) s = SvPut(rows, f::SERIAL, &k.serial, sizeof k.serial, 0);
    if (!IsError(s)) s = SvPut(rows, f::LINE, &k.line, sizeof k.line, 0);
    if (!IsError(s)) s = SvRead(rows);
    if (!IsError(s)) s = SvPut(rows, f::POSTED, &kPosted, sizeof kPosted, 0);
    if (!IsError(s)) s = SvUpdate(rows);
    if (IsError(s)) return s;
  }
  return 0;
}

Status DeleteEntered(Instance& in) {
  if (qm::framework::FieldInt16(in, f::POSTED) == kPosted) return 0;
  return qm::framework::VwDelete(in);
}

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.remove = DeleteEntered, .process = PostEntered});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
