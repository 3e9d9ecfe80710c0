// The builders of a reversal entry: the entry header written for a reversed
// transaction, receipt or line, its payee row, the detail lines with their
// signs turned, the optional fields and job-cost lines copied from the
// reversed transaction, and the marks of the reversed lines, kept for the
// linking. While writing
// a detail the builder notes the ledger document the line came from, for
// its reversal in Bank Services (reversal_ledgers.cc).
//
// The transaction is the record of the header slot; each line is read into
// the line slot by its key before it is copied.
#include <string>
#include <vector>

#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTMS/layout.h"
#include "QMTRANR/reversal.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"

namespace qm::transactions::QMTRANR {

using namespace framework;
namespace hd = qm::transactions::QMTRHD;
namespace dt = qm::transactions::QMTRDT;
namespace eh = qm::batch::QMBTHD;
namespace ed = qm::batch::QMBTDT;
namespace ep = qm::batch::QMBTMS;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kMsgEntryText = 38237, kMsgJobCost = 38236, kMsgDetailOptions = 38239;
constexpr std::string_view kPayeeLine = "0000000200";

// The five fields of a tax block: the first's number and the four after it.
template <class Step>
void ForFive(std::int32_t first, Step&& step) {
  for (std::int32_t i = 0; i < 5; ++i) step(first + i);
}

// The entry's rate fields, added to its fill: a deposit's from its
// original entry, else the transaction's (the bank-amount switch decides its
// source currency).
Status EntryRates(Instance& in, const ViewRecord& t, const std::string& receipt, RecordFill& f) {
  PostRun& run = StateOf(in).run;
  if (t.I16(hd::SWDEPBTCH) == 0) {
    const std::string entry_currency = t.Raw(hd::BT2GLCURSR), bank_currency = t.Raw(hd::BK2GLCURSR);
    const bool same = entry_currency.substr(0, 3) == bank_currency.substr(0, 3);
    run.bank_amounts = (run.adjustment != 0 || same) ? 0 : 1;
    f.Copy(t, hd::BT2GLCURHM, eh::BT2GLCURHM)
        .Copy(t, hd::BT2GLRTTYP, eh::BT2GLRTTYP)
        .Copy(t, run.bank_amounts ? hd::BK2GLCURSR : hd::BT2GLCURSR, eh::BT2GLCURSR)
        .Copy(t, hd::BT2GLDATE, eh::BT2GLDATE)
        .Copy(t, hd::BT2GLSPRD, eh::BT2GLSPRD)
        .Copy(t, hd::BT2GLOP, eh::BT2GLOP)
        .Copy(t, hd::BT2GLDTMTH, eh::BT2GLDTMTH)
        .Copy(t, hd::BT2GLRATE, eh::BT2GLRATE);
    if (!same)
      f.Copy(t, hd::BK2GLDATE, eh::BK2GLDATE)
          .Copy(t, hd::BK2GLSPRD, eh::BK2GLSPRD)
          .Copy(t, hd::BK2GLOP, eh::BK2GLOP)
          .Copy(t, hd::BK2GLDTMTH, eh::BK2GLDTMTH)
          .Copy(t, hd::BK2GLRATE, eh::BK2GLRATE);
    return 0;
  }
  // A deposit: the receipt's entry in the deposit batch it was posted from.
  run.bank_amounts = 0;
  QmViewHandle search;
  if (!SlotView(in, kEntrySearch, &search)) return vs::kGeneral;
  const ViewRecord o = Rec(in, kEntrySearch);
  const std::string filter = "BATCHID = " + FilterQuote(t.Text(hd::BATCHID)) +
                             " AND ENTRYNO = " + FilterQuote(receipt);
  if (IsError(SvOrder(search, 0)) || IsError(SvBrowse(search, filter.c_str(), 1)) ||
      SvFetch(search) != 0) {
    SessionTrace(in, "Error locating original DEP/SR batch.");
    return vs::kGeneral;
  }
  f.Same(o, {"REFERENCE", "BT2GLCURHM", "BT2GLRTTYP", "BT2GLCURSR", "BT2GLDATE", "BT2GLSPRD",
             "BT2GLOP", "BT2GLDTMTH", "BT2GLRATE", "BK2GLDATE", "BK2GLSPRD", "BK2GLOP",
             "BK2GLDTMTH", "BK2GLRATE"});
  return 0;
}

// The entry's lines recalculate their tax once, after the tax fields are
// put: each put of the class type, the tax group or a tax class asks the
// composed detail view for a recalculation of all the entry's lines, which
// a detail view of the system's writes leaves undone.
class TaxRecalculatedOnce {
 public:
  explicit TaxRecalculatedOnce(const ViewRecord& d) : d_(d) { d_.Mode(kModeSystemWriter); }
  ~TaxRecalculatedOnce() { d_.Mode(0); }
  TaxRecalculatedOnce(const TaxRecalculatedOnce&) = delete;
  TaxRecalculatedOnce& operator=(const TaxRecalculatedOnce&) = delete;

 private:
  const ViewRecord& d_;
};

// A new entry of the batch for the transaction: its header fields and its
// payee row.
Status SetUpEntry(Instance& in, const std::string& receipt) {
  ReversalState& st = StateOf(in);
  const ViewRecord t = Rec(in, kHeaders), e = Rec(in, kEntries), p = Rec(in, kPayees),
                   d = Rec(in, kDetails);
  Chain c;
  c.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, e);
  if (t.I16(hd::SWDEPBTCH) == 0) c.CopyFrom(e, t, hd::REFERENCE, eh::REFERENCE);
  {
    const TaxRecalculatedOnce once(d);
    c.CopyFrom(e, t, hd::CLASSTYPE, eh::CLASSTYPE);
    if (t.I16(hd::DATALEVEL) == 1)
      c.PutText(e, eh::TAXGROUP, st.tax_group);
    else
      c.CopyFrom(e, t, hd::TAXGROUP, eh::TAXGROUP);
  }
  // The dates and rates go to the entry in one request, put one by one there.
  RecordFill& f = st.run.entry_fill;
  f.Reset(e);
  f.Day(eh::DATE, st.run.date)
      .Text(eh::PERIOD, st.run.period)
      .Text(eh::FISCYR, st.run.year)
      .Copy(t, hd::MISCCODE, eh::MISCCODE);
  c.Then([&] { return EntryRates(in, t, receipt, f); }).Then([&] { return f.Put(); });
  const std::string payer = PayerName(in, t.Text(hd::MISCCODE), t.I16(hd::INTERTYPE));
  c.Run(SvInit, p)
      .CopyFrom(p, e, eh::BATCHID, ep::BATCHID)
      .CopyFrom(p, e, eh::ENTRYNO, ep::ENTRYNO)
      .PutText(p, ep::DETAILNO, kPayeeLine)
      .CopyFrom(p, t, hd::MISCCODE, ep::MISCCODE)
      .PutText(p, ep::NAME, payer)
      .Run(SvInsert, p);
  {
    const TaxRecalculatedOnce once(d);
    RecordFill& classes = st.run.entry_fill;
    classes.Reset(e);
    ForFive(0, [&](std::int32_t i) { classes.Copy(t, hd::TAXCLASS1 + i, eh::TAXCLASS1 + i); });
    c.Then([&] { return classes.Put(); });
  }
  c.PutI16(d, ed::PROCESSCMD, 1).Run(SvProcess, d);
  c.CopyFrom(e, t, hd::UNIQUIFIER, eh::REVUNIQ);
  return c.status();
}

// The originating ledger document of the line, for Bank Services.
void NoteDocument(Instance& in, const ViewRecord& t, const ViewRecord& l) {
  PendingDocument& d = StateOf(in).run.document;
  const bool allocated = l.I16(dt::SWALLOCATE) == 1;
  const std::int32_t serial = l.I32(dt::SERIAL);
  const std::int16_t level = t.I16(hd::DATALEVEL), t_inter = t.I16(hd::INTERTYPE);
  if (!allocated && serial == 0 && !(l.I16(dt::INTERTYPE) != 0 && level != 0)) return;
  d.pending = true;
  d.serial = serial;
  d.kind = l.I16(dt::INTERTYPE);
  d.line = l.I32(dt::BKLINENO);
  d.amount = l.Dec(dt::SRCEAMOUNT);
  const bool deposit = t.I16(hd::SWDEPBTCH) != 0;
  std::string number, payee;
  if (level != 0 && t_inter != 0) {
    number = deposit ? l.Text(dt::CUSTCHQNO) : t.Text(hd::REFERENCE);
    payee = deposit ? l.Text(dt::MISCCODE) : t.Text(hd::MISCCODE);
  } else if (level != 0) {
    const bool payables = t.Raw(hd::SRCELEDGER).substr(0, 4) == "AP  ";
    d.kind = payables ? 1 : 2;
    number = payables ? t.Text(hd::REFERENCE) : l.Text(dt::CUSTCHQNO);
    payee = t.Text(hd::MISCCODE);
  } else if (deposit) {
    number = l.Text(dt::CUSTCHQNO);
    payee = l.Text(dt::MISCCODE);
  } else {
    payee = t.Text(hd::MISCCODE);
    number = (t_inter != 0 || d.kind != 2) ? t.Text(hd::REFERENCE) : l.Text(dt::CUSTCHQNO);
  }
  if ((allocated || serial != 0) && d.kind == 2) d.refund = l.Dec(dt::AMOUNT).Sign() < 0;
  // Left-aligned, as Bank Services keeps remittance numbers: a cash book
  // reference is right-aligned in its field.
  const std::size_t first = number.find_first_not_of(' ');
  d.number = host::core::Fixed(
      first == std::string::npos ? std::string() : host::core::Trimmed(number.substr(first)), 24);
  d.payee = payee;
}

// True when none of the line's five tax amounts is set.
bool NoLineTax(const ViewRecord& l) {
  for (std::int32_t i = 0; i < 5; ++i)
    if (!l.Dec(dt::AMTTAX1 + i).IsZero()) return false;
  return true;
}

// The line's optional fields into the new detail's.
Status CopyOptions(Instance& in, Slot from_slot, const std::string& filter, Slot to_slot,
                   const ViewRecord& parent, std::initializer_list<std::string_view> keys) {
  QmViewHandle from, to;
  if (!SlotView(in, from_slot, &from)) return 0;  // no option rows to copy
  if (!SlotView(in, to_slot, &to)) return vs::kGeneral;
  const ViewRecord f = Rec(in, from_slot), o = Rec(in, to_slot);
  std::vector<std::vector<std::string>> rows;
  static constexpr std::string_view kFields[] = {"OPTFIELD", "VALUE",    "TYPE",    "LENGTH",
                                                 "DECIMALS", "ALLOWNULL", "VALIDATE"};
  Status s = SvBrowse(from, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(from) == 0) {
    std::vector<std::string> row;
    for (std::string_view n : kFields) row.push_back(f.Raw(n));
    rows.push_back(std::move(row));
  }
  if (IsError(s)) return s;
  for (const auto& row : rows) {
    Chain c;
    c.Run(SvInit, o);
    for (std::string_view k : keys) c.CopyFrom(o, parent, k, k);
    c.PutText(o, "OPTFIELD", row[0]);
    // A value the entry's insert gave it already (a default of the setup)
    // is replaced; else inserted.
    const bool exists = !c.failed() && SvRead(to) == 0;
    if (!exists && !c.failed()) {
      c.Run(SvInit, o);
      for (std::string_view k : keys) c.CopyFrom(o, parent, k, k);
    }
    for (std::size_t i = 0; i < std::size(kFields); ++i) c.PutText(o, kFields[i], row[i]);
    if (!host::core::Trimmed(row[1]).empty()) c.PutI16(o, "SWSET", 1);
    c.Run(exists ? SvUpdate : SvInsert, o);
    if (c.failed()) return c.status();
  }
  return 0;
}

// The line's job-cost lines, their amounts and quantity negated.
Status CopyJobCost(Instance& in, const ViewRecord& l) {
  QmViewHandle from, to;
  if (!SlotView(in, kLineJobCost, &from) || !SlotView(in, kEntryJobCost, &to))
    return vs::kGeneral;
  const ViewRecord f = Rec(in, kLineJobCost), j = Rec(in, kEntryJobCost);
  const std::string filter = "BANKCODE = " + FilterQuote(l.Text(dt::BANKCODE)) +
                             " AND UNIQUIFIER = " + std::to_string(l.I32(dt::UNIQUIFIER)) +
                             " AND DETAILNO = " + FilterQuote(l.Text(dt::DETAILNO)) +
                             " AND PJCUNIQ >= 1";
  struct Row {
    std::vector<std::string> texts;
    std::vector<Decimal> negated;
  };
  static constexpr std::string_view kAsTheyAre[] = {
      "APPLAMOUNT", "DISCOUNT", "CONTRACT", "PROJECT",   "CATEGORY",  "RESOURCE",  "CHARGECODE",
      "UNITCOST",   "COMMENTS", "TRACCTID", "WPACCTID",  "BILLTYPE",  "BILLRATE",  "BILLAMTHM",
      "TOTCOSTHM",  "TAXAUTH1", "TAXAUTH2", "TAXAUTH3",  "TAXAUTH4",  "TAXAUTH5",  "TAXCLASS1",
      "TAXCLASS2",  "TAXCLASS3", "TAXCLASS4", "TAXCLASS5", "SWTAXINCL1", "SWTAXINCL2",
      "SWTAXINCL3", "SWTAXINCL4", "SWTAXINCL5"};
  static constexpr std::string_view kNegated[] = {"BILLAMT", "EXTCOST", "EXTCOSTHM", "QUANTITY"};
  std::vector<Row> rows;
  std::vector<std::string> contracts;
  Status s = SvBrowse(from, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(from) == 0) {
    Row r;
    r.texts.push_back(f.Raw("FMTCONTNO"));
    for (std::string_view n : kAsTheyAre) r.texts.push_back(f.Text(n));
    for (std::string_view n : kNegated) r.negated.push_back(f.Dec(n).Negate());
    rows.push_back(std::move(r));
  }
  if (IsError(s)) return s;
  for (const Row& r : rows) {
    Chain c;
    c.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, j)
        .PutText(j, "FMTCONTNO", r.texts[0], true);
    for (std::size_t i = 0; i < 7; ++i) c.PutText(j, kAsTheyAre[i], r.texts[i + 1]);
    c.Mode(j, 1);
    for (std::size_t i = 7; i < std::size(kAsTheyAre); ++i) c.PutText(j, kAsTheyAre[i], r.texts[i + 1]);
    for (std::size_t i = 0; i < std::size(kNegated); ++i) c.PutDec(j, kNegated[i], r.negated[i]);
    c.Run(SvInsert, j);
    j.Mode(0);
    if (c.failed()) return c.status();
  }
  return 0;
}

// The new detail of the entry for the line in the line slot.
Status WriteDetail(Instance& in) {
  ReversalState& st = StateOf(in);
  const ViewRecord t = Rec(in, kHeaders), l = Rec(in, kLines), d = Rec(in, kDetails),
                   e = Rec(in, kEntries), p = Rec(in, kPayees);
  NoteDocument(in, t, l);
  Chain c;
  c.Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, d);
  const bool tax_group = !t.Text(hd::TAXGROUP).empty();
  const bool no_tax = NoLineTax(l);
  const bool allocate = l.I16(dt::SWALLOCATE) == 1 || t.I16(hd::DATALEVEL) == 1 ||
                        (tax_group && no_tax);
  // The line's values up to its tax bases go to the detail in one request,
  // put one by one there in this order.
  RecordFill& f = st.run.detail_fill;
  f.Reset(d);
  if ((tax_group && no_tax && l.I16(dt::INTERTYPE) != 0) ||
      (!tax_group && st.clearing_accounts == 0 && l.I16(dt::INTERTYPE) != 0))
    f.I16(ed::NOSUBDETL, 1);
  f.I16(ed::SWNODEFS, 1)
      .Copy(l, dt::SRCECODE, ed::SRCECODE)
      .Copy(l, dt::ACCTID, ed::ACCTID)
      .Copy(l, dt::TEXTDESC, ed::TEXTDESC);
  // Put after the account: the detail keeps an allocation line's account
  // and refuses a put of another one once the switch is on.
  if (allocate) f.I16(ed::SWALLOCATE, 1);
  f.Same(l, {"TAXCLASS1", "TAXCLASS2", "TAXCLASS3", "TAXCLASS4", "TAXCLASS5", "SWTAXINCL1",
             "SWTAXINCL2", "SWTAXINCL3", "SWTAXINCL4", "SWTAXINCL5", "RATETAX1", "RATETAX2",
             "RATETAX3", "RATETAX4", "RATETAX5"});
  f.Dec(ed::DTLAMOUNT,
        (st.run.bank_amounts == 1 ? l.Dec(dt::BKAMOUNT) : l.Dec(dt::SRCEAMOUNT)).Negate());
  ForFive(0, [&](std::int32_t i) { f.Dec(ed::BASETAX1 + i, l.Dec(dt::BASETAX1 + i).Negate()); });
  ForFive(0, [&](std::int32_t i) { f.Dec(ed::TXBSE1HC + i, l.Dec(dt::TXBSE1HC + i).Negate()); });
  c.Then([&] { return f.Put(); });
  if (l.I16(dt::SWMANLTX) > 0) {
    c.CopyFrom(d, l, dt::SWMANLTX, ed::SWMANLTX);
    ForFive(0, [&](std::int32_t i) { c.PutDec(d, ed::AMTTAX1 + i, l.Dec(dt::AMTTAX1 + i).Negate()); });
    c.PutI16(d, ed::PROCESSCMD, 4).Run(SvProcess, d);
  }
  const std::string reason = st.run.row_reason;
  if (!reason.empty()) c.PutText(p, ep::URLADDR, reason).Run(SvUpdate, p);
  c.CopyFrom(d, l, dt::COMMENTS, ed::COMMENTS).PutI16(d, ed::SWNODEFS, 0);
  if (c.failed()) return c.status();
  if (SessionBlockOf(in).app_pm != 0 && l.I16(dt::SWJOB) != 0) {
    c.CopyFrom(d, l, dt::SWJOB, ed::SWJOB);
    const Status j = c.failed() ? c.status() : CopyJobCost(in, l);
    if (IsError(j)) {
      ErrPost(in, kMsgJobCost);
      SessionTrace(in, "Error Writing to QMBTPJDT.");
      return j;
    }
  }
  c.CopyFrom(d, l, dt::UNIQUIFIER, ed::REVUNIQ).CopyFrom(d, l, dt::DETAILNO, ed::RVDETAILNO);
  if (const std::int32_t expected = ExpectedTransaction(st.run); expected > 0)
    c.PutI32(d, ed::NEWREVUNIQ, expected);
  c.Run(SvInsert, d);
  if (c.failed()) return c.status();
  const std::string filter = LinesFilter(l.Text(dt::BANKCODE), l.Text(dt::REFERENCE),
                                         l.I32(dt::UNIQUIFIER)) +
                             " AND DETAILNO = " + FilterQuote(l.Text(dt::DETAILNO));
  const Status o = CopyOptions(in, kLineOptions, filter, kDetailOptions, d,
                               {"BATCHID", "ENTRYNO", "DETAILNO"});
  if (IsError(o)) {
    ErrPost(in, kMsgDetailOptions);
    SessionTrace(in, "Error writing to Batch Detail Optional Fields for reversal.");
    return o;
  }
  if (QM_WEB) MeterText(in, kMsgReversing, st.run.document.number);
  (void)e;
  return 0;
}

// The reversed line's marks, kept for the linking, which writes them with
// the line's link.
void KeepLineMarks(Instance& in) {
  ReversalState& st = StateOf(in);
  const ViewRecord l = Rec(in, kLines);
  LineMarks m;
  m.bank = l.Text(dt::BANKCODE);
  m.reference = l.Raw(dt::REFERENCE);
  m.uniquifier = l.I32(dt::UNIQUIFIER);
  m.detail = l.Text(dt::DETAILNO);
  m.date = st.run.date;
  m.user = st.user;
  m.reason = st.reason;
  m.original = l.Dec(dt::AMOUNT);
  m.expected = ExpectedTransaction(st.run);
  st.run.line_marks[{m.uniquifier, m.detail}] = std::move(m);
}

}  // namespace

Status LinesOf(Instance& in, const std::string& receipt, std::vector<std::string>* lines) {
  QmViewHandle v;
  if (!SlotView(in, kLines, &v)) return vs::kGeneral;
  const ViewRecord t = Rec(in, kHeaders), l = Rec(in, kLines);
  std::string filter;
  Status s = 0;
  if (receipt.empty()) {
    filter = LinesFilter(t.Text(hd::BANKCODE), t.Text(hd::REFERENCE), t.I32(hd::UNIQUIFIER));
    s = SvOrder(v, 0);
  } else {
    filter = "BANKCODE = " + FilterQuote(t.Text(hd::BANKCODE)) +
             " AND UNIQUIFIER = " + std::to_string(t.I32(hd::UNIQUIFIER)) +
             " AND RCPTENTRY = " + FilterQuote(receipt);
    s = SvOrder(v, 4);
  }
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  const auto& marked = StateOf(in).run.line_marks;
  while (!IsError(s) && SvFetch(v) == 0) {
    if (l.I16(dt::SWREVERSED) != 0) continue;  // reversed before
    if (marked.count({l.I32(dt::UNIQUIFIER), l.Text(dt::DETAILNO)}) != 0) continue;  // by this run
    lines->push_back(l.Text(dt::DETAILNO));
    if (l.I16(dt::HTYPE) == 2) StateOf(in).run.single_reference_seen = true;
  }
  SvOrder(v, 0);
  return IsError(s) ? s : 0;
}

Status WriteEntry(Instance& in, const std::vector<std::string>& lines, const std::string& receipt) {
  ReversalState& st = StateOf(in);
  const ViewRecord t = Rec(in, kHeaders), e = Rec(in, kEntries);
  st.run.document = PendingDocument{};
  Status s = SetUpEntry(in, receipt);
  if (IsError(s)) {
    ErrPost(in, 38227);
    SessionTrace(in, st.range == 1 ? "Error creating Batch Header for reversal."
                                   : "Error Writing to QMBTHD");
    return s;
  }
  if (lines.empty()) return vs::kGeneral;
  for (const std::string& detail : lines) {
    s = ReadLine(in, t.Text(hd::BANKCODE), t.Raw(hd::REFERENCE), t.I32(hd::UNIQUIFIER), detail);
    if (!IsError(s)) s = WriteDetail(in);
    if (IsError(s)) {
      ErrPost(in, 38225);
      SessionTrace(in, "Error Writing to QMBTDT.");
      return s;
    }
    KeepLineMarks(in);
  }
  if (st.run.document.pending) {
    s = ReverseInBankServices(in);
    if (s != 0) return IsError(s) ? s : vs::kGeneral;
    st.run.document.pending = false;
  }
  char text[101] = {};
  MessageFormat(in, kMsgEntryText, "", "", "", text, 100);
  // The message's text (trimmed, so that the description shows) and the
  // transaction's description.
  const std::string description =
      (host::core::Trimmed(text) + " " + t.Text(hd::TEXTDESC).substr(0, 50)).substr(0, 60);
  Chain c;
  c.PutText(e, eh::TEXTDESC, description).Run(SvInsert, e);
  if (c.failed()) {
    ErrPost(in, 38226);
    SessionTrace(in, st.range == 1 ? "Error Inserting Batch Header for reversal."
                                   : "Error Inserting Batch Header.");
    return c.status();
  }
  const std::string filter =
      LinesFilter(t.Text(hd::BANKCODE), t.Text(hd::REFERENCE), t.I32(hd::UNIQUIFIER));
  s = CopyOptions(in, kHeaderOptions, filter, kEntryOptions, e, {"BATCHID", "ENTRYNO"});
  if (!IsError(s)) s = SvPost(Rec(in, kEntryOptions).view());
  if (IsError(s)) {
    ErrPost(in, 38240);
    SessionTrace(in, "Error writing to Batch Header Optional Fields for reversal.");
    return s;
  }
  s = SvPost(Rec(in, kDetails).view());
  if (IsError(s)) {
    ErrPost(in, 38225);
    SessionTrace(in, "Error Writing to QMBTDT:");
    return s;
  }
  ++st.run.entries;
  return s;
}

}  // namespace qm::transactions::QMTRANR
