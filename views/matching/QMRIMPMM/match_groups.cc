// QM0070 open many-to-many match groups (table QMRIMPMM): one row per group
// of imported statement lines matched to several transactions. The lines
// of a group carry its UNIQUIFIER in MTMUNIQ (and SWUSED 1), the
// transaction headers in ZQMTMUNIQ (and SWUSED above 0).
//
// Delete releases the group first (not in instance mode 3), in one
// transaction: each line of the group is unmatched (its PREVRECAMT out of
// the bank's PLINPREV), each transaction of the group is unmarked (its
// BANKAMOUNT out of the bank's PLINMATCH), the bank's totals are written,
// and only then is the row deleted and posted, in the same transaction. A
// release that fails changes nothing and keeps the row. The filtered delete does not release: the statement
// matching clear that uses it resets a whole bank's lines and transactions
// itself.
#include <string>
#include <vector>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"

namespace qm::matching::match_groups {
namespace {

using namespace framework;
using host::core::Decimal;
using host::core::FieldType;
namespace line = QMRIMP;
namespace bank = setup::QMBANK;
namespace trans = transactions::QMTRHD;

constexpr std::int32_t kFieldCount = 9;
enum Slot : int { kLines, kTransactions, kBanks, kTransactionRows };

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 16, 5, FieldType::kDate, 0},
    {"AUDTTIME", 21, 5, FieldType::kTime, 0},
    {"AUDTUSER", 26, 8, FieldType::kText, 0},
    {"AUDTORG", 34, 6, FieldType::kText, 0},
    {"DESC", 40, 60, FieldType::kText, 0},
    {"BKAMOUNT", 100, 10, FieldType::kDecimal, 3},
    {"QMAMOUNT", 110, 10, FieldType::kDecimal, 3},
    {"NOENTRIES", 120, 4, FieldType::kInt32, 0},
    {"CNTBANK", 124, 4, FieldType::kInt32, 0},
    {"CNTQM", 128, 4, FieldType::kInt32, 0},
    {"STATUS", 132, 2, FieldType::kInt16, 0},
};

constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(8620 + n), 0, n <= QMRIMPMM::UNIQUIFIER ? n - 1 : n + 3,
          nullptr, nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
constexpr std::int32_t kKey0[] = {QMRIMPMM::BANKCODE, QMRIMPMM::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{8620, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0042", 0, 0, 0, 0}, {"QM0018", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0}, {"QM0018", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMRIMPMM", 134, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0070", "qmrimpmm", "67A", host::core::Date{20240101}, 8620, 8620, 31, 15, 256,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A text of the view's own on the session's error list (priority 3).
void PostError(Instance& in, const char* text) {
  if (host::services::Session* s = SessionOf(in))
    s->errors().PostText(host::services::kPriorityError, text);
}

Status RecordDefaults(Instance& in) {
  SetFieldDecimal(in, QMRIMPMM::BKAMOUNT, Decimal(0, 3));
  SetFieldDecimal(in, QMRIMPMM::QMAMOUNT, Decimal(0, 3));
  SetFieldInt32(in, QMRIMPMM::NOENTRIES, 0);
  SetFieldInt16(in, QMRIMPMM::STATUS, 0);
  return 0;
}

struct LineKey {
  std::string reference;
  std::int32_t counter;
};
struct TransactionKey {
  std::string reference;
  std::int32_t uniquifier;
};

// The group's lines: each unmatched and updated; their PREVRECAMT summed
// into *previous.
Status ReleaseLines(Instance& in, const std::string& filter, Decimal* previous) {
  QmViewHandle v;
  if (!SlotView(in, kLines, &v)) return vs::kGeneral;
  const ViewRecord r(v);
  std::vector<LineKey> keys;
  Status s = SvOrder(v, 0);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  while (SvFetch(v) == 0) keys.push_back({r.Text(line::REFERENCE), r.I32(line::COUNTER)});
  const std::string code = FieldText(in, QMRIMPMM::BANKCODE);
  for (const LineKey& k : keys) {
    Chain c;
    c.Run(SvInit, r)
        .PutText(r, line::BANKCODE, code)
        .PutText(r, line::REFERENCE, k.reference)
        .PutI32(r, line::COUNTER, k.counter)
        .Run(SvRead, r);
    if (c.failed()) return c.status();
    previous->Add(r.Dec(line::PREVRECAMT), previous);
    c.PutI16(r, line::SWUSED, 0)
        .PutI32(r, line::MTMUNIQ, 0)
        .PutI16(r, line::IMPSTATUS, 5)
        .PutDec(r, line::QMAMOUNT, Decimal(0, 3))
        .PutText(r, line::QMREF, "")
        .PutI16(r, line::STATUS, 0)
        .PutI16(r, line::SWMTMERROR, 0)
        .PutI16(r, line::SWFORBATCH, 0)
        .Run(SvUpdate, r);
    if (c.failed()) return c.status();
  }
  return 0;
}

// The group's transactions (key 13: bank, SWUSED, ZQMTMUNIQ): each
// unmarked through the second instance; their BANKAMOUNT summed into
// *matched. A row that cannot be read again is passed over.
Status ReleaseTransactions(Instance& in, const std::string& filter, Decimal* matched) {
  QmViewHandle v, rows;
  if (!SlotView(in, kTransactions, &v) || !SlotView(in, kTransactionRows, &rows))
    return vs::kGeneral;
  const ViewRecord r(v), row(rows);
  std::vector<TransactionKey> keys;
  Status s = SvOrder(v, 13);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  while (SvFetch(v) == 0) {
    matched->Add(r.Dec(trans::BANKAMOUNT), matched);
    keys.push_back({r.Text(trans::REFERENCE), r.I32(trans::UNIQUIFIER)});
  }
  const std::string code = FieldText(in, QMRIMPMM::BANKCODE);
  for (const TransactionKey& k : keys) {
    Chain c;
    c.Run(SvInit, row)
        .PutText(row, trans::BANKCODE, code)
        .PutText(row, trans::REFERENCE, k.reference)
        .PutI32(row, trans::UNIQUIFIER, k.uniquifier);
    if (c.failed() || SvRead(rows) != 0) continue;
    c.PutI16(row, trans::SWUSED, 0)
        .PutI32(row, trans::ZQMTMUNIQ, 0)
        .PutI16(row, trans::SWPLIN, 0)
        .PutText(row, trans::PLINREF, "")
        .PutI32(row, trans::PLINUNIQ, 0)
        .PutI16(row, trans::ZQIMPSTAT, 0)
        .Run(SvUpdate, row);
    if (c.failed()) return c.status();
  }
  return 0;
}

// The bank read again and its two totals lowered, updated and posted.
Status LowerBankTotals(Instance& in, const Decimal& previous, const Decimal& matched) {
  QmViewHandle v;
  if (!SlotView(in, kBanks, &v)) return vs::kGeneral;
  const ViewRecord b(v);
  Chain c;
  c.Run(SvInit, b).PutText(b, bank::BANKCODE, FieldText(in, QMRIMPMM::BANKCODE)).Run(SvRead, b);
  if (c.failed()) return c.status();
  Decimal prev = b.Dec(bank::PLINPREV), match = b.Dec(bank::PLINMATCH);
  prev.Sub(previous, &prev);
  match.Sub(matched, &match);
  return c.PutDec(b, bank::PLINPREV, prev)
      .PutDec(b, bank::PLINMATCH, match)
      .Run(SvUpdate, b)
      .Run(SvPost, b)
      .status();
}

Status Release(Instance& in) {
  QmViewHandle v;
  if (!SlotView(in, kBanks, &v)) return vs::kGeneral;
  const ViewRecord b(v);
  const std::string code = FieldText(in, QMRIMPMM::BANKCODE);
  Chain c;
  c.Run(SvInit, b).PutText(b, bank::BANKCODE, code).Run(SvRead, b);
  if (c.failed()) return c.status();
  const std::string group = std::to_string(FieldInt32(in, QMRIMPMM::UNIQUIFIER));
  const std::string quoted = host::db::FilterQuote(code);
  Decimal previous(0, 3), matched(0, 3);
  c.Then([&] { return ReleaseLines(in, "BANKCODE = " + quoted + " AND MTMUNIQ = " + group,
                                   &previous); })
      .Then([&] {
        return ReleaseTransactions(
            in, "BANKCODE = " + quoted + " AND SWUSED > 0 AND ZQMTMUNIQ = " + group, &matched);
      })
      .Then([&] { return LowerBankTotals(in, previous, matched); });
  return c.status();
}

// The release and the row's delete in one transaction.
Status Delete(Instance& in) {
  if (in.InMode(kModeNoValidation)) return VwDelete(in);
  if (IsError(TransactionBegin(in))) {
    PostError(in, "Deleting MM Transactions failed the Transaction Begin.");
    SessionTrace(in, "Failed MMDelete");
    return vs::kGeneral;
  }
  Status s = Release(in);
  if (!IsError(s)) s = VwDelete(in);
  // The view holds its writes until Post: the row's delete is posted here,
  // inside the release's transaction, so that a release never stands
  // without its row's delete.
  if (!IsError(s)) s = Merge(s, RunOwnOperation(in, QM_OP_POST));
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  const Status committed = TransactionCommit(in);
  if (IsError(committed)) {
    PostError(in, "Deleting MM Transactions failed the Transaction Commit.");
    SessionTrace(in, "Failed Clear");
    return committed;
  }
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.close = CloseWithSlots;
  h.record_init = RecordDefaults;
  h.remove = Delete;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::match_groups

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::match_groups::kLibrary)
