// QM0064 Bank Services clearing, command 1: for one bank and a range of
// transaction dates, the reconciled cash book transactions not yet cleared
// in Bank Services are cleared there.
//
// A run works in one host transaction: it marks the Bank Services bank's
// reconciliation as running (BK0001), walks the payments (pass 1) and then
// the receipts (pass 2) of the range, and for each line the decision table
// gives to A/P or A/R it finds the Bank Services transaction (BK0845 and its
// lines BK0840), marks it reconciled, and flags the cash book line cleared
// in Bank Services. Then Bank Services posts the reconciliation (BK0101)
// and the bank balance is corrected by the amounts cleared, all before the
// commit: a failure anywhere, or a process killed midway, leaves Bank
// Services and the cash book as they were. A cancel at the meter keeps
// what was cleared before it.
//
// Values of the record (bank code, dates, references) reach filters only as
// quoted values or date numbers. The failure messages of a run stay in the
// session's list for the caller.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMRECBS/clearing.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/db/store_status.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/bk_layout.h"

namespace qm::activation::QMRECBS {

using namespace framework;
using host::core::Date;
using host::core::Decimal;
using host::db::FilterQuote;
namespace bank = host::modules::BK0001;
namespace bkh = host::modules::BK0845;
namespace bkl = host::modules::BK0840;
namespace rec = host::modules::BK0105;
namespace post = host::modules::BK0101;

// ---- The decision table ----

namespace {

// How a row of the table decides a line it matches.
enum class Rule : std::int8_t {
  kClear,                // clear through the row's ledger
  kSerialOrVendor,       // a Bank Services serial, else a vendor of MISCCODE
  kSerialOrCheque,       // a serial, else a single-line A/P cheque to a vendor
  kCustomer,             // a customer of MISCCODE
  kLedgerOrCustomer,     // an A/R source ledger, else a customer of MISCCODE
};

struct DecisionRow {
  int pass;
  std::int16_t intertype;
  bool deposit;
  Rule rule;
  Ledger ledger;
};

// A line no row matches (a receipt's A/P line, an unknown INTERTYPE) is
// left alone.
constexpr DecisionRow kDecisions[] = {
    {1, 1, true, Rule::kClear, Ledger::kPayables},
    {1, 1, false, Rule::kClear, Ledger::kPayables},
    {1, 2, true, Rule::kClear, Ledger::kReceivables},
    {1, 2, false, Rule::kClear, Ledger::kReceivables},
    {1, 0, true, Rule::kSerialOrVendor, Ledger::kPayables},
    {1, 0, false, Rule::kSerialOrCheque, Ledger::kPayables},
    {2, 2, true, Rule::kClear, Ledger::kReceivables},
    {2, 2, false, Rule::kClear, Ledger::kReceivables},
    {2, 0, true, Rule::kCustomer, Ledger::kReceivables},
    {2, 0, false, Rule::kLedgerOrCustomer, Ledger::kReceivables},
};

// The source ledger's two letters, trailing blanks and zero bytes ignored.
bool SourceLedgerIs(std::string_view ledger, std::string_view letters) {
  return host::core::TextCompare(ledger, letters) == 0;
}

// A cheque number: digits 0-9 only, without its leading and trailing
// blanks; a blank reference is none.
bool AllDigits(std::string_view reference) {
  const std::string_view digits = host::core::TrimBlanksBothEnds(reference);
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Active(const Applications& apps, Ledger ledger) {
  return ledger == Ledger::kPayables ? apps.payables : apps.receivables;
}

}  // namespace

Ledger Decide(const LineFacts& line, const Applications& apps, PartyLookup exists,
              void* context) {
  const auto row = std::find_if(std::begin(kDecisions), std::end(kDecisions), [&](const auto& r) {
    return r.pass == line.pass && r.intertype == line.intertype && r.deposit == line.deposit;
  });
  if (row == std::end(kDecisions) || !Active(apps, row->ledger)) return Ledger::kNone;
  const Ledger ledger = row->ledger;
  const bool has_code = !host::core::TrimBlanksBothEnds(line.misc_code).empty();
  const auto party = [&] { return has_code && exists(context, ledger, line.misc_code); };
  bool clear = false;
  switch (row->rule) {
    case Rule::kClear: clear = true; break;
    case Rule::kSerialOrVendor: clear = line.serial > 0 || party(); break;
    case Rule::kSerialOrCheque:
      clear = line.serial > 0 ||
              (line.details == 1 && AllDigits(line.reference) && has_code &&
               SourceLedgerIs(line.source_ledger, "AP") && party());
      break;
    case Rule::kCustomer: clear = party(); break;
    case Rule::kLedgerOrCustomer:
      clear = SourceLedgerIs(line.source_ledger, "AR") || party();
      break;
  }
  return clear ? ledger : Ledger::kNone;
}

namespace {

// ---- The cash book fields of the two layouts ----

struct CashBookLayout {
  int header_slot, line_slot;
  std::int32_t bank, reference, uniquifier, date, date_recon, recon_amount, source_ledger,
      details, deposit, reconciled, cleared, command;  // command 0: the layout has none
  std::int32_t line_bank, line_reference, line_uniquifier, line_number, amount, receipt,
      misc_code, intertype, serial, line_cleared;
  const char* trace;
};
namespace th = transactions::QMTRHD;
namespace td = transactions::QMTRDT;
namespace hh = transactions::QMHSHD;
namespace hd = transactions::QMHSDT;
constexpr CashBookLayout kCurrent{
    kTransactionSlot, kTransactionLineSlot,
    th::BANKCODE, th::REFERENCE, th::UNIQUIFIER, th::DATE, th::DATERECON, th::RECONAMNT,
    th::SRCELEDGER, th::NODETAILS, th::SWDEPBTCH, th::RECONCILED, th::CLEARDINBS, th::PROCESSCMD,
    td::BANKCODE, td::REFERENCE, td::UNIQUIFIER, td::DETAILNO, td::AMOUNT, td::RCPTNO,
    td::MISCCODE, td::INTERTYPE, td::SERIAL, td::CLEARDINBS,
    "ClearInBankServices: Clear from normal transactions selected."};
constexpr CashBookLayout kHistory{
    kHistorySlot, kHistoryLineSlot,
    hh::BANKCODE, hh::REFERENCE, hh::UNIQUIFIER, hh::DATE, hh::DATERECON, hh::RECONAMNT,
    hh::SRCELEDGER, hh::NODETAILS, hh::SWDEPBTCH, hh::RECONCILED, hh::CLEARDINBS, 0,
    hd::BANKCODE, hd::REFERENCE, hd::UNIQUIFIER, hd::DETAILNO, hd::AMOUNT, hd::RCPTNO,
    hd::MISCCODE, hd::INTERTYPE, hd::SERIAL, hd::CLEARDINBS,
    "ClearInBankServices: Clear from history transactions selected."};

// The names a view that cannot be opened is reported by: before the run
// starts, and (for the Bank Services views) once it has.
constexpr const char* kSlotNames[kSlotTotal] = {
    "Bank Accounts", "BKTRANH",    "BKTRANHC",           "BKTRAND",
    "CSCRT",         "BKCUR",      "BKTT",               "BKPROC",
    "BKPOST",        "AP Vendors", "AR Customers",       "Transaction Header",
    "Transaction Detail", "Transaction Header History", "Transaction Detail History"};
constexpr const char* kBankShortName = "BKACCT";
// The Bank Services views a run opens, and closes again when it ends (the
// posting view stays open with the cash book's).
constexpr int kBankServicesSlots[] = {kReconcileSlot, kBankSlot,       kCompanySlot,
                                      kCurrencySlot,  kTypeSlot,       kBankHeaderSlot,
                                      kHeaderSlot,    kLineSlot,       kPostSlot};
constexpr int kClosedAtEnd[] = {kReconcileSlot, kBankSlot,       kCompanySlot, kCurrencySlot,
                                kTypeSlot,      kBankHeaderSlot, kHeaderSlot,  kLineSlot};

constexpr std::size_t kBankSize = 8;
constexpr std::size_t kPartySize = 12;
constexpr int kDetailNumberSize = 10;
constexpr Status kFailed = vs::kGeneral;
// The Bank Services view modes the run writes in.
constexpr std::int16_t kModeWriter = 10, kModeYear = 10003, kModeChecksOff = 6, kModeNormal = 0;
constexpr std::int16_t kKindDeposit1 = 3, kKindDeposit2 = 7;

std::string DateText(Date d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year(), d.month(), d.day());
  return text;
}
std::string DateFilter(Date d) { return std::to_string(d.ymd); }

// A cash book transaction of the range: its key.
struct HeaderKey {
  std::string reference;
  std::int32_t uniquifier;
  // As the selection read them: whether the header is of a deposit batch,
  // and the sign of its reconciled amount (a line's amount unless it is).
  bool deposit;
  int sign;
  // The run flagged the header cleared in Bank Services (it then leaves the
  // selection).
  bool flagged = false;
};

class Run {
 public:
  explicit Run(Instance& in)
      : in_(in), session_(SessionOf(in)), layout_(FieldInt16(in, SWCLRFMHST) != 0 ? kHistory
                                                                                  : kCurrent) {}
  Status Go();

 private:
  bool OpenSlot(int slot, const char* name);
  // The steps before the first pass; false when the run ends there, with
  // its answer in *answer (nothing changed).
  bool Start(Status* answer);
  Status Pass(int pass, Status* selection);
  // Answers kFailed for a clearing failure; *cancelled at the meter's cancel.
  Status Header(int pass, HeaderKey& key, bool* cancelled);
  Status Line(int pass, std::int32_t number);
  Status ClearTransaction(std::int32_t serial, Decimal amount);
  bool FindSerial(const std::string& reference, Date date, const Decimal& amount,
                  std::int32_t* serial);
  Status FlagLine();
  Status Finish();
  Status Failure();
  void CloseBankServices();
  void ClearPending() {
    if (session_ != nullptr) session_->errors().Clear();
  }
  bool PartyExists(Ledger ledger, std::string_view code);

  ViewRecord Slot(int slot) { return SubviewRecord(in_, slot); }

  Instance& in_;
  host::services::Session* session_;
  const CashBookLayout& layout_;
  std::string bank_;    // the cash book bank code, blank-padded to 12
  std::string bank8_;   // the Bank Services bank
  std::string shown_;   // the bank code as messages show it
  Date from_, to_;
  Applications apps_;
  bool multicurrency_ = false;
  bool began_ = false, meter_ = false;
  // One run's state.
  std::int32_t cleared_ = 0;
  Decimal deposits_, withdrawals_;
  bool pending_flag_ = false, deposit_batch_ = false, cancelled_ = false, flagged_ = false;
  // The selection, as the payments' pass found it.
  std::vector<HeaderKey> keys_;
  bool selected_ = false;
  // The header being cleared.
  std::string reference_;  // as stored (12)
  std::int32_t details_ = 0;
};

bool Run::OpenSlot(int slot, const char* name) {
  if (!IsError(standalone::SubviewEnsureOpen(in_, slot))) return true;
  ErrPost(in_, kViewNotOpened, MessageArg::Text(name));
  return false;
}

bool Run::PartyExists(Ledger ledger, std::string_view code) {
  const bool payables = ledger == Ledger::kPayables;
  const ViewRecord party = Slot(payables ? kVendorSlot : kCustomerSlot);
  if (!party.open()) return false;
  Chain c;
  c.Run(::SvInit, party)
      .PutText(party, payables ? host::modules::AP0015::VENDORID : host::modules::AR0024::IDCUST,
               host::core::Fixed(code, kPartySize))
      .Run(::SvRead, party);
  return c.status() == 0;
}

// Steps up to the first pass: the bank, the transaction, the bank's
// reconciliation marked running, the Bank Services views, the meter.
bool Run::Start(Status* answer) {
  *answer = kFailed;
  const ViewRecord banks = Slot(kBankSlot);
  Chain c;
  c.Run(::SvInit, banks).PutText(banks, bank::BANK, bank8_).Run(::SvRead, banks);
  if (c.status() != 0) {
    ErrPost(in_, kBankUnknown, MessageArg::Text(shown_));
    return false;
  }
  if (IsError(TransactionBegin(in_))) {
    ErrPost(in_, kTransactionFailed, MessageArg::Text("Transaction begin"));
    SessionTrace(in_, "Failed to initiate transaction");
    return false;
  }
  began_ = true;
  const auto set = [](Date d) { return !d.IsEmpty() && host::core::DateValid(d); };
  if (set(banks.Day(bank::RECSTARTED)) || set(banks.Day(bank::RECRUNDATE))) {
    WarningPost(in_, kReconciliationRunning, MessageArg::Text(shown_));
    *answer = 0;
    return false;
  }
  host::services::FiscalPeriodRef period;
  if (to_.IsEmpty() || !host::core::DateValid(to_) || session_ == nullptr ||
      host::services::PeriodOfDate(*session_, to_, &period) != 0) {
    ErrPost(in_, kClearToDateInvalid, MessageArg::Text(DateText(to_)), MessageArg::Text(shown_));
    return false;
  }
  const Date today = SessionBlockOf(in_).session_date;
  char year[8];
  std::snprintf(year, sizeof year, "%04d", period.year);
  Chain mark;
  mark.Mode(banks, kModeWriter, true)
      .PutDay(banks, bank::RECSTARTED, today)
      .PutDay(banks, bank::RECRUNDATE, today)
      .PutText(banks, bank::RECYEAR, year)
      .PutI16(banks, bank::RECPERIOD, static_cast<std::int16_t>(period.period))
      .Run(::SvUpdate, banks);
  if (mark.failed()) {
    banks.Mode(kModeNormal, true);
    // Another session's clearing of the bank marked it (and may have run
    // to its end) since this run read it.
    if (mark.status() == host::db::kRecordChanged || mark.status() == host::status::kLockBusy)
      ErrPost(in_, kClearedElsewhere, MessageArg::Text(shown_));
    *answer = mark.status();
    return false;
  }
  Chain again;
  again.Mode(banks, kModeNormal, true).Run(::SvUpdate, banks);
  bool opened = !again.failed();
  for (int slot : kBankServicesSlots) {
    if (!opened) break;
    opened = OpenSlot(slot, slot == kBankSlot ? kBankShortName : kSlotNames[slot]);
  }
  if (!opened) {
    SessionTrace(in_, "Error Opening Bank Services views.");
    return false;
  }
  const standalone::ComposeRow rows[] = {
      {kHeaderSlot, 2, {kBankSlot, kLineSlot}},
      {kLineSlot, 5, {kHeaderSlot, kBankSlot, kCompanySlot, kCurrencySlot, kTypeSlot}}};
  if (IsError(standalone::SubviewsCompose(in_, rows))) {
    SessionTrace(in_, "Error Composing Bank Services views");
    return false;
  }
  meter_ = MeterOpen(in_, kMeterCaption) != 0;
  if (!meter_) {
    ErrPost(in_, kMeterMissing);
    return false;
  }
  const ViewRecord reconcile = Slot(kReconcileSlot);
  reconcile.PutI16(rec::PROCESSCMD, rec::kReconcile);
  reconcile.PutI16(rec::STAGE, 0);
  ::SvProcess(reconcile.view());
  cleared_ = 0;
  deposits_ = withdrawals_ = Decimal();
  SetFieldText(in_, MESSAGE, "");
  SetFieldInt16(in_, SWCANCLED, 0);
  return true;
}

// The transactions of the range, in key order, collected before any is
// changed: the flag written on a header takes it out of the selection. The
// receipts' pass takes the payments' selection without those the payments'
// pass flagged: the run holds the company's write lock, and it writes
// nothing else of a header that the selection looks at.
Status Run::Pass(int pass, Status* selection) {
  if (!selected_) {
    const ViewRecord headers = Slot(layout_.header_slot);
    std::string filter = "BANKCODE = " + FilterQuote(bank_) + " AND DATE >= " +
                         DateFilter(from_) + " AND DATE <= " + DateFilter(to_) +
                         " AND RECONCILED = 1 AND CLEARDINBS != 1";
    Status s = ::SvInit(headers.view());
    if (!IsError(s)) s = ::SvOrder(headers.view(), 0);
    if (!IsError(s)) s = ::SvBrowse(headers.view(), filter.c_str(), 1);
    while (!IsError(s) && ::SvFetch(headers.view()) == 0)
      keys_.push_back({headers.Raw(layout_.reference), headers.I32(layout_.uniquifier),
                       headers.I16(layout_.deposit) != 0,
                       headers.Dec(layout_.recon_amount).Sign()});
    *selection = IsError(s) ? s : 0;
    if (IsError(s)) return 0;
    selected_ = true;
  }
  for (HeaderKey& key : keys_) {
    if (key.flagged) continue;
    bool cancelled = false;
    const Status s = Header(pass, key, &cancelled);
    if (IsError(s)) return s;
    if (cancelled) {
      SetFieldInt16(in_, SWCANCLED, 1);
      cancelled_ = true;
      return 0;
    }
  }
  return 0;
}

Status Run::Header(int pass, HeaderKey& key, bool* cancelled) {
  const auto shown = [&](const std::string& reference) {
    const std::string detail =
        std::string(pass == 1 ? "Cheque Number: " : "Receipt Number: ") + " " +
        host::core::Trimmed(reference) + " " + " for Bank: " + " " + host::core::Trimmed(bank_);
    if (MeterText(in_, kMeterHeader, detail) != 1) return true;
    *cancelled = true;
    return false;
  };
  // Every line of a header outside a deposit batch takes the header's
  // amount: a payment is not looked at in the receipts' pass, nor a receipt
  // in the payments', so neither it nor its lines are read there. Nothing
  // this run writes changes a header before its own turn.
  if (!key.deposit && (pass == 1 ? key.sign >= 0 : key.sign <= 0)) {
    shown(key.reference);
    return 0;
  }
  const ViewRecord header = Slot(layout_.header_slot);
  Chain c;
  c.Run(::SvInit, header)
      .PutText(header, layout_.bank, bank_)
      .PutText(header, layout_.reference, key.reference)
      .PutI32(header, layout_.uniquifier, key.uniquifier)
      .Run(::SvRead, header);
  if (c.status() != 0) return 0;
  deposit_batch_ = header.I16(layout_.deposit) != 0;
  reference_ = header.Raw(layout_.reference);
  details_ = header.I32(layout_.details);
  if (!shown(reference_)) return 0;
  flagged_ = false;
  Status s = 0;
  for (std::int32_t n = 1; n <= details_ && !IsError(s); ++n) s = Line(pass, n);
  key.flagged = flagged_;
  return IsError(s) ? s : 0;
}

Status Run::Line(int pass, std::int32_t number) {
  const ViewRecord header = Slot(layout_.header_slot);
  const ViewRecord line = Slot(layout_.line_slot);
  char detail_number[kDetailNumberSize + 1];
  std::snprintf(detail_number, sizeof detail_number, "%0*d", kDetailNumberSize, number);
  Chain c;
  c.Run(::SvInit, line)
      .PutText(line, layout_.line_bank, bank_)
      .PutText(line, layout_.line_reference, reference_)
      .PutI32(line, layout_.line_uniquifier, header.I32(layout_.uniquifier))
      .PutText(line, layout_.line_number, detail_number)
      .Run(::SvRead, line);
  if (c.status() != 0) return 0;
  if (line.I16(layout_.line_cleared) == 1) return 0;
  const Decimal amount = deposit_batch_ ? line.Dec(layout_.amount)
                                        : header.Dec(layout_.recon_amount);
  if (pass == 1 ? amount.Sign() >= 0 : amount.Sign() <= 0) return 0;
  pending_flag_ = false;
  const std::string reference = header.Raw(layout_.reference);
  const std::string misc_code = line.Raw(layout_.misc_code);
  const std::string source_ledger = header.Raw(layout_.source_ledger);
  const LineFacts facts{pass,
                        line.I16(layout_.intertype),
                        deposit_batch_,
                        line.I32(layout_.serial),
                        details_,
                        reference,
                        misc_code,
                        source_ledger};
  const auto lookup = [](void* self, Ledger ledger, std::string_view code) {
    return static_cast<Run*>(self)->PartyExists(ledger, code);
  };
  if (Decide(facts, apps_, lookup, this) == Ledger::kNone) return 0;
  if (Status s = ClearTransaction(facts.serial, amount); IsError(s)) return s;
  return pending_flag_ ? FlagLine() : 0;
}

// The Bank Services line of a cash book line without a serial: by its
// remittance (the receipt of a deposit, else the transaction's reference)
// and reconciliation date, the first of a deposit kind whose amount is the
// line's.
bool Run::FindSerial(const std::string& reference, Date date, const Decimal& amount,
                     std::int32_t* serial) {
  const ViewRecord lines = Slot(kLineSlot);
  MeterText(in_, kMeterReference,
            "Quillmark reference: " + reference + ". Bank: " + host::core::Trimmed(bank_) + ".");
  const std::string filter = "BANK = " + FilterQuote(bank8_) + " AND IDREMIT = " +
                             FilterQuote(reference) + " AND DATEREMIT = " + DateFilter(date) +
                             " AND SERIAL > 0 AND LINE > 0";
  Chain c;
  c.PutText(lines, bkl::BANK, bank8_)
      .PutText(lines, bkl::IDREMIT, reference)
      .PutDay(lines, bkl::DATEREMIT, date)
      .Check(::SvOrder(lines.view(), bkl::kRemittanceKey))
      .Check(::SvBrowse(lines.view(), filter.c_str(), 1));
  if (c.failed()) return false;
  const Decimal wanted = amount.Abs();
  while (::SvFetch(lines.view()) == 0) {
    const std::int16_t kind = lines.I16(bkl::TRANSTYPE);
    if (kind != kKindDeposit1 && kind != kKindDeposit2) continue;
    const bool matches = host::core::Compare(lines.Dec(bkl::SRCEAMT), wanted) == 0 ||
                         (multicurrency_ && host::core::Compare(lines.Dec(bkl::FUNCAMT), wanted) == 0);
    if (!matches) continue;
    *serial = lines.I32(bkl::SERIAL);
    return true;
  }
  return false;
}

// Clears the Bank Services transaction `serial` (0: found by reference) for
// a cash book line of `amount`: 0 when done or when there is nothing to
// clear, kFailed when a write failed.
Status Run::ClearTransaction(std::int32_t serial, Decimal amount) {
  const ViewRecord header = Slot(layout_.header_slot);
  const ViewRecord line = Slot(layout_.line_slot);
  const Date reconciled = header.Day(layout_.date_recon);
  if (serial == 0) {
    const std::string reference(host::core::TrimBlanksBothEnds(
        deposit_batch_ ? line.Raw(layout_.receipt) : header.Raw(layout_.reference)));
    if (!FindSerial(reference, reconciled, amount, &serial)) {
      const std::string text = "Clear Transaction: Cannot locate bank transaction detail. "
                               "Reference: " + reference + ". Bank: " +
                               host::core::Trimmed(bank_) + ".";
      SessionTrace(in_, text);
      MeterText(in_, kMeterLineMissing, text);
      return 0;
    }
  }
  const ViewRecord bs = Slot(kHeaderSlot);
  Chain read;
  read.Run(::SvInit, bs)
      .Check(::SvOrder(bs.view(), 0))
      .PutText(bs, bkh::BANK, bank8_)
      .PutI32(bs, bkh::SERIAL, serial)
      .Run(::SvRead, bs);
  if (read.status() != 0 || bs.I16(bkh::STATUS) != bkh::kClearable) return 0;
  const Decimal bs_amount = bs.Dec(bkh::AMOUNT);
  if (bs.I16(bkh::TRANSTYPE) == bkh::kWithdrawal) {
    amount = amount.Negate();
    withdrawals_ = host::core::SumOf(withdrawals_, bs_amount);
  } else {
    deposits_ = host::core::SumOf(deposits_, bs_amount);
  }
  const std::int16_t status = host::core::Compare(amount, bs_amount) == 0
                                  ? bkh::kCleared
                                  : bkh::kClearedWithDifference;
  host::services::FiscalPeriodRef period;
  std::string year;
  if (session_ != nullptr && host::services::PeriodOfDate(*session_, reconciled, &period) == 0) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", period.year);
    year = text;
  }
  Chain first;
  first.PutText(bs, bkh::RECFISCYR, year).Mode(bs, kModeYear, true).Run(::SvUpdate, bs);
  if (first.failed()) {
    ErrPost(in_, kHeaderUpdateFailed, MessageArg::Text("3"));
    return kFailed;
  }
  ClearPending();
  const auto put_reconciliation = [&](Chain& c) -> Chain& {
    return c.PutDay(bs, bkh::RECDATE, reconciled)
        .PutDec(bs, bkh::RECAMOUNT, amount)
        .PutI16(bs, bkh::RECSTATUS, status);
  };
  Chain fields;
  fields.Mode(bs, kModeWriter, true);
  put_reconciliation(fields).PutText(bs, bkh::RECCOMMENT, "Cleared by QM: Ref: " + reference_);
  if (fields.failed()) {
    ErrPost(in_, kHeaderUpdateFailed, MessageArg::Text("2"));
    return kFailed;
  }

  // The transaction's lines, collected before they are changed.
  const ViewRecord lines = Slot(kLineSlot);
  const std::string filter = "BANK = " + FilterQuote(bank8_) + " AND SERIAL = " +
                             std::to_string(serial);
  std::vector<std::int32_t> numbers;
  Status s = ::SvOrder(lines.view(), bkl::kSerialKey);
  if (!IsError(s)) s = ::SvBrowse(lines.view(), filter.c_str(), 1);
  while (!IsError(s) && ::SvFetch(lines.view()) == 0) numbers.push_back(lines.I32(bkl::LINE));
  for (std::int32_t n : numbers) {
    Chain c;
    c.Run(::SvInit, lines)
        .PutText(lines, bkl::BANK, bank8_)
        .PutI32(lines, bkl::SERIAL, serial)
        .PutI32(lines, bkl::LINE, n)
        .Run(::SvRead, lines)
        .Mode(lines, kModeWriter, true)
        .PutI16(lines, bkl::RECSTATUS, bkh::kCleared)
        .PutDay(lines, bkl::RECDATE, reconciled)
        .Run(::SvUpdate, lines);
    if (c.failed()) {
      ErrPost(in_, kLineUpdateFailed);
      return kFailed;
    }
  }
  if (numbers.empty()) {
    char text[16];
    std::snprintf(text, sizeof text, "%9d", serial);
    SessionTrace(in_, std::string("Clear Bank Services: Cannot locate bank transaction detail. "
                                  "Serial: ") + text);
    return kFailed;
  }
  Chain second;
  second.Mode(bs, kModeChecksOff, true);
  put_reconciliation(second).Run(::SvUpdate, bs);
  if (second.failed()) {
    ErrPost(in_, kHeaderUpdateFailed, MessageArg::Text("2"));
    return kFailed;
  }
  Chain last;
  last.Mode(bs, kModeNormal, true).Run(::SvUpdate, bs);
  if (last.failed()) {
    ErrPost(in_, kHeaderUpdateFailed, MessageArg::Text("3"));
    return kFailed;
  }
  if (IsError(::SvPost(lines.view()))) {
    ErrPost(in_, kLinePostFailed);
    return kFailed;
  }
  if (IsError(::SvPost(bs.view()))) {
    ErrPost(in_, kHeaderPostFailed);
    return kFailed;
  }
  pending_flag_ = true;
  cleared_ += static_cast<std::int32_t>(numbers.size());
  return 0;
}

// The cash book line and its transaction marked cleared in Bank Services.
// A failure fails the run: the Bank Services side of the line is cleared by
// now, and a line left unflagged would be cleared, and its amount counted
// into the balance, a second time by the next run.
Status Run::FlagLine() {
  const ViewRecord header = Slot(layout_.header_slot);
  const ViewRecord line = Slot(layout_.line_slot);
  Chain c;
  c.Run(::SvRead, line)
      .PutI16(line, layout_.line_cleared, 1)
      .Run(::SvUpdate, line)
      .Run(::SvPost, line);
  if (layout_.command != 0)
    c.PutI16(header, layout_.command, 6)
        .PutI16(header, layout_.cleared, 1)
        .PutI16(header, layout_.command, 0);
  else
    c.PutI16(header, layout_.cleared, 1);
  c.Run(::SvUpdate, header);
  if (!c.failed()) {
    flagged_ = true;
    return 0;
  }
  SessionTrace(in_, "ClearInBankServices - UpdateClearedFlag: Error updating Cleared in Bank "
                    "Services field: " + host::core::Trimmed(reference_) + ". Bank: " +
                    host::core::Trimmed(bank_) + ".");
  return kFailed;
}

// After the passes, with lines cleared: Bank Services' reconciliation
// finished and posted, the bank balance corrected, then the commit.
Status Run::Finish() {
  const ViewRecord reconcile = Slot(kReconcileSlot);
  reconcile.PutI16(rec::STAGE, 1);
  ::SvProcess(reconcile.view());
  const ViewRecord posting = Slot(kPostSlot);
  Chain posted;
  posted.PutText(posting, post::BANKFROM, bank8_)
      .PutText(posting, post::BANKTO, bank8_)
      .PutI16(posting, post::PROCESSCMD, post::kPost)
      .Run(::SvProcess, posting);
  if (posted.failed()) {
    ErrPost(in_, kPostingFailed, MessageArg::Text(shown_));
    return Failure();
  }
  const ViewRecord banks = Slot(kBankSlot);
  Chain read;
  read.Run(::SvInit, banks).PutText(banks, bank::BANK, bank8_).Run(::SvRead, banks);
  if (read.status() != 0) {
    ErrPost(in_, kBankUnknown, MessageArg::Text(shown_));
    return Failure();
  }
  const Decimal balance = host::core::DifferenceOf(
      host::core::SumOf(banks.Dec(bank::RECBALANCE), deposits_), withdrawals_);
  Chain corrected;
  corrected.PutDec(banks, bank::RECBALANCE, balance).Run(::SvUpdate, banks);
  if (corrected.failed()) return Failure();
  const Status updated = corrected.status();
  if (IsError(TransactionCommit(in_))) {
    began_ = false;
    ErrPost(in_, kTransactionFailed, MessageArg::Text("Transaction commit"));
    SessionTrace(in_, "Failed to post reconciliation");
    return Failure();
  }
  began_ = false;
  ClearPending();
  SetFieldText(in_, MESSAGE, "Successfully cleared " + std::to_string(cleared_) +
                                 " transaction/s in Bank Services for bank " +
                                 host::core::Trimmed(bank_) + ".");
  CloseBankServices();
  MeterClose(in_);
  meter_ = false;
  return updated;
}

// A clearing that failed: everything of the run rolled back; its messages
// stay in the session's list.
Status Run::Failure() {
  if (meter_) MeterClose(in_);
  meter_ = false;
  if (began_) TransactionRollback(in_);
  began_ = false;
  CloseBankServices();
  return kFailed;
}

void Run::CloseBankServices() {
  for (int slot : kClosedAtEnd) standalone::SubviewClose(in_, slot);
}

Status Run::Go() {
  bank_ = host::core::Fixed(FieldText(in_, BANKCODE), 12);
  bank8_ = host::core::Fixed(bank_, kBankSize);
  shown_ = host::core::Trimmed(bank_);
  from_ = FieldDate(in_, CLRFMDATE);
  to_ = FieldDate(in_, CLRTODATE);
  const SessionBlock& block = SessionBlockOf(in_);
  apps_ = {block.app_ap != 0, block.app_ar != 0};
  multicurrency_ = block.multicurrency != 0;

  bool opened = OpenSlot(kBankSlot, kSlotNames[kBankSlot]);
  if (opened) SessionTrace(in_, layout_.trace);
  for (int slot : {layout_.header_slot, layout_.line_slot})
    opened = opened && OpenSlot(slot, kSlotNames[slot]);
  if (opened && apps_.payables) opened = OpenSlot(kVendorSlot, kSlotNames[kVendorSlot]);
  if (opened && apps_.receivables) opened = OpenSlot(kCustomerSlot, kSlotNames[kCustomerSlot]);
  if (!opened) return kFailed;

  Status answer = 0;
  if (!Start(&answer)) {
    Failure();
    return answer;
  }
  Status selection = 0;
  Status s = Pass(1, &selection);
  if (s == 0 && !cancelled_) s = Pass(2, &selection);
  if (IsError(s)) return Failure();
  if (cleared_ > 0) return Finish();
  ClearPending();
  MeterClose(in_);
  meter_ = false;
  TransactionRollback(in_);
  began_ = false;
  CloseBankServices();
  SetFieldText(in_, MESSAGE, "Found no transactions to clear for bank " + shown_ + ".");
  return selection;
}

}  // namespace

Status Clear(Instance& in) {
  // One Bank Services clearing at a time in a company: a run holds its
  // marker from before its transaction to its end, so a second run is told
  // at once what holds Bank Services rather than waiting on the first run's
  // writes and failing without saying why.
  const Status held = ResourceLock(in, kRunMarker);
  if (held != 0) {
    if (held == host::status::kLockBusy)
      ErrPost(in, kClearingElsewhere, MessageArg::Text(host::core::Trimmed(FieldText(in, BANKCODE))));
    return kFailed;
  }
  const Status s = Run(in).Go();
  ResourceUnlock(in, kRunMarker);
  return s;
}

}  // namespace qm::activation::QMRECBS
