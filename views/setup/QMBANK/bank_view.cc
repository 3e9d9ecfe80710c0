// QM0003 bank accounts (table QMBANK): the cash book's banks. Each is a Bank
// Services bank of the same code; a new one can be created only after
// PROCESSCMD 2, from its Bank Services bank. This file holds the view's
// hooks, its replacement Read and Fetch (bank security) and the library.
#include <string>

#include "views/shared/bank_access.h"
#include "bank_balances.h"
#include "bank_fill.h"
#include "framework/session_lines.h"
#include "host/runtime/subview_calls.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/fiscal_calendar.h"
#include "views/setup/shared/setup_view.h"
#include "framework/slots.h"

namespace qm::setup::banks {

using namespace framework;

BankSwitches& SwitchesOf(Instance& in) { return SessionOf(in)->ModuleState<BankSwitches>("QMBANK"); }

std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}
std::string UserId(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}
bool SecurityOn(const Instance& in) { return framework::SessionBlockOf(in).security != 0; }

namespace {

// 16-bit defaults of a new bank that differ from zero.
struct Default {
  std::int32_t field;
  std::int16_t value;
};
constexpr Default kDefaults[] = {
    {QMBANK::BANKNODEC, 2},
    {25, 1},
    {26, 3},
    {28, 1},
    {29, 2},
    {31, 1},
    {32, 2},
    {34, 1},
    {35, 2},
    {45, 1},
    {46, 1},
    {49, 1},
    {91, 1},
    {93, 1},
    {94, 3},
    {QMBANK::CLASSTYPE, 2},
    {QMBANK::SWCLRACCT, 1},
    {143, 1},
};
// 32-bit defaults that differ from zero.
constexpr Default kCounters[] = {
    {QMBANK::CNTNEXTDEP, 1},
    {QMBANK::UNIQUIFIER, 1},
    {QMBANK::HISTDAYS, 9999},
    {QMBANK::HISTTBDAYS, 9999},
    {QMBANK::PLINUNIQ, 10},
    {145, 1},
    {146, 1},
};

void FillDate(Instance& in, std::int32_t field,
              host::Status (*date)(const host::services::Session&, host::core::Date*)) {
  host::core::Date d;
  if (date(*SessionOf(in), &d) == 0) host::core::DateWrite(d, in.FieldPtr(field));
}

Status RecordDefaults(Instance& in) {
  BankSwitches& sw = SwitchesOf(in);
  sw.reading = sw.loading = false;
  framework::SetFieldText(in, QMBANK::COMPANYID, "QM01");
  framework::SetFieldText(in, QMBANK::DEPNOPREF, "DP");
  framework::SetFieldText(in, QMBANK::RATETYPE, "SP");
  framework::SetFieldText(in, QMBANK::SRNOPREF, "SR");
  for (const Default& d : kDefaults) framework::SetFieldInt16(in, d.field, d.value);
  for (int n = 0; n < kAuthorities; ++n) {
    framework::SetFieldInt16(in, QMBANK::PUTXCLASS1 + n, 1);
    framework::SetFieldInt16(in, QMBANK::SATXCLASS1 + n, 1);
  }
  for (const Default& d : kCounters)
    host::core::StoreAt(static_cast<std::int32_t>(d.value), in.FieldPtr(d.field));
  framework::SetFieldSessionDate(in, QMBANK::DATEUPDT);
  FillDate(in, QMBANK::DATEPDSTRT, host::services::RangeStartDate);
  FillDate(in, QMBANK::CLRBSFROM, host::services::RangeStartDate);
  FillDate(in, QMBANK::DATEPDEND, host::services::RangeEndDate);
  FillDate(in, QMBANK::CLRBSTO, host::services::RangeEndDate);
  return 0;
}

// The clearing account of a ledger the company does not run is kept empty.
void EmptyInactiveClearing(Instance& in) {
  const auto& apps = framework::SessionBlockOf(in);
  if (apps.app_ar == 0) std::memset(in.FieldPtr(QMBANK::ACCTARCLR), 0, kAccountSize);
  if (apps.app_ap == 0) std::memset(in.FieldPtr(QMBANK::ACCTAPCLR), 0, kAccountSize);
}

// A put of BANKPW is a typed password checked against the user's security
// row for the bank (read in QM0031's internal mode); nothing is stored, so
// BANKPW keeps answering blanks, and a text that does not verify is
// refused with the view's message.
Status PutBank(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  if (field != QMBANK::BANKPW) return VwPut(in, field, buffer, size, verify);
  QmViewHandle security;
  if (framework::SlotView(in, kQM0031, &security) &&
      TypedBankPasswordMatches(security, FieldText(in, QMBANK::BANKCODE), UserId(in), buffer,
                               size))
    return 0;
  ErrPost(in, kBankPasswordWrong);
  return vs::kInvalidValue;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  switch (field) {
    case QMBANK::BANKCODE:
      return FillFromBankServices(in);
    case QMBANK::TAXGROUP:
      // A new bank gives the options its tax group at its Insert, so that
      // a refused Insert leaves them as they were.
      return ChecksOff(in) || !ExistsMark(in) ? 0 : OptionsUpdate(in, false);
    case QMBANK::SWTAXTRACK:
      if (FieldInt16(in, QMBANK::SWTAXTRACK) == 0)
        framework::SetFieldText(in, QMBANK::TAXGROUP, "");
      return 0;
    case QMBANK::ACCTARCLR:
    case QMBANK::ACCTAPCLR:
      EmptyInactiveClearing(in);
      return 0;
    default:
      return 0;
  }
}

Status Open(Instance& in) {
  Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  // Bank Services is read by nearly every check: it stays open.
  QmViewHandle bank;
  return framework::SlotView(in, kBK0001, &bank) ? s : vs::kSubviewLoad;
}

// The options' change waiting in slot 13 for the bank's Post, discarded.
void OptionsDiscard(Instance& in) {
  QmViewHandle v;
  if (framework::OpenSlotView(in, kQM0001, &v)) SvCancel(v);
}

// The options learn of a bank only once its Insert succeeded, so that a
// refused Insert leaves them as they were; when they cannot be updated the
// bank is taken out again.
Status Insert(Instance& in) {
  Status s = VwInsert(in);
  if (!IsError(s) && !ChecksOff(in)) {
    const Status options = OptionsUpdate(in, true);
    if (IsError(options)) {
      OptionsDiscard(in);
      VwDelete(in);
      s = options;
    }
  }
  SwitchesOf(in).loading = false;
  return s;
}

std::string BankFilter(const std::string& code) {
  return "BANKCODE = " + host::db::FilterQuote(code);
}

// A bank with transactions stays: its transactions name it. Until a library
// serves the transaction headers (QM0018) no bank has transactions.
Status TransactionsCheck(Instance& in, const std::string& code) {
  QmViewHandle v;
  if (framework::SlotView(in, kQM0018, &v) && !IsError(SvBrowse(v, BankFilter(code).c_str(), 1)) &&
      SvFetch(v) == 0) {
    ErrPost(in, 35220, MessageArg::Text(code));
    return vs::kGeneral;
  }
  return 0;
}

Status FormLocationsDelete(Instance& in, const std::string& code) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0038, &v)) return vs::kSubviewLoad;
  return SvFilterDelete(v, BankFilter(code).c_str(), 0);
}

// The bank's form locations go with it, in one transaction with the bank
// itself, so that a delete that fails keeps them; while the delete waits
// for Post, they wait with it.
Status Remove(Instance& in) {
  if (ChecksOff(in)) return VwDelete(in);
  const std::string code = FieldText(in, QMBANK::BANKCODE);
  Status s = TransactionsCheck(in, code);
  if (IsError(s)) return s;
  if (RevisionsTakeSteps(in)) {
    s = VwDelete(in);
    if (!IsError(s)) ViewStateOf<BankState>(in).held_deletes.push_back(code);
    return s;
  }
  s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = FormLocationsDelete(in, code);
  if (!IsError(s)) s = Merge(s, VwDelete(in));
  const Status end = IsError(s) ? TransactionRollback(in) : TransactionCommit(in);
  return IsError(s) ? s : Merge(s, end);
}

// Post writes, inside the bank's transaction, what waited with the bank:
// the form locations of deleted banks and the options' change. Cancel and
// the delete-all operations discard them.
Status RevisionEvent(Instance& in, std::int32_t operation) {
  Status s = framework::HeldDeletesEvent(
      &ViewStateOf<BankState>(in).held_deletes, operation,
      [&in](const std::string& code) { return FormLocationsDelete(in, code); });
  if (operation == QM_OP_REVISION_LIST) return s;
  if (operation != QM_OP_REVISION_POST) {
    OptionsDiscard(in);
    return s;
  }
  QmViewHandle v;
  std::int32_t pending = 0;
  if (!IsError(s) && framework::OpenSlotView(in, kQM0001, &v) &&
      !IsError(SvRevisionDirty(v, 1, &pending)) && pending != 0)
    s = Merge(s, SvPost(v));
  return s;
}

Status Process(Instance& in) {
  switch (FieldInt16(in, QMBANK::PROCESSCMD)) {
    case 1:
      return DefaultBank(in);
    case 2:
      SwitchesOf(in).new_bank = true;
      return 0;
    default:
      return 0;
  }
}

// Read and ReadLock: the template's, the access check, then the clearing
// accounts of inactive ledgers emptied and the balance query.
Status AfterRead(Instance& in, Status read) {
  const Status s = AccessAfterRead(in, read);
  if (IsError(s)) return s;
  EmptyInactiveClearing(in);
  return Merge(s, QueryBalance(in));
}
Status ReadBank(Call& c) { return AfterRead(c.in(), OpRead(c)); }
Status ReadLockBank(Call& c) { return AfterRead(c.in(), OpReadLock(c)); }

Status FetchBank(Call& c) {
  return FetchVisible(c.in(), [&c] { return OpFetch(c); });
}
Status FetchLockBank(Call& c) {
  return FetchVisible(c.in(), [&c] { return OpFetchLock(c); });
}

constexpr Operation kOperations[] = {
    {QM_OP_READ, true, Snap::kAttributes, ReadBank},
    {QM_OP_READ_LOCK, true, Snap::kAttributes, ReadLockBank},
    {QM_OP_FETCH, true, Snap::kAttributes, FetchBank},
    {QM_OP_FETCH_LOCK, true, Snap::kAttributes, FetchLockBank},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.get = GetBank;
  h.put = PutBank;
  h.record_init = RecordDefaults;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.remove = Remove;
  h.revision_event = RevisionEvent;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::banks

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::banks::kLibrary, qm::setup::banks::kForm)
