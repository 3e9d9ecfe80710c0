// QM0102 payee bank details (table QMYPMISC): for each miscellaneous code and
// paying cash book bank, the payee's bank details an EFT payment needs and
// the payee's own choice of statement descriptions (a count of 0 takes the
// EFT bank's parts, copied into the record).
//
// Every change to the details is audited in QM0104. The first audited change
// of an edit writes a before-row with the record's values as they were
// loaded and an after-row, which each further change of the edit fills with
// its new value; Insert, Update, Delete and Post end the edit, and so does
// loading another record (its changes would not be this edit's). A delete
// writes one row, "*** Bank Deleted ***". The audit sequence continues from
// the highest UNIQUIFIER of the audit table (10 when it is empty).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QMYPAUDT/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPMISC/layout.h"
#include "eft_descriptions.h"
#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/table.h"
#include "setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::eft_payees {
namespace {

using namespace framework;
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

constexpr FieldRecord kStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0},     {"BANKCODE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},  {"AUDTDATE", 28, 5, FieldType::kDate, 0},
    {"AUDTTIME", 33, 5, FieldType::kTime, 0},     {"AUDTUSER", 38, 8, FieldType::kText, 0},
    {"AUDTORG", 46, 6, FieldType::kText, 0},      {"EFTDESC", 52, 50, FieldType::kText, 0},
    {"BANKNAME", 102, 50, FieldType::kText, 0},   {"ACCOUNT", 152, 30, FieldType::kText, 0},
    {"BRANCH", 182, 20, FieldType::kText, 0},     {"ACCTYPE", 202, 2, FieldType::kInt16, 0},
    {"BANKID", 204, 12, FieldType::kText, 0},     {"COVERTYPE", 216, 2, FieldType::kInt16, 0},
    {"COVERINFO", 218, 75, FieldType::kText, 0},  {"BENCODE", 293, 16, FieldType::kText, 0},
    {"EITYPE", 309, 2, FieldType::kInt16, 0},     {"PAYDETL", 311, 75, FieldType::kText, 0},
    {"BOPCATG", 386, 3, FieldType::kText, 0},     {"BOPREF", 389, 24, FieldType::kText, 0},
    {"BOPDESC", 413, 150, FieldType::kText, 0},   {"SWIFTCTY", 563, 2, FieldType::kText, 0},
    {"ADDINFO1", 565, 100, FieldType::kText, 0},  {"ADDINFO2", 665, 100, FieldType::kText, 0},
    {"SWAPPROVED", 765, 2, FieldType::kBool, 0},  {"MYSTMTDESC", 767, 2, FieldType::kInt16, 0},
    {"BENSTMTDSC", 769, 2, FieldType::kInt16, 0}, {"OWNSTMTDSC", 771, 60, FieldType::kText, 0},
    {"MYSTMTDSC2", 831, 2, FieldType::kInt16, 0}, {"BENSTMTDS2", 833, 2, FieldType::kInt16, 0},
    {"OWNSTMTDS2", 835, 60, FieldType::kText, 0}, {"MYSTMTDSC3", 895, 2, FieldType::kInt16, 0},
    {"BENSTMTDS3", 897, 2, FieldType::kInt16, 0}, {"OWNSTMTDS3", 899, 60, FieldType::kText, 0},
    {"MYDIVIDER1", 959, 2, FieldType::kInt16, 0}, {"MYOWNDIV1", 961, 1, FieldType::kText, 0},
    {"BENDIVIDR1", 962, 2, FieldType::kInt16, 0}, {"BOWNDIVID1", 964, 1, FieldType::kText, 0},
    {"MYDIVIDER2", 965, 2, FieldType::kInt16, 0}, {"MYOWNDIV2", 967, 1, FieldType::kText, 0},
    {"BENDIVIDR2", 968, 2, FieldType::kInt16, 0}, {"BOWNDIVID2", 970, 1, FieldType::kText, 0},
    {"MYNOLISTS", 971, 2, FieldType::kInt16, 0},  {"BENNOLISTS", 973, 2, FieldType::kInt16, 0},
    {"SWDEFAULT", 975, 2, FieldType::kBool, 0},
};

constexpr std::int16_t kFive[] = {0, 1, 2, 3, 4};
constexpr std::uint16_t kAccTypeStrings[] = {11502, 11503, 11504, 11505, 11506};
constexpr std::uint16_t kCoverStrings[] = {11507, 11508, 11509};
constexpr std::uint16_t kEiStrings[] = {11510, 11511};
constexpr std::uint16_t kCountStrings[] = {11512, 11533, 11534, 11535};
constexpr Presentation kPayeeMask{'M', 0, 11500, nullptr, nullptr, nullptr};
constexpr Presentation kBankMask{'M', 0, 11501, nullptr, nullptr, nullptr};
constexpr Presentation kAccTypeList{'L', 5, 0, nullptr, kFive, kAccTypeStrings};
constexpr Presentation kCoverList{'L', 3, 0, nullptr, kFive, kCoverStrings};
constexpr Presentation kEiList{'L', 2, 0, nullptr, kFive, kEiStrings};
constexpr Presentation kCountList{'L', 4, 0, nullptr, kFive, kCountStrings};

// Reads the EFT bank of `code` into slot QM0101; false when it has none.
bool ReadEftBank(Instance& in, const std::string& code, QmViewHandle* v) {
  return framework::SlotView(in, kQM0101, v) &&
         !IsError(framework::ViewRecord(*v).PutText(QMYPBANK::BANKCODE, code)) &&
         !IsError(SvRead(*v));
}

// The description parts of the EFT bank read in `bank` for each side whose
// count is 0.
void CopyDefaultParts(Instance& in, QmViewHandle bank) {
  if (FieldInt16(in, kMyNoLists) == 0) eft::CopyParts(in, kPartsBase, bank, false);
  if (FieldInt16(in, kBenNoLists) == 0) eft::CopyParts(in, kPartsBase, bank, true);
}

void CopyBankSettings(Instance& in) {
  QmViewHandle v;
  if (ReadEftBank(in, FieldText(in, QMYPMISC::BANKCODE), &v)) CopyDefaultParts(in, v);
}

bool SkipChecks(const Instance& in) { return in.InMode(framework::kModeNoChecks); }

int ValidBankCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (SkipChecks(in) || FieldText(in, QMYPMISC::MISCCODE).empty()) return 1;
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

template <std::int32_t kMessage>
int ValidRequired(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !host::core::TextGet(value, FieldOf(in.def(), field).size).empty())
    return 1;
  ErrPost(in, kMessage, MessageArg::Text(FieldText(in, QMYPMISC::BANKCODE)));
  return 0;
}

int ValidOwnDivider(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return SkipChecks(in) ? 1 : eft::ValidOwnDivider(in, field, value);
}

constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(3000 + n), 0, n <= 3 ? n - 1 : n + 3, v, p, 0, 0};
}
constexpr std::int32_t kOwnDiv1 = kPartsBase + eft::kMyOwnDiv1;
constexpr FieldEntry DescriptionPart(eft::Part part) {
  return Stored(kPartsBase + part, eft::PartList(part));
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMYPMISC::MISCCODE, &kPayeeMask),
    Stored(QMYPMISC::BANKCODE, &kBankMask, ValidBankCode),
    Stored(QMYPMISC::UNIQUIFIER),
    Stored(QMYPMISC::EFTDESC),
    Stored(QMYPMISC::BANKNAME, nullptr, ValidRequired<37359>),
    Stored(QMYPMISC::ACCOUNT, nullptr, ValidRequired<37353>),
    Stored(QMYPMISC::BRANCH),
    Stored(QMYPMISC::ACCTYPE, &kAccTypeList),
    Stored(QMYPMISC::BANKID),
    Stored(QMYPMISC::COVERTYPE, &kCoverList),
    Stored(QMYPMISC::COVERINFO),
    Stored(QMYPMISC::BENCODE),
    Stored(QMYPMISC::EITYPE, &kEiList),
    Stored(QMYPMISC::PAYDETL),
    Stored(QMYPMISC::BOPCATG),
    Stored(QMYPMISC::BOPREF),
    Stored(QMYPMISC::BOPDESC),
    Stored(QMYPMISC::SWIFTCTY),
    Stored(QMYPMISC::ADDINFO1),
    Stored(QMYPMISC::ADDINFO2),
    Stored(QMYPMISC::SWAPPROVED),
    DescriptionPart(eft::kMy1),
    DescriptionPart(eft::kBen1),
    DescriptionPart(eft::kOwn1),
    DescriptionPart(eft::kMy2),
    DescriptionPart(eft::kBen2),
    DescriptionPart(eft::kOwn2),
    DescriptionPart(eft::kMy3),
    DescriptionPart(eft::kBen3),
    DescriptionPart(eft::kOwn3),
    Stored(31, &eft::kDividers),
    Stored(kOwnDiv1, nullptr, ValidOwnDivider),
    Stored(33, &eft::kDividers),
    Stored(kOwnDiv1 + 2, nullptr, ValidOwnDivider),
    Stored(35, &eft::kDividers),
    Stored(kOwnDiv1 + 4, nullptr, ValidOwnDivider),
    Stored(37, &eft::kDividers),
    Stored(kOwnDiv1 + 6, nullptr, ValidOwnDivider),
    Stored(kMyNoLists, &kCountList),
    Stored(kBenNoLists, &kCountList),
    Stored(QMYPMISC::SWDEFAULT),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                     29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
constexpr std::int32_t kKey0[] = {QMYPMISC::MISCCODE, QMYPMISC::BANKCODE, QMYPMISC::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{3050, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0003", 0, 0, 0, 0}, {"QM0101", 0, 0, 0, 0},
                                      {"QM0104", 0, 0, 0, 0}, {"QM0031", 0, 0, 0, 0},
                                      {"QM0001", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPMISC", 977, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0102", "qmypmisc", "67A", host::core::Date{20240101}, 3000, 3000, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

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
  if (!in.database || in.database->OpenTable("QMYPAUDT", &table) != 0 ||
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
  framework::ViewRecord(audit).PutText(QMYPAUDT::MISCCODE, FieldText(in, QMYPMISC::MISCCODE));
  framework::ViewRecord(audit).PutText(QMYPAUDT::BANKCODE, FieldText(in, QMYPMISC::BANKCODE));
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
  const FieldRecord& f = FieldOf(in.def(), a.own);
  const std::uint8_t* p = record + f.offset;
  if (f.type == FieldType::kInt16) return SvPut(audit, a.audit, p, 2, 0);
  return framework::ViewRecord(audit).PutText(
      a.audit, host::core::TextGet(p, limit < f.size ? limit : f.size));
}

// Opens the edit: the before-row and the after-row. False when the audit view
// cannot be had.
bool EnsureEdit(Instance& in, QmViewHandle* audit) {
  if (!framework::SlotView(in, kQM0104, audit)) return false;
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
  const bool payer = field == kMyNoLists || field == kPartsBase + eft::kMy1 ||
                     field == kPartsBase + eft::kMy2 || field == kPartsBase + eft::kMy3;
  const bool payee = field == kBenNoLists || field == kPartsBase + eft::kBen1 ||
                     field == kPartsBase + eft::kBen2 || field == kPartsBase + eft::kBen3;
  if (payer)
    framework::ViewRecord(audit).PutText(QMYPAUDT::ADDINFO1,
                                         eft::DescriptionNames(in, kPartsBase, false));
  if (payee)
    framework::ViewRecord(audit).PutText(QMYPAUDT::ADDINFO2,
                                         eft::DescriptionNames(in, kPartsBase, true));
  for (const Audited& a : kAudited)
    if (a.own == field) PutAudited(in, audit, a, in.FieldPtr(1), FieldOf(in.def(), field).size);
  return SvUpdate(audit);
}

bool IsAudited(std::int32_t field) {
  for (const Audited& a : kAudited)
    if (a.own == field) return true;
  return field == kMyNoLists || field == kBenNoLists || field == kPartsBase + eft::kMy1 ||
         field == kPartsBase + eft::kMy2 || field == kPartsBase + eft::kMy3 ||
         field == kPartsBase + eft::kBen1 || field == kPartsBase + eft::kBen2 ||
         field == kPartsBase + eft::kBen3;
}

void EndEdit(Instance& in) { StateOf(in).edit_row = 0; }

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (FieldText(in, QMYPMISC::MISCCODE).empty() || FieldText(in, QMYPMISC::BANKCODE).empty())
    return 0;
  if (field == QMYPMISC::BANKCODE) {
    QmViewHandle audit;
    // Only a loaded record changes its bank: on a new record (or one being
    // keyed for a Read) the Insert opens the edit.
    if (in.record_loaded && FieldText(in, QMYPMISC::BANKCODE) != StateOf(in).loaded_bank)
      EnsureEdit(in, &audit);
    return 0;
  }
  return IsAudited(field) ? AuditChange(in, field) : 0;
}

// Every record loaded (initialised, read, fetched) ends the edit and is the
// "stored values" of the next one.
Status RowLoaded(Instance& in) {
  State& state = StateOf(in);
  state.edit_row = 0;
  state.loaded_bank = FieldText(in, QMYPMISC::BANKCODE);
  const std::uint8_t* record = in.FieldPtr(1);
  state.loaded.assign(record, record + in.def().stored.length);
  return 0;
}

Status CopyWhenDefaults(Instance& in) {
  if (FieldInt16(in, kMyNoLists) == 0 || FieldInt16(in, kBenNoLists) == 0) CopyBankSettings(in);
  return 0;
}

Status Insert(Instance& in) {
  CopyWhenDefaults(in);
  const Status s = VwInsert(in);
  if (!IsError(s)) {
    QmViewHandle audit;
    EnsureEdit(in, &audit);
    for (const Audited& a : kAudited) AuditChange(in, a.own);
    AuditChange(in, kMyNoLists);
    AuditChange(in, kBenNoLists);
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
  if (!IsError(s) && framework::SlotView(in, kQM0104, &audit)) {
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

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = ShortPutFieldChanged<FieldChanged>;
  h.calc_fields = RowLoaded;
  h.insert = Insert;
  h.update = Update;
  h.remove = Delete;
  h.revision_event = RevisionEvent;
  h.process = Process;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_payees

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_payees::kLibrary)
