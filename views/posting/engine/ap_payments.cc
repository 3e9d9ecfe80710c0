// QM0095 posting: the A/P payment of an allocating detail of an A/P entry
// (XApiPostAP) with its applied lines, adjustment lines and optional fields,
// and the posting-journal row of each applied line (ledger_dispatch.h).
#include <cstdio>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "gl_transfer.h"
#include "gl_values.h"
#include "host/db/filter.h"
#include "job_cost.h"

namespace qm::posting {

using namespace framework;
using glentries::Trimmed;
using host::core::Date;
using host::core::Decimal;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int16_t kSelect = 0, kPrepay = 1, kUnapplied = 2, kApplyDocument = 3;
constexpr std::int16_t kModeAny = 10;
constexpr std::int32_t kAdjustmentsFailed = 38020;

// A/P payment header (AP0031), applied line (AP0033), adjustment line
// (AP0034) and optional field (AP0406) field numbers.
namespace tcr {
constexpr std::int32_t kEntry = 3, kCheque = 4, kVendor = 5, kDate = 6, kDescription = 7,
                       kReference = 8, kAmount = 9, kVendorRate = 11, kVendorRateSet = 12,
                       kPrepayAmount = 14, kBankRateType = 18, kBankRate = 19, kBankRateSet = 20,
                       kKind = 21, kDocType = 22, kYear = 24, kPeriod = 25, kVendorRateDate = 26,
                       kVendorRateType = 27, kBankRateDate = 29, kHomeAmount = 32,
                       kMatch = 33, kPrinted = 35, kNote = 37, kCleared = 42, kSession = 51,
                       kBankRateOp = 52, kVendorRateOp = 53, kPrepayDate = 56, kJob = 57,
                       kPrepayDocument = 61, kOperation = 67, kSource = 74, kDrillType = 75,
                       kDrillLink = 76, kPrepayHome = 130, kEnteredBy = 152;
}  // namespace tcr
namespace tcp {
constexpr std::int32_t kVendor = 5, kDocument = 6, kPayment = 7, kLineType = 8, kAmount = 10,
                       kDiscount = 11, kJobLines = 12, kAdjDescription = 15, kAdjReference = 16,
                       kPrepayDocument = 18, kDocType = 19, kDocDate = 20, kJobAmount = 30,
                       kJobDiscount = 31, kSplit = 39;
}  // namespace tcp
namespace tcu {
constexpr std::int32_t kSequence = 5, kAmount = 7, kAccount = 9;
}  // namespace tcu

constexpr std::string_view kMarker = "~DONOTKEEP~";

Status Failed(Instance& in, std::string_view what, Status s) {
  BatchRunOf(in).ledgers.last_status = s;
  Diagnostics(in, what, IsError(s) ? s : kFailed);
  return kFailed;
}

Date DateOr(const Rec& r, std::string_view field, Date fallback) {
  const Date d = r.Day(field);
  return d == Date{} ? fallback : d;
}

// The payment's texts by the bank's choices (SENDAPDESC, SENDAPPAY).
std::string PaymentText(Instance& in, std::string_view choice_field) {
  BatchRun& b = BatchRunOf(in);
  const Rec bank = SlotRec(in, kBank);
  glentries::GLTextSource source{&b.gl_entry, &b.gl_detail, b.bank.code,
                                 RunStateOf(in).options.npstseqn};
  return glentries::GLTextCompose(bank.I16(choice_field), false, 60, "AP", source);
}

// The reference right-aligned and zero-filled to 12 (the cheque number).
std::string ChequeNumber(std::string_view reference) {
  const std::string r = Trimmed(reference.substr(reference.find_first_not_of(' ') ==
                                                          std::string_view::npos
                                                      ? reference.size()
                                                      : reference.find_first_not_of(' ')));
  if (r.size() >= 12) return r.substr(0, 12);
  return std::string(12 - r.size(), '0') + r;
}

// The adjustment lines of the current applied document (XApiPostAPadj).
Status AdjustmentLines(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  const Rec sd = LedgerReader(in, kLedgerSubDetails);
  const Rec ad = LedgerReader(in, kLedgerAdjustments);
  const LedgerRec adj = LedgerSlot(in, kAP0034);
  const std::string filter = EntryFilter(b) + " AND DOCNUMBER = " +
                             host::db::FilterQuote(sd.Raw("DOCNUMBER")) +
                             " AND PAYNUMBER = " + std::to_string(sd.I32("PAYNUMBER"));
  LedgerSteps s;
  s << SvBrowse(ad.view(), filter.c_str(), 1);
  bool first = true;
  while (!IsError(s.s) && !IsError(SvFetch(ad.view()))) {
    if (first) s << adj.PutI32(tcu::kSequence, 0) << SvInit(adj.view());
    first = false;
    s << SvRecordClear(adj.view()) << SvRecordInitEx(adj.view(), 0)
      << adj.PutText(tcu::kAccount, ad.Raw("ACCTID")) << adj.PutDec(tcu::kAmount, ad.Dec("DISTAMOUNT"))
      << SvInsert(adj.view());
  }
  if (IsError(s.s)) {
    b.ledgers.last_status = s.s;
    Diagnostics(in, "XApiPostAPadj", s.s);
    ErrPost(in, kAdjustmentsFailed, MessageArg::Text(Trimmed(b.ledgers.current_batch)),
            MessageArg::Text(StatusText(s.s)));
  }
  return s.s;
}

// The payment's optional fields from the entry header's values
// (XApiPostAPOptionalFields).
Status OptionalFields(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  const Rec values = LedgerReader(in, kLedgerHeaderValues);
  const Rec setup = SlotRec(in, kOptFieldSetup);
  const LedgerRec ap_setup = LedgerSlot(in, kAP0500);
  const LedgerRec opt = LedgerSlot(in, kAP0406);
  Status s = SvBrowse(values.view(), EntryFilter(b).c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(values.view()))) {
    const std::string field = values.Raw("OPTFIELD");
    if (IsError(SvInit(setup.view())) || IsError(setup.PutI16("LOCATION", 0)) ||
        IsError(setup.PutText("OPTFIELD", field)) || IsError(SvRead(setup.view())) ||
        setup.I16("SWAP") == 0)
      continue;
    if (IsError(SvInit(ap_setup.view())) || IsError(ap_setup.PutI16(1, 4)) ||
        IsError(ap_setup.PutText(2, field)) || IsError(SvRead(ap_setup.view())))
      continue;
    if (IsError(SvRecordInitEx(opt.view(), 0))) continue;
    LedgerSteps w;
    w << opt.PutText(4, field);
    const bool present = !IsError(w.s) && !IsError(SvRead(opt.view()));
    if (!present) w << opt.PutText(4, field);
    w << opt.PutText(5, values.Raw("VALUE")) << opt.PutI16(6, values.I16("TYPE"))
      << (present ? SvUpdate(opt.view()) : SvInsert(opt.view()));
    if (IsError(w.s)) {
      Diagnostics(in, "XApiPostAPOptionalFields - APTCRO", w.s);
      return w.s;
    }
  }
  return 0;
}

// The bank's or the entry's rate block of the payment.
Status RateBlocks(Instance& in, const LedgerRec& p, const Rec& h) {
  const std::string bk = h.Text("BK2GLCURSR"), bk_home = h.Text("BK2GLCURHM"),
                    bt = h.Text("BT2GLCURSR"), ms = h.Text("MS2GLCURSR");
  LedgerSteps s;
  if (ms != h.Text("MS2GLCURHM"))
    s << p.PutI16(tcr::kVendorRateSet, 1, true) << p.PutText(tcr::kVendorRateType, h.Text("MS2GLRTTYP"))
      << p.PutI16(tcr::kVendorRateOp, h.I16("MS2GLOP"), true)
      << p.PutDay(tcr::kVendorRateDate, h.Day("MS2GLDATE"))
      << p.PutDec(tcr::kVendorRate, h.Dec("MS2GLRATE")) << p.PutI16(tcr::kVendorRateSet, 1, true);
  bool bank_block = false, entry_block = false;
  if (bk == bt)
    bank_block = bk != bk_home;
  else if (bt != ms || bk == bk_home)
    entry_block = true;
  else
    bank_block = true;
  if (bank_block)
    s << p.PutI16(tcr::kBankRateSet, 1, true) << p.PutText(tcr::kBankRateType, h.Text("BK2GLRTTYP"))
      << p.PutI16(tcr::kBankRateOp, h.I16("BK2GLOP"), true)
      << p.PutDay(tcr::kBankRateDate, in.session_date, true)
      << p.PutDay(tcr::kBankRateDate, h.Day("BK2GLDATE"), true)
      << p.PutDec(tcr::kBankRate, h.Dec("BK2GLRATE")) << p.PutI16(tcr::kBankRateSet, 1);
  if (entry_block)
    s << p.PutI16(tcr::kBankRateSet, 1) << p.PutDec(tcr::kBankRate, h.Dec("BK2GLRATE"), true)
      << p.PutText(tcr::kBankRateType, h.Text("BT2GLRTTYP"), true)
      << p.PutI16(tcr::kBankRateOp, h.I16("BT2GLOP"), true)
      << p.PutDay(tcr::kBankRateDate, in.session_date, true)
      << p.PutDay(tcr::kBankRateDate, h.Day("BT2GLDATE"), true)
      << p.PutDec(tcr::kBankRate, h.Dec("BT2GLRATE"), true);
  return s.s;
}

// A job-related applied document with Project and Job Costing active: its
// line carries the document's job-cost lines.
bool JobCostLinesNeeded(Instance& in, const Rec& sd) {
  return JobCostActive(in) && sd.I16("SWJOB") == 1;
}

// The job-cost lines of the applied line of a Select payment: the cash
// book's split, or the ledger's taken into the cash book when it holds none.
Status SelectJobCostLines(Instance& in, const LedgerRec& line, const Rec& d, const Rec& sd) {
  if (!JobCostSplitHeld(in, d, sd)) {
    const Status t = ApJobCostSplitTaken(in, d, sd);
    return IsError(t) ? Failed(in, "XApiPostAP", t) : 0;
  }
  // The cash book's split: the ledger splits nothing itself.
  LedgerSteps s;
  s << line.PutI16(tcp::kSplit, 0) << SvProcess(line.view());
  if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
  std::int32_t lines = 0;
  if (IsError(ApJobCostLines(in, d, sd, &lines)) || IsError(ApJobCostAdjustments(in, sd)))
    return kFailed;
  s << line.PutDec(tcp::kJobAmount, sd.Dec("APPLAMOUNT"), true)
    << line.PutDec(tcp::kJobDiscount, sd.Dec("DISCOUNT"), true);
  return IsError(s.s) ? Failed(in, "XApiPostAP", s.s) : 0;
}

}  // namespace

Status PostJrnlSbDtlAdd(Instance& in) {
  if (RunStateOf(in).post_type == kCheques) return 0;
  BatchRun& b = BatchRunOf(in);
  const Rec sd = LedgerReader(in, kLedgerSubDetails);
  const Rec ps = SlotRec(in, kPjSubDetail);
  LedgerSteps s;
  // Generate with the next sub-detail number under the journal line.
  s << SvRecordInitEx(ps.view(), 2);
  if (!IsError(s.s))
    s << ps.PutText("BATCHID", b.batch_id) << ps.PutText("ENTRYNO", b.entry_no)
      << ps.CopySame(sd, {"DOCNUMBER", "PAYNUMBER", "DOCTYPE", "APPLAMOUNT", "DISCOUNT",
                          "DATEDOC", "ADJAMOUNT", "SWJOB"})
      << SvInsert(ps.view()) << SvUpdate(SlotPair(in, kPjDetail));
  if (IsError(s.s)) {
    b.ledgers.last_status = s.s;
    Diagnostics(in, "PostJrnlSbDtlAdd - QMPJSDe", s.s);
  }
  return s.s;
}

Status PostJrnlSbDtlPost(Instance& in) {
  const QmViewHandle ps = SlotPair(in, kPjSubDetail);
  if (RunStateOf(in).post_type == kCheques || ps.instance == 0) return 0;
  Status s = SvRevisionPost(ps, 2);
  if (!IsError(s)) s = SvPost(ps);
  if (IsError(s)) Diagnostics(in, "PostJrnlSbDtlAdd - Post QMPJSD", s);
  return s;
}

Status ApPaymentPost(Instance& in, const Rec& h, const Rec& d, std::string_view description,
                     std::string_view reference) {
  BatchRun& b = BatchRunOf(in);
  const RunState& st = RunStateOf(in);
  const LedgerRec p = LedgerSlot(in, kAP0031), line = LedgerSlot(in, kAP0033);
  const Rec sd = LedgerReader(in, kLedgerSubDetails);
  if (!p.open() || !line.open()) return Failed(in, "XApiPostAP", vs::kSubviewLoad);
  const std::string vendor = h.Raw("MISCCODE");
  const std::int16_t mode = d.I16("ALLOCMODE");
  const Date today = in.session_date;
  (void)description;

  // 1. The header.
  LedgerSteps s;
  s << SvRecordClear(p.view()) << SvRecordInitEx(p.view(), 0) << p.PutText(tcr::kVendor, vendor)
    << p.PutDay(tcr::kDate, h.Day("DATE"), true)
    << p.PutText(tcr::kDescription, PaymentText(in, "SENDAPDESC"), true) << p.Mode(kModeAny)
    << p.PutText(tcr::kYear, h.Raw("FISCYR"), true) << p.PutText(tcr::kPeriod, h.Raw("PERIOD"), true)
    << p.PutText(tcr::kReference, PaymentText(in, "SENDAPPAY"), true) << p.Mode(0)
    << p.PutText(tcr::kEnteredBy, h.Raw("ENTEREDBY"));
  // 2. The kind of payment.
  switch (mode) {
    case kSelect:
      s << p.PutI16(tcr::kKind, 1, true) << p.PutI16(tcr::kDocType, 1, true)
        << p.PutText(tcr::kMatch, kMarker, true);
      break;
    case kPrepay:
      s << p.PutI16(tcr::kKind, 2, true) << p.PutText(tcr::kMatch, kMarker, true)
        << p.PutText(tcr::kPrepayDocument, sd.Raw("DOCNUMBER"), true)
        << p.PutI16(tcr::kDocType, static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2), true)
        << p.PutDec(tcr::kPrepayAmount, d.Dec("MISCAMOUNT"), true)
        << p.PutText(tcr::kMatch, kMarker, true);
      break;
    case kApplyDocument:
      s << p.PutI16(tcr::kKind, 3, true) << p.PutI16(tcr::kDocType, 1, true)
        << p.PutText(tcr::kVendor, vendor)
        << p.PutText(tcr::kMatch, d.Raw("RCPTDESC").substr(0, 22), true);
      if (Trimmed(sd.Raw("IDCUST")).empty()) s << p.PutText(tcr::kMatch, kMarker, true);
      break;
    default:
      break;
  }
  // 3 and 4. The vendor's and the bank's rates.
  s << RateBlocks(in, p, h);
  // 5. The note naming the cash book entry.
  char note[kMessageFormatSize] = {};
  MessageFormat(in, 37979, b.batch_id, b.entry_no, {}, note, 60);
  s << p.PutText(tcr::kNote, Trimmed(std::string(note, 60)), true);
  if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);

  // 6. The lines.
  if (mode == kPrepay || mode == kUnapplied) {
    const bool vendor_amount = ForeignBlock(h, "MS2GL") &&
                               !(!ForeignBlock(h, "BT2GL") && ForeignBlock(h, "BK2GL"));
    const Date document_date = DateOr(sd, "DATEDOC", today);
    s << SvRecordClear(line.view()) << SvRecordInitEx(line.view(), 0)
      << line.PutI16(tcp::kLineType, 57, true);
    if (sd.I16("SWJOB") == 1) s << p.PutI16(tcr::kJob, 1, true);
    s << p.PutDay(tcr::kPrepayDate, document_date, true) << line.PutText(tcp::kVendor, vendor, true)
      << line.PutText(tcp::kPrepayDocument, sd.Raw("DOCNUMBER"))
      << line.PutI16(tcp::kDocType, static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2), true)
      << line.PutDay(tcp::kDocDate, document_date, true)
      << line.PutDec(tcp::kAmount, vendor_amount ? d.Dec("MISCAMOUNT") : sd.Dec("APPLAMOUNT"));
    if (sd.I16("SWJOB") == 1) {
      s << line.PutDec(tcp::kJobAmount, sd.Dec("APPLAMOUNT"));
      if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
      if (JobCostLinesNeeded(in, sd)) {
        std::int32_t lines = 0;
        if (IsError(ApJobCostLines(in, d, sd, &lines))) return kFailed;
        s << line.PutDec(tcp::kJobLines, Decimal::FromInt(lines + 1));
      }
      if (IsError(PostJrnlSbDtlAdd(in))) return kFailed;
    }
    s << SvInsert(line.view());
    if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
  } else if (mode == kSelect) {
    Status browse = SvBrowse(sd.view(), DetailFilter(b, d.Raw("DETAILNO")).c_str(), 1);
    while (!IsError(browse) && !IsError(SvFetch(sd.view()))) {
      char meter[128];
      std::snprintf(meter, sizeof meter, "%s %s %s %s", b.batch_id.c_str(), b.entry_no.c_str(),
                    d.Raw("DETAILNO").c_str(), sd.Text("DOCNUMBER").c_str());
      MeterText(in, 37961, meter);
      const std::string document = sd.Raw("DOCNUMBER");
      s << SvRecordClear(line.view()) << SvRecordInitEx(line.view(), 0)
        << line.PutI16(tcp::kDocType, 1, true) << line.PutText(tcp::kVendor, vendor, true)
        << line.PutText(tcp::kDocument, document, true)
        << line.PutI16(tcp::kPayment, sd.I16("PAYNUMBER"))
        << line.PutText(tcp::kDocument, document, true)
        << line.PutDec(tcp::kAmount, sd.Dec("APPLAMOUNT"))
        << line.PutDec(tcp::kDiscount, sd.Dec("DISCOUNT"), true)
        << line.PutText(tcp::kDocument, document, true) << line.PutI16(tcp::kDocType, 2, true)
        << line.PutText(tcp::kAdjReference, sd.Raw("ADJREF"), true)
        << line.PutText(tcp::kAdjDescription, sd.Raw("ADJDESC"), true);
      if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
      if (sd.I16("SWJOB") == 0 && IsError(AdjustmentLines(in))) return Failed(in, "XApiPostAP", kFailed);
      if (JobCostLinesNeeded(in, sd) && IsError(SelectJobCostLines(in, line, d, sd))) return kFailed;
      s << SvInsert(line.view());
      if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
      if (IsError(PostJrnlSbDtlAdd(in))) return kFailed;
    }
  }

  if (const Status j = PostJrnlSbDtlPost(in); IsError(j)) return Failed(in, "XApiPostAP", j);
  if (const Status j = JobCostJournalPost(in); IsError(j)) return Failed(in, "XApiPostAP", j);

  // 7. The header's last fields, then its insert.
  if (mode != kPrepay) s << p.PutI16(tcr::kJob, 0, true);
  if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
  if (const Status o = OptionalFields(in); IsError(o)) return Failed(in, "XApiPostAP", o);
  s << SvVerify(p.view());
  if (p.Text(tcr::kMatch) == kMarker) s << p.PutText(tcr::kMatch, std::string(22, ' '), true);
  Decimal link;
  Decimal::Parse(glentries::GLTDrillDownLink(st.options.npstseqn, b.batch_id, b.entry_no), &link);
  s << p.PutText(tcr::kSource, "QM") << p.PutI16(tcr::kDrillType, 1)
    << p.PutDec(tcr::kDrillLink, link) << SvInsert(p.view()) << SvPost(LedgerSlot(in, kAP0406).view());
  // 8. The cheque number and the payment's state.
  std::string session_code = in.user_id.substr(0, 3);
  session_code.resize(3, ' ');
  s << p.Mode(kModeAny, true) << p.PutI16(tcr::kPrinted, 0) << p.PutI16(tcr::kCleared, 1)
    << p.PutText(tcr::kCheque, ChequeNumber(reference)) << p.PutText(tcr::kSession, session_code)
    << p.PutI16(tcr::kOperation, 2);
  // 9. One document paid from a bank in another currency than the vendor's:
  // the payment takes the bank's and the functional amounts.
  const bool same_blocks = h.Text("BK2GLCURSR") == h.Text("BT2GLCURSR") &&
                           h.Text("BK2GLCURHM") == h.Text("BT2GLCURHM");
  if (!IsError(s.s) && d.I32("NOSUBDETL") == 1 && same_blocks &&
      h.Text("BK2GLCURHM") == h.Text("MS2GLCURHM") && h.Text("BK2GLCURSR") != h.Text("MS2GLCURSR") &&
      Compare(p.Dec(tcr::kAmount), d.Dec("BKAMOUNT")) != 0) {
    s << p.PutDec(tcr::kAmount, d.Dec("BKAMOUNT").Abs())
      << p.PutDec(tcr::kHomeAmount, d.Dec("GLAMOUNT").Abs());
    if (mode == kPrepay) s << p.PutDec(tcr::kPrepayHome, d.Dec("GLAMOUNT").Abs());
  }
  // 10. The header updated; its entry number kept for the transaction.
  s << SvUpdate(p.view()) << p.Mode(0, true);
  if (IsError(s.s)) return Failed(in, "XApiPostAP", s.s);
  b.ledger_batch = Trimmed(b.ledgers.current_batch);
  // The number whole (ARAPENTRY holds nine digits): cut to four, payment
  // 10000 of a batch would name payment 1000.
  b.ledger_entry = p.Text(tcr::kEntry);
  LedgerBatchTotalAdd(in, "PY", h, d);
  return 0;
}

}  // namespace qm::posting
