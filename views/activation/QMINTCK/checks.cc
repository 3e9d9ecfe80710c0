// QM0099 cash book integrity check, Process: the options, then the checks
// in order, each with its header, its error lines and its summary on the
// session's message list. Every repair is a write of the owning view.
//
// Check-only and fix: a run repairs only when the run parameter "integrity
// fix" is "yes" and the options record allows it; otherwise every FIX flag
// counts as 0 and the run writes nothing to the company. The posted
// sub-details of check 4 are set only with FIXBATCH, like every other
// batch repair, and a posted batch's repairs are one transaction.
//
// Values from records (bank codes, batch IDs, references) reach filters
// only through FilterQuote, numbers and dates as their digits.
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTSD/layout.h"
#include "QMGLCO/layout.h"
#include "QMGLDT/layout.h"
#include "QMGLEN/layout.h"
#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMINTCHK/layout.h"
#include "QMINTCK/checks.h"
#include "QMMISC/layout.h"
#include "QMMSCBK/layout.h"
#include "QMOPTIO/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/forms/process_support.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"
#include "integrity/frame.h"
#include "modules/bk_layout.h"
#include "modules/cs_layout.h"

namespace qm::activation::QMINTCK {
namespace {

using namespace framework;
using namespace integrity;
using host::core::Date;

namespace opt = activation::QMINTCHK;
namespace bk = setup::QMBANK;
namespace ms = setup::QMMISC;
namespace mb = setup::QMMSCBK;
namespace op = setup::QMOPTIO;
namespace bc = batch::QMBCTL;
namespace bh = batch::QMBTHD;
namespace bd = batch::QMBTDT;
namespace bs = batch::QMBTSD;
namespace th = transactions::QMTRHD;
namespace td = transactions::QMTRDT;
namespace hh = transactions::QMHSHD;
namespace hd = transactions::QMHSDT;
namespace gc = glentries::QMGLCO;
namespace gd = glentries::QMGLDT;
namespace ge = glentries::QMGLEN;
namespace bsb = host::modules::BK0001;
namespace qry = host::modules::CS0120;

// Messages.
enum : std::int32_t {
  kYes = 37411, kNo = 37412,
  kBatches = 37600, kTransactions = 37601, kHistory = 37602, kMeterMissing = 37605,
  kTitle = 37606, kCannotOpen = 37608, kSummaryFound = 37609, kCounts = 37610,
  kChecking = 37611, kBatchTotals = 37613, kTotalsDiffer = 37614, kDebits = 37615,
  kCredits = 37616, kAmounts = 37617, kTransactionDetail = 37618, kBalancesDiffer = 37619,
  kRunOpen = 37620, kRunCurrent = 37621, kCurrent = 37622, kBankBalance = 37623,
  kHistoryDetail = 37624, kPartlyPosted = 37625, kOptionsTitle = 37626, kBatchNumber = 37627,
  kJournalSequence = 37628, kGlSequence = 37629, kInPosting = 37630, kNoEntryDetails = 37632,
  kNoTransactionDetails = 37633, kGlAmounts = 37634, kNoHistoryDetails = 37636,
  kMiscTitle = 37637, kMiscMissing = 37638, kCurrencyTitle = 37652, kCurrencyDiffers = 37653,
  kCurrencies = 37654, kBankNotFound = 37655, kEntriesTitle = 37656, kLockRefused = 37657,
  kGlRowMissing = 37659, kChkBatch = 37670, kFixBatch = 37671, kChkTrans = 37672,
  kFixTrans = 37673, kChkHist = 37674, kFixHist = 37675, kChkOption = 37676, kFixOption = 37677,
  kGlDetail = 37679, kSummaryFixed = 37680, kCancelled = 37681, kLogText = 37690,
  kAnotherRunning = 37691, kRange = 37692, kRangeFrom = 37693, kRangeTo = 37694,
  kRangeLast = 37695, kRangeNote = 37696, kGlInsertFailed = 37698, kChkPosted = 37699,
  kFixPosted = 37700, kChkBals = 37703, kFixBals = 37704, kBalancesTitle = 37705,
  kGlUpdateFailed = 37706, kReversalUnlinked = 37707,
};

constexpr integrity::FrameSpec kSpec{"QM",          "QMINTCK ",      kLockRefused, kTitle,
                                     kMeterMissing, kAnotherRunning, kLogText,     kCancelled};

constexpr std::int16_t kNoValidation = 3;
constexpr int kBankSize = 12, kBatchIdSize = 6, kEntryNoSize = 5;

// The initial values are what a run uses when record 0 cannot be read: all checks on except posted
// batches, and no repair. ReadOptions fills the members by position from a braced list, so a new
// member or a changed order here must be matched there.
struct Options {
  bool chk_batch = true, fix_batch = false, chk_trans = true, fix_trans = false,
       chk_hist = true, fix_hist = false, chk_option = true, fix_option = false,
       chk_posted = false, fix_posted = false, chk_bals = true, fix_bals = false;
  std::string from, to;  // 12 characters each
};

// The five sums of one bank's transactions.
struct BankSums {
  // Sums of transaction amounts without the bank's opening balance, which BalanceCheck adds.
  // current takes in all transactions, run_open those dated before the period start, run_current
  // those dated up to the period end, bank the reconciled ones, and run_bank the reconciled ones
  // up to the period end.
  Decimal current, run_open, run_current, bank, run_bank;
};

// A line of a reversing transaction and the line it reverses.
struct ReversingLine {
  std::string bank, reference;
  // Identifies the reversing transaction, the one this line belongs to, not the one it reverses.
  std::int32_t uniquifier;
  std::int32_t original;      // the reversed transaction's uniquifier (REVUNIQ)
  std::string original_line;  // its line (RVDETAILNO)
};

// One run of the check, used once through Go. The frame f_ carries what the checks share: the stop
// and missing flags, the found and fixed counts and the message lines. A check returns 0 when it
// ended normally or was cancelled, and an error status when a view or a write failed.
class Run {
 public:
  explicit Run(Instance& in) : in_(in), f_(in, kSpec) {}
  Status Go();

 private:
  // The view on `slot`, opened when needed; an empty record when it does
  // not open (then, with `table`, the failure line naming it).
  ViewRecord View(int slot, const char* table = nullptr);
  // For views a check cannot do without: a view that does not open also sets stop, which ends the
  // whole run. Callers that can go on without a view use View instead and test open() themselves.
  ViewRecord Need(int slot, const char* table) {
    ViewRecord v = View(slot, table);
    if (!v.open()) f_.stop = f_.missing = true;
    return v;
  }
  void ReadOptions();
  void ListOptions();
  void BankDecimals(const std::string& bank);

  Status OptionsCheck();
  Status GlDetails();
  Status CurrencyCheck();
  Status MiscBankCheck();
  Status BatchCheck();
  // Checks the entries of one batch and leaves their sums in debits_, credits_ and counted_ for
  // BatchCheck. A return of 0 with ok still false means the walk was cancelled, so the sums are
  // incomplete and must not be compared with the batch.
  Status Entries(const std::string& batch, bool* ok);
  Status PostedBatch(const std::string& batch);
  bool ComposeBatchViews();
  Status TransactionCheck(bool history);
  Status ReversalLinks(const std::vector<ReversingLine>& lines, bool fix);
  Status BalanceCheck(const std::string& bank, const BankSums& sums, bool by_query);
  Status BalanceQueryCheck();
  bool Sum(const char* query, const std::string& bank, const std::string& date, Decimal* out);
  std::string RangeFilter() const;
  // True unless the view call returned an error as IsError defines it, so a status that is not an
  // error counts as a write that was done.
  bool Write(Status (*op)(QmViewHandle), const ViewRecord& v) {
    return !IsError(op(v.view()));
  }

  Instance& in_;
  integrity::Frame f_;
  Options o_;
  // Lets BankDecimals skip the bank read while consecutive batches or transactions are of the same
  // bank.
  std::string bank_read_;  // the bank the current decimals are of
  // Batch accumulators.
  Decimal debits_, credits_;
  // Entries that belong in the batch's totals, which can be fewer than the entries stored: deleted
  // ones and those with ALLOCMODE 3 are left out.
  std::int32_t counted_ = 0;
};

ViewRecord Run::View(int slot, const char* table) {
  if (IsError(standalone::SubviewEnsureOpen(in_, slot))) {
    if (table != nullptr) f_.Put(kCannotOpen, kFailure, table);
    return {};
  }
  return SubviewRecord(in_, slot);
}

void Run::ReadOptions() {
  // Record 0 is read once and copied into o_; the checks never go back to the view. Any status
  // other than 0 from the read leads to the default options rather than to a partly filled set.
  const ViewRecord v = View(kIntegrityOptionsSlot);
  Chain c;
  if (v.open()) c.Run(::SvInit, v).PutI16(v, opt::RECID, 0).Run(::SvRead, v);
  if (v.open() && c.status() == 0) {
    const auto flag = [&](std::int32_t field) { return v.I16(field) != 0; };
    o_ = {flag(opt::CHKBATCH),  flag(opt::FIXBATCH),  flag(opt::CHKTRANS), flag(opt::FIXTRANS),
          flag(opt::CHKHIST),   flag(opt::FIXHIST),   flag(opt::CHKOPTION), flag(opt::FIXOPTION),
          flag(opt::CHKPOSTBT), flag(opt::FIXPOSTBT), flag(opt::CHKBALS),  flag(opt::FIXBALS),
          v.Raw(opt::BANKCODEFR), v.Raw(opt::BANKCODETO)};
  } else {
    o_ = Options{};
    // A blank upper bound makes RangeFilter return no filter, so by default the transaction and
    // history checks cover every bank.
    o_.from = o_.to = std::string(kBankSize, ' ');
  }
  // Clearing the flags here lets the checks test just their own flag before a write, with no
  // second test of the run's mode.
  if (!f_.FixMode())
    o_.fix_batch = o_.fix_trans = o_.fix_hist = o_.fix_option = o_.fix_posted = o_.fix_bals =
        false;
  standalone::SubviewClose(in_, kIntegrityOptionsSlot);
}

void Run::ListOptions() {
  std::string yes, no;
  // Without a session both texts stay empty, and the options are still listed, with no value
  // beside them.
  if (const host::services::Session* s = SessionOf(in_)) {
    s->AppString("QM", kYes, &yes);
    s->AppString("QM", kNo, &no);
  }
  // Go calls this after both places that can clear the FIX flags, so the list shows what the run
  // will really do: a check-only run shows no for each repair, whatever the options record holds.
  const auto yn = [&](bool b) { return b ? yes : no; };
  f_.Put(kRangeLast, kDetail, o_.to);
  const std::pair<std::int32_t, bool> flags[] = {
      {kChkOption, o_.chk_option}, {kFixOption, o_.fix_option}, {kChkBatch, o_.chk_batch},
      {kFixBatch, o_.fix_batch},   {kChkPosted, o_.chk_posted}, {kFixPosted, o_.fix_posted},
      {kChkTrans, o_.chk_trans},   {kFixTrans, o_.fix_trans},   {kChkHist, o_.chk_hist},
      {kFixHist, o_.fix_hist},     {kChkBals, o_.chk_bals},     {kFixBals, o_.fix_bals}};
  for (const auto& [number, value] : flags) f_.Put(number, kDetail, yn(value));
  f_.Put(kRange, kDetail);
  f_.Put(kRangeFrom, kDetail, Trimmed(o_.from));
  for (std::int32_t n : {kRangeTo, kRangeLast, kRangeNote}) f_.Put(n, kDetail, Trimmed(o_.to));
}

void Run::BankDecimals(const std::string& bank) {
  if (bank == bank_read_) return;
  // Remembered before the read, so a bank that cannot be read is not tried again for its next
  // batch or transaction. The frame then keeps the decimals it had.
  bank_read_ = bank;
  const ViewRecord b = View(kBankSlot);
  if (!b.open()) return;
  Chain c;
  c.Run(::SvInit, b).PutText(b, bk::BANKCODE, bank).Run(::SvRead, b);
  if (c.status() == 0) f_.set_decimals(b.I16(bk::BANKNODEC));
}

// ---- Check 1: options and sequence numbers ----

// The highest value of a 32-bit key field, or 0 for an empty table.
std::int32_t Highest(const ViewRecord& v, std::int32_t field) {
  if (!v.open()) return 0;
  std::int32_t high = 0;
  // The last argument 0 of SvBrowse makes the walk run downward in key order 0, so the first row
  // fetched holds the highest key. This gives the highest value of a field only if that field
  // leads key 0, as the sequence number does in the tables passed here.
  if (IsError(::SvInit(v.view())) || IsError(::SvOrder(v.view(), 0)) ||
      IsError(::SvBrowse(v.view(), "", 0)))
    return 0;
  if (::SvFetch(v.view()) == 0) high = v.I32(field);
  return high;
}

// Looks for G/L detail rows whose entry row or control row is gone. The detail table is walked
// once to gather its batch and entry pairs, then each pair is looked up. A missing entry row is
// only reported; a missing control row can be rebuilt from the entries that exist.
Status Run::GlDetails() {
  const ViewRecord co = View(kGlControlSlot), dt = View(kGlDetailSlot), en = View(kGlEntrySlot);
  if (!co.open() || !dt.open() || !en.open()) return kFailed;
  std::vector<std::pair<std::int32_t, std::int32_t>> groups;
  ::SvInit(dt.view());
  integrity::Collect(dt, 0, "", [&](const ViewRecord& r) {
    const std::pair<std::int32_t, std::int32_t> g{r.I32(gd::BSEQUENCE), r.I32(gd::ESEQUENCE)};
    f_.Detail(kGlDetail, Number(g.first));
    // Compares with the last pair only, which is enough because key order keeps the rows of an
    // entry together. Rows (7,1), (7,1), (7,2) leave two pairs, (7,1) and (7,2).
    if (groups.empty() || groups.back() != g) groups.push_back(g);
  });
  for (const auto& [batch, entry] : groups) {
    if (f_.stop) break;
    Chain e;
    e.Run(::SvInit, en).PutI32(en, ge::BSEQUENCE, batch).PutI32(en, ge::ESEQUENCE, entry)
        .Run(::SvRead, en);
    if (e.status() != 0) {
      f_.Put(kGlRowMissing, kError, "QMGLEN", Number(batch));
      ++f_.found;
      // With no entry row the control row is not looked up for this pair, so one pair yields at
      // most one finding.
      continue;
    }
    Chain c;
    c.Run(::SvInit, co).PutI32(co, gc::BSEQUENCE, batch).Run(::SvRead, co);
    // Once a control row has been inserted, later pairs of the same batch find it here. If batch 7
    // has entries 1 and 2 and no control row, a repairing run counts one finding and one repair,
    // while a check-only run counts two findings.
    if (c.status() == 0) continue;
    f_.Put(kGlRowMissing, kError, "QMGLCO", Number(batch));
    ++f_.found;
    // This insert depends on fix_batch, although the check that calls it runs under chk_option and
    // makes its other repairs under fix_option.
    if (!o_.fix_batch) continue;
    const host::services::Session* s = SessionOf(in_);
    std::string currency;
    // Used when there is no session, or when the company profile or its home currency cannot be
    // read. The currency code stays blank in the first two cases.
    std::int16_t decimals = 4;
    if (s != nullptr) {
      host::services::CompanyProfile profile;
      if (s->data().Profile(&profile) == 0) {
        currency = profile.home_currency;
        host::services::Currency cur;
        if (s->data().FindCurrency(currency, &cur) == 0)
          decimals = static_cast<std::int16_t>(cur.decimals);
      }
    }
    // The control row counts the entry rows that exist now, and the next entry number follows from
    // that: three entries give NENTRIES 3 and NEXTENTRY 4.
    std::int32_t entries = 0;
    const std::string filter = "BSEQUENCE = " + Number(batch);
    ::SvFilterCount(en.view(), filter.c_str(), 0, &entries);
    // The fixed text takes 20 characters and a 32-bit number at most 11, so with the terminator 32
    // of the 40 bytes can be used. Sequence 57 is padded to four places.
    char desc[40];
    std::snprintf(desc, sizeof desc, "QM posting sequence %4d", batch);
    Chain ins;
    ins.Run(::SvInit, co)
        .PutI32(co, gc::BSEQUENCE, batch)
        .PutText(co, gc::SOURCEAPP, "QM")
        .PutText(co, gc::COMPANYID, s != nullptr ? s->company_id() : "")
        .PutText(co, gc::FUNCCUR, currency)
        .PutText(co, gc::DESC, desc)
        .PutI16(co, gc::FUNCCURDEC, decimals)
        .PutI32(co, gc::NENTRIES, entries)
        .PutI32(co, gc::NEXTENTRY, entries + 1)
        .Run(integrity::InsertPosted, co);
    // A refused insert is reported and the loop goes on with the next pair; it does not turn the
    // result of this method into an error.
    if (ins.failed())
      f_.Put(kGlInsertFailed, kError);
    else
      ++f_.fixed;
  }
  return 0;
}

Status Run::OptionsCheck() {
  if (!f_.Header(kOptionsTitle, true)) return 0;
  f_.Position(5);
  // A failure here does not end the check: the options record is still examined, and the status is
  // returned at the end unless a later failure replaces it.
  Status status = GlDetails();
  const ViewRecord o = View(kOptionsSlot);
  Chain read;
  // The record read here stays current in the view for the rest of the check. Both the batch
  // number and the posting sequence repairs write to it without reading it again, so nothing in
  // between may move this view.
  if (o.open()) read.Run(::SvInit, o).PutText(o, op::OPTIONID, "QM01").Run(::SvRead, o);
  if (!o.open() || read.status() != 0) {
    f_.Put(kCannotOpen, kFailure, "QMOPTIO");
    f_.stop = f_.missing = true;
    return kFailed;
  }
  // The next batch number against the highest batch.
  const std::int32_t next_batch = o.I32(op::NBTCHNUM);
  // Stands for an empty batch table: it converts to 0, and the comparison below is then skipped,
  // so a company without batches gets no finding.
  std::string highest = "000000";
  if (const ViewRecord b = View(kBatchSlot); b.open()) {
    b.Mode(kNoValidation);
    ::SvInit(b.view());
    // The browse runs downward from this key. No six-digit batch number is above it, so the first
    // fetch gives the highest batch.
    b.PutText(bc::BATCHID, "999999");
    if (!IsError(::SvOrder(b.view(), 0)) && !IsError(::SvBrowse(b.view(), "", 0)) &&
        ::SvFetch(b.view()) == 0)
      highest = b.Raw(bc::BATCHID);
  }
  const long high = std::atol(highest.c_str());
  // Any difference counts, whether the stored number is too low or too high. With highest batch
  // 000056 and a next number of 60, 000059 differs from 000056, and a repair sets the next number
  // to 57.
  if (high != 0 && Zero6(next_batch - 1) != highest) {
    f_.Put(kBatchNumber, kError, Zero6(next_batch), Zero6(high + 1));
    ++f_.found;
    if (o_.fix_option) {
      Chain c;
      c.PutI32(o, op::NBTCHNUM, static_cast<std::int32_t>(high + 1)).Run(integrity::UpdatePosted, o);
      // A refused write ends the check here, before the posting sequence and the control rows are
      // looked at.
      if (c.failed()) return kFailed;
      ++f_.fixed;
    }
  }
  // The next posting sequence against the posting journals and then the
  // G/L tables.
  const auto sequence_check = [&](std::initializer_list<std::pair<int, std::int32_t>> tables,
                                  std::int32_t message, bool journal) -> Status {
    // Finds the highest sequence over the given tables and raises NPSTSEQN when it is not above
    // it. With a stored 12 and a highest of 14, 15 is expected and written. Tables that do not
    // open are passed over.
    std::int32_t high_seq = 0;
    bool any = false;
    for (const auto& [slot, field] : tables) {
      const ViewRecord v = View(slot);
      if (!v.open()) continue;
      ::SvInit(v.view());
      const std::int32_t h = Highest(v, field);
      any = any || h > 0;
      high_seq = std::max(high_seq, h);
    }
    const std::int32_t n = o.I32(op::NPSTSEQN), expected = high_seq + 1;
    // Unlike the batch number, the sequence is never lowered: a stored 20 against an expected 15
    // is accepted, since it cannot repeat a number in use. If no table holds a sequence above 0
    // there is nothing to compare.
    if (!any || n >= expected) return 0;
    f_.Put(message, kError, Zero6(n), Zero6(expected));
    ++f_.found;
    if (!o_.fix_option) return 0;
    if (journal) SessionTrace(in_, "Next PJ Number " + Number(expected));
    Chain c;
    c.PutI32(o, op::NPSTSEQN, expected).Run(integrity::UpdatePosted, o);
    if (c.failed()) return c.status();
    ++f_.fixed;
    return 0;
  };
  constexpr std::int32_t kPostSeq = 1;  // POSTSEQ, the first field of each journal table
  // The journals come first, and the G/L tables are then compared with NPSTSEQN as this call left
  // it. If the journals require 15 and the G/L tables 13, a repairing run makes one finding, while
  // a check-only run can report the stored number twice. An error here does not prevent the second
  // call.
  if (Status s = sequence_check({{kJournalSlot, kPostSeq}, {kJournalLineSlot, kPostSeq},
                                 {kJournalSubSlot, kPostSeq}, {kPostingErrorSlot, kPostSeq}},
                                kJournalSequence, true);
      s != 0)
    status = s;
  if (Status s = sequence_check({{kGlControlSlot, gc::BSEQUENCE},
                                 {kGlDetailSlot, gd::BSEQUENCE},
                                 {kGlEntrySlot, ge::BSEQUENCE}},
                                kGlSequence, false);
      s != 0)
    status = s;
  // G/L control rows that count no entries while entries exist.
  const ViewRecord co = View(kGlControlSlot), en = View(kGlEntrySlot);
  if (co.open() && en.open()) {
    // The sequences are gathered before any row is handled, because the read and update below move
    // the same view that the walk uses.
    std::vector<std::int32_t> rows;
    ::SvInit(co.view());
    integrity::Collect(co, 0, "(NENTRIES = 0 AND SWPOSTGL = 0)",
                       [&](const ViewRecord& r) { rows.push_back(r.I32(gc::BSEQUENCE)); });
    for (std::int32_t seq : rows) {
      if (f_.stop) break;
      std::int32_t count = 0;
      const std::string filter = "(BSEQUENCE = " + Number(seq) + " AND ESEQUENCE >= 0)";
      ::SvFilterCount(en.view(), filter.c_str(), 0, &count);
      // A control row with no entries is right to count none, so it is passed over without a
      // finding.
      if (count <= 0) continue;
      ++f_.found;
      if (!o_.fix_option) continue;
      Chain c;
      // The row is read again by its key, and both counters are set from the entries found: four
      // entries give NENTRIES 4 and NEXTENTRY 5.
      c.Run(::SvInit, co).PutI32(co, gc::BSEQUENCE, seq).Run(::SvRead, co)
          .PutI32(co, gc::NENTRIES, count).PutI32(co, gc::NEXTENTRY, count + 1)
          .Run(integrity::UpdatePosted, co);
      if (c.failed()) {
        f_.Put(kGlUpdateFailed, kError);
        // One row that cannot be written does not keep the others from being repaired.
        continue;
      }
      ++f_.fixed;
    }
  }
  standalone::SubviewClose(in_, kOptionsSlot);
  f_.Summary(kSummaryFixed, kSummaryFound, kOptionsTitle);
  return status;
}

// ---- Check 2: bank currencies against Bank Services ----

Status Run::CurrencyCheck() {
  // This check only reports. It has no repair, so its findings never raise the fixed count.
  if (!f_.Header(kCurrencyTitle)) return 0;
  const ViewRecord b = Need(kBankSlot, "QMBANK");
  if (!b.open()) return kFailed;
  // Opened without a stop on failure. If Bank Services is not available, each bank that can be
  // read is reported as not found and the run goes on to the next check.
  const ViewRecord services = View(kBankServicesSlot);
  std::vector<std::string> banks;
  ::SvInit(b.view());
  integrity::Collect(b, 0, "", [&](const ViewRecord& r) {
    // The codes are copied first, since reading a bank by its key in the loop would disturb a walk
    // still under way on the same view.
    banks.push_back(r.Raw(bk::BANKCODE));
  });
  for (const std::string& code : banks) {
    if (!f_.Detail(kCurrencyTitle, Trimmed(code))) return 0;
    Chain c;
    c.Run(::SvInit, b).PutText(b, bk::BANKCODE, code).Run(::SvRead, b);
    if (c.status() != 0) continue;
    Chain s;
    // The Bank Services key takes the bank code at a fixed width of 8 characters, not the 12 that
    // a bank code has in the options.
    if (services.open())
      s.Run(::SvInit, services)
          .PutText(services, bsb::BANK, host::core::Fixed(code, 8))
          .Run(::SvRead, services);
    if (!services.open() || s.status() != 0) {
      f_.Put(kBankNotFound, kError, Trimmed(code) + " . Bank not found.");
      ++f_.found;
      continue;
    }
    const std::string ours = b.Raw(bk::CODECURN), theirs = services.Raw(bsb::CURNSTMT);
    // Both codes are brought to three characters before they are compared, so a difference in
    // trailing blanks alone is not reported.
    if (host::core::Fixed(ours, 3) != host::core::Fixed(theirs, 3)) {
      f_.Put(kCurrencyDiffers, kError, Trimmed(code));
      f_.Put(kCurrencies, kDetail, Trimmed(ours), Trimmed(theirs));
      ++f_.found;
    }
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kCurrencyTitle);
  return 0;
}

// ---- Check 3: bank lines of miscellaneous codes ----

Status Run::MiscBankCheck() {
  // Looks for bank lines whose miscellaneous code is no longer in QMMISC. The repair deletes the
  // line; nothing is done to the codes.
  if (!f_.Header(kMiscTitle)) return 0;
  const ViewRecord lines = Need(kMiscBankSlot, "QMMSCBK");
  // The second view is not tried when the first did not open, so one failure gives one failure
  // line.
  const ViewRecord codes = lines.open() ? Need(kMiscSlot, "QMMISC") : ViewRecord();
  if (!lines.open() || !codes.open()) return kFailed;
  lines.Mode(kNoValidation);
  codes.Mode(kNoValidation);
  // The code and the line number are the key by which a line is read again for deletion; the bank
  // is kept only for the messages.
  struct Line {
    std::string code, bank;
    std::int16_t number;
  };
  std::vector<Line> all;
  ::SvInit(lines.view());
  integrity::Collect(lines, 0, "", [&](const ViewRecord& r) {
    all.push_back({r.Raw(mb::MISCCODE), r.Raw(mb::BANKNAME), r.I16(mb::LINENO)});
  });
  Status status = 0;
  for (const Line& l : all) {
    if (!f_.Detail(kMiscTitle, Trimmed(l.code) + " " + Trimmed(l.bank))) return 0;
    Chain c;
    c.Run(::SvInit, codes).PutText(codes, ms::MISCCODE, l.code).Run(::SvRead, codes);
    if (c.status() == 0) continue;
    f_.Put(kMiscMissing, kError, Trimmed(l.bank), Trimmed(l.code));
    ++f_.found;
    if (!o_.fix_option) continue;
    Chain d;
    // The line is read by its key just before it is deleted, because the view still stands where
    // the walk or an earlier deletion left it.
    d.Run(::SvInit, lines).PutText(lines, mb::MISCCODE, l.code)
        .PutI16(lines, mb::LINENO, l.number).Run(::SvRead, lines).Run(integrity::DeletePosted, lines);
    if (d.failed()) {
      status = d.status();
      // Leaves the loop but still writes the summary. Lines deleted earlier in this check stay
      // deleted and counted.
      break;
    }
    ++f_.fixed;
  }
  f_.Position(8);
  f_.Summary(kSummaryFixed, kSummaryFound, kMiscTitle);
  return status;
}

// ---- Check 4: batches ----

Status Run::Entries(const std::string& batch, bool* ok) {
  *ok = false;
  const ViewRecord e = View(kEntrySlot, "QMBTHD");
  if (!e.open()) {
    f_.stop = f_.missing = true;
    return kFailed;
  }
  // The batch's details are summed by entry in one walk of their table, on
  // a view of their own: the detail view composed under the entry browses
  // one entry's details at a time.
  const ViewRecord d = View(kDetailWalkSlot, "QMBTDT");
  if (!d.open()) {
    f_.stop = f_.missing = true;
    return kFailed;
  }
  e.Mode(kNoValidation);
  d.Mode(kNoValidation);
  // Reset on each call, as the three accumulators are members that still hold the sums of the
  // batch before.
  debits_ = credits_ = Decimal();
  counted_ = 0;
  // Each entry as the walk reads it: it is read again by its key only to be
  // repaired.
  struct EntryRow {
    std::string entry;
    Decimal stored;
    std::int32_t details;
    std::int16_t alloc_mode;
  };
  std::vector<EntryRow> entries;
  const std::string of_batch = "BATCHID = " + FilterQuote(batch);
  ::SvInit(e.view());
  integrity::Collect(e, 0, of_batch, [&](const ViewRecord& r) {
    entries.push_back(
        {r.Raw(bh::ENTRYNO), r.Dec(bh::TOTAMOUNT), r.I32(bh::NODETAILS), r.I16(bh::ALLOCMODE)});
  });
  struct DetailSums {
    Decimal total;
    std::int32_t count = 0;
  };
  std::unordered_map<std::string, DetailSums> sums;
  ::SvInit(d.view());
  integrity::Collect(d, 0, of_batch, [&](const ViewRecord& r) {
    DetailSums& s = sums[r.Raw(bd::ENTRYNO)];
    // A detail counts with its amount plus TXEXCLTC. Details of 100 with 5, and 50 with 0, make an
    // entry total of 155, which is what TOTAMOUNT is compared with.
    s.total = SumOf(SumOf(s.total, r.Dec(bd::DTLAMOUNT)), r.Dec(bd::TXEXCLTC));
    ++s.count;
  });
  // Before a repair the entry is read, and its details through the detail
  // view composed under it, so that the entry's write sees its details as
  // that view holds them.
  const auto read_entry = [&](const std::string& entry) {
    const ViewRecord composed = View(kDetailSlot, "QMBTDT");
    if (!composed.open()) return false;
    composed.Mode(kNoValidation);
    Chain c;
    c.Run(::SvInit, e).PutText(e, bh::BATCHID, batch).PutText(e, bh::ENTRYNO, entry)
        .Run(::SvRead, e);
    if (c.status() != 0) return false;
    ::SvInit(composed.view());
    // The callback does nothing: the walk is made for its effect on the composed detail view, not
    // for the values.
    integrity::Collect(composed, 0, of_batch + " AND ENTRYNO = " + FilterQuote(entry),
                       [](const ViewRecord&) {});
    return true;
  };
  for (const EntryRow& row : entries) {
    const std::string& entry = row.entry;
    // A cancel returns 0 but leaves ok false, which is how BatchCheck tells it from a finished
    // batch.
    if (!f_.Detail(kEntriesTitle, Trimmed(batch) + " " + Trimmed(entry))) return 0;
    // An entry without details has no element in the map, so the lookup makes one with a count of
    // 0 and leads to the first branch below.
    const DetailSums found = sums[entry];
    const Decimal total = found.total;
    const std::int32_t count = found.count;
    Decimal amount = row.stored;
    bool deleted = false;
    if (count == 0) {
      f_.Put(kNoEntryDetails, kError, Trimmed(batch), Trimmed(entry));
      ++f_.found;
      if (o_.fix_batch) {
        // An entry that cannot be read for its repair is left as it is and is also missing from
        // the batch's accumulators.
        if (!read_entry(entry)) continue;
        if (!Write(integrity::DeletePosted, e)) return kFailed;
        deleted = true;
        ++f_.fixed;
      }
    } else if (Compare(row.stored, total) != 0 || row.details != count) {
      ++f_.found;
      f_.Put(kTotalsDiffer, kError, Trimmed(batch), Trimmed(entry));
      f_.Put(kCounts, kDetail, Number(row.details), Number(count));
      f_.Put(kAmounts, kDetail, f_.Amount(row.stored), f_.Amount(total));
      if (o_.fix_batch) {
        if (!read_entry(entry)) continue;
        Chain u;
        u.PutDec(e, bh::TOTAMOUNT, total).PutI32(e, bh::NODETAILS, count).Run(integrity::UpdatePosted, e);
        if (u.failed()) return kFailed;
        // Taken back from the entry view after the update, so the batch is compared with the
        // amount the entry now holds.
        amount = e.Dec(bh::TOTAMOUNT);
        ++f_.fixed;
      }
    }
    // A deleted entry is out of the batch's totals; any other counts with
    // its total as it now stands (repaired or not).
    if (!deleted && row.alloc_mode != 3) {
      ++counted_;
      if (amount.Sign() > 0) debits_ = SumOf(debits_, amount);
      if (amount.Sign() < 0) credits_ = SumOf(credits_, amount.Negate());
    }
  }
  *ok = true;
  return 0;
}

// The key of a sub-detail to set posted, collected before the writes.
struct SubDetailKey {
  std::string entry, detail, document;
  std::int16_t payment = 0;
};

// Finds sub-details still marked unposted in a batch that is posted, and sets them posted. All
// keys are gathered before the first write, so the updates cannot disturb the walks that select
// them.
Status Run::PostedBatch(const std::string& batch) {
  const ViewRecord e = View(kEntrySlot, "QMBTHD"), d = View(kDetailSlot, "QMBTDT"),
                   sd = View(kSubDetailSlot, "QMBTSD");
  if (!e.open() || !d.open() || !sd.open()) {
    f_.stop = f_.missing = true;
    return kFailed;
  }
  if (!f_.Detail(kChecking, Trimmed(batch))) return 0;
  std::vector<SubDetailKey> unposted;
  std::vector<std::string> entries;
  ::SvInit(e.view());
  integrity::Collect(e, 0, "BATCHID = " + FilterQuote(batch), [&](const ViewRecord& r) {
    // Entries that are not themselves marked posted, or whose type is not above 0, are left alone.
    if (r.I16(bh::SWPOSTED) == 1 && r.I16(bh::ENTRYTYPE) > 0) entries.push_back(r.Raw(bh::ENTRYNO));
  });
  for (const std::string& entry : entries) {
    // The details are the entry's: it is read first.
    Chain read;
    read.Run(::SvInit, e).PutText(e, bh::BATCHID, batch).PutText(e, bh::ENTRYNO, entry)
        .Run(::SvRead, e);
    if (read.status() != 0) continue;
    std::string first;
    ::SvInit(d.view());
    integrity::Collect(d, 0, "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " +
                                 FilterQuote(entry),
                       [&](const ViewRecord& r) {
                         // Keeps the first detail in key order; only that detail's sub-details are
                         // looked at below.
                         if (first.empty()) first = r.Raw(bd::DETAILNO);
                       });
    if (first.empty()) continue;
    ::SvInit(sd.view());
    integrity::Collect(sd, 0,
                       "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " + FilterQuote(entry) +
                           " AND DETAILNO = " + FilterQuote(first) + " AND SWPOSTED = 0",
                       [&](const ViewRecord& r) {
                         unposted.push_back({entry, first, r.Raw(bs::DOCNUMBER),
                                             r.I16(bs::PAYNUMBER)});
                       });
  }
  // Counted whether or not the run repairs, and without an error line for each sub-detail.
  f_.found += static_cast<std::int32_t>(unposted.size());
  if (!o_.fix_batch || unposted.empty()) return 0;
  // The batch is posted: the rows are the system's to set, unchecked and
  // without roll-ups, all of them in one transaction or none.
  sd.Mode(kModeSystemWriter);
  if (IsError(TransactionBegin(in_))) return kFailed;
  Status s = 0;
  for (const SubDetailKey& k : unposted) {
    Chain u;
    u.Run(::SvInit, sd).PutText(sd, bs::BATCHID, batch).PutText(sd, bs::ENTRYNO, k.entry)
        .PutText(sd, bs::DETAILNO, k.detail).PutText(sd, bs::DOCNUMBER, k.document)
        .PutI16(sd, bs::PAYNUMBER, k.payment).Run(::SvRead, sd).PutI16(sd, bs::SWPOSTED, 1)
        .Run(integrity::UpdatePosted, sd);
    if (u.failed()) {
      s = kFailed;
      break;
    }
  }
  // A failed commit is treated like a failed update: both end in the rollback below.
  if (s == 0 && IsError(TransactionCommit(in_))) s = kFailed;
  if (s != 0) {
    TransactionRollback(in_);
    return s;
  }
  // Added after the commit, so a rollback leaves nothing counted as repaired. If the second of
  // three updates fails, found has risen by three and fixed by none.
  f_.fixed += static_cast<std::int32_t>(unposted.size());
  return 0;
}

// The six batch views composed as their owners expect: an entry deleted
// or changed through QM0010 takes its details and its batch's totals
// with it.
bool Run::ComposeBatchViews() {
  // BatchViewsCompose receives the handles by position in this order, so the rows must not be
  // rearranged.
  constexpr std::pair<int, const char*> kViews[] = {
      {kBatchSlot, "QMBCTL"},   {kEntrySlot, "QMBTHD"},    {kDetailSlot, "QMBTDT"},
      {kPayeeSlot, "QMBTMS"},   {kEntryOptionsSlot, "QMBTHDO"}, {kDetailOptionsSlot, "QMBTDTO"}};
  std::array<QmViewHandle, std::size(kViews)> views{};
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (!Need(kViews[i].first, kViews[i].second).open()) return false;
    views[i] = standalone::SubviewPair(in_, kViews[i].first);
  }
  if (IsError(BatchViewsCompose(views))) {
    f_.stop = f_.missing = true;
    return false;
  }
  return true;
}

// Checks each batch from the bottom up: Entries first puts the entries right and sums them, and
// the batch record is then compared with those sums. The batch's state is handled last. Batches
// that are not active go to PostedBatch or are passed over.
Status Run::BatchCheck() {
  if (!f_.Header(kBatches)) return 0;
  if (!ComposeBatchViews()) return kFailed;
  const ViewRecord b = SubviewRecord(in_, kBatchSlot);
  b.Mode(kNoValidation);
  f_.Position(8);
  std::vector<std::string> batches;
  ::SvInit(b.view());
  // Without chk_posted the walk returns active batches alone, so the branch for posted batches
  // further down is never reached.
  integrity::Collect(b, 0, o_.chk_posted ? "" : "ACTIVESW = \"A\"",
                     [&](const ViewRecord& r) { batches.push_back(r.Raw(bc::BATCHID)); });
  Status status = 0;
  std::size_t done = 0;
  for (const std::string& batch : batches) {
    if (f_.stop) break;
    // Moves the meter from 8 towards 45 in proportion to the batches begun. For the sixth of ten
    // batches done is 5, and 8 + 185 / 10 gives 26 in whole numbers.
    f_.Position(8 + static_cast<int>(37 * done++ / std::max<std::size_t>(batches.size(), 1)));
    Chain c;
    c.Run(::SvInit, b).PutText(b, bc::BATCHID, batch).Run(::SvRead, b);
    if (c.status() != 0) continue;
    BankDecimals(b.Raw(bc::BANKCODE));
    const std::string active = b.Raw(bc::ACTIVESW);
    // Kept from the first read, so the tests further down go by the state the batch had before any
    // repair in this pass.
    const std::int16_t state = b.I16(bc::STATUS);
    if (active.starts_with("A")) {
      if (state == 2 || state == 3) continue;
      bool ok = false;
      if (Status s = Entries(batch, &ok); s != 0) {
        status = s;
        break;
      }
      // Reached with a status of 0, so the walk of the entries was cancelled and its sums cover
      // only part of the batch.
      if (!ok) break;
      // The entries' work moved nothing of the batch record: read it again
      // to write it (a run that repairs nothing has it as it was read).
      if (o_.fix_batch) {
        Chain again;
        again.Run(::SvInit, b).PutText(b, bc::BATCHID, batch).Run(::SvRead, b);
        if (again.status() != 0) continue;
      }
      // Totals are compared only when at least one entry counts. A batch left with none is not set
      // to zero here; it is dealt with only if it is in state 4.
      if (counted_ > 0) {
        const Decimal debit = b.Dec(bc::TOTDEBIT), credit = b.Dec(bc::TOTCREDIT);
        const std::int32_t entries = b.I32(bc::CNTENTRY);
        if (Compare(debit, debits_) != 0 || Compare(credit, credits_) != 0 ||
            entries != counted_) {
          ++f_.found;
          f_.Put(kBatchTotals, kError, Trimmed(batch));
          f_.Put(kCounts, kDetail, Number(entries), Number(counted_));
          f_.Put(kDebits, kDetail, f_.Amount(debit), f_.Amount(debits_));
          f_.Put(kCredits, kDetail, f_.Amount(credit), f_.Amount(credits_));
          if (o_.fix_batch) {
            Chain u;
            // The totals and the entry count are written together with the next entry number,
            // which becomes the count plus one: five entries give NEXTENTRY 6.
            u.PutDec(b, bc::TOTDEBIT, debits_).PutDec(b, bc::TOTCREDIT, credits_)
                .PutI32(b, bc::CNTENTRY, counted_).PutI32(b, bc::NEXTENTRY, counted_ + 1)
                .Run(integrity::UpdatePosted, b);
            if (u.failed()) {
              status = kFailed;
              break;
            }
            ++f_.fixed;
          }
        }
      } else if (state == 4) {
        f_.Put(kPartlyPosted, kError, Trimmed(batch));
        ++f_.found;
        if (o_.fix_batch) {
          Chain u;
          // A batch in state 4 with no entry left to count is closed: status 2, and no longer
          // active.
          u.PutI16(b, bc::STATUS, 2).PutText(b, bc::ACTIVESW, "I").Run(integrity::UpdatePosted, b);
          if (u.failed()) {
            status = kFailed;
            break;
          }
          ++f_.fixed;
        }
      }
      // Tested apart from the totals, so a batch in state 5 with wrong totals gives two findings
      // and, when repairing, two updates of the same record. The repair puts it back to status 1.
      if (state == 5) {
        f_.Put(kInPosting, kError, Trimmed(batch));
        ++f_.found;
        if (o_.fix_batch) {
          Chain u;
          u.PutI16(b, bc::STATUS, 1).Run(integrity::UpdatePosted, b);
          if (u.failed()) {
            status = kFailed;
            break;
          }
          ++f_.fixed;
        }
      }
    } else if (state == 3) {
      if (Status s = PostedBatch(batch); s != 0) {
        status = s;
        break;
      }
    }
  }
  for (int slot : {kDetailOptionsSlot, kEntryOptionsSlot, kPayeeSlot, kDetailSlot, kEntrySlot,
                   kBatchSlot})
    standalone::SubviewClose(in_, slot);
  f_.Summary(kSummaryFixed, kSummaryFound, kEntriesTitle);
  f_.Position(45);
  return status;
}

// ---- Checks 5 and 7: transactions and history ----

struct Layout {
  // Lets one routine check both the current transactions and the history. A field number of 0 in
  // swused, group or excluded means the table has no such field, and TransactionCheck tests for 0
  // before it reads one.
  int header_slot, line_slot;
  const char* line_table;
  std::int32_t bank, reference, uniquifier, date, reconciled, bank_amount, gl_amount,
      recon_amount, tax_amount, details, deposit, swused, group;
  std::int32_t line_bank, line_reference, line_uniquifier, amount, excluded, line_gl, line_tax;
  std::int32_t header, meter_text, no_details;
  // The stretch of the progress meter the check moves through: 45 to 75 for transactions, 75 to 98
  // for history.
  int meter_from, meter_to;
};
// Both layouts are filled by position, and most members are plain field numbers, so a swapped pair
// would compile and silently compare the wrong fields.
constexpr Layout kCurrentLayout{
    kTransactionSlot, kTransactionLineSlot, "QMTRDT", th::BANKCODE, th::REFERENCE,
    th::UNIQUIFIER, th::DATE, th::RECONCILED, th::BANKAMOUNT, th::GLAMOUNT, th::RECONAMNT,
    th::TAXAMOUNT, th::NODETAILS, th::SWDEPBTCH, th::SWUSED, th::ZQMTMUNIQ, td::BANKCODE,
    td::REFERENCE, td::UNIQUIFIER, td::AMOUNT, td::TXEXCLBC, td::GLAMOUNT, td::TAXAMOUNT,
    kTransactions, kTransactionDetail, kNoTransactionDetails, 45, 75};
constexpr Layout kHistoryLayout{
    kHistorySlot, kHistoryLineSlot, "QMHSDT", hh::BANKCODE, hh::REFERENCE, hh::UNIQUIFIER,
    hh::DATE, hh::RECONCILED, hh::BANKAMOUNT, hh::GLAMOUNT, hh::RECONAMNT, hh::TAXAMOUNT,
    hh::NODETAILS, hh::SWDEPBTCH, 0, 0, hd::BANKCODE, hd::REFERENCE, hd::UNIQUIFIER,
    hd::AMOUNT, 0, hd::GLAMOUNT, hd::TAXAMOUNT, kHistory, kHistoryDetail, kNoHistoryDetails,
    75, 98};

std::string Run::RangeFilter() const {
  // A blank upper bound means no limit at all, even if a lower bound is set. Otherwise both bounds
  // are included. The same filter serves headers and lines, so both walks cover the same banks.
  if (Trimmed(o_.to).empty()) return "";
  return "BANKCODE >= " + FilterQuote(o_.from) + " AND BANKCODE <= " + FilterQuote(o_.to);
}

// Walks the headers and then the lines of the range into memory, and compares each header with the
// sum of its lines. For current transactions it also builds up each bank's balances from the same
// walk and follows the reversal links at the end.
Status Run::TransactionCheck(bool history) {
  const Layout& l = history ? kHistoryLayout : kCurrentLayout;
  if (!f_.Header(l.header)) return 0;
  const ViewRecord h = View(l.header_slot, history ? "QMHSHD" : nullptr);
  if (!h.open()) {
    f_.stop = f_.missing = true;
    return kFailed;
  }
  const ViewRecord d = Need(l.line_slot, l.line_table);
  if (!d.open()) return kFailed;
  const bool fix = history ? o_.fix_hist : o_.fix_trans;
  // Each header as the walk found it: what the check compares, and its key
  // for the read that comes before a repair.
  struct Header {
    std::string bank, reference;
    std::int32_t uniquifier, details, group;
    std::int16_t deposit, swused, reconciled;
    Decimal amount, gl, recon;
    Date date;
  };
  // The lines of one header, summed in one walk of the line table.
  struct Lines {
    Decimal total, gl, tax;
    std::int32_t count = 0;
    std::vector<ReversingLine> reversing;
  };
  const auto key_of = [](const std::string& bank, const std::string& reference,
                         std::int32_t uniquifier) {
    // The zero character between the parts keeps different keys apart that would otherwise join to
    // the same text, such as AB with C and A with BC.
    return bank + '\0' + reference + '\0' + Number(uniquifier);
  };
  std::vector<Header> keys;
  std::vector<ReversingLine> reversing;
  ::SvInit(h.view());
  integrity::Collect(h, 0, RangeFilter(), [&](const ViewRecord& r) {
    keys.push_back({r.Raw(l.bank), r.Raw(l.reference), r.I32(l.uniquifier), r.I32(l.details),
                    l.group != 0 ? r.I32(l.group) : 0, r.I16(l.deposit),
                    l.swused != 0 ? r.I16(l.swused) : std::int16_t{0}, r.I16(l.reconciled),
                    r.Dec(l.bank_amount), r.Dec(l.gl_amount), r.Dec(l.recon_amount),
                    r.Day(l.date)});
  });
  // Every line of the range in one walk (not one browse per header); the
  // headers' repairs write no line, so the sums hold for the whole check.
  std::unordered_map<std::string, Lines> lines;
  lines.reserve(keys.size());
  bool cancelled = false;
  ::SvInit(d.view());
  integrity::Collect(d, 0, RangeFilter(), [&](const ViewRecord& r) {
    // After a cancel the remaining rows are ignored, which leaves the sums incomplete. The loop
    // over the headers then ends at once, so that no header is judged or repaired by partial sums.
    if (cancelled) return;
    const std::string bank = r.Raw(l.line_bank), reference = r.Raw(l.line_reference);
    if (!f_.Detail(l.meter_text, Trimmed(bank) + " " + Trimmed(reference))) cancelled = true;
    const std::int32_t uniquifier = r.I32(l.line_uniquifier);
    Lines& sum = lines[key_of(bank, reference, uniquifier)];
    sum.total = SumOf(sum.total, r.Dec(l.amount));
    // For current transactions a line counts with its amount plus TXEXCLBC: 100 and 5 give 105.
    // History has no such field, so its lines count with the amount alone.
    if (l.excluded != 0) sum.total = SumOf(sum.total, r.Dec(l.excluded));
    sum.gl = SumOf(sum.gl, r.Dec(l.line_gl));
    sum.tax = SumOf(sum.tax, r.Dec(l.line_tax));
    ++sum.count;
    // A line that reverses another (and is not itself reversed) names
    // the line it reverses.
    if (!history && r.I32(td::REVUNIQ) > 0 && r.I16(td::SWREVERSED) == 0)
      sum.reversing.push_back(
          {bank, reference, uniquifier, r.I32(td::REVUNIQ), r.Raw(td::RVDETAILNO)});
  });
  Status status = 0;
  std::string bank;
  BankSums sums;
  Date start, end;
  const auto finish_bank = [&]() -> Status {
    // The history check keeps no balances, and before the first header there is no bank to finish.
    if (history || bank.empty()) return 0;
    return BalanceCheck(bank, sums, false);
  };
  std::size_t done = 0;
  const Lines none;
  for (const Header& k : keys) {
    if (f_.stop || cancelled) break;
    f_.Position(l.meter_from + static_cast<int>((l.meter_to - l.meter_from) * done++ /
                                                std::max<std::size_t>(keys.size(), 1)));
    if (k.bank != bank) {
      // The order matters. The finished bank's balances must be compared before bank and sums are
      // replaced, since finish_bank reads both. BankDecimals follows because BalanceCheck has set
      // the frame to the decimals of the bank just finished. All this relies on the headers of one
      // bank coming one after another.
      if (Status s = finish_bank(); s != 0) status = s;
      bank = k.bank;
      sums = BankSums{};
      BankDecimals(bank);
      const ViewRecord b = View(kBankSlot);
      Chain c;
      if (b.open()) c.Run(::SvInit, b).PutText(b, bk::BANKCODE, bank).Run(::SvRead, b);
      start = b.open() && c.status() == 0 ? b.Day(bk::DATEPDSTRT) : Date{};
      end = b.open() && c.status() == 0 ? b.Day(bk::DATEPDEND) : Date{};
    }
    const auto found = lines.find(key_of(k.bank, k.reference, k.uniquifier));
    // A header without lines gets the empty sums, whose count of 0 leads to the branch for missing
    // lines.
    const Lines& sum = found != lines.end() ? found->second : none;
    const Decimal total = sum.total, gl = sum.gl, tax = sum.tax;
    const std::int32_t count = sum.count;
    reversing.insert(reversing.end(), sum.reversing.begin(), sum.reversing.end());
    const bool deposit = k.deposit != 0;
    // A deposit is taken as a single detail however many lines it has, so one of five lines counts
    // as 1.
    const std::int32_t counted = deposit && count > 0 ? 1 : count;
    const Decimal amount = k.amount, stored_gl = k.gl;
    const std::int32_t details = k.details;
    // Decides the error together with the detail count. In history a deposit is never an error
    // here; among current transactions a deposit is tested by its amount alone. A difference in
    // the G/L amount is no error by itself, though a repair writes that amount too.
    const bool amount_differs = Compare(amount, total) != 0;
    const bool error = history ? !deposit && (amount_differs || details != counted)
                               : amount_differs || (!deposit && details != counted);
    const bool frees = !history && fix && k.swused == 1 && k.group == 0;
    // A repair writes through the header view: the header is read first.
    if (fix && (count == 0 || error || frees)) {
      Chain c;
      c.Run(::SvInit, h).PutText(h, l.bank, k.bank).PutText(h, l.reference, k.reference)
          .PutI32(h, l.uniquifier, k.uniquifier).Run(::SvRead, h);
      // A transaction that cannot be read for its repair is passed over entirely, so it adds
      // nothing to the bank's sums either.
      if (c.status() != 0) continue;
    }
    if (count == 0) {
      f_.Put(l.no_details, kError, Trimmed(k.bank), Trimmed(k.reference));
      ++f_.found;
      if (fix) {
        if (!Write(integrity::DeletePosted, h)) {
          status = kFailed;
          break;
        }
        ++f_.fixed;
      }
      // A header without lines stays out of the bank's sums whether or not it was deleted, so a
      // check-only run compares the balances as if it were gone.
      continue;
    }
    // The amount the balances are built from: the stored one, or the sum of the lines once the
    // repair is written. Without repairs the balances are thus compared with the headers as they
    // stand.
    Decimal recorded = amount;
    if (error) {
      ++f_.found;
      f_.Put(kTotalsDiffer, kError, Trimmed(k.bank), Trimmed(k.reference));
      if (!deposit) f_.Put(kCounts, kDetail, Number(details), Number(counted));
      f_.Put(kAmounts, kDetail, f_.Amount(amount), f_.Amount(total));
      if (!history) f_.Put(kGlAmounts, kDetail, f_.Amount(stored_gl), f_.Amount(gl));
      if (fix) {
        Chain u;
        u.PutDec(h, l.bank_amount, total).PutDec(h, l.gl_amount, gl);
        if (history) u.PutDec(h, l.tax_amount, tax);
        // A deposit's stored detail count is not tested above and is left unchanged here.
        if (!deposit) u.PutI32(h, l.details, counted);
        u.Run(integrity::UpdatePosted, h);
        if (u.failed()) {
          status = kFailed;
          break;
        }
        ++f_.fixed;
        recorded = total;
      }
    }
    // A transaction left marked as used by a finished match is freed; one
    // that belongs to a match group keeps its link.
    if (frees) {
      Chain u;
      // Freeing a transaction raises neither the found nor the fixed count and writes no message.
      u.PutI16(h, l.swused, 0).Run(integrity::UpdatePosted, h);
      if (u.failed()) {
        status = kFailed;
        break;
      }
    }
    if (history) continue;
    const Date date = k.date;
    sums.current = SumOf(sums.current, recorded);
    // The period start is excluded and the period end included. For a period of 20240201 to
    // 20240229, a transaction of 20240131 goes to run_open and run_current, one of 20240215 to
    // run_current only, and one of 20240305 to neither; all three are in current.
    if (date.ymd < start.ymd) sums.run_open = SumOf(sums.run_open, recorded);
    if (date.ymd <= end.ymd) sums.run_current = SumOf(sums.run_current, recorded);
    const std::int16_t reconciled = k.reconciled;
    if (reconciled == 1 || reconciled == 3 || reconciled == 2) {
      // In state 2 the reconciled amount counts towards the bank's balance, in states 1 and 3 the
      // transaction's own. A transaction of 100 reconciled at 98 in state 2 adds 98 to bank but
      // 100 to current.
      const Decimal v = reconciled == 2 ? k.recon : recorded;
      sums.bank = SumOf(sums.bank, v);
      if (date.ymd <= end.ymd) sums.run_bank = SumOf(sums.run_bank, v);
    }
  }
  // The last bank has no following header to trigger its comparison, so it is done here. After a
  // stop or a failed write it is left out, because its sums would be incomplete.
  if (!f_.stop && status == 0) status = finish_bank();
  if (!f_.stop && status == 0) status = ReversalLinks(reversing, fix);
  f_.Summary(kSummaryFixed, kSummaryFound, l.header);
  f_.Position(l.meter_to);
  return status;
}

// Each reversed line names the transaction that reverses it (REVUNIQ, and
// RVDETAILNO its own number), and the reversed header names one that
// reverses it: a reversal whose links were never written is found from
// the lines of the reversing transaction and linked again. A reversed line
// that is no longer open (cleared) is not this check's.
Status Run::ReversalLinks(const std::vector<ReversingLine>& lines, bool fix) {
  const ViewRecord h = SubviewRecord(in_, kTransactionSlot),
                   d = SubviewRecord(in_, kTransactionLineSlot);
  for (const ReversingLine& rv : lines) {
    if (f_.stop) break;
    ::SvInit(d.view());
    // The reversing line does not hold the reference of the transaction it reverses, so the
    // original line is looked up by bank, uniquifier and line number, and its reference then
    // completes the key of the header.
    const std::string of = "BANKCODE = " + FilterQuote(rv.bank) + " AND UNIQUIFIER = " +
                           Number(rv.original) + " AND DETAILNO = " +
                           FilterQuote(rv.original_line);
    if (IsError(::SvOrder(d.view(), 4)) || IsError(::SvBrowse(d.view(), of.c_str(), 1)) ||
        ::SvFetch(d.view()) != 0 || d.I16(td::SWREVERSED) == 0)
      continue;
    Chain c;
    c.Run(::SvInit, h).PutText(h, th::BANKCODE, rv.bank)
        .PutText(h, th::REFERENCE, d.Raw(td::REFERENCE))
        .PutI32(h, th::UNIQUIFIER, rv.original).Run(::SvRead, h);
    if (c.status() != 0) continue;
    // The line must name this very reversing transaction, while for the header any transaction
    // will do, since its lines may have been reversed by different ones.
    const bool line_linked = d.I32(td::REVUNIQ) == rv.uniquifier;
    const bool header_linked = h.I32(th::REVUNIQ) != 0;
    if (line_linked && header_linked) continue;
    ++f_.found;
    f_.Put(kReversalUnlinked, kError, Trimmed(rv.bank), Trimmed(h.Raw(th::REFERENCE)),
           Trimmed(rv.reference));
    if (!fix) continue;
    // Only the missing side is written. If transaction 57 reverses a line of transaction 41, that
    // line gets REVUNIQ 57 and its own number in RVDETAILNO, and header 41 gets 57 if it named
    // none. Both writes count as one repair.
    Chain u;
    if (!line_linked)
      u.PutI32(d, td::REVUNIQ, rv.uniquifier).PutText(d, td::RVDETAILNO, d.Raw(td::DETAILNO))
          .Run(integrity::UpdatePosted, d);
    if (!header_linked) u.PutI32(h, th::REVUNIQ, rv.uniquifier).Run(integrity::UpdatePosted, h);
    if (u.failed()) return kFailed;
    ++f_.fixed;
  }
  ::SvOrder(d.view(), 0);
  return 0;
}

// ---- Bank balances ----

Status Run::BalanceCheck(const std::string& bank, const BankSums& sums, bool by_query) {
  // Adds the opening balance to the sums and compares the results with the balances stored in the
  // bank. It serves the transaction check with sums from its walk, and BalanceQueryCheck with sums
  // from queries.
  if (f_.stop) return 0;
  // The query check walks and reads banks through a view of its own, so the record is read and
  // written there when the sums come from queries.
  const ViewRecord b = View(by_query ? kBalanceBankSlot : kBankSlot);
  if (!b.open()) return 0;
  Chain c;
  c.Run(::SvInit, b).PutText(b, bk::BANKCODE, bank).Run(::SvRead, b);
  // A bank that cannot be read is passed over without a finding.
  if (c.status() != 0) return 0;
  f_.set_decimals(b.I16(bk::BANKNODEC));
  // The opening balance goes into all five results: with an opening of 1000 and transactions
  // summing to 250, the current balance must be 1250.
  const Decimal opening = b.Dec(bk::BALOPENING);
  const Decimal run_open = SumOf(opening, sums.run_open), run_current = SumOf(opening, sums.run_current),
                current = SumOf(opening, sums.current), bank_balance = SumOf(opening, sums.bank),
                run_bank = SumOf(opening, sums.run_bank);
  const Decimal s_run_open = b.Dec(bk::BALRUNOPEN), s_run_current = b.Dec(bk::BALRUNCURR),
                s_current = b.Dec(bk::BALCURRENT), s_bank = b.Dec(bk::BALBANK);
  // Four balances decide. The running bank balance is not compared, so a difference in it alone is
  // neither reported nor repaired, but it is written along with the others once one of them
  // differs.
  if (Compare(run_open, s_run_open) == 0 && Compare(run_current, s_run_current) == 0 &&
      Compare(current, s_current) == 0 && Compare(bank_balance, s_bank) == 0)
    return 0;
  f_.Put(kBalancesDiffer, kDetail, Trimmed(bank));
  f_.Put(kRunOpen, kDetail, f_.Amount(run_open), f_.Amount(s_run_open));
  f_.Put(kRunCurrent, kDetail, f_.Amount(run_current), f_.Amount(s_run_current));
  f_.Put(kCurrent, kDetail, f_.Amount(current), f_.Amount(s_current));
  f_.Put(kBankBalance, kDetail, f_.Amount(bank_balance), f_.Amount(s_bank));
  ++f_.found;
  // fix_trans allows the repair from either caller; fix_bals allows it only for sums that come
  // from the queries.
  if (!((by_query && o_.fix_bals) || o_.fix_trans)) return 0;
  Chain u;
  u.PutDec(b, bk::BALRUNBANK, run_bank)
      .PutDec(b, bk::BALRUNOPEN, run_open)
      .PutDec(b, bk::BALRUNCURR, run_current)
      .PutDec(b, bk::BALCURRENT, current)
      .PutDec(b, bk::BALBANK, bank_balance)
      .Run(integrity::UpdatePosted, b);
  if (u.failed()) return kFailed;
  ++f_.fixed;
  return 0;
}

// Runs one stored query for a bank and takes NUM2 of its first row. A query that returns no row
// leaves the sum at zero and still succeeds; false means the query itself failed. An empty date
// leaves the second parameter unset.
bool Run::Sum(const char* query, const std::string& bank, const std::string& date,
              Decimal* out) {
  *out = Decimal();
  const ViewRecord q = View(kQuerySlot);
  Chain c;
  c.Run(::SvInit, q).PutText(q, qry::QUERYID, query).PutText(q, qry::PARAM1, Trimmed(bank));
  if (!date.empty()) c.PutText(q, qry::PARAM2, date);
  c.Run(::SvProcess, q);
  if (c.failed()) return false;
  if (::SvFetch(q.view()) == 0) *out = q.Dec(qry::NUM2);
  return true;
}

// Tests the same bank balances as the transaction check, but has the database do the sums. It can
// therefore run when the transaction check is switched off.
Status Run::BalanceQueryCheck() {
  if (!f_.Header(kBalancesTitle)) return 0;
  const ViewRecord b = Need(kBalanceBankSlot, "QMBANK");
  if (!b.open()) return kFailed;
  if (!View(kQuerySlot).open()) {
    SessionTrace(in_, "Error opening CSQRY");
    f_.stop = f_.missing = true;
    return kFailed;
  }
  std::vector<std::string> banks;
  ::SvInit(b.view());
  integrity::Collect(b, 0,
                     "BANKCODE >= " + FilterQuote(o_.from) + " AND BANKCODE <= " +
                         FilterQuote(o_.to),
                     [&](const ViewRecord& r) { banks.push_back(r.Raw(bk::BANKCODE)); });
  Status status = 0;
  for (const std::string& bank : banks) {
    if (!f_.Detail(kBalancesTitle, Trimmed(bank))) break;
    Chain c;
    c.Run(::SvInit, b).PutText(b, bk::BANKCODE, bank).Run(::SvRead, b);
    if (c.status() != 0) continue;
    // The period dates are passed to the queries as the digits of their ymd value, for example
    // 20240201.
    const std::string start = Number(b.Day(bk::DATEPDSTRT).ymd);
    const std::string end = Number(b.Day(bk::DATEPDEND).ymd);
    BankSums sums;
    // The first query that fails ends the chain, so BalanceCheck never sees a mix of real sums and
    // zeros left by a failure. The opening balance query takes the period start, the other two
    // dated ones the period end.
    const bool ran = Sum("QMINTCURR", bank, "", &sums.current) &&
                     Sum("QMINTROPEN", bank, start, &sums.run_open) &&
                     Sum("QMINTRCURR", bank, end, &sums.run_current) &&
                     Sum("QMINTBANK", bank, "", &sums.bank) &&
                     Sum("QMINTRBANK", bank, end, &sums.run_bank);
    if (!ran) {
      status = kFailed;
      break;
    }
    // An error for one bank is kept for the result, and the next bank is still checked.
    if (Status s = BalanceCheck(bank, sums, true); s != 0) status = s;
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kTransactions);
  f_.Position(75);
  return status;
}

// Takes the lock and opens the meter before anything is read, settles which repairs are allowed,
// lists the options and then runs the chosen checks. The frame is finished on every path that got
// the lock.
Status Run::Go() {
  if (!f_.Lock()) return integrity::kNotRun;
  if (!f_.OpenMeter()) {
    f_.Finish(true);
    return integrity::kNotRun;
  }
  ReadOptions();
  // If repairs cannot begin, the run goes on as check-only. The flags must be cleared before
  // ListOptions, or the list would show repairs that will not be made.
  if (!f_.BeginRepairs())
    o_.fix_batch = o_.fix_trans = o_.fix_hist = o_.fix_option = o_.fix_posted = o_.fix_bals =
        false;
  ListOptions();
  f_.StartLog();
  struct Entry {
    bool runs;
    std::function<Status()> check;
  };
  // The order matters: entries are corrected before their batch's totals, and transactions before
  // the balances are summed by query, so a later check sees the repairs of an earlier one.
  const Entry checks[] = {
      {o_.chk_option, [&] { return OptionsCheck(); }},
      {o_.chk_option, [&] { return CurrencyCheck(); }},
      {o_.chk_option, [&] { return MiscBankCheck(); }},
      {o_.chk_batch, [&] { return BatchCheck(); }},
      {o_.chk_trans, [&] { return TransactionCheck(false); }},
      {o_.chk_hist, [&] { return TransactionCheck(true); }},
      {o_.chk_bals, [&] { return BalanceQueryCheck(); }},
  };
  int sum = 0;
  for (const Entry& e : checks) {
    // A check that fails without setting stop does not keep the next ones from running; its status
    // goes into the sum passed on to the frame.
    if (f_.stop) break;
    if (e.runs) sum += e.check();
  }
  // A walk the store broke off checked only part of the company.
  const bool stopped = f_.stop || integrity::walk_failed;
  f_.Finish(sum != 0 || integrity::walk_failed);
  // The caller learns only whether the run was cut short. A check that returned an error without a
  // stop is made known to Finish, while the status returned here is still 0.
  return stopped ? integrity::kNotRun : 0;
}

}  // namespace

Status Check(Instance& in) { return Run(in).Go(); }

}  // namespace qm::activation::QMINTCK
