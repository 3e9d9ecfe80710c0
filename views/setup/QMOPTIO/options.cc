// QM0001 options (table QMOPTIO): the company-wide settings of the cash
// book in the one record "QM01". Every view that needs a setting reads that
// record; the options screen edits it. A single-block table view with no
// Insert, Update or Delete logic of its own: its rules are the defaults of a
// new record and the checks of its fields.
//
// The checks read the banks (QM0003), source codes (QM0004) and tax groups
// (TX0003) through stand-alone slots opened for the check and closed after
// it. While no library serves the bank view, every default bank is answered
// as a bank that does not exist. Every check accepts every value in
// instance modes 3, 6 and 10 (system writers and callers that switch
// validation off).
#include <cstring>
#include <string>

#include "QMBANK/layout.h"
#include "QMOPTIO/layout.h"
#include "framework/message_posting.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "modules/tx_layout.h"
#include "views/setup/shared/setup_view.h"
#include "views/shared/source_code_check.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::options {
namespace {

using namespace framework;
using host::core::FieldType;

// Subview slots, in the order of the subview list.
enum Slot : int { kBanks, kBankSecurity, kMiscPayee, kSourceCodes, kTaxGroups };

// The key fills the four bytes of OPTIONID exactly, so comparing its length compares the whole
// field.
constexpr std::string_view kOptionKey = "QM01";
// These sizes repeat the stored widths of DEFBANK, DFTAXGROUP and the three source codes. The
// checks receive a bare pointer to the value, so a column that changes width needs its constant
// changed too.
constexpr int kBankCodeSize = 12;
constexpr int kTaxGroupSize = 12;
constexpr int kCodeSize = 4;
// Serves both as the upper limit of the day fields and as their default in a new record.
constexpr std::int16_t kMaxDays = 9999;

// Each row gives name, offset, size and type. The columns are packed, each offset being the
// previous offset plus its size: HISTTBLDYS starts at 74 and takes 4 bytes, so FRCBTCHLST starts
// at 78. Widening a column shifts all the offsets after it and the record length.
constexpr FieldRecord kStored[] = {
    {"OPTIONID", 0, 4, FieldType::kText, 0},      {"AUDTDATE", 4, 5, FieldType::kDate, 0},
    {"AUDTTIME", 9, 5, FieldType::kTime, 0},      {"AUDTUSER", 14, 8, FieldType::kText, 0},
    {"AUDTORG", 22, 6, FieldType::kText, 0},
    {"TRNSFRGL", 28, 2, FieldType::kBool, 0},     {"CONSOLDATE", 30, 2, FieldType::kBool, 0},
    {"DEFBANK", 32, 12, FieldType::kText, 0},     {"NBTCHNUM", 44, 4, FieldType::kInt32, 0},
    {"NPSTSEQN", 48, 4, FieldType::kInt32, 0},    {"CURYEAR", 52, 4, FieldType::kText, 0},
    {"GLSEQN", 56, 4, FieldType::kInt32, 0},      {"GLCONSOLN", 60, 4, FieldType::kInt32, 0},
    {"CFBTCHCRTE", 64, 2, FieldType::kBool, 0},   {"TAXTYPE", 66, 2, FieldType::kInt16, 0},
    {"HISTDAYS", 68, 4, FieldType::kInt32, 0},    {"APPNTOBTCH", 72, 2, FieldType::kBool, 0},
    {"HISTTBLDYS", 74, 4, FieldType::kInt32, 0},  {"FRCBTCHLST", 78, 2, FieldType::kBool, 0},
    {"AUTOPOSTAP", 80, 2, FieldType::kBool, 0},   {"AUTOPOSTAR", 82, 2, FieldType::kBool, 0},
    {"SWCHKDUP", 84, 2, FieldType::kInt16, 0},    {"AUTOPOSTGL", 86, 2, FieldType::kBool, 0},
    {"SWEDITRTRV", 88, 2, FieldType::kBool, 0},   {"DFTAXGROUP", 90, 12, FieldType::kText, 0},
    {"DFCLASSTYP", 102, 2, FieldType::kInt16, 0}, {"SWWARNDATE", 104, 2, FieldType::kBool, 0},
    {"APSRCECODE", 106, 4, FieldType::kText, 0},  {"ARSRCECODE", 110, 4, FieldType::kText, 0},
    {"PRSRCECODE", 114, 4, FieldType::kText, 0},  {"SWAPVOID", 118, 2, FieldType::kBool, 0},
    {"SWAPALIGN", 120, 2, FieldType::kBool, 0},   {"SWAPSINGLE", 122, 2, FieldType::kBool, 0},
    {"SWAPEFTBTH", 124, 2, FieldType::kBool, 0},  {"SWARDPOSIT", 126, 2, FieldType::kBool, 0},
    {"SWPOSTRTAR", 128, 2, FieldType::kBool, 0},  {"SWPOSTRTAP", 130, 2, FieldType::kBool, 0},
    {"SWPOSTRTZQ", 132, 2, FieldType::kBool, 0},  {"AUTOPOSTPM", 134, 2, FieldType::kBool, 0},
    {"APEFTPAYM", 136, 12, FieldType::kText, 0},  {"SWAPREADY", 148, 2, FieldType::kBool, 0},
    {"SWARREADY", 150, 2, FieldType::kBool, 0},   {"SWARREFUND", 152, 2, FieldType::kBool, 0},
    {"SWRETRVOE", 154, 2, FieldType::kBool, 0},   {"SWRETRVOT", 156, 2, FieldType::kBool, 0},
    {"SWRETRVAR", 158, 2, FieldType::kBool, 0},   {"SWRETRVAP", 160, 2, FieldType::kBool, 0},
    {"SWAPPNDEFT", 162, 2, FieldType::kBool, 0},  {"OTSRCEAPPL", 164, 2, FieldType::kText, 0},
    {"LSTRTVDATE", 166, 5, FieldType::kDate, 0},  {"PLINVERNO", 171, 2, FieldType::kInt16, 0},
    {"EFTVERNO", 173, 2, FieldType::kInt16, 0},   {"SWEFTLOCK", 175, 2, FieldType::kBool, 0},
};

// Values and strings are paired by position, so the two arrays of a list must keep the same length
// and order. The fields that use these lists have no validator of their own.
constexpr std::int16_t kTaxTypes[] = {0, 1, 2};
constexpr std::uint16_t kTaxTypeStrings[] = {10501, 10502, 10503};
constexpr std::int16_t kDupChecks[] = {0, 1, 2, 3};
// The string of value 3 is 10509, out of sequence, because 10507 and 10508 are the masks of the
// source and payment codes below.
constexpr std::uint16_t kDupCheckStrings[] = {10504, 10505, 10506, 10509};
constexpr std::int16_t kClassTypes[] = {1, 2};
constexpr std::uint16_t kClassTypeStrings[] = {11937, 11938};
// The second member is the number of entries, written by hand. It must be raised together with the
// arrays when a value is added.
constexpr Presentation kTaxTypeList{'L', 3, 0, nullptr, kTaxTypes, kTaxTypeStrings};
constexpr Presentation kDupCheckList{'L', 4, 0, nullptr, kDupChecks, kDupCheckStrings};
constexpr Presentation kClassTypeList{'L', 2, 0, nullptr, kClassTypes, kClassTypeStrings};
// The masks carry a string number in the third member and no value arrays.
constexpr Presentation kBankMask{'M', 0, 10500, nullptr, nullptr, nullptr};
constexpr Presentation kTaxGroupMask{'M', 0, 10905, nullptr, nullptr, nullptr};
constexpr Presentation kSourceMask{'M', 0, 10507, nullptr, nullptr, nullptr};
constexpr Presentation kPaymentMask{'M', 0, 10508, nullptr, nullptr, nullptr};
constexpr Presentation kApplicationMask{'M', 0, 10510, nullptr, nullptr, nullptr};

std::string Text(const std::uint8_t* value, int size) { return host::core::TextGet(value, size); }

// Indexes the field table directly by field number, which works because that table has a filler
// row at 0.
MessageArg Description(const Instance& in, std::int32_t field) {
  return MessageArg::String(in.def().fields[field].description);
}

// Posts the message and returns 0, the validators' answer for a refused value, so that a check can
// refuse in a single return statement. An accepted value is answered with 1.
int Refuse(Instance& in, std::int32_t number, const MessageArg& a1 = {},
           const MessageArg& a2 = {}) {
  ErrPost(in, number, a1, a2);
  return 0;
}

// With checks on, only the bytes of the one key pass, which keeps a second options record from
// being keyed in. "QM02", for example, is refused with 35000, and the message names the expected
// key.
int ValidOptionId(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in) || std::memcmp(value, kOptionKey.data(), kOptionKey.size()) == 0) return 1;
  return Refuse(in, 35000, MessageArg::Text(kOptionKey));
}

// A switch is stored in two bytes, so it can hold more than 0 and 1. A value of 2 or -1 is refused
// with 37304, which shows the field's description and the number found.
int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int16_t>(value);
  if (ChecksOff(in) || v == 0 || v == 1) return 1;
  return Refuse(in, 37304, Description(in, field), MessageArg::Number(v));
}

// Both ends are included: 0 and 9999 pass, while -1 and 10000 are refused with 35001. The value is
// loaded as four bytes, the stored width of both day fields.
int ValidDays(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int32_t>(value);
  if (ChecksOff(in) || (v >= 0 && v <= kMaxDays)) return 1;
  return Refuse(in, 35001, Description(in, field), MessageArg::Number(v));
}

// The id is passed with its full array size rather than as a C string, so the conversion does not
// depend on a terminating zero.
std::string UserOf(const Instance& in) {
  const auto& id = framework::SessionBlockOf(in).user_id;
  return host::core::TextGet(reinterpret_cast<const std::uint8_t*>(id.data()),
                             static_cast<int>(id.size()));
}

// The default bank must be a bank this user may see that is not inactive.
int ValidDefaultBank(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string code = Text(value, kBankCodeSize);
  // Unlike the default tax group, the default bank may not be left blank.
  if (code.empty()) return Refuse(in, 35002, MessageArg::Text(""));
  QmViewHandle banks;
  if (!framework::SlotView(in, kBanks, &banks)) return Refuse(in, 35002, MessageArg::Text(code));
  // The status of setting the key is carried on, so a code that cannot be set is not read and ends
  // in the same refusal as a failed read.
  Status s = framework::ViewRecord(banks).PutText(QMBANK::BANKCODE, code);
  if (!IsError(s)) s = SvRead(banks);
  // The flag is copied out before the slot is closed, since the bank record is reached through
  // that slot's view. After a failed read it is taken as 0, and the status decides the answer.
  const std::int16_t inactive =
      IsError(s) ? 0 : framework::ViewRecord(banks).I16(QMBANK::SWINACTIVE);
  standalone::SubviewClose(in, kBanks);
  // The user first, the bank second, as every view that posts 37364 does.
  if (s == 9001) return Refuse(in, 37364, MessageArg::Text(UserOf(in)), MessageArg::Text(code));
  // Status 9001 has already been answered with its own message, so what remains here is reported
  // as a bank that does not exist.
  if (IsError(s)) return Refuse(in, 35002, MessageArg::Text(code));
  if (inactive != 0) return Refuse(in, 35003, MessageArg::Text(code));
  return 1;
}

// A blank group is accepted. Otherwise the group must exist for the class type now in the record,
// so the same code can pass with DFCLASSTYP 1 and fail with 2.
int ValidTaxGroup(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string group = Text(value, kTaxGroupSize);
  if (group.empty()) return 1;
  const auto class_type = FieldInt16(in, QMOPTIO::DFCLASSTYP);
  QmViewHandle groups;
  if (!framework::SlotView(in, kTaxGroups, &groups)) return 0;
  // The group and the class type together form the key of the lookup. The chain stops at the first
  // error, so the read runs only when both parts were set.
  const bool found =
      !IsError(framework::ViewRecord(groups).PutText(host::modules::TX0003::GROUPID, group)) &&
      !IsError(framework::ViewRecord(groups).PutI16(host::modules::TX0003::TTYPE, class_type)) &&
      !IsError(SvRead(groups));
  standalone::SubviewClose(in, kTaxGroups);
  if (found) return 1;
  // The refusal also merges 1000 into the instance's pending status, which the other checks here
  // do not do themselves.
  framework::PendingOf(in) = Merge(framework::PendingOf(in), 1000);
  // The message follows the class type: 37381 for 1, and 37382 otherwise. A new record starts with
  // class type 2, so an unknown group there gives 37382.
  return Refuse(in, class_type == 1 ? 37381 : 37382, MessageArg::Text(group));
}

// ARSRCECODE and APSRCECODE: a code is required while its ledger is
// active, since retrieval from that ledger stamps it on every entry.
// PRSRCECODE may stay blank. The second argument of 37341 is the field's
// number.
int ValidSourceCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const SessionBlock& sb = framework::SessionBlockOf(in);
  // A field other than the two ledger codes falls through to the payroll flag; in the field table
  // that is PRSRCECODE alone.
  const bool active = field == QMOPTIO::ARSRCECODE   ? sb.app_ar != 0
                      : field == QMOPTIO::APSRCECODE ? sb.app_ap != 0
                                                     : sb.app_payroll != 0;
  // While the ledger is not active its code is not looked up, so a blank or unknown code passes.
  if (!active) return 1;
  const std::string code = Text(value, kCodeSize);
  if (code.empty()) {
    if (field == QMOPTIO::PRSRCECODE) return 1;
    // The message gets four spaces, the width of the field, in place of the blank code. For
    // ARSRCECODE the second argument is 25.
    return Refuse(in, 37341, MessageArg::Text(std::string(kCodeSize, ' ')),
                  MessageArg::Number(field));
  }
  // A code that is filled in is left to the shared check, which is given this view's source code
  // slot and whose answer is returned unchanged.
  return SourceCodeCheck(in, kSourceCodes, code);
}

// Attribute bit 0x10 of the definition: the key and the four counters.
constexpr std::uint32_t kAttr10 = 0x10;

// The description number is 1500 plus the field number, so DEFBANK, field 4, has 1504. The cast is
// needed because the braces do not allow narrowing an int that is not a constant.
constexpr FieldEntry Entry(std::int32_t n, std::int32_t index, Validator v = nullptr,
                           const Presentation* p = nullptr, std::uint32_t attributes = 0) {
  return {static_cast<std::uint16_t>(1500 + n), 0, index, v, p, 0, attributes};
}
// Field n is stored at index n + 3 (after the four audit fields).
constexpr FieldEntry Plain(std::int32_t n) { return Entry(n, n + 3); }
// Fields that need a list, a mask or another check use Entry directly and pass n + 3 themselves.
constexpr FieldEntry Switch(std::int32_t n) { return Entry(n, n + 3, ValidSwitch); }
constexpr FieldEntry Counter(std::int32_t n) { return Entry(n, n + 3, nullptr, nullptr, kAttr10); }
constexpr FieldEntry Source(std::int32_t n) {
  return Entry(n, n + 3, ValidSourceCode, &kSourceMask);
}

// The row at index n must describe field n, and the filler row at 0 makes that hold for numbers
// starting at 1. OPTIONID passes index 0 explicitly, as it is stored ahead of the audit fields; n
// + 3 would give 4, which is AUDTORG.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Entry(QMOPTIO::OPTIONID, 0, ValidOptionId, nullptr, kAttr10),
    Switch(QMOPTIO::TRNSFRGL),
    Switch(QMOPTIO::CONSOLDATE),
    Entry(QMOPTIO::DEFBANK, QMOPTIO::DEFBANK + 3, ValidDefaultBank, &kBankMask),
    Counter(QMOPTIO::NBTCHNUM),
    Counter(QMOPTIO::NPSTSEQN),
    Plain(QMOPTIO::CURYEAR),
    Counter(QMOPTIO::GLSEQN),
    Counter(QMOPTIO::GLCONSOLN),
    Switch(QMOPTIO::CFBTCHCRTE),
    Entry(QMOPTIO::TAXTYPE, QMOPTIO::TAXTYPE + 3, nullptr, &kTaxTypeList),
    Entry(QMOPTIO::HISTDAYS, QMOPTIO::HISTDAYS + 3, ValidDays),
    Switch(QMOPTIO::APPNTOBTCH),
    Entry(QMOPTIO::HISTTBLDYS, QMOPTIO::HISTTBLDYS + 3, ValidDays),
    Switch(QMOPTIO::FRCBTCHLST),
    Switch(QMOPTIO::AUTOPOSTAP),
    Switch(QMOPTIO::AUTOPOSTAR),
    Entry(QMOPTIO::SWCHKDUP, QMOPTIO::SWCHKDUP + 3, nullptr, &kDupCheckList),
    Switch(QMOPTIO::AUTOPOSTGL),
    Switch(QMOPTIO::SWEDITRTRV),
    Entry(QMOPTIO::DFTAXGROUP, QMOPTIO::DFTAXGROUP + 3, ValidTaxGroup, &kTaxGroupMask),
    Entry(QMOPTIO::DFCLASSTYP, QMOPTIO::DFCLASSTYP + 3, nullptr, &kClassTypeList),
    Switch(QMOPTIO::SWWARNDATE),
    Source(QMOPTIO::APSRCECODE),
    Source(QMOPTIO::ARSRCECODE),
    Source(QMOPTIO::PRSRCECODE),
    Switch(QMOPTIO::SWAPVOID),
    Switch(QMOPTIO::SWAPALIGN),
    Switch(QMOPTIO::SWAPSINGLE),
    Switch(QMOPTIO::SWAPEFTBTH),
    Switch(QMOPTIO::SWARDPOSIT),
    Switch(QMOPTIO::SWPOSTRTAR),
    Switch(QMOPTIO::SWPOSTRTAP),
    Switch(QMOPTIO::SWPOSTRTZQ),
    Switch(QMOPTIO::AUTOPOSTPM),
    Entry(QMOPTIO::APEFTPAYM, QMOPTIO::APEFTPAYM + 3, nullptr, &kPaymentMask),
    Switch(QMOPTIO::SWAPREADY),
    Switch(QMOPTIO::SWARREADY),
    Switch(QMOPTIO::SWARREFUND),
    Switch(QMOPTIO::SWRETRVOE),
    Switch(QMOPTIO::SWRETRVOT),
    Switch(QMOPTIO::SWRETRVAR),
    Switch(QMOPTIO::SWRETRVAP),
    Switch(QMOPTIO::SWAPPNDEFT),
    Entry(QMOPTIO::OTSRCEAPPL, QMOPTIO::OTSRCEAPPL + 3, nullptr, &kApplicationMask),
    Plain(QMOPTIO::LSTRTVDATE),
    Plain(QMOPTIO::PLINVERNO),
    Plain(QMOPTIO::EFTVERNO),
    Switch(QMOPTIO::SWEFTLOCK),
};
// The expected sizes are 50 rows here, with the filler, and 53 stored columns, with the audit
// fields. A forgotten row stops the build, but two swapped rows do not, so the order must be
// checked by eye.
static_assert(std::size(kFields) == QMOPTIO::SWEFTLOCK + 1);
static_assert(std::size(kStored) == QMOPTIO::SWEFTLOCK + 4);

// Lists the field numbers 1 to 49 by hand. No assertion covers it, so a new field has to be added
// here separately.
constexpr std::int32_t kExposed[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
    35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
constexpr std::int32_t kKey0[] = {QMOPTIO::OPTIONID};
// The number 1550 directly follows 1549, the description of field 49. A fiftieth field would get
// 1550 from Entry and collide with it.
constexpr KeyEntry kKeys[] = {{1550, 0, kKey0}};
// The position of a row is its slot number: kSourceCodes is 3 and finds QM0004, kTaxGroups is 4
// and finds TX0003. Inserting or removing a row means changing the Slot enum in the same way.
constexpr SubviewEntry kSubviews[] = {
    {"QM0003", 0, 0, 0, 0}, {"QM0031", 0, 0, 0, 0}, {"QM0014", 0, 0, 0, 0},
    {"QM0004", 0, 0, 0, 0}, {"TX0003", 0, 0, 0, 0},
};

// The record length of 177 is the end of the last column, SWEFTLOCK at 175 with 2 bytes.
constexpr ViewDefinition kDefinition{
    {"QMOPTIO", 177, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0001", "qmoptio", "67A", host::core::Date{20240101}, 1500, 1500, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The source code check, the bank refusal and the defaults all read the session block, so it has
// to be opened with the view, before any of them runs.
Status Open(Instance& in) { return SessionBlockOpen(in); }

// The blank record has every other switch and version 0.
Status RecordDefaults(Instance& in) {
  const SessionBlock& sb = framework::SessionBlockOf(in);
  framework::SetFieldText(in, QMOPTIO::OPTIONID, kOptionKey);
  framework::SetFieldText(in, QMOPTIO::APSRCECODE, "AP");
  framework::SetFieldText(in, QMOPTIO::ARSRCECODE, "AR");
  framework::SetFieldText(in, QMOPTIO::PRSRCECODE, "PR");
  // The int32 type is spelled out to match the four-byte counters. They start at 1, so the blank
  // record's value is never the first number of a new company.
  for (const std::int32_t counter :
       {QMOPTIO::NBTCHNUM, QMOPTIO::NPSTSEQN, QMOPTIO::GLSEQN, QMOPTIO::GLCONSOLN})
    host::core::StoreAt(std::int32_t{1}, in.FieldPtr(counter));
  // New records get the largest number of days that ValidDays accepts.
  host::core::StoreAt(std::int32_t{kMaxDays}, in.FieldPtr(QMOPTIO::HISTDAYS));
  host::core::StoreAt(std::int32_t{kMaxDays}, in.FieldPtr(QMOPTIO::HISTTBLDYS));
  // The class type list holds only 1 and 2, so a zero would lie outside it. TAXTYPE and SWCHKDUP
  // need no such line, because 0 is in their lists.
  framework::SetFieldInt16(in, QMOPTIO::DFCLASSTYP, 2);
  // Retrieval starts switched on only for active ledgers. With app_ar set and app_ap zero,
  // SWRETRVOE and SWRETRVAR become 1 and SWRETRVAP 0.
  framework::SetFieldInt16(in, QMOPTIO::SWRETRVOE, sb.app_ar != 0 ? 1 : 0);
  framework::SetFieldInt16(in, QMOPTIO::SWRETRVAR, sb.app_ar != 0 ? 1 : 0);
  framework::SetFieldInt16(in, QMOPTIO::SWRETRVAP, sb.app_ap != 0 ? 1 : 0);
  return 0;
}

// The single-block hooks come first, with the defaults routine built in, and open and close are
// then replaced. The assignments must follow that call, or it would overwrite them.
Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(RecordDefaults);
  h.open = Open;
  h.close = framework::CloseWithSlots;
  return h;
}
// Must stay above kLibrary: MakeHooks runs at start-up, and objects of one source file that are
// initialised then are built in the order they are defined.
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::options

// Stands outside both namespaces, hence the fully qualified name of the library.
QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::options::kLibrary)
