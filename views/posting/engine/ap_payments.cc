// QM0095 posting: the A/P payment of an allocating detail of an A/P entry
// (XApiPostAP) with its applied lines, adjustment lines and optional fields,
// and the posting-journal row of each applied line (ledger_dispatch.h).
#include <cstdio>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "views/glentries/shared/gl_transfer.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"
#include "job_cost.h"
#include "modules/ap_layout.h"

namespace qm::posting {

using namespace framework;

namespace {

using namespace ledger_documents;
// Turns one allocating detail of an A/P cash book entry into a ledger payment. ApPaymentPost fills
// the header, lets RateBlocks add the rates, writes the lines with their adjustments and job-cost
// lines, posts the journal rows, and inserts the header last. Most puts run through a Chain, whose
// status is checked at the end of a step. The methods share the batch run, which holds the batch
// and entry numbers and the ledger state, and the sub-detail reader, whose current row says which
// document is being handled.
constexpr std::int32_t kAdjustmentsFailed = 38020;

// A/P payment header (AP0031), applied line (AP0033), adjustment line
// (AP0034) and optional field (AP0406) field numbers.
namespace tcr {
namespace layout = ::host::modules::AP0031;
// Layout names ending in TC belong to the vendor's rate and those ending in BC to the bank's.
// RateBlocks may fill the BC fields with the entry's rate instead.
constexpr std::int32_t kEntry = layout::CNTENTR, kCheque = layout::IDRMIT,
                       kVendor = layout::IDVEND, kDate = layout::DATERMIT,
                       kDescription = layout::TEXTRMIT, kReference = layout::TXTRMITREF,
                       kAmount = layout::AMTRMIT, kVendorRate = layout::RATEEXCHTC,
                       kVendorRateSet = layout::SWRATETC, kPrepayAmount = layout::AMTPPAY,
                       kBankRateType = layout::RATETYPEBC, kBankRate = layout::RATEEXCHBC,
                       kBankRateSet = layout::SWRATEBC, kKind = layout::RMITTYPE,
                       kDocType = layout::DOCTYPE, kYear = layout::FISCYR,
                       kPeriod = layout::FISCPER, kVendorRateDate = layout::RATEDATETC,
                       kVendorRateType = layout::RATETYPETC, kBankRateDate = layout::RATEDATEBC,
                       kHomeAmount = layout::AMTRMITHC, kMatch = layout::IDINVCMTCH,
                       kPrinted = layout::SWPRINTED, kNote = layout::TEXTNOTE,
                       kCleared = layout::SWCHKCLRD, kSession = layout::CODESESS,
                       kBankRateOp = layout::RATEOPBC, kVendorRateOp = layout::RATEOPTC,
                       kPrepayDate = layout::DATEPPAY, kJob = layout::SWJOB,
                       kPrepayDocument = layout::IDPPAYDOC, kOperation = layout::OPERATION,
                       kSource = layout::SRCEAPPL, kDrillType = layout::DRILSRCTY,
                       kDrillLink = layout::DRILDWNLK, kPrepayHome = layout::AMTPPAYHC,
                       kEnteredBy = layout::ENTEREDBY;
}  // namespace tcr
namespace tcp = ::host::modules::AP0033;
// An empty date in the record counts as not given. The prepayment uses this to date a document
// without DATEDOC with the session date.
Date DateOr(const ViewRecord& r, std::string_view field, Date fallback) {
  const Date d = r.Day(field);
  return d == Date{} ? fallback : d;
}

// The reference right-aligned and zero-filled to 12 (the cheque number).
std::string ChequeNumber(std::string_view reference) {
  // Leading blanks go first, then trailing blanks and zero bytes. For a reference of blanks alone
  // find_first_not_of answers npos, and taking the size instead yields an empty string, where npos
  // would make substr throw. So "  4711 " becomes 000000004711, and a blank reference becomes
  // twelve zeros.
  const std::string r = host::core::TrimmedTrailingBlanksAndNuls(reference.substr(
      reference.find_first_not_of(' ') == std::string_view::npos ? reference.size()
                                                                 : reference.find_first_not_of(' ')));
  // A longer reference keeps its first 12 characters, so two references that differ only after the
  // twelfth give the same cheque number.
  if (r.size() >= 12) return r.substr(0, 12);
  return std::string(12 - r.size(), '0') + r;
}

// The vendor's rate block and the bank's or the entry's of the payment.
Status RateBlocks(Instance& in, const ViewRecord& p, const ViewRecord& h, const Currencies& c) {
  const std::string &bk = c.bank, &bk_home = c.bank_home, &bt = c.entry, &ms = c.customer;
  Chain s;
  if (c.CustomerForeign())
    s.PutI16(p, tcr::kVendorRateSet, 1, true)
        .PutText(p, tcr::kVendorRateType, h.Text("MS2GLRTTYP"))
        .PutI16(p, tcr::kVendorRateOp, h.I16("MS2GLOP"), true)
        .PutDay(p, tcr::kVendorRateDate, h.Day("MS2GLDATE"))
        .PutDec(p, tcr::kVendorRate, h.Dec("MS2GLRATE"))
        .PutI16(p, tcr::kVendorRateSet, 1, true);
  // At most one of the two blocks is put. Bank and entry in one currency: the bank's block, unless
  // that is the bank's home currency, when neither is needed. Different currencies: the entry's
  // block if the entry is not in the vendor's currency or the bank is in its home currency, else
  // the bank's. With home CAD, bank CAD, entry and vendor USD take the entry's block; bank EUR,
  // entry and vendor USD take the bank's.
  bool bank_block = false, entry_block = false;
  if (bk == bt)
    bank_block = bk != bk_home;
  else if (bt != ms || bk == bk_home)
    entry_block = true;
  else
    bank_block = true;
  if (bank_block)
    s.PutI16(p, tcr::kBankRateSet, 1, true)
        .PutText(p, tcr::kBankRateType, h.Text("BK2GLRTTYP"))
        .PutI16(p, tcr::kBankRateOp, h.I16("BK2GLOP"), true)
        .PutDay(p, tcr::kBankRateDate, SessionDateOf(in), true)
        .PutDay(p, tcr::kBankRateDate, h.Day("BK2GLDATE"), true)
        .PutDec(p, tcr::kBankRate, h.Dec("BK2GLRATE"))
        .PutI16(p, tcr::kBankRateSet, 1);
  // The entry's rate goes into the same bank rate fields of the payment. BK2GLRATE is put first
  // and BT2GLRATE last, so the order of these puts decides which rate stands.
  if (entry_block)
    s.PutI16(p, tcr::kBankRateSet, 1)
        .PutDec(p, tcr::kBankRate, h.Dec("BK2GLRATE"), true)
        .PutText(p, tcr::kBankRateType, h.Text("BT2GLRTTYP"), true)
        .PutI16(p, tcr::kBankRateOp, h.I16("BT2GLOP"), true)
        .PutDay(p, tcr::kBankRateDate, SessionDateOf(in), true)
        .PutDay(p, tcr::kBankRateDate, h.Day("BT2GLDATE"), true)
        .PutDec(p, tcr::kBankRate, h.Dec("BT2GLRATE"), true);
  return s.status();
}

// The job-cost lines of the applied line of a Select payment: the cash
// book's split, or the ledger's taken into the cash book when it holds none.
Status SelectJobCostLines(Instance& in, const ViewRecord& line, const ViewRecord& d,
                          const ViewRecord& sd) {
  // With no split held in the cash book, the ledger's is taken over and the method ends here, so
  // SWSPLIT and the job-cost amounts below are not touched.
  if (!JobCostSplitHeld(in, d, sd)) {
    const Status t = ApJobCostSplitTaken(in, d, sd);
    return IsError(t) ? Failed(in, "XApiPostAP", t) : 0;
  }
  // The cash book's split: the ledger splits nothing itself.
  Chain s;
  // The switch is put and the line processed before the job-cost lines are written. The
  // adjustments follow only when those lines succeeded.
  s.PutI16(line, tcp::SWSPLIT, 0).Run(SvProcess, line);
  if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
  std::int32_t lines = 0;
  if (IsError(ApJobCostLines(in, d, sd, &lines)) || IsError(ApJobCostAdjustments(in, sd)))
    return kFailed;
  // The job-cost totals of the line come from the sub-detail and are put after its job-cost lines
  // are in place.
  s.PutDec(line, tcp::AMTPAYMJC, sd.Dec("APPLAMOUNT"), true)
      .PutDec(line, tcp::AMTDISCJC, sd.Dec("DISCOUNT"), true);
  return IsError(s.status()) ? Failed(in, "XApiPostAP", s.status()) : 0;
}

}  // namespace

Status PostJrnlSbDtlAdd(Instance& in) {
  // A cheque run writes no journal rows and still answers success, so callers need no test of
  // their own. In other runs the sub-detail reader must stand on the document to record.
  if (RunStateOf(in).post_type == kCheques) return 0;
  BatchRun& b = BatchRunOf(in);
  const ViewRecord sd = LedgerReader(in, kLedgerSubDetails);
  const ViewRecord ps = SubviewRecord(in, kPjSubDetail);
  Chain s;
  // Generate with the next sub-detail number under the journal line.
  s.Then([&] { return SvRecordInitEx(ps.view(), 2); });
  if (!IsError(s.status())) {
    RecordFill& f = RunStateOf(in).fills.journal_sub_detail;
    // The fill lives in the run state and is used again for each row, so it has to be reset to
    // this record before fields are added.
    f.Reset(ps);
    f.Text("BATCHID", b.batch_id)
        .Text("ENTRYNO", b.entry_no)
        .Same(sd, {"DOCNUMBER", "PAYNUMBER", "DOCTYPE", "APPLAMOUNT", "DISCOUNT", "DATEDOC",
                   "ADJAMOUNT", "SWJOB"});
    // The journal line is updated after its new row only when something
    // changed it: an unchanged line would be rewritten as it stands.
    s.Then([&] { return f.Put(); })
        .Run(SvInsert, ps)
        .Then([&] { return UpdateIfChanged(SubviewRecord(in, kPjDetail)); });
  }
  if (IsError(s.status())) {
    // The status is kept in the run as well as returned, since callers in this payment answer a
    // plain kFailed and drop it.
    b.ledgers.last_status = s.status();
    Diagnostics(in, "PostJrnlSbDtlAdd - QMPJSDe", s.status());
  }
  return s.status();
}

Status PostJrnlSbDtlPost(Instance& in) {
  const QmViewHandle ps = SubviewPair(in, kPjSubDetail);
  // An instance of 0 means the journal sub-detail view is not there, which counts as nothing to
  // post.
  if (RunStateOf(in).post_type == kCheques || ps.instance == 0) return 0;
  Status s = SvRevisionPost(ps, 2);
  if (!IsError(s)) s = SvPost(ps);
  if (IsError(s)) Diagnostics(in, "PostJrnlSbDtlAdd - Post QMPJSD", s);
  return s;
}

// Needs the sub-detail reader on the detail's first document, with at_first_document telling
// whether there is one. The lines are inserted before the header, so a failure on the way returns
// before any header is written. Errors of the chain are reported through Failed; after some
// helpers a plain kFailed is returned instead.
Status ApPaymentPost(Instance& in, const ViewRecord& h, const ViewRecord& d,
                     std::string_view description, std::string_view reference) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord p = SubviewRecord(in, kAP0031), line = SubviewRecord(in, kAP0033);
  const ViewRecord sd = LedgerReader(in, kLedgerSubDetails);
  if (!p.open() || !line.open()) return Failed(in, "XApiPostAP", vs::kSubviewLoad);
  const std::string vendor = h.Raw("MISCCODE");
  const std::int16_t mode = d.I16("ALLOCMODE");
  const Date today = SessionDateOf(in);
  const Currencies c = CurrenciesOf(h);
  (void)description;

  // 1. The header.
  Chain s;
  // Year, period and reference are put in mode kModeAny. Mode 0 is set again before ENTEREDBY, so
  // the next step starts in normal mode.
  s.Run(SvRecordClear, p)
      .Then([&] { return SvRecordInitEx(p.view(), 0); })
      .PutText(p, tcr::kVendor, vendor)
      .PutDay(p, tcr::kDate, h.Day("DATE"), true)
      .PutText(p, tcr::kDescription, BankChoiceText(in, "SENDAPDESC", "AP"), true)
      .Mode(p, kModeAny)
      .PutText(p, tcr::kYear, h.Raw("FISCYR"), true)
      .PutText(p, tcr::kPeriod, h.Raw("PERIOD"), true)
      .PutText(p, tcr::kReference, BankChoiceText(in, "SENDAPPAY", "AP"), true)
      .Mode(p, 0)
      .PutText(p, tcr::kEnteredBy, h.Raw("ENTEREDBY"));
  // 2. The kind of payment.
  switch (mode) {
    case kSelect:
      s.PutI16(p, tcr::kKind, 1, true)
          .PutI16(p, tcr::kDocType, 1, true)
          .PutText(p, tcr::kMatch, kMarker, true);
      break;
    case kPrepay:
      // A prepayment's ledger document type is the cash book's plus 2, so DOCTYPE 1 becomes 3. Its
      // line in step 6 applies the same shift, and the two must stay equal.
      s.PutI16(p, tcr::kKind, 2, true)
          .PutText(p, tcr::kMatch, kMarker, true)
          .PutText(p, tcr::kPrepayDocument, sd.Raw("DOCNUMBER"), true)
          .PutI16(p, tcr::kDocType, static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2), true)
          .PutDec(p, tcr::kPrepayAmount, d.Dec("MISCAMOUNT"), true)
          .PutText(p, tcr::kMatch, kMarker, true);
      break;
    case kApplyDocument:
      // The match is the first 22 characters of the detail's description, but a sub-detail with a
      // blank IDCUST gets the marker instead. This mode has no branch in step 6, so the payment is
      // written without applied lines.
      s.PutI16(p, tcr::kKind, 3, true)
          .PutI16(p, tcr::kDocType, 1, true)
          .PutText(p, tcr::kVendor, vendor)
          .PutText(p, tcr::kMatch, d.Raw("RCPTDESC").substr(0, 22), true);
      if (host::core::TrimmedTrailingBlanksAndNuls(sd.Raw("IDCUST")).empty())
        s.PutText(p, tcr::kMatch, kMarker, true);
      break;
    default:
      break;
  }
  // 3 and 4. The vendor's and the bank's rates.
  s.Then([&] { return RateBlocks(in, p, h, c); });
  // 5. The note naming the cash book entry.
  char note[kMessageFormatSize] = {};
  // The text is formatted into 60 places and read back at that fixed width, so the blanks and zero
  // bytes behind it are trimmed before the put.
  MessageFormat(in, 37979, b.batch_id, b.entry_no, {}, note, 60);
  s.PutText(p, tcr::kNote, host::core::TrimmedTrailingBlanksAndNuls(std::string(note, 60)), true);
  if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());

  // 6. The lines.
  if (mode == kPrepay || mode == kUnapplied) {
    // The line takes MISCAMOUNT when the vendor is foreign, except when the entry is in home
    // currency and the bank is foreign. That case and a home-currency vendor take the sub-detail's
    // APPLAMOUNT.
    const bool vendor_amount = c.CustomerForeign() && !(!c.EntryForeign() && c.BankForeign());
    const Date document_date = DateOr(sd, "DATEDOC", today);
    s.Run(SvRecordClear, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutI16(line, tcp::LINETYPE, 57, true);
    if (sd.I16("SWJOB") == 1) s.PutI16(p, tcr::kJob, 1, true);
    s.PutDay(p, tcr::kPrepayDate, document_date, true)
        .PutText(line, tcp::IDVEND, vendor, true)
        .PutText(line, tcp::IDPPAYDOC, sd.Raw("DOCNUMBER"))
        .PutI16(line, tcp::DOCTYPE, static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2), true)
        .PutDay(line, tcp::DATEDOC, document_date, true)
        .PutDec(line, tcp::AMTPAYM, vendor_amount ? d.Dec("MISCAMOUNT") : sd.Dec("APPLAMOUNT"));
    if (sd.I16("SWJOB") == 1) {
      s.PutDec(line, tcp::AMTPAYMJC, sd.Dec("APPLAMOUNT"));
      // The chain is checked before the job-cost helper runs, because that helper works outside it
      // and would otherwise add lines under a line that already failed.
      if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
      if (JobCostLinesNeeded(in, sd)) {
        std::int32_t lines = 0;
        if (IsError(ApJobCostLines(in, d, sd, &lines))) return kFailed;
        // The counter is put one past the lines written: after 3 job-cost lines it is 4.
        s.PutDec(line, tcp::CNTJOBLINE, Decimal::FromInt(lines + 1));
      }
      if (IsError(PostJrnlSbDtlAdd(in))) return kFailed;
    }
    s.Run(SvInsert, line);
    if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
  } else if (mode == kSelect) {
    // The detail's documents from the first, where the dispatch's browse stands.
    for (bool more = b.ledgers.at_first_document; more; more = !IsError(SvFetch(sd.view()))) {
      // When at_first_document is false the body does not run and the payment gets no lines.
      // Otherwise it runs once per document, until SvFetch answers an error.
      char meter[128];
      std::snprintf(meter, sizeof meter, "%s %s %s %s", b.batch_id.c_str(), b.entry_no.c_str(),
                    d.Raw("DETAILNO").c_str(), sd.Text("DOCNUMBER").c_str());
      MeterText(in, 37961, meter);
      const std::string document = sd.Raw("DOCNUMBER");
      RecordFill& f = RunStateOf(in).fills.ledger_line;
      s.Run(SvRecordClear, line).Then([&] { return SvRecordInitEx(line.view(), 0); });
      if (!IsError(s.status())) {
        f.Reset(line);
        // DOCTYPE is named as 1 at the start and as 2 after the amounts, and IDINVC three times. A
        // new field has to be fitted into this sequence, not sorted into it.
        f.I16(tcp::DOCTYPE, 1, true)
            .Text(tcp::IDVEND, vendor, true)
            .Text(tcp::IDINVC, document, true)
            .I16(tcp::CNTPAYM, sd.I16("PAYNUMBER"))
            .Text(tcp::IDINVC, document, true)
            .Dec(tcp::AMTPAYM, sd.Dec("APPLAMOUNT"))
            .Dec(tcp::AMTDISC, sd.Dec("DISCOUNT"), true)
            .Text(tcp::IDINVC, document, true)
            .I16(tcp::DOCTYPE, 2, true)
            .Text(tcp::ADJREF, sd.Raw("ADJREF"), true)
            .Text(tcp::ADJDESC, sd.Raw("ADJDESC"), true);
        s.Then([&] { return f.Put(); });
      }
      if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
      // Adjustment lines are written here for documents without job costs. A document with SWJOB
      // set gets its adjustments from SelectJobCostLines.
      if (sd.I16("SWJOB") == 0 &&
          IsError(LedgerAdjustmentLines(in, sd, kAP0034, kAdjustmentsFailed, "XApiPostAPadj")))
        return Failed(in, "XApiPostAP", kFailed);
      if (JobCostLinesNeeded(in, sd) && IsError(SelectJobCostLines(in, line, d, sd))) return kFailed;
      // The line is inserted after its adjustment and job-cost lines, and the journal row follows
      // only once the insert succeeded.
      s.Run(SvInsert, line);
      if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
      if (IsError(PostJrnlSbDtlAdd(in))) return kFailed;
    }
  }

  if (const Status j = PostJrnlSbDtlPost(in); IsError(j)) return Failed(in, "XApiPostAP", j);
  if (const Status j = JobCostJournalPost(in); IsError(j)) return Failed(in, "XApiPostAP", j);

  // 7. The header's last fields.
  if (mode != kPrepay) s.PutI16(p, tcr::kJob, 0, true);
  if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
  if (const Status o = LedgerOptionalFields(
          in, {"AP", "SWAP", kAP0500, kAP0406, 4, 4, "XApiPostAPOptionalFields - APTCRO"});
      IsError(o))
    return Failed(in, "XApiPostAP", o);
  Close(in, s, p, {tcr::kMatch, tcr::kSource, tcr::kDrillType, tcr::kDrillLink});
  // 8. The cheque number and the payment's state, put in instance mode 10
  // ahead of the insert: the header is written once, with its final values
  // (the payment view's insert adds the amount it then holds to the batch).
  std::string session_code = UserIdOf(in).substr(0, 3);
  session_code.resize(3, ' ');
  s.Mode(p, kModeAny, true)
      .PutI16(p, tcr::kPrinted, 0)
      .PutI16(p, tcr::kCleared, 1)
      .PutText(p, tcr::kCheque, ChequeNumber(reference))
      .PutText(p, tcr::kSession, session_code)
      .PutI16(p, tcr::kOperation, 2);
  // 9. One document paid from a bank in another currency than the vendor's:
  // the payment takes the bank's and the functional amounts.
  const bool same_blocks = c.bank == c.entry && c.bank_home == c.entry_home;
  // An example is bank and entry in EUR, vendor in USD, and all three with home currency CAD. If
  // the header's amount already equals BKAMOUNT nothing is replaced. The amounts go in without
  // sign, so -150.00 in the detail is paid as 150.00. This still runs in the mode set in step 8,
  // so it has to stay ahead of step 10.
  if (!IsError(s.status()) && d.I32("NOSUBDETL") == 1 && same_blocks &&
      c.bank_home == c.customer_home && c.bank != c.customer &&
      Compare(p.Dec(tcr::kAmount), d.Dec("BKAMOUNT")) != 0) {
    s.PutDec(p, tcr::kAmount, d.Dec("BKAMOUNT").Abs())
        .PutDec(p, tcr::kHomeAmount, d.Dec("GLAMOUNT").Abs());
    if (mode == kPrepay) s.PutDec(p, tcr::kPrepayHome, d.Dec("GLAMOUNT").Abs());
  }
  // 10. The header inserted in mode 0, then its optional fields posted; its
  // entry number kept for the transaction.
  s.Mode(p, 0, true)
      .Run(SvInsert, p)
      .Then([&] { return SvPost(SubviewRecord(in, kAP0406).view()); });
  if (IsError(s.status())) return Failed(in, "XApiPostAP", s.status());
  b.ledger_batch = host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch);
  // The number whole (ARAPENTRY holds nine digits): cut to four, payment
  // 10000 of a batch would name payment 1000.
  b.ledger_entry = p.Text(tcr::kEntry);
  // Reached only after the insert and the posting succeeded, so a failed payment is not added to
  // the batch total.
  LedgerBatchTotalAdd(in, "PY", h, d);
  return 0;
}

}  // namespace qm::posting
