// QM0010 entry header (table QMBTHD): one row per entry of a batch. This
// file holds the view's Open, record initialisation (the entry's number
// from its batch and the reference that follows the last one), what a read
// remembers, Process and the library.
#include <algorithm>
#include <cstring>
#include <string>

#include "QMBTDT/layout.h"
#include "QMOPTIO/layout.h"
#include "views/batch/shared/batch_writes.h"
#include "entry_header.h"
#include "framework/session_lines.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/services/fiscal_calendar.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/gl_layout.h"

namespace qm::batch::entry {

using namespace framework;
using framework::SlotView;

EntryState& StateOf(Instance& in) { return ViewStateOf<EntryState>(in); }

QmViewHandle BatchOf(const Instance& in) { return framework::ComposedPair(in, kBatch); }
framework::ViewRecord BatchRecord(Instance& in) { return framework::ComposedRecord(in, kBatch); }

namespace {

constexpr std::int32_t kSwWarnDate = setup::QMOPTIO::SWWARNDATE;
constexpr std::int32_t kGlQuantities = 19, kGlQuantityDecimals = 20;
constexpr int kRateSize = 8, kRateDecimals = 7;
constexpr std::int32_t kRateFields[] = {BK2GLRATE, BT2GLRATE, MS2GLRATE, RATERC};
constexpr std::int32_t kRateDates[] = {BK2GLDATE, BT2GLDATE, MS2GLDATE, RATEDATERC};
constexpr std::int32_t kRateTypes[] = {BK2GLRTTYP, BT2GLRTTYP, MS2GLRTTYP, RATETYPERC};
constexpr std::int32_t kRateOperations[] = {BK2GLOP, BT2GLOP, MS2GLOP, RATEOPRC,
                                            BK2GLDTMTH, BT2GLDTMTH, MS2GLDTMTH};

std::int32_t RowInt32(QmViewHandle view, std::int32_t field) {
  std::int32_t value = 0;
  SvGet(view, field, &value, sizeof value);
  return value;
}

Status Open(Instance& in) {
  Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  EntryState& st = StateOf(in);
  st = EntryState{};
  QmViewHandle v;
  if (framework::SlotView(in, kOptions, &v) && !IsError(SvInit(v)) && !IsError(SvRead(v))) {
    st.dup_check = framework::ViewRecord(v).I16(options::SWCHKDUP);
    st.date_warning = framework::ViewRecord(v).I16(kSwWarnDate);
  }
  standalone::SubviewClose(in, kOptions);
  if (framework::SessionBlockOf(in).app_gl != 0) {
    if (framework::SlotView(in, kGlOptions, &v) &&
        !IsError(framework::ViewRecord(v).PutText(host::modules::GL0005::PGMID, "GL01")) &&
        !IsError(SvRead(v))) {
      st.gl_quantities = framework::ViewRecord(v).I16(kGlQuantities);
      st.gl_quantity_decimals = framework::ViewRecord(v).I16(kGlQuantityDecimals);
    } else {
      framework::SessionTrace(in, "GetGLQty - QMBthd - unsuccessful");
    }
    standalone::SubviewClose(in, kGlOptions);
  }
  return s;
}

// The reference of a new entry: a reference with characters other than
// digits, blanks and "." is taken again unchanged; a number follows the
// last one, except for the batch's first entry and after twelve nines.
std::string NextReference(const std::string& last, std::int32_t next_entry) {
  const bool numeric = std::all_of(last.begin(), last.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '.';
  });
  if (!numeric) return last;
  if (next_entry == 1 || last.empty() || last == std::string(kReferenceSize, '9')) return {};
  // Whole digits keep their width (leading zeros); a number with a point
  // or blanks in it is read as a decimal number.
  if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::string next = last;
    int i = static_cast<int>(next.size()) - 1;
    for (; i >= 0 && next[i] == '9'; --i) next[i] = '0';
    if (i >= 0)
      ++next[i];
    else
      next.insert(next.begin(), '1');
    return next;
  }
  std::string compact;
  for (char c : last)
    if (c != ' ') compact += c;
  host::core::Decimal number, next;
  if (host::core::Decimal::Parse(compact, &number) != 0 ||
      number.Add(host::core::Decimal::FromInt(1), &next) != 0)
    return {};
  const std::string text = next.ToString();
  return text.size() <= static_cast<std::size_t>(kReferenceSize) ? text : std::string{};
}

void SetDecimal(Instance& in, std::int32_t field, host::core::Int128 unscaled) {
  const FieldRecord& f = FieldOf(in.def(), field);
  host::core::PackedWriteUnscaled(unscaled, f.size, in.FieldPtr(field));
}

Status RecordDefaults(Instance& in) {
  EntryState& st = StateOf(in);
  const SessionBlock& sb = framework::SessionBlockOf(in);
  SetFieldText(in, BATCHID, "000000");
  SetFieldText(in, ENTRYNO, "00000");
  host::core::Date date = st.last_date;
  if (date.IsEmpty() || !host::core::DateValid(date)) date = sb.session_date;
  for (const std::int32_t f : kRateDates) host::core::DateWrite(date, in.FieldPtr(f));
  host::core::DateWrite(date, in.FieldPtr(DATE));
  if (host::services::Session* session = SessionOf(in)) {
    host::services::FiscalPeriodRef period;
    const Status p = host::services::PeriodOfDate(*session, date, &period);
    if (p != 0) return p;
    SetFieldText(in, PERIOD, Digits(period.period, 2));
    SetFieldText(in, FISCYR, Digits(period.year, 4));
  }
  const std::string rate_type(sb.rate_type.data(), sb.rate_type.size());
  for (const std::int32_t f : kRateTypes) SetFieldText(in, f, rate_type);
  SetFieldText(in, CHARGECODE, "01");
  SetFieldText(in, ENTEREDBY, SessionUser(in));
  st.batch_source = 0;
  for (const std::int32_t f : kRateOperations) SetFieldInt16(in, f, 1);
  SetFieldInt16(in, BTCHNODEC, 2);
  SetFieldInt16(in, MISCNODEC, 2);
  for (int i = 0; i < 5; ++i) SetFieldInt16(in, TAXCLASS1 + i, 1);
  for (int i = 0; i < 5; ++i) SetFieldInt16(in, 93 + i, 0);  // SWTAXINCL1 to 5: No
  ResetTaxDetails(in);
  for (const std::int32_t f : kRateFields) SetDecimal(in, f, 10'000'000);  // 1.0000000
  SetFieldInt16(in, SWGLQTY, st.gl_quantities);
  SetFieldInt16(in, GLQTYDEC, st.gl_quantity_decimals);
  SetFieldInt16(in, PROCESSCMD, kInitProcessCmd);
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) {
    SetFieldText(in, BATCHID, "000001");
    SetFieldText(in, ENTRYNO, "00001");
    return 0;
  }
  SetFieldText(in, BATCHID, BatchRecord(in).Text(batch_row::BATCHID));
  const std::int32_t next_entry = RowInt32(batch, batch_row::NEXTENTRY);
  SetFieldText(in, ENTRYNO, Digits(next_entry, kEntryNoSize));
  SetFieldText(in, BANKCODE, BatchRecord(in).Text(batch_row::BANKCODE));
  st.batch_source = BatchRecord(in).I16(batch_row::ENTRYTYPE);
  const std::int16_t type = BatchRecord(in).I16(batch_row::BATCHTYPE);
  SetFieldInt16(in, BTYPE, type);
  SetFieldInt32(in, QMBCTLRVH, batch.library);
  SetFieldInt32(in, QMBCTLVW, static_cast<std::int32_t>(batch.instance));
  SetFieldText(in, REFERENCE, NextReference(st.last_reference, next_entry));
  if (type == kEftBatch) SetFieldInt16(in, SWEFT, 1);
  st.rate_typed[0] = st.rate_typed[1] = st.rate_typed[2] = false;
  if (!ChecksOff(in)) {
    const Status b = BankDefaults(in);
    if (IsError(b)) return b;
  }
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance != 0) {
    SvInit(details);
    framework::ViewRecord(details).PutText(QMBTDT::DETAILNO, "0000000000");
    SetFieldInt32(in, QMBTDTRVH, details.library);
    SetFieldInt32(in, QMBTDTVW, static_cast<std::int32_t>(details.instance));
  }
  if (framework::ComposedPair(in, kPayee).instance != 0)
    SvInit(framework::ComposedPair(in, kPayee));
  return 0;
}

// The composed partners' handles, as a new entry has them: the lines of an
// entry that was read recalculate their tax through them. Then the batch's
// own values shown with the entry, unless it is a reversal.
Status CalcFields(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0) {
    SetFieldInt32(in, QMBCTLRVH, batch.library);
    SetFieldInt32(in, QMBCTLVW, static_cast<std::int32_t>(batch.instance));
  }
  if (const QmViewHandle details = framework::ComposedPair(in, kDetails); details.instance != 0) {
    SetFieldInt32(in, QMBTDTRVH, details.library);
    SetFieldInt32(in, QMBTDTVW, static_cast<std::int32_t>(details.instance));
  }
  if (batch.instance == 0 || StateOf(in).batch_source == kReversals) return 0;
  SetFieldInt16(in, BTYPE, BatchRecord(in).I16(batch_row::BATCHTYPE));
  const std::string bank_code = BatchRecord(in).Text(batch_row::BANKCODE);
  if (!bank_code.empty()) SetFieldText(in, BANKCODE, bank_code);
  return 0;
}

// The rate fields whose put moves the rate blocks.
bool RateField(std::int32_t field) {
  switch (field) {
    case BK2GLRTTYP: case BK2GLDATE: case BK2GLRATE: case BT2GLRTTYP: case BT2GLCURSR:
    case BT2GLDATE: case BT2GLRATE: case MS2GLRTTYP: case MS2GLDATE: case MS2GLRATE:
      return true;
    default:
      return false;
  }
}

Status Rules(Instance& in, std::int32_t field);

// A date taken is the next entry's default; a refused one is not.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  const Status s = Rules(in, field);
  if (field == DATE && !IsError(s)) host::core::DateRead(in.FieldPtr(DATE), &StateOf(in).last_date);
  return s;
}

Status Rules(Instance& in, std::int32_t field) {
  if (in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter)) return 0;
  if (field == BATCHID) {
    // Another batch: the entry starts again (record clear), in the batch put.
    const std::string batch = FieldText(in, BATCHID);
    const Status s = RecordInit(in, 8);
    SetFieldText(in, BATCHID, batch);
    return s;
  }
  if (RateField(field)) return RateFieldChanged(in, field);
  return EntryFieldChanged(in, field);
}

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case 0:
      return AddDefaultOptionalFields(in);
    case kNumberTakenCommand:
      return NumberTakenCheck(in);
    default:
      return 0;
  }
}

// After a read the entry's total and reference are remembered: the batch
// totals move by the difference at the next save, and the next entry's
// reference follows this one.
Status Loaded(Instance& in, Status s) {
  s = ReadStatus(s);
  if (IsError(s)) return s;
  RevealCards(in);
  EntryState& st = StateOf(in);
  host::core::PackedRead(in.FieldPtr(TOTAMOUNT), 10, 3, &st.saved_total);
  st.last_reference = FieldText(in, REFERENCE);
  if (const QmViewHandle batch = BatchOf(in); batch.instance != 0)
    st.batch_source = BatchRecord(in).I16(batch_row::ENTRYTYPE);
  return s;
}
Status ReadOp(Call& c) { return Loaded(c.in(), OpRead(c)); }
Status ReadLockOp(Call& c) { return Loaded(c.in(), OpReadLock(c)); }
Status FetchOp(Call& c) {
  const Status s = OpFetch(c);
  return IsError(s) ? s : Loaded(c.in(), s);
}

constexpr Operation kOperations[] = {
    {QM_OP_READ, true, Snap::kAttributes, ReadOp},
    {QM_OP_READ_LOCK, true, Snap::kAttributes, ReadLockOp},
    {QM_OP_FETCH, true, Snap::kAttributes, FetchOp},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.rollup = Rollup;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::entry

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::batch::entry::kLibrary, qm::batch::entry::kForm)
