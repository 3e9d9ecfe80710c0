// QM0054 reversal of posted transactions (work table QMTRANR) and, built
// with QM_WEB, QM0072 the same for web requests (work table QMTRANRW).
//
// A caller names a transaction of a bank by its key (or a range with
// SWRANGE 1), loads it (PROCESSCMD 1), marks rows (puts of SWREV, or
// commands 2 and 3) and reverses what is marked (command 4,
// reversal_post.cc). The work rows of a bank belong to the instance that
// loaded them: it holds a named lock on them until it loads another bank or
// closes, so that a second user loading the same bank is refused instead of
// deleting the first user's marks.
//
// This file: the definition, Open (the table upgrade and the session),
// record initialisation, the puts and their checks, and the commands.
#include <cstdio>
#include <string>

#include "QMBANK/layout.h"
#include "QMTRANR/reversal.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/perview/perview_validators.h"
#include "framework/resource_locks.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/table_fields.h"
#include "framework/view_library.h"
#include "framework/view_state.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMTRANR {

using namespace framework;
namespace QMBANK = qm::setup::QMBANK;

ReversalState& StateOf(Instance& in) { return ViewStateOf<ReversalState>(in); }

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

std::string DateText(Date date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", date.year(), date.month(), date.day());
  return text;
}

void SetSelected(Instance& in, std::string_view reference, std::string_view receipt,
                 std::string_view payer, std::string_view cheque) {
  SetFieldText(in, SLCTDREF, reference);
  SetFieldText(in, SLCTDRCPT, receipt);
  SetFieldText(in, SLCTDMISC, payer);
  SetFieldText(in, SLCTDCUSTC, cheque);
}

void RefreshComputed(Instance& in) {
  ReversalState& st = StateOf(in);
  const LoadedHeader& h = st.header;
  SetFieldText(in, REASON, st.reason);
  SetFieldDate(in, REVDATE, st.rev_date);
  SetFieldText(in, REVFISCYR, st.rev_year);
  SetFieldText(in, REVFISCPER, st.rev_period);
  SetFieldInt16(in, SWDEPBTCH, h.deposit != 0 ? 1 : 0);
  SetFieldInt16(in, SWSRBTCH, st.single_reference);
  SetFieldInt16(in, HTYPE, st.single_reference == 1 ? 2 : (h.deposit != 0 ? 1 : 0));
  SetFieldInt32(in, NOENTRIES, st.marked);
  SetFieldDecimal(in, TOTREV, st.marked_total);
  SetFieldInt16(in, SWRANGE, st.range);
  SetFieldText(in, REFFROM, st.ref_from);
  SetFieldText(in, REFTO, st.ref_to);
  SetFieldDate(in, DATEFM, st.date_from);
  SetFieldDate(in, DATETO, st.date_to);
  SetFieldInt16(in, SWCBRVONLY, st.cash_book_only);
  if (h.loaded) {
    SetFieldDate(in, DATE, h.date);
    SetFieldText(in, DESC, h.desc);
    SetFieldText(in, FISCPER, h.period);
    SetFieldText(in, FISCYR, h.year);
    SetFieldDecimal(in, TOTAMOUNT, h.bank_amount);
    SetFieldDecimal(in, TOTALTAX, h.tax_amount);
  }
#if QM_WEB
  SetFieldInt16(in, SWFROMWEB, st.web);
#endif
}

Status Own(Instance& in, std::int32_t operation, const char* filter, std::int32_t word4) {
  QmRequest r{};
  r.operation = operation;
  r.ptr[0] = const_cast<char*>(filter);
  r.word4 = word4;
  return RunOwn(in, r);
}

namespace {

#if QM_WEB
constexpr const char* kViewRotoId = kWebRotoId;
constexpr const char* kViewTable = kWebTable;
constexpr std::uint16_t kViewDescriptions = kWebDescriptions;
constexpr std::int32_t kViewLastField = kWebLastField;
constexpr std::uint16_t kViewComputedLength = kWebComputedLength;
constexpr std::size_t kViewComputedCount = std::size(kComputed);
constexpr const char* kSourceName = "qmtranrw";
#else
constexpr const char* kViewRotoId = kRotoId;
constexpr const char* kViewTable = kTable;
constexpr std::uint16_t kViewDescriptions = kDescriptions;
constexpr std::int32_t kViewLastField = kLastField;
constexpr std::uint16_t kViewComputedLength = kComputedLength;
constexpr std::size_t kViewComputedCount = kComputedCount;
constexpr const char* kSourceName = "qmtranr";
#endif

bool Filling(Instance& in) { return FormStateOf<framework::ReversalState>(in).running; }

// ---- Checks of puts ----

Date DateOf(const std::uint8_t* value) {
  Date d;
  host::core::DateRead(value, &d);
  return d;
}

// The bank's current period, read from the bank of the record when no load
// has read it yet; false when the bank cannot be read.
bool BankPeriod(Instance& in, Date* start, Date* end) {
  ReversalState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  if (!st.bank_read || st.bank != code) {
    QmViewHandle bank;
    if (code.empty() || !SlotView(in, kBank, &bank)) return false;
    const ViewRecord b = SubviewRecord(in, kBank);
    if (IsError(b.PutText(QMBANK::BANKCODE, code)) || IsError(SvRead(bank))) return false;
    *start = b.Day(QMBANK::DATEPDSTRT);
    *end = b.Day(QMBANK::DATEPDEND);
    return true;
  }
  *start = st.period_start;
  *end = st.period_end;
  return true;
}

// A reversal date within the bank's current period: else 38206 (warning
// severity) and refused.
int WithinPeriod(Instance& in, Date date) {
  Date start, end;
  if (!BankPeriod(in, &start, &end)) return 1;
  if (date >= start && date <= end) return 1;
  WarningPost(in, kMsgOutsidePeriod, MessageArg::Text(DateText(start)),
              MessageArg::Text(DateText(end)));
  return 0;
}

// A row's reversal date (range mode): not before the row's transaction date
// (38238), within the bank's period.
int ValidRowDate(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Filling(in) || StateOf(in).range != 1) return 1;
  const Date date = DateOf(value), entered = FieldDate(in, EDATE);
  if (date < entered) {
    WarningPost(in, kMsgRowBeforeTransaction, MessageArg::Text(FieldText(in, REFERENCE)),
                MessageArg::Text(DateText(entered)));
    return 0;
  }
  return WithinPeriod(in, date);
}

// The reversal date (not range mode): not before the transaction (38205),
// within the bank's period.
int ValidRevDate(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Filling(in) || StateOf(in).range == 1) return 1;
  const Date date = DateOf(value);
  if (date < FieldDate(in, DATE)) {
    WarningPost(in, kMsgBeforeTransaction);
    return 0;
  }
  return WithinPeriod(in, date);
}

// A period locked for the cash book: the company's rule 1 warns and
// accepts, 2 refuses (38204 with period and year), others accept.
int ValidRevPeriod(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Filling(in)) return 1;
  const host::services::Session* s = SessionOf(in);
  const std::string period = host::core::TextGet(value, 2), year = FieldText(in, REVFISCYR);
  int p = 0, y = 0;
  if (s == nullptr || std::sscanf(period.c_str(), "%d", &p) != 1 ||
      std::sscanf(year.c_str(), "%d", &y) != 1)
    return 1;
  bool locked = false;
  if (host::services::FiscalPeriodLocked(*s, y, p, "QM", &locked) != 0 || !locked) return 1;
  host::services::CompanyProfile profile;
  const int rule = s->data().Profile(&profile) == 0 ? profile.locked_period_action : 0;
  if (rule == 1) {
    WarningPost(in, kMsgPeriodLocked, MessageArg::Text(period), MessageArg::Text(year));
    return 1;
  }
  if (rule == 2) {
    ErrPost(in, kMsgPeriodLocked, MessageArg::Text(period), MessageArg::Text(year));
    return 0;
  }
  return 1;
}

// A row reversed (2) or partly reversed before (3) is out of marking: its
// state is the view's to set, never a caller's.
int ValidRowState(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Filling(in)) return 1;
  const auto stored = FieldInt16(in, SWREV);
  const auto next = host::core::LoadAt<std::int16_t>(value);
  if (stored == kRowReversed || stored == kRowPartlyReversed) return next == stored;
  return next == kRowOpen || next == kRowMarked;
}

constexpr auto MakeFields() {
  auto f = RecordFields<kViewLastField>(
      kStored, std::span<const FieldRecord>(kComputed, kViewComputedCount), kViewDescriptions);
  f[REVDTE].validate = ValidRowDate;
  f[SWREV].validate = ValidRowState;
  f[REVDATE].validate = ValidRevDate;
  f[REASON].validate = ValidReason;
  f[REVFISCPER].validate = ValidRevPeriod;
  return f;
}
constexpr auto kFields = MakeFields();
constexpr auto kExposed = AllFields<kViewLastField>();
constexpr KeyEntry kKeys[] = {{static_cast<std::uint16_t>(kViewDescriptions + 70), 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0009"), Sub("QM0010"), Sub("QM0011"), Sub("QM0012"), Sub("QM0014"), Sub("QM0404"),
    Sub("QM0403"), Sub("QM0018"), Sub("QM0019"), Sub("QM0095"), Sub("BK0840"), Sub("BK0855"),
    Sub("QM0003"), Sub("AP0015"), Sub("AR0024"), Sub("AP0030"), Sub("AR0041"), Sub("AR0140"),
    Sub("QM0005"), Sub("QM0015"), Sub("QM0022"), Sub("QM0042"), Sub("QM0036"), Sub("QM0035"),
    Sub("GL0030"), Sub("QM0513"), Sub("QM0514"), Sub("QM0060"), Sub("QM0010"), Sub("QM0009"),
};
static_assert(std::size(kSubviews) == kSlotCount);

constexpr ViewDefinition kDefinition{{kViewTable, kLength, kStored},
                                     {nullptr, kViewComputedLength,
                                      std::span<const FieldRecord>(kComputed, kViewComputedCount)},
                                     kFields,
                                     kExposed,
                                     kKeys,
                                     kSubviews,
                                     {},
                                     {}};
constexpr LibraryConstants kConstants{
    kViewRotoId, kSourceName, "67A", host::core::Date{20240101}, kViewDescriptions,
    kViewDescriptions, 31, 15, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Open ----

// A work table made before the rows carried their own reversal date, reason
// and fiscal period gains the four fields behind EDATE (existing rows get
// them blank). The web view's table was made with them.
Status UpgradeTable(Instance& in) {
  if (QM_WEB || !TableExists(in, kViewTable)) return 0;
  using host::core::FieldType;
  static const NewField kAdded[] = {{"REVDTE", FieldType::kDate, 5, 0, {}},
                                    {"RVREASON", FieldType::kText, 60, 0, {}},
                                    {"FISCALYR", FieldType::kText, 4, 0, {}},
                                    {"FISCALPR", FieldType::kText, 2, 0, {}}};
  const int added = TableAddFields(in, kViewTable, kAdded, "Quillmark Reversals", "EDATE", 1,
                                   nullptr);
  return added == kFieldsNotAdded ? vs::kGeneral : 0;
}

Status OpenHook(Instance& in) {
  const Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  ReversalState& st = StateOf(in);
  st = ReversalState{};
  const SessionBlock& b = SessionBlockOf(in);
  st.session_date = b.session_date;
  st.user = host::core::Trimmed(std::string_view(b.user_id.data(), b.user_id.size()));
  st.rev_date = st.session_date;
  FiscalOf(in, st.rev_date, &st.rev_year, &st.rev_period);
  return 0;
}

Status CloseHook(Instance& in) {
  ReleaseBankRows(in);
  return CloseWithSlots(in);
}

// ---- Records ----

Status RecordDefaults(Instance& in) {
  SetFieldInt16(in, SWREV, kRowOpen);
  SetFieldText(in, RVSEUSERID, StateOf(in).user);
  RefreshComputed(in);
  return 0;
}

// After a put of SWREV: the marked count and total follow the row's change,
// and a single marked row is described by the selected-row fields.
void CountRow(Instance& in, std::int16_t before, std::int16_t after) {
  ReversalState& st = StateOf(in);
  if (before == after || (after != kRowMarked && after != kRowOpen)) return;
  Decimal row;
  FieldDecimal(in, BANKAMOUNT).Add(FieldDecimal(in, TOTTAX), &row);
  if (after == kRowMarked) {
    ++st.marked;
    st.marked_total.Add(row, &st.marked_total);
  } else {
    --st.marked;
    st.marked_total.Sub(row, &st.marked_total);
  }
  SetFieldInt32(in, NOENTRIES, st.marked);
  SetFieldDecimal(in, TOTREV, st.marked_total);
  if (st.marked == 1 && after == kRowMarked)
    SetSelected(in, FieldText(in, REFERENCE), FieldText(in, RCPTNO), FieldText(in, MISCNAME),
                FieldText(in, CUSTCHQNO));
}

void RowFiscal(Instance& in) {
  std::string year, period;
  if (!FiscalOf(in, FieldDate(in, REVDTE), &year, &period)) return;
  SetFieldText(in, FISCALYR, year);
  SetFieldText(in, FISCALPR, period);
}

Status PutHook(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  const std::int16_t state_before = FieldInt16(in, SWREV);
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || Filling(in)) return s;
  ReversalState& st = StateOf(in);
  switch (field) {
    case REVDTE:
      RowFiscal(in);
      break;
    case SWREV:
      CountRow(in, state_before, FieldInt16(in, SWREV));
      break;
    case REVDATE:
      st.rev_date = FieldDate(in, REVDATE);
      if (st.range == 1) {
        RowFiscal(in);
      } else if (FiscalOf(in, st.rev_date, &st.rev_year, &st.rev_period)) {
        SetFieldText(in, REVFISCYR, st.rev_year);
        SetFieldText(in, REVFISCPER, st.rev_period);
      }
      break;
    case REASON:
      st.reason = FieldText(in, REASON);
      break;
    case REVFISCYR:
      st.rev_year = FieldText(in, REVFISCYR);
      break;
    case REVFISCPER:
      st.rev_period = FieldText(in, REVFISCPER);
      break;
    case DATEFM:
      st.date_from = FieldDate(in, DATEFM);
      break;
    case DATETO:
      st.date_to = FieldDate(in, DATETO);
      break;
    case REFFROM:
      st.ref_from = FieldText(in, REFFROM);
      break;
    case REFTO:
      st.ref_to = FieldText(in, REFTO);
      break;
    case SWSRBTCH:
      st.single_reference = FieldInt16(in, SWSRBTCH);
      break;
    case SWCBRVONLY:
      st.cash_book_only = FieldInt16(in, SWCBRVONLY);
      break;
#if QM_WEB
    case SWFROMWEB:
      st.web = FieldInt16(in, SWFROMWEB) == 1 ? 1 : 0;
      break;
#endif
    case TOTREV:
      if (FieldDecimal(in, TOTREV).IsZero() && (st.range == 1 || st.header.deposit != 0)) {
        st.marked = 0;
        st.marked_total = Decimal();
        SetFieldInt32(in, NOENTRIES, 0);
      }
      break;
    case SWRANGE:
      st.range = FieldInt16(in, SWRANGE);
      // Leaving range mode shows the named transaction again; a web caller
      // puts every parameter first and loads itself.
      if (st.range != 1 && !st.web) return Merge(s, Load(in));
      break;
    default:
      break;
  }
  return s;
}

// ---- Commands ----

Status WithMeter(Instance& in, Status (*command)(Instance&)) {
  if (MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgMeterRefused);
    return 0;
  }
  const Status s = command(in);
  MeterClose(in);
  return s;
}

Status ProcessHook(Instance& in) {
  ReversalState& st = StateOf(in);
#if QM_WEB
  // Web mode comes from SWFROMWEB alone.
  st.web = FieldInt16(in, SWFROMWEB) == 1 ? 1 : 0;
  if (st.web && st.header.loaded) SetFieldInt32(in, UNIQUIFIER, st.header.uniquifier);
#endif
  switch (FieldInt16(in, PROCESSCMD)) {
    case 1:
      return st.web ? WithMeter(in, Load) : Load(in);
    case 2:
      return Mark(in, true);
    case 3: {
      const Status s = Mark(in, false);
      SetSelected(in, "", "", "", "");
      return s;
    }
    case 4: {
#if QM_WEB
      if (st.web) {
        const Status prepared = PrepareForWeb(in);
        if (IsError(prepared)) {
          SetFieldInt32(in, ERRFORWEB, prepared);
          return prepared;
        }
      }
#endif
      const Status s = WithMeter(in, Post);
#if QM_WEB
      if (IsError(s)) SetFieldInt32(in, ERRFORWEB, s);
#endif
      return s;
    }
#if QM_WEB
    case 5:
      // The web front end lets the bank's rows go; the answer is 0 even
      // when the delete fails.
      DeleteBankRows(in, FieldText(in, BANKCODE));
      st.marked = 0;
      st.marked_total = Decimal();
      SetFieldInt32(in, NOENTRIES, 0);
      return 0;
#endif
    default:
      return 0;
  }
}

Hooks MakeHooks() {
  Hooks h;
  h.table_prepare = UpgradeTable;
  h.open = OpenHook;
  h.close = CloseHook;
  h.put = PutHook;
  h.record_init = RecordDefaults;
  h.process = ProcessHook;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMTRANR

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QMTRANR::kLibrary)
