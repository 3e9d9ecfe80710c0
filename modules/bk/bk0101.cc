// BK0101: the Bank Services reconciliation posting (table BKPOST, no rows
// kept). Process with command 1 posts the reconciliation of the banks from
// BANKFROM to BANKTO: every cleared header (BK0845 status 5 or 6) not yet
// posted gets RECPOSTED 1, and each bank's reconciliation in progress ends
// (BK0001 fields 33 and 34 emptied). One host transaction: a failure
// leaves every row as it was. Other commands do nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

using qm::framework::Chain;
using qm::framework::Instance;
using qm::framework::IsError;
using qm::framework::ViewRecord;
namespace f = BK0101;
namespace hd = BK0845;
namespace bank = BK0001;

constexpr ModuleField kFields[] = {{f::PROCESSCMD, "PROCESSCMD", kInt16, 2},
                                   {f::BANKFROM, "BANKFROM", kText, 8},
                                   {f::BANKTO, "BANKTO", kText, 8}};
constexpr std::int32_t kKey0[] = {f::PROCESSCMD};
constexpr ModuleKey kKeys[] = {kKey0};
// Slot 0 the headers, slot 1 the banks.
constexpr const char* kPartners[] = {hd::kRotoId, bank::kRotoId};
// The bank view accepts writes to its reconciliation dates in this view mode only.
constexpr std::int16_t kPostingMode = 10;

bool Fetched(Status s) { return s == 0; }

// Both halves gather their keys first and write afterwards, because the reads and updates go
// through the same view that the browse is walking. It opens no transaction itself: Post wraps the
// call, so an early return here leads to a rollback.
Status PostRange(Instance& in, const ViewRecord& headers, const ViewRecord& banks) {
  const std::string from = qm::framework::FieldText(in, f::BANKFROM);
  const std::string to = qm::framework::FieldText(in, f::BANKTO);
  // Both ends are included, so equal codes post one bank, and a BANKFROM above BANKTO selects
  // nothing and still ends with 0. Headers and banks both name the column BANK, so one filter text
  // serves both browses.
  const std::string range = "BANK >= " + db::FilterQuote(from) + " AND BANK <= " +
                            db::FilterQuote(to);
  // A serial identifies a header only together with its bank.
  struct Key {
    std::string bank;
    std::int32_t serial;
  };
  std::vector<Key> cleared;
  // RECPOSTED = 0 keeps headers posted by an earlier run out of this one.
  Status s = SvBrowse(headers.view(),
                      (range + " AND RECSTATUS >= 5 AND RECSTATUS <= 6 AND RECPOSTED = 0").c_str(),
                      1);
  while (!IsError(s) && Fetched(SvFetch(headers.view())))
    cleared.push_back({headers.Raw(hd::BANK), headers.I32(hd::SERIAL)});
  if (IsError(s)) return s;
  for (const Key& k : cleared) {
    Chain c;
    // RECPOSTED is not among the header fields tied to a view mode, so no mode is set here, unlike
    // for the banks below.
    c.Run(SvInit, headers)
        .PutText(headers, hd::BANK, k.bank)
        .PutI32(headers, hd::SERIAL, k.serial)
        .Run(SvRead, headers)
        .PutI16(headers, hd::RECPOSTED, 1)
        .Run(SvUpdate, headers);
    if (c.failed()) return c.status();
  }
  std::vector<std::string> codes;
  s = SvBrowse(banks.view(), range.c_str(), 1);
  while (!IsError(s) && Fetched(SvFetch(banks.view()))) codes.push_back(banks.Raw(bank::BANK));
  if (IsError(s)) return s;
  // Every bank in the range is written, including one that had no cleared header to post.
  for (const std::string& code : codes) {
    Chain c;
    // The mode is set after the read and before the two dates, which the bank view takes only in
    // mode 10. The year and period of the reconciliation keep their values.
    c.Run(SvInit, banks)
        .PutText(banks, bank::BANK, code)
        .Run(SvRead, banks)
        .Mode(banks, kPostingMode, true)
        .PutDay(banks, bank::RECSTARTED, {})
        .PutDay(banks, bank::RECRUNDATE, {})
        .Run(SvUpdate, banks);
    // The mode goes back to 0 before the chain is checked, so a failed bank does not leave the
    // view in mode 10. The chain's own error is reported ahead of one from this reset.
    const Status reset = banks.Mode(0, true);
    if (c.failed()) return c.status();
    if (IsError(reset)) return reset;
  }
  return 0;
}

Status Post(Instance& in) {
  namespace sa = qm::framework::standalone;
  if (qm::framework::FieldInt16(in, f::PROCESSCMD) != f::kPost) return 0;
  // Both views are opened before the transaction begins, so a failure here has nothing to roll
  // back.
  for (int slot : {0, 1})
    if (Status s = sa::SubviewEnsureOpen(in, slot); IsError(s)) return s;
  Status s = qm::framework::TransactionBegin(in);
  if (IsError(s)) return s;
  s = PostRange(in, ViewRecord(sa::SubviewPair(in, 0)), ViewRecord(sa::SubviewPair(in, 1)));
  if (IsError(s)) {
    qm::framework::TransactionRollback(in);
    return s;
  }
  return qm::framework::TransactionCommit(in);
}

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
