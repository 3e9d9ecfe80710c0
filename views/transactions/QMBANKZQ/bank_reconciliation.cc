// QM0094 bank reconciliation (process view QMBANKZQ, no table): a screen
// puts BANKCODE to select a bank, which the instance then holds the named
// lock of (the organisation ID and the bank code), so that one user at a
// time reconciles it; it reads the balances and period, puts a range and a
// command and runs Process (range_commands.cc). A second user selecting the
// same bank sees it read only.
//
// Neither PASSWORD nor BANKPW ever holds a stored password here: the record
// keeps them blank, and a password typed into BANKPW is checked with the
// bank security's own check and not kept.
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "QMBANKZQ/bank_reconciliation.h"
#include "views/shared/bank_access.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/view_record.h"
#include "framework/session_block.h"
#include "framework/view_library.h"
#include "framework/view_state.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "views/transactions/shared/record_view.h"
#include "framework/forms/single_block.h"
#include "framework/slots.h"

namespace qm::transactions::QMBANKZQ {

using namespace framework;

BankReconState& StateOf(Instance& in) { return ViewStateOf<BankReconState>(in); }

bool Slot(Instance& in, int slot, QmViewHandle* out) { return SlotView(in, slot, out); }

bool MayWrite(Instance& in) {
  const BankReconState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  if (FieldInt16(in, SWBNKLOCK) == 0 || st.locked_bank.empty() || st.locked_bank != code) {
    ErrPost(in, kReadOnly, MessageArg::Text(code));
    return false;
  }
  if (FieldInt16(in, SWBNKPW) != 0 && !st.password_passed) {
    ErrPost(in, kPasswordNeeded, MessageArg::Text(code));
    return false;
  }
  return true;
}

namespace {

// Presentation lists: the switches and the three-valued fields.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4};
constexpr Presentation kNoYes{'I', 2, 0, "No\0Yes\0", kValues, nullptr};
constexpr Presentation kRangeFields{'I', 3, 0, "Reference\0Date\0Description\0", kValues,
                                    nullptr};
constexpr Presentation kSelections{'I', 3, 0, "All\0Zero amounts\0Marked\0", kValues, nullptr};
constexpr Presentation kShowTypes{'I', 2, 0, "Period\0All dates\0", kValues, nullptr};
constexpr Presentation kLockCommands{'I', 2, 0, "Lock\0Unlock\0", kValues + 1, nullptr};
constexpr Presentation kCommands{'I', 5, 0, "None\0Reconcile\0Lock\0Test\0Clear marked\0",
                                 kValues, nullptr};

int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value);

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, {}, kDescriptions);
  for (std::int32_t n = SWALLOWREC; n <= SWBNKLOCK; ++n) f[n].presentation = &kNoYes;
  f[RECFLD].presentation = &kRangeFields;
  f[TRANSELECT].presentation = &kSelections;
  f[QMSHOWTYPE].presentation = &kShowTypes;
  f[COMMAND].presentation = &kLockCommands;
  f[PROCESSCMD].presentation = &kCommands;
  f[BANKCODE].validate = ValidBankCode;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {Sub("QM0003"), Sub("QM0031"), Sub("QM0001"),
                                      Sub("QM0003"), Sub("QM0018"), Sub("CS0120")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmbankzq", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr int kCodeSize = 12;

void Trace(const Instance& in, std::string_view line) { TraceLine(in, line); }

std::string UserId(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}

// Reads `code` through the bank slot: the read's status.
Status ReadBank(Instance& in, std::string_view code, QmViewHandle* out) {
  if (!Slot(in, kBankSlot, out)) return vs::kSubviewLoad;
  Status s = SubviewRecord(in, kBankSlot).PutText(bank::kBankCode, code);
  if (!IsError(s)) s = ::SvRead(*out);
  return s;
}

// BANKCODE must be a bank the user may read (the bank view answers 9001
// for one its security refuses); a blank code passes.
int ValidBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (framework::ChecksOff(in)) return 1;
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (code.empty()) return 1;
  QmViewHandle b;
  return BankCodeChecked(in, code, ReadBank(in, code, &b));
}

// The bank's fields the record shows, with their size (same names in the
// bank view). PASSWORD and BANKPW are not among them: they stay blank.
struct Copied {
  std::int32_t own, theirs;
};
constexpr Copied kCopied[] = {
    {BANKNAME, bank::kBankName},     {CODECURN, bank::kCodeCurn},
    {SWPWACTIVE, bank::kSwPwActive}, {DATEPDSTRT, bank::kDatePdStrt},
    {DATEPDEND, bank::kDatePdEnd},   {SWDUPCHECK, bank::kSwDupCheck},
    {RATETYPE, bank::kRateType},     {SWBANKCHRG, bank::kSwBankChrg},
    {SWTAXTRACK, bank::kSwTaxTrack}, {GLSOURCE, bank::kGlSource},
    {BALRUNBANK, bank::kBalRunBank}, {BALBANK, bank::kBalBank},
    {BALRUNOPEN, bank::kBalRunOpen}, {BALRUNCURR, bank::kBalRunCurr},
    {BANKNODEC, bank::kBankNoDec},   {SWBNKPW, bank::kSwBnkPw},
    {SWINACTIVE, bank::kSwInactive},
};
// The ones a Get refreshes from the bank.
constexpr Copied kRefreshed[] = {
    {BALRUNBANK, bank::kBalRunBank}, {BALBANK, bank::kBalBank},
    {BALRUNOPEN, bank::kBalRunOpen}, {BALRUNCURR, bank::kBalRunCurr},
    {DATEPDSTRT, bank::kDatePdStrt}, {DATEPDEND, bank::kDatePdEnd},
};

// Copies the fields from the bank view's record (read before); a failed Get
// leaves the record as it was.
Status CopyFromBank(Instance& in, QmViewHandle b, std::span<const Copied> fields) {
  std::vector<std::uint8_t> record = RecordImageOf(in);
  for (const Copied& c : fields) {
    const FieldRecord& r = FieldOf(in.def(), c.own);
    const Status s = ::SvGet(b, c.theirs, record.data() + r.offset, r.size);
    if (IsError(s)) return s;
  }
  RecordImageOf(in) = std::move(record);
  return 0;
}

void ReleaseBank(Instance& in, std::string_view trace) {
  BankReconState& st = StateOf(in);
  if (!st.locked_bank.empty()) {
    ResourceUnlock(in, st.locked_bank);
    Trace(in, trace);
    st.locked_bank.clear();
  }
  SetFieldInt16(in, SWBNKLOCK, 0);
}

// Selects the bank of BANKCODE: reads it, moves the bank lock to it
// (without waiting: a bank another user holds is shown read only) and
// copies its fields.
Status GetBank(Instance& in) {
  BankReconState& st = StateOf(in);
  std::string code = FieldText(in, BANKCODE);
  if (code.empty()) return 0;
  QmViewHandle b;
  const Status read = ReadBank(in, code, &b);
  if (IsError(read)) {
    Trace(in, "Error retrieving bank details. ");
    return read;
  }
  // The bank as the bank view holds it: a code typed in small letters names
  // the same bank, and the record, the lock and every filter on the bank's
  // transactions must name it as it is stored.
  if (const std::string stored = ViewRecord(b).Text(bank::kBankCode);
      !stored.empty() && stored != code) {
    SetFieldText(in, BANKCODE, stored);
    code = stored;
  }
  Trace(in, "GetBank");
  Trace(in, st.locked_bank);
  Trace(in, code);
  const bool web = FieldInt16(in, SWFROMWEB) != 0;
  // A web request left its lock with the session; it is this request's now.
  if (web && st.locked_bank != code) {
    ResourceUnlock(in, code);
    Trace(in, "From Web");
    SetFieldInt16(in, SWBNKLOCK, 0);
  }
  ReleaseBank(in, "GetBank - Unlock");
  st.password_passed = false;
  if (ResourceLock(in, code) == 0) {
    SetFieldInt16(in, SWBNKLOCK, 1);
    st.locked_bank = code;
    Trace(in, "GetBank - Locking True");
  } else {
    if (!web) {
      WarningPost(in, kReadOnly, MessageArg::Text(code));
      Trace(in, "Opening in read only mode");
    }
    Trace(in, "GetBank - Locking False");
  }
  return CopyFromBank(in, b, kCopied);
}

// DIROP: another bank in code order (0 first, 1 previous, 2 next, 3 last);
// nothing changes when none qualifies. The walk sees every bank, whatever
// the user's bank security: a bank the user may not use is reached and
// refused by its selection, which leaves the bank held before selected.
Status PutBankCode(Instance& in, const std::string& code);

// The navigation view walks in its no-checks mode, in which the bank view's
// fetch does not step over the banks its security hides.
Status WalkBankCodes(QmViewHandle nav, const std::string& filter,
                     const std::function<bool(const std::string&)>& take) {
  const std::int16_t walk_mode = kModeNoChecks, normal = 0;
  Status s = ::SvPut(nav, kFieldMode, &walk_mode, sizeof walk_mode, 0);
  if (!IsError(s)) s = ::SvBrowse(nav, filter.c_str(), 1);
  while (!IsError(s) && ::SvFetch(nav) == 0)
    if (!take(ViewRecord(nav).Text(bank::kBankCode))) break;
  ::SvPut(nav, kFieldMode, &normal, sizeof normal, 0);
  return IsError(s) ? s : 0;
}

Status Navigate(Instance& in) {
  QmViewHandle nav;
  if (!Slot(in, kNavigationSlot, &nav)) return vs::kSubviewLoad;
  const std::int16_t op = FieldInt16(in, DIROP);
  const std::string current = FieldText(in, BANKCODE);
  std::string filter = "BANKCODE > \"\"";
  if (op == 2) filter = "BANKCODE > " + host::db::FilterQuote(current);
  if (op == 3) filter = "BANKCODE < \"ZZZZZZ\"";
  if (op < 0 || op > 3) return 0;
  std::string chosen, previous;
  const Status s = WalkBankCodes(nav, filter, [&](const std::string& code) {
    if (op == 0 || op == 2) {
      chosen = code;
      return false;
    }
    if (op == 1) {
      if (code == current) {
        chosen = previous;
        return false;
      }
      previous = code;
      chosen = previous;  // a current bank never met: the last one
      return true;
    }
    chosen = code;  // op 3: the last one
    return true;
  });
  if (IsError(s)) return s;
  if (chosen.empty()) return 0;
  return PutBankCode(in, chosen);
}

Status PutBankCode(Instance& in, const std::string& code) {
  std::array<std::uint8_t, kCodeSize> value;
  host::core::TextPut(code, value.data(), kCodeSize);
  const Status s = VwPut(in, BANKCODE, value.data(), kCodeSize, true);
  return IsError(s) ? s : GetBank(in);
}

// A typed bank password: checked against the user's security row of the
// selected bank, never kept in the record.
Status PasswordPut(Instance& in, const void* buffer, std::int32_t size) {
  BankReconState& st = StateOf(in);
  QmViewHandle security;
  st.password_passed =
      Slot(in, kSecuritySlot, &security) &&
      setup::TypedBankPasswordMatches(security, FieldText(in, BANKCODE), UserId(in), buffer, size);
  if (st.password_passed) return 0;
  ErrPost(in, kPasswordWrong);
  return vs::kInvalidValue;
}

Status PutHook(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  if (field == BANKPW) return PasswordPut(in, buffer, size);
  if (field == PASSWORD) return 0;  // nothing typed here is kept
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || in.InMode(kModeNoChecks)) return s;
  if (field == BANKCODE) return GetBank(in);
  if (field == DIROP) return Navigate(in);
  return s;
}

// The period and balances always show the bank's stored values while no
// command runs; a failed read leaves the record as it was.
Status GetHook(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if ((field == DATEPDSTRT || field == DATEPDEND || field == BALRUNBANK || field == BALBANK) &&
      FieldInt16(in, PROCESSCMD) == 0 && !FieldText(in, BANKCODE).empty()) {
    QmViewHandle b;
    if (!IsError(ReadBank(in, FieldText(in, BANKCODE), &b))) CopyFromBank(in, b, kRefreshed);
  }
  return ProcessGet(in, field, buffer, size);
}

bool Granted(const Instance& in, std::string_view resource) { return UserGranted(in, resource); }

Status OpenHook(Instance& in) {
  const Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  Rights& r = StateOf(in).rights;
  r = {Granted(in, "QMRECON"),  Granted(in, "QMREV"),   Granted(in, "QMBKZQDT"),
       Granted(in, "QMBKZQAJ"), Granted(in, "QMLOCKR"), Granted(in, "QMUNLKR"),
       Granted(in, "QMEXPORT"), Granted(in, "QMRVSECB")};
  return s;
}

// InitNonBlankFields: a new record holds no bank, so the lock goes; the
// rights are shown.
Status RecordInit(Instance& in) {
  BankReconState& st = StateOf(in);
  ReleaseBank(in, "InitNonBlankFields - Unlock");
  st.password_passed = false;
  const Rights& r = st.rights;
  SetFieldInt16(in, SWALLOWREC, r.reconcile);
  SetFieldInt16(in, SWALLOWREV, r.reverse);
  SetFieldInt16(in, SWALLOWDTE, r.dates);
  SetFieldInt16(in, SWALLOWADJ, r.adjust);
  SetFieldInt16(in, SWALLOWLCK, r.lock);
  SetFieldInt16(in, SWALLUNLCK, r.unlock);
  SetFieldInt16(in, SWALLEXPRT, r.do_export);
  SetFieldInt16(in, SWALLQMREV, r.reverse_sources);
  return 0;
}

// The bank lock goes with the instance, so that a screen closed without a
// new record leaves the bank free.
Status CloseHook(Instance& in) {
  ReleaseBank(in, "Close - Unlock");
  return CloseWithSlots(in);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = OpenHook;
  h.close = CloseHook;
  h.record_init = RecordInit;
  h.put = PutHook;
  h.get = GetHook;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMBANKZQ

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::transactions::QMBANKZQ::kLibrary,
                                  qm::framework::kProcessForm)
