// The reversal views' loads and marking: the work rows of one bank, written
// from the transaction named by the record key (a deposit: one row per
// receipt; a single transaction: no row) or from a range of the bank's
// unreconciled transactions, and marked or unmarked by command.
//
// A load replaces the rows of its own bank only, under the instance's lock
// on that bank's rows; the marked count and total start again with it.
// Every value a filter compares with is quoted (host::db::FilterQuote).
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMMISC/layout.h"
#include "QMTRANR/reversal.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/perview/perview_validators.h"
#include "framework/resource_locks.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace qm::transactions::QMTRANR {

using namespace framework;
namespace QMBANK = qm::setup::QMBANK;
namespace QMMISC = qm::setup::QMMISC;
namespace hd = qm::transactions::QMTRHD;
namespace dt = qm::transactions::QMTRDT;
using host::db::FilterQuote;

namespace {

// The lock on a bank's work rows: the view's prefix and the bank code
// (14 characters after the company ID).
std::string RowsLockName(std::string_view bank) {
  // The code is trimmed so that a padded and an unpadded form of one bank code give the same name.
  // Taking and giving back the lock both build the name here, so the two must keep agreeing.
  return std::string(QM_WEB ? "RW" : "RV") + host::core::Trimmed(bank);
}


// The transaction views a load opens, with the names its message gives.
struct Needed {
  Slot slot;
  const char* name;
};
// Tried in this order; the first view that does not open ends the load, and its name goes into the
// message.
constexpr Needed kLoadViews[] = {
    {kHeaders, "Transaction Header"},       {kLines, "Transaction Detail"},
    {kHeaderOptions, "Transaction Header OF"}, {kLineOptions, "Transaction Detail OF"},
    {kLineJobCost, "Transaction PJC Detail"}, {kBank, "Bank Accounts"},
    {kAudit, "Transaction Audit"},
};

// The handles obtained here are dropped: the call proves that each slot opens. ReadBank,
// DepositLoad, RangeLoad and SingleLoad ask for their slots again without testing the answer, so
// this has to succeed before any of them runs.
Status OpenLoadViews(Instance& in) {
  for (const Needed& n : kLoadViews) {
    QmViewHandle v;
    if (!SlotView(in, n.slot, &v)) {
      ErrPost(in, kMsgCannotOpen, MessageArg::Text(std::string("\"") + n.name + "\""));
      return vs::kGeneral;
    }
  }
  return 0;
}

// Reads the bank by its code and keeps what later steps need from it. The state is changed after a
// successful read only, so a bank that is not found leaves the values of the previous one in
// place.
Status ReadBank(Instance& in, const std::string& code) {
  ReversalState& st = StateOf(in);
  QmViewHandle v;
  SlotView(in, kBank, &v);
  const ViewRecord b = SubviewRecord(in, kBank);
  if (IsError(b.PutText(QMBANK::BANKCODE, code)) || IsError(SvRead(v))) {
    SessionTrace(in, "Cannot locate bank in QM Bank Accounts.");
    ErrPost(in, kMsgBankMissing, MessageArg::Text(code));
    return vs::kGeneral;
  }
  // Post refuses to run unless this is set and st.bank still equals the BANKCODE field, so the two
  // are set together.
  st.bank_read = true;
  st.bank = code;
  st.period_start = b.Day(QMBANK::DATEPDSTRT);
  st.period_end = b.Day(QMBANK::DATEPDEND);
  st.tax_group = b.Text(QMBANK::TAXGROUP);
  st.clearing_accounts = b.I16(QMBANK::SWCLRACCT);
  return 0;
}




// The lock on the bank's rows (the lock on another bank's rows given back).
Status HoldBankRows(Instance& in, const std::string& bank) {
  ReversalState& st = StateOf(in);
  // Holding the same bank again is no new lock, so a repeated load or a later request on the same
  // instance passes straight through.
  if (st.held_bank == bank) return 0;
  // The new lock is taken before the old one is given back: when it is refused, the instance still
  // holds the bank it had, and held_bank still names it.
  if (ResourceLock(in, RowsLockName(bank)) != 0) {
    ErrPost(in, kMsgBankInUse, MessageArg::Text(bank));
    return vs::kGeneral;
  }
  // Must come before held_bank is overwritten, because the name of the lock to release is built
  // from held_bank.
  ReleaseBankRows(in);
  st.held_bank = bank;
  return 0;
}

// The bank's rows go; the lock on them is taken first.
Status TakeBankRows(Instance& in, const std::string& bank) {
  const Status s = HoldBankRows(in, bank);
  // Without the lock nothing is deleted: the rows may belong to another instance's work.
  return IsError(s) ? s : DeleteBankRows(in, bank);
}

// A new work row: the record initialised, `fill` sets its fields, Insert.
template <class Fill>
Status InsertRow(Instance& in, Fill&& fill) {
  // Initialising first keeps values of the row inserted before from carrying over into fields that
  // `fill` does not set.
  Status s = Own(in, QM_OP_INIT);
  if (IsError(s)) return s;
  fill();
  return Own(in, QM_OP_INSERT);
}

// A deposit transaction's lines, one row per receipt (RCPTENTRY).
struct ReceiptRow {
  // Identity, payer and state come from the first line of the receipt; the three amounts below are
  // sums over all its lines.
  std::string detail, receipt, entry, cheque, misc_code, misc_name;
  std::int16_t state = kRowOpen, source = 0;
  Decimal amount, functional, tax;
};

// A line's bank amount: AMOUNT and each bank tax amount not included in it.
Decimal LineAmount(const ViewRecord& l) {
  // The two tables run in parallel: the switch at index i decides about the tax amount at index i,
  // so they must keep the same order and length.
  static constexpr std::int32_t kIncluded[] = {dt::SWTAXINCL1, dt::SWTAXINCL2, dt::SWTAXINCL3,
                                               dt::SWTAXINCL4, dt::SWTAXINCL5};
  static constexpr std::int32_t kTax[] = {dt::BKTAXAMT1, dt::BKTAXAMT2, dt::BKTAXAMT3,
                                          dt::BKTAXAMT4, dt::BKTAXAMT5};
  // With AMOUNT 100, a first tax of 5 whose switch is 0 and a second tax of 7 whose switch is 1,
  // the result is 105: the 7 is already inside the 100.
  Decimal amount = l.Dec(dt::AMOUNT);
  for (int i = 0; i < 5; ++i)
    if (l.I16(kIncluded[i]) == 0) amount.Add(l.Dec(kTax[i]), &amount);
  return amount;
}


// Works in two passes: the lines are first gathered into `rows`, then the work rows are inserted.
// A browse that cannot start therefore returns before any row is written.
Status DepositLoad(Instance& in) {
  ReversalState& st = StateOf(in);
  QmViewHandle lines;
  SlotView(in, kLines, &lines);
  const ViewRecord l = SubviewRecord(in, kLines);
  std::vector<ReceiptRow> rows;
  const std::string filter = LinesFilter(st.header.bank, st.header.reference, st.header.uniquifier);
  Status s = SvOrder(lines, 0);
  if (!IsError(s)) s = SvBrowse(lines, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(lines) == 0) {
    const std::string entry = l.Text(dt::RCPTENTRY);
    // A line is compared with the last receipt gathered and no other, so the lines of one receipt
    // must arrive next to each other. Entries 1, 1, 2 give two rows; 1, 2, 1 would give three.
    if (rows.empty() || rows.back().entry != entry) {
      ReceiptRow r;
      r.detail = l.Text(dt::DETAILNO);
      r.receipt = l.Text(dt::RCPTNO);
      r.entry = entry;
      r.cheque = l.Text(dt::CUSTCHQNO);
      r.misc_code = l.Text(dt::MISCCODE);
      // A receipt already reversed gets its own state, which Mark passes over because it looks for
      // open rows when marking.
      r.state = l.I16(dt::SWREVERSED) != 0 ? kRowReversed : kRowOpen;
      r.source = l.I16(dt::SWBTCHSRCE);
      r.misc_name = PayerName(in, r.misc_code, l.I16(dt::INTERTYPE));
      rows.push_back(std::move(r));
      // Set at the first receipt with such a line and never cleared here; a value the caller gave
      // is kept. PrepareForWeb reads it to decide whether the rows may be loaded again.
      if (st.single_reference == 0 && l.I16(dt::HTYPE) == 2) st.single_reference = 1;
    }
    // Taken after the push_back above, which can move the vector's elements. The first line of a
    // receipt passes through here too, so its amounts are counted once, like those of the lines
    // after it.
    ReceiptRow& r = rows.back();
    r.amount.Add(LineAmount(l), &r.amount);
    r.functional.Add(l.Dec(dt::GLAMOUNT), &r.functional);
    r.tax.Add(l.Dec(dt::TOTTAX), &r.tax);
  }
  if (IsError(s)) return s;
  // Numbers the rows from 1 in the order the receipts were found. It is the last part of the key
  // by which Mark and the posting read a row back.
  std::int32_t counter = 0;
  for (const ReceiptRow& r : rows) {
    s = InsertRow(in, [&] {
      SetFieldText(in, BANKCODE, st.header.bank);
      SetFieldText(in, REFERENCE, st.header.reference);
      SetFieldInt32(in, UNIQUIFIER, st.header.uniquifier);
      SetFieldInt32(in, COUNTER, ++counter);
      SetFieldText(in, DETAILNO, r.detail);
      SetFieldText(in, RCPTNO, r.receipt);
      SetFieldText(in, RCPTENTRY, r.entry);
      SetFieldText(in, CUSTCHQNO, r.cheque);
      SetFieldText(in, MISCCODE, r.misc_code);
      SetFieldText(in, MISCNAME, r.misc_name);
      SetFieldDecimal(in, BANKAMOUNT, r.amount);
      SetFieldDecimal(in, FUNCAMOUNT, r.functional);
      SetFieldDecimal(in, TOTTAX, r.tax);
      SetFieldInt16(in, SWREV, r.state);
      SetFieldInt16(in, SWBTCHSRCE, r.source);
    });
    if (IsError(s)) return s;
  }
  SetFieldInt16(in, SWSHOWMISC, 1);
  return 0;
}

// True when a deposit's lines include one reversed already.
bool PartlyReversed(Instance& in, const std::string& bank, std::int32_t uniquifier) {
  QmViewHandle lines;
  if (!SlotView(in, kLines, &lines)) return false;
  const std::string filter = "BANKCODE = " + FilterQuote(bank) +
                             " AND UNIQUIFIER = " + std::to_string(uniquifier) +
                             " AND SWREVERSED = 1";
  // One fetched line is enough for the answer. Order 4 leads with the bank and the uniquifier, the
  // two fields the filter fixes, so the search stays within one transaction.
  return !IsError(SvOrder(lines, 4)) && !IsError(SvBrowse(lines, filter.c_str(), 1)) &&
         SvFetch(lines) == 0;
}

// Narrows the web range to the bank's current period.
void NarrowToPeriod(ReversalState& st) {
  // The state itself is changed, so marking and posting later filter by the narrowed dates too.
  // For a period of 1 to 31 January, a range from 15 December to 10 February becomes 1 to 31
  // January; a range wholly in March ends up with its start after its end and finds no
  // transaction.
  if (!st.web) return;
  if (st.date_to > st.period_end) st.date_to = st.period_end;
  if (st.date_from < st.period_start) st.date_from = st.period_start;
}

struct RangeRow {
  std::string reference, desc, comments, year, period;
  std::int32_t uniquifier = 0;
  Date date;
  Decimal amount;
  std::int16_t state = kRowOpen;
};

// Gathers the headers first and inserts afterwards, so that the look into a deposit's lines and
// the writing of work rows happen once the header browse is over.
Status RangeLoad(Instance& in, const std::string& bank) {
  ReversalState& st = StateOf(in);
  // Has to precede the filter below, which is built from the dates it may change.
  NarrowToPeriod(st);
  QmViewHandle headers;
  SlotView(in, kHeaders, &headers);
  const ViewRecord h = SubviewRecord(in, kHeaders);
  const std::string filter =
      "BANKCODE = " + FilterQuote(bank) + " AND RECONCILED = 0 AND DATE >= " +
      DateFilter(st.date_from) + " AND DATE <= " + DateFilter(st.date_to) +
      " AND REFERENCE >= " + FilterQuote(st.ref_from) + " AND REFERENCE <= " +
      FilterQuote(st.ref_to);
  std::vector<RangeRow> rows;
  Status s = SvOrder(headers, 5);
  if (!IsError(s)) s = SvBrowse(headers, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(headers) == 0) {
    // Transactions that statement matching holds stay out.
    if (h.I16(hd::SWPLIN) != 0 && h.I16(hd::SWZQSTATUS) != 4) continue;
    RangeRow r;
    r.reference = h.Text(hd::REFERENCE);
    r.uniquifier = h.I32(hd::UNIQUIFIER);
    r.date = h.Day(hd::DATE);
    r.desc = h.Text(hd::TEXTDESC);
    // At most 60 characters are kept; a shorter comment is taken whole. The text becomes the row's
    // default reversal reason.
    r.comments = h.Text(hd::COMMENTS).substr(0, 60);
    r.year = h.Text(hd::FISCYR);
    r.period = h.Text(hd::PERIOD);
    r.amount = h.Dec(hd::BANKAMOUNT);
    // A provisional state that means "a deposit, lines not looked at yet". The second pass either
    // confirms it or sets the row back to open.
    if (h.I16(hd::SWDEPBTCH) != 0) r.state = kRowPartlyReversed;  // decided below
    rows.push_back(std::move(r));
  }
  // Back to key 0 even when the browse failed, because ReadHeader reads by key without choosing an
  // order itself.
  SvOrder(headers, 0);
  if (IsError(s)) return s;
  std::int32_t counter = 0;
  for (RangeRow& r : rows) {
    // A deposit with no reversed line becomes open and can be marked. One with a reversed line
    // keeps its state, and Mark leaves it alone, since a range reverses its transactions whole.
    if (r.state == kRowPartlyReversed && !PartlyReversed(in, bank, r.uniquifier))
      r.state = kRowOpen;
    // The counter is raised inside the insert below, so it is 0 here for the first row alone: the
    // common reason starts as that transaction's comment. A range without rows leaves the reason
    // unchanged.
    if (counter == 0) st.reason = r.comments;
    if (st.web) MeterText(in, kMsgReversing, r.reference);
    s = InsertRow(in, [&] {
      SetFieldText(in, BANKCODE, bank);
      SetFieldText(in, REFERENCE, r.reference);
      SetFieldInt32(in, UNIQUIFIER, r.uniquifier);
      SetFieldInt32(in, COUNTER, ++counter);
      // EDATE is the date that the scope of marking and posting filters on. REVDTE starts equal to
      // it but has its own role: the posting takes it as the reversal date of this row.
      SetFieldDate(in, EDATE, r.date);
      SetFieldDate(in, REVDTE, r.date);
      SetFieldText(in, EDESC, r.desc);
      SetFieldText(in, FISCALYR, r.year);
      SetFieldText(in, FISCALPR, r.period);
      SetFieldDecimal(in, BANKAMOUNT, r.amount);
      SetFieldText(in, RVREASON, r.comments);
      SetFieldInt16(in, SWREV, r.state);
    });
    if (IsError(s)) return s;
  }
  return 0;
}

// A single transaction: no row; the record shows its first line.
Status SingleLoad(Instance& in) {
  ReversalState& st = StateOf(in);
  QmViewHandle lines;
  SlotView(in, kLines, &lines);
  const ViewRecord l = SubviewRecord(in, kLines);
  const std::string filter = LinesFilter(st.header.bank, st.header.reference, st.header.uniquifier);
  Status s = SvOrder(lines, 0);
  if (!IsError(s)) s = SvBrowse(lines, filter.c_str(), 1);
  // A transaction without lines is no error: the load succeeds and the fields below stay as they
  // are.
  if (IsError(s) || SvFetch(lines) != 0) return IsError(s) ? s : 0;
  SetFieldText(in, REFERENCE, st.header.reference);
  SetFieldText(in, DETAILNO, l.Text(dt::DETAILNO));
  SetFieldText(in, RCPTNO, l.Text(dt::RCPTNO));
  SetFieldText(in, RCPTENTRY, l.Text(dt::RCPTENTRY));
  SetFieldText(in, CUSTCHQNO, l.Text(dt::CUSTCHQNO));
  SetFieldInt16(in, SWBTCHSRCE, l.I16(dt::SWBTCHSRCE));
  if (!st.header.misc_code.empty()) {
    SetFieldText(in, MISCCODE, st.header.misc_code);
    SetFieldText(in, MISCNAME, PayerName(in, st.header.misc_code, st.header.intertype));
  }
  // The name is read back from MISCNAME, so this must follow the block that sets it.
  SetSelected(in, st.header.reference, l.Text(dt::RCPTNO), FieldText(in, MISCNAME),
              l.Text(dt::CUSTCHQNO));
  SetFieldText(in, SRCECURN, st.header.source_currency);
  return 0;
}

// The work rows in scope of marking, by their key.
struct RowKey {
  // Keys are gathered before any row is changed, since browsing, reading and updating all go
  // through the view's one record.
  std::string reference;
  std::int32_t uniquifier = 0, counter = 0;
};

// In range mode this uses the same references and dates as the load, compared with the work rows'
// own fields. Otherwise the bank and the loaded header's uniquifier name the rows, so a header
// must have been kept first.
std::string ScopeFilter(Instance& in) {
  ReversalState& st = StateOf(in);
  const std::string bank = FieldText(in, BANKCODE);
  if (st.range == 1)
    return "BANKCODE = " + FilterQuote(bank) + " AND REFERENCE >= " + FilterQuote(st.ref_from) +
           " AND REFERENCE <= " + FilterQuote(st.ref_to) + " AND EDATE >= " +
           DateFilter(st.date_from) + " AND EDATE <= " + DateFilter(st.date_to);
  return "BANKCODE = " + FilterQuote(bank) +
         " AND UNIQUIFIER = " + std::to_string(st.header.uniquifier);
}

}  // namespace

// Gives the date as a bare number, for comparison with a date field without quotes.
std::string DateFilter(Date d) { return std::to_string(d.ymd); }

// Reads the transaction header of bank, reference and uniquifier into the
// slot's record: the read's status.
Status ReadHeader(Instance& in, const std::string& bank, const std::string& reference,
                  std::int32_t uniquifier) {
  QmViewHandle v;
  if (!SlotView(in, kHeaders, &v)) return vs::kSubviewLoad;
  Chain c;
  const ViewRecord h = SubviewRecord(in, kHeaders);
  c.PutText(h, hd::BANKCODE, bank).PutText(h, hd::REFERENCE, reference)
      .PutI32(h, hd::UNIQUIFIER, uniquifier).Run(SvRead, h);
  return c.status();
}

Status ReadLine(Instance& in, const std::string& bank, const std::string& reference,
                std::int32_t uniquifier, const std::string& detail) {
  // Moves the record of the line slot, the one that the loads browse, so it must not be called in
  // the middle of a browse of that slot.
  QmViewHandle v;
  if (!SlotView(in, kLines, &v)) return vs::kSubviewLoad;
  Chain c;
  const ViewRecord l = SubviewRecord(in, kLines);
  c.PutText(l, dt::BANKCODE, bank)
      .PutText(l, dt::REFERENCE, reference)
      .PutI32(l, dt::UNIQUIFIER, uniquifier)
      .PutText(l, dt::DETAILNO, detail)
      .Run(SvRead, l);
  return c.status();
}

// Copies the header out of the slot's record, which the next read or browse overwrites. Call it
// only after a ReadHeader that succeeded; it does not check this itself.
void KeepHeader(Instance& in) {
  const ViewRecord h = SubviewRecord(in, kHeaders);
  LoadedHeader& k = StateOf(in).header;
  k.loaded = true;
  k.bank = h.Text(hd::BANKCODE);
  k.reference = h.Text(hd::REFERENCE);
  k.uniquifier = h.I32(hd::UNIQUIFIER);
  k.date = h.Day(hd::DATE);
  k.desc = h.Text(hd::TEXTDESC);
  k.period = h.Text(hd::PERIOD);
  k.year = h.Text(hd::FISCYR);
  k.misc_code = h.Text(hd::MISCCODE);
  k.intertype = h.I16(hd::INTERTYPE);
  k.deposit = h.I16(hd::SWDEPBTCH);
  k.source_currency = h.Text(hd::BK2GLCURSR);
  k.bank_amount = h.Dec(hd::BANKAMOUNT);
  k.tax_amount = h.Dec(hd::TAXAMOUNT);
}

// The payer's name by the kind of payer: a miscellaneous code (0), an A/P
// vendor (1) or an A/R customer (2); empty when there is none.
std::string PayerName(Instance& in, const std::string& code, std::int16_t intertype) {
  struct Source {
    Slot slot;
    std::int32_t key, name;
  };
  // Indexed by the kind of payer, so the order of the entries is part of their meaning.
  static constexpr Source kSources[] = {{kMiscCodes, QMMISC::MISCCODE, QMMISC::MISCNAME},
                                        {kVendors, host::modules::AP0015::VENDORID,
                                         host::modules::AP0015::VENDNAME},
                                        {kCustomers, host::modules::AR0024::IDCUST,
                                         host::modules::AR0024::NAMECUST}};
  // The range test keeps the index inside the three entries above; any other kind of payer gives
  // an empty name.
  if (code.empty() || intertype < 0 || intertype > 2) return {};
  const Source& s = kSources[intertype];
  QmViewHandle v;
  if (!SlotView(in, s.slot, &v)) return {};
  const ViewRecord r = SubviewRecord(in, s.slot);
  // A code that is not on file gives an empty name and no message, so a deleted vendor or customer
  // does not stop a load.
  if (IsError(r.PutText(s.key, code)) || IsError(SvRead(v))) return {};
  return r.Text(s.name);
}

std::string LinesFilter(const std::string& bank, const std::string& reference,
                        std::int32_t uniquifier) {
  return "BANKCODE = " + FilterQuote(bank) + " AND REFERENCE = " + FilterQuote(reference) +
         " AND UNIQUIFIER = " + std::to_string(uniquifier);
}

void ReleaseBankRows(Instance& in) {
  ReversalState& st = StateOf(in);
  // Nothing held is a normal case: the first HoldBankRows of an instance comes through here.
  if (st.held_bank.empty()) return;
  ResourceUnlock(in, RowsLockName(st.held_bank));
  st.held_bank.clear();
}

// Does not take the lock itself: TakeBankRows does so before calling it, and any other caller must
// hold the bank's rows too.
Status DeleteBankRows(Instance& in, const std::string& bank) {
  const std::string filter = "BANKCODE = " + FilterQuote(bank);
  const Status s = Own(in, QM_OP_FILTER_DELETE, filter.c_str());
  if (IsError(s)) return s;
  return Own(in, QM_OP_POST);
}

Status Load(Instance& in) {
  ReversalState& st = StateOf(in);
  // Copied now because filling the work rows initialises and overwrites the view's record; the key
  // is put back from these at the end.
  const std::string bank = FieldText(in, BANKCODE), reference = FieldText(in, REFERENCE);
  const std::int32_t uniquifier = FieldInt32(in, UNIQUIFIER);
  Status s = OpenLoadViews(in);
  if (!IsError(s)) s = ReadBank(in, bank);
  if (IsError(s)) return s;
  const Status read = ReadHeader(in, bank, reference, uniquifier);
  // In range mode the reference is merely where the range starts, so no transaction needs to exist
  // under it. In the other modes the load ends here, with the bank's old rows still in place.
  if (IsError(read) && st.range != 1) return read;
  // Cleared so that a range load without a header of its own does not keep the transaction loaded
  // before.
  st.header = LoadedHeader{};
  Date rev_date = st.session_date;
  if (!IsError(read)) {
    KeepHeader(in);
    // The reversal is dated no earlier than the transaction. With a session date of 10 March, a
    // transaction of 15 March gives 15 March and one of 2 March gives 10 March.
    if (st.header.date > rev_date) rev_date = st.header.date;
  }
  st.rev_date = rev_date;
  FiscalOf(in, rev_date, &st.rev_year, &st.rev_period);
  // An empty ref_from means that the caller gave no range: it then runs from the record's
  // reference upwards, over the bank's current period. Once set, the range is kept by later loads.
  if (st.ref_from.empty()) {
    st.ref_from = reference;
    st.ref_to = "zzzzzzzzzzzz";
    st.date_from = st.period_start;
    st.date_to = st.period_end;
  }
  // Comes after every read that can refuse the load, because from here on the previous rows are
  // gone.
  s = TakeBankRows(in, bank);
  if (IsError(s)) return s;
  st.marked = 0;
  st.marked_total = Decimal();
  {
    ReversalRun filling(in);  // the checks of puts pass while the view fills rows
    if (st.range == 1) {
      s = RangeLoad(in, bank);
    } else if (st.header.deposit != 0) {
      s = DepositLoad(in);
      if (IsError(s)) {
        SessionTrace(in, "Failed Deposit/Single Ref Batch Creation");
        ErrPost(in, kMsgDepositLoad);
      }
    } else {
      s = SingleLoad(in);
    }
    if (!IsError(s)) s = Merge(s, Own(in, QM_OP_POST));
  }
  // The record keeps the key it was loaded by.
  SetFieldText(in, BANKCODE, bank);
  // The reference as stored in the header is preferred; the caller's own text stands in when a
  // range load found no header.
  SetFieldText(in, REFERENCE, st.header.loaded ? st.header.reference : reference);
  RefreshComputed(in);
  return s;
}

// Readies an instance for work on rows that an earlier request may have left: it reads the bank
// and, outside range mode, the header again, and takes the lock, but deletes no rows of a range or
// a deposit.
Status PrepareForWeb(Instance& in) {
  ReversalState& st = StateOf(in);
  const std::string bank = FieldText(in, BANKCODE);
  // The reversal date, period and year the caller put (checked by their
  // puts); a load would set them back to its defaults.
  const Date date = st.rev_date;
  const std::string year = st.rev_year, period = st.rev_period;
  Status s = OpenLoadViews(in);
  if (!IsError(s)) s = ReadBank(in, bank);
  if (IsError(s)) return s;
  if (st.range == 1) {
    if (st.ref_from.empty()) {
      st.ref_from = FieldText(in, REFERENCE);
      st.ref_to = "zzzzzzzzzzzz";
      st.date_from = st.period_start;
      st.date_to = st.period_end;
    }
    // HoldBankRows and not TakeBankRows: the latter would delete the rows together with their
    // marks.
    s = HoldBankRows(in, bank);
  } else {
    s = ReadHeader(in, bank, FieldText(in, REFERENCE), FieldInt32(in, UNIQUIFIER));
    if (IsError(s)) return s;
    if (SubviewRecord(in, kHeaders).I16(hd::SWDEPBTCH) == 0 && st.single_reference == 0) {
      // A single transaction: loading it marks nothing a caller could lose.
      s = Load(in);
    } else {
      // The receipts an earlier request loaded and marked stay as they are.
      KeepHeader(in);
      s = HoldBankRows(in, bank);
    }
  }
  if (IsError(s)) return s;
  // Date, year and period go back as a set, so that the fiscal period stays the one belonging to
  // the caller's date. With no date given, what the load worked out remains.
  if (!date.IsEmpty()) {
    st.rev_date = date;
    st.rev_year = year;
    st.rev_period = period;
  }
  if (st.rev_date.IsEmpty()) st.rev_date = st.session_date;
  RefreshComputed(in);
  return 0;
}

Status Mark(Instance& in, bool mark) {
  ReversalState& st = StateOf(in);
  // Rows in any other state are skipped, so marking twice counts a row once, and reversed or
  // partly reversed rows are never touched.
  const std::int16_t from = mark ? kRowOpen : kRowMarked, to = mark ? kRowMarked : kRowOpen;
  const std::string filter = ScopeFilter(in);
  std::vector<RowKey> keys;
  Status s = Own(in, QM_OP_BROWSE, filter.c_str(), 1);
  while (!IsError(s) && Own(in, QM_OP_FETCH) == 0)
    if (FieldInt16(in, SWREV) == from)
      keys.push_back({FieldText(in, REFERENCE), FieldInt32(in, UNIQUIFIER),
                      FieldInt32(in, COUNTER)});
  if (IsError(s)) return s;
  const std::string bank = FieldText(in, BANKCODE);
  {
    ReversalRun filling(in);
    for (const RowKey& k : keys) {
      SetFieldText(in, BANKCODE, bank);
      SetFieldText(in, REFERENCE, k.reference);
      SetFieldInt32(in, UNIQUIFIER, k.uniquifier);
      SetFieldInt32(in, COUNTER, k.counter);
      // The whole row is read before SWREV changes, so the update writes the other fields back as
      // they were, and the amounts used below are this row's.
      s = Own(in, QM_OP_READ);
      if (IsError(s)) return s;
      SetFieldInt16(in, SWREV, to);
      s = Own(in, QM_OP_UPDATE);
      if (IsError(s)) return s;
      Decimal row;
      FieldDecimal(in, BANKAMOUNT).Add(FieldDecimal(in, TOTTAX), &row);
      // The same sum is added on marking and taken off on unmarking, so a row marked and then
      // unmarked leaves count and total where they were.
      if (mark) {
        ++st.marked;
        st.marked_total.Add(row, &st.marked_total);
      } else {
        --st.marked;
        st.marked_total.Sub(row, &st.marked_total);
      }
    }
    s = Own(in, QM_OP_POST);
    if (IsError(s)) return s;
  }
  // One marked row in scope: the selected-row fields describe it.
  if (mark && st.marked == 1) {
    // The row is looked up again, because the record may stand on another row or on none when this
    // call changed nothing.
    const std::string marked_filter = filter + " AND SWREV = 1";
    s = Own(in, QM_OP_BROWSE, marked_filter.c_str(), 1);
    if (!IsError(s) && Own(in, QM_OP_FETCH) == 0)
      SetSelected(in, FieldText(in, REFERENCE), FieldText(in, RCPTNO), FieldText(in, MISCNAME),
                  FieldText(in, CUSTCHQNO));
  }
  RefreshComputed(in);
  return 0;
}

}  // namespace qm::transactions::QMTRANR
