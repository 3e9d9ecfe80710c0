// QM0010 entry header: the checks of an entry's fields (the validation
// routines, run by Put before a value is taken and by Verify), what a put
// changes in the entry and its payee row, and the checks of a save: the
// user's amount limits for the bank and the EFT amount rule.
//
// A routine that refuses posts its message and fills the error mirror
// (QMERRNUM, QMERRDESC, QMERRFUNC) where a status is given for it; a later
// success leaves the mirror as it is.
#include <algorithm>
#include <cstring>
#include <string>

#include "QMDISTH/layout.h"
#include "views/batch/shared/batch_writes.h"
#include "entry_header.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/services/company_data.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "views/shared/bank_access.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
using framework::SlotView;
using host::core::Decimal;

const ErrorMirror kMirror{QMERRNUM, QMERRDESC, QMERRFUNC};

namespace {

constexpr Status kRefused = vs::kGeneral;  // 1000, the mirror status of a refused value

std::string Text(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}
std::int16_t Int16(const std::uint8_t* value) { return host::core::LoadAt<std::int16_t>(value); }

std::string BatchText(Instance& in, std::int32_t field, int size) {
  const QmViewHandle batch = BatchOf(in);
  return batch.instance == 0 ? std::string() : BatchRecord(in).Text(field);
}
std::int16_t BatchInt16(Instance& in, std::int32_t field) {
  const QmViewHandle batch = BatchOf(in);
  return batch.instance == 0 ? 0 : BatchRecord(in).I16(field);
}

// A warning that refuses: posted with priority 2, the mirror filled.
int RefuseWithWarning(Instance& in, std::string_view routine, std::int32_t message,
                      std::initializer_list<std::string_view> texts) {
  MessageArg args[3];
  int i = 0;
  for (std::string_view t : texts)
    if (i < 3) args[i++] = MessageArg::Text(t);
  WarningPost(in, message, args[0], args[1], args[2]);
  ErrorMirrorSet(in, kMirror, kRefused, routine, message, texts);
  return 0;
}

bool NumericReference(std::string_view reference) {
  return std::all_of(reference.begin(), reference.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.'; });
}

// The first detail line of the composed detail view, when there is one:
// whether it is a receipt (a credit without a debit) and its allocation
// mode.
struct FirstDetail {
  bool found = false, receipt = false;
  std::int16_t alloc_mode = 0;
};
FirstDetail FirstDetailOf(Instance& in) {
  FirstDetail d;
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance == 0) return d;
  if (IsError(SvBrowse(details, "", 1)) || SvFetch(details) != 0) return d;
  std::uint8_t debit[10], credit[10];
  Decimal dr, cr;
  if (!IsError(SvGet(details, detail::DEBITAMT, debit, sizeof debit)) &&
      !IsError(SvGet(details, detail::CREDITAMT, credit, sizeof credit)) &&
      host::core::PackedRead(debit, 10, 3, &dr) == 0 &&
      host::core::PackedRead(credit, 10, 3, &cr) == 0)
    d.receipt = !cr.IsZero() && dr.IsZero();
  d.alloc_mode = framework::ViewRecord(details).I16(detail::ALLOCMODE);
  d.found = true;
  return d;
}

// One search of the duplicate-reference check: the first row of `slot`'s
// view in key order `key` whose fields match `filter`. A view no library
// serves holds no rows. `accept` decides on each row found.
template <class Accept>
bool SearchRows(Instance& in, int slot, int key, const std::string& filter, Accept accept) {
  if (!framework::ViewServed(in.def().subviews[slot].roto_id)) return false;
  QmViewHandle v;
  if (!framework::SlotView(in, slot, &v)) {
    static constexpr const char* kNames[] = {"QMTRHD", "QMBTHD", "QMHSHD"};
    const char* name = slot == kTransactions ? kNames[0] : slot == kOtherEntries ? kNames[1]
                                                                                  : kNames[2];
    framework::SessionTrace(in,
                            std::string("CheckHdrsForDupRef - ") + name + " search view is NULL");
    return false;
  }
  if (IsError(SvOrder(v, key)) || IsError(SvBrowse(v, filter.c_str(), 1))) return false;
  while (SvFetch(v) == 0)
    if (accept(v)) return true;
  return false;
}

std::string KeyFilter(std::string_view first, std::string_view first_value,
                      std::string_view second, std::string_view second_value) {
  return std::string(first) + " = " + host::db::FilterQuote(first_value) + " AND " +
         std::string(second) + " = " + host::db::FilterQuote(second_value);
}

// Whether another unposted entry of `bank_code` carries the reference; the
// batch it is in goes to *batch.
bool EntryWithReference(Instance& in, const std::string& reference, const std::string& bank_code,
                        std::string* batch) {
  const std::string own_batch = FieldText(in, BATCHID), own_entry = FieldText(in, ENTRYNO);
  const std::string filter =
      KeyFilter("REFERENCE", reference, "BANKCODE", bank_code) + " AND SWPOSTED = 0";
  return SearchRows(in, kOtherEntries, 1, filter, [&](QmViewHandle v) {
    const std::string id = framework::ViewRecord(v).Text(BATCHID);
    if (id == own_batch && framework::ViewRecord(v).Text(ENTRYNO) == own_entry) return false;
    *batch = id;
    return true;
  });
}

}  // namespace

int DuplicateReference(Instance& in, const std::string& reference, std::string* batch) {
  const EntryState& st = StateOf(in);
  const std::string bank_code = FieldText(in, BANKCODE);
  const bool bank_searches = BatchInt16(in, batch_row::SWDUPCHECK) == 0;
  if (bank_searches) {
    // Transactions keep their references right-aligned in 12 characters.
    std::string aligned = reference;
    if (aligned.size() < static_cast<std::size_t>(kReferenceSize))
      aligned.insert(0, kReferenceSize - aligned.size(), ' ');
    if (SearchRows(in, kTransactions, 7, KeyFilter("BANKCODE", bank_code, "REFERENCE", aligned),
                   [](QmViewHandle) { return true; }))
      return 2;
    if (EntryWithReference(in, reference, bank_code, batch)) return 1;
  }
  if (FieldInt16(in, BTYPE) == kTransferBatch && !FieldText(in, MISCCODE).empty() &&
      EntryWithReference(in, reference, FieldText(in, MISCCODE), batch))
    return 1;
  if (bank_searches &&
      SearchRows(in, kHistory, 7, KeyFilter("BANKCODE", bank_code, "REFERENCE", reference),
                 [](QmViewHandle) { return true; }))
    return 3;
  (void)st;
  return 0;
}

// ---- Validation routines ----

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

// Always accepts. With the detail view composed, the detail line takes the
// entry type first, and the only line of an A/P or A/R entry becomes its
// allocation line.
int ValidEntryType(Instance& in, std::int32_t, const std::uint8_t* value) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance == 0) return 1;
  std::int16_t type = 0;
  std::memcpy(&type, value, sizeof type);
  SvPut(details, detail::ENTRYTYPE, &type, sizeof type, 1);
  if ((type == kApEntry || type == kArEntry) && FieldInt32(in, NODETAILS) <= 1) {
    const std::int16_t on = 1;
    SvPut(details, detail::SWALLOCATE, &on, sizeof on, 1);
  }
  return 1;
}

int ValidReference(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  constexpr std::string_view kRoutine = "ValidReference";
  std::string reference = Text(in, field, value);
  reference.erase(0, reference.find_first_not_of(' '));
  if (reference.empty()) return 1;
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (type == kApEntry && !NumericReference(reference))
    return RefuseWithWarning(in, kRoutine, 35641, {reference});
  if (type == kArEntry && !NumericReference(reference) && FirstDetailOf(in).receipt)
    return RefuseWithWarning(in, kRoutine, 35618, {reference});
  const EntryState& st = StateOf(in);
  if (st.dup_check == 0) return 1;
  const std::int16_t source = st.batch_source;
  if (BatchInt16(in, batch_row::SINGLEREF) != 0 || BatchInt16(in, batch_row::SWPRINTDEP) != 0 ||
      source == kReversals || source == kAdjustments || source == kPairlineAdjustments ||
      FieldInt16(in, SWCHEQUE) == 1)
    return 1;
  std::string batch;
  const int found = DuplicateReference(in, reference, &batch);
  if (found == 0) return 1;
  const std::string bank_code = FieldText(in, BANKCODE);
  MessageArg args[3];
  std::int32_t message = 0;
  if (found == 1 && FieldInt16(in, BTYPE) == kTransferBatch) {
    message = 35649;
    args[0] = MessageArg::Text(reference);
    args[1] = MessageArg::Text(batch);
    args[2] = MessageArg::Text(FieldText(in, MISCCODE));
  } else {
    message = found == 1 ? 35606 : found == 2 ? 35607 : 35608;
    args[0] = MessageArg::Text(reference);
    args[1] = MessageArg::Text(found == 1 ? batch : bank_code);
  }
  if (st.dup_check == 1) {
    WarningPost(in, message, args[0], args[1], args[2]);
    return 1;
  }
  ErrPost(in, message, args[0], args[1], args[2]);
  ErrorMirrorSet(in, kMirror, kRefused, kRoutine, 35607, {reference, bank_code});
  return 0;
}

int ValidTextDesc(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (FieldInt16(in, SWCHEQUE) == 1 && Text(in, field, value).empty())
    return Refuse(in, nullptr, 0, "", 35673);
  return 1;
}

int ValidDistCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string code = Text(in, field, value);
  if (code.empty()) return 1;
  QmViewHandle v;
  const bool found = framework::SlotView(in, kDistSets, &v) &&
                     !IsError(framework::ViewRecord(v).PutText(setup::QMDISTH::DISTCODE, code)) &&
                     SvRead(v) == 0;
  return found ? 1 : Refuse(in, nullptr, 0, "", 37312, {code});
}

int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || framework::SessionBlockOf(in).multicurrency == 0) return 1;
  const std::string code = Text(in, field, value);
  const host::services::Session* s = SessionOf(in);
  host::services::RateType found;
  if (s != nullptr && s->data().FindRateType(code, &found) == 0) return 1;
  return Refuse(in, &kMirror, kRefused, "ValidType", 37308, {code});
}

// A date outside the bank's period is only a warning: the date is taken.
int ValidDate(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in) || StateOf(in).date_warning != 1) return 1;
  host::core::Date date, start, end;
  if (host::core::DateRead(value, &date) != 0 || !host::core::DateValid(date)) return 1;
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return 1;
  std::uint8_t bytes[5];
  const bool has_start = !IsError(SvGet(batch, batch_row::DATEPDSTRT, bytes, 5)) &&
                         host::core::DateRead(bytes, &start) == 0 && !start.IsEmpty();
  const bool has_end = !IsError(SvGet(batch, batch_row::DATEPDEND, bytes, 5)) &&
                       host::core::DateRead(bytes, &end) == 0 && !end.IsEmpty();
  if ((has_start && date < start) || (has_end && end < date))
    WarningPost(in, 35600, MessageArg::Text(FieldText(in, BANKCODE)));
  return 1;
}

int ValidPeriod(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  constexpr std::string_view kRoutine = "ValidPeriod";
  const std::string text = Text(in, field, value);
  const std::string year_text = FieldText(in, FISCYR);
  const host::services::Session* s = SessionOf(in);
  int period = 0, year = 0, count = 0;
  try {
    period = std::stoi(text);
    year = std::stoi(year_text);
  } catch (...) {
    period = 0;
  }
  if (s == nullptr || period < 1 || host::services::FiscalPeriodCount(*s, year, &count) != 0 ||
      period > count)
    return Refuse(in, &kMirror, kRefused, kRoutine, 35631, {text, year_text});
  bool locked = false;
  if (host::services::FiscalPeriodLocked(*s, year, period, "QM", &locked) != 0 || !locked)
    return 1;
  host::services::CompanyProfile profile;
  const int action = s->data().Profile(&profile) == 0 ? profile.locked_period_action : 0;
  char view_text[61] = {};
  LoadString(in, 11909, view_text, sizeof view_text);
  if (action == 1) {
    WarningPost(in, 35630, MessageArg::Text(text), MessageArg::Text(year_text),
                MessageArg::Text(view_text));
    return 1;
  }
  if (action == 2) return Refuse(in, &kMirror, kRefused, kRoutine, 35630, {text, year_text, view_text});
  return 1;
}

int ValidNoDetails(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  std::int32_t count = host::core::LoadAt<std::int32_t>(value);
  if (count > 1 && FirstDetailOf(in).alloc_mode == kAllocationOutsideTotals)
    return Refuse(in, &kMirror, kRefused, "ValidNoDetails", 35613);
  return 1;
}

int ValidTotal(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in) || BatchOf(in).instance == 0) return 1;
  Decimal total;
  if (host::core::PackedRead(value, 10, 3, &total) != 0) return 1;
  if (BatchInt16(in, batch_row::SWPRINTDEP) == 1 && BatchInt16(in, batch_row::SINGLEREF) == 0 &&
      total.Sign() < 0)
    return Refuse(in, &kMirror, kRefused, "ValidNoDetails", 35629);
  if (framework::SessionBlockOf(in).app_yp != 0 && FieldInt16(in, BTYPE) == kEftBatch &&
      total.Sign() > 0)
    return Refuse(in, &kMirror, kRefused, "ValidNoDetails", 35648);
  return 1;
}

int ValidRate(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  Decimal rate;
  if (host::core::PackedRead(value, 8, 7, &rate) != 0) return 1;
  if (rate.IsZero()) return Refuse(in, nullptr, 0, "", 35681);
  if (rate.Sign() < 0) return Refuse(in, nullptr, 0, "", 35682);
  return 1;
}

// Yes/no switches take 0 and 1 only, in every instance mode.
int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::int16_t v = Int16(value);
  if (v == 0 || v == 1) return 1;
  char description[61] = {};
  LoadString(in, in.def().fields[field].description, description, sizeof description);
  return Refuse(in, nullptr, 0, "", 37304, {description});
}

// ---- Field-change rules ----

namespace {

// The payee row of the entry, when the payee view is composed and it
// exists: read into the payee view.
bool PayeeRowRead(Instance& in) {
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  if (payee.instance == 0) return false;
  return !IsError(
             framework::ViewRecord(payee).PutText(payee_key::BATCHID, FieldText(in, BATCHID))) &&
         !IsError(
             framework::ViewRecord(payee).PutText(payee_key::ENTRYNO, FieldText(in, ENTRYNO))) &&
         !IsError(framework::ViewRecord(payee).PutText(payee_key::DETAILNO, "0000000200")) &&
         SvRead(payee) == 0;
}

// Another entry type: the payee of the old one goes, the code is blank,
// and the tax class type follows (purchases for A/P, sales for A/R).
Status EntryTypeChanged(Instance& in) {
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  if (PayeeRowRead(in) &&
      framework::ViewRecord(payee).Text(payee_key::MISCCODE) == FieldText(in, MISCCODE)) {
    Status s = SvDelete(payee);
    if (!IsError(s)) s = SvInit(payee);
    if (IsError(s)) return s;
  }
  SetFieldText(in, MISCCODE, "");
  StateOf(in).national_account = false;
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (type == kApEntry) SetFieldInt16(in, CLASSTYPE, 2);
  if (type == kArEntry) SetFieldInt16(in, CLASSTYPE, 1);
  return 0;
}

// A blank customer cheque number of an A/R entry is the reference, else the
// batch and entry; other entries keep none (a retrieved batch keeps what it
// was given).
void CustomerChequeNumber(Instance& in) {
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (type == kArEntry) {
    if (!FieldText(in, CUSTCHQNO).empty()) return;
    const std::string reference = FieldText(in, REFERENCE);
    SetFieldText(
        in, CUSTCHQNO,
        !reference.empty() ? reference : FieldText(in, BATCHID) + " - " + FieldText(in, ENTRYNO));
    return;
  }
  if (StateOf(in).batch_source != kRetrieved) SetFieldText(in, CUSTCHQNO, "");
}

// The fiscal period and year of DATE; 35644 when the calendar has none.
Status FiscalPeriod(Instance& in) {
  host::services::Session* s = SessionOf(in);
  host::core::Date date;
  if (s == nullptr || host::core::DateRead(in.FieldPtr(DATE), &date) != 0) return 0;
  host::services::FiscalPeriodRef period;
  if (host::services::PeriodOfDate(*s, date, &period) != 0) {
    const std::string text = Digits(date.day(), 2) + "/" + Digits(date.month(), 2) + "/" +
                             Digits(date.year(), 4);
    ErrPost(in, 35644, MessageArg::Text(text));
    return vs::kGeneral;
  }
  SetFieldText(in, PERIOD, Digits(period.period, 2));
  SetFieldText(in, FISCYR, Digits(period.year, 4));
  return 0;
}

// The payee row of an EFT entry is saved again when SWEFT changes: it takes
// the payee's EFT bank details then.
Status EftSwitched(Instance& in) {
  if (!PayeeRowRead(in)) return 0;
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  Status s = SvUpdate(payee);
  if (!IsError(s)) s = SvPost(payee);
  return s;
}

// Another entry of the batch: the batch's type, source and bank again, and
// what the entry's code names (its currency, the national account, the
// other bank of a transfer), the payee row left as it is.
Status EntryNumberChanged(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return 0;
  const std::int16_t source = BatchRecord(in).I16(batch_row::ENTRYTYPE);
  if (source == kReversals) return 0;
  EntryState& st = StateOf(in);
  st.batch_source = source;
  SetFieldInt16(in, BTYPE, BatchRecord(in).I16(batch_row::BATCHTYPE));
  const std::string bank_code = BatchRecord(in).Text(batch_row::BANKCODE);
  if (!bank_code.empty()) SetFieldText(in, BANKCODE, bank_code);
  const std::string code = FieldText(in, MISCCODE);
  if (!code.empty()) PayeeLookup(in, code, false);
  return 0;
}

// Another bank: its defaults (rate blocks, currencies, tax classes and
// group), or only the tax class defaults when the batch changed its class
// type or a system writer puts the bank; the next reference starts afresh;
// the lines of the entry recalculate their tax. An entry of a closed batch
// (posted, being posted, deleted) is shown as it was saved: the bank that a
// read of its batch puts into it changes nothing and recalculates no line,
// since nothing of it may be written again.
Status BankChanged(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (ClosedAsHeld(batch)) return 0;
  SetFieldText(in, CHARGECODE, "01");
  const bool tax_only =
      in.InMode(kModeValuesAsGiven) ||
      (batch.instance != 0 && BatchRecord(in).I16(batch_row::SWTAXONLY) == 1);
  Status s = 0;
  if (tax_only)
    TaxClassDefaults(in);
  else
    s = BankDefaults(in);
  StateOf(in).last_reference.clear();
  if (IsError(s)) return vs::kGeneral;
  if (FieldInt32(in, NODETAILS) <= 0) return 0;
  ResetTaxDetails(in);
  return RecalculateDetails(in, 1);
}

}  // namespace

Status EntryFieldChanged(Instance& in, std::int32_t field) {
  if (in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter)) return 0;
  switch (field) {
    case ENTRYTYPE:
      return EntryTypeChanged(in);
    case REFERENCE: {
      std::string reference = FieldText(in, REFERENCE);
      const std::size_t first = reference.find_first_not_of(' ');
      SetFieldText(in, REFERENCE, first == std::string::npos ? "" : reference.substr(first));
      return 0;
    }
    case PERIOD: {
      const std::string text = FieldText(in, PERIOD);
      int period = 0;
      try {
        period = std::stoi(text);
      } catch (...) {
        return 0;
      }
      SetFieldText(in, PERIOD, Digits(period, 2));
      return 0;
    }
    case DATE: {
      host::core::Date date;
      if (host::core::DateRead(in.FieldPtr(DATE), &date) != 0 || !host::core::DateValid(date) ||
          date.IsEmpty())
        host::core::DateWrite(framework::SessionBlockOf(in).session_date, in.FieldPtr(DATE));
      SetFieldText(in, CHARGECODE, "01");
      if (in.InMode(kModeNoValidation)) return 0;
      const Status s = FiscalPeriod(in);
      if (IsError(s)) return s;
      return RatesFollowDate(in);
    }
    case CUSTCHQNO:
      CustomerChequeNumber(in);
      return 0;
    case MISCCODE: {
      if (StateOf(in).batch_source == kReversals) return 0;
      const std::string code = FieldText(in, MISCCODE);
      Status s = 0;
      if (FieldInt16(in, BTYPE) == kTransferBatch) {
        SetFieldText(in, TEXTDESC, "");
        s = PayeeLookup(in, code, false);
      } else if (!code.empty() || FieldInt16(in, ENTRYTYPE) != 0) {
        s = PayeeLookup(in, code, false);
      }
      if (IsError(s) && !in.InMode(kModeNoValidation)) return s;
      return MiscCurrencyFollows(in);
    }
    case TOTAMOUNT:
      return RecomputeAmounts(in);
    case DISTCODE:
      return ExpandDistribution(in);
    case SWEFT:
      return EftSwitched(in);
    case ENTRYNO:
      return EntryNumberChanged(in);
    case BANKCODE:
      return BankChanged(in);
    default:
      return TaxFieldChanged(in, field);
  }
}

// ---- Checks of a save ----

// The user's amount limits for the bank, on the entry's functional amount.
// Limits are signed (positive for receipts, negative for payments); zero is
// no limit. A negative minimum with a positive maximum allows the range
// between them: an amount below the minimum is refused with 35677, above
// the maximum with 35671.
Status AmountLimits(Instance& in) {
  if (ChecksOff(in) || framework::SessionBlockOf(in).security == 0 ||
      SessionUser(in) == setup::kAllBanksUser || BatchOf(in).instance == 0)
    return 0;
  const QmViewHandle batch = BatchOf(in);
  std::uint8_t bytes[10];
  Decimal m, x, a;
  if (IsError(SvGet(batch, batch_row::MAXCREDIT, bytes, 10)) ||
      host::core::PackedRead(bytes, 10, 3, &m) != 0 ||
      IsError(SvGet(batch, batch_row::MAXDEBIT, bytes, 10)) ||
      host::core::PackedRead(bytes, 10, 3, &x) != 0 ||
      host::core::PackedRead(in.FieldPtr(FUNCAMOUNT), 10, 3, &a) != 0)
    return 0;
  const bool mixed = m.Sign() < 0 && x.Sign() > 0;
  std::int32_t message = 0;
  if (!m.IsZero()) {
    if (m.Sign() < 0 && x.Sign() < 0 && a.Sign() > 0)
      message = 35677;
    else if (m.Sign() > 0 && a < m)
      message = 35670;
    else if (m.Sign() < 0 && !mixed && m < a)
      message = 35670;
    else if (mixed && a < m)
      message = 35677;
  }
  if (message == 0 && !x.IsZero() && ((x.Sign() > 0 && x < a) || (x.Sign() < 0 && a < x)))
    message = 35671;
  if (message == 0) return 0;
  const Decimal& limit = message == 35671 ? x : m;
  ErrPost(in, message, MessageArg::Text(a.ToString()), MessageArg::Text(limit.ToString()),
          MessageArg::Text(FieldText(in, BANKCODE)));
  return vs::kGeneral;
}

// EFT entries pay out: an EFT entry of an EFT batch with a positive total
// is not saved.
Status EftAmount(Instance& in) {
  if (ChecksOff(in) || framework::SessionBlockOf(in).app_yp == 0 ||
      FieldInt16(in, BTYPE) != kEftBatch)
    return 0;
  Decimal total;
  host::core::PackedRead(in.FieldPtr(TOTAMOUNT), 10, 3, &total);
  if (FieldInt16(in, SWEFT) != 1 || total.Sign() <= 0) return 0;
  ErrPost(in, 35648);
  ErrorMirrorSet(in, kMirror, kRefused, "ValidateEFTAmount", 35648);
  return vs::kGeneral;
}

}  // namespace qm::batch::entry
