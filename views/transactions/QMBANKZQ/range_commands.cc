// QM0094 bank reconciliation: the commands of Process. Commands 1 and 2
// walk the range of transactions (a filter on QM0018, every value quoted)
// and change each row through that view, so that it writes its audit rows;
// command 3 only looks; command 4 clears the marked switch of a date range
// through the query view's named update. Commands 1, 2 and 4 each run in
// one host transaction, need the bank lock and the password when the bank's
// security asks for one, and change everything or nothing.
#include <string>

#include "QMBANKZQ/bank_reconciliation.h"
#include "QMTRHD/layout.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "views/transactions/shared/record_view.h"
#include "framework/slots.h"

namespace qm::transactions::QMBANKZQ {

using namespace framework;
using host::core::Int128;
namespace header = transactions::QMTRHD;

// The query view (CS0120): the query's id and its parameters.
namespace cs {
inline constexpr std::int32_t QUERYID = 1, PARAM1 = 11;
}  // namespace cs

namespace {

constexpr int kAmountSize = 10;
constexpr std::int16_t kSystemWriter = kModeSystemWriter;

// Messages of the commands.
namespace msg {
inline constexpr std::int32_t kReconcileCaption = 38501, kBrowseFailed = 38502,
                              kUnreconcileFailed = 38503, kReconcileFailed = 38504,
                              kBankUpdateFailed = 38505, kBankReadFailed = 38506,
                              kCommitFailed = 38508, kNothingChanged = 38509,
                              kReconciling = 38510, kUpdatingBank = 38511, kOneChanged = 38512,
                              kManyChanged = 38513, kOneLocked = 38514, kManyLocked = 38515,
                              kNoneLocked = 38516, kLocking = 38517, kLockCaption = 38518,
                              kNotPostedSkipped = 38519, kUnlockCaption = 38520,
                              kUnlocking = 38521, kUnreconcileCaption = 38522,
                              kUnreconciling = 38523, kSkipped = 38524,
                              kClearFailed = 38526, kClearing = 38527, kClearCaption = 38528;
}

// The range commands (PROCESSCMD) and the lock commands (COMMAND).
constexpr std::int16_t kCmdReconcile = 1, kCmdLock = 2, kCmdTest = 3, kCmdClearMarked = 4;
constexpr std::int16_t kLockRows = 1;
// The answer of a transaction row that refuses a status put.
constexpr Status kRowRefused = vs::kInvalidValue;
// Command 3's result for the web client.
constexpr std::int16_t kFound = 100;

Int128 Amount(const std::uint8_t* p) {
  Int128 v = 0;
  host::core::PackedReadUnscaled(p, kAmountSize, &v);
  return v;
}
Status GetAmount(QmViewHandle v, std::int32_t field, Int128* out) {
  std::uint8_t buffer[kAmountSize];
  const Status s = ::SvGet(v, field, buffer, kAmountSize);
  if (!IsError(s)) *out = Amount(buffer);
  return s;
}
Status PutAmount(QmViewHandle v, std::int32_t field, Int128 value, bool verify = true) {
  std::uint8_t buffer[kAmountSize];
  if (host::core::PackedWriteUnscaled(value, kAmountSize, buffer) != 0) return vs::kInvalidValue;
  return ::SvPut(v, field, buffer, kAmountSize, verify ? 1 : 0);
}
Status PutInt16(QmViewHandle v, std::int32_t field, std::int16_t value) {
  return ::SvPut(v, field, &value, sizeof value, 1);
}

// "1234.50": the amount with two decimals, as the result messages show it.
std::string AmountText(Int128 unscaled) {
  host::core::Decimal rounded;
  host::core::Decimal(unscaled, 3).Rescale(2, &rounded);
  return rounded.ToString();
}

std::string DateText(Instance& in, std::int32_t field) {
  host::core::Date d;
  if (host::core::DateRead(in.FieldPtr(field), &d) != 0) return "0";
  return std::to_string(d.ymd);
}

// The range of commands 1 to 3 as a filter on the transaction headers: the
// bank, the range field's bounds (inclusive), the bank's period (or no
// lower bound), the selection, and what the command adds. Every text is
// quoted by the one quoting routine.
std::string RangeFilter(Instance& in, std::int16_t command) {
  using host::db::FilterQuote;
  std::string f = "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE));
  switch (FieldInt16(in, RECFLD)) {
    case 0:
      f += " AND REFERENCE >= " + FilterQuote(FieldText(in, FROMREF)) +
           " AND REFERENCE <= " + FilterQuote(FieldText(in, TOREF));
      break;
    case 1:
      f += " AND DATE >= " + DateText(in, FROMDATE) + " AND DATE <= " + DateText(in, TODATE);
      break;
    default: {
      // All 60 characters of the bounds.
      const auto text = [&](std::int32_t field) {
        return std::string(reinterpret_cast<const char*>(in.FieldPtr(field)), 60);
      };
      f += " AND TEXTDESC >= " + FilterQuote(text(FROMDESC)) +
           " AND TEXTDESC <= " + FilterQuote(text(TODESC));
    }
  }
  f += " AND DATE >= " +
       (FieldInt16(in, QMSHOWTYPE) == 0 ? DateText(in, DATEPDSTRT) : std::string("19800101")) +
       " AND DATE <= " + DateText(in, DATEPDEND);
  const std::int16_t selection = FieldInt16(in, TRANSELECT);
  if (selection == 1) f += " AND BANKAMOUNT = 0";
  if (selection >= 2) f += " AND SWMARKED = 1";
  if (command == kCmdLock) f += " AND RECONCILED = 1";
  if (command == kCmdTest) f += " AND (SWPLIN = 1 OR ZQIMPSTAT > 0)";
  return f;
}

// The key that starts with the range field: 0 references, 2 (bank, date,
// reference) dates, 3 (bank, description, date) descriptions.
std::int32_t RangeKey(Instance& in) {
  switch (FieldInt16(in, RECFLD)) {
    case 0: return 0;
    case 1: return 2;
    default: return 3;
  }
}

// A run over the range: the header slot, the meter and the transaction,
// each closed or rolled back on the way out.
class RangeRun {
 public:
  explicit RangeRun(Instance& in) : in_(in) {}
  ~RangeRun() { End(); }

  // Opens the header slot (100 when it cannot be) and the meter (37343
  // posted, status 0, when it does not open), starts the filtered browse of
  // the range in its key's order (38502 when it fails) and, with `write`,
  // begins the transaction. *go is true when the rows may be walked;
  // otherwise the run has ended and the answer is the command's.
  Status Start(std::int32_t caption, std::int16_t command, bool write, bool* go) {
    *go = false;
    if (!Slot(in_, kHeaderSlot, &rows_)) return vs::kSubviewLoad;
    meter_ = MeterOpen(in_, caption) != 0;
    if (!meter_) {
      ErrPost(in_, kMeterMissing);
      return 0;
    }
    const std::string filter = RangeFilter(in_, command);
    if (command != kCmdLock) TraceLine(in_, filter);
    Status s = ::SvOrder(rows_, RangeKey(in_));
    if (!IsError(s)) s = ::SvBrowse(rows_, filter.c_str(), 1);
    if (IsError(s)) return Fail(s, msg::kBrowseFailed);
    if (write) {
      s = TransactionBegin(in_);
      if (IsError(s)) return Fail(s, 0);
      began_ = true;
    }
    *go = true;
    return s;
  }
  Status Commit() {
    const Status s = TransactionCommit(in_);
    began_ = false;
    return s;
  }
  // The failure end: the message named in the step, the rollback, 38509.
  Status Fail(Status s, std::int32_t message) {
    if (message != 0) ErrPost(in_, message);
    End();
    ErrPost(in_, msg::kNothingChanged);
    return s;
  }
  QmViewHandle rows() const { return rows_; }

 private:
  void End() {
    if (began_) TransactionRollback(in_);
    began_ = false;
    if (rows_.instance != 0) standalone::SubviewClose(in_, kHeaderSlot);
    rows_ = {0, 0};
    if (meter_) MeterClose(in_);
    meter_ = false;
  }

  Instance& in_;
  QmViewHandle rows_{0, 0};
  bool meter_ = false;
  bool began_ = false;
};

// What a row of the range holds that the commands look at.
struct Row {
  std::int16_t status = 0;
  bool locked = false, matching = false;
  std::int16_t matching_status = 0;
  std::string reference;
  Int128 reconciled = 0, amount = 0;
};
Status ReadRow(QmViewHandle v, Row* r) {
  Status s = ::SvGet(v, header::RECONCILED, &r->status, 2);
  std::int16_t flag = 0;
  if (!IsError(s)) s = ::SvGet(v, header::SWTRLOCKED, &flag, 2);
  r->locked = flag != 0;
  if (!IsError(s)) s = ::SvGet(v, header::SWPLIN, &flag, 2);
  r->matching = flag != 0;
  if (!IsError(s)) s = ::SvGet(v, header::SWZQSTATUS, &r->matching_status, 2);
  if (!IsError(s)) s = GetAmount(v, header::RECONAMNT, &r->reconciled);
  if (!IsError(s)) s = GetAmount(v, header::BANKAMOUNT, &r->amount);
  r->reference = ViewRecord(v).Text(header::REFERENCE);
  return s;
}

constexpr std::int16_t kStatusReversed = 3, kStatusNotPosted = 4, kStatusInMatching = 4;

// Command 1: reconcile (or, with SWOPENRECD, un-reconcile) every row of the
// range through the transaction header view (its command 2: an audited
// status change), then move the bank's balances by what changed.
Status ReconcileRange(Instance& in) {
  const bool undo = FieldInt16(in, SWOPENRECD) != 0;
  RangeRun run(in);
  bool go = false;
  Status s = run.Start(undo ? msg::kUnreconcileCaption : msg::kReconcileCaption, kCmdReconcile,
                       true, &go);
  if (!go) return s;
  const QmViewHandle v = run.rows();
  Int128 removed = 0, added = 0;
  int changed = 0;
  bool skipped = false, not_posted_told = false;
  // Locked fetches: the header view rewrites each row through a second
  // instance (its audit), and this instance then writes the row it holds.
  while ((s = ::SvFetchLock(v)) == 0) {
    Row r;
    s = ReadRow(v, &r);
    if (IsError(s)) return run.Fail(s, msg::kBrowseFailed);
    if (r.status == kStatusReversed || r.locked) continue;
    if (r.status == kStatusNotPosted) {
      if (!undo && !not_posted_told) WarningPost(in, msg::kNotPostedSkipped);
      not_posted_told = true;
      continue;
    }
    if (r.matching && r.matching_status != kStatusInMatching) {
      skipped = true;
      continue;
    }
    if ((!undo && r.status == 1) || (undo && r.status == 0)) continue;
    MeterText(in, undo ? msg::kUnreconciling : msg::kReconciling, r.reference);
    const Int128 now = undo ? 0 : r.amount;
    s = PutInt16(v, header::PROCESSCMD, 2);
    if (!IsError(s)) s = PutAmount(v, header::RECONAMNT, now);
    if (IsError(s)) return run.Fail(s, undo ? msg::kUnreconcileFailed : msg::kReconcileFailed);
    s = PutInt16(v, header::RECONCILED, undo ? 0 : 1);
    if (s == kRowRefused) {
      skipped = true;
      continue;
    }
    if (!IsError(s) && undo && r.matching) {
      s = PutInt16(v, header::SWZQSTATUS, 3);
      if (!IsError(s)) s = PutAmount(v, header::ZQAMOUNT, 0);
    }
    removed += r.reconciled;
    added += now;
    ++changed;
    if (!IsError(s)) s = PutInt16(v, header::PROCESSCMD, 0);
    if (!IsError(s)) s = ::SvUpdate(v);
    if (IsError(s)) return run.Fail(s, undo ? msg::kUnreconcileFailed : msg::kReconcileFailed);
  }
  if (IsError(s) && s != vs::kEndOfFetch && s != host::status::kNoMoreRecords)
    return run.Fail(s, msg::kBrowseFailed);
  if (changed > 0) {
    QmViewHandle b;
    if (!Slot(in, kBankSlot, &b)) return run.Fail(vs::kSubviewLoad, msg::kBankReadFailed);
    s = SubviewRecord(in, kBankSlot).PutText(bank::kBankCode, FieldText(in, BANKCODE));
    if (!IsError(s)) s = ::SvRead(b);
    if (IsError(s)) return run.Fail(s, msg::kBankReadFailed);
    MeterMsg(in, msg::kUpdatingBank);
    Int128 balance = 0, running = 0;
    s = GetAmount(b, bank::kBalBank, &balance);
    if (!IsError(s)) s = GetAmount(b, bank::kBalRunBank, &running);
    if (!IsError(s)) s = ::SvPut(b, kFieldMode, &kSystemWriter, 2, 0);
    if (!IsError(s)) s = PutAmount(b, bank::kBalBank, balance - removed + added, false);
    if (!IsError(s)) s = PutAmount(b, bank::kBalRunBank, running - removed + added, false);
    if (!IsError(s)) s = ::SvUpdate(b);
    const std::int16_t normal = 0;
    if (IsError(s)) {
      ::SvPut(b, kFieldMode, &normal, 2, 0);
      return run.Fail(s, msg::kBankUpdateFailed);
    }
    s = ::SvPost(b);
    ::SvPut(b, kFieldMode, &normal, 2, 0);
    if (IsError(s)) return run.Fail(s, msg::kBankReadFailed);
  }
  s = run.Commit();
  if (IsError(s)) return run.Fail(s, msg::kCommitFailed);
  if (skipped) WarningPost(in, msg::kSkipped);
  const std::string amount = AmountText(undo ? removed : added);
  if (changed == 1) MessagePost(in, msg::kOneChanged, MessageArg::Text(amount));
  if (changed > 1)
    MessagePost(in, msg::kManyChanged, MessageArg::Text(std::to_string(changed)),
                MessageArg::Text(amount));
  return 0;
}

// Command 2: lock (COMMAND 1) or unlock the reconciled rows of the range
// against reconciliation changes.
Status LockRange(Instance& in) {
  const bool lock = FieldInt16(in, COMMAND) == kLockRows;
  RangeRun run(in);
  bool go = false;
  Status s = run.Start(lock ? msg::kLockCaption : msg::kUnlockCaption, kCmdLock, true, &go);
  if (!go) return s;
  const QmViewHandle v = run.rows();
  int changed = 0;
  while ((s = ::SvFetchLock(v)) == 0) {
    Row r;
    s = ReadRow(v, &r);
    if (IsError(s)) return run.Fail(s, msg::kBrowseFailed);
    if (r.status != 1 || r.locked == lock) continue;
    MeterText(in, lock ? msg::kLocking : msg::kUnlocking, r.reference);
    s = PutInt16(v, header::SWTRLOCKED, lock ? 1 : 0);
    if (!IsError(s)) s = ::SvUpdate(v);
    if (IsError(s)) return run.Fail(s, lock ? msg::kReconcileFailed : msg::kUnreconcileFailed);
    ++changed;
  }
  if (IsError(s) && s != vs::kEndOfFetch && s != host::status::kNoMoreRecords)
    return run.Fail(s, msg::kBrowseFailed);
  s = run.Commit();
  if (IsError(s)) return run.Fail(s, msg::kCommitFailed);
  if (changed == 0) MessagePost(in, msg::kNoneLocked);
  if (changed == 1) MessagePost(in, msg::kOneLocked);
  if (changed > 1) MessagePost(in, msg::kManyLocked, MessageArg::Text(std::to_string(changed)));
  return 0;
}

// Command 3: -1 when the range holds a row that statement matching
// reconciled or is matching; changes no data.
Status TestRange(Instance& in) {
  RangeRun run(in);
  bool go = false;
  const Status s = run.Start(msg::kUnreconcileCaption, kCmdTest, false, &go);
  if (!go) return s;
  const bool web = FieldInt16(in, SWFROMWEB) != 0;
  if (web) SetFieldInt16(in, RECCOUNT, 0);
  if (::SvFetch(run.rows()) == 0) {
    if (web) SetFieldInt16(in, RECCOUNT, kFound);
    return -1;
  }
  return 0;
}

// Command 4: SWMARKED cleared on the bank's rows of the date range, by the
// query view's named update inside this command's transaction.
Status ClearMarked(Instance& in) {
  QmViewHandle q;
  if (!Slot(in, kQuerySlot, &q)) {
    TraceLine(in, "Error opening CSQRY - ClearMarkedTrans");
    return vs::kGeneral;
  }
  const auto close_query = [&] { standalone::SubviewClose(in, kQuerySlot); };
  const auto fail = [&](Status s, std::int32_t message, bool began) {
    if (message != 0) ErrPost(in, message);
    if (began) TransactionRollback(in);
    close_query();
    MeterClose(in);
    ErrPost(in, msg::kClearFailed);
    return s;
  };
  if (MeterOpen(in, msg::kClearCaption) == 0) {
    ErrPost(in, kMeterMissing);
    return fail(vs::kGeneral, 0, false);
  }
  MeterMsg(in, msg::kClearing);
  Status s = TransactionBegin(in);
  if (IsError(s)) return fail(s, 0, false);
  const std::string params[] = {FieldText(in, BANKCODE), DateText(in, FROMDATE),
                                DateText(in, TODATE)};
  const ViewRecord query = SubviewRecord(in, kQuerySlot);
  s = query.PutText(cs::QUERYID, "QMTRCLRMARK");
  for (int i = 0; i < 3 && !IsError(s); ++i) s = query.PutText(cs::PARAM1 + i, params[i]);
  if (!IsError(s)) s = ::SvProcess(q);
  if (IsError(s)) return fail(s, 0, true);
  s = TransactionCommit(in);
  if (IsError(s)) return fail(s, msg::kCommitFailed, false);
  close_query();
  MeterClose(in);
  return 0;
}

}  // namespace

Status Process(Instance& in) {
  const std::int16_t command = FieldInt16(in, PROCESSCMD);
  if (command < kCmdReconcile || command > kCmdClearMarked) return 0;
  const BankReconState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  Status s = 0;
  // The lock rights are the view's to enforce, whatever a screen shows. The
  // reconcile right is the transaction header's: without it the header
  // refuses the first row's reconciled amount, and the run ends through its
  // failure end with nothing changed.
  const bool allowed = command != kCmdLock || (FieldInt16(in, COMMAND) == kLockRows
                                                   ? st.rights.lock
                                                   : st.rights.unlock);
  if (!allowed) {
    ErrPost(in, kNotAllowed, MessageArg::Text(code));
    s = vs::kGeneral;
  } else if (command != kCmdTest && !MayWrite(in)) {
    s = vs::kGeneral;
  } else {
    // The range is bounded by the bank's period as it is stored now.
    QmViewHandle b;
    if (Slot(in, kBankSlot, &b) && !IsError(SubviewRecord(in, kBankSlot).PutText(bank::kBankCode, code)) &&
        !IsError(::SvRead(b))) {
      ::SvGet(b, bank::kDatePdStrt, in.FieldPtr(DATEPDSTRT), 5);
      ::SvGet(b, bank::kDatePdEnd, in.FieldPtr(DATEPDEND), 5);
    }
    switch (command) {
      case kCmdReconcile: s = ReconcileRange(in); break;
      case kCmdLock: s = LockRange(in); break;
      case kCmdTest: s = TestRange(in); break;
      default: s = ClearMarked(in); break;
    }
  }
  SetFieldInt16(in, PROCESSCMD, 0);
  return s;
}

}  // namespace qm::transactions::QMBANKZQ
