// Command 4 of the reversal views: the reversal of what was loaded and
// marked. In one database transaction it generates a reversal batch, writes
// one entry per transaction, receipt or line reversed (reversal_entries.cc),
// posts the batch through QM0095 (whose run nests inside this transaction)
// and writes the reversed lines and headers once each, their marks with
// the link to the new transaction that reverses them; after the commit it
// posts the G/L batch the posting produced.
//
// Half a reversal would leave the books wrong: every failure before the
// commit rolls everything back, Bank Services records included. The links
// are written before the commit because nothing could write them later: a
// run stopped between a commit and its linking would leave reversed
// transactions that no longer name what reverses them, and nothing left to
// reverse for a second run. The
// reversal marker "QMREVBTCHGEN  " is taken before the batch is created
// and held to the end, so that no other batch generator starts between
// this run's test of the markers and its first write.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMTRANR/reversal.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/system_run.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "modules/gl_layout.h"

namespace qm::transactions::QMTRANR {

using namespace framework;
namespace hd = qm::transactions::QMTRHD;
namespace dt = qm::transactions::QMTRDT;
namespace bc = qm::batch::QMBCTL;
namespace bk = qm::setup::QMBANK;
namespace eh = qm::batch::QMBTHD;
namespace ed = qm::batch::QMBTDT;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kMsgComposeFailed = 38234, kMsgBeginFailed = 38232,
                       kMsgGenerateFailed = 38220,
                       kMsgReverseFailed = 38222, kMsgControlFailed = 38221,
                       kMsgCommitFailed = 38233, kMsgLinkFailed = 38241,
                       kMsgNothingToReverse = 38242, kMsgLineMarkFailed = 38224,
                       kMsgGlBatchUnposted = 37389;
constexpr std::int16_t kReversalEntryType = 4;
constexpr int kNone = -1;

struct BatchView {
  Slot slot;
  const char* name;
};
constexpr BatchView kBatchViews[] = {
    {kBatchControl, "Batch Control"},        {kBatchSearch, "Batch Control Search"},
    {kEntries, "Batch Header"},              {kEntrySearch, "Batch Header Search"},
    {kDetails, "Batch Detail"},              {kSubDetails, "Batch Sub-Detail"},
    {kPayees, "Batch Miscellaneous"},        {kEntryJobCost, "Batch Job Cost Detail"},
    {kEntryOptions, "Batch Header Optional"}, {kDetailOptions, "Batch Detail Optional"},
};
constexpr standalone::ComposeRow kCompose[] = {
    {kBatchControl, 1, {kEntries}},
    {kEntries, 4, {kBatchControl, kDetails, kPayees, kEntryOptions}},
    {kDetails, 4, {kEntries, kSubDetails, kEntryJobCost, kDetailOptions}},
    {kPayees, 1, {kEntries}},
    {kSubDetails, 4, {kDetails, kNone, kNone, kNone}},
    {kEntryOptions, 1, {kEntries}},
    {kDetailOptions, 1, {kDetails}},
    {kEntryJobCost, 1, {kDetails}},
};

Status SetViewMode(Instance& in, Slot slot, std::int16_t mode) {
  return Rec(in, slot).Mode(mode);
}

Status OpenBatchViews(Instance& in) {
  for (const BatchView& v : kBatchViews) {
    if (!ViewServed(in.def().subviews[v.slot].roto_id) ||
        IsError(standalone::SubviewEnsureOpen(in, v.slot))) {
      ErrPost(in, kMsgCannotOpen, MessageArg::Text(std::string("\"") + v.name + "\""));
      if (QM_WEB) SessionTrace(in, "Error on BtchOpen");
      return vs::kGeneral;
    }
  }
  SetViewMode(in, kDetails, kModeSystemWriter);
  const Status s = standalone::SubviewsCompose(in, kCompose);
  SetViewMode(in, kDetails, 0);
  if (IsError(s)) {
    ErrPost(in, kMsgComposeFailed, MessageArg::Text("Composing views"));
    SessionTrace(in, "Error Composing QM Batch views");
    return vs::kGeneral;
  }
  return 0;
}

void CloseBatchViews(Instance& in) {
  for (auto v = std::rbegin(kBatchViews); v != std::rend(kBatchViews); ++v)
    standalone::SubviewClose(in, v->slot);
}

bool Granted(const Instance& in, std::string_view right) { return UserGranted(in, right); }

// A new batch of the bank, its number and adjustment switch kept.
Status NewBatch(Instance& in, std::int16_t batch_type) {
  ReversalState& st = StateOf(in);
  const ViewRecord c = Rec(in, kBatchControl);
  Chain ch;
  // The batch control gives a new batch the bank in NEWBANK, else the
  // user's default bank: the record, BANKCODE with it, is blanked first.
  ch.Run(SvInit, c)
      .PutText(c, bc::BANKCODE, st.bank)
      .PutText(c, bc::NEWBANK, st.bank)
      .Run([](QmViewHandle v) { return SvRecordInitEx(v, 1); }, c);
  if (ch.failed()) return ch.status();
  st.run.last_batch = c.Text(bc::BATCHID);
  if (st.run.first_batch.empty()) st.run.first_batch = st.run.last_batch;
  HoldBatchRow(in, st.run.last_batch);
  st.run.adjustment = c.I16(bc::SWAPADJ);
  ch.PutI16(c, bc::ENTRYTYPE, kReversalEntryType).PutText(c, bc::TEXTDESC, "Reversal Batch");
  if (batch_type == 1) ch.PutI16(c, bc::SWMULTLOCK, 1);
  return ch.status();
}

// The batch control of a deposit's reversal: printed as a deposit, with the
// original deposit's number.
Status DepositControl(Instance& in) {
  const ViewRecord c = Rec(in, kBatchControl), t = Rec(in, kHeaders);
  StateOf(in).run.deposit = true;
  Chain ch;
  ch.PutI16(c, bc::SWPRINTDEP, 1);
  if (StateOf(in).run.single_reference_seen)
    return ch.PutI16(c, bc::SINGLEREF, 1).PutText(c, bc::DEPNO, t.Text(hd::BATCHID)).status();
  const ViewRecord o = Rec(in, kBatchSearch);
  ch.Mode(c, kModeSystemWriter)
      .Run(SvInit, o)
      .PutText(o, bc::BATCHID, t.Text(hd::BATCHID))
      .Run(SvRead, o)
      .CopyFrom(c, o, bc::DEPNO, bc::DEPNO)
      .CopyFrom(c, o, bc::DEPPREF, bc::DEPPREF);
  return ch.status();
}

// The reversal date, period, year and reason of the current entry: the
// row's in range mode, else the view's.
void RowValues(Instance& in, bool range_row) {
  ReversalState& st = StateOf(in);
  PostRun& run = st.run;
  if (range_row) {
    run.date = FieldDate(in, REVDTE);
    run.period = FieldText(in, FISCALPR);
    run.year = FieldText(in, FISCALYR);
    run.row_reason = FieldText(in, RVREASON);
  } else {
    run.date = st.rev_date;
    run.period = st.rev_period;
    run.year = st.rev_year;
    run.row_reason = FieldText(in, RVREASON);
  }
}

// The reversed transaction's header in the header slot: status 3 when no
// receipt was left unmarked, and who reversed it, when and why. The marks
// are kept and written by the linking with the header's REVUNIQ, once the
// new transaction exists.
void MarkHeader(Instance& in) {
  ReversalState& st = StateOf(in);
  const ViewRecord t = Rec(in, kHeaders);
  HeaderMarks m;
  m.reference = t.Raw(hd::REFERENCE);
  m.reconciled = st.run.unmarked == 0;
  m.bank_amount = t.Dec(hd::BANKAMOUNT);
  m.date = st.run.date;
  m.period = st.run.period;
  m.reason = st.run.row_reason.empty() ? st.reason : st.run.row_reason;
  m.user = st.user;
  st.run.header_marks[t.I32(hd::UNIQUIFIER)] = std::move(m);
}

// The kept marks put on the header read into `t`, and on the line read
// into `l`.
void PutMarks(Chain& c, const ViewRecord& t, const HeaderMarks& m) {
  if (m.reconciled) c.PutI16(t, hd::RECONCILED, 3).PutDec(t, hd::RECONAMNT, m.bank_amount);
  c.PutDay(t, hd::DATERECON, m.date)
      .PutDay(t, hd::DATERVSE, m.date)
      .PutText(t, hd::PDRECON, m.period)
      .PutText(t, hd::RVSEREASON, m.reason)
      .PutText(t, hd::RVSEUSERID, m.user)
      .PutDec(t, hd::ORIGAMOUNT, m.bank_amount);
}
void PutMarks(Chain& c, const ViewRecord& l, const LineMarks& m) {
  c.PutI16(l, dt::SWREVERSED, 1)
      .PutText(l, dt::RVSEUSERID, m.user)
      .PutText(l, dt::RVSEREASON, m.reason)
      .PutDay(l, dt::DATERVSE, m.date)
      .PutDec(l, dt::ORIGAMOUNT, m.original);
}

Status ReadLoadedHeader(Instance& in) {
  return ReadHeader(in, FieldText(in, BANKCODE), FieldText(in, REFERENCE),
                    FieldInt32(in, UNIQUIFIER));
}

// One transaction that is not a deposit: one entry of all its lines.
Status SinglePost(Instance& in) {
  std::vector<std::string> lines;
  Status s = LinesOf(in, "", &lines);
  if (IsError(s)) return s;
  return WriteEntry(in, lines, "");
}

// The work rows of the loaded transaction or range, by key.
struct WorkRow {
  std::string reference;
  std::int32_t uniquifier = 0, counter = 0;
  std::int16_t state = 0;
  std::string receipt;
};
Status WorkRows(Instance& in, const std::string& filter, std::vector<WorkRow>* rows) {
  Status s = Own(in, QM_OP_BROWSE, filter.c_str(), 1);
  while (!IsError(s) && Own(in, QM_OP_FETCH) == 0)
    rows->push_back({FieldText(in, REFERENCE), FieldInt32(in, UNIQUIFIER),
                     FieldInt32(in, COUNTER), FieldInt16(in, SWREV), FieldText(in, RCPTENTRY)});
  return IsError(s) ? s : 0;
}

Status ReadWorkRow(Instance& in, const std::string& bank, const WorkRow& r) {
  SetFieldText(in, BANKCODE, bank);
  SetFieldText(in, REFERENCE, r.reference);
  SetFieldInt32(in, UNIQUIFIER, r.uniquifier);
  SetFieldInt32(in, COUNTER, r.counter);
  return Own(in, QM_OP_READ);
}

Status RowReversed(Instance& in) {
  SetFieldInt16(in, SWREV, kRowReversed);
  return Own(in, QM_OP_UPDATE);
}

// The work rows of the loaded deposit, and of the range.
std::string DepositRows(const ReversalState& st) {
  return "BANKCODE = " + FilterQuote(st.bank) +
         " AND UNIQUIFIER = " + std::to_string(st.header.uniquifier);
}
std::string RangeRows(const ReversalState& st) {
  return "BANKCODE = " + FilterQuote(st.bank) + " AND REFERENCE >= " +
         FilterQuote(st.ref_from) + " AND REFERENCE <= " + FilterQuote(st.ref_to) +
         " AND EDATE >= " + DateFilter(st.date_from) + " AND EDATE <= " +
         DateFilter(st.date_to);
}

// The marked receipts of a deposit: one entry each.
Status DepositPost(Instance& in) {
  ReversalState& st = StateOf(in);
  const std::string bank = st.bank;
  std::vector<WorkRow> rows;
  Status s = WorkRows(in, DepositRows(st), &rows);
  if (IsError(s)) return s;
  std::int32_t reversed = 0;
  for (const WorkRow& r : rows) {
    if (r.state == kRowOpen) ++st.run.unmarked;
    if (r.state != kRowMarked) continue;
    s = ReadWorkRow(in, bank, r);
    if (IsError(s)) return s;
    RowValues(in, false);
    std::vector<std::string> lines;
    s = LinesOf(in, r.receipt, &lines);
    if (!IsError(s)) s = WriteEntry(in, lines, r.receipt);
    if (!IsError(s)) s = RowReversed(in);
    if (IsError(s)) return s;
    ++reversed;
  }
  st.run.partial_deposit = reversed < static_cast<std::int32_t>(rows.size()) &&
                           st.run.unmarked > 0;
  return DepositControl(in);
}

// A whole deposit inside a range post: every line not yet reversed is an
// entry of its own, in the batch generated for the deposit.
Status WholeDeposit(Instance& in, std::int16_t batch_type) {
  std::vector<std::string> lines;
  Status s = LinesOf(in, "", &lines);
  if (IsError(s)) return s;
  if (lines.empty()) return vs::kGeneral;
  for (const std::string& line : lines) {
    const ViewRecord l = Rec(in, kLines);
    const ViewRecord t = Rec(in, kHeaders);
    s = ReadLine(in, t.Text(hd::BANKCODE), t.Raw(hd::REFERENCE), t.I32(hd::UNIQUIFIER), line);
    if (IsError(s)) return s;
    const std::string receipt = l.Text(dt::RCPTENTRY);
    s = WriteEntry(in, {line}, receipt);
    if (IsError(s)) return s;
  }
  const ViewRecord c = Rec(in, kBatchControl);
  Chain ch;
  ch.Then([&] { return DepositControl(in); })
      .PutI16(c, bc::SWTOPOST, 1)
      .PutI16(c, bc::ENTRYTYPE, kReversalEntryType)
      .PutText(c, bc::TEXTDESC, "Reversal Batch");
  if (batch_type == 1) ch.PutI16(c, bc::SWMULTLOCK, 1);
  ch.Run(SvUpdate, c);
  if (ch.failed()) {
    ErrPost(in, kMsgControlFailed);
    SessionTrace(in, "Error updating batch control for range dep/sr reversal.");
    return ch.status();
  }
  if (!StateOf(in).run.single_reference_seen) c.Mode(0);
  return 0;
}

// Every marked row of the range, each transaction reversed whole; the
// second and later deposits in batches of their own.
Status RangePost(Instance& in) {
  ReversalState& st = StateOf(in);
  const std::string bank = st.bank;
  std::vector<WorkRow> rows;
  Status s = WorkRows(in, RangeRows(st), &rows);
  if (IsError(s)) return s;
  bool deposit_seen = false;
  for (const WorkRow& r : rows) {
    if (r.state != kRowMarked) continue;
    s = ReadWorkRow(in, bank, r);
    if (IsError(s)) return s;
    RowValues(in, true);
    s = ReadHeader(in, bank, r.reference, r.uniquifier);
    if (IsError(s)) {
      if (QM_WEB) SessionTrace(in, "Range Reverse error reading QMTRHD");
      return s;
    }
    const ViewRecord t = Rec(in, kHeaders);
    const std::int16_t batch_type = t.I16(hd::BATCHTYPE);
    st.run.unmarked = 0;
    st.run.single_reference_seen = false;
    if (t.I16(hd::SWDEPBTCH) != 0) {
      if (deposit_seen) {
        // The batch filled so far is written before the record takes the
        // next one: its entries left the row to this run.
        Chain ch;
        ch.Run(SvUpdate, Rec(in, kBatchControl));
        s = ch.failed() ? ch.status() : NewBatch(in, batch_type);
        if (IsError(s)) {
          ErrPost(in, kMsgGenerateFailed);
          SessionTrace(in, "Failed Batch Generate in Range Reverse - DEP/SR");
          return s;
        }
      }
      deposit_seen = true;
      s = WholeDeposit(in, batch_type);
      if (!IsError(s)) s = ReadHeader(in, bank, r.reference, r.uniquifier);
    } else {
      MeterText(in, kMsgReversing, r.reference);
      s = SinglePost(in);
    }
    if (!IsError(s)) MarkHeader(in);
    if (!IsError(s)) s = ReadWorkRow(in, bank, r);
    if (!IsError(s)) s = RowReversed(in);
    if (IsError(s)) return s;
  }
  return FinishBankServices(in);
}

// The batch through the posting view: the run nests inside this
// transaction.
Status PostBatch(Instance& in) {
  ReversalState& st = StateOf(in);
  QmViewHandle p;
  if (!SlotView(in, kPosting, &p)) return vs::kSubviewLoad;
  const ViewRecord r = Rec(in, kPosting);
  Chain c;
  c.PutText(r, "BANKCODEFR", st.bank).PutText(r, "BANKCODETO", st.bank);
  if (st.range == 1) c.PutI16(r, "SWGETRANGE", 1);
  c.PutText(r, "BATCHIDFR", st.run.first_batch)
      .PutText(r, "BATCHIDTO", st.run.last_batch)
      .PutI16(r, "SWPOSTDUP", 1)
      .PutI16(r, "SWREVBATCH", 1)
      .PutText(r, "REVREASON", st.reason)
      .PutI16(r, "SWUPDTBANK", st.run.partial_deposit ? 1 : 0);
  if (QM_WEB) SessionTrace(in, "PostReversal");
  c.Run(SvProcess, r);
  return c.status();
}

// The G/L batch that the posting produced, posted in the G/L.
Status PostGlBatch(Instance& in) {
  const std::string batch = Rec(in, kPosting).Text("GLBATCHID");
  if (batch.empty()) return 0;
  QmViewHandle g;
  if (!SlotView(in, kGlPosting, &g)) return 0;
  namespace gl = host::modules::GL0030;
  const ViewRecord r = Rec(in, kGlPosting);
  Chain c;
  c.PutI16(r, gl::SWPOST1, 0)
      .PutI16(r, gl::SWPOST2, 0)
      .PutText(r, gl::BATCHFROM, batch)
      .PutText(r, gl::BATCHTO, batch)
      .Run(SvProcess, r);
  if (c.failed()) return c.status();
  if (r.I16(gl::UNBALANCED) == 1)
    ErrPost(in, kMsgGlBatchUnposted, MessageArg::Text(batch), MessageArg::Text("0"));
  return 0;
}

// A reversed line and the transaction that reverses it.
struct Reversed {
  std::int32_t original = 0, by = 0;
  std::string line;
};

// The bank's transaction counter as it stands; false when the bank cannot
// be read.
bool BankCounter(Instance& in, std::int32_t* counter) {
  QmViewHandle v;
  if (!SlotView(in, kBank, &v)) return false;
  const ViewRecord b = Rec(in, kBank);
  if (IsError(b.PutText(bk::BANKCODE, StateOf(in).bank)) || IsError(SvRead(v))) return false;
  *counter = b.I32(bk::UNIQUIFIER);
  return true;
}

// The links as the run wrote them, when the posting made every entry the
// transaction the entry's details name: no batch of the run is a deposit's
// (whose entries share one), and the bank's counter moved on by one for
// each entry (an entry the posting refuses takes none, and each entry after
// it one less than its details name). In the order the walk of the new
// transactions gives (their reference, then uniquifier); false otherwise.
bool ExpectedLinks(Instance& in, std::vector<Reversed>* reversed) {
  const PostRun& run = StateOf(in).run;
  std::int32_t counter = 0;
  if (run.deposit || run.bank_uniquifier <= 0 || !BankCounter(in, &counter) ||
      counter != run.bank_uniquifier + run.entries)
    return false;
  std::vector<const LineMarks*> marks;
  for (const auto& [key, m] : run.line_marks) {
    if (m.expected <= 0) return false;
    marks.push_back(&m);
  }
  std::sort(marks.begin(), marks.end(), [](const LineMarks* a, const LineMarks* b) {
    return std::tie(a->reference, a->expected, a->detail) <
           std::tie(b->reference, b->expected, b->detail);
  });
  for (const LineMarks* m : marks) reversed->push_back({m->uniquifier, m->expected, m->detail});
  return true;
}

// The links read back from what the posting made: its transactions, through
// key 11 (bank, batch, ...): the run's batches alone, not a walk of every
// header of the bank, in key 0's order (reference, uniquifier), as the walk
// of the bank gave them; of each, the lines that name a reversed line.
void WrittenLinks(Instance& in, QmViewHandle headers, QmViewHandle lines,
                  std::vector<Reversed>* reversed) {
  const ReversalState& st = StateOf(in);
  const ViewRecord t = Rec(in, kHeaders), l = Rec(in, kLines);
  const std::string bank = "BANKCODE = " + FilterQuote(st.bank);
  const std::string batches = bank + " AND BATCHID >= " + FilterQuote(st.run.first_batch) +
                              " AND BATCHID <= " + FilterQuote(st.run.last_batch);
  std::vector<std::pair<std::string, std::int32_t>> made;  // reference, uniquifier
  Status s = SvOrder(headers, 11);
  if (!IsError(s)) s = SvBrowse(headers, batches.c_str(), 1);
  while (!IsError(s) && SvFetch(headers) == 0)
    made.emplace_back(t.Raw(hd::REFERENCE), t.I32(hd::UNIQUIFIER));
  SvOrder(headers, 0);
  std::sort(made.begin(), made.end());
  for (const auto& [reference, u] : made) {
    const std::string of = bank + " AND UNIQUIFIER = " + std::to_string(u) + " AND REVUNIQ > 0";
    s = SvOrder(lines, 4);
    if (!IsError(s)) s = SvBrowse(lines, of.c_str(), 1);
    while (!IsError(s) && SvFetch(lines) == 0)
      reversed->push_back({l.I32(dt::REVUNIQ), u, l.Text(dt::RVDETAILNO)});
  }
  SvOrder(lines, 0);
}

// The new transactions linked to the ones they reverse: the reversed
// header and line take the uniquifier of the transaction that reverses
// them, and with it the marks the run kept for them, in one write each.
// The posting left on each line it wrote for the batch the reversed
// transaction (REVUNIQ) and line (RVDETAILNO); when it made every entry the
// transaction the run expected, the run's own marks name them. A record
// that cannot be found is reported and passed over; the others are linked.
// A link that cannot be written fails the reversal (its status): it runs
// inside the reversal's transaction. Marks that no link reached are written
// last: a write of marks that fails sets *marking.
Status Link(Instance& in, bool* marking) {
  ReversalState& st = StateOf(in);
  PostRun& run = st.run;
  for (Slot slot : {kHeaders, kLines}) standalone::SubviewClose(in, slot);
  QmViewHandle headers, lines;
  if (!SlotView(in, kHeaders, &headers) || !SlotView(in, kLines, &lines)) {
    *marking = !run.header_marks.empty() || !run.line_marks.empty();
    return *marking ? vs::kSubviewLoad : 0;
  }
  const ViewRecord t = Rec(in, kHeaders), l = Rec(in, kLines);
  std::vector<Reversed> reversed;
  if (!ExpectedLinks(in, &reversed)) {
    reversed.clear();
    WrittenLinks(in, headers, lines, &reversed);
  }
  const std::string bank = "BANKCODE = " + FilterQuote(st.bank);
  const auto found = [](QmViewHandle v, const std::string& filter) {
    return !IsError(SvBrowse(v, filter.c_str(), 1)) && SvFetch(v) == 0;
  };
  for (const Reversed& r : reversed) {
    // The reversed header by its whole key: its reference is the one this
    // run marked it under, else read from one of its lines (their key 4
    // leads with the bank and the uniquifier), so that the lookup does not
    // walk every header of the bank. A transaction without lines is looked
    // for by bank and uniquifier alone.
    const std::string of_original = bank + " AND UNIQUIFIER = " + std::to_string(r.original);
    const auto header = run.header_marks.find(r.original);
    bool header_found = false;
    if (header != run.header_marks.end()) {
      header_found = !IsError(ReadHeader(in, st.bank, header->second.reference, r.original));
    } else if (!IsError(SvOrder(lines, 4)) && found(lines, of_original)) {
      header_found = !IsError(ReadHeader(in, st.bank, l.Raw(dt::REFERENCE), r.original));
    } else {
      header_found = found(headers, of_original);
    }
    SvOrder(lines, 0);
    if (!header_found) {
      SessionTrace(in, "UpdateREVUNIQ - Cannot locate original transaction header in QMTRHD.");
      continue;
    }
    Chain c;
    const bool mark_header = header != run.header_marks.end() && !header->second.written;
    if (mark_header) PutMarks(c, t, header->second);
    c.PutI32(t, hd::REVUNIQ, r.by).Run(SvUpdate, t);
    if (mark_header) {
      if (c.failed()) {
        *marking = true;
        SessionTrace(in, "Error Updating Transaction Header for reversal.");
        return c.status();
      }
      header->second.written = true;
    }
    if (IsError(ReadLine(in, st.bank, t.Raw(hd::REFERENCE), r.original, r.line))) {
      SessionTrace(in, "UpdateREVUNIQ - Cannot locate original transaction detail in QMTRDT.");
      continue;
    }
    const auto line = run.line_marks.find({r.original, l.Text(dt::DETAILNO)});
    const bool mark_line =
        !c.failed() && line != run.line_marks.end() && !line->second.written;
    if (mark_line) PutMarks(c, l, line->second);
    c.PutI32(l, dt::REVUNIQ, r.by).PutText(l, dt::RVDETAILNO, r.line).Run(SvUpdate, l).Run(SvPost,
                                                                                           l);
    if (c.failed()) {
      if (mark_line) {
        *marking = true;
        ErrPost(in, kMsgLineMarkFailed);
        SessionTrace(in, "Error Updating Transaction Detail [SWREVERSED].");
      } else {
        SessionTrace(in, "UpdateREVUNIQ - Cannot update the reversed transaction.");
      }
      return c.status();
    }
    if (mark_line) line->second.written = true;
  }
  // The marks of what no link reached.
  for (auto& [uniquifier, m] : run.header_marks) {
    if (m.written) continue;
    Chain c;
    c.Then([&] { return ReadHeader(in, st.bank, m.reference, uniquifier); });
    PutMarks(c, t, m);
    c.Run(SvUpdate, t);
    if (c.failed()) {
      *marking = true;
      SessionTrace(in, "Error Updating Transaction Header for reversal.");
      return c.status();
    }
  }
  for (auto& [key, m] : run.line_marks) {
    if (m.written) continue;
    Chain c;
    c.Then([&] { return ReadLine(in, st.bank, m.reference, m.uniquifier, m.detail); });
    PutMarks(c, l, m);
    c.Run(SvUpdate, l).Run(SvPost, l);
    if (c.failed()) {
      *marking = true;
      ErrPost(in, kMsgLineMarkFailed);
      SessionTrace(in, "Error Updating Transaction Detail [SWREVERSED].");
      return c.status();
    }
  }
  return 0;
}

// Whether the post has anything to reverse: a marked row of the range or
// of the deposit, or a line of the single transaction not reversed before.
// The view's own record is left as it was.
Status SomethingToReverse(Instance& in, bool* any) {
  const ReversalState& st = StateOf(in);
  const std::vector<std::uint8_t> record = RecordImageOf(in);
  Status s = 0;
  if (st.range == 1 || st.header.deposit != 0) {
    std::vector<WorkRow> rows;
    s = WorkRows(in, st.range == 1 ? RangeRows(st) : DepositRows(st), &rows);
    *any = std::any_of(rows.begin(), rows.end(),
                       [](const WorkRow& r) { return r.state == kRowMarked; });
  } else {
    std::vector<std::string> lines;
    s = LinesOf(in, "", &lines);
    *any = !lines.empty();
  }
  RecordImageOf(in) = record;
  return s;
}

// The bank's transaction counter as the run finds it, for the details'
// NEWREVUNIQ; left 0 (the posting then writes it) when the bank cannot be
// read here.
void KeepBankCounter(Instance& in) {
  std::int32_t counter = 0;
  if (BankCounter(in, &counter)) StateOf(in).run.bank_uniquifier = counter;
}

// Steps 6 to 12 inside the transaction.
Status Reverse(Instance& in, std::int16_t batch_type) {
  ReversalState& st = StateOf(in);
  Status s = NewBatch(in, batch_type);
  if (!IsError(s)) KeepBankCounter(in);
  if (IsError(s)) {
    ErrPost(in, kMsgGenerateFailed);
    SessionTrace(in, "Failed Batch Generate");
    return s;
  }
  if (st.range == 1) {
    s = RangePost(in);
  } else if (st.header.deposit != 0) {
    s = DepositPost(in);
  } else {
    RowValues(in, false);
    s = SinglePost(in);
    if (!IsError(s)) {
      st.marked = 1;
      SetSelected(in, FieldText(in, REFERENCE), FieldText(in, RCPTNO), FieldText(in, MISCNAME),
                  FieldText(in, CUSTCHQNO));
    }
  }
  if (IsError(s)) {
    ErrPost(in, kMsgReverseFailed);
    SessionTrace(in, "Error Reversing Entry.");
    return s;
  }
  const ViewRecord c = Rec(in, kBatchControl);
  Chain ch;
  ch.PutI16(c, bc::SWTOPOST, 1).Run(SvUpdate, c);
  if (ch.failed()) {
    ErrPost(in, kMsgControlFailed);
    SessionTrace(in, "Error updating batch control for reversal.");
    return ch.status();
  }
  // Written whole: the posting reads the row as stored.
  HoldBatchRow(in, "");
  SetViewMode(in, kBatchControl, 0);
  s = PostBatch(in);
  if (IsError(s)) return s;
  if (st.range != 1) {
    s = ReadLoadedHeader(in);
    if (!IsError(s)) MarkHeader(in);
  }
  return s;
}

}  // namespace

Status Post(Instance& in) {
  ReversalState& st = StateOf(in);
  // The screens' checks, made again here: the right to reverse, and to
  // reverse in the cash book alone.
  if (!Granted(in, "QMREV") || (st.cash_book_only == 1 && !Granted(in, "QMRVSECB"))) {
    ErrPost(in, kMsgRightsRefused);
    return vs::kGeneral;
  }
  if (!st.bank_read || st.bank != FieldText(in, BANKCODE)) return vs::kGeneral;
  st.run = PostRun{};
  std::int16_t batch_type = 0;
  if (st.range != 1) {
    const Status read = ReadLoadedHeader(in);
    if (IsError(read)) return vs::kGeneral;
    KeepHeader(in);
    batch_type = Rec(in, kHeaders).I16(hd::BATCHTYPE);
  }
  // Nothing to reverse is refused before anything is written: no empty
  // batch is generated, no posting sequence taken.
  bool any = false;
  if (IsError(SomethingToReverse(in, &any)) || !any) {
    ErrPost(in, kMsgNothingToReverse);
    return vs::kGeneral;
  }
  st.run = PostRun{};
  Status s = OpenBatchViews(in);
  if (IsError(s)) return s;
  for (const GenerationMarker* m : {&kMarkerMatchedLines, &kMarkerAdjustments})
    if (const Status busy = MarkerTest(in, *m); busy != 0) {
      CloseBatchViews(in);
      return busy;
    }
  if (const Status busy = MarkerTake(in, kMarkerReversal); busy != 0) {
    CloseBatchViews(in);
    return busy;
  }
  MeterText(in, kMsgReversing, FieldText(in, REFERENCE));
  const std::vector<std::uint8_t> caller = RecordImageOf(in);
  const auto finish = [&](Status status) {
    CloseBatchViews(in);
    ResourceUnlock(in, kMarkerReversal.name);
    RecordImageOf(in) = caller;
    RefreshComputed(in);
    return status;
  };
  if (IsError(TransactionBegin(in))) {
    ErrPost(in, kMsgBeginFailed);
    SessionTrace(in, "Failed Initializing Reversal Post Transaction");
    return finish(vs::kGeneral);
  }
  {
    ReversalRun running(in);
    // The run fills the batches it generates: their entries are the
    // system's writes (each one is undone with the whole run, not in a
    // savepoint of its own), and each batch's row is written when its
    // entries are, not once per entry.
    const SystemRun system(in, "reversal");
    const BatchRowHeld held(in);
    s = Reverse(in, batch_type);
    if (!IsError(s)) {
      bool marking = false;
      s = Link(in, &marking);
      if (IsError(s)) ErrPost(in, marking ? kMsgReverseFailed : kMsgLinkFailed);
    }
  }
  if (IsError(s)) {
    TransactionRollback(in);
    st.reversals_open = false;
    return finish(s);
  }
  const Status committed = TransactionCommit(in);
  if (IsError(committed)) {
    ErrPost(in, kMsgCommitFailed);
    SessionTrace(in, "Failed Reversal - Transaction Commit");
    TransactionRollback(in);
    return finish(committed);
  }
  // After the commit: the G/L batch.
  s = PostGlBatch(in);
  // NOENTRIES now tells the caller how many entries were reversed.
  st.marked = st.run.entries;
  st.marked_total = Decimal();
  return finish(s);
}

}  // namespace qm::transactions::QMTRANR
