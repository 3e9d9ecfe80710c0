// QM0059 bank adjustments (table QMADJ): the view's Open, the defaults of a
// new row, the put rules, the field checks, Update with the bank's running
// variance, the command dispatch and the library.
#include <string>

#include "bank_adjustments.h"
#include "views/shared/account_check.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/view_library.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/fiscal_calendar.h"
#include "views/shared/source_code_check.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "views/shared/tax_class_check.h"
#include "views/batch/shared/statement_line_rules.h"

namespace qm::batch::adjustments {

using namespace framework;
using framework::SlotView;
using host::core::Decimal;

AdjustmentsState& StateOf(Instance& in) { return ViewStateOf<AdjustmentsState>(in); }

TracksTax& TracksTaxOf(Instance& in) { return SessionOf(in)->ModuleState<TracksTax>("QMADJ"); }

namespace {

constexpr std::int32_t kMsgBlank = 37430, kMsgBankMissing = 38320;
constexpr std::int32_t kMsgSwitch = 37304, kMsgGroupBlank = 37373, kMsgSalesGroup = 37381,
                       kMsgPurchasesGroup = 37382, kMsgNoGroupView = 37383,
                       kMsgNoAuthority = 37384, kMsgMeter = 37343, kMsgGenerated = 38413;
constexpr std::int16_t kSales = 1;
constexpr std::int16_t kHeaderAxis = 1, kItemAxis = 2;

// Modes in which the checks and put rules of the view do nothing.
bool NoRules(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks);
}
bool NoChecks(const Instance& in) { return NoRules(in) || in.InMode(kModeSystemWriter); }

MessageArg Description(std::int32_t field) {
  return MessageArg::String(kConstants.description_string + field);
}

std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}
std::int16_t ValueInt16(const std::uint8_t* value) {
  std::int16_t v = 0;
  std::memcpy(&v, value, sizeof v);
  return v;
}

}  // namespace

Status ReadBank(Instance& in, const std::string& code, QmViewHandle* v) {
  if (!framework::SlotView(in, kBanks, v)) {
    ErrPost(in, 38235, MessageArg::Text("QM0003"));
    return vs::kGeneral;
  }
  Status s = framework::ViewRecord(*v).PutText(bank::BANKCODE, code);
  // A bank the user may not use reads as 9001: refused as a missing one.
  if (!IsError(s)) s = SvRead(*v);
  if (s != 0) {
    ErrPost(in, kMsgBankMissing, MessageArg::Text(code));
    return vs::kGeneral;
  }
  return 0;
}

std::string DateValue(const host::core::Date& d, bool known) {
  return known ? std::to_string(d.ymd) : std::string("0");
}

std::string PeriodFilter(Instance& in, const std::string& extra) {
  const AdjustmentsState& st = StateOf(in);
  std::string f = "BANKCODE = " + host::db::FilterQuote(FieldText(in, BANKCODE)) +
                  " AND DATE >= " + DateValue(st.period_start, st.period_known) +
                  " AND DATE <= " + DateValue(st.period_end, st.period_known);
  if (!extra.empty()) f += " AND " + extra;
  return f;
}

Status MeterOrRefuse(Instance& in, std::int32_t caption) {
  if (MeterOpen(in, caption) != 0) return 0;
  ErrPost(in, kMsgMeter);
  return vs::kGeneral;
}

// ---- Field checks ----

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

// A bank the user may use gives the row its currency, rate type, the
// bank-tracks-tax switch and, for a row without a tax group, the bank's
// group, class type and header tax classes.
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (code.empty()) {
    ErrPost(in, kMsgBlank, Description(field));
    return 0;
  }
  if (NoChecks(in)) return 1;
  QmViewHandle v;
  if (IsError(ReadBank(in, code, &v))) return 0;
  TracksTaxOf(in).on = framework::ViewRecord(v).I16(bank::SWTAXTRACK) != 0;
  SetFieldText(in, BT2GLCURSR, framework::ViewRecord(v).Text(bank::CODECURN));
  SetFieldText(in, BT2GLRTTYP, framework::ViewRecord(v).Text(bank::RATETYPE));
  if (FieldText(in, TAXGROUP).empty()) {
    SetFieldText(in, TAXGROUP, framework::ViewRecord(v).Text(bank::TAXGROUP));
    const std::int16_t type = framework::ViewRecord(v).I16(bank::CLASSTYPE);
    SetFieldInt16(in, CLASSTYPE, type);
    // A sales bank gives its sales classes, any other its purchase classes.
    const std::int32_t first = type == kSales ? bank::SATXCLASS1 : bank::PUTXCLASS1;
    for (int i = 0; i < 5; ++i)
      SetFieldInt16(in, HTAXCLASS1 + i, framework::ViewRecord(v).I16(first + i));
  }
  return 1;
}

int ValidSourceCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (NoChecks(in) || code.empty()) return 1;
  return setup::SourceCodeCheck(in, kSourceCodes, code);
}

int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string account = ValueText(in, field, value);
  if (NoRules(in) || FieldInt16(in, IENTRYTYPE) != 0 || !FieldText(in, DISTCODE).empty() ||
      account.empty())
    return 1;
  const std::string currency = FieldText(in, BT2GLCURSR);
  const SessionBlock& sb = framework::SessionBlockOf(in);
  setup::AccountCheckRequest request;
  request.account = account;
  request.currency = currency;
  request.needs_multicurrency =
      currency != std::string_view(sb.home_currency.data(), sb.home_currency.size());
  setup::AccountFound found;
  return setup::ValidGLAccount(in, {kGlAccounts, kGlCurrencies, kGlLedgers, kOwnAccounts},
                               request, &found);
}

// TAXCLASS3 to 5 (items, axis 2) and HTAXCLASS2, 4, 5 (the entry, axis 1)
// against the authority beside them, while the bank tracks tax.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoRules(in) || !TracksTaxOf(in).on || FieldInt16(in, IENTRYTYPE) != 0) return 1;
  const bool header = field >= HTAXCLASS1;
  const int index = header ? field - HTAXCLASS1 : field - TAXCLASS1;
  const std::string authority = FieldText(in, TAXAUTH1 + index);
  if (authority.empty()) return 1;
  return setup::CheckTaxClass(in, kTaxClasses, authority, FieldInt16(in, CLASSTYPE),
                              ValueInt16(value), header ? kHeaderAxis : kItemAxis);
}

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::int16_t v = ValueInt16(value);
  if (NoRules(in) || v <= 1) return 1;
  ErrPost(in, kMsgSwitch, Description(field), MessageArg::Number(v));
  return 0;
}

namespace {

// The tax group check: the group must exist for the row's class type; its
// authorities are copied in order up to the first blank one.
Status TaxGroupCheck(Instance& in, const std::string& group) {
  if (group.empty()) {
    ErrPost(in, kMsgGroupBlank);
    return vs::kGeneral;
  }
  QmViewHandle v;
  if (!framework::SlotView(in, kTaxGroups, &v)) {
    ErrPost(in, kMsgNoGroupView);
    return vs::kGeneral;
  }
  const std::int16_t type = FieldInt16(in, CLASSTYPE);
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(group_row::GROUPID, group);
  if (!IsError(s)) s = framework::ViewRecord(v).PutI16(group_row::TTYPE, type);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, type == kSales ? kMsgSalesGroup : kMsgPurchasesGroup, MessageArg::Text(group));
    return vs::kGeneral;
  }
  if (framework::ViewRecord(v).Text(group_row::AUTHORITY1).empty()) {
    ErrPost(in, kMsgNoAuthority, MessageArg::Text(group));
    return vs::kGeneral;
  }
  for (int i = 0; i < 5; ++i) {
    const std::string authority = framework::ViewRecord(v).Text(group_row::AUTHORITY1 + i);
    if (authority.empty()) break;
    SetFieldText(in, TAXAUTH1 + i, authority);
  }
  return 0;
}

}  // namespace

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string group = ValueText(in, field, value);
  if (NoRules(in) || !TracksTaxOf(in).on || group.empty()) return 1;
  return IsError(TaxGroupCheck(in, group)) ? 0 : 1;
}

// A row in a generated batch stays there: SWFORBATCH 2 is never put back to
// 0 or 1 (only the clear command takes the row away with its batch; posting
// moves it on to 3).
int ValidBatchState(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::int16_t to = ValueInt16(value);
  if (NoChecks(in) || FieldInt16(in, field) != kGenerated || (to != kNotPicked && to != kPicked))
    return 1;
  ErrPost(in, kMsgGenerated, MessageArg::Text(FieldText(in, REFERENCE)),
          MessageArg::Text(FieldText(in, BATCHID)));
  return 0;
}

namespace {

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  AdjustmentsState& st = StateOf(in);
  st = AdjustmentsState{};
  st.gl_active = framework::SessionBlockOf(in).app_gl != 0;
  return s;
}

// The fiscal year and period of DATE: 1000 after 38330 when the calendar
// has none.
Status FiscalPeriod(Instance& in) {
  host::services::Session* s = SessionOf(in);
  host::core::Date date;
  if (s == nullptr || host::core::DateRead(in.FieldPtr(DATE), &date) != 0) return 0;
  return statement_line::SetFiscalPeriod(in, date);
}

Status RecordDefaults(Instance& in) {
  framework::SetFieldSessionDate(in, DATE);
  framework::SetFieldSessionDate(in, BT2GLDATE);
  const Status s = FiscalPeriod(in);
  if (IsError(s)) return s;
  SetFieldInt32(in, COUNTER, 10);
  SetFieldInt16(in, IMPSTATUS, 5);
  SetFieldInt16(in, PREVSTATUS, 1);
  SetFieldText(in, NEXTNUMBER, "00000001");
  SetFieldInt16(in, BANKNO, 1);
  for (int i = 0; i < 5; ++i) {
    SetFieldInt16(in, TAXCLASS1 + i, 1);
    SetFieldInt16(in, HTAXCLASS1 + i, 1);
  }
  SetFieldText(in, BATCHID, "000000");
  SetFieldText(in, ENTRYNO, "00000");
  statement_line::SetRateDefaults(in);
  return 0;
}

// The source code's defaults: description, tax classes of the row's class
// type, account and comments.
Status SourceCodeDefaults(Instance& in) {
  const std::string code = FieldText(in, SRCECODE);
  if (code.empty()) return 0;
  QmViewHandle v;
  Status s = framework::SlotView(in, kSourceCodes, &v) ? 0 : vs::kGeneral;
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(source_row::SRCECODE, code);
  if (!IsError(s)) s = SvRead(v) == 0 ? 0 : vs::kGeneral;
  if (IsError(s)) return vs::kGeneral;
  const std::string description = framework::ViewRecord(v).Text(source_row::DFLTDESC);
  if (!description.empty() && FieldText(in, ENTRYDESC).empty())
    SetFieldText(in, ENTRYDESC, description);
  const bool sales = FieldInt16(in, CLASSTYPE) == kSales;
  for (int i = 0; i < 5; ++i) {
    SetFieldInt16(in, TAXCLASS1 + i,
                  framework::ViewRecord(v).I16(
                      (sales ? source_row::SATXCLASS1 : source_row::PUTXCLASS1) + i));
    SetFieldInt16(in, SWTAXINCL1 + i,
                  framework::ViewRecord(v).I16(
                      (sales ? source_row::SATXINCL1 : source_row::PUTXINCL1) + i));
  }
  const std::string account = framework::ViewRecord(v).Text(source_row::ACCTDFLT);
  if (FieldText(in, DISTCODE).empty() && FieldInt16(in, IENTRYTYPE) == 0 && !account.empty())
    SetFieldText(in, ACCTID, account);
  const std::string comments = framework::ViewRecord(v).Text(source_row::DFCOMMENTS);
  if (!comments.empty()) SetFieldText(in, COMMENTS, comments);
  return 0;
}

// The period dates and tax group of the bank put, for the browse filters.
Status BankChanged(Instance& in) {
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty()) return 0;
  AdjustmentsState& st = StateOf(in);
  QmViewHandle v;
  if (!framework::SlotView(in, kBanks, &v)) return vs::kSubviewLoad;
  Status s = framework::ViewRecord(v).PutText(bank::BANKCODE, code);
  if (!IsError(s)) s = SvRead(v);
  if (s != 0) return s;
  st.bank_tax_group = framework::ViewRecord(v).Text(bank::TAXGROUP);
  std::uint8_t date[5] = {};
  st.period_known = SvGet(v, bank::DATEPDSTRT, date, 5) == 0 &&
                    host::core::DateRead(date, &st.period_start) == 0 &&
                    SvGet(v, bank::DATEPDEND, date, 5) == 0 &&
                    host::core::DateRead(date, &st.period_end) == 0;
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  AdjustmentsState& st = StateOf(in);
  if (field == DFAULTDESC && FieldText(in, DFAULTDESC).starts_with("FROMWEB")) st.web = true;
  if (NoRules(in)) return 0;
  switch (field) {
    case BANKCODE:
      return BankChanged(in);
    case DATE:
      if (in.InMode(kModeSystemWriter)) return 0;
      return FiscalPeriod(in);
    case SRCECODE:
      return FieldInt16(in, PROCESSCMD) == 2 ? 0 : SourceCodeDefaults(in);
    case IENTRYTYPE:
      statement_line::EntryTypeChanged(in);
      return 0;
    case DISTCODE:
      if (FieldText(in, DISTCODE).empty()) SetFieldText(in, ACCTID, "");
      return 0;
    case TAXGROUP: {
      const std::string group = FieldText(in, TAXGROUP);
      if (!TracksTaxOf(in).on || group.empty()) return 0;
      return TaxGroupCheck(in, group);
    }
    case PERIOD:
      statement_line::PeriodChanged(in);
      return 0;
    default:
      return 0;
  }
}

// The row as it is stored, read through a second instance of the view:
// whether it counts in the variance (IMPSTATUS 1) and its difference.
bool StoredDifference(Instance& in, Decimal* difference) {
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return false;
  Status s = SvPut(rows, BANKCODE, in.FieldPtr(BANKCODE), kCodeSize, 0);
  if (!IsError(s)) s = SvPut(rows, REFERENCE, in.FieldPtr(REFERENCE), kReferenceSize, 0);
  if (!IsError(s)) s = SvPut(rows, COUNTER, in.FieldPtr(COUNTER), 4, 0);
  if (IsError(s) || SvRead(rows) != 0 || framework::ViewRecord(rows).I16(IMPSTATUS) != 1)
    return false;
  framework::ViewRecord(rows).Dec(AMOUNT).Sub(framework::ViewRecord(rows).Dec(QMAMOUNT),
                                               difference);
  return true;
}

// The bank's working balance follows the row: the stored row's difference
// (statement amount less cash book amount) out when it counted, the new
// one in when it counts.
Status UpdateVarianceInBank(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kBanks, &v)) {
    framework::SessionTrace(in, "UpdateVarianceInBank: vwQMBANK is NULL");
    return 0;
  }
  Decimal old_difference(0, 3);  // stays 0 when the stored row did not count
  StoredDifference(in, &old_difference);
  const Decimal change = statement_line::VarianceChange(in, old_difference);
  if (change.IsZero()) return 0;
  Status s = framework::ViewRecord(v).PutText(bank::BANKCODE, FieldText(in, BANKCODE));
  if (!IsError(s)) s = SvRead(v);
  if (s != 0) {
    framework::SessionTrace(in, "UpdateVarianceInBank: Cannot locate bank.");
    return IsError(s) ? s : vs::kGeneral;
  }
  return statement_line::AddToWorkingBalance(in, v, change);
}

// The variance and the row are written in one transaction: a row that
// cannot be written leaves the bank's balance as it was, and a bank that
// cannot be written leaves the row.
Status Update(Instance& in) {
  return statement_line::InOneTransaction(in, UpdateVarianceInBank, VwUpdate);
}

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case 1: return LoadRows(in);
    case 2: return ClearBank(in);
    case 3: return SelectAll(in, true);
    case 4: return SelectAll(in, false);
    case 5: return GenerateBatch(in);
    case 6: return OptionalDefaults(in);
    case 7: return ReverseAmounts(in);
    default: return 0;
  }
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.field_changed = FieldChanged;
  h.update = Update;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::adjustments

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::adjustments::kLibrary)
