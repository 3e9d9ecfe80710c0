// QM0090 per-user statement import settings (table QMZQMUL): one row per
// user, bank and uniquifier, with the settings the statement matching view
// (QM0096) reads and saves for the user and whether the bank takes part in
// the user's next multi-bank import (SWSELECTD).
//
// Selecting a bank (SWSELECTD 1) takes its statement-matching lock, the one
// QM0096 holds while the bank is put into it, and the instance keeps it
// until the bank is deselected, the instance closes, or Process 0
// deselects it. Rows of banks the user may not use are invisible: Read
// answers 9001, Fetch passes over them. Process 0 and 1 change only the
// session user's rows.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMPLIN/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQMUL/layout.h"
#include "views/shared/bank_access.h"
#include "views/matching/shared/bank_locks.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/chain.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/files.h"
#include "host/services/session.h"
#include "framework/forms/single_block.h"

namespace qm::matching::user_banks {
namespace {

using namespace framework;
namespace mul = QMZQMUL;
namespace plin = QMPLIN;
namespace bank = setup::QMBANK;
namespace rules = QMZQDF;

enum Slot : int { kPlinSlot, kBankSlot, kSecuritySlot, kOptionsSlot, kRulesSlot, kRowsSlot };

// Messages.
constexpr std::int32_t kUserBlank = 39150, kRuleSetBlank = 39151, kFileNeeded = 39152,
                       kFileMissing = 39155, kBankMissing = 37363, kBankInactive = 35680,
                       kNotZeroOrOne = 37304, kBankInUse = 38385;
constexpr Status kNotDone = 1000;
constexpr Status kSecurityRefused = 9001;
constexpr int kCodeSize = 12;

struct UserBanksState {
  std::int32_t last_uniquifier = 0;
  // The statement-matching locks held, by bank code.
  std::map<std::string, HeldBankLock> locks;
};
UserBanksState& StateOf(Instance& in) { return ViewStateOf<UserBanksState>(in); }

std::string UserId(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}

// The bank through the bank slot, without the bank view's own security
// test (the caller applies it): 0, or the read's status.
Status ReadBank(Instance& in, const std::string& code, ViewRecord* out) {
  QmViewHandle v;
  if (!SlotView(in, kBankSlot, &v)) return vs::kSubviewLoad;
  const ViewRecord b = SubviewRecord(in, kBankSlot);
  Chain c;
  c.Mode(b, kModeNoChecks).Run(SvInit, b).PutText(b, bank::BANKCODE, code).Run(SvRead, b);
  b.Mode(0);
  if (out != nullptr) *out = b;
  return c.status();
}

// The bank-security test: the rule of the bank view (bank_access.h). Quiet
// unless `loud`: a missing bank posts 37363 only then.
Status BankSecurityTest(Instance& in, const std::string& code, bool loud) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter) ||
      SessionBlockOf(in).security == 0)
    return 0;
  ViewRecord b;
  if (IsError(ReadBank(in, code, &b))) {
    if (loud) ErrPost(in, kBankMissing, MessageArg::Text(code));
    return 1020;
  }
  if (b.I16(bank::SWPWACTIVE) == 0) return 0;
  QmViewHandle security;
  setup::BankSecurityRow row;
  if (SlotView(in, kSecuritySlot, &security)) {
    const Status s = setup::BankSecurityRead(security, code, UserId(in), &row);
    if (IsError(s)) return s;
  }
  return setup::BankVisible(UserId(in), true, true, row.found) ? 0 : 1020;
}

void Reject(Instance& in) { PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue); }

int ValidUser(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (framework::ChecksOff(in) || !host::core::TextGet(value, 8).empty()) return 1;
  ErrPost(in, kUserBlank);
  Reject(in);
  return 0;
}

// A bank that exists and is active; posts why not.
bool BankUsable(Instance& in, const std::string& code) {
  ViewRecord b;
  if (IsError(ReadBank(in, code, &b))) {
    ErrPost(in, kBankMissing, MessageArg::Text(code));
    return false;
  }
  if (b.I16(bank::SWINACTIVE) != 0) {
    ErrPost(in, kBankInactive, MessageArg::Text(code));
    return false;
  }
  return true;
}

int ValidBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (framework::ChecksOff(in)) return 1;
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (BankSecurityTest(in, code, false) == 0 && BankUsable(in, code)) return 1;
  Reject(in);
  return 0;
}

// SWSELECTD: 1 only for a bank that can be imported (a rule set, a
// statement file that exists unless the format reads none) and whose
// statement-matching lock this instance gets.
bool SelectionPasses(Instance& in, std::int16_t value, std::int32_t field) {
  if (value != 0 && value != 1) {
    char description[61] = {};
    LoadString(in, in.def().fields[field].description, description, sizeof description);
    ErrPost(in, kNotZeroOrOne, MessageArg::Text(description),
            MessageArg::Text(std::to_string(value)));
    return false;
  }
  if (value == 0) return true;
  const std::string code = FieldText(in, mul::BANKCODE);
  if (!BankUsable(in, code)) return false;
  if (FieldText(in, mul::DEFCODE).empty()) {
    ErrPost(in, kRuleSetBlank);
    return false;
  }
  const std::string file = FieldText(in, mul::IMPFILE);
  if (file.empty()) {
    if (FieldInt16(in, mul::BANKNO) == 1) return true;
    ErrPost(in, kFileNeeded);
    return false;
  }
  if (!host::services::files::RegularFileExists(file)) {
    ErrPost(in, kFileMissing, MessageArg::Text(file));
    return false;
  }
  HeldBankLock& lock = StateOf(in).locks[code];
  if (lock.held() || lock.Take(in, code) == 0) return true;
  ErrPost(in, kBankInUse, MessageArg::Text(code));
  return false;
}

int ValidSelected(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeValuesAsGiven)) return 1;
  std::int16_t v = 0;
  std::memcpy(&v, value, sizeof v);
  if (SelectionPasses(in, v, field)) return 1;
  Reject(in);
  return 0;
}

void ReleaseBank(Instance& in, const std::string& code) {
  auto& locks = StateOf(in).locks;
  if (auto it = locks.find(code); it != locks.end()) {
    it->second.Release(in);
    locks.erase(it);
  }
}

// Fields 1 to 3 are stored records 0 to 2; from SWSELECTD on, n + 3.
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(mul::kDescriptions + n), 0,
          n <= mul::UNIQUIFIER ? n - 1 : n + 3,
          n == mul::USERID     ? ValidUser
          : n == mul::BANKCODE ? ValidBankCode
          : n == mul::SWSELECTD ? ValidSelected
                                : nullptr,
          nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<mul::kLastField>(Stored);
constexpr auto kExposed = AllFieldNumbers<mul::kLastField>();
constexpr std::int32_t kKey0[] = {mul::USERID, mul::BANKCODE, mul::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{mul::kDescriptions, 0, kKey0}};
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The last is a second instance of this view, for walks and uniquifiers.
constexpr SubviewEntry kSubviews[] = {Sub("QM0096"), Sub("QM0003"), Sub("QM0031"),
                                      Sub("QM0001"), Sub("QM0051"), Sub("QM0090")};

constexpr ViewDefinition kDefinition{
    {mul::kTable, mul::kLength, mul::kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys,
    kSubviews, {}, {}};
// The identifier list answers the single value 3.
constexpr LibraryConstants kConstants{
    mul::kRotoId, "qmzqmul", "67A", host::core::Date{20240101}, mul::kDescriptions,
    mul::kDescriptions, 31, 15, 3, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A new row takes the bank's settings that QM0096 loads for it (its
// template's, when the bank has one).
Status TakeBankSettings(Instance& in) {
  QmViewHandle v;
  if (!SlotView(in, kPlinSlot, &v)) return 0;
  const ViewRecord p = SubviewRecord(in, kPlinSlot);
  const std::string code = FieldText(in, mul::BANKCODE);
  if (p.Text(plin::BANKCODE) != code) {
    p.Mode(kModeNoChecks);
    p.PutText(plin::BANKCODE, code);
    p.Mode(0);
  }
  if (p.Text(plin::TEMPLATE).empty()) return 0;
  SetFieldText(in, mul::DEFCODE, p.Text(plin::DFAULTCODE));
  SetFieldInt16(in, mul::SWCLREPOST, p.I16(plin::SWCLEAR));
  SetFieldInt16(in, mul::SWCLREREC, p.I16(plin::SWPURGE));
  SetFieldInt16(in, mul::SWMATCHAMT, p.I16(plin::SWAMOUNTS));
  SetFieldInt16(in, mul::SWMTCHUNRC, p.I16(plin::SWUNRECON));
  SetFieldText(in, mul::REMARKS, p.Text(plin::REMARKS));
  SetFieldInt16(in, mul::BANKNO, p.I16(plin::BANKNO));
  SetFieldText(in, mul::BANKINFILE, p.Text(plin::BANKINFILE));
  SetFieldText(in, mul::IMPFILE, p.Text(plin::IMPORTFILE));
  return 0;
}

// DEFCODE gives the row the format number of its "OTHER" rule.
Status RuleFormat(Instance& in) {
  QmViewHandle v;
  if (!SlotView(in, kRulesSlot, &v)) return kNotDone;
  const std::string filter = "DFAULTCODE = " + host::db::FilterQuote(FieldText(in, mul::DEFCODE)) +
                             " AND CATEGORY = \"OTHER\"";
  if (IsError(SvOrder(v, 1)) || IsError(SvBrowse(v, filter.c_str(), 1)) || SvFetch(v) != 0)
    return kNotDone;
  SetFieldInt16(in, mul::BANKNO, SubviewRecord(in, kRulesSlot).I16(rules::BANKNO));
  return 0;
}

Status PutHook(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter)) return s;
  if (field == mul::DEFCODE) return Merge(s, RuleFormat(in));
  if (field == mul::SWSELECTD && FieldInt16(in, mul::SWSELECTD) == 0)
    ReleaseBank(in, FieldText(in, mul::BANKCODE));
  if ((field == mul::BANKCODE || field == mul::SWSELECTD) && FieldInt32(in, mul::UNIQUIFIER) == 0)
    return Merge(s, TakeBankSettings(in));
  return s;
}

// The next uniquifier: above the last this instance handed out and above
// every row of the same user and bank.
std::int32_t NextUniquifier(Instance& in) {
  UserBanksState& st = StateOf(in);
  QmViewHandle v;
  if (SlotView(in, kRowsSlot, &v)) {
    const ViewRecord r = SubviewRecord(in, kRowsSlot);
    const std::string filter = "USERID = " + host::db::FilterQuote(FieldText(in, mul::USERID)) +
                               " AND BANKCODE = " +
                               host::db::FilterQuote(FieldText(in, mul::BANKCODE));
    r.Mode(kModeNoValidation);
    if (!IsError(SvOrder(v, 0)) && !IsError(SvBrowse(v, filter.c_str(), 0)) && SvFetch(v) == 0)
      st.last_uniquifier = std::max(st.last_uniquifier, r.I32(mul::UNIQUIFIER));
    r.Mode(0);
  }
  return ++st.last_uniquifier;
}

Status Insert(Instance& in) {
  if (!in.InMode(kModeSystemWriter)) {
    if (FieldText(in, mul::DEFCODE).empty()) {
      ErrPost(in, kRuleSetBlank);
      return kNotDone;
    }
    if (FieldText(in, mul::IMPFILE).empty() && FieldInt16(in, mul::BANKNO) != 1) {
      ErrPost(in, kFileNeeded);
      return kNotDone;
    }
  }
  SetFieldInt32(in, mul::UNIQUIFIER, NextUniquifier(in));
  return VwInsert(in);
}

Status RecordDefaults(Instance& in) {
  SetFieldText(in, mul::USERID, UserId(in));
  SetFieldInt32(in, mul::UNIQUIFIER, 0);
  SetFieldInt16(in, mul::SWSELECTD, 0);
  SetFieldInt16(in, mul::SWEARLSTDT, 0);
  for (std::int32_t f :
       {mul::SWMATCHAMT, mul::SWCLREREC, mul::SWMTCHUNRC, mul::SWLATRSTDT, mul::SWMATCHERR})
    SetFieldInt16(in, f, 1);
  return 0;
}

struct RowKey {
  std::string bank;
  std::int32_t uniquifier;
};

// Process 0 and 1: SWSELECTD of each of the session user's rows (of banks
// the user may use) set where the value passes its check.
Status Process(Instance& in) {
  const std::int16_t command = FieldInt16(in, mul::PROCESSCMD);
  if (command != 0 && command != 1) return 0;
  QmViewHandle v;
  if (!SlotView(in, kRowsSlot, &v)) return kNotDone;
  const ViewRecord r = SubviewRecord(in, kRowsSlot);
  const std::string user = UserId(in);
  const std::string filter = "USERID = " + host::db::FilterQuote(user);
  std::vector<RowKey> rows;
  if (IsError(SvOrder(v, 0)) || IsError(SvBrowse(v, filter.c_str(), 1))) return kNotDone;
  while (SvFetch(v) == 0) rows.push_back({r.Text(mul::BANKCODE), r.I32(mul::UNIQUIFIER)});
  for (const RowKey& k : rows) {
    RecordInit(in, 1);
    SetFieldText(in, mul::USERID, user);
    SetFieldText(in, mul::BANKCODE, k.bank);
    SetFieldInt32(in, mul::UNIQUIFIER, k.uniquifier);
    if (RunOwnOperation(in, QM_OP_READ) != 0) continue;
    if (!SelectionPasses(in, command, mul::SWSELECTD)) continue;
    if (command == 0) ReleaseBank(in, k.bank);
    SetFieldInt16(in, mul::SWSELECTD, command);
    RunOwnOperation(in, QM_OP_UPDATE);
  }
  return 0;
}

Status OpenHook(Instance& in) { return SessionBlockOpen(in); }

// The locks go with the instance.
Status CloseHook(Instance& in) {
  for (auto& [code, lock] : StateOf(in).locks) lock.Release(in);
  StateOf(in).locks.clear();
  return CloseWithSlots(in);
}

// Read: a row of a bank the user may not use answers 9001.
Status ReadRow(Call& c) {
  const Status s = OpRead(c);
  if (IsError(s)) return s;
  if (BankSecurityTest(c.in(), FieldText(c.in(), mul::BANKCODE), false) == 0) return s;
  RecordInit(c.in(), 1);
  return kSecurityRefused;
}

// Fetch passes over the rows of banks the user may not use.
Status FetchVisible(Call& c, Status (*fetch)(Call&)) {
  for (;;) {
    const Status s = fetch(c);
    if (IsError(s) || BankSecurityTest(c.in(), FieldText(c.in(), mul::BANKCODE), false) == 0)
      return s;
  }
}
Status FetchRow(Call& c) { return FetchVisible(c, OpFetch); }
Status FetchLockRow(Call& c) { return FetchVisible(c, OpFetchLock); }

constexpr Operation kOperations[] = {
    {QM_OP_READ, true, Snap::kAttributes, ReadRow},
    {QM_OP_FETCH, true, Snap::kAttributes, FetchRow},
    {QM_OP_FETCH_LOCK, true, Snap::kAttributes, FetchLockRow},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h = framework::SingleBlockHooks(RecordDefaults);
  h.open = OpenHook;
  h.close = CloseHook;
  h.put = PutHook;
  h.insert = Insert;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::user_banks

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::matching::user_banks::kLibrary,
                                  qm::matching::user_banks::kForm)
