// QM0095 posting: the entries of a batch, their check and their details
// (batch_posting.h).
#include <cstdio>
#include <string>
#include <vector>

#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTMS/layout.h"
#include "QMPJHD/layout.h"
#include "batch_posting.h"
#include "cheques.h"
#include "diagnostics.h"
#include "eft_writer.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/transaction_modes.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"
#include "job_cost.h"
#include "run_steps.h"
#include "tax_tracking.h"
#include "totals.h"
#include "transfer_batches.h"

namespace qm::posting {

using namespace framework;
using host::core::Date;
using host::core::Decimal;
// The entry, its details and its journal header, by their layouts' numbers.
namespace BTHD = batch::QMBTHD;
namespace BTDT = batch::QMBTDT;
namespace PJHD = transactions::QMPJHD;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int32_t kBatchMeter = 37961, kTotalDiffers = 38027;
constexpr std::int16_t kModeAny = 10, kModeSubDetails = 99;
// The two values belong to different fields: kTransferBatch is compared with the batch run's
// batch_type, kApplyDocument with ALLOCMODE, which the entry and each of its details carry
// separately.
constexpr std::int16_t kTransferBatch = 1, kApplyDocument = 3;

// A refusal costs one entry: BtchRead undoes it, records the error and reads the next. A failure
// ends BtchRead with run_failed set, and no further entry is read.
enum class Outcome { kAccepted, kRefused, kFailed };

// Records the kind for the posting error, then looks at run_failed. A writer that has already
// failed the run therefore turns the refusal into a failure, and BtchRead stops instead of going
// on to the next entry.
Outcome Refuse(Instance& in, std::int16_t error_kind) {
  BatchRun& b = BatchRunOf(in);
  b.error_kind = error_kind;
  return RunStateOf(in).run_failed ? Outcome::kFailed : Outcome::kRefused;
}

// With an empty text nothing is reported from here and the status is not used; the flag and the
// outcome are the same either way.
Outcome Fail(Instance& in, std::string_view what, Status s) {
  if (!what.empty()) Diagnostics(in, what, s);
  RunStateOf(in).run_failed = true;
  return Outcome::kFailed;
}

// The numbered fields of a block, 1 to 5, follow one another.
static_assert(BTHD::ACCTREC5 == BTHD::ACCTREC1 + 4 && BTHD::ACCTEXP5 == BTHD::ACCTEXP1 + 4);
static_assert(BTDT::TXREC5HC == BTDT::TXREC1HC + 4 && BTDT::AMTTAXREC5 == BTDT::AMTTAXREC1 + 4 &&
              BTDT::TXEXP5HC == BTDT::TXEXP1HC + 4 && BTDT::AMTTAXEXP5 == BTDT::AMTTAXEXP1 + 4 &&
              BTDT::TXALL5HC == BTDT::TXALL1HC + 4 && BTDT::TXALL5TC == BTDT::TXALL1TC + 4);

// A rate block of the entry, from its home currency field on: home
// currency, rate type, source currency, date, rate, spread, operation and
// date matching, in that order.
static_assert(BTHD::BK2GLDTMTH == BTHD::BK2GLCURHM + 7 && BTHD::BT2GLDTMTH == BTHD::BT2GLCURHM + 7);
// Takes eight consecutive fields, from first to first + 7, so the record read must hold the whole
// block. ReadGlEntry calls it with BK2GLCURHM and BT2GLCURHM and lists all sixteen fields.
glentries::GLRateBlock RateBlock(const RecordRead& r, std::int32_t first) {
  glentries::GLRateBlock block;
  block.home_currency = r.Text(first);
  block.rate_type = r.Text(first + 1);
  block.source_currency = r.Text(first + 2);
  block.date = r.Day(first + 3);
  block.rate = r.Dec(first + 4);
  block.spread = r.Dec(first + 5);
  block.operation = r.I16(first + 6);
  block.date_matching = r.I16(first + 7);
  return block;
}

// The entry as the G/L writers take it, its fields read whole.
void ReadGlEntry(Instance& in, const ViewRecord& entry, const ViewRecord& payee) {
  BatchRun& b = BatchRunOf(in);
  RecordRead& h = RunStateOf(in).fills.gl_entry_read;
  // The list and the assignments below go together: a field newly taken from h has to be added
  // here as well. The read buffer lives in the run state and is filled again for each entry.
  h.Read(entry,
         {BTHD::BATCHID,    BTHD::ENTRYNO,    BTHD::ENTRYTYPE,  BTHD::TEXTDESC,   BTHD::DATE,
          BTHD::FISCYR,     BTHD::PERIOD,     BTHD::TOTAMOUNT,  BTHD::FUNCAMOUNT, BTHD::BANKAMOUNT,
          BTHD::BTCHNODEC,  BTHD::CLASSTYPE,  BTHD::NODETAILS,  BTHD::MISCCODE,   BTHD::BK2GLCURHM,
          BTHD::BK2GLRTTYP, BTHD::BK2GLCURSR, BTHD::BK2GLDATE,  BTHD::BK2GLRATE,  BTHD::BK2GLSPRD,
          BTHD::BK2GLOP,    BTHD::BK2GLDTMTH, BTHD::BT2GLCURHM, BTHD::BT2GLRTTYP, BTHD::BT2GLCURSR,
          BTHD::BT2GLDATE,  BTHD::BT2GLRATE,  BTHD::BT2GLSPRD,  BTHD::BT2GLOP,    BTHD::BT2GLDTMTH,
          BTHD::ACCTREC1,   BTHD::ACCTEXP1,   BTHD::ACCTREC2,   BTHD::ACCTEXP2,   BTHD::ACCTREC3,
          BTHD::ACCTEXP3,   BTHD::ACCTREC4,   BTHD::ACCTEXP4,   BTHD::ACCTREC5,   BTHD::ACCTEXP5});
  glentries::GLEntry& e = b.gl_entry;
  // Starts from an empty entry, because the payee's name and code are set only when there is a
  // payee; otherwise those of the entry before would remain.
  e = glentries::GLEntry{};
  e.batch_id = h.Raw(BTHD::BATCHID);
  e.entry_no = h.Raw(BTHD::ENTRYNO);
  e.entry_type = h.I16(BTHD::ENTRYTYPE);
  // A deposit entry whose own reference is empty or all blanks goes to the ledger under the
  // deposit's reference. In other batches the entry's reference is taken as it stands, even when
  // blank.
  e.reference = b.deposit && b.entry_ref.find_first_not_of(' ') == std::string::npos
                    ? b.deposit_ref
                    : b.entry_ref;
  e.description = h.Text(BTHD::TEXTDESC);
  e.date = h.Day(BTHD::DATE);
  e.fiscal_year = h.Raw(BTHD::FISCYR);
  e.period = h.Raw(BTHD::PERIOD);
  e.total = h.Dec(BTHD::TOTAMOUNT);
  e.functional = h.Dec(BTHD::FUNCAMOUNT);
  e.bank_amount = h.Dec(BTHD::BANKAMOUNT);
  e.bank_rates = RateBlock(h, BTHD::BK2GLCURHM);
  e.entry_rates = RateBlock(h, BTHD::BT2GLCURHM);
  e.batch_decimals = h.I16(BTHD::BTCHNODEC);
  e.class_type = h.I16(BTHD::CLASSTYPE);
  // Relies on the numbering asserted above: n = 2 reads ACCTREC1 + 2, which is ACCTREC3.
  for (int n = 0; n < 5; ++n) {
    e.recoverable_accounts[n] = h.Text(BTHD::ACCTREC1 + n);
    e.expensed_accounts[n] = h.Text(BTHD::ACCTEXP1 + n);
  }
  e.details = h.I32(BTHD::NODETAILS);
  e.batch_source = b.batch_source;
  e.source_ledger = b.source_ledger;
  e.payee = b.payee;
  // The payee view stands on this entry's record only when BtchRead found one and set b.payee, so
  // its name is not read otherwise.
  if (b.payee) {
    e.payee_name = payee.Text(batch::QMBTMS::NAME);
    e.payee_code = h.Text(BTHD::MISCCODE);
  }
}

// The detail as the G/L writers take it, its fields read whole.
void ReadGlDetail(Instance& in, const ViewRecord& detail) {
  BatchRun& b = BatchRunOf(in);
  RecordRead& d = RunStateOf(in).fills.gl_detail_read;
  d.Read(detail,
         {BTDT::DETAILNO,   BTDT::ACCTID,     BTDT::ACCTDESC,   BTDT::TEXTDESC,   BTDT::COMMENTS,
          BTDT::RCPTDESC,   BTDT::SWALLOCATE, BTDT::NOSUBDETL,  BTDT::ALLOCMODE,  BTDT::SWMANLTX,
          BTDT::ACCTQTYSW,  BTDT::QUANTITY,   BTDT::GLAMOUNT,   BTDT::GLAMTINCTX, BTDT::BKAMOUNT,
          BTDT::BKAMTINCTX, BTDT::DTLAMOUNT,  BTDT::TCAMTINCTX, BTDT::TXEXCLTC,   BTDT::TXREC1HC,
          BTDT::TXREC2HC,   BTDT::TXREC3HC,   BTDT::TXREC4HC,   BTDT::TXREC5HC,   BTDT::AMTTAXREC1,
          BTDT::AMTTAXREC2, BTDT::AMTTAXREC3, BTDT::AMTTAXREC4, BTDT::AMTTAXREC5, BTDT::TXEXP1HC,
          BTDT::TXEXP2HC,   BTDT::TXEXP3HC,   BTDT::TXEXP4HC,   BTDT::TXEXP5HC,   BTDT::AMTTAXEXP1,
          BTDT::AMTTAXEXP2, BTDT::AMTTAXEXP3, BTDT::AMTTAXEXP4, BTDT::AMTTAXEXP5, BTDT::TXALL1HC,
          BTDT::TXALL2HC,   BTDT::TXALL3HC,   BTDT::TXALL4HC,   BTDT::TXALL5HC,   BTDT::TXALL1TC,
          BTDT::TXALL2TC,   BTDT::TXALL3TC,   BTDT::TXALL4TC,   BTDT::TXALL5TC});
  glentries::GLDetail& g = b.gl_detail;
  // Cleared for the same reason as the entry: the structure is kept in the batch run and reused
  // from detail to detail.
  g = glentries::GLDetail{};
  g.detail_no = d.Raw(BTDT::DETAILNO);
  g.account = d.Raw(BTDT::ACCTID);
  g.account_description = d.Text(BTDT::ACCTDESC);
  g.description = d.Text(BTDT::TEXTDESC);
  g.comments = d.Text(BTDT::COMMENTS);
  g.receipt_description = d.Text(BTDT::RCPTDESC);
  g.allocates = d.I16(BTDT::SWALLOCATE) != 0;
  g.sub_details = d.I32(BTDT::NOSUBDETL) > 0;
  // Still true throughout the first detail, since DetailLoop clears the flag only at the end of
  // its pass.
  g.first = b.first_detail;
  g.allocation_mode = d.I16(BTDT::ALLOCMODE);
  g.manual_tax = d.I16(BTDT::SWMANLTX);
  g.quantities = d.I16(BTDT::ACCTQTYSW) != 0;
  g.quantity = d.Dec(BTDT::QUANTITY);
  g.gl_amount = d.Dec(BTDT::GLAMOUNT);
  g.gl_tax_included = d.Dec(BTDT::GLAMTINCTX);
  g.bank_amount = d.Dec(BTDT::BKAMOUNT);
  g.bank_tax_included = d.Dec(BTDT::BKAMTINCTX);
  g.amount = d.Dec(BTDT::DTLAMOUNT);
  g.tax_included = d.Dec(BTDT::TCAMTINCTX);
  g.tax_excluded = d.Dec(BTDT::TXEXCLTC);
  for (int n = 0; n < 5; ++n) {
    g.recoverable_hc[n] = d.Dec(BTDT::TXREC1HC + n);
    g.recoverable_tc[n] = d.Dec(BTDT::AMTTAXREC1 + n);
    g.expensed_hc[n] = d.Dec(BTDT::TXEXP1HC + n);
    g.expensed_tc[n] = d.Dec(BTDT::AMTTAXEXP1 + n);
    g.allocated_hc[n] = d.Dec(BTDT::TXALL1HC + n);
    g.allocated_tc[n] = d.Dec(BTDT::TXALL1TC + n);
  }
}

// The entry check, which also sets the entry's reference: its period, a
// blank reference (only a deposit batch takes its own), a duplicate
// reference among the bank's transactions, the EFT check and the details'
// accounts. Accepted, refused (the refusal's kind in the batch run's
// error_kind) or failed.
Outcome CheckEntry(Instance& in, const ViewRecord& h, const ViewRecord& c) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // Accepting printed cheques selects the cheques instead (an entry not
  // selected is passed without a posting error).
  if (st.post_type == kCheques) {
    // Every selection returns, so in this mode none of the checks below runs and the entry's
    // reference is not set here. An entry that is not selected gets no error kind, which is why it
    // does not go through Refuse.
    switch (ChequeEntryCheck(in, h)) {
      case ChequeSelection::kSelected: return Outcome::kAccepted;
      case ChequeSelection::kNotSelected: return Outcome::kRefused;
      case ChequeSelection::kFailed: return Fail(in, {}, kFailed);
    }
  }
  // Period and fiscal year are each copied onto themselves. The value does not change; an error
  // from either copy is what refuses the entry for its period.
  if (IsError(h.CopyFrom(h, "PERIOD", "PERIOD", true)) ||
      IsError(h.CopyFrom(h, "FISCYR", "FISCYR", true)))
    return Refuse(in, kind::kPeriod);
  const std::string typed = h.Text(BTHD::REFERENCE);
  if (host::core::TrimmedTrailingBlanksAndNuls(typed).empty() ||
      typed.find_first_not_of(' ') == std::string::npos) {
    // Only a deposit batch may leave the reference blank. Its entries get one built from the batch
    // and entry numbers; a typed reference is trimmed and right-aligned instead, so that
    // references compare in one form.
    if (!b.deposit) return Refuse(in, kind::kBlankReference);
    b.entry_ref = DepositEntryReference(b.batch_id, b.entry_no, h.I16(BTHD::ENTRYTYPE));
  } else {
    b.entry_ref = EntryReference(typed);
  }
  // Both conditions count: an entry flagged as printed whose total is zero or positive is handled
  // like any other entry. AddBatchTotals later uses the flag to total printed cheques apart.
  b.printed_cheque = h.I16(BTHD::SWCHQPRN) == 1 && h.Dec(BTHD::TOTAMOUNT).Sign() < 0;
  // A printed cheque takes the TrnsHdrGet path and skips the duplicate search. Failing there fails
  // the run, not just the entry.
  if (b.printed_cheque) {
    if (IsError(TrnsHdrGet(in))) return Fail(in, {}, kFailed);
  } else if (!b.reversal && b.batch_source != 4 && b.batch_source != 5 && b.batch_source != 7 &&
             b.bank.dup_check != 1) {
    // A duplicate reference: a transaction of the bank (for a transfer
    // batch the receiving bank) already has it.
    const ViewRecord search = SubviewRecord(in, kTrHeaderSearch);
    // In a transfer batch MISCCODE holds a bank code, not a payee, so the search goes to that
    // bank. For a deposit the deposit's reference is searched, not the one just built for the
    // entry.
    const std::string bank = b.batch_type == kTransferBatch ? h.Raw(BTHD::MISCCODE) : b.bank.code;
    const std::string reference = b.deposit ? b.deposit_ref : b.entry_ref;
    const std::string filter = "BANKCODE = " + host::db::FilterQuote(bank) +
                               " AND REFERENCE = " + host::db::FilterQuote(reference);
    // The order has to be chosen before the browse, which then runs in it. A search view that is
    // not open is turned into a load error here, so that it fails the run like a failed browse.
    Status s = search.open() ? SvOrder(search.view(), 7) : vs::kSubviewLoad;
    if (!IsError(s)) s = SvBrowse(search.view(), filter.c_str(), 1);
    if (IsError(s)) return Fail(in, "BtchRead - Read QMTRHD", s);
    // The filter already names bank and reference, so one successful fetch is enough to prove a
    // duplicate; the row itself is not looked at.
    if (!IsError(SvFetch(search.view()))) return Refuse(in, kind::kDuplicate);
  }
  // Unlike the checks around it, this one does not refuse the entry: an error fails the whole run.
  if (IsError(EftEntryCheck(in, h))) return Fail(in, {}, kFailed);
  // Every detail's account must exist; an applied document ends the check.
  if (b.batch_type != kTransferBatch) {
    const ViewRecord d = SubviewRecord(in, kBatchDetail);
    Status s = SvBrowse(d.view(), EntryFilter(b).c_str(), 1);
    if (IsError(s)) return Fail(in, "BtchRead - Browse QMBTDT", s);
    while (!IsError(SvFetch(d.view()))) {
      // Neither this detail nor any after it has its account looked up.
      if (d.I16(BTDT::ALLOCMODE) == kApplyDocument) break;
      const std::string account = d.Raw(BTDT::ACCTID);
      std::string description;
      // A blank account is refused without a lookup. The description is asked for only because
      // FindGLAcctRecord needs somewhere to put it.
      if (host::core::TrimmedTrailingBlanksAndNuls(account).empty() ||
          IsError(FindGLAcctRecord(in, account, &description)))
        return Refuse(in, kind::kDetailAccount);
    }
  }
  (void)st;
  (void)c;
  return Outcome::kAccepted;
}

// The charge and cost documents of a job-related detail (accepting printed
// cheques writes none).
bool JobCostDocumentsRefused(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  // Despite reading like a question, this writes the documents: the last operand posts them, and
  // the conditions before it keep that from happening unless the detail is job-related, job
  // costing is active and the run is not accepting cheques.
  return RunStateOf(in).post_type != kCheques && JobCostActive(in) && d.I16(BTDT::SWJOB) == 1 &&
         IsError(JobCostDocumentsPost(in, h, d));
}

// Posts one detail: accepted, refused (its entry) or failed (the run).
Outcome PostDetail(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // Adds the detail's bank amount and its excluded tax: 100.00 and 5.00 raise the entry's bank
  // amount by 105.00. When the entry itself applies documents nothing is added, so the amount
  // stays at the zero set by DetailLoop.
  if (h.I16(BTHD::ALLOCMODE) != kApplyDocument)
    b.bank_amount = SumOf(b.bank_amount, SumOf(d.Dec(BTDT::BKAMOUNT), d.Dec(BTDT::TXEXCLBC)));
  // Without the G/L application the amount goes to the account through UpdateAcct. This is the
  // detail's side; PostEntry does the bank's side once per entry.
  if (SessionBlockOf(in).app_gl == 0 &&
      IsError(UpdateAcct(in, d.Raw(BTDT::ACCTID), h.Raw(BTHD::PERIOD), d.Dec(BTDT::GLAMOUNT))))
    return Fail(in, {}, kFailed);
  if (IsError(PostJrnlDtlAdd(in))) return Fail(in, {}, kFailed);
  // The detail as the G/L writers take it (the ledger documents' texts too).
  ReadGlDetail(in, d);
  // An allocated detail goes to its subledger, and only the others may make job cost documents. A
  // refusal here comes after lines have been written, which is why BtchRead takes a snapshot and a
  // savepoint before PostEntry.
  if (d.I16(BTDT::SWALLOCATE) != 0) {
    if (IsError(SubledgerDocumentDispatch(in, h, d))) return Refuse(in, kind::kDetailRefused);
  } else if (JobCostDocumentsRefused(in, h, d)) {
    return Refuse(in, kind::kDetailRefused);
  }
  // The G/L writer keeps a failure flag of its own, which fails the run even when the call answers
  // no error.
  if (IsError(b.gl.GLTransDtlAdd(b.gl_entry, b.gl_detail, b.gl_bank)) || b.gl.run_failed)
    return Fail(in, {}, kFailed);
  // TrnsDtlAdd inserts the line (unless cheque printing wrote it).
  if (IsError(TrnsDtlAdd(in)) || IsError(TrnsDtlSubAdd(in))) return Fail(in, {}, kFailed);
  if (IsError(PostJrnlJobLines(in, h, d))) return Fail(in, {}, kFailed);
  if (IsError(TransferDetlAdd(in, d))) return Fail(in, {}, kFailed);
  (void)st;
  return Outcome::kAccepted;
}

// The detail loop of an accepted entry.
Outcome DetailLoop(Instance& in, const ViewRecord& h) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // Reset for each entry, because PostDetail adds to it. The other running sum, detail_total, is
  // reset by PostEntry before this loop.
  b.bank_amount = Decimal();
  b.entry_desc.clear();
  b.entry_comments.clear();
  b.first_detail = true;
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  Status s = SvBrowse(d.view(), EntryFilter(b).c_str(), 1);
  if (IsError(s)) return Fail(in, "BtchRead - Browse QMBTDT", s);
  while (!IsError(SvFetch(d.view()))) {
    // Fetched once per entry, ahead of the first PostDetail. An entry without details never gets
    // here.
    if (b.first_detail) LedgerBatchGet(in, h, d);
    // The description kept is the first one that is not empty, while the comments are overwritten
    // each time and end as the last detail's, even if that is empty.
    if (b.entry_desc.empty()) b.entry_desc = d.Text(BTDT::TEXTDESC);
    b.entry_comments = d.Text(BTDT::COMMENTS);
    const Outcome o = PostDetail(in, h, d);
    // Details already posted are left as they are; undoing them is BtchRead's task, through the
    // savepoint.
    if (o != Outcome::kAccepted) return o;
    TaxTrackingAmounts(in, h, d);
    // This sum must reach the entry's TOTAMOUNT. Details of 80.00 with 4.00 excluded tax and 20.00
    // with 1.00 give 105.00. With no details it stays zero, and only an entry with a zero total
    // passes.
    b.detail_total = SumOf(b.detail_total, SumOf(d.Dec(BTDT::DTLAMOUNT), d.Dec(BTDT::TXEXCLTC)));
    char meter[64];
    std::snprintf(meter, sizeof meter, "%s %s %s %6d", b.batch_id.c_str(), b.entry_no.c_str(),
                  d.Raw(BTDT::DETAILNO).c_str(), st.errors_written);
    MeterText(in, kBatchMeter, meter);
    // No tax tracking for an allocated detail of an entry whose type is not 0, nor for any detail
    // when multi_lock is 1, the batch is a transfer or its source is 8. TaxTrackingAmounts above
    // has run in all these cases.
    const bool tax_excluded = (h.I16(BTHD::ENTRYTYPE) != 0 && d.I16(BTDT::SWALLOCATE) != 0) ||
                              b.multi_lock == 1 || b.batch_type == kTransferBatch ||
                              b.batch_source == 8;
    if (!tax_excluded && IsError(TaxTrackingAdd(in, h, d))) return Fail(in, {}, kFailed);
    // Last in the pass, because LedgerBatchGet and ReadGlDetail both depend on the flag while the
    // first detail is posted.
    b.first_detail = false;
  }
  return Outcome::kAccepted;
}

// The entry's bank amount into the batch totals the bank update uses.
void AddBatchTotals(Instance& in, const ViewRecord& h) {
  // For a period from 1 to 31 March, an entry dated 28 February adds to batch, reconcilable,
  // before_period and in_period, as in_period tests only the period's end. One dated 2 April adds
  // to batch alone. A printed cheque also adds to printed_cheques and never to before_period.
  RunTotals& t = RunStateOf(in).totals;
  const BatchRun& b = BatchRunOf(in);
  const Decimal amount = b.bank_amount;
  const Date date = h.Day(BTHD::DATE);
  t.batch = SumOf(t.batch, amount);
  // Reconcilable: dated on or before the period's end, printed cheques too.
  if (!(b.bank.period_end < date)) t.reconcilable = SumOf(t.reconcilable, amount);
  if (b.printed_cheque) {
    t.printed_cheques = SumOf(t.printed_cheques, amount);
    if (!(b.bank.period_end < date)) t.in_period = SumOf(t.in_period, amount);
    return;
  }
  if (date < b.bank.period_start) t.before_period = SumOf(t.before_period, amount);
  if (!(b.bank.period_end < date)) t.in_period = SumOf(t.in_period, amount);
}

// An accepted entry through every writer.
Outcome PostEntry(Instance& in, const ViewRecord& h, const ViewRecord& payee) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // The flag is part of b.gl, so if this entry is refused, Restore brings it back and the next
  // entry starts the control again.
  if (b.gl.control_pending && IsError(b.gl.GLControlStart())) return Fail(in, {}, kFailed);
  // The entries of a deposit share one transaction header and take no number of their own here.
  // The counter is in the totals, so a refused entry gives its number back.
  if (!b.deposit) ++st.totals.uniquifier;
  b.detail_total = Decimal();
  st.fills.header_values_filter.clear();
  if (IsError(TransferBctlWrite(in, h)) || IsError(TransferBtchGenerate(in, h)))
    return Fail(in, {}, kFailed);
  if (IsError(TrnsHdrInit(in))) return Fail(in, {}, kFailed);
  ReadGlEntry(in, h, payee);
  if (IsError(b.gl.GLTransHdrInit(b.gl_entry, b.gl_bank))) return Fail(in, {}, kFailed);
  if (st.post_type != kCheques) {
    // Read after GLTransHdrInit has set up the ledger entry. The same number goes into the journal
    // header and the transaction header, so that both point to one ledger entry.
    b.gl_entry_no = SubviewRecord(in, kGlEntries).I32(2);
    const ViewRecord pj = SubviewRecord(in, kPjHeader);
    Status s = SvInit(pj.view());
    if (!IsError(s)) s = pj.PutI32(PJHD::POSTSEQ, st.options.npstseqn);
    if (!IsError(s)) s = pj.PutI32(PJHD::POSTENTRY, b.gl_entry_no);
    if (!IsError(s)) s = SubviewRecord(in, kTrHeader).PutI32("POSTENTRY", b.gl_entry_no);
    if (IsError(s)) return Fail(in, "BtchRead - Init QMPJHD", s);
    PJOptHdrAdd(in);
  }
  SubviewRecord(in, kBatchSubDetail).Mode(kModeSubDetails);
  const Outcome o = DetailLoop(in, h);
  if (o != Outcome::kAccepted) return o;
  // Known only after every detail has been posted, and treated as a failure of the run, not as a
  // refusal of the entry.
  if (Compare(h.Dec(BTHD::TOTAMOUNT), b.detail_total) != 0) {
    ErrPost(in, kTotalDiffers, MessageArg::Text(b.batch_id), MessageArg::Text(b.entry_no));
    return Fail(in, {}, kFailed);
  }
  AddBatchTotals(in, h);
  // Runs after the detail loop because the headers depend on sums that are complete only then. The
  // calls stop at the first error.
  if (IsError(TrnsHdrAdd(in)) || IsError(TrnsHdrChqUpdate(in)) || IsError(TrnsHdrUpdate(in)))
    return Fail(in, {}, kFailed);
  if (IsError(b.gl.GLTransDtlBnkAdd(b.gl_entry, b.gl_detail, b.gl_bank)) ||
      IsError(b.gl.GLTransHdrAdd(b.gl_entry, b.gl_detail, b.gl_bank)) || b.gl.run_failed)
    return Fail(in, {}, kFailed);
  if (IsError(PostJrnlHdrAdd(in))) return Fail(in, {}, kFailed);
  // The bank's account takes the whole entry amount once, where the details' accounts were updated
  // one by one in PostDetail.
  if (IsError(UpdateAcct(in, b.bank.account, h.Raw(BTHD::PERIOD), b.bank_amount)) ||
      IsError(UpdateMisc(in, h.Raw(BTHD::MISCCODE), h.Dec(BTHD::MISCAMOUNT))))
    return Fail(in, {}, kFailed);
  // The lines the entry wrote, and the optional fields of its transaction
  // and journal headers, are held by their views until Post; so are a
  // reversal's details, which now name the transaction they created.
  for (int slot : {kTrDetail, kPjDetail, kTrHeaderValues, kPjHeaderValues, kBatchDetail}) {
    // Outside a reversal the batch details are only read, so there is nothing to post for them.
    if (slot == kBatchDetail && !b.reversal) continue;
    if (SubviewPair(in, slot).instance == 0) continue;  // no journal when accepting cheques
    const Status s = SvPost(SubviewPair(in, slot));
    if (IsError(s))
      return Fail(in,
                  slot == kTrDetail         ? "BtchRead - Post QMTRDT"
                  : slot == kPjDetail       ? "BtchRead - Post QMPJDT"
                  : slot == kTrHeaderValues ? "BtchRead - Post QMTRHDO"
                  : slot == kPjHeaderValues ? "BtchRead - Post QMPJHDO"
                                            : "BtchRead - Post QMBTDT",
                  s);
  }
  if (IsError(TransferBtchInsert(in))) return Fail(in, {}, kFailed);
  // Comes after everything that can refuse the entry, so a refused entry leaves no records in the
  // payment file. If the entry's mark or its commit fails afterwards, the run fails and the file
  // is not delivered.
  if (IsError(EftEntryWrite(in, h))) return Fail(in, "BtchRead - EftEntryWrite", kFailed);
  // BtchRead closes the transfer batch and inserts the deposit header only when some entry has set
  // this.
  b.batch_accepted = true;
  return Outcome::kAccepted;
}

// What an entry changes of the run's state, kept to give back when the
// entry is refused after its writers began.
struct EntrySnapshot {
  RunTotals totals;
  glentries::GLEntryWriter gl;
  bool header_started, batch_accepted;
  int something_posted;
  // A deposit's header rolls up every entry's lines.
  std::vector<std::pair<std::string, Decimal>> deposit_amounts;
  std::int32_t deposit_lines = 0;
  // The generated transfer batch being filled.
  TransferState transfer;
  // The ledger batches the entry created and the totals it added.
  LedgerRun ledgers;
};

// The sums a deposit's header gathers in its view. The header is inserted only after the last
// entry, so rolling back rows cannot bring these values back; a further rolled-up field must be
// added here too.
constexpr const char* kRolledUp[] = {"SRCEAMOUNT", "BANKAMOUNT", "GLAMOUNT", "MISCAMOUNT",
                                     "TAXAMOUNT", "ORIGAMOUNT"};

EntrySnapshot Snapshot(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // The values follow the order in which the members are declared. The two deposit members start
  // empty and are filled below.
  EntrySnapshot snap{st.totals, b.gl, b.header_started, b.batch_accepted, st.something_posted,
                     {}, 0, TransferStateOf(in), b.ledgers};
  // Before the header is started it holds no sums to keep; the saved header_started, still false,
  // is then enough.
  if (b.deposit && b.header_started) {
    const ViewRecord tr = SubviewRecord(in, kTrHeader);
    for (const char* f : kRolledUp) snap.deposit_amounts.emplace_back(f, tr.Dec(f));
    snap.deposit_lines = tr.I32("NODETAILS");
  }
  return snap;
}

// Gives the entry's changes back: its rows to the savepoint, the lines its
// views still held, the run state.
Status Restore(Instance& in, const EntrySnapshot& snap) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // The run state is given back even when the rollback fails; its status is answered at the end,
  // and BtchRead then fails the run.
  Status s = TransactionRollback(in);
  // Lines inserted but not yet posted are held by their views, out of reach of the rollback, and
  // would otherwise go out with the next entry's Post.
  for (int slot : {kTrDetail, kPjDetail, kGlDetails, kTrSubDetail})
    if (SubviewPair(in, slot).instance != 0) SvCancel(SubviewPair(in, slot));
  st.totals = snap.totals;
  b.gl = snap.gl;
  b.header_started = snap.header_started;
  b.batch_accepted = snap.batch_accepted;
  st.something_posted = snap.something_posted;
  TransferRestore(in, snap.transfer);
  b.ledgers = snap.ledgers;
  // Tests the value restored just above. If the refused entry was the one that started the header,
  // there are no saved sums and nothing is put back.
  if (b.deposit && b.header_started) {
    const ViewRecord tr = SubviewRecord(in, kTrHeader);
    for (const auto& [field, amount] : snap.deposit_amounts)
      if (!IsError(s)) s = tr.PutDec(field, amount);
    if (!IsError(s)) s = tr.PutI32("NODETAILS", snap.deposit_lines);
  }
  return s;
}

// A refused entry of a reversal batch made no transaction: its details are
// left naming none (the reversal inserted them naming the one it expected).
Status ForgetExpectedTransaction(Instance& in) {
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  Status s = SvBrowse(d.view(), EntryFilter(BatchRunOf(in)).c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(d.view()))) {
    // Details that name no transaction are passed over, so only those that change are updated.
    if (d.I32(BTDT::NEWREVUNIQ) == 0) continue;
    s = d.PutI32(BTDT::NEWREVUNIQ, 0);
    if (!IsError(s)) s = SvUpdate(d.view());
  }
  // The updates are held by the view until this Post.
  if (!IsError(s)) s = SvPost(d.view());
  if (IsError(s)) Diagnostics(in, "BtchRead - Update QMBTDT", s);
  return s;
}

// Marks the entry on its batch header: SWPOSTED 1.
Status MarkEntry(Instance& in, const ViewRecord& h) {
  Status s = h.PutI16("SWPOSTED", 1);
  if (!IsError(s)) s = h.Mode(kModeAny);
  if (!IsError(s)) s = SvUpdate(h.view());
  // Put back whether or not the update succeeded, since the same view goes on reading the batch's
  // entries in BtchRead.
  h.Mode(0);
  if (IsError(s)) Diagnostics(in, "BtchRead - Update QMBTHD", s);
  return s;
}

}  // namespace

// Drops outer blanks, keeps inner ones and right-aligns to kReferenceSize: " AB12 " becomes "AB12"
// with blanks in front. A longer text keeps its first characters and loses the rest; an empty or
// blank one gives all blanks.
std::string EntryReference(std::string_view typed) {
  const auto first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(kReferenceSize, ' ');
  std::string_view t = typed.substr(first);
  t = t.substr(0, t.find_last_not_of(' ') + 1);
  if (t.size() >= kReferenceSize) return std::string(t.substr(0, kReferenceSize));
  return std::string(kReferenceSize - t.size(), ' ') + std::string(t);
}

std::string DepositEntryReference(std::string_view batch_id, std::string_view entry_no,
                                  std::int16_t entry_type) {
  const std::string batch = host::core::TrimmedTrailingBlanksAndNuls(batch_id),
                    entry(entry_no.substr(0, kEntryNoSize));
  // Only the digits of the batch number count, so "B12" gives 12. The number is used for entry
  // type 1 alone.
  long number = 0;
  for (char ch : batch)
    if (ch >= '0' && ch <= '9') number = number * 10 + (ch - '0');
  char text[32];
  if (entry_type == 1) {
    // The whole six-digit batch number and the entry number (11
    // characters), right-aligned as every reference is.
    std::snprintf(text, sizeof text, "%06ld%s", number % 1000000, entry.c_str());
    return EntryReference(text);
  }
  // The other types keep the batch number as text: "000123" and "00004" give "000123-00004", and a
  // shorter number is filled with blanks on its left. The result is cut at kReferenceSize.
  std::snprintf(text, sizeof text, "%6s-%s", batch.c_str(), entry.c_str());
  return std::string(text).substr(0, kReferenceSize);
}

// Number 42 without a prefix is right-aligned with blanks in twelve places. With prefix "DP" it
// becomes "000000000042" and then "DP0000000042"; a one-letter prefix gets a blank as its second
// character. The prefix replaces only zeros, as a positive 32-bit number has at most ten digits.
// With a prefix, the last kReferenceSize characters are answered.
std::string DepositNumberText(std::int32_t number, std::string_view prefix) {
  char text[32];
  const std::string p = host::core::TrimmedTrailingBlanksAndNuls(prefix);
  if (p.empty()) {
    std::snprintf(text, sizeof text, "%12d", static_cast<int>(number));
    return text;
  }
  std::snprintf(text, sizeof text, "%012d", static_cast<int>(number));
  std::string out(text);
  std::string two(prefix.substr(0, 2));
  two.resize(2, ' ');
  out.replace(0, 2, two);
  return out.substr(out.size() - kReferenceSize);
}

// Looks in the G/L's accounts when that application is active and in the module's own otherwise.
// The description is set only in the first case and is left untouched in the second. A view that
// is not open, a missing account and a failed read all answer kFailed.
Status FindGLAcctRecord(Instance& in, std::string_view account, std::string* description) {
  const bool gl = SessionBlockOf(in).app_gl != 0;
  const ViewRecord r = SubviewRecord(in, gl ? kGlAccounts : kAccounts);
  if (!r.open()) return kFailed;
  Status s = SvInit(r.view());
  if (!IsError(s)) s = r.PutText("ACCTID", account);
  if (!IsError(s)) s = SvRead(r.view());
  if (IsError(s)) return kFailed;
  if (gl) *description = r.Text("ACCTDESC");
  return 0;
}

// Takes the batch's entries in turn: check, snapshot, savepoint, writers, mark, commit. A refused
// entry is undone and recorded and the loop goes on; a failure sets run_failed and returns at
// once. What belongs to the batch as a whole, its transfer batch, deposit header and payment file,
// is completed after the last entry.
Status BtchRead(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  b.errors_in_batch = 0;
  b.header_started = false;
  TransferBatchStart(in);
  if (const Status eft = EftInit(in); IsError(eft)) {
    Diagnostics(in, "BtchRead - EFTInit", eft);
    st.run_failed = true;
    return kFailed;
  }
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  const ViewRecord payee = SubviewRecord(in, kBatchPayee);
  Status s = SvInit(h.view());
  if (!IsError(s)) s = h.PutText(BTHD::ENTRYNO, "00001");
  const std::string filter = "BATCHID = " + host::db::FilterQuote(b.batch_id);
  if (!IsError(s)) s = SvBrowse(h.view(), filter.c_str(), 1);
  if (IsError(s)) {
    Diagnostics(in, "BtchRead - Browse QMBTHD", s);
    st.run_failed = true;
    return kFailed;
  }
  while (!IsError(SvFetch(h.view()))) {
    b.entry_no = h.Raw(BTHD::ENTRYNO);
    st.entry = b.entry_no;
    b.entry_errors = 0;
    // Cleared so that an entry refused before its reference is set does not carry the previous
    // entry's.
    b.entry_ref.assign(kReferenceSize, ' ');
    b.ledger_batch.clear();
    b.ledger_entry.clear();
    // True only when the entry has a code, the view is open and a record is found. The order
    // matters: the fetch leaves the payee view on the record that ReadGlEntry takes the name from.
    b.payee = !host::core::TrimmedTrailingBlanksAndNuls(h.Raw(BTHD::MISCCODE)).empty() && payee.open() &&
              !IsError(SvBrowse(payee.view(), EntryFilter(b).c_str(), 1)) &&
              !IsError(SvFetch(payee.view()));
    Outcome o = CheckEntry(in, h, c);
    bool marked = false;
    if (o == Outcome::kAccepted) {
      // Must be taken before PostEntry changes anything. The savepoint covers only rows, the
      // snapshot what is kept in memory and in the views.
      const EntrySnapshot snap = Snapshot(in);
      // The entry is all or nothing: its writers' own levels stand on its
      // savepoint, and any of them rolled back refuses or fails the entry.
      if (IsError(TransactionBeginWhole(in))) {
        Diagnostics(in, "BtchRead - Savepoint", kFailed);
        st.run_failed = true;
        return kFailed;
      }
      o = PostEntry(in, h, payee);
      // An accepted entry is marked inside its own level, on its savepoint:
      // marked after it, the mark would take a savepoint of its own.
      if (o == Outcome::kAccepted) {
        marked = true;
        if (IsError(st.post_type == kCheques ? ChequeEntryMark(in, h) : MarkEntry(in, h))) {
          // The entry's writers have finished but its level is still open, so its rows are rolled
          // back before leaving.
          TransactionRollback(in);
          st.run_failed = true;
          return kFailed;
        }
        if (IsError(TransactionCommit(in))) o = Fail(in, "BtchRead - Release", kFailed);
      } else if (o == Outcome::kRefused) {
        // A refusal that cannot be undone completely becomes a failure, so that no later entry is
        // posted on top of a half-restored state.
        if (IsError(Restore(in, snap))) o = Fail(in, "BtchRead - Rollback", kFailed);
      } else {
        // Only the rows are given back: the run ends here, so the state in memory is not needed
        // again.
        TransactionRollback(in);
      }
    }
    if (o == Outcome::kFailed) {
      st.run_failed = true;
      return kFailed;
    }
    if (o == Outcome::kRefused) {
      ++st.entries_refused;
      // Done after the entry's rollback, which would otherwise take the error record and the
      // cleared details with it.
      if ((b.reversal && IsError(ForgetExpectedTransaction(in))) || IsError(PostErrAdd(in))) {
        st.run_failed = true;
        return kFailed;
      }
    }
    // An accepted entry was marked inside its savepoint, so only a refused one arrives here
    // unmarked. It is marked as well, including a cheque that was not selected.
    if (!marked &&
        IsError(st.post_type == kCheques ? ChequeEntryMark(in, h) : MarkEntry(in, h))) {
      st.run_failed = true;
      return kFailed;
    }
    // Both counters include refused entries; entries_refused tells how many of them there were.
    ++b.entries_in_batch;
    ++st.entries_processed;
  }
  if (b.batch_accepted && IsError(TransferBatchEnd(in))) {
    st.run_failed = true;
    return kFailed;
  }
  // Inserted once for all the deposit's entries, when its header holds the sums of every accepted
  // one. A deposit whose entries were all refused gets no header.
  if (b.batch_accepted && b.deposit && IsError(DepositHeaderInsert(in))) {
    st.run_failed = true;
    return kFailed;
  }
  if (IsError(EftBatchEnd(in))) {
    Diagnostics(in, "BtchRead - EftFileClose", kFailed);
    st.run_failed = true;
    return kFailed;
  }
  return 0;
}

}  // namespace qm::posting
