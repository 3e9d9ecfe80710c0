// The rules of the payee bank details, shared by QM0102 (current layout)
// and QM0904 (the 6.2 layout): payee_rules.h.
//
// Every change to the details is audited in QM0104. The first audited change
// of an edit writes a before-row with the record's values as they were
// loaded and an after-row, which each further change of the edit fills with
// its new value; Insert, Update, Delete and Post end the edit, and so does
// loading another record (its changes would not be this edit's). A delete
// writes one row, "*** Bank Deleted ***". The audit sequence continues from
// the highest UNIQUIFIER of the audit table (10 when it is empty).
#include "QMYPMISC/payee_rules.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QMYPAUDT/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPMISC/layout.h"
#include "views/setup/shared/eft_descriptions.h"
#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/table.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::eft_payees {

using namespace framework;

std::int32_t Field(const Instance& in, std::int32_t current) {
  const bool old = in.def().stored.length == kOldLength;
  return old && current > QMYPMISC::UNIQUIFIER ? current - 1 : current;
}

namespace {

using host::core::FieldType;

// The first of the payee's description parts (eft_descriptions.h).
constexpr std::int32_t kPartsBase = QMYPMISC::MYSTMTDESC;
constexpr std::int32_t kMyNoLists = kPartsBase + eft::kMyCount;
constexpr std::int32_t kBenNoLists = kPartsBase + eft::kBenCount;
enum Slot : int { kQM0003, kQM0101, kQM0104, kQM0031, kQM0001 };
constexpr int kCodeSize = 12;

// An audited field of the payee, where its value goes in an audit row and how
// much of it a before-row keeps.
struct Audited {
  std::int32_t own, audit, before_size;
};
constexpr Audited kAudited[] = {
    {QMYPMISC::EFTDESC, QMYPAUDT::EFTDESC, 50}, {QMYPMISC::BANKNAME, QMYPAUDT::BANKNAME, 50},
    {QMYPMISC::ACCOUNT, QMYPAUDT::ACCOUNT, 30}, {QMYPMISC::BRANCH, QMYPAUDT::BRANCH, 20},
    {QMYPMISC::ACCTYPE, QMYPAUDT::ACCTYPE, 2},  {QMYPMISC::BANKID, QMYPAUDT::BANKID, 12},
    {QMYPMISC::PAYDETL, QMYPAUDT::PAYDETL, 75},
};
constexpr Audited kBeforeOnly[] = {{QMYPMISC::ADDINFO1, QMYPAUDT::ADDINFO1, 25},
                                   {QMYPMISC::ADDINFO2, QMYPAUDT::ADDINFO2, 25},
                                   {QMYPMISC::BOPREF, QMYPAUDT::BOPREF, 15}};

struct State {
  std::int32_t highest = 0;       // highest audit sequence seen; 0: not looked yet
  std::int32_t edit_row = 0;      // the edit's after-row; 0: no edit open
  std::string edit_user_id;       // its USERID text
  std::string loaded_bank;        // BANKCODE of the record as loaded
  std::vector<std::uint8_t> loaded;  // the record as loaded (the "stored values")
  std::int16_t eft_array = 0;     // of the EFT bank last checked
  std::string opt_field3;
};
State& StateOf(Instance& in) { return ViewStateOf<State>(in); }

// Reads the EFT bank of `code` into slot QM0101; false when it has none.
bool ReadEftBank(Instance& in, const std::string& code, QmViewHandle* v) {
  return framework::SlotView(in, kQM0101, v) &&
         !IsError(framework::ViewRecord(*v).PutText(QMYPBANK::BANKCODE, code)) &&
         !IsError(SvRead(*v));
}

// The description parts of the EFT bank read in `bank` for each side whose
// count is 0.
void CopyDefaultParts(Instance& in, QmViewHandle bank) {
  if (FieldInt16(in, Field(in, kMyNoLists)) == 0) eft::CopyParts(in, Field(in, kPartsBase), bank, false);
  if (FieldInt16(in, Field(in, kBenNoLists)) == 0) eft::CopyParts(in, Field(in, kPartsBase), bank, true);
}

void CopyBankSettings(Instance& in) {
  QmViewHandle v;
  if (ReadEftBank(in, FieldText(in, Field(in, QMYPMISC::BANKCODE)), &v)) CopyDefaultParts(in, v);
}

// Only open mode 6 takes every value unchecked; modes 3 and 10 skip the
// required-field checks alone (ValidRequired), so that even a system writer
// cannot name a paying bank without EFT settings.
bool SkipChecks(const Instance& in) { return in.InMode(framework::kModeNoChecks); }

// The rows written in open mode 6 (the EFT upgrade rebuilding the payees)
// or by a system writer (instance mode 10) are not a user's edits: they
// write no audit rows.
bool WritesAudit(const Instance& in) {
  return !in.InMode(framework::kModeNoChecks) && !in.InMode(framework::kModeSystemWriter);
}

int CheckBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (SkipChecks(in) || FieldText(in, Field(in, QMYPMISC::MISCCODE)).empty()) return 1;
  const std::string code = host::core::TextGet(value, kCodeSize);
  QmViewHandle v;
  if (!ReadEftBank(in, code, &v)) {
    ErrPost(in, 37350, MessageArg::Text(code));
    return 0;
  }
  State& state = StateOf(in);
  state.eft_array = framework::ViewRecord(v).I16(QMYPBANK::EFTARRAY);
  state.opt_field3 = framework::ViewRecord(v).Text(QMYPBANK::OPTFIELD3);
  CopyDefaultParts(in, v);
  return 1;
}

// A blank text refused with `message` naming the bank, but in the modes
// that take values without checks.
int ValidRequired(Instance& in, std::int32_t field, const std::uint8_t* value,
                  std::int32_t message) {
  if (ChecksOff(in) || !host::core::TextGet(value, FieldOf(in.def(), field).size).empty())
    return 1;
  ErrPost(in, message, MessageArg::Text(FieldText(in, Field(in, QMYPMISC::BANKCODE))));
  return 0;
}

}  // namespace

int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return CheckBankCode(in, field, value);
}
int ValidBankName(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return ValidRequired(in, field, value, 37359);
}
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return ValidRequired(in, field, value, 37353);
}
int ValidOwnDivider(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return SkipChecks(in) ? 1 : eft::ValidOwnDivider(in, field, value);
}

namespace {

// ---- The audit ----

// The highest UNIQUIFIER of the audit table, asked of the store in one
// statement rather than by browsing every row through the audit view. The
// audit view holds no pending rows of this instance yet (the instance
// numbers every row it writes there from this answer on, and asks once),
// and other sessions' pending rows are seen by neither way; 0 when the
// table is empty or cannot be read.
std::int32_t HighestSequence(Instance& in) {
  std::unique_ptr<host::db::Table> table;
  std::int64_t highest = 0;
  if (!DatabaseOf(in) || DatabaseOf(in)->OpenTable("QMYPAUDT", &table) != 0 ||
      table->Highest("UNIQUIFIER", &highest) != 0)
    return 0;
  return static_cast<std::int32_t>(highest);
}

std::int32_t NextSequence(Instance& in) {
  State& state = StateOf(in);
  if (state.highest == 0) {
    const std::int32_t found = HighestSequence(in);
    state.highest = found > 0 ? found : 10;
  }
  return ++state.highest;
}

// A new audit row of the payee with sequence `n` under USERID `user_id`.
Status StartRow(Instance& in, QmViewHandle audit, std::int32_t n, const std::string& user_id) {
  Status s = SvInit(audit);
  if (IsError(s)) return s;
  framework::ViewRecord(audit).PutText(QMYPAUDT::MISCCODE, FieldText(in, Field(in, QMYPMISC::MISCCODE)));
  framework::ViewRecord(audit).PutText(QMYPAUDT::BANKCODE, FieldText(in, Field(in, QMYPMISC::BANKCODE)));
  framework::ViewRecord(audit).PutText(QMYPAUDT::USERID, user_id);
  if (host::services::Session* session = SessionOf(in)) {
    std::uint8_t date[5];
    host::core::DateWrite(session->date(), date);
    SvPut(audit, QMYPAUDT::DATE, date, sizeof date, 0);
  }
  return SvPut(audit, QMYPAUDT::UNIQUIFIER, &n, sizeof n, 0);
}

// The sequence as text, right-aligned in 6 characters.
std::string SequenceText(std::int32_t n) {
  std::string digits = std::to_string(n);
  return digits.size() < 6 ? std::string(6 - digits.size(), ' ') + digits : digits;
}

Status PutAudited(Instance& in, QmViewHandle audit, const Audited& a, const std::uint8_t* record,
                  int limit) {
  const FieldRecord& f = FieldOf(in.def(), Field(in, a.own));
  const std::uint8_t* p = record + f.offset;
  if (f.type == FieldType::kInt16) return SvPut(audit, a.audit, p, 2, 0);
  return framework::ViewRecord(audit).PutText(
      a.audit, host::core::TextGet(p, limit < f.size ? limit : f.size));
}

// Opens the edit: the before-row and the after-row. False when the audit view
// cannot be had.
bool EnsureEdit(Instance& in, QmViewHandle* audit) {
  if (!WritesAudit(in) || !framework::SlotView(in, kQM0104, audit)) return false;
  State& state = StateOf(in);
  if (state.edit_row != 0) return true;
  const std::int32_t before = NextSequence(in);
  state.edit_user_id = SequenceText(before);
  const std::uint8_t* stored =
      state.loaded.size() == in.def().stored.length ? state.loaded.data() : in.FieldPtr(1);
  if (IsError(StartRow(in, *audit, before, state.edit_user_id))) return false;
  for (const Audited& a : kAudited) PutAudited(in, *audit, a, stored, a.before_size);
  for (const Audited& a : kBeforeOnly) PutAudited(in, *audit, a, stored, a.before_size);
  if (IsError(SvInsert(*audit))) return false;
  const std::int32_t after = NextSequence(in);
  if (IsError(StartRow(in, *audit, after, state.edit_user_id)) || IsError(SvInsert(*audit)))
    return false;
  state.edit_row = after;
  return true;
}

// Writes the new value of `field` into the edit's after-row.
Status AuditChange(Instance& in, std::int32_t field) {
  QmViewHandle audit;
  if (!EnsureEdit(in, &audit)) return 0;
  State& state = StateOf(in);
  StartRow(in, audit, state.edit_row, state.edit_user_id);
  if (IsError(SvRead(audit))) return 0;
  const bool payer = field == Field(in, kMyNoLists) || field == Field(in, kPartsBase) + eft::kMy1 ||
                     field == Field(in, kPartsBase) + eft::kMy2 || field == Field(in, kPartsBase) + eft::kMy3;
  const bool payee = field == Field(in, kBenNoLists) || field == Field(in, kPartsBase) + eft::kBen1 ||
                     field == Field(in, kPartsBase) + eft::kBen2 || field == Field(in, kPartsBase) + eft::kBen3;
  if (payer)
    framework::ViewRecord(audit).PutText(QMYPAUDT::ADDINFO1,
                                         eft::DescriptionNames(in, Field(in, kPartsBase), false));
  if (payee)
    framework::ViewRecord(audit).PutText(QMYPAUDT::ADDINFO2,
                                         eft::DescriptionNames(in, Field(in, kPartsBase), true));
  for (const Audited& a : kAudited)
    if (Field(in, a.own) == field) PutAudited(in, audit, a, in.FieldPtr(1), FieldOf(in.def(), field).size);
  return SvUpdate(audit);
}

bool IsAudited(Instance& in, std::int32_t field) {
  for (const Audited& a : kAudited)
    if (Field(in, a.own) == field) return true;
  return field == Field(in, kMyNoLists) || field == Field(in, kBenNoLists) || field == Field(in, kPartsBase) + eft::kMy1 ||
         field == Field(in, kPartsBase) + eft::kMy2 || field == Field(in, kPartsBase) + eft::kMy3 ||
         field == Field(in, kPartsBase) + eft::kBen1 || field == Field(in, kPartsBase) + eft::kBen2 ||
         field == Field(in, kPartsBase) + eft::kBen3;
}

void EndEdit(Instance& in) { StateOf(in).edit_row = 0; }

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (FieldText(in, Field(in, QMYPMISC::MISCCODE)).empty() || FieldText(in, Field(in, QMYPMISC::BANKCODE)).empty())
    return 0;
  if (field == Field(in, QMYPMISC::BANKCODE)) {
    QmViewHandle audit;
    // Only a loaded record changes its bank: on a new record (or one being
    // keyed for a Read) the Insert opens the edit.
    if (RecordLoadedMark(in) && FieldText(in, Field(in, QMYPMISC::BANKCODE)) != StateOf(in).loaded_bank)
      EnsureEdit(in, &audit);
    return 0;
  }
  return IsAudited(in, field) ? AuditChange(in, field) : 0;
}

// Every record loaded (initialised, read, fetched) ends the edit and is the
// "stored values" of the next one.
Status RowLoaded(Instance& in) {
  State& state = StateOf(in);
  state.edit_row = 0;
  state.loaded_bank = FieldText(in, Field(in, QMYPMISC::BANKCODE));
  const std::uint8_t* record = in.FieldPtr(1);
  state.loaded.assign(record, record + in.def().stored.length);
  return 0;
}

Status CopyWhenDefaults(Instance& in) {
  if (FieldInt16(in, Field(in, kMyNoLists)) == 0 || FieldInt16(in, Field(in, kBenNoLists)) == 0) CopyBankSettings(in);
  return 0;
}

Status Insert(Instance& in) {
  CopyWhenDefaults(in);
  const Status s = VwInsert(in);
  if (!IsError(s)) {
    QmViewHandle audit;
    EnsureEdit(in, &audit);
    for (const Audited& a : kAudited) AuditChange(in, Field(in, a.own));
    AuditChange(in, Field(in, kMyNoLists));
    AuditChange(in, Field(in, kBenNoLists));
  }
  EndEdit(in);
  return s;
}

Status Update(Instance& in) {
  CopyWhenDefaults(in);
  const Status s = VwUpdate(in);
  EndEdit(in);
  return s;
}

Status Delete(Instance& in) {
  const Status s = VwDelete(in);
  QmViewHandle audit;
  if (!IsError(s) && WritesAudit(in) && framework::SlotView(in, kQM0104, &audit)) {
    const std::int32_t n = NextSequence(in);
    if (!IsError(StartRow(in, audit, n, SequenceText(n)))) {
      framework::ViewRecord(audit).PutText(QMYPAUDT::BANKNAME, "*** Bank Deleted ***");
      if (!IsError(SvInsert(audit))) SvPost(audit);
    }
  }
  EndEdit(in);
  return s;
}

Status RevisionEvent(Instance& in, std::int32_t operation) {
  if (operation == -10101) {
    QmViewHandle audit;
    if (framework::SlotView(in, kQM0104, &audit)) SvPost(audit);
    EndEdit(in);
  }
  return 0;
}

Status Process(Instance& in) {
  CopyBankSettings(in);
  return 0;
}

}  // namespace

Hooks PayeeHooks() {
  Hooks h;
  h.field_changed = h.field_changed_short = ShortPutFieldChanged<FieldChanged>;
  h.calc_fields = RowLoaded;
  h.insert = Insert;
  h.update = Update;
  h.remove = Delete;
  h.revision_event = RevisionEvent;
  h.process = Process;
  h.close = framework::CloseWithSlots;
  return h;
}

}  // namespace qm::setup::eft_payees
