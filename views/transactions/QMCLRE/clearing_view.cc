// QM0092 clearing (process view QMCLRE, no table): the clearing screen puts
// switches, dates and thresholds and runs a command (PROCESSCMD). A run is
// 12 (the clearing lock), 3 (start), for each bank 10 (its lock), 0 (move
// its reconciled transactions to history, purge its old history) and 11,
// then 1 (the company's audit lists), 4 (the summary) and 13. Commands 5 to
// 9 mark report rows printed; 14 and 15 take and give back the posting lock,
// which the screens use to see whether posting runs.
//
// The counts command 4 reports are those of the whole run, from command 3:
// the screen runs command 4 once after all its banks.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "QMBANK/layout.h"
#include "QMCLRE/clearing.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_library.h"
#include "framework/view_state.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMCLRE {

using namespace framework;
namespace bank = qm::setup::QMBANK;

ClearingState& StateOf(Instance& in) { return ViewStateOf<ClearingState>(in); }
ViewRecord Rec(Instance& in, int slot) { return SubviewRecord(in, slot); }

std::string UserId(Instance& in) {
  const auto& id = SessionBlockOf(in).user_id;
  return host::core::Trimmed(std::string(id.data(), strnlen(id.data(), id.size())));
}
host::core::Date SessionDate(Instance& in) { return SessionBlockOf(in).session_date; }

std::string Quoted(std::string_view value) { return host::db::FilterQuote(value); }
std::string Number(std::int64_t value) { return std::to_string(value); }
std::string DateNumber(host::core::Date date) { return std::to_string(date.ymd); }

bool Begin(Instance& in) {
  if (!IsError(TransactionBegin(in))) return true;
  ErrPost(in, kMsgTransaction, MessageArg::Text("Transaction begin"));
  return false;
}
Status Commit(Instance& in) {
  if (!IsError(TransactionCommit(in))) return 0;
  TransactionRollback(in);
  return vs::kGeneral;
}
Status Abandon(Instance& in) {
  TransactionRollback(in);
  return vs::kGeneral;
}

namespace {

constexpr int kCodeSize = 12;

// The roto IDs by slot, and the names messages 35880 and 35881 show.
struct SlotName {
  const char* roto_id;
  const char* name;
};
constexpr SlotName kSlotViews[] = {
    {"QM0003", ""},
    {"QM0018", "Transaction Header"},
    {"QM0019", "Transaction Detail"},
    {"QM0020", "Transaction Sub-Detail"},
    {"QM0021", "Transaction Adjustments"},
    {"QM0022", "Transaction Job Cost"},
    {"QM0513", "Transaction Dtl Optional"},
    {"QM0514", "Transaction Hdr Optional"},
    {"QM0023", "History Header"},
    {"QM0024", "History Detail"},
    {"QM0025", "History Sub Detail"},
    {"QM0026", "History Adjustments"},
    {"QM0027", "History Job Cost"},
    {"QM0515", "History Dtl Optional"},
    {"QM0516", "History Hdr Optional"},
    {"QM0031", ""},
    {"QM0001", ""},
    {"QM0018", "Transaction Hdr Search"},
    {"QM0023", "History Hdr Search"},
    {"QM0028", "Posting Journal Header"},
    {"QM0029", "Posting Journal Detail"},
    {"QM0030", "Posting Journal Sub Detail"},
    {"QM0032", "Posting Journal Job Cost"},
    {"QM0517", "Posting Jrnl Dtl Optional"},
    {"QM0518", "Posting Jrnl Hdr Optional"},
    {"QM0034", "QM GL Control"},
    {"QM0035", "QM GL Detail"},
    {"QM0036", "QM GL Entry"},
    {"QM0041", "Posting Errors"},
    {"QM0043", "Cheque Register"},
    {"QM0009", "Batch Control"},
    {"QM0010", "Batch Header"},
    {"QM0011", "Batch Detail"},
    {"QM0012", "Batch Sub Detail"},
    {"QM0013", "Batch Adjustments"},
    {"QM0014", "Batch Miscellaneous"},
    {"QM0015", "Batch Job Detail"},
    {"QM0016", "Batch Job Sub Detail"},
    {"QM0404", "Batch Header Optional"},
    {"QM0403", "Batch Detail Optional"},
    {"QM0053", "Retrieved Audit"},
    {"QM0057", "QM Plin Transactions"},
    {"QM0058", "QM Plin History"},
    {"QM0060", "QM Transaction Audit"},
    {"QM0061", "QM History Audit"},
};
static_assert(std::size(kSlotViews) == kClearingSlots);

constexpr auto MakeSubviews() {
  std::array<SubviewEntry, kClearingSlots> s{};
  for (int i = 0; i < kClearingSlots; ++i) s[i] = Sub(kSlotViews[i].roto_id);
  return s;
}
constexpr auto kSubviews = MakeSubviews();

// Opened in this order (commands 0 and 1); the bank, bank security and
// options slots open when they are first needed.
constexpr int kOpenOrder[] = {
    kBatchControl, kBatchHeader, kBatchDetail, kBatchSubDetail, kBatchAdjustment, kBatchPayee,
    kBatchJobSubDetail, kBatchJobDetail, kBatchHeaderValues, kBatchDetailValues, kTrHeader,
    kTrDetail, kTrSubDetail, kTrAdjustment, kTrJobCost, kTrHeaderValues, kTrDetailValues,
    kHsHeader, kHsDetail, kHsSubDetail, kHsAdjustment, kHsJobCost, kHsHeaderValues,
    kHsDetailValues, kTrSearch, kHsSearch, kPjHeader, kPjDetail, kPjSubDetail, kPjJobCost,
    kPjHeaderValues, kPjDetailValues, kPostErrors, kRegister, kRetrievalAudit, kGlControl,
    kGlEntry, kGlDetail, kTrLinks, kHsLinks, kTrAudit, kHsAudit};
// Closed in this order (Close, and after a failed opening).
constexpr int kCloseOrder[] = {
    kBatchControl, kBatchHeader, kBatchDetail, kBatchSubDetail, kBatchAdjustment, kBatchPayee,
    kBatchJobSubDetail, kBatchJobDetail, kBatchHeaderValues, kBatchDetailValues, kTrHeader,
    kTrDetail, kTrSubDetail, kTrAdjustment, kTrJobCost, kTrHeaderValues, kTrDetailValues,
    kTrSearch, kHsHeader, kHsDetail, kHsSubDetail, kHsAdjustment, kHsJobCost, kHsHeaderValues,
    kHsDetailValues, kHsSearch, kPjDetailValues, kPjHeaderValues, kPjHeader, kPjDetail,
    kPjSubDetail, kPjJobCost, kPostErrors, kRegister, kRetrievalAudit, kTrAudit, kHsAudit,
    kGlControl, kGlEntry, kGlDetail, kTrLinks, kHsLinks};

// ---- The bank code fields ----

Status ReadBank(Instance& in, std::string_view code) {
  QmViewHandle b;
  if (!SlotView(in, kBank, &b)) return vs::kSubviewLoad;
  Status s = Rec(in, kBank).PutText(bank::BANKCODE, code);
  if (!IsError(s)) s = ::SvRead(b);
  return s;
}

// A bank code the user may use (the bank view answers 9001 for one its
// security refuses): else 37363 or 37364, and the field keeps its value.
int ValidBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.InMode(kModeNoChecks)) return 1;
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (code.empty()) return 1;
  return BankCodeChecked(in, code, ReadBank(in, code));
}

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, {}, kDescriptions);
  for (std::int32_t n : {BANKCODE, BANKFROM, BANKTO}) f[n].validate = ValidBankCode;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmclre", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Putting BANKCODE shows the bank's name; a blank code reads nothing.
Status PutHook(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || field != BANKCODE) return s;
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty()) return s;
  const Status read = ReadBank(in, code);
  if (IsError(read)) {
    SessionTrace(in, "Error retrieving bank details. " + std::to_string(read));
    return read;
  }
  SetFieldText(in, BANKNAME, Rec(in, kBank).Text(bank::BANKNAME));
  return s;
}

void CloseViews(Instance& in) {
  for (int slot : kCloseOrder) standalone::SubviewClose(in, slot);
  StateOf(in).views_open = false;
}

// ---- Locks (commands 10 to 15) ----

// What a lock refused because another session holds it tells the caller:
// the run that holds it, in the words the screens use.
constexpr std::int32_t kLockedForClearing = 35870, kLockedForPosting = 35871,
                       kBankInUse = 38385;

// A lock taken without waiting: 0, or 1000 when another session holds it
// (after the message naming what holds it).
Status Take(Instance& in, std::string_view name, std::string* held) {
  const Status s = ResourceLock(in, name);
  if (s == host::status::kLockBusy || s == host::status::kLockTimeout) {
    if (name == "QMCLRE")
      ErrPost(in, kLockedForClearing);
    else if (name == "QMPOST")
      ErrPost(in, kLockedForPosting);
    else
      ErrPost(in, kBankInUse, MessageArg::Text(host::core::Trimmed(name)));
  }
  if (s != 0) return vs::kGeneral;
  *held = std::string(name);
  return 0;
}
// Gives back a lock this session holds: the host refuses a lock the session
// does not hold (another's stays with it), which answers 1000.
Status Give(Instance& in, std::string_view name, std::string* held) {
  held->clear();
  return ResourceUnlock(in, name) == 0 ? 0 : vs::kGeneral;
}

Status LockBank(Instance& in) {
  ClearingState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  if (!st.bank_lock.empty()) {
    if (st.bank_lock == code) return 0;
    ResourceUnlock(in, st.bank_lock);
    st.bank_lock.clear();
  }
  if (code.empty()) return vs::kGeneral;
  return Take(in, code, &st.bank_lock);
}

Status ReleaseBank(Instance& in) {
  ClearingState& st = StateOf(in);
  if (!st.bank_lock.empty()) ResourceUnlock(in, st.bank_lock);
  st.bank_lock.clear();
  return 0;
}

// ---- Run start and end (commands 3 and 4) ----

Status StartRun(Instance& in) {
  ClearingState& st = StateOf(in);
  st.moved = st.purged = 0;
  st.bank_cleared = false;
  if (MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgCaption);
    return vs::kGeneral;
  }
  return 0;
}

Status FinishRun(Instance& in) {
  const ClearingState& st = StateOf(in);
  MeterClose(in);
  if (!st.bank_cleared) return 0;
  if (st.moved > 0 || st.purged > 0)
    MessagePost(in, kMsgCleared, MessageArg::Number(st.moved), MessageArg::Number(st.purged));
  else
    MessagePost(in, kMsgNothingCleared);
  return 0;
}

Status Process(Instance& in) {
  ClearingState& st = StateOf(in);
  const std::int16_t command = FieldInt16(in, PROCESSCMD);
  switch (command) {
    case 0:
    case 1:
      if (!OpenViews(in)) return vs::kGeneral;
      return command == 0 ? ClearBank(in) : PurgeAuditLists(in);
    case 3: return StartRun(in);
    case 4: return FinishRun(in);
    case 5: case 6: case 7: case 8: case 9: return MarkPrinted(in, command);
    case 10: return LockBank(in);
    case 11: return ReleaseBank(in);
    case 12: return Take(in, "QMCLRE", &st.clearing_lock);
    case 13: return Give(in, "QMCLRE", &st.clearing_lock);
    case 14: return Take(in, "QMPOST", &st.posting_lock);
    case 15: return Give(in, "QMPOST", &st.posting_lock);
    default: return 0;
  }
}

// Init: every switch off; the amounts and dates stay as put.
Status RecordInit(Instance& in) {
  for (std::int32_t f : {CLEARBANK, CLEARHIST, CLEARPJNL, CLEARPERR, CLEARREG, CLEARCHQ,
                         CLEARRCPT, CLEARBATCH, CLEARRTRV, RESETPJNL, RESETBATCH})
    SetFieldInt16(in, f, 0);
  return 0;
}

// Close: the bank lock goes with the instance; the slots close in their
// order.
Status Close(Instance& in) {
  ReleaseBank(in);
  CloseViews(in);
  return CloseWithSlots(in);
}

Hooks MakeHooks() {
  Hooks h = transactions::ShortPutProcessHooks(RecordInit, Process);
  h.put = PutHook;
  h.close = Close;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace

bool OpenViews(Instance& in) {
  ClearingState& st = StateOf(in);
  if (st.views_open) return true;
  for (int slot : kOpenOrder) {
    MeterText(in, kMsgOpening, kSlotViews[slot].name);
    if (IsError(standalone::SubviewEnsureOpen(in, slot))) {
      ErrPost(in, kMsgCannotOpen, MessageArg::Text(kSlotViews[slot].name));
      CloseViews(in);
      return false;
    }
  }
  st.views_open = true;
  return true;
}

}  // namespace qm::transactions::QMCLRE

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::transactions::QMCLRE::kLibrary,
                                  qm::framework::kProcessForm)
