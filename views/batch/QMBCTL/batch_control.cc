// QM0009 batch control (table QMBCTL): one row per batch of cash book
// entries. This file holds the view's Open, its put rules, Update, the
// Process commands, its replacement Init, Read and Fetch and the library.
#include <string>

#include "QMBANK/layout.h"
#include "batch_control.h"
#include "views/batch/shared/batch_writes.h"
#include "framework/session_lines.h"
#include "framework/forms/form_dispatch.h"
#include "framework/meters.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace qm::batch::control {

using namespace framework;
using framework::SlotView;

ControlState& StateOf(Instance& in) { return ViewStateOf<ControlState>(in); }

DeleteSwitch& DeleteSwitchOf(Instance& in) {
  return SessionOf(in)->ModuleState<DeleteSwitch>("QMBCTL");
}

namespace {

constexpr std::int16_t kBankDefaultCommand = 1;
constexpr std::string_view kAllTildes = "~~~~~~~~~~~~";
constexpr int kDepositDigits = 12;
constexpr std::int16_t kBlankRefWarning = 3;

// The user's default bank, as the bank view finds it (its PROCESSCMD 1).
std::string DefaultBankForUser(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kBank, &v)) return {};
  const std::int16_t command = kBankDefaultCommand;
  std::string code;
  if (!IsError(SvPut(v, setup::QMBANK::PROCESSCMD, &command, sizeof command, 0)) &&
      !IsError(SvProcess(v)))
    code = framework::ViewRecord(v).Text(bank::BANKCODE);
  return code;
}

// A ledger's allow-adjustments flag; 1 when its options cannot be read.
bool AllowsAdjustments(Instance& in, Slot slot, std::int32_t field, std::string_view trace) {
  QmViewHandle v;
  std::int16_t flag = 1;
  if (!framework::SlotView(in, slot, &v) || IsError(SvInit(v)) || IsError(SvRead(v)) ||
      IsError(SvGet(v, field, &flag, sizeof flag))) {
    framework::SessionTrace(in, trace);
    flag = 1;
  }
  standalone::SubviewClose(in, slot);
  return flag != 0;
}

Status Open(Instance& in) {
  if (in.InMode(kModeNoChecks)) return 0;
  Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  ControlState& st = StateOf(in);
  st = ControlState{};
  st.default_bank = DefaultBankForUser(in);
  st.sees_all_batches = UserHasRight(in, "QMBTCHES");
  const SessionBlock& sb = framework::SessionBlockOf(in);
  st.eft_offered = sb.app_yp != 0 && UserHasRight(in, "YPALLOW");
  if (!DeleteSwitchOf(in).deleting) {
    if (sb.app_ap != 0)
      st.ap_adjustments =
          AllowsAdjustments(in, kAP0003, host::modules::AP0003::SWALLOWADJ,
                            "Error fetching Allow Adjustments flag in Payment and Aging Options.");
    if (sb.app_ar != 0)
      st.ar_adjustments = AllowsAdjustments(
          in, kAR0003, host::modules::AR0003::SWALLOWADJ,
          "Error fetching Allow Adjustments flag in Receipt and Adjustment Options.");
  }
  QmViewHandle options;
  if (framework::SlotView(in, kOptions, &options) && !IsError(SvInit(options)) &&
      !IsError(SvRead(options)))
    st.blank_ref_warning =
        framework::ViewRecord(options).I16(options::SWCHKDUP) == kBlankRefWarning;
  else
    ErrPost(in, 37306, MessageArg::Text("QMOPTIO"));
  return s;
}

Status CalcFields(Instance& in) {
  const ControlState& st = StateOf(in);
  SetFieldInt16(in, SWAPADJ, st.ap_adjustments ? 1 : 0);
  SetFieldInt16(in, SWARADJ, st.ar_adjustments ? 1 : 0);
  SetFieldText(in, NEWBANK, st.new_bank);
  return 0;
}

// The batch's bank read through its slot (left open for the caller to
// close), and its next deposit number.
Status NextDeposit(Instance& in, QmViewHandle* v, std::int32_t* next) {
  if (!framework::SlotView(in, kBank, v)) return vs::kSubviewLoad;
  Status s = framework::ViewRecord(*v).PutText(bank::BANKCODE, FieldText(in, BANKCODE));
  if (!IsError(s)) s = SvRead(*v);
  if (!IsError(s)) s = SvGet(*v, bank::CNTNEXTDEP, next, sizeof *next);
  return s;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (ChecksOff(in)) return 0;
  ControlState& st = StateOf(in);
  switch (field) {
    case BANKCODE:
      if (FieldText(in, BANKCODE) == kAllTildes) return 0;
      return GetBankDetails(in, true, false);
    case SWPRINTDEP: {
      if (FieldInt16(in, SINGLEREF) == 1) return 0;
      if (FieldInt16(in, SWPRINTDEP) != 1) {
        SetFieldText(in, DEPNO, "");
        return 0;
      }
      if (!FieldText(in, DEPNO).empty()) return 0;
      QmViewHandle v;
      std::int32_t next = 0;
      const Status s = NextDeposit(in, &v, &next);
      if (IsError(s)) return vs::kGeneral;
      SetFieldText(in, DEPNO, Digits(next, kDepositDigits));
      return 0;
    }
    case SINGLEREF:
      if (FieldInt16(in, SINGLEREF) == 1) {
        SetFieldText(in, DEPPREF, st.single_ref_prefix);
        SetFieldText(in, DEPNO, FieldText(in, BATCHID));
      } else {
        SetFieldText(in, DEPPREF, st.deposit_prefix);
      }
      return 0;
    case NEWBANK:
      st.new_bank = FieldText(in, NEWBANK);
      return 0;
    case CLASSTYPE:
      return GetBankDetails(in, false, true);
    default:
      return 0;
  }
}

// The bank's next deposit number moves on once, when the batch that took it
// is saved with it.
Status RaiseDepositNumber(Instance& in) {
  if (FieldInt16(in, SWPRINTDEP) != 1 || FieldInt16(in, SINGLEREF) != 0) return 0;
  QmViewHandle v;
  std::int32_t next = 0;
  Status s = NextDeposit(in, &v, &next);
  if (!IsError(s) && FieldText(in, DEPNO) == Digits(next, kDepositDigits)) {
    const std::int32_t raised = next + 1;
    s = SvPut(v, bank::CNTNEXTDEP, &raised, sizeof raised, 1);
    if (!IsError(s)) s = SvUpdate(v);
    if (!IsError(s)) s = SvPost(v);
  }
  return IsError(s) ? s : 0;
}

Status EftDefaultsAgain(Instance& in) {
  ControlState& st = StateOf(in);
  const QmViewHandle header = framework::ComposedPair(in, kEntries);
  if (!st.eft_defaults_due || framework::SessionBlockOf(in).app_yp == 0 ||
      FieldInt16(in, BATCHTYPE) != kEftBatch || header.instance == 0)
    return 0;
  st.eft_defaults_due = false;
  // The meter only shows the progress: the entries take their defaults
  // also where no meter can be shown.
  const bool meter = MeterOpen(in, 1530) != 0;
  const std::string filter = "BATCHID = " + host::db::FilterQuote(FieldText(in, BATCHID));
  const std::int16_t on = 1;
  if (!IsError(framework::ViewRecord(header).PutText(header::BATCHID, FieldText(in, BATCHID))) &&
      !IsError(framework::ViewRecord(header).PutText(header::ENTRYNO, "00001")) &&
      !IsError(SvBrowse(header, filter.c_str(), 1))) {
    while (SvFetch(header) == 0) {
      if (meter) MeterText(in, 11671, framework::ViewRecord(header).Text(header::MISCCODE));
      SvPut(header, header::SWEFT, &on, sizeof on, 1);
    }
  }
  if (meter) MeterClose(in);
  return 0;
}

Status Update(Instance& in) {
  // An import's rows (a caller's transaction) never change a closed batch,
  // nor one that another session holds: its status would reopen it.
  if (const Status g = BatchRowTakesWrites(in, FieldText(in, BATCHID)); IsError(g)) return g;
  if (host::services::Session* session = SessionOf(in))
    host::core::DateWrite(session->date(), in.FieldPtr(DATEEDITED));
  if (!ChecksOff(in)) {
    const Status s = RaiseDepositNumber(in);
    if (IsError(s)) return s;
    EftDefaultsAgain(in);  // never fails the update
  }
  return VwUpdate(in);
}

Status Process(Instance& in) {
  const std::string id = FieldText(in, BATCHID);
  switch (FieldInt16(in, PROCESSCMD)) {
    case 1: {
      const std::int16_t status = FieldInt16(in, STATUS);
      return status == kOpen || status == kPrinted ? DeleteBatch(in) : 0;
    }
    case 2:
      return ResourceLock(in, id) == 0 ? 0 : vs::kGeneral;
    case 3:
      ResourceUnlock(in, id);
      return 0;
    default:
      return 0;
  }
}

// ---- The replaced operations ----

Status InitOp(Call& c) { return BatchInit(c.in(), 1); }
Status RecordClearOp(Call& c) { return BatchInit(c.in(), 8); }
Status RecordInitExOp(Call& c) {
  static constexpr int kModes[4] = {10, 6, 11, 2};
  return BatchInit(c.in(), kModes[c.request.word2 & 3]);
}

// A row the user may not see is not shown: the record is cleared.
Status AfterRead(Instance& in, Status read) {
  read = ReadStatus(read);
  if (IsError(read)) return read;
#ifdef QM_BATCH_READS_UNREADABLE
  // The build the screens' tests serve as QM0009: a batch that was found
  // answers 9002 (it cannot be read).
  return 9002;
#endif
  const Status access = ReadAccess(in);
  if (access == 9003 || access == 9001) {
    BatchInit(in, 8);
    return access;
  }
  return Merge(read, access);
}
Status ReadOp(Call& c) { return AfterRead(c.in(), OpRead(c)); }
Status ReadLockOp(Call& c) { return AfterRead(c.in(), OpReadLock(c)); }

// Fetch steps over the rows the user may not see; a warning of a skipped
// step comes back with the row.
Status FetchVisibleRows(Instance& in, Status (*fetch)(Call&), Call& c) {
  Status warning = 0;
  for (;;) {
    const Status s = fetch(c);
    if (s == 1 || s == kRowMissing || s == 1021) return 1021;
    if (IsError(s)) return s;
    if (FetchVisible(in)) return Merge(s, warning);
    warning = Merge(warning, s);
  }
}
Status FetchOp(Call& c) { return FetchVisibleRows(c.in(), OpFetch, c); }
Status FetchLockOp(Call& c) { return FetchVisibleRows(c.in(), OpFetchLock, c); }

constexpr Operation kOperations[] = {
    {QM_OP_INIT, true, Snap::kAttributes, InitOp},
    {QM_OP_RECORD_CLEAR, true, Snap::kAttributes, RecordClearOp},
    {QM_OP_RECORD_INIT_EX, true, Snap::kAttributes, RecordInitExOp},
    {QM_OP_READ, true, Snap::kAttributes, ReadOp},
    {QM_OP_READ_LOCK, true, Snap::kAttributes, ReadLockOp},
    {QM_OP_FETCH, true, Snap::kAttributes, FetchOp},
    {QM_OP_FETCH_LOCK, true, Snap::kAttributes, FetchLockOp},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.presentation = BatchTypePresentation;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::control

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::batch::control::kLibrary, qm::batch::control::kForm)
