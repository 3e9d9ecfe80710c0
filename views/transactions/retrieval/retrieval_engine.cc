// The retrieval engine: options, the batch views, a document brought into
// a batch under its own savepoint, and the audit rows.
#include <algorithm>
#include <cstdio>
#include <string>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMOPTIO/layout.h"
#include "QMRTRV/layout.h"
#include "QMSRCE/layout.h"
#include "framework/system_run.h"
#include "framework/chain.h"
#include "framework/forms/process_support.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "modules/bk_layout.h"
#include "retrieval/retrieval.h"

namespace qm::transactions::retrieval {

using namespace framework;
using host::core::Trimmed;
using host::db::FilterQuote;
namespace bc = qm::batch::QMBCTL;
namespace eh = qm::batch::QMBTHD;
namespace ed = qm::batch::QMBTDT;
namespace op = qm::setup::QMOPTIO;
namespace bk = host::modules::BK0840;
namespace au = qm::transactions::QMRTRV;

namespace {

ViewRecord Rec(Instance& in, int slot) { return SubviewRecord(in, slot); }

// The error mirror fields of a batch view after its refusal.
void Mirror(const ViewRecord& v, const char* name, AuditRow* row) {
  row->error_number = v.I32("QMERRNUM");
  row->error_text = v.Text("QMERRDESC");
  row->error_function = v.Text("QMERRFUNC");
  row->error_view = name;
}

std::string Left(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, std::min(n, text.size())));
}

// Text of a message with up to two arguments.
std::string Formatted(const Instance& in, std::int32_t number, std::string_view a,
                      std::string_view b) {
  std::string text(kMessageFormatSize, ' ');
  MessageFormat(in, number, a, b, "", text.data(), static_cast<int>(text.size()));
  return Trimmed(text);
}

bool FiscalOf(const Instance& in, Date date, std::string* year, std::string* period) {
  const host::services::Session* s = SessionOf(in);
  host::services::FiscalPeriodRef ref;
  if (s == nullptr || date.IsEmpty() || host::services::PeriodOfDate(*s, date, &ref) != 0)
    return false;
  char y[8], p[4];
  std::snprintf(y, sizeof y, "%04d", ref.year);
  std::snprintf(p, sizeof p, "%02d", ref.period);
  *year = y;
  *period = p;
  return true;
}

// A ledger's source code: the options' code, "AP", "AR" or "PR" when
// blank; created in QMSRCE with the ledger's name the first time a document
// of the ledger needs it and it is missing.
std::string SourceCode(Instance& in, const Slots& slots, State& st, const std::string& ledger) {
  const Options& o = st.options;
  const bool ap = ledger == "AP", ar = ledger == "AR";
  const std::string& given = ap ? o.ap_code : ar ? o.ar_code : o.pr_code;
  const std::string c = !given.empty() ? given : ap ? "AP" : ar ? "AR" : "PR";
  if (!st.codes_checked.insert(c).second) return c;
  QmViewHandle v;
  if (!SlotView(in, slots.sources, &v)) return c;
  const ViewRecord s = Rec(in, slots.sources);
  Chain ch;
  ch.Run(SvInit, s).PutText(s, qm::setup::QMSRCE::SRCECODE, c);
  if (ch.failed() || SvRead(v) == 0) return c;
  ch.Run(SvInit, s)
      .PutText(s, qm::setup::QMSRCE::SRCECODE, c)
      .PutText(s, qm::setup::QMSRCE::SRCEDESC,
               ap ? "Accounts Payable" : ar ? "Accounts Receivable" : "Payroll")
      .Run(SvInsert, s)
      .Run(SvPost, s);
  return c;
}

Status Updated(const ViewRecord& r) { return SvUpdate(r.view()); }

// What a document's entry rolls into the batch record: its count, next
// entry number, totals and EFT count, as raw field bytes. Taken before a
// document while the run holds the batch row, and put back when the
// document fails: the record then holds what the kept documents left in it
// and the row, not written since, is still to be written.
struct BatchCounters {
  static constexpr std::int32_t kFields[] = {bc::CNTENTRY, bc::NEXTENTRY, bc::TOTDEBIT,
                                             bc::TOTCREDIT, bc::NOEFTENTRY};
  static constexpr int kSizes[] = {4, 4, 10, 10, 4};
  std::uint8_t bytes[std::size(kFields)][10] = {};
};
Status TakeCounters(const ViewRecord& c, BatchCounters* out) {
  for (std::size_t i = 0; i < std::size(BatchCounters::kFields); ++i)
    if (const Status s = SvGet(c.view(), BatchCounters::kFields[i], out->bytes[i],
                               BatchCounters::kSizes[i]);
        IsError(s))
      return s;
  return 0;
}
Status PutCounters(const ViewRecord& c, const BatchCounters& counters) {
  for (std::size_t i = 0; i < std::size(BatchCounters::kFields); ++i)
    if (const Status s = SvPut(c.view(), BatchCounters::kFields[i], counters.bytes[i],
                               BatchCounters::kSizes[i], 0);
        IsError(s))
      return s;
  return 0;
}

// The batch in use for the document, or a new one. 0, or the failure with
// the batch view's error fields in *row.
Status UseBatch(Instance& in, const Slots& slots, State& st, Engine engine, const Transaction& t,
                const Source& src, AuditRow* row) {
  const ViewRecord c = Rec(in, slots.control);
  if (BatchInUseTakes(st, t, src)) {
    // The control record holds the batch as the last kept document left it
    // (its next entry number, count and totals), unless a document failed
    // since: its cancel cleared the record (a cleared record may carry the
    // same batch number with the counters of a new batch) and its rollback
    // put the stored row back, so the batch is read again.
    if (st.batch_current) return 0;
    Chain ch;
    ch.Run(SvInit, c).PutText(c, bc::BATCHID, st.batch_id).Run(SvRead, c);
    if (!ch.failed()) {
      st.batch_current = true;
      return 0;
    }
  }
  st.batch_id.clear();
  const Options& o = st.options;

  const bool payment = src.kind == kPayment;
  // The on-going retrieval appends A/P payments to an open batch of the
  // bank: an open EFT batch, or the batch of the same source batch.
  if (engine == Engine::kAsItHappens && payment && src.ledger == "AP") {
    const std::string bank = "BANKCODE = " + FilterQuote(t.bank) +
                             " AND ACTIVESW = \"A\" AND BATCHID > \"000000\" AND SRCELEDGER = \"AP\"";
    const std::string filter =
        o.ap_eft != 0 && o.ap_append_eft != 0
            ? bank + " AND BATCHTYPE = 2"
            : bank + " AND ADJAMOUNT = " + Digits(src.batch_number);
    const ViewRecord search = Rec(in, slots.control_search);
    if (!IsError(SvBrowse(search.view(), filter.c_str(), 1)) && SvFetch(search.view()) == 0) {
      st.batch_id = search.Text(bc::BATCHID);
      Chain ch;
      if (slots.control_search != slots.control)
        ch.Run(SvInit, c).PutText(c, bc::BATCHID, st.batch_id).Run(SvRead, c);
      if (ch.failed()) st.batch_id.clear();
    }
  }
  if (st.batch_id.empty()) {
    std::int32_t message = kMsgPaymentBatch;
    if (src.kind == kReceipt) message = kMsgReceiptBatch;
    if (src.kind == kRefund) message = kMsgRefundBatch;
    const bool payroll = src.ledger != "AP" && src.ledger != "AR";
    const std::string text =
        Left(Formatted(in, message, src.ledger, payroll ? "" : src.batch), 30);
    Chain ch;
    // The batch control gives a new batch the bank in NEWBANK, else the
    // user's default bank: the record, BANKCODE with it, is blanked first.
    ch.Run(SvInit, c)
        .PutText(c, bc::BANKCODE, t.bank, true)
        .PutText(c, bc::NEWBANK, t.bank)
        .Run([](QmViewHandle v) { return SvRecordInitEx(v, 1); }, c)
        .PutText(c, bc::SRCELEDGER, src.ledger, true)
        .PutText(c, bc::TEXTDESC, text)
        .PutI16(c, bc::ENTRYTYPE, 1)
        .PutDay(c, bc::EFTPRODATE, t.date)
        .PutDec(c, bc::ADJAMOUNT, src.batch_number);
    if (engine == Engine::kOnRequest) ch.PutDay(c, bc::DATECREATE, src.date);
    if (src.kind == kReceipt && o.ar_deposit != 0) {
      const std::string digits = src.deposit.empty() ? "0" : src.deposit;
      ch.PutI16(c, bc::SWPRINTDEP, 1)
          .PutText(c, bc::DEPNO, std::string(12 - std::min<std::size_t>(12, digits.size()), '0') +
                                     Left(digits, 12));
    }
    if (payment && o.ap_single != 0) ch.PutI16(c, bc::SINGLEREF, 1).PutI16(c, bc::SWPRINTDEP, 1);
    const bool eft = (payment && o.ap_eft != 0) ||
                     (engine == Engine::kAsItHappens && src.kind == kRefund && o.ar_refund_eft != 0);
    if (eft && !ch.failed() && IsError(c.PutI16(bc::BATCHTYPE, 2, true)))
      ch.PutI16(c, bc::BATCHTYPE, 0);
    ch.Then([&] { return Updated(c); });
    if (ch.failed()) {
      Mirror(c, "QMBCTL", row);
      return ch.status();
    }
    st.batch_id = c.Text(bc::BATCHID);
  }
  st.batch_source = src.batch;
  st.batch_kind = src.kind;
  st.batch_bank = t.bank;
  st.batch_current = true;
  return 0;
}

// The entry and its detail line. 0, or the code with the view's error
// fields in *row.
std::int16_t WriteEntry(Instance& in, const Slots& slots, State& st, Engine engine,
                        const Transaction& t, const Source& src, AuditRow* row) {
  const Options& o = st.options;
  const ViewRecord c = Rec(in, slots.control), e = Rec(in, slots.entries),
                   d = Rec(in, slots.details);
  const bool payroll = src.ledger != "AP" && src.ledger != "AR";
  const std::string reference =
      EntryReference(engine, src.kind, t.reference, src.kind == kRefund ? t.document : "");
  if (reference != Left(Trimmed(t.reference), 12))
    SessionTrace(in, "Retrieved reference shortened to " + reference);
  std::string year, period;
  FiscalOf(in, t.fiscal_date.IsEmpty() ? t.date : t.fiscal_date, &year, &period);
  const bool payee_under_10 =
      o.ap_eft != 0 || (engine == Engine::kAsItHappens && o.ar_refund_eft != 0);
  const std::string description =
      src.kind == kPayment && !t.payee.empty() ? t.payee_name : t.payor_text;
  const bool foreign = !payroll && !src.currency.empty() && c.Text(bc::BKCURR) != src.currency;
  Chain ch;
  ch.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, e)
      .PutText(e, eh::REFERENCE, reference)
      .PutI16(e, eh::CLASSTYPE, src.kind == kReceipt ? 1 : 2)
      .Mode(e, kModeSystemWriter)
      .PutText(e, eh::PERIOD, period)
      .PutText(e, eh::FISCYR, year)
      .PutDay(e, eh::DATE, t.date);
  if (!payroll && !t.payee.empty()) {
    if (payee_under_10) ch.Mode(Rec(in, slots.payees), kModeSystemWriter);
    ch.PutText(e, eh::MISCCODE, t.payee);
    if (payee_under_10) ch.Mode(Rec(in, slots.payees), 0);
  }
  ch.Mode(e, 0)
      .PutText(e, eh::TEXTDESC, description)
      .PutText(e, eh::ARAPBATCH, src.batch)
      .PutText(e, eh::ARAPENTRY, src.entry)
      .PutText(e, eh::BT2GLCURSR, t.currency)
      .PutDay(e, eh::BT2GLDATE, t.rate_date);
  const std::string rate_type = foreign && src.entry_rate && src.kind != kPayment &&
                                        !src.rate_type.empty()
                                    ? src.rate_type
                                    : t.rate_type;
  if (!rate_type.empty()) ch.PutText(e, eh::BT2GLRTTYP, rate_type);
  const Decimal rate = foreign && src.entry_rate ? src.rate : t.rate;
  if (!rate.IsZero()) ch.PutDec(e, eh::BT2GLRATE, rate);
  if (!t.spread.IsZero()) ch.PutDec(e, eh::BT2GLSPRD, t.spread);
  if (t.rate_op != 0) ch.PutI16(e, eh::BT2GLOP, t.rate_op);
  ch.PutText(e, eh::CUSTCHQNO, ChequeNumber(t.reference, reference))
      .PutI32(e, eh::SERIAL, t.serial)
      .PutI16(e, eh::PROCESSCMD, 0)
      .Run(SvProcess, e);
  if (ch.failed()) {
    Mirror(e, "QMBTHD", row);
    return kCodeEntry;
  }
  // The detail line.
  std::string account;
  if (c.I16(bc::SWCLRACCT) != 0)
    account = c.Text(src.ledger == "AP" ? bc::ACCTAPCLR
                     : src.ledger == "AR" ? bc::ACCTARCLR
                                          : bc::ACCTPRCLR);
  if (account.empty()) account = c.Text(bc::ACCTBANK);
  const std::string code = SourceCode(in, slots, st, src.ledger);
  const Decimal amount = src.kind == kReceipt ? t.amount : t.amount.Negate();
  ch.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, d)
      .PutText(d, ed::TEXTDESC, src.kind == kPayment && t.payee.empty() ? t.payor_text : description)
      .PutText(d, ed::ACCTID, account)
      .PutText(d, ed::SRCECODE, code)
      // One document a line: its quantity 1 stays although the bank or
      // clearing account keeps no quantities (the detail zeroes a quantity
      // put outside instance mode 1 for such an account).
      .Mode(d, kModeValuesAsGiven)
      .PutDec(d, ed::QUANTITY, Decimal::FromInt(1))
      .Mode(d, 0)
      .PutDec(d, ed::DTLAMOUNT, amount)
      .PutText(d, ed::COMMENTS, Left(t.comment, 60))
      .PutI16(d, ed::TAXTYPE, 0)
      .PutI16(d, ed::PROCESSCMD, 0)
      .Run(SvInsert, d)
      .PutI16(d, ed::PROCESSCMD, 0)
      .Run(SvProcess, d);
  if (ch.failed()) {
    Mirror(d, "QMBTDT", row);
    return kCodeDetail;
  }
  // The header is inserted under the entry view's own rules, not in
  // instance mode 10: that mode skips the view's roll-ups, so the batch
  // would neither count the entry nor number the next one on, and the next
  // document's entry would take the same number (as for transfer batches).
  ch.PutI16(e, eh::PROCESSCMD, 0).Run(SvInsert, e);
  if (ch.failed()) {
    Mirror(e, "QMBTHD", row);
    return kCodeEntry;
  }
  ch.Run(SvPost, d);
  if (ch.failed()) {
    Mirror(d, "QMBTDT", row);
    return kCodeDetail;
  }
  // The batch keeps its count, totals and next entry number with the
  // entry; the ongoing retrieval also marks it ready to post when the
  // options ask it to. The entry's insert has written the batch with its
  // totals already: the batch is written again only when its record has
  // changed since (a whole record written once, not twice a document).
  const bool ready = src.ledger == "AR" ? o.ar_ready != 0 : o.ap_ready != 0;
  if (engine == Engine::kAsItHappens && ready) ch.PutI16(c, bc::SWTOPOST, 1, true);
  // A batch the run holds is written by the run (WriteHeldBatch).
  if (st.hold_batch_row) return 0;
  ch.Then([&] {
    std::int32_t dirty = 1;
    return !IsError(SvDirty(c.view(), &dirty)) && dirty == 0 ? Status{0} : Updated(c);
  });
  if (ch.failed()) {
    Mirror(c, "QMBCTL", row);
    return kCodeBatch;
  }
  return 0;
}

// Discards what the batch views hold of a document that failed.
void CancelViews(Instance& in, const Slots& slots) {
  for (int slot : {slots.details, slots.entries, slots.control})
    SvCancel(Rec(in, slot).view());
}

}  // namespace

std::string Digits(const Decimal& d) {
  // Through the decimal's own text, not a 64-bit number: a packed source
  // number fills 19 digits, more than an int64 holds from 9223372036854775808 on.
  Decimal whole;
  if (d.Rescale(0, &whole) != 0) return "0";
  return whole.ToString();
}

namespace {

// The fields of a Bank Services line the engine reads, in the order read.
template <class Getters>
Transaction TransactionOf(const Getters& r) {
  Transaction t;
  t.bank = Trimmed(r.Text(bk::BANK));
  t.serial = r.I32(bk::SERIAL);
  t.line = r.I32(bk::LINE);
  t.source_app = r.Text(bk::SRCEAPP);
  t.status = r.I16(bk::STATUS);
  t.type = r.I16(bk::TRANSTYPE);
  t.reference = r.Raw(bk::REFERENCE);
  t.date = r.Day(bk::DATEREMIT);
  t.fiscal_date = r.Day(bk::DATEFISC);
  t.batch = r.Dec(bk::BTCHNBR);
  t.entry = r.Dec(bk::ENTRYNBR);
  t.packed = r.Dec(bk::SRCENUMBER);
  t.document = r.Text(bk::SRCEDOCNUM);
  t.payor_id = r.Text(bk::PAYORID);
  t.amount = r.Dec(bk::SRCEAMT);
  t.rate_type = r.Text(bk::RATETYPE);
  t.currency = r.Text(bk::SRCECURN);
  t.rate_date = r.Day(bk::RATEDATE);
  t.rate = r.Dec(bk::RATE);
  t.spread = r.Dec(bk::RATESPREAD);
  t.rate_op = r.I16(bk::RATEOP);
  t.payee = r.Text(bk::PAYEECODE);
  t.description = r.Text(bk::TEXTDESC);
  t.comment = r.Text(bk::COMMENT);
  t.payor_text = r.Text(bk::TEXTPAYOR);
  t.payee_name = r.Text(bk::PAYEENAME);
  return t;
}

}  // namespace

Transaction ReadTransaction(const ViewRecord& r) { return TransactionOf(r); }

Transaction ReadTransaction(const ViewRecord& r, RecordRead* read) {
  read->Read(r, {bk::BANK, bk::SERIAL, bk::LINE, bk::SRCEAPP, bk::STATUS, bk::TRANSTYPE,
                 bk::REFERENCE, bk::DATEREMIT, bk::DATEFISC, bk::BTCHNBR, bk::ENTRYNBR,
                 bk::SRCENUMBER, bk::SRCEDOCNUM, bk::PAYORID, bk::SRCEAMT, bk::RATETYPE,
                 bk::SRCECURN, bk::RATEDATE, bk::RATE, bk::RATESPREAD, bk::RATEOP,
                 bk::PAYEECODE, bk::TEXTDESC, bk::COMMENT, bk::TEXTPAYOR, bk::PAYEENAME});
  return TransactionOf(*read);
}

bool UnpackSource(const Decimal& packed, std::string* batch, std::string* entry) {
  const std::string digits = Digits(packed.Abs());
  if (digits == "0" || digits.size() < 2) return false;
  const std::size_t lead = static_cast<std::size_t>(digits[0] - '0');
  const std::size_t length = static_cast<std::size_t>(digits[1] - '0');
  if (2 + lead + length > digits.size()) return false;
  const auto strip = [](std::string s) {
    const std::size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? std::string("0") : s.substr(nz);
  };
  *batch = strip(digits.substr(2 + lead, length));
  const std::size_t rest = 2 + lead + length;
  *entry = strip(digits.substr(rest, std::min<std::size_t>(digits.size() - rest,
                                                           22 - lead - length)));
  return true;
}

std::string EntryReference(Engine engine, Kind kind, std::string_view reference,
                           std::string_view document) {
  const auto overwrite_end = [](std::string text, std::size_t most) {
    std::string first = text.substr(0, 12);
    const std::string past = text.substr(12, most);
    first.replace(12 - past.size(), past.size(), past);
    return first;
  };
  if (kind == kRefund) {
    const std::string doc = Trimmed(document);
    return doc.size() > 12 ? overwrite_end(doc, 10) : Left(std::string(document), 12);
  }
  const std::string ref = Trimmed(reference);
  if (kind != kReceipt || ref.size() <= 12) return Left(reference, 12);
  if (engine == Engine::kOnRequest) {
    std::string kept = ref.substr(std::min(ref.size(), ref.find_first_not_of('0')));
    if (kept.size() > 12) return overwrite_end(kept, 12);
    std::string right = std::string(12 - kept.size(), ' ') + kept;
    std::replace(right.begin(), right.end(), ' ', '0');
    return right;
  }
  // Characters 4 to 9 without their leading zeros, "-", the last five.
  std::string middle = ref.substr(3, 6);
  middle.erase(0, std::min(middle.size(), middle.find_first_not_of('0')));
  return Left(middle + "-" + ref.substr(ref.size() - 5), 12);
}

std::string ChequeNumber(std::string_view reference, std::string_view entry_reference) {
  std::string out(reference.substr(0, std::min<std::size_t>(24, reference.size())));
  out.resize(24, ' ');
  std::string first(entry_reference);
  first.resize(12, ' ');
  out.replace(0, 12, first);
  return out;
}

Status OpenBatchViews(Instance& in, const Slots& slots, State& st) {
  if (st.views_open) return 0;
  const int order[] = {slots.control, slots.entries, slots.details, slots.payees,
                       slots.entry_options, slots.detail_options};
  std::array<QmViewHandle, 6> views{};
  for (std::size_t i = 0; i < views.size(); ++i)
    if (IsError(standalone::SubviewEnsureOpen(in, order[i]))) return vs::kSubviewLoad;
  if (slots.control_search != slots.control &&
      IsError(standalone::SubviewEnsureOpen(in, slots.control_search)))
    return vs::kSubviewLoad;
  for (std::size_t i = 0; i < views.size(); ++i) views[i] = standalone::SubviewPair(in, order[i]);
  const Status s = BatchViewsCompose(views);
  if (IsError(s)) {
    SessionTrace(in, "Error Composing QM Batch views");
    return s;
  }
  st.views_open = true;
  return 0;
}

void CloseBatchViews(Instance& in, const Slots& slots, State& st) {
  for (int slot : {slots.detail_options, slots.entry_options, slots.payees, slots.details,
                   slots.entries, slots.control_search, slots.control})
    standalone::SubviewClose(in, slot);
  st.views_open = false;
  st.batch_id.clear();
  st.batch_current = false;
}

Status ReadOptions(Instance& in, const Slots& slots, State& st) {
  if (st.options.read) return 0;
  QmViewHandle v;
  if (!SlotView(in, slots.options, &v)) return vs::kSubviewLoad;
  const ViewRecord r = Rec(in, slots.options);
  Chain ch;
  ch.Run(SvInit, r).PutText(r, op::OPTIONID, "QM01").Run(SvRead, r);
  if (ch.failed()) return ch.status();
  Options& o = st.options;
  o.ap_void = r.I16(op::SWAPVOID);
  o.ar_deposit = r.I16(op::SWARDPOSIT);
  o.ap_single = r.I16(op::SWAPSINGLE);
  o.ap_eft = r.I16(op::SWAPEFTBTH);
  o.ap_ready = r.I16(op::SWAPREADY);
  o.ar_ready = r.I16(op::SWARREADY);
  o.ar_refund_eft = r.I16(op::SWARREFUND);
  o.retrieve_oe = r.I16(op::SWRETRVOE);
  o.retrieve_other = r.I16(op::SWRETRVOT);
  o.retrieve_ar = r.I16(op::SWRETRVAR);
  o.retrieve_ap = r.I16(op::SWRETRVAP);
  o.ap_append_eft = r.I16(op::SWAPPNDEFT);
  o.other_app = r.Text(op::OTSRCEAPPL);
  o.ap_code = r.Text(op::APSRCECODE);
  o.ar_code = r.Text(op::ARSRCECODE);
  o.pr_code = r.Text(op::PRSRCECODE);
  o.read = true;
  return 0;
}

bool BankExists(Instance& in, const Slots& slots, const std::string& bank) {
  QmViewHandle v;
  if (!SlotView(in, slots.bank, &v)) return false;
  const ViewRecord b = Rec(in, slots.bank);
  Chain ch;
  ch.Run(SvInit, b).PutText(b, qm::setup::QMBANK::BANKCODE, bank).Run(SvRead, b);
  return !ch.failed();
}

std::int16_t BringIn(Instance& in, const Slots& slots, State& st, Engine engine,
                     const Transaction& t, const Source& src, const std::string& audit_app) {
  AuditRow row = RowOf(t.bank, audit_app, src.batch, src.entry, 0, &t);
  // The retrieval fills the batch it makes for the ledger's entries.
  const framework::SystemRun run(in, "retrieval");
  if (IsError(TransactionBegin(in))) {
    row.code = kCodeBatch;
    WriteAudit(in, slots, st, row);
    return row.code;
  }
  const std::string kept_batch = st.batch_id;
  // While the run holds the batch row, the entry's save leaves it to the
  // run; what the document rolls into a batch it did not create is put
  // back if it fails.
  const framework::BatchRowHeld held(in);
  BatchCounters counters;
  bool counted = false;
  Status b = UseBatch(in, slots, st, engine, t, src, &row);
  if (!IsError(b) && st.hold_batch_row) {
    framework::HoldBatchRow(in, st.batch_id);
    if (st.batch_id == kept_batch) {
      b = TakeCounters(Rec(in, slots.control), &counters);
      counted = !IsError(b);
    }
  }
  std::int16_t code = IsError(b) ? kCodeBatch : WriteEntry(in, slots, st, engine, t, src, &row);
  if (code == 0 && IsError(TransactionCommit(in))) code = kCodeEntry;
  if (code == 0 && !st.batch_reported) {
    // The first batch of the instance that kept a document.
    st.batch_reported = true;
    MessagePost(in, kMsgFirstBatch, MessageArg::Text(st.batch_id));
  }
  if (code != 0) {
    // A held batch the document did not create keeps in its record what the
    // kept documents rolled into it (the stored row has not taken it yet):
    // the document's own part is taken out again and the row written.
    const bool continued = st.hold_batch_row && !kept_batch.empty() && st.batch_id == kept_batch;
    if (continued) {
      for (int slot : {slots.details, slots.entries}) SvCancel(Rec(in, slot).view());
    } else {
      CancelViews(in, slots);
    }
    TransactionRollback(in);
    if (continued) {
      // The row then takes what the kept documents left, as it had after
      // each of them; should that fail, the run's transaction is undone.
      const ViewRecord c = Rec(in, slots.control);
      if (!counted || IsError(PutCounters(c, counters)) || IsError(Updated(c))) {
        st.batch_lost = true;
        st.stop = true;
      }
    }
    // The next document reads the batch's stored row again.
    st.batch_current = false;
    // A batch this document created went with it.
    if (st.batch_id != kept_batch) st.batch_id.clear();
    row.code = code;
    WriteAudit(in, slots, st, row);
  }
  return code;
}

bool BatchInUseTakes(const State& st, const Transaction& t, const Source& src) {
  return !st.batch_id.empty() && st.batch_source == src.batch && st.batch_kind == src.kind &&
         st.batch_bank == t.bank;
}

Status WriteHeldBatch(Instance& in, const Slots& slots, State& st) {
  if (st.batch_id.empty() || !st.batch_current) return 0;
  const ViewRecord c = Rec(in, slots.control);
  std::int32_t dirty = 1;
  if (!IsError(SvDirty(c.view(), &dirty)) && dirty == 0) return 0;
  return Updated(c);
}

Status WriteAudit(Instance& in, const Slots& slots, State& st, const AuditRow& row) {
  QmViewHandle v;
  if (!SlotView(in, slots.audit, &v)) {
    st.stop = true;
    return vs::kSubviewLoad;
  }
  const ViewRecord a = Rec(in, slots.audit);
  const host::services::Session* session = SessionOf(in);
  auto next = st.next_audit.find(row.bank);
  if (next == st.next_audit.end()) {
    // The bank's last row, browsing backwards.
    std::int32_t last = 0;
    const std::string filter = "BANKCODE = " + FilterQuote(row.bank);
    if (!IsError(SvBrowse(v, filter.c_str(), 0)) && SvFetch(v) == 0) last = a.I32(au::UNIQUIFIER);
    next = st.next_audit.emplace(row.bank, last + 1).first;
  }
  Chain ch;
  ch.Run(SvInit, a)
      .PutText(a, au::BANKCODE, row.bank)
      .PutI32(a, au::UNIQUIFIER, next->second++)
      .PutDay(a, au::DATERTRV, session != nullptr ? session->date() : Date{})
      .PutI16(a, au::RECTYPE, 1)
      .PutText(a, au::SOURCEAPPL, row.source_app)
      .PutI16(a, au::STATUS, row.code)
      .PutText(a, au::USERID, session != nullptr ? session->user_id() : "")
      .PutText(a, au::ARAPBATCH, row.batch)
      .PutText(a, au::ARAPENTRY, row.entry);
  if (const Transaction* t = row.transaction) {
    ch.PutI32(a, au::SERIAL, t->serial)
        .PutDec(a, au::DTLAMOUNT, t->amount)
        .PutDay(a, au::DATETRANS, t->date)
        .PutText(a, au::REFERENCE, Left(t->reference, 12))
        .PutText(a, au::TEXTDESC, t->description)
        .PutText(a, au::COMMENTS, t->comment);
  }
  if (row.code >= kCodeBatch && row.code <= kCodeDetail)
    ch.PutI32(a, au::QMERRNUM, row.error_number)
        .PutText(a, au::QMERRDESC, row.error_text)
        .PutText(a, au::QMERRFUNC, row.error_function)
        .PutText(a, au::QMERRVIEW, row.error_view);
  ch.Run(SvInsert, a);
  if (!ch.failed() && !st.audit_reported) {
    st.audit_reported = true;
    MessagePost(in, kMsgAuditWritten, MessageArg::Text(row.source_app));
  }
  return ch.status();
}

}  // namespace qm::transactions::retrieval
