// QM0096 statement matching (process view QMPLIN, no table): the screen puts
// a bank, which loads the bank, its settings template and the user's import
// settings and takes the bank's statement-matching lock, then puts a command
// into PROCESSCMD and runs Process (engine/statement_commands.cc).
//
// A user who puts a bank another session holds sees it with SWBKLOCKED 1
// and works read only: the commands that change data refuse (MayWrite).
// BANKPW never holds a stored value: a password put into it is checked with
// the bank security's own check and not kept, so a Get answers blanks.
#include <array>
#include <cstring>
#include <string>

#include "QMBANK/layout.h"
#include "QMPLIN/statement_matching.h"
#include "QMPLIN/user_settings.h"
#include "views/shared/bank_access.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
#include "host/services/files.h"
#include "host/services/session.h"

namespace qm::matching::QMPLIN {

using namespace framework;
namespace bank = setup::QMBANK;

MatchingState& StateOf(Instance& in) { return ViewStateOf<MatchingState>(in); }

bool Slot(Instance& in, int slot, QmViewHandle* out) { return SlotView(in, slot, out); }

std::string SessionUser(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}

bool MayWrite(Instance& in) {
  const MatchingState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty() || !st.bank_lock.holds(code)) {
    ErrPost(in, kBankInUse, MessageArg::Text(code));
    return false;
  }
  if (FieldInt16(in, SWBNKPW) != 0 && !st.password_passed) {
    ErrPost(in, kPasswordNeeded, MessageArg::Text(code));
    return false;
  }
  return true;
}

void TakeBankLock(Instance& in) {
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty()) return;
  if (StateOf(in).bank_lock.Take(in, code) == 0) return;
  SetFieldInt16(in, SWBKLOCKED, 1);
  if (FieldInt32(in, COUNTER) != 9999) ErrPost(in, kBankInUse, MessageArg::Text(code));
}

namespace {

// Presentation lists.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr std::uint16_t kNoYesStrings[] = {18000, 18001};
constexpr std::uint16_t kFormatStrings[] = {18005, 18006};
constexpr std::uint16_t kCommandStrings[] = {18015, 18016, 18017, 18018, 18019, 18020, 18021,
                                             18022, 18023, 18025, 18026, 18027, 18028, 18029,
                                             18036, 18043, 18044, 18045, 18046};
constexpr std::uint16_t kSequenceStrings[] = {18030, 18031, 18032, 18033, 18034, 18035};
constexpr std::uint16_t kMatchFieldStrings[] = {18037, 18038, 18039, 18040};
constexpr Presentation kNoYes{'L', 2, 0, nullptr, kValues, kNoYesStrings};
constexpr Presentation kFormats{'L', 2, 0, nullptr, kValues, kFormatStrings};
constexpr Presentation kCommands{'L', 19, 0, nullptr, kValues, kCommandStrings};
constexpr Presentation kSequences{'L', 6, 0, nullptr, kValues, kSequenceStrings};
constexpr Presentation kMatchFields{'L', 4, 0, nullptr, kValues, kMatchFieldStrings};

int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidRuleSet(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidImportFile(Instance& in, std::int32_t field, const std::uint8_t* value);

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n)
    f[n] = {static_cast<std::uint16_t>(kDescriptions + n), 0, n - 1, nullptr, nullptr, 0, 0};
  for (std::int32_t n : {SWAMOUNTS, SWCLEAR, SWUNRECON, SWPURGE, SWREVERSE, SWBANKDATA,
                         SWTAXTRACK, SWLATRSTDT})
    f[n].presentation = &kNoYes;
  f[FORMAT].presentation = &kFormats;
  f[PROCESSCMD].presentation = &kCommands;
  f[ZQMTCHSEQ].presentation = &kSequences;
  f[MATCHFLD].presentation = &kMatchFields;
  f[BANKCODE].validate = ValidBankCode;
  f[DFAULTCODE].validate = ValidRuleSet;
  f[IMPORTFILE].validate = ValidImportFile;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr std::array<std::int32_t, kLastField> MakeExposed() {
  std::array<std::int32_t, kLastField> e{};
  for (int n = 0; n < kLastField; ++n) e[n] = n + 1;
  return e;
}
constexpr auto kExposed = MakeExposed();

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0003"), Sub("QM0031"), Sub("QM0004"), Sub("QM0067"), Sub("QM0068"), Sub("QM0018"),
    Sub("QM0042"), Sub("QM0049"), Sub("QM0051"), Sub("GL0001"), Sub("QM0009"), Sub("QM0010"),
    Sub("QM0014"), Sub("QM0011"), Sub("QM0012"), Sub("QM0012"), Sub("QM0403"), Sub("QM0404"),
    Sub("AR0037"), Sub("AP0026"), Sub("QM0407"), Sub("QM0408"), Sub("QM0405"), Sub("QM0406"),
    Sub("QM0016"), Sub("QM0057"), Sub("QM0090"), Sub("QM0062"), Sub("QM0065"), Sub("QM0066"),
    Sub("QM0069"), Sub("QM0070"), Sub("QM0071"), Sub("BK0870"), Sub("BK0001"),
    // Second instances (kLineRowsSlot, kTransactionRowsSlot, kBankRowsSlot).
    Sub("QM0042"), Sub("QM0018"), Sub("QM0003"),
    // The lines' selection (kLineSelectionSlot), its filter run by the store.
    {"QM0042", framework::kOpenServerFilter, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmplin", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr int kCodeSize = 12;
constexpr Status kSecurityRefused = 9001;

// Reads `code` through the bank slot: the read's status.
Status ReadBank(Instance& in, std::string_view code) {
  QmViewHandle b;
  if (!Slot(in, kBankSlot, &b)) return vs::kSubviewLoad;
  const ViewRecord r = SubviewRecord(in, kBankSlot);
  Status s = SvInit(b);
  if (!IsError(s)) s = r.PutText(bank::BANKCODE, code);
  if (!IsError(s)) s = SvRead(b);
  return s;
}

void Reject(Instance& in) { PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue); }

// BANKCODE: a bank the user may read; a blank code passes.
int ValidBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (code.empty()) return 1;
  const Status s = ReadBank(in, code);
  if (!IsError(s)) return 1;
  if (s == kSecurityRefused)
    ErrPost(in, kBankRefused, MessageArg::Text(SessionUser(in)), MessageArg::Text(code));
  else
    ErrPost(in, kBankMissing, MessageArg::Text(code));
  Reject(in);
  return 0;
}

int ValidRuleSet(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (FieldInt16(in, BATCHTYPE) == 3) return 1;
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (code.empty()) {
    ErrPost(in, kRuleSetBlank);
    Reject(in);
    return 0;
  }
  if (OtherRule(in, code, nullptr)) return 1;
  ErrPost(in, kRuleSetNoOther, MessageArg::Text(code));
  Reject(in);
  return 0;
}

// Only while the verify hook armed it: a statement file that exists as a
// regular file (a folder or a device is no statement).
int ValidImportFile(Instance& in, std::int32_t, const std::uint8_t* value) {
  MatchingState& st = StateOf(in);
  if (!st.importfile_armed) return 1;
  if (FieldInt16(in, BATCHTYPE) == 3 || FieldInt16(in, BANKNO) == 1) return 1;
  const std::string path = host::core::TextGet(value, FieldOf(in.def(), IMPORTFILE).size);
  if (path.empty()) {
    ErrPost(in, kImportFileBlank);
    Reject(in);
    return 0;
  }
  if (host::services::files::RegularFileExists(path)) return 1;
  ErrPost(in, kImportFileMissing, MessageArg::Text(path));
  Reject(in);
  return 0;
}

// A put of BANKCODE that passed its check: the lock moves to the new bank
// (or goes, for a blank code) and the bank's security switches are shown.
Status SelectBank(Instance& in) {
  MatchingState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  st.bank_lock.Release(in);
  st.password_passed = false;
  SetFieldInt16(in, SWBKLOCKED, 0);
  std::memset(in.FieldPtr(WEBLOCKRSC), 0, FieldOf(in.def(), WEBLOCKRSC).size);
  if (code.empty()) return 0;
  const ViewRecord b = SubviewRecord(in, kBankSlot);
  SetFieldInt16(in, SWPWACTIVE, b.I16(bank::SWPWACTIVE));
  SetFieldInt16(in, SWBNKPW, b.I16(bank::SWBNKPW));
  SetFieldInt16(in, SWINACTIVE, b.I16(bank::SWINACTIVE));
  TakeBankLock(in);
  return 0;
}

// Bank load: what the import and matching need of the bank, the template,
// the reload and the user's settings.
Status BankLoad(Instance& in) {
  MatchingState& st = StateOf(in);
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty()) return 0;
  const Status read = ReadBank(in, code);
  if (IsError(read)) {
    ErrPost(in, kBankNotFound, MessageArg::Text(code));
    return read;
  }
  const ViewRecord b = SubviewRecord(in, kBankSlot);
  SetFieldText(in, BANKNAME, b.Text(bank::BANKNAME).substr(0, 50));
  SetFieldInt16(in, SWTAXTRACK, b.I16(bank::SWTAXTRACK));
  SetFieldText(in, CODECURN, b.Text(bank::CODECURN));
  st.currency = b.Text(bank::CODECURN);
  st.bank_decimals = b.I16(bank::BANKNODEC);
  st.imported = st.stored_imported = b.Dec(bank::PLINIMP);
  st.matched = st.stored_matched = b.Dec(bank::PLINMATCH);
  st.previous = st.stored_previous = b.Dec(bank::PLINPREV);
  st.tax_group = b.Text(bank::TAXGROUP);
  st.class_type = b.I16(bank::CLASSTYPE);
  st.rate_type = b.Text(bank::RATETYPE);
  st.period_start = b.Day(bank::DATEPDSTRT);
  st.period_end = b.Day(bank::DATEPDEND);
  RememberTemplate(in);
  ReadTemplate(in);
  Reload(in);
  return ReadUserSettings(in);
}

Status PasswordPut(Instance& in, const void* buffer, std::int32_t size) {
  MatchingState& st = StateOf(in);
  QmViewHandle security;
  st.password_passed = Slot(in, kSecuritySlot, &security) &&
                       setup::TypedBankPasswordMatches(security, FieldText(in, BANKCODE),
                                                       SessionUser(in), buffer, size);
  if (st.password_passed) return 0;
  ErrPost(in, setup::kBankPasswordWrong);
  return vs::kInvalidValue;
}

// WEBLOCKRSC: the screen hands back a lock it took for this instance; only
// the lock the instance holds is released, never another session's or
// another instance's.
Status WebLockPut(Instance& in, const void* buffer, std::int32_t size) {
  MatchingState& st = StateOf(in);
  const std::string given =
      host::core::Trimmed(host::core::TextGet(static_cast<const std::uint8_t*>(buffer), size));
  if (given.empty() || !st.bank_lock.held()) return 0;
  const std::string held = st.bank_lock.name();
  const std::string full = host::core::Trimmed(ResourceName(OrgIdOf(in), held));
  if (given == held || given == full) {
    st.bank_lock.Release(in);
    SetFieldInt16(in, SWBKLOCKED, 0);
  }
  return 0;
}

bool SettingsField(std::int32_t field) {
  switch (field) {
    case FORMAT: case SWAMOUNTS: case SWCLEAR: case SWUNRECON: case SWPURGE: case SWREVERSE:
    case BANKINFILE: case IMPORTFILE: case REMARKS: case SWLATRSTDT: case MATCHFLD:
    case SWMATCHERR:
      return true;
    default:
      return false;
  }
}

Status PutHook(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  if (field == BANKPW) return PasswordPut(in, buffer, size);
  if (field == WEBLOCKRSC) return WebLockPut(in, buffer, size);
  // Locking the transactions a posting reconciles is the right QMLOCKR's:
  // the screen's check, made again here for any other caller.
  if (field == SWLCKTRNS && size >= 2 && !UserGranted(in, "QMLOCKR")) {
    std::int16_t value = 0;
    std::memcpy(&value, buffer, sizeof value);
    if (value == 1) {
      ErrPost(in, kLockRightMissing);
      return kNotDone;
    }
  }
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s)) return s;
  // Under the no-checks mode (another view loading a bank's settings) only
  // the bank load runs; it takes no lock.
  if (in.InMode(kModeNoChecks)) return field == BANKCODE ? BankLoad(in) : s;
  if (field == BANKCODE) {
    SelectBank(in);
    return BankLoad(in);
  }
  if (field == DFAULTCODE) {
    DefaultRuleAndFormat(in);
    return SaveSettings(in);
  }
  if (SettingsField(field)) return SaveSettings(in);
  if (field == SWBANKDATA) {
    Reload(in);
    return 0;
  }
  if (field == COUNTER) {
    MatchingState& st = StateOf(in);
    st.line_counter = 0;
    // The run's matched and reconciled totals start from nothing: what the
    // run adds is its change to the bank's stored totals.
    st.matched = st.stored_matched = host::core::Decimal(0, 3);
    st.previous = st.stored_previous = host::core::Decimal(0, 3);
    return 0;
  }
  return s;
}

// BANKPW is never handed out, even as the bytes a put left.
Status GetHook(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if (field == BANKPW && buffer != nullptr && size > 0) {
    std::memset(buffer, ' ', static_cast<std::size_t>(size));
    return 0;
  }
  return ProcessGet(in, field, buffer, size);
}

// Verify checks IMPORTFILE too; a failed verification leaves the check
// armed for the next one.
Status VerifyHook(Instance& in) {
  MatchingState& st = StateOf(in);
  st.importfile_armed = true;
  const Status s = VwVerify(in, true);
  if (s == 0 || s == 10 || s < 0) st.importfile_armed = false;
  return s;
}

Status OpenHook(Instance& in) {
  const Status s = SessionBlockOpen(in);
  if (IsError(s)) return s;
  MatchingState& st = StateOf(in);
  st = MatchingState{};
  st.class_type = 2;
  return s;
}

Status RecordInit(Instance& in) {
  MatchingState& st = StateOf(in);
  SetFieldInt16(in, BANKNO, 1);
  SetFieldInt16(in, FORMAT, 1);
  for (std::int32_t f : {SWAMOUNTS, SWUNRECON, SWPURGE, SWLATRSTDT, SWMATCHERR})
    SetFieldInt16(in, f, 1);
  SetFieldText(in, VERSION, "5.4A");
  st.line_counter = 0;
  st.imported = st.matched = st.previous = host::core::Decimal(0, 3);
  st.stored_imported = st.stored_matched = st.stored_previous = host::core::Decimal(0, 3);
  st.class_type = 1;
  st.importfile_armed = false;
  return 0;
}

// The bank lock goes with the instance.
Status CloseHook(Instance& in) {
  StateOf(in).bank_lock.Release(in);
  return CloseWithSlots(in);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = OpenHook;
  h.close = CloseHook;
  h.record_init = RecordInit;
  h.put = PutHook;
  h.get = GetHook;
  h.verify = VerifyHook;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::QMPLIN

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::matching::QMPLIN::kLibrary, qm::framework::kProcessForm)
