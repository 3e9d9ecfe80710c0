// QM0014 miscellaneous payee (table QMBTMS): for each entry of a batch, the
// name, address and payment details of whoever the entry pays or is paid
// by, one row per entry ("0000000200" its only DETAILNO). For an EFT entry
// of an EFT batch the row carries the beneficiary's bank details, which the
// view takes from the payee's EFT bank record (QM0102) and checks once they
// are approved. Composed under the entry header (QM0010).
#include <array>
#include <string>

#include "QMBTMS/layout.h"
#include "QMMSCBK/layout.h"
#include "views/batch/shared/batch_view.h"
#include "views/batch/shared/batch_writes.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/view_library.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::payee {
namespace {

using namespace framework;
using framework::SlotView;
using host::core::FieldType;

enum Field : std::int32_t {
  kBatchId = QMBTMS::BATCHID, kEntryNo = QMBTMS::ENTRYNO, kDetailNo = QMBTMS::DETAILNO,
  kMiscCode = QMBTMS::MISCCODE, kName = QMBTMS::NAME, kSwKeepTot = QMBTMS::SWKEEPTOT,
  kAcctRow = QMBTMS::ACCTROW, kAcctName = QMBTMS::ACCTNAME, kAcctNo = QMBTMS::ACCTNO,
  kSwApproved = QMBTMS::SWAPPROVED, kEftDesc = QMBTMS::EFTDESC, kBankName = QMBTMS::BANKNAME,
  kAccount = QMBTMS::ACCOUNT, kBranch = QMBTMS::BRANCH, kAccType = QMBTMS::ACCTYPE,
  kBankId = QMBTMS::BANKID, kSwiftCty = QMBTMS::SWIFTCTY, kPayDetl = QMBTMS::PAYDETL,
  kEiType = QMBTMS::EITYPE, kLastField = QMBTMS::IDN,
};
enum Slot : int { kHeader, kMiscCodes, kEftBank, kCodeBanks, kEftPayees };

constexpr std::uint16_t kDescriptionBase = 3600;  // 3601 is BATCHID's
constexpr const char* kOnlyDetail = "0000000200";
constexpr int kCodeSize = 12;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},  {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},  {"AUDTDATE", 21, 5, FieldType::kDate, 0},
    {"AUDTTIME", 26, 5, FieldType::kTime, 0},  {"AUDTUSER", 31, 8, FieldType::kText, 0},
    {"AUDTORG", 39, 6, FieldType::kText, 0},  {"MISCCODE", 45, 12, FieldType::kText, 0},
    {"NAME", 57, 60, FieldType::kText, 0},  {"ADDRESS1", 117, 60, FieldType::kText, 0},
    {"ADDRESS2", 177, 60, FieldType::kText, 0},  {"ADDRESS3", 237, 60, FieldType::kText, 0},
    {"ADDRESS4", 297, 60, FieldType::kText, 0},  {"POSTCODE", 357, 20, FieldType::kText, 0},
    {"PHONE1", 377, 30, FieldType::kText, 0},  {"PHONE2", 407, 30, FieldType::kText, 0},
    {"FAXNUMBER", 437, 30, FieldType::kText, 0},  {"CONTACT", 467, 60, FieldType::kText, 0},
    {"COMMENTS", 527, 120, FieldType::kText, 0},  {"SWKEEPTOT", 647, 2, FieldType::kBool, 0},
    {"ACCTROW", 649, 4, FieldType::kInt32, 0},  {"ACCTNAME", 653, 50, FieldType::kText, 0},
    {"ACCTNO", 703, 30, FieldType::kText, 0},  {"CITY", 733, 30, FieldType::kText, 0},
    {"STATE", 763, 30, FieldType::kText, 0},  {"COUNTRY", 793, 30, FieldType::kText, 0},
    {"EMAILADDR", 823, 50, FieldType::kText, 0},  {"URLADDR", 873, 100, FieldType::kText, 0},
    {"SWAPPROVED", 973, 2, FieldType::kBool, 0},  {"EFTDESC", 975, 50, FieldType::kText, 0},
    {"BANKNAME", 1025, 50, FieldType::kText, 0},  {"ACCOUNT", 1075, 30, FieldType::kText, 0},
    {"BRANCH", 1105, 20, FieldType::kText, 0},  {"ACCTYPE", 1125, 2, FieldType::kInt16, 0},
    {"BANKID", 1127, 12, FieldType::kText, 0},  {"SWIFTCTY", 1139, 2, FieldType::kText, 0},
    {"PAYDETL", 1141, 75, FieldType::kText, 0},  {"ADDINFO1", 1216, 100, FieldType::kText, 0},
    {"ADDINFO2", 1316, 100, FieldType::kText, 0},  {"COVERTYPE", 1416, 2, FieldType::kInt16, 0},
    {"COVERINFO", 1418, 75, FieldType::kText, 0},  {"BENCODE", 1493, 16, FieldType::kText, 0},
    {"EITYPE", 1509, 2, FieldType::kInt16, 0},  {"BOPCATG", 1511, 3, FieldType::kText, 0},
    {"BOPREF", 1514, 24, FieldType::kText, 0},  {"BOPDESC", 1538, 150, FieldType::kText, 0},
    {"BRN", 1688, 30, FieldType::kText, 0},  {"IDN", 1718, 30, FieldType::kText, 0},
};

constexpr std::int16_t kAccountTypes[] = {0, 1, 2, 3, 4};
constexpr std::uint16_t kAccountTypeStrings[] = {3651, 3652, 3653, 3654, 3655};
constexpr Presentation kAccountTypeList{'L', 5, 0, nullptr, kAccountTypes, kAccountTypeStrings};
constexpr Presentation kBatchMask = Mask(3261);
constexpr Presentation kEntryMask = Mask(3541);
constexpr Presentation kCodeMask = Mask(3262);
constexpr Presentation kPhoneMask = Mask(3661);

// ---- The instance's state ----

struct PayeeState {
  std::string bank_code;     // the entry's bank
  std::int16_t eft = 0;      // the entry's SWEFT
  std::int16_t batch_type = 0;
  std::string bank_format;   // the EFT bank's BANKFORMAT
  bool eft_checks = true;    // the EFT field checks are on
};
PayeeState& StateOf(Instance& in) { return ViewStateOf<PayeeState>(in); }

constexpr std::int16_t kEftBatch = 2;
constexpr std::int32_t kEftBankFormat = 41;
constexpr std::string_view kMalaysianFormat = "STCMALAYSTOB";
constexpr std::string_view kApproveRight = "YPAPPROVE";
constexpr std::int32_t kApprovalRefused = 37405;

// The EFT checks apply to an EFT entry of an EFT batch while they are on.
bool EftChecked(Instance& in) {
  const PayeeState& st = StateOf(in);
  return st.batch_type == kEftBatch && st.eft != 0 && st.eft_checks && !in.InMode(kModeNoChecks);
}

// The header's values this view keeps: bank, SWEFT and the batch type.
void FromHeader(Instance& in) {
  const QmViewHandle header = framework::ComposedPair(in, kHeader);
  if (header.instance == 0) return;
  PayeeState& st = StateOf(in);
  st.bank_code = framework::ViewRecord(header).Text(header::BANKCODE);
  st.eft = framework::ViewRecord(header).I16(header::SWEFT);
  st.batch_type = framework::ViewRecord(header).I16(header::BTYPE);
}

// ---- Field checks ----

std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}

int ValidKeepTotals(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int16_t>(value);
  if (in.InMode(kModeNoChecks) || v == 0 || v == 1) return 1;
  char description[61] = {};
  LoadString(in, in.def().fields[field].description, description, sizeof description);
  return Refuse(in, nullptr, 0, "", 37304, {description, std::to_string(v)});
}

// A required beneficiary field of an EFT entry.
int RequiredEft(Instance& in, std::int32_t field, const std::uint8_t* value,
                std::int32_t message) {
  if (!EftChecked(in) || ChecksOff(in) || !ValueText(in, field, value).empty()) return 1;
  return Refuse(in, nullptr, 0, "", message, {StateOf(in).bank_code});
}
int ValidBankName(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return RequiredEft(in, field, value, 37359);
}
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return RequiredEft(in, field, value, 37353);
}

// Approved details need every beneficiary field to pass its check.
int ValidApproved(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (host::core::LoadAt<std::int16_t>(value) == 0 || !EftChecked(in)) return 1;
  return ValidBankName(in, kBankName, in.FieldPtr(kBankName)) &&
         ValidAccount(in, kAccount, in.FieldPtr(kAccount));
}

// ---- The table ----

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n)
    f[n] = {static_cast<std::uint16_t>(kDescriptionBase + n), 0, n <= 3 ? n - 1 : n + 3, nullptr,
            nullptr, 0, 0};
  f[kBatchId].presentation = &kBatchMask;
  f[kEntryNo].presentation = &kEntryMask;
  f[kMiscCode].presentation = &kCodeMask;
  f[11].presentation = f[12].presentation = f[13].presentation = &kPhoneMask;
  f[30].presentation = &kAccountTypeList;
  f[kSwKeepTot].validate = ValidKeepTotals;
  f[kBankName].validate = ValidBankName;
  f[kAccount].validate = ValidAccount;
  f[kSwApproved].validate = ValidApproved;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = FieldsOneTo<kLastField>();
constexpr std::int32_t kKey0[] = {kBatchId, kEntryNo, kDetailNo};
constexpr KeyEntry kKeys[] = {{3671, 0, kKey0}};
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
constexpr SubviewEntry kSubviews[] = {Sub("QM0010"), Sub("QM0005"), Sub("QM0101"), Sub("QM0008"),
                                      Sub("QM0102")};

constexpr ViewDefinition kDefinition{
    {"QMBTMS", 1748, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0014", "qmbtms", "67A", host::core::Date{20240101}, 3600, 3600, 31, 15, 1043,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Hooks ----

// The subviews a hook reads stay open from their first use to the view's
// Close: the entry header puts ACCTROW at every save, and a posting run
// saves thousands of entries through one payee view.

// The EFT bank of the entry's bank: its format, or 37350 when it has none.
Status ReadEftBank(Instance& in) {
  PayeeState& st = StateOf(in);
  QmViewHandle v;
  Status s = framework::SlotView(in, kEftBank, &v) ? 0 : vs::kSubviewLoad;
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(bank::BANKCODE, st.bank_code);
  if (!IsError(s)) s = SvRead(v);
  if (!IsError(s)) st.bank_format = framework::ViewRecord(v).Text(kEftBankFormat);
  if (IsError(s)) ErrPost(in, 37350, MessageArg::Text(st.bank_code));
  return s;
}

Status RecordDefaults(Instance& in) {
  PayeeState& st = StateOf(in);
  if (!in.InMode(kModeNoChecks)) st = PayeeState{};
  const QmViewHandle header = framework::ComposedPair(in, kHeader);
  Status s = 0;
  if (header.instance != 0) {
    SetFieldText(in, kBatchId, framework::ViewRecord(header).Text(header::BATCHID));
    SetFieldText(in, kEntryNo, framework::ViewRecord(header).Text(header::ENTRYNO));
    SetFieldText(in, kMiscCode, framework::ViewRecord(header).Text(header::MISCCODE));
    FromHeader(in);
    if (st.batch_type == kEftBatch) s = ReadEftBank(in);
  } else {
    SetFieldText(in, kBatchId, "000000");
    SetFieldText(in, kEntryNo, "00000");
  }
  SetFieldText(in, kDetailNo, kOnlyDetail);
  SetFieldInt16(in, kSwKeepTot, 0);
  SetFieldInt32(in, kAcctRow, 1);
  return IsError(s) ? 0 : s;
}

Status CalcFields(Instance& in) {
  FromHeader(in);
  return 0;
}

// ACCTROW names a bank account of the code: its name and number follow.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field != kAcctRow || ChecksOff(in)) return 0;
  QmViewHandle v;
  std::string name, number;
  if (framework::SlotView(in, kCodeBanks, &v)) {
    const std::int16_t row = static_cast<std::int16_t>(FieldInt32(in, kAcctRow));
    namespace QMMSCBK = setup::QMMSCBK;
    const framework::ViewRecord bank(v);
    if (!IsError(bank.PutText(QMMSCBK::MISCCODE, FieldText(in, kMiscCode))) &&
        !IsError(bank.PutI16(QMMSCBK::LINENO, row)) && SvRead(v) == 0) {
      name = bank.Text(QMMSCBK::BANKNAME);
      number = bank.Text(QMMSCBK::ACCTBANK);
    }
  }
  SetFieldText(in, kAcctName, name);
  SetFieldText(in, kAcctNo, number);
  return 0;
}

// QM0102's fields the defaults copy, beside this view's.
struct Copied {
  std::int32_t own, theirs;
};
constexpr Copied kFromPayeeBank[] = {
    {kEftDesc, 4}, {kBankName, 5}, {kAccount, 6}, {kBranch, 7}, {kAccType, 8}, {kBankId, 9},
    {kSwiftCty, 18}, {kPayDetl, 14},
};

// The payee's EFT bank record for the entry's bank: the one marked
// default, else any. True when one was found (the view is positioned on it).
bool FindPayeeBank(Instance& in, QmViewHandle v) {
  const std::string base = "MISCCODE = " + host::db::FilterQuote(FieldText(in, kMiscCode)) +
                           " AND BANKCODE = " + host::db::FilterQuote(StateOf(in).bank_code);
  for (const std::string& filter : {base + " AND SWDEFAULT != 0", base})
    if (!IsError(SvBrowse(v, filter.c_str(), 1)) && SvFetch(v) == 0) return true;
  return false;
}

// The EFT defaults of an EFT entry, before its row is written. Details that
// stay unapproved are reported and the row is saved without the EFT checks.
void EftDefaults(Instance& in) {
  PayeeState& st = StateOf(in);
  FromHeader(in);
  const bool eft_entry = st.batch_type == kEftBatch && st.eft != 0;
  st.eft_checks = eft_entry && !in.InMode(kModeValuesAsGiven) && !in.InMode(kModeNoChecks);
  if (!eft_entry) return;
  if (st.bank_format.empty()) ReadEftBank(in);
  QmViewHandle v;
  if (framework::SlotView(in, kEftPayees, &v)) {
    if (FindPayeeBank(in, v)) {
      if (st.bank_format == kMalaysianFormat) SetFieldInt16(in, kEiType, 1);
      if (FieldInt16(in, kSwApproved) != 1 || in.InMode(kModeSystemWriter)) {
        SetFieldInt16(in, kSwApproved, 1);
        for (const Copied& c : kFromPayeeBank)
          SvGet(v, c.theirs, in.FieldPtr(c.own), FieldOf(in.def(), c.own).size);
      }
    }
  }
  if (FieldInt16(in, kSwApproved) == 0) {
    if (!in.InMode(kModeSystemWriter)) ErrPost(in, 37397, MessageArg::Text(FieldText(in, kEntryNo)));
    st.eft_checks = false;
  }
}

Status Save(Instance& in, Status (*write)(Instance&)) {
  SetFieldText(in, kDetailNo, kOnlyDetail);
  EftDefaults(in);
  const Status s = write(in);
  if (!IsError(s)) StateOf(in).eft_checks = true;
  return s;
}
Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  return VwDelete(in);
}
Status InsertRow(Instance& in) { return Save(in, VwInsert); }
Status Insert(Instance& in) {
  return EntryRowInsert(in, framework::ComposedPair(in, kHeader), InsertRow);
}
Status Update(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  return in.InMode(kModeNoChecks) ? VwUpdate(in) : Save(in, VwUpdate);
}

// Approving the EFT details is the right "YPAPPROVE", checked here where
// the approval is written: a put that turns SWAPPROVED on for a user
// without it is refused and the switch stays off, whatever client sends it
// and in any instance mode. The view's own approval of the stored bank
// record at save (EftDefaults) is no put and stays.
Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field != kSwApproved) return VwPut(in, field, buffer, size, verify);
  const std::int16_t before = FieldInt16(in, kSwApproved);
  const Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || before != 0 || FieldInt16(in, kSwApproved) == 0 ||
      UserGranted(in, kApproveRight))
    return s;
  SetFieldInt16(in, kSwApproved, before);
  ErrPost(in, kApprovalRefused, MessageArg::Text(FieldText(in, kEntryNo)));
  return vs::kNotPermitted;
}

Hooks MakeHooks() {
  Hooks h;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.field_changed = FieldChanged;
  h.put = Put;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::payee

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::payee::kLibrary)
