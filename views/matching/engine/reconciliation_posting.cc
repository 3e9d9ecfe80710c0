// QM0096 statement matching, command 7: posting the reconciliation
// (declared in reconciliation_posting.h).
#include "reconciliation_posting.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "QMTRZQ/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "line_commands.h"

namespace qm::matching::QMPLIN {

using namespace framework;
using host::core::Decimal;
using host::core::DifferenceOf;
using host::core::SumOf;
namespace line = QMRIMP;
namespace group = QMRIMPMM;
namespace trans = transactions::QMTRHD;
namespace bank = setup::QMBANK;
namespace hh = QMRIMPHH;
namespace hd = QMRIMPHD;
namespace hm = QMRIMPHM;
namespace link = QMTRZQ;

namespace {

// Status for failures that have no error status of their own to hand on; Run answers it with a
// rollback of the whole posting, not of one line.
constexpr Status kPostingFailed = 1000;
// The history header (28) and history lines (29) are opened, composed with each other and closed
// again by PostReconciliation; the link and history group slots are only asked for through Slot.
enum PostingSlot : int { kLinksSlot = 25, kHistorySlot = 28, kHistoryLinesSlot = 29,
                         kHistoryGroupsSlot = 32 };
// Counts distinct groups, not lines: reported_groups_ grows to 999 numbers, and a group beyond
// those gets the general maximum message in place of its own.
constexpr std::size_t kMostReported = 999;

// The line fields a history line keeps under the same name, after those it
// takes one by one.
constexpr std::string_view kHistoryCopied[] = {
    "SRCECODE",   "ACCTID",     "ACCTIDUF",   "TAXCODE",    "TAXTYPE",    "SWFORBATCH",
    "TOTIMP",     "TOTMATCH",   "TOTPREV",    "SHOWSTATUS", "IMPORTDESC", "DFAULTCODE",
    "CATEGORY",   "TRANSCODE",  "DFAULTUNIQ", "DFAULTDESC", "FORMATDESC", "CATEGDESC",
    "ENTRYDESC",  "COMPARDESC", "COMPARMETH", "IENTRYTYPE", "DISTCODE",   "MISCCODE",
    "AUTOALLOC",  "COMMENTS",   "AUTONUMBER", "PREFIX",     "NEXTNUMBER", "STMTAMOUNT",
    "TAXAUTH1",   "TAXAUTH2",   "TAXAUTH3",   "TAXAUTH4",   "TAXAUTH5",   "TAXCLASS1",
    "TAXCLASS2",  "TAXCLASS3",  "TAXCLASS4",  "TAXCLASS5",  "SWTAXINCL1", "SWTAXINCL2",
    "SWTAXINCL3", "SWTAXINCL4", "SWTAXINCL5", "ALLOCCOUNT", "TAXGROUP",   "CLASSTYPE",
    "CLASSAXIS",  "SWBTCHPOST", "BATCHID",    "ENTRYNO",    "SWPOSTTOQM", "VALUES",
    "BT2GLCURHM", "BT2GLRTTYP", "BT2GLCURSR", "BT2GLDATE",  "BT2GLRATE",  "BT2GLSPRD",
    "BT2GLOP",    "BT2GLDTMTH", "HTAXCLASS1", "HTAXCLASS2", "HTAXCLASS3", "HTAXCLASS4",
    "HTAXCLASS5", "PERIOD",     "FISCYR",     "ZQMTCHSEQ",  "ZQTRNSCODE", "ZQCATEGORY",
    "SWMTMERROR", "BANKNO",     "ENTRYDATE",  "SWUSED",     "MTMUNIQ",
};

// Select copies the keys out of the walk before the first transaction is updated, so the updates
// do not run while the browse on the same table is still going on.
struct TransactionKey {
  std::string reference;
  std::int32_t uniquifier;
};

// True for a transaction that GroupLine and LinkedLine must pass over. Reconcile sets SWZQSTATUS
// to 4, so whatever this run reconciled is final for its later lines as well. DirectLine does not
// use this test: it looks at RECONCILED 3 and 4 alone.
bool Final(const ViewRecord& t) {
  const std::int16_t r = t.I16(trans::RECONCILED);
  return r == 3 || r == 4 || t.I16(trans::SWZQSTATUS) == 4;
}

// One posting run for a bank, used for a single call of Run. The records are cursors shared by the
// methods: Run places line_ on the current line, ReadTransaction places tr_, ReadGroup places
// groups_, and the writing methods take whatever those hold at that moment. Reading another row
// between a read and the matching write would therefore post to the wrong record. The sums and the
// history number build up over all lines; line_sum_ starts again with each line.
class ReconciliationRun {
 public:
  // Binds each record to its slot, so PostReconciliation must have opened the slots before the
  // object is built.
  explicit ReconciliationRun(Instance& in)
      : in_(in),
        bank_code_(FieldText(in, BANKCODE)),
        category_(FieldText(in, CATEGORY)),
        walk_(SubviewRecord(in, kTransactionSlot)),
        tr_(SubviewRecord(in, kTransactionRowsSlot)),
        line_(SubviewRecord(in, kLineRowsSlot)),
        links_(SubviewRecord(in, kLinksSlot)),
        groups_(SubviewRecord(in, kGroupSlot)),
        history_(SubviewRecord(in, kHistorySlot)),
        history_lines_(SubviewRecord(in, kHistoryLinesSlot)),
        history_groups_(SubviewRecord(in, kHistoryGroupsSlot)),
        bank_(SubviewRecord(in, kBankRowsSlot)) {}

  Status Run();

 private:
  std::string Quoted(const std::string& text) const { return host::db::FilterQuote(text); }
  // Undoes everything since TransactionBegin and makes sure an error goes back: a status that is
  // itself no error becomes kPostingFailed.
  Status Fail(Status s) {
    TransactionRollback(in_);
    return IsError(s) ? s : kPostingFailed;
  }
  Status Line();
  Status GroupLine(bool* posted);
  Status DirectLine();
  Status LinkedLine();
  Status NotFound(bool final_seen);
  Status Select(const std::string& filter, int key, std::vector<TransactionKey>* keys);
  Status ReadTransaction(const TransactionKey& k);
  // With `reconciles` false the amount, the reconciled state and the period and date fields stay
  // as the caller put them, and only the line's marks are added before the update.
  Status Reconcile(const Decimal& amount, std::int16_t reconciled, bool reconciles = true);
  Status MarkLinePosted();
  Status WriteLink(const Decimal& amount, bool transaction_date);
  Status LineHistory();
  Status WriteHistoryHeader();
  Status WriteHistoryLine();
  Status MoveGroupToHistory();
  Status UpdateBankReconciliation();
  Status CopyBankToHistoryHeader();
  bool ReadGroup(std::int32_t number);
  std::string PeriodOf(host::core::Date date) const;

  Instance& in_;
  const std::string bank_code_, category_;
  const ViewRecord walk_, tr_, line_, links_, groups_, history_, history_lines_,
      history_groups_, bank_;
  // old_ and new_ sum the reconciled amounts before and after posting over the whole run; their
  // difference is what the bank balances move by. line_sum_ holds the bank amounts of the current
  // line's transactions only.
  Decimal old_{0, 3}, new_{0, 3}, line_sum_{0, 3};
  // Counts group lines, the single transactions of linked lines and the changed transactions of
  // direct lines together, so it serves only to tell whether something was posted, not how many
  // lines were.
  std::int32_t posted_ = 0;
  std::int32_t sequence_ = 0;
  std::int32_t history_count_ = 0;  // lines written under the history header
  bool header_written_ = false;
  // The first set lets the later lines of a group post without reconciling its transactions twice;
  // the second keeps an unbalanced group from being reported again for each of its lines.
  std::set<std::int32_t> reconciled_groups_, reported_groups_;
  std::string description_;
};

// The fiscal period as two digits, so period 5 gives "05". Without a session, or when the calendar
// has no period for the date, the transaction's present PDRECON is kept, which means tr_ must
// already hold the transaction.
std::string ReconciliationRun::PeriodOf(host::core::Date date) const {
  host::services::FiscalPeriodRef ref;
  const host::services::Session* s = SessionOf(in_);
  if (s == nullptr || host::services::PeriodOfDate(*s, date, &ref) != 0)
    return tr_.Raw(trans::PDRECON);
  char text[8];
  std::snprintf(text, sizeof text, "%02d", ref.period);
  return text;
}

// Appends the keys of the transactions under `filter`, in the order of index `key`. Finding none
// is no error here: the caller sees an empty vector and decides.
Status ReconciliationRun::Select(const std::string& filter, int key,
                                 std::vector<TransactionKey>* keys) {
  Status s = SvOrder(walk_.view(), key);
  if (!IsError(s)) s = SvBrowse(walk_.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  while (SvFetch(walk_.view()) == 0)
    keys->push_back({walk_.Raw(trans::REFERENCE), walk_.I32(trans::UNIQUIFIER)});
  return 0;
}

// Sets order 0 again on each call because the read goes by bank, reference and uniquifier.
// Afterwards tr_ is the transaction that Reconcile and WriteLink work on.
Status ReconciliationRun::ReadTransaction(const TransactionKey& k) {
  Chain c;
  c.Run(SvInit, tr_)
      .Then([&] { return SvOrder(tr_.view(), 0); })
      .PutText(tr_, trans::BANKCODE, bank_code_)
      .PutText(tr_, trans::REFERENCE, k.reference)
      .PutI32(tr_, trans::UNIQUIFIER, k.uniquifier)
      .Run(SvRead, tr_);
  return c.status();
}

// The transaction read in tr_ reconciled with the line: RECONAMNT and
// RECONCILED under command 5 (the view writes their audit rows), then the
// line's marks.
Status ReconciliationRun::Reconcile(const Decimal& amount, std::int16_t reconciled,
                                    bool reconciles) {
  const host::core::Date date = line_.Day(line::DATE);
  Chain c;
  if (reconciles)
    c.PutI16(tr_, trans::PROCESSCMD, 5)
        .PutDec(tr_, trans::RECONAMNT, amount)
        .PutI16(tr_, trans::PROCESSCMD, 5)
        .PutI16(tr_, trans::RECONCILED, reconciled)
        .PutText(tr_, trans::PDRECON, PeriodOf(date))
        .PutDay(tr_, trans::DATERECON, date)
        .PutText(tr_, trans::RECONDESC, description_)
        .PutText(tr_, trans::RECCOMMENT, line_.Text(line::REFERENCE));
  // The command goes back to 0 before the line's marks are put, so that they are not put under
  // command 5. The marks tie the transaction to the line: the first 30 characters of its
  // reference, its counter and its match status.
  c.PutI16(tr_, trans::PROCESSCMD, 0)
      .PutI16(tr_, trans::SWPLINORIG, 1)
      .PutText(tr_, trans::PLINRFORIG, line_.Raw(line::REFERENCE).substr(0, 30))
      .PutI32(tr_, trans::ZQUNIQORIG, line_.I32(line::COUNTER))
      .PutI16(tr_, trans::ZQIMPSTAT, line_.I16(line::IMPSTATUS));
  // ZQAMOUNT takes the bank amount and not `amount`, so it can differ from RECONAMNT when a line
  // reconciles with another amount. The second pass of LinkedLine skips both fields, as its first
  // pass has put them already.
  if (reconciles)
    c.PutDay(tr_, trans::ZQDATE, date).PutDec(tr_, trans::ZQAMOUNT, tr_.Dec(trans::BANKAMOUNT));
  // This is the value Final looks for; without it a later line could reconcile the same
  // transaction again.
  c.PutI16(tr_, trans::SWZQSTATUS, 4);
  if (FieldInt16(in_, SWLCKTRNS) == 1) c.PutI16(tr_, trans::SWTRLOCKED, 1);
  c.Run(SvUpdate, tr_);
  if (c.failed()) ErrPost(in_, kReconcileWriteFailed);
  return c.status();
}

// SWPOSTTOQM 1 does two things: LineHistory writes history only for lines that carry it, and the
// filter in Run leaves such lines out of the next posting. In the loops it is called once per
// transaction, so the line may be updated several times with the same value.
Status ReconciliationRun::MarkLinePosted() {
  Chain c;
  c.PutI16(line_, line::SWPOSTTOQM, 1).Run(SvUpdate, line_);
  if (c.failed()) ErrPost(in_, kReconcileWriteFailed);
  return c.status();
}

// The link row of the transaction in tr_ to the line.
Status ReconciliationRun::WriteLink(const Decimal& amount, bool transaction_date) {
  // Takes the uniquifier and bank amount from tr_ and the rest from line_, so it must run while
  // tr_ still holds the transaction being linked. Where the two views name a field differently,
  // CopyFrom gives the target name, such as COMPARMETH to COMPMETH.
  Chain c;
  c.Run(SvInit, links_)
      .PutText(links_, link::BANKCODE, bank_code_)
      .PutI32(links_, link::UNIQUIFIER, tr_.I32(trans::UNIQUIFIER))
      .PutI32(links_, link::COUNTER, line_.I32(line::COUNTER))
      .PutText(links_, link::REFERENCE, line_.Text(line::REFERENCE))
      .PutDay(links_, link::DATE, line_.Day(line::DATE))
      .PutDec(links_, link::AMOUNT, amount)
      .CopySame(links_, line_, {"TRANSCODE", "STMTNO", "CATEGORY"})
      .CopyFrom(links_, line_, line::COMPARMETH, "COMPMETH")
      .CopyFrom(links_, line_, line::IENTRYTYPE, "ENTRYTYPE")
      .CopySame(links_, line_, {"DISTCODE", "AUTOALLOC"})
      .CopyFrom(links_, line_, line::AUTONUMBER, "AUTONUMB")
      .CopySame(links_, line_, {"PREFIX"})
      .CopyFrom(links_, line_, line::NEXTNUMBER, "NEXTNUMB")
      .CopyFrom(links_, line_, line::ALLOCCOUNT, "ALLOCCNT")
      .CopySame(links_, line_, {"DFAULTCODE"})
      .CopyFrom(links_, line_, line::IMPORTFILE, "IMPFILE")
      .CopySame(links_, line_, {"QMREF", "BANKNO", "MISCCODE", "SRCECODE", "ACCTID"})
      .PutDec(links_, link::BANKAMOUNT, tr_.Dec(trans::BANKAMOUNT))
      .CopySame(links_, line_, {"COMPARDESC"});
  // Must follow the copies above, since it replaces the line's DATE and QMREF with those of the
  // transaction. Put earlier, the copy of QMREF would overwrite it.
  if (transaction_date)
    c.PutDay(links_, link::DATE, tr_.Day(trans::DATE))
        .PutText(links_, link::QMREF, tr_.Raw(trans::REFERENCE));
  c.Run(SvInsert, links_);
  if (c.failed()) SessionTrace(in_, "Failed to insert record into QMTRZQ");
  return c.status();
}

// Leaves the group in groups_ for the caller; when it returns false the contents must not be used.
bool ReconciliationRun::ReadGroup(std::int32_t number) {
  Chain c;
  c.Run(SvInit, groups_)
      .PutText(groups_, group::BANKCODE, bank_code_)
      .PutI32(groups_, group::UNIQUIFIER, number)
      .Run(SvRead, groups_);
  return !c.failed();
}

// Callers get here only when nothing was reconciled. `final_seen` is then true when transactions
// were found but each was final already, and false when the selection was empty. The returned
// failure makes Run roll back the lines posted before this one too.
Status ReconciliationRun::NotFound(bool final_seen) {
  char text[kMessageFormatSize + 1] = {};
  MessageFormat(in_, final_seen ? kTransactionsFinal : kTransactionsMissing, "", "", "", text,
                kMessageFormatSize);
  const std::string message = host::core::Trimmed(text) + " " + line_.Text(line::REFERENCE);
  if (host::services::Session* s = SessionOf(in_))
    s->errors().PostText(host::services::kPriorityError, message);
  SessionTrace(in_, "Failed to find valid record in QMTRHD");
  return kPostingFailed;
}

// The first line of a group reconciles all the group's transactions at once; each later line is
// only marked as posted. A group that is out of balance or in another status returns 0 with the
// line untouched, so the run goes on with the next line instead of failing.
Status ReconciliationRun::GroupLine(bool* posted) {
  const std::int32_t number = line_.I32(line::MTMUNIQ);
  if (!ReadGroup(number)) return 0;  // a group that cannot be read posts nothing
  const std::int16_t status = groups_.I16(group::STATUS);
  const bool balanced = groups_.Dec(group::BKAMOUNT) == groups_.Dec(group::QMAMOUNT);
  // With BKAMOUNT 100 and QMAMOUNT 90 the group is reported and its line skipped. Statuses outside
  // 0, 3 and 4 are not checked for balance, which matters for the later lines of a posted group:
  // MoveGroupToHistory has set its STATUS to 1 by then.
  if ((status == 0 || status == 3 || status == 4) && !balanced) {
    if (reported_groups_.count(number) == 0) {
      std::string text;
      if (reported_groups_.size() >= kMostReported) {
        text = "Multiple Match Posting: Maximum error count has been reached. Please correct "
               "the errors and post again.";
      } else {
        reported_groups_.insert(number);
        text = "Multiple Match ID " + std::to_string(number) + " for bank code " + bank_code_ +
               " is out of balance and will not be posted. Please create and post a Pairline "
               "adjustment batch in Pairline to correct this and post again.";
      }
      if (host::services::Session* s = SessionOf(in_))
        s->errors().PostText(host::services::kPriorityError, text);
    }
    return 0;
  }
  // Asked before the status test on purpose: once the first line is posted the group has STATUS 1,
  // and without this look-up its remaining lines would be turned away below and stay unposted.
  if (reconciled_groups_.count(number) == 0) {
    // Lines of a group this run did not reconcile (STATUS 1, 2 or 4) stay
    // unposted.
    if (status != 0 && status != 3) return 0;
    std::vector<TransactionKey> keys;
    const std::string filter = "BANKCODE = " + Quoted(bank_code_) +
                               " AND SWUSED = 1 AND ZQMTMUNIQ = " + std::to_string(number);
    Status s = Select(filter, 13, &keys);
    if (IsError(s)) return s;
    const Decimal group_amount = groups_.Dec(group::QMAMOUNT);
    std::int32_t reconciled = 0;
    bool final_seen = false;
    for (const TransactionKey& k : keys) {
      s = ReadTransaction(k);
      if (IsError(s)) {
        ErrPost(in_, kReconcileWriteFailed);
        return s;
      }
      if (Final(tr_)) {
        final_seen = true;
        continue;
      }
      // The flag needs no memory of earlier final transactions, because NotFound is reached only
      // if none was reconciled.
      final_seen = false;
      const Decimal amount = tr_.Dec(trans::BANKAMOUNT);
      // RECONAMNT has to be added before Reconcile overwrites it. A transaction with RECONAMNT 0
      // and BANKAMOUNT 250 adds 0 to old_ and 250 to new_, so the bank moves by 250.
      old_ = SumOf(old_, tr_.Dec(trans::RECONAMNT));
      new_ = SumOf(new_, amount);
      line_sum_ = SumOf(line_sum_, amount);
      // The link comes last and reads tr_ and line_ as they stand after their updates; the first
      // step that fails ends the posting.
      if (IsError(s = Reconcile(amount, 1)) || IsError(s = MarkLinePosted()) ||
          IsError(s = WriteLink(amount, true)))
        return s;
      ++reconciled;
    }
    // Final transactions are not in line_sum_, so a group of 100 and 200 whose 200 is already
    // final sums to 100 against a QMAMOUNT of 300 and fails the whole posting. With nothing
    // reconciled the sum is 0, so NotFound below is reached only for a group amount of zero.
    if (!(line_sum_ == group_amount)) {
      // The number is padded to at least four places: 27 becomes two blanks and "27", while 12345
      // stays as it is.
      std::string text = std::to_string(number);
      if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
      ErrPost(in_, kGroupSumDiffers, MessageArg::Text(text));
      return kPostingFailed;
    }
    if (reconciled == 0) return NotFound(final_seen);
    reconciled_groups_.insert(number);
  }
  // Reached by the group's first line and by its later ones alike. Each takes its own AMOUNT as
  // QMAMOUNT, since no single transaction stands against it, and loses its group error mark.
  ++posted_;
  Chain c;
  c.PutI16(line_, line::SWPOSTTOQM, 1)
      .PutDec(line_, line::QMAMOUNT, line_.Dec(line::AMOUNT))
      .PutI16(line_, line::SWMTMERROR, 0)
      .PutI16(line_, line::STATUS, 1)
      .Run(SvUpdate, line_);
  if (c.failed()) ErrPost(in_, kReconcileWriteFailed);
  *posted = !c.failed();
  return c.status();
}

// Posts a line against the one transaction named by its QMREF and UNIQUIFIER. A missing
// transaction fails the run, whereas one found with RECONCILED 3 or 4 leaves the line unposted and
// lets the run continue.
Status ReconciliationRun::DirectLine() {
  const TransactionKey key{line_.Raw(line::QMREF), line_.I32(line::UNIQUIFIER)};
  if (IsError(ReadTransaction(key))) {
    if (host::services::Session* s = SessionOf(in_))
      s->errors().PostText(host::services::kPriorityError,
                           "Posting could not be completed as records could not be found in the "
                           "QM Transaction Header File for reference \"" +
                               line_.Text(line::REFERENCE) + "\".");
    SessionTrace(in_, "Failed to find record in QMTRHD");
    return kPostingFailed;
  }
  const std::int16_t r = tr_.I16(trans::RECONCILED);
  if (r == 3 || r == 4) return 0;  // reversed since: the line stays as it is
  Status s = 0;
  bool change = true;
  Decimal amount = line_.Dec(line::AMOUNT);
  // Status 7 reconciles to the transaction's ZQMTONEBAL instead of the line's amount. If RECONAMNT
  // already equals it, the transaction is left alone, but the line is still marked and linked and
  // so still goes to history.
  if (line_.I16(line::IMPSTATUS) == 7) {
    amount = tr_.Dec(trans::ZQMTONEBAL);
    if (amount == tr_.Dec(trans::RECONAMNT)) {
      change = false;
    } else {
      // The new amount replaces the old one, so both sums move: RECONAMNT 60 and ZQMTONEBAL 100
      // raise the bank balance by 40.
      new_ = SumOf(new_, amount);
      old_ = SumOf(old_, tr_.Dec(trans::RECONAMNT));
    }
  } else {
    new_ = SumOf(new_, amount);
  }
  if (change) {
    // State 1 means the amount equals the bank amount and 2 that it differs: 95 against a
    // BANKAMOUNT of 100 gives 2.
    s = Reconcile(amount, amount == tr_.Dec(trans::BANKAMOUNT) ? 1 : 2);
    if (IsError(s)) return s;
    ++posted_;
  }
  if (IsError(s = MarkLinePosted())) return s;
  // The link carries the line's own amount and date, also for status 7, where the transaction was
  // reconciled with ZQMTONEBAL.
  return WriteLink(line_.Dec(line::AMOUNT), false);
}

// Posts a line to every transaction whose PLINUNIQ is the line's counter, each for its full bank
// amount, and then puts what the line has over or under their sum on the last one. No such
// transaction, or only final ones, fails the run.
Status ReconciliationRun::LinkedLine() {
  std::vector<TransactionKey> keys;
  const std::string filter = "BANKCODE = " + Quoted(bank_code_) +
                             " AND PLINUNIQ = " + std::to_string(line_.I32(line::COUNTER));
  Status s = Select(filter, 10, &keys);
  if (IsError(s)) return s;
  if (keys.empty()) return NotFound(false);
  std::int32_t reconciled = 0;
  bool final_seen = false;
  // Status 6 writes a link for each transaction, with that transaction's date and reference. For
  // other statuses only the transaction with the line's own UNIQUIFIER gets one.
  const bool with_transaction_date = line_.I16(line::IMPSTATUS) == 6;
  // The vector is not empty here. The loop moves this to the latest transaction reconciled, so
  // after it `last` never names one that was passed over as final.
  TransactionKey last = keys.back();
  for (const TransactionKey& k : keys) {
    if (IsError(s = ReadTransaction(k))) {
      ErrPost(in_, kReconcileWriteFailed);
      return s;
    }
    if (Final(tr_)) {
      final_seen = true;
      continue;
    }
    final_seen = false;
    const Decimal amount = tr_.Dec(trans::BANKAMOUNT);
    old_ = SumOf(old_, tr_.Dec(trans::RECONAMNT));
    new_ = SumOf(new_, amount);
    line_sum_ = SumOf(line_sum_, amount);
    if (IsError(s = Reconcile(amount, 1)) || IsError(s = MarkLinePosted())) return s;
    if (with_transaction_date || tr_.I32(trans::UNIQUIFIER) == line_.I32(line::UNIQUIFIER))
      if (IsError(s = WriteLink(amount, with_transaction_date))) return s;
    ++posted_;
    ++reconciled;
    last = k;
  }
  if (reconciled == 0) return NotFound(final_seen);
  // For a line of 105 with transactions of 60 and 40 the difference is 5: the last transaction
  // goes from RECONAMNT 40 to 45 with state 2, and new_ rises from 100 to 105. A line below the
  // sum gives a negative difference and lowers both in the same way.
  const Decimal difference = DifferenceOf(line_.Dec(line::AMOUNT), line_sum_);
  if (difference.IsZero()) return 0;
  // The last transaction takes what the line has beyond them.
  if (IsError(ReadTransaction(last))) return 0;
  new_ = SumOf(new_, difference);
  Chain c;
  // Nothing is written yet: the update inside Reconcile stores these values. It is called with
  // `reconciles` false so that they are not overwritten, and the empty amount passed there is not
  // used.
  c.PutDec(tr_, trans::RECONAMNT, SumOf(tr_.Dec(trans::RECONAMNT), difference))
      .PutI16(tr_, trans::RECONCILED, 2)
      .PutI16(tr_, trans::PROCESSCMD, 5);
  if (c.failed()) {
    ErrPost(in_, kReconcileWriteFailed);
    return c.status();
  }
  if (IsError(s = Reconcile(Decimal(), 2, false))) return s;
  return MarkLinePosted();
}

// Group lines (status 8) are told apart first, so ALLOCCOUNT does not matter for them. LineHistory
// runs for each line that did not fail and sorts out by itself the ones left unposted.
Status ReconciliationRun::Line() {
  // GroupLine compares this sum with the group amount and LinkedLine with the line amount, so a
  // remainder from the line before would give false differences.
  line_sum_ = Decimal(0, 3);
  bool group_posted = false;
  Status s;
  if (line_.I16(line::IMPSTATUS) == 8)
    s = GroupLine(&group_posted);
  else if (line_.I32(line::ALLOCCOUNT) == 1 || line_.I16(line::IMPSTATUS) == 7)
    s = DirectLine();
  else
    s = LinkedLine();
  if (IsError(s)) return s;
  return LineHistory();
}

// The header is written with the first posted line, so a run that posts no line takes no history
// number. The order is fixed: number, header, line, then the group, as the later records carry
// sequence_.
Status ReconciliationRun::LineHistory() {
  if (line_.I16(line::SWPOSTTOQM) != 1) return 0;
  if (!header_written_) {
    Chain c;
    c.Run(SvInit, bank_).PutText(bank_, bank::BANKCODE, bank_code_).Run(SvRead, bank_);
    if (c.failed()) {
      ErrPost(in_, kHistoryNumberFailed, MessageArg::Text(std::to_string(c.status())));
      return c.status();
    }
    // The run uses the number the bank holds and leaves the next one there: with ZQNHISTSEQ 12
    // this history is 12 and the bank then says 13.
    sequence_ = bank_.I32(bank::ZQNHISTSEQ);
    c.PutI32(bank_, bank::ZQNHISTSEQ, sequence_ + 1).Run(SvUpdate, bank_).Run(SvPost, bank_);
    if (c.failed()) {
      ErrPost(in_, kHistoryNumberFailed, MessageArg::Text(std::to_string(c.status())));
      return c.status();
    }
    if (const Status s = WriteHistoryHeader(); IsError(s)) return s;
    header_written_ = true;
  }
  if (const Status s = WriteHistoryLine(); IsError(s)) return s;
  if (line_.I16(line::IMPSTATUS) == 8)
    if (const Status s = MoveGroupToHistory(); IsError(s)) return s;
  SessionTrace(in_, "History Files Updated");
  return 0;
}

Status ReconciliationRun::WriteHistoryHeader() {
  Chain c;
  // The lambda fixes the second argument, since Run on the chain passes only the view handle.
  c.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, history_);
  if (c.failed()) {
    ErrPost(in_, kHistoryFailed, MessageArg::Text(std::to_string(c.status())));
    return kPostingFailed;
  }
  // The first posted line gives both the date and the first cutoff date; WriteHistoryLine moves
  // the cutoff on from there.
  const host::core::Date date = line_.Day(line::DATE);
  c.PutText(history_, hh::BANKCODE, bank_code_)
      .PutI32(history_, hh::SEQUENCENO, sequence_)
      .CopySame(history_, line_, {"STMTNO", "DFAULTCODE", "DFAULTDESC", "BANKNO", "IMPORTFILE"})
      .PutText(history_, hh::TEMPLATE, FieldText(in_, TEMPLATE))
      .PutI16(history_, hh::FORMAT, FieldInt16(in_, FORMAT))
      .PutI16(history_, hh::SWAMOUNTS, FieldInt16(in_, SWAMOUNTS))
      .PutI16(history_, hh::SWCLEAR, FieldInt16(in_, SWCLEAR))
      .PutI16(history_, hh::SWUNRECON, FieldInt16(in_, SWUNRECON))
      .PutI16(history_, hh::SWPURGE, FieldInt16(in_, SWPURGE))
      .PutI16(history_, hh::SWREVERSE, FieldInt16(in_, SWREVERSE))
      .PutText(history_, hh::BANKINFILE, FieldText(in_, BANKINFILE))
      .PutText(history_, hh::REMARKS, FieldText(in_, REMARKS))
      .PutText(history_, hh::FMTNAME, FieldText(in_, FMTNAME))
      .PutDay(history_, hh::STMTDATE, FieldDate(in_, STMTDATE))
      .PutDay(history_, hh::DATE, date)
      .PutDay(history_, hh::CUTOFFDATE, date)
      .Run(SvInsert, history_);
  SetFieldDate(in_, CUTOFFDATE, date);
  if (c.failed()) ErrPost(in_, kHistoryHeaderFailed, MessageArg::Text(std::to_string(c.status())));
  return c.status();
}

Status ReconciliationRun::WriteHistoryLine() {
  MeterText(in_, kHistoryLine, line_.Text(line::REFERENCE));
  const host::core::Date date = line_.Day(line::DATE);
  // The cutoff only moves forward: lines dated the 5th, the 12th and the 9th leave the 12th. The
  // header record is merely changed here; the update of history_ at the end of Run stores it.
  if (date.ymd > history_.Day(hh::CUTOFFDATE).ymd) {
    history_.PutDay(hh::CUTOFFDATE, date);
    SetFieldDate(in_, CUTOFFDATE, date);
  }
  const bool group_line = line_.I16(line::IMPSTATUS) == 8;
  Chain c;
  c.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, history_lines_)
      .PutText(history_lines_, hd::BANKCODE, bank_code_)
      .PutI32(history_lines_, hd::SEQUENCENO, sequence_)
      .PutI32(history_lines_, hd::COUNTER, history_count_ + 1)
      .PutI32(history_lines_, hd::ORIGCOUNT, line_.I32(line::COUNTER))
      .PutDay(history_lines_, hd::DATE, date)
      .CopyFrom(history_lines_, line_, line::AMOUNT, hd::AMOUNT)
      .CopySame(history_lines_, line_,
                {"QMREF", "REFERENCE", "STATUS", "UNIQUIFIER", "IMPSTATUS", "PREVSTATUS",
                 "ENTRYTYPE", "STMTNO", "PREVRECAMT"})
      .PutDec(history_lines_, hd::QMAMOUNT,
              group_line ? line_.Dec(line::AMOUNT) : line_.Dec(line::QMAMOUNT));
  // Each name in the list must exist in both the line and the history line view, as it serves as
  // source and target.
  for (std::string_view name : kHistoryCopied) c.CopyFrom(history_lines_, line_, name, name);
  c.Run(SvInsert, history_lines_).Run(SvPost, history_lines_);
  if (c.failed()) {
    ErrPost(in_, kHistoryFailed, MessageArg::Text(std::to_string(c.status())));
    return kPostingFailed;
  }
  // Raised only after a successful insert, so the numbers under one header have no gaps.
  ++history_count_;
  return 0;
}

// Called for each posted line of a group, but only the first does the work: it sets the group's
// STATUS to 1, and the later ones stop at that status, so the group gets one history row.
Status ReconciliationRun::MoveGroupToHistory() {
  const std::int32_t number = line_.I32(line::MTMUNIQ);
  if (!ReadGroup(number)) {
    SessionTrace(in_, "Failed to locate QMRIMPMM header record for MTM Sequence: " +
                          std::to_string(number) + ")");
    ErrPost(in_, kReconcileWriteFailed);
    return kPostingFailed;
  }
  if (groups_.I16(group::STATUS) == 1) return 0;
  Chain c;
  c.PutI16(groups_, group::STATUS, 1)
      .Run(SvUpdate, groups_)
      .Run(SvPost, groups_)
      .Run(SvInit, history_groups_)
      .PutText(history_groups_, hm::BANKCODE, bank_code_)
      .PutI32(history_groups_, hm::SEQUENCENO, sequence_)
      .PutI32(history_groups_, hm::UNIQUIFIER, number)
      .CopySame(history_groups_, groups_,
                {"DESC", "BKAMOUNT", "QMAMOUNT", "NOENTRIES", "CNTBANK", "CNTQM"})
      .PutI16(history_groups_, hm::STATUS, 1)
      .Run(SvInsert, history_groups_)
      .Run(SvPost, history_groups_);
  if (c.failed()) {
    SessionTrace(in_, "Failed to insert record into QMRIMPHM");
    ErrPost(in_, kReconcileWriteFailed);
    return kPostingFailed;
  }
  return 0;
}

// With old_ 60 and new_ 160 both balances rise by 100, while PLINPREV rises by the full 160. The
// bank is read again first, so the row updated here already has the history number raised by
// LineHistory.
Status ReconciliationRun::UpdateBankReconciliation() {
  Chain c;
  c.Run(SvInit, bank_).PutText(bank_, bank::BANKCODE, bank_code_).Run(SvRead, bank_);
  if (!c.failed()) {
    const Decimal change = DifferenceOf(new_, old_);
    c.PutDec(bank_, bank::BALBANK, SumOf(bank_.Dec(bank::BALBANK), change))
        .PutDec(bank_, bank::BALRUNBANK, SumOf(bank_.Dec(bank::BALRUNBANK), change))
        .PutDec(bank_, bank::PLINPREV, SumOf(bank_.Dec(bank::PLINPREV), new_))
        .Run(SvUpdate, bank_)
        .Run(SvPost, bank_);
  }
  if (c.failed()) {
    ErrPost(in_, kBankUpdateFailed, MessageArg::Text(bank_code_));
    return kPostingFailed;
  }
  return 0;
}

// Must run after UpdateBankReconciliation, as it copies the new balances. It only fills history_;
// the caller does the update. The bank's statement date replaces the one WriteHistoryHeader took
// from the view's field.
Status ReconciliationRun::CopyBankToHistoryHeader() {
  Chain c;
  c.Run(SvInit, bank_).PutText(bank_, bank::BANKCODE, bank_code_).Run(SvRead, bank_);
  if (c.failed()) return c.status();
  // With BALRUNBANK 1000, PLINPREV 160 and PLINIMP 200 the header gets 1040; the bank's own
  // running balance is not changed.
  const Decimal running =
      SumOf(DifferenceOf(bank_.Dec(bank::BALRUNBANK), bank_.Dec(bank::PLINPREV)),
            bank_.Dec(bank::PLINIMP));
  c.PutDay(history_, hh::STMTDATE, bank_.Day(bank::CURSTMTDTE))
      .PutDay(history_, hh::LSTSTMTDTE, bank_.Day(bank::LSTSTMTDTE))
      .PutDay(history_, hh::PLINDATEFR, bank_.Day(bank::FSTIMPDATE))
      .PutDay(history_, hh::PLINDATETO, bank_.Day(bank::LSTIMPDATE))
      .PutDec(history_, hh::PLINIMP, bank_.Dec(bank::PLINIMP))
      .PutDec(history_, hh::PLINMATCH, bank_.Dec(bank::PLINMATCH))
      .PutDec(history_, hh::PLINPREV, bank_.Dec(bank::PLINPREV))
      .PutDec(history_, hh::BALRUNBANK, running)
      .PutDec(history_, hh::BALRUNCURR, bank_.Dec(bank::BALRUNCURR));
  return c.status();
}

// Posts all selected lines, the bank balances and the history in one transaction, so an error in
// one line or a cancel undoes the lines before it too. Status 5 is the unmatched one, and an empty
// category selects the lines of all categories.
Status ReconciliationRun::Run() {
  char text[21] = {};
  MessageFormat(in_, kReconciledDescription, "", "", "", text, 20);
  description_ = host::core::Trimmed(text);
  std::string filter = "BANKCODE = " + Quoted(bank_code_) +
                       " AND IMPSTATUS != 5 AND SWPOSTTOQM = 0";
  if (!category_.empty()) filter += " AND CATEGORY = " + Quoted(category_);
  if (IsError(TransactionBegin(in_))) {
    ErrPost(in_, kLineUpdateFailed, MessageArg::Text("Transaction begin"));
    SessionTrace(in_, "Failed to clear batches");
    return kPostingFailed;
  }
  // The keys are gathered before the loop because posting sets SWPOSTTOQM, a field of the filter;
  // each line is then read afresh by its key.
  std::vector<SelectedLine> keys;
  Status s = SelectLineKeys(in_, kLinesSlot, filter, 0, &keys);
  if (IsError(s)) keys.clear();  // no selection: nothing to post
  for (const SelectedLine& k : keys) {
    if (const Status read = ReadLineByKey(in_, kLineRowsSlot, bank_code_, k); IsError(read)) {
      ErrPost(in_, kReconcileWriteFailed);
      return Fail(read);
    }
    // An answer of 1 from the meter is the user's cancel. It is rolled back here and not through
    // Fail, so that kCancelled goes back as it is.
    if (MeterText(in_, kPostingLine, k.reference) == 1) {
      TransactionRollback(in_);
      return kCancelled;
    }
    if (const Status done = Line(); IsError(done)) return Fail(done);
  }
  // The balances follow the reconciled transactions or nothing is posted.
  if (IsError(s = UpdateBankReconciliation())) return Fail(s);
  if (header_written_) {
    Chain c;
    // The update also stores the latest cutoff date that WriteHistoryLine left in the record.
    c.Then([&] { return CopyBankToHistoryHeader(); }).Run(SvUpdate, history_);
    if (c.failed()) {
      ErrPost(in_, kHistoryHeaderFailed, MessageArg::Text(std::to_string(c.status())));
      return Fail(c.status());
    }
    MessagePost(in_, kHistoryWritten);
  }
  if (IsError(TransactionCommit(in_))) {
    ErrPost(in_, kLineUpdateFailed, MessageArg::Text("n/a"), MessageArg::Text("Transaction Commit"));
    SessionTrace(in_, "Failed to post reconciliation");
    return Fail(kPostingFailed);
  }
  // The history flag is asked as well because a status 7 line that changed no amount leaves
  // posted_ at 0 and is posted all the same.
  if (posted_ > 0 || header_written_)
    MessagePost(in_, category_.empty() ? kReconciliationPosted : kCategoryPosted,
                MessageArg::Text(category_));
  else
    MessagePost(in_, kNothingToPost);
  return 0;
}

}  // namespace

// Makes sure every view the run needs is there before a transaction begins, so a missing one ends
// the command with nothing to roll back. The history pair must be open before it can be composed,
// and the run is built last because its records are bound to these slots.
Status PostReconciliation(Instance& in) {
  QmViewHandle v;
  if (!Slot(in, kTransactionSlot, &v) || !Slot(in, kTransactionRowsSlot, &v) ||
      !Slot(in, kLinksSlot, &v)) {
    ErrPost(in, kHeadersMissing);
    return kPostingFailed;
  }
  if (!Slot(in, kLinesSlot, &v) || !Slot(in, kLineRowsSlot, &v) || !Slot(in, kBankRowsSlot, &v)) {
    SessionTrace(in, "Error Opening History views");
    return kPostingFailed;
  }
  // The history header and its lines compose each other.
  const bool history_open = standalone::SubviewEnsureOpen(in, kHistorySlot) == 0 &&
                            standalone::SubviewEnsureOpen(in, kHistoryLinesSlot) == 0;
  if (!history_open) {
    SessionTrace(in, "Error Opening History views");
    return kPostingFailed;
  }
  const standalone::ComposeRow rows[] = {{kHistorySlot, 1, {kHistoryLinesSlot}},
                                         {kHistoryLinesSlot, 1, {kHistorySlot}}};
  if (IsError(standalone::SubviewsCompose(in, rows))) {
    SessionTrace(in, "Error Composing QM Imp History views");
    return kPostingFailed;
  }
  if (!Slot(in, kGroupSlot, &v)) {
    SessionTrace(in, "Error Opening MTM header view.");
    return kPostingFailed;
  }
  if (!Slot(in, kHistoryGroupsSlot, &v)) {
    SessionTrace(in, "Error Opening MTM History header view.");
    return kPostingFailed;
  }
  ReconciliationRun run(in);
  // The status is kept while the history views are closed, so they are closed after a failed or
  // cancelled run too; the run's history records must not be used after that.
  const Status s = run.Run();
  // The history views are closed and forgotten after each posting.
  standalone::SubviewClose(in, kHistoryLinesSlot);
  standalone::SubviewClose(in, kHistorySlot);
  return s;
}

}  // namespace qm::matching::QMPLIN
