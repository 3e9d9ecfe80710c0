// QM0096 statement matching: the commands of Process.
#include "statement_commands.h"

#include "batch_generation.h"
#include "line_commands.h"
#include "reconciliation_posting.h"

#include <string>
#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQMUL/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"

namespace qm::matching::QMPLIN {

using namespace framework;
using host::core::Decimal;
namespace bank = setup::QMBANK;
namespace line = QMRIMP;
namespace trans = transactions::QMTRHD;
namespace mul = QMZQMUL;

namespace {


// Clear gives back this one status for its failures, whichever step broke. The status of the step
// itself reaches the user only as the text of the message that ClearFail posts.
constexpr Status kClearFailed = 9008;
constexpr std::int32_t kPostedBankTaken = 39405;

// Commands by PROCESSCMD.
enum Command : std::int16_t {
  // The values are those a caller puts in PROCESSCMD, so they must not be renumbered. Numbers
  // without a name here, such as 10, 16 and 17, fall to the default of Process and answer 0.
  kClear = 1, kAddLine = 2, kMatchByAmount = 3, kMeterText = 4, kRefresh = 5, kGenerate = 6,
  kPost = 7, kRematchMarked = 8, kRenumber = 9, kSelect = 11, kDeselect = 12,
  kRematchUnmatched = 13, kCheckFormat = 14, kImport = 15, kRetrieve = 18, kMeterOnly = 19,
};

// Messages.
constexpr std::int32_t kClearCaption = 38364, kMatchCaption = 38372, kGenerateCaption = 38379,
                       kPostCaption = 38383, kRenumberCaption = 38405, kMeterReady = 38404, kDeleting = 38362,
                       kTransactionText = 38363, kSumming = 38365, kTesting = 38414,
                       kInBatch = 38413, kDeleteFailed = 38361, kSumFailed = 38366,
                       kBankPostFailed = 38367, kBankReadFailed = 38368;

std::string Quoted(const std::string& text) { return host::db::FilterQuote(text); }
std::string BankFilter(Instance& in) { return "BANKCODE = " + Quoted(FieldText(in, BANKCODE)); }


// ---- Clear (command 1) ----

struct TransactionKey {
  std::string reference;
  std::int32_t uniquifier;
  // Read during the walk, so the second pass can decide what to skip or keep without reading the
  // transaction first.
  std::int16_t zq_status;
};

// Ends a clear that has begun its transaction: the message first, then the rollback. A message of
// 0 means the failing step has posted its own or that there is none; s serves only as the
// message's text.
Status ClearFail(Instance& in, std::int32_t message, Status s) {
  if (message != 0) ErrPost(in, message, MessageArg::Text(std::to_string(s)));
  TransactionRollback(in);
  return kClearFailed;
}

// The bank's transactions marked by matching, unmarked (with SWCLEAR 1 only
// those whose status is 3: their lines were posted).
Status UnmarkTransactions(Instance& in, bool posted_only) {
  QmViewHandle walk, rows;
  if (!Slot(in, kTransactionSlot, &walk) || !Slot(in, kTransactionRowsSlot, &rows))
    return kClearFailed;
  const ViewRecord w = SubviewRecord(in, kTransactionSlot);
  const ViewRecord r = SubviewRecord(in, kTransactionRowsSlot);
  // The updates below set SWPLIN and PLINUNIQ to 0, the very fields this filter tests. The keys
  // are therefore collected to the end first and the rows changed through the second view, so that
  // no update moves a row out of the browse being walked.
  const std::string filter = BankFilter(in) + " AND (SWPLIN > 0 OR PLINUNIQ > 0)";
  std::vector<TransactionKey> keys;
  Status s = SvOrder(walk, 0);
  if (!IsError(s)) s = SvBrowse(walk, filter.c_str(), 1);
  if (IsError(s)) return s;
  while (SvFetch(walk) == 0)
    keys.push_back({w.Text(trans::REFERENCE), w.I32(trans::UNIQUIFIER), w.I16(trans::SWZQSTATUS)});
  const std::string code = FieldText(in, BANKCODE);
  for (const TransactionKey& k : keys) {
    if (posted_only && k.zq_status != 3) continue;
    Chain c;
    c.Run(SvInit, r)
        .PutText(r, trans::BANKCODE, code)
        .PutText(r, trans::REFERENCE, k.reference)
        .PutI32(r, trans::UNIQUIFIER, k.uniquifier)
        .Run(SvRead, r)
        .PutI16(r, trans::SWPLIN, 0)
        .PutText(r, trans::PLINREF, "")
        .PutI32(r, trans::PLINUNIQ, 0)
        .PutI16(r, trans::SWUSED, 0);
    // Only a full clear drops the group number, and only from transactions whose status is not 3.
    // A transaction with status 3 keeps its ZQMTMUNIQ even when its other marks are removed.
    if (!posted_only && k.zq_status != 3) c.PutI32(r, trans::ZQMTMUNIQ, 0);
    c.PutDec(r, trans::ZQMTONEBAL, Decimal(0, 3)).Run(SvUpdate, r);
    // One failed transaction stops the pass. Clear then rolls back, which also restores the marks
    // of those already updated.
    if (c.failed()) return c.status();
    MeterText(in, kTransactionText, k.reference);
  }
  return 0;
}

// The sum of the bank's remaining lines' amounts.
Status SumLines(Instance& in, Decimal* sum) {
  QmViewHandle v;
  if (!Slot(in, kLinesSlot, &v)) return kNotDone;
  const ViewRecord r = SubviewRecord(in, kLinesSlot);
  const std::string filter = BankFilter(in);
  Status s = SvOrder(v, 0);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  *sum = Decimal(0, 3);
  // The fetch status is kept because it says why the loop ended: 1021 and 121 count as the normal
  // end and become 0 below, while another status goes back to Clear, which gives up the run.
  while ((s = SvFetch(v)) == 0) {
    sum->Add(r.Dec(line::AMOUNT), sum);
    MeterText(in, kSumming, r.Text(line::REFERENCE));
  }
  return s == 1021 || s == 121 ? 0 : s;
}

// The bank's statement totals after a clear: imported = what is left.
Status ResetBankTotals(Instance& in, const Decimal& sum) {
  QmViewHandle v;
  if (!Slot(in, kBankRowsSlot, &v)) return kNotDone;
  const ViewRecord b = SubviewRecord(in, kBankRowsSlot);
  Chain c;
  c.Run(SvInit, b).PutText(b, bank::BANKCODE, FieldText(in, BANKCODE)).Run(SvRead, b);
  // A failed read and a failed update post their own messages in this function, which is why Clear
  // passes message 0 to ClearFail after it.
  if (c.failed()) {
    ErrPost(in, kBankReadFailed, MessageArg::Text(std::to_string(c.status())));
    return c.status();
  }
  MatchingState& st = StateOf(in);
  // Kept in the state as well, because BankTotals later rounds the imported total to the same
  // number of decimals.
  st.bank_decimals = b.I16(bank::BANKNODEC);
  Decimal rounded = sum;
  sum.Round(st.bank_decimals, &rounded);
  c.PutDec(b, bank::PLINIMP, rounded)
      .PutDec(b, bank::PLINMATCH, Decimal(0, 3))
      .PutDec(b, bank::PLINPREV, Decimal(0, 3))
      .PutDec(b, bank::WRKBANKBAL, Decimal(0, 3))
      .Run(SvUpdate, b)
      .Run(SvPost, b);
  if (c.failed()) {
    ErrPost(in, kBankPostFailed, MessageArg::Text(std::to_string(c.status())));
    return c.status();
  }
  // The running totals and their stored copies are set equal. BankTotals writes the difference
  // between the two, so after a clear it adds nothing until a command changes a running total.
  st.imported = st.stored_imported = rounded;
  st.matched = st.previous = st.stored_matched = st.stored_previous = Decimal(0, 3);
  return c.status();
}

// The optional-field values of the lines command 1 removes, at both levels,
// so that no value outlives its line: every value of the bank, or with
// `lines` those of the lines that filter selects. A company whose tables
// hold no line values (made before statement matching kept them) has
// nothing to remove.
Status DeleteLineOptionalFields(Instance& in, const std::string& lines) {
  std::vector<SelectedLine> keys;
  // The keys come from the lines themselves, so this function has to run before the lines are
  // deleted. Afterwards the filter would select nothing and the values would stay behind.
  if (!lines.empty()) {
    const Status s = SelectLineKeys(in, kLinesSlot, lines, 0, &keys);
    if (IsError(s)) return s;
  }
  const std::string code = FieldText(in, BANKCODE);
  for (const auto& [slot, table] :
       {std::pair{kLineOptionsSlot, "QMRIMPDO"}, std::pair{kLineHeaderOptionsSlot, "QMRIMPHO"}}) {
    // Tested before the slot is opened, so that a company without the table skips it instead of
    // failing on a view that cannot open.
    if (!TableExists(in, table)) continue;
    QmViewHandle v;
    if (!Slot(in, slot, &v)) {
      SessionTrace(in, "Error Composing QM Imp Opt views");
      return kNotDone;
    }
    // Without a line filter one delete by bank code covers the table, and the loop goes on to the
    // other level.
    if (lines.empty()) {
      const Status s = SvFilterDelete(v, BankFilter(in).c_str(), 0);
      if (IsError(s)) return s;
      continue;
    }
    for (const SelectedLine& k : keys) {
      // Bank, reference and counter together pick out one line's values. Reference "A1" with
      // counter 2 gives REFERENCE = 'A1' AND COUNTER = 2 after the bank, if the quoting uses
      // single quotes.
      const std::string filter = "BANKCODE = " + Quoted(code) + " AND REFERENCE = " +
                                 Quoted(k.reference) + " AND COUNTER = " +
                                 std::to_string(k.counter);
      const Status s = SvFilterDelete(v, filter.c_str(), 0);
      if (IsError(s)) return s;
    }
  }
  return 0;
}

// Command 1: the bank's imported lines, groups and matching marks removed
// and its statement totals reset, in one transaction.
Status Clear(Instance& in) {
  QmViewHandle lines, groups, v;
  // The views are opened before the transaction begins, so a missing one returns at once with
  // nothing to roll back. The handle v is only a test that the slot opens; the helpers fetch their
  // own.
  if (!Slot(in, kLinesSlot, &lines) || !Slot(in, kBankSlot, &v)) return kClearFailed;
  if (!Slot(in, kTransactionSlot, &v)) {
    SessionTrace(in, "Error Opening QMTRHD view.");
    return kClearFailed;
  }
  if (!Slot(in, kGroupSlot, &groups)) {
    SessionTrace(in, "Error Opening MTM header view.");
    return kClearFailed;
  }
  if (IsError(TransactionBegin(in))) {
    SessionTrace(in, "Failed Batch Generate");
    return kClearFailed;
  }
  const bool posted_only = FieldInt16(in, SWCLEAR) == 1;
  const std::string bank_filter = BankFilter(in);
  MeterMsg(in, kTesting);
  // One line with SWFORBATCH 2 refuses the whole clear, with SWCLEAR 1 as well. The test comes
  // before the first delete, and the message names that line's reference and batch.
  const std::string in_batch = bank_filter + " AND SWFORBATCH = 2";
  Status s = SvOrder(lines, 0);
  if (!IsError(s)) s = SvBrowse(lines, in_batch.c_str(), 1);
  if (IsError(s)) return ClearFail(in, kDeleteFailed, s);
  if (SvFetch(lines) == 0) {
    const ViewRecord r = SubviewRecord(in, kLinesSlot);
    ErrPost(in, kInBatch, MessageArg::Text(r.Text(line::REFERENCE)),
            MessageArg::Text(r.Text(line::BATCHID)));
    return ClearFail(in, 0, 0);
  }
  MeterMsg(in, kDeleting);
  const std::string doomed = posted_only ? bank_filter + " AND SWPOSTTOQM = 1" : bank_filter;
  // The order matters: optional-field values first, while the lines that lead to them still exist,
  // then the lines, then the groups.
  s = DeleteLineOptionalFields(in, posted_only ? doomed : "");
  if (IsError(s)) return ClearFail(in, kDeleteFailed, s);
  s = SvFilterDelete(lines, doomed.c_str(), 0);
  if (IsError(s)) return ClearFail(in, kDeleteFailed, s);
  const std::string group_filter = posted_only ? bank_filter + " AND STATUS = 1" : bank_filter;
  s = SvFilterDelete(groups, group_filter.c_str(), 0);
  if (IsError(s)) return ClearFail(in, kDeleteFailed, s);
  // With BATCHTYPE 3 the clear ends here: lines, their values and groups are gone, but neither the
  // transactions' marks nor the bank's totals are touched.
  if (FieldInt16(in, BATCHTYPE) == 3) {
    const Status committed = TransactionCommit(in);
    return IsError(committed) ? ClearFail(in, 0, committed) : s;
  }
  MeterMsg(in, kDeleting);
  s = UnmarkTransactions(in, posted_only);
  if (IsError(s)) return ClearFail(in, kDeleteFailed, s);
  Decimal sum(0, 3);
  // A full clear leaves no lines, so the sum stays zero without a walk. With SWCLEAR 1 the
  // unposted lines remain and are added up after the delete, so that the posted ones no longer
  // count.
  if (posted_only) {
    s = SumLines(in, &sum);
    if (IsError(s)) return ClearFail(in, kSumFailed, s);
  }
  s = ResetBankTotals(in, sum);
  if (IsError(s)) return ClearFail(in, 0, s);
  const Status committed = TransactionCommit(in);
  if (IsError(committed)) {
    SessionTrace(in, "Failed Clear");
    return ClearFail(in, 0, committed);
  }
  return s;
}

// ---- Line selection (commands 11, 12) ----

Status SelectLines(Instance& in, bool select) {
  QmViewHandle walk, rows;
  if (!Slot(in, kLinesSlot, &walk) || !Slot(in, kLineRowsSlot, &rows)) return kNotDone;
  const ViewRecord w = SubviewRecord(in, kLinesSlot);
  const ViewRecord r = SubviewRecord(in, kLineRowsSlot);
  const MatchingState& st = StateOf(in);
  const std::int16_t status = FieldInt16(in, IMPSTATUS);
  const std::string category = FieldText(in, CATEGORY);
  std::string filter = BankFilter(in);
  // The browse order follows the filter: order 9 when a category is given, order 5 otherwise.
  int key = 5;
  if (FieldInt16(in, BATCHTYPE) == 1) {
    // Status 8 is taken along with the status asked for, except when that is 5. Status 1 gives
    // (IMPSTATUS = 1 OR IMPSTATUS = 8), and status 5 gives (IMPSTATUS = 5). The brackets keep the
    // OR from reaching past the bank filter.
    filter += " AND (IMPSTATUS = " + std::to_string(status);
    if (status != 5) filter += " OR IMPSTATUS = 8";
    filter += ")";
    if (!category.empty()) {
      filter += " AND CATEGORY = " + Quoted(category);
      key = 9;
    }
  } else {
    // Other batch types ignore status and category in the filter and go by the state's period,
    // both ends included. Dates are compared as numbers, so 1 March 2024 is 20240301.
    filter += " AND DATE >= " + std::to_string(st.period_start.ymd) +
              " AND DATE <= " + std::to_string(st.period_end.ymd);
  }
  Status s = SvOrder(walk, key);
  if (!IsError(s)) s = SvBrowse(walk, filter.c_str(), 1);
  if (IsError(s)) return s;
  // Selecting moves SWFORBATCH from 0 to 1 and deselecting from 1 to 0. Lines with another value
  // are passed over, so a line at 2, which Clear reports as being in a batch, is changed by
  // neither command.
  const std::int16_t from = select ? 0 : 1, to = select ? 1 : 0;
  std::vector<SelectedLine> keys;
  while (SvFetch(walk) == 0) {
    // A line of a many-to-many group goes to a batch only once its group
    // was flagged.
    if (status == 1 && w.I32(line::MTMUNIQ) != 0 && w.I16(line::SWMTMERROR) != 1) continue;
    if (w.I16(line::SWFORBATCH) != from) continue;
    keys.push_back({w.Text(line::REFERENCE), w.I32(line::COUNTER)});
  }
  const std::string code = FieldText(in, BANKCODE);
  // The lines are changed only after the walk has ended, each read again by key through the second
  // view, so the browse is not disturbed by its own updates.
  for (const SelectedLine& k : keys) {
    Chain c;
    c.Then([&] { return ReadLineByKey(in, kLineRowsSlot, code, k); })
        .PutI16(r, line::SWFORBATCH, to)
        .Run(SvUpdate, r);
    if (c.failed()) return c.status();
  }
  return 0;
}

// ---- Batch generation and posting frames (commands 6, 7) ----

Status Generate(Instance& in) {
  // The three markers are tested in this order, before the meter opens. The first status other
  // than 0 is the command's answer and no batch is generated.
  for (const GenerationMarker* m : {&kMarkerReversal, &kMarkerMatchedLines, &kMarkerAdjustments})
    if (const Status s = MarkerTest(in, *m); s != 0) return s;
  if (MeterOpen(in, kGenerateCaption) == 0) {
    ErrPost(in, kMeterMissing);
    return 0;
  }
  const Status s = GenerateRecBatches(in);
  MeterClose(in);
  return s;
}

// Swaps the instance's bank lock for the posting lock while the reconciliation is posted, then
// tries to take the bank lock back on every path. When the posting lock or the meter cannot be
// had, a message is posted and the status stays 0, so 0 alone does not prove that anything was
// posted.
Status Post(Instance& in) {
  MatchingState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  st.bank_lock.Release(in);
  st.rematch = false;
  Status s = 0;
  bool posted = false;
  if (ResourceLock(in, PostingLockName(code)) != 0) {
    ErrPost(in, kBankInUse, MessageArg::Text(code));
  } else {
    if (MeterOpen(in, kPostCaption) == 0) {
      ErrPost(in, kMeterMissing);
    } else {
      s = PostReconciliation(in);
      posted = !IsError(s);
      MeterClose(in);
    }
    // Reached only when the posting lock was obtained, with or without a meter, so a lock held by
    // someone else is never released here.
    ResourceUnlock(in, PostingLockName(code));
  }
  // Cleared before the lock is tried again, so that a 1 found below comes from this attempt and
  // not from an earlier one.
  SetFieldInt16(in, SWBKLOCKED, 0);
  TakeBankLock(in);
  // Another session took the bank while it was posted: the posting stands,
  // and this instance only reads the bank from now on.
  if (posted && FieldInt16(in, SWBKLOCKED) == 1)
    WarningPost(in, kPostedBankTaken, MessageArg::Text(code));
  return s;
}

// A meter for the command; false (37343 posted) when it does not open.
bool Open(Instance& in, std::int32_t caption) {
  if (MeterOpen(in, caption) != 0) return true;
  ErrPost(in, kMeterMissing);
  return false;
}

// The commands that write the bank's lines, marks or totals: only for the
// instance that holds the bank.
bool Changes(std::int16_t command) {
  // A new command that writes must be added here, or Process runs it without asking MayWrite.
  // Command 5 is left out because it checks the lock itself and still has to reload for a user who
  // only reads.
  switch (command) {
    case kClear: case kAddLine: case kMatchByAmount: case kGenerate: case kPost:
    case kRematchMarked: case kSelect: case kDeselect: case kRematchUnmatched: case kImport:
    case kRetrieve: case kRenumber:
      return true;
    default:
      return false;
  }
}

// Gives RunTransacted a function of the shape it takes. Process has set the state's flag just
// before: command 13 sets it and passes false here, command 8 leaves it unset and passes true.
Status Rematch(Instance& in) { return RematchImportLines(in, !StateOf(in).rematch); }

// A matching command under its meter, in one transaction with the bank's
// totals, then the lines reloaded.
Status Matching(Instance& in, Status (*command)(Instance&)) {
  if (!Open(in, kMatchCaption)) return 0;
  // The lines are reloaded even when the command failed, so the view shows what is stored after
  // the run. The command's status is returned, not the reload's.
  const Status s = RunTransacted(in, command, true);
  Reload(in);
  MeterClose(in);
  return s;
}

}  // namespace

// Browses the bank's lines from the start and fetches the first, so SWBANKDATA is 1 only when the
// bank has one. The status is not 0 for a bank without lines either, so callers in this file
// ignore it. The rules and user settings slots are requested without looking at the result.
Status Reload(Instance& in) {
  QmViewHandle lines, v;
  Slot(in, kRulesSlot, &v);
  SetFieldInt16(in, SWBANKDATA, 0);
  Status s = kNotDone;
  if (Slot(in, kLinesSlot, &lines)) {
    const std::string filter = BankFilter(in);
    s = SvOrder(lines, 0);
    if (!IsError(s)) s = SvBrowse(lines, filter.c_str(), 1);
    if (!IsError(s)) {
      s = SvFetch(lines);
      if (s == 0) SetFieldInt16(in, SWBANKDATA, 1);
    }
  }
  Slot(in, kUserSettingsSlot, &v);
  return s;
}

// Adds what this instance changed since its last read to the totals stored in the bank's row, then
// takes the results over as its new starting point. A failure returns kNotDone and leaves the
// state's totals as they were, so the change is still pending.
Status BankTotals(Instance& in) {
  MatchingState& st = StateOf(in);
  QmViewHandle v;
  if (!Slot(in, kBankRowsSlot, &v)) return kNotDone;
  const ViewRecord b = SubviewRecord(in, kBankRowsSlot);
  Chain c;
  c.Run(SvInit, b).PutText(b, bank::BANKCODE, FieldText(in, BANKCODE)).Run(SvRead, b);
  if (c.failed()) return kNotDone;
  // The run's own change on the row as stored now: another session may
  // have written these totals since this instance read them.
  const auto changed = [](const Decimal& stored_now, const Decimal& running, const Decimal& read) {
    // With 100 read, 130 running and 120 stored by now, the change is 30 and the result 150.
    // Writing the running 130 would lose the 20 another session added.
    Decimal change = running, out = stored_now;
    running.Sub(read, &change);
    stored_now.Add(change, &out);
    return out;
  };
  Decimal imported = changed(b.Dec(bank::PLINIMP), st.imported, st.stored_imported);
  const Decimal matched = changed(b.Dec(bank::PLINMATCH), st.matched, st.stored_matched);
  const Decimal previous = changed(b.Dec(bank::PLINPREV), st.previous, st.stored_previous);
  // Under command 13 the imported total is neither written nor taken over below; only the matched
  // and previous totals move.
  if (!st.rematch) {
    Decimal rounded = imported;
    imported.Round(st.bank_decimals, &rounded);
    imported = rounded;
    c.PutDec(b, bank::PLINIMP, imported);
  }
  c.PutDec(b, bank::PLINMATCH, matched).PutDec(b, bank::PLINPREV, previous);
  if (c.failed()) return kNotDone;
  // Only a change of the first or last import date moves the statement dates: the row's current
  // statement date becomes its last one, here and in the user's own settings row.
  if (b.Day(bank::FSTIMPDATE) != st.first_date || b.Day(bank::LSTIMPDATE) != st.last_date) {
    const host::core::Date statement = b.Day(bank::CURSTMTDTE);
    c.PutDay(b, bank::LSTSTMTDTE, statement)
        .PutDay(b, bank::FSTIMPDATE, st.first_date)
        .PutDay(b, bank::LSTIMPDATE, st.last_date);
    QmViewHandle u;
    if (OpenSlotView(in, kUserSettingsSlot, &u)) {
      const ViewRecord row = SubviewRecord(in, kUserSettingsSlot);
      const host::services::Session* session = SessionOf(in);
      const std::string filter =
          "USERID = " + Quoted(session != nullptr ? session->user_id() : "") + " AND " +
          BankFilter(in) + " AND UNIQUIFIER >= 0";
      // A user without a settings row for the bank is no error and the step is skipped. An update
      // of a row that was found runs on the same chain as the bank's, so its failure makes the
      // whole call fail.
      if (!IsError(SvOrder(u, 0)) && !IsError(SvBrowse(u, filter.c_str(), 1)) &&
          SvFetch(u) == 0)
        c.PutDay(row, mul::LSTSTMTDTE, statement).Run(SvUpdate, row);
    }
  }
  c.Run(SvUpdate, b).Run(SvPost, b);
  if (c.failed()) return kNotDone;
  // Done only after the row was written. Running and stored values are equal again, so a second
  // call without new work adds a change of zero.
  if (!st.rematch) st.imported = st.stored_imported = imported;
  st.matched = st.stored_matched = matched;
  st.previous = st.stored_previous = previous;
  return 0;
}

// Sets the rematch flag afresh for each command, since BankTotals and Rematch read it, and checks
// the right to write before a meter opens or data is touched. A meter that fails to open posts its
// message and the command answers 0.
Status Process(Instance& in) {
  MatchingState& st = StateOf(in);
  const std::int16_t command = FieldInt16(in, PROCESSCMD);
  st.rematch = command == kRematchUnmatched;
  const bool may_write = Changes(command) ? MayWrite(in) : true;
  if (!may_write) return kNotDone;
  switch (command) {
    case kClear: {
      if (!Open(in, kClearCaption)) return 0;
      const Status s = Clear(in);
      if (s == 0) Reload(in);
      MeterClose(in);
      return s;
    }
    case kMeterText:
      if (!Open(in, kMatchCaption)) return 0;
      MeterMsg(in, kMeterReady);
      return 0;  // the meter stays open for the command that follows
    case kRefresh: {
      // Closes the meter that command 4 left open. Lines added by command 2 in between did not
      // write the bank's totals, so they are written here in one go.
      MeterClose(in);
      // A user who sees the bank read only reloads; the bank's totals are
      // the holder's to write.
      if (st.bank_lock.holds(FieldText(in, BANKCODE))) BankTotals(in);
      Reload(in);
      return 0;
    }
    case kRematchMarked:
      // With VALUES 1 a meter is already open from before; it is closed first because Matching
      // opens its own.
      if (FieldInt32(in, VALUES) == 1) MeterClose(in);
      return Matching(in, Rematch);
    case kRematchUnmatched:
      return Matching(in, Rematch);
    case kMatchByAmount:
      return Matching(in, MatchByAmount);
    case kImport:
      return Matching(in, ImportStatementFile);
    case kRetrieve:
      return Matching(in, RetrieveBankServices);
    case kRenumber: {
      // The lines' totals do not change, so no totals and no reload.
      if (!Open(in, kRenumberCaption)) return 0;
      const Status s = RunTransacted(in, RenumberImportEntries, false);
      MeterClose(in);
      return s;
    }
    case kCheckFormat:
      return CheckStatementFormat(in);
    case kAddLine:
      // The screen's meter (command 4) stays open over its lines.
      return RunTransacted(in, AddImportLine, false);
    case kGenerate:
      return Generate(in);
    case kPost:
      return Post(in);
    case kSelect:
    case kDeselect:
      return SelectLines(in, command == kSelect);
    case kMeterOnly:
      if (!Open(in, kClearCaption)) return 0;
      MeterClose(in);
      return 0;
    default:
      // Any other value is no command.
      return 0;
  }
}

}  // namespace qm::matching::QMPLIN
