// QM0101 EFT bank settings (table QMYPBANK): for each cash book bank that
// pays by EFT, where the payment file goes (folder and extension), its bank
// format, the paying account's details, the signing seed and how the
// statement descriptions of payer and payee are composed.
//
// The signing seed never reaches the table or a caller: a Put of SEEDNO
// keeps the typed seed with the instance and leaves the mask in the record;
// Insert and Update seal it into the seed store (eft_seed.h) in the same
// transaction as the record, Delete removes it. Putting the mask back keeps
// the stored seed, putting blanks removes it. A record that still holds a
// seed in the clear (older data) shows the mask and is sealed on its next
// Update.
//
// The file extension is later joined to the export folder to name payment
// files, so an extension holding a path separator or ".." is refused in
// every mode (it would write outside the folder); the folder is stored as
// given.
//
// The formats (QM0106) are another library's; until one is served every
// format is missing, so no bank format can be set.
#include <optional>
#include <string>

#include "QMBANK/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPFMTH/layout.h"
#include "views/setup/shared/eft_descriptions.h"
#include "eft_seed.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::eft_banks {
namespace {

using namespace framework;
using host::core::FieldType;
using eft::kBankBase;

enum Slot : int { kQM0003, kQM0102, kQM0106 };
constexpr int kCodeSize = 12;

struct State {
  bool seed_needed = false;            // SWSEEDNO of the current bank format
  std::optional<std::string> pending;  // a seed typed since the record was loaded
};
State& StateOf(Instance& in) { return ViewStateOf<State>(in); }

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},      {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},      {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},       {"EFTNAME", 36, 80, FieldType::kText, 0},
    {"EFTARRAY", 116, 2, FieldType::kInt16, 0},    {"XPRTPATH", 118, 250, FieldType::kText, 0},
    {"FILEEXT", 368, 50, FieldType::kText, 0},     {"OPTFIELD1", 418, 50, FieldType::kText, 0},
    {"OPTFIELD2", 468, 50, FieldType::kText, 0},   {"OPTFIELD3", 518, 50, FieldType::kText, 0},
    {"OPTFIELD4", 568, 50, FieldType::kText, 0},   {"OPTFIELD5", 618, 50, FieldType::kText, 0},
    {"DATEPROC", 668, 5, FieldType::kDate, 0},     {"OPTFORMAT", 673, 2, FieldType::kInt16, 0},
    {"OPTCITTYPE", 675, 2, FieldType::kInt16, 0},  {"MYSTMTDESC", 677, 2, FieldType::kInt16, 0},
    {"BENSTMTDSC", 679, 2, FieldType::kInt16, 0},  {"OWNSTMTDSC", 681, 60, FieldType::kText, 0},
    {"MYSTMTDSC2", 741, 2, FieldType::kInt16, 0},  {"BENSTMTDS2", 743, 2, FieldType::kInt16, 0},
    {"OWNSTMTDS2", 745, 60, FieldType::kText, 0},  {"MYSTMTDSC3", 805, 2, FieldType::kInt16, 0},
    {"BENSTMTDS3", 807, 2, FieldType::kInt16, 0},  {"OWNSTMTDS3", 809, 60, FieldType::kText, 0},
    {"MYDIVIDER1", 869, 2, FieldType::kInt16, 0},  {"MYOWNDIV1", 871, 1, FieldType::kText, 0},
    {"BENDIVIDR1", 872, 2, FieldType::kInt16, 0},  {"BOWNDIVID1", 874, 1, FieldType::kText, 0},
    {"MYDIVIDER2", 875, 2, FieldType::kInt16, 0},  {"MYOWNDIV2", 877, 1, FieldType::kText, 0},
    {"BENDIVIDR2", 878, 2, FieldType::kInt16, 0},  {"BOWNDIVID2", 880, 1, FieldType::kText, 0},
    {"MYNOLISTS", 881, 2, FieldType::kInt16, 0},   {"BENNOLISTS", 883, 2, FieldType::kInt16, 0},
    {"SECUREFMT", 885, 2, FieldType::kInt16, 0},   {"ACCOUNTNO", 887, 50, FieldType::kText, 0},
    {"BRANCHCODE", 937, 50, FieldType::kText, 0},  {"SORTCODE", 987, 50, FieldType::kText, 0},
    {"TEXTDESC", 1037, 120, FieldType::kText, 0},  {"REMITNAME", 1157, 60, FieldType::kText, 0},
    {"SEEDNO", 1217, 50, FieldType::kText, 0},     {"REFERENCE", 1267, 60, FieldType::kText, 0},
    {"BANKFORMAT", 1327, 12, FieldType::kText, 0}, {"SWPROOFPAY", 1339, 2, FieldType::kBool, 0},
};

constexpr std::int16_t kTwo[] = {0, 1};
constexpr std::uint16_t kOptFormatStrings[] = {15507, 15508};
constexpr std::int16_t kFour[] = {0, 1, 2, 3};
constexpr std::uint16_t kCitStrings[] = {15509, 15510, 15511, 15512};
constexpr std::int16_t kCounts[] = {1, 2, 3};
constexpr std::uint16_t kCountStrings[] = {15527, 15528, 15529};
constexpr std::uint16_t kSecureStrings[] = {15530, 15531};
constexpr std::uint16_t kProofStrings[] = {15532, 15533};
constexpr Presentation kCodeMask{'M', 0, 15501, nullptr, nullptr, nullptr};
constexpr Presentation kOptFormatList{'L', 2, 0, nullptr, kTwo, kOptFormatStrings};
constexpr Presentation kCitList{'L', 4, 0, nullptr, kFour, kCitStrings};
constexpr Presentation kCountList{'L', 3, 0, nullptr, kCounts, kCountStrings};
constexpr Presentation kSecureList{'L', 2, 0, nullptr, kTwo, kSecureStrings};
constexpr Presentation kProofList{'L', 2, 0, nullptr, kTwo, kProofStrings};

void PostWithDescription(Instance& in, std::int32_t number, std::int32_t field,
                         const std::uint8_t* value) {
  ErrPost(in, number, MessageArg::Text(host::core::TextGet(value, FieldOf(in.def(), field).size)),
          MessageArg::String(in.def().fields[field].description));
}

// The cash book bank must exist; a blank paying account takes the bank's.
int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = host::core::TextGet(value, kCodeSize);
  QmViewHandle v;
  const bool found = framework::SlotView(in, kQM0003, &v) &&
                     !IsError(framework::ViewRecord(v).PutText(QMBANK::BANKCODE, code)) &&
                     !IsError(SvRead(v));
  if (!found) {
    PostWithDescription(in, 15563, field, value);
    return 0;
  }
  if (FieldText(in, QMYPBANK::ACCOUNTNO).empty())
    framework::SetFieldText(in, QMYPBANK::ACCOUNTNO,
                            framework::ViewRecord(v).Text(QMBANK::BANKACCTNO));
  return 1;
}

// A blank folder or extension is refused, except when loading rows as they
// are (mode 6).
template <std::int32_t kMessage>
int ValidRequired(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(framework::kModeNoChecks) ||
      !host::core::TextGet(value, FieldOf(in.def(), field).size).empty())
    return 1;
  PostWithDescription(in, kMessage, field, value);
  return 0;
}

int ValidFileExt(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string ext = host::core::TextGet(value, FieldOf(in.def(), field).size);
  if (ext.find_first_of("/\\") != std::string::npos || ext.find("..") != std::string::npos) {
    ErrPost(in, 15561, MessageArg::Text(ext));
    return 0;
  }
  return ValidRequired<15562>(in, field, value);
}

int ValidBankFormat(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(framework::kModeNoChecks)) return 1;
  const std::string format = host::core::TextGet(value, kCodeSize);
  if (format.empty()) {
    PostWithDescription(in, 15569, field, value);
    return 0;
  }
  QmViewHandle v;
  const bool found = framework::SlotView(in, kQM0106, &v) &&
                     !IsError(framework::ViewRecord(v).PutText(QMYPFMTH::BANKFORMAT, format)) &&
                     !IsError(SvRead(v));
  if (!found) {
    ErrPost(in, 15568, MessageArg::Text(format));
    return 0;
  }
  StateOf(in).seed_needed = framework::ViewRecord(v).I16(QMYPFMTH::SWSEEDNO) != 0;
  return 1;
}

constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(9000 + n), 0, n == QMYPBANK::BANKCODE ? 0 : n + 3, v, p, 0, 0};
}
// The option fields of the older formats: their texts move as bytes, never
// read as text (an upgrade clears them with zero bytes).
constexpr FieldEntry OptionField(std::int32_t n) {
  FieldEntry e = Stored(n);
  e.flags = kFieldTakesBytes;
  return e;
}
constexpr FieldEntry DescriptionPart(eft::Part part) {
  return Stored(kBankBase + part, eft::PartList(part));
}
constexpr Validator kOwnDivider = eft::ValidOwnDivider;

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMYPBANK::BANKCODE, &kCodeMask, ValidBankCode),
    Stored(QMYPBANK::EFTNAME),
    Stored(QMYPBANK::EFTARRAY),
    Stored(QMYPBANK::XPRTPATH, nullptr, ValidRequired<15560>),
    Stored(QMYPBANK::FILEEXT, nullptr, ValidFileExt),
    OptionField(6),
    OptionField(7),
    OptionField(8),
    OptionField(9),
    OptionField(10),
    Stored(QMYPBANK::DATEPROC),
    Stored(QMYPBANK::OPTFORMAT, &kOptFormatList),
    Stored(QMYPBANK::OPTCITTYPE, &kCitList),
    DescriptionPart(eft::kMy1),
    DescriptionPart(eft::kBen1),
    DescriptionPart(eft::kOwn1),
    DescriptionPart(eft::kMy2),
    DescriptionPart(eft::kBen2),
    DescriptionPart(eft::kOwn2),
    DescriptionPart(eft::kMy3),
    DescriptionPart(eft::kBen3),
    DescriptionPart(eft::kOwn3),
    Stored(23, &eft::kDividers),
    Stored(24, nullptr, kOwnDivider),
    Stored(25, &eft::kDividers),
    Stored(26, nullptr, kOwnDivider),
    Stored(27, &eft::kDividers),
    Stored(28, nullptr, kOwnDivider),
    Stored(29, &eft::kDividers),
    Stored(30, nullptr, kOwnDivider),
    Stored(QMYPBANK::MYNOLISTS, &kCountList),
    Stored(QMYPBANK::BENNOLISTS, &kCountList),
    Stored(QMYPBANK::SECUREFMT, &kSecureList),
    Stored(QMYPBANK::ACCOUNTNO),
    Stored(QMYPBANK::BRANCHCODE),
    Stored(QMYPBANK::SORTCODE),
    Stored(QMYPBANK::TEXTDESC),
    Stored(QMYPBANK::REMITNAME),
    Stored(QMYPBANK::SEEDNO),
    Stored(QMYPBANK::REFERENCE),
    Stored(QMYPBANK::BANKFORMAT, nullptr, ValidBankFormat),
    Stored(QMYPBANK::SWPROOFPAY, &kProofList),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                     29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
constexpr std::int32_t kKey0[] = {QMYPBANK::BANKCODE};
constexpr KeyEntry kKeys[] = {{9050, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0003", 0, 0, 0, 0}, {"QM0102", 0, 0, 0, 0}, {"QM0106", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPBANK", 1341, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0101", "qmypbank", "67A", host::core::Date{20240101}, 9000, 9000, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status RecordDefaults(Instance& in) {
  framework::SetFieldSessionDate(in, QMYPBANK::DATEPROC);
  framework::SetFieldInt16(in, QMYPBANK::MYNOLISTS, 1);
  framework::SetFieldInt16(in, QMYPBANK::BENNOLISTS, 1);
  StateOf(in).seed_needed = false;
  return 0;
}

// Every record shown: no typed seed is pending any more, and a seed still
// held in the clear is taken over (masked now, sealed by the next Update).
void TakeOverClearSeed(Instance& in) {
  const std::string seed = FieldText(in, QMYPBANK::SEEDNO);
  if (!seed.empty() && seed != eft_seed::kSeedMask) {
    StateOf(in).pending = seed;
    framework::SetFieldText(in, QMYPBANK::SEEDNO, eft_seed::kSeedMask);
  }
}

Status RowLoaded(Instance& in) {
  StateOf(in).pending.reset();
  TakeOverClearSeed(in);
  return 0;
}

Status PutSeed(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
               bool verify) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (size < 0 || (size > 0 && bytes == nullptr)) return VwPut(in, field, buffer, size, verify);
  const int kept = size < eft_seed::kSeedSize ? size : eft_seed::kSeedSize;
  if (!host::core::TextGet(bytes + kept, size - kept).empty()) return 1140;  // too long
  const std::string seed = host::core::TextGet(bytes, kept);
  const std::string_view shown = seed.empty() ? std::string_view() : eft_seed::kSeedMask;
  std::uint8_t masked[eft_seed::kSeedSize];
  host::core::TextPut(shown, masked, eft_seed::kSeedSize);
  const Status s = VwPut(in, field, masked, eft_seed::kSeedSize, verify);
  if (!IsError(s) && seed != eft_seed::kSeedMask) StateOf(in).pending = seed;
  return s;
}

Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field == QMYPBANK::SEEDNO) return PutSeed(in, field, buffer, size, verify);
  const Status s = VwPut(in, field, buffer, size, verify);
  // A pseudo field puts the whole record, the seed with it.
  if (!IsError(s) && field > QMYPBANK::SWPROOFPAY) TakeOverClearSeed(in);
  return s;
}

Status DirtyExtension(Instance& in, std::int32_t* dirty) {
  if (StateOf(in).pending.has_value()) *dirty = 1;
  return 0;
}

// The record write and the seed's in one transaction: a seed that cannot be
// sealed undoes the write, so a bank never shows a mask without a seed.
template <Status (*kWrite)(Instance&), bool kRemove>
Status WriteWithSeed(Instance& in) {
  host::db::Database* db = DatabaseOf(in);
  if (db == nullptr || db->Begin() != 0) return kWrite(in);
  const std::string code = FieldText(in, QMYPBANK::BANKCODE);
  Status s = kWrite(in);
  State& state = StateOf(in);
  if (!IsError(s)) {
    Status sealed = 0;
    if (kRemove) sealed = eft_seed::Remove(*db, code);
    else if (state.pending.has_value()) sealed = eft_seed::Store(*db, code, *state.pending);
    if (sealed != 0) {
      ErrPost(in, 15564, MessageArg::Text(code));
      PostHostError(SessionOf(in), db->last_error());  // which key file, and what is wrong
      s = 1000;
    }
  }
  if (IsError(s)) {
    db->Rollback();
    return s;
  }
  if (db->Commit() != 0) return 1000;
  state.pending.reset();
  return s;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == QMYPBANK::MYNOLISTS || field == QMYPBANK::BENNOLISTS) {
    const int count = FieldInt16(in, field);
    eft::ClearUnusedParts(in, kBankBase, field == QMYPBANK::BENNOLISTS, count);
  }
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = h.field_changed_short = ShortPutFieldChanged<FieldChanged>;
  h.record_init = RecordDefaults;
  h.calc_fields = RowLoaded;
  h.put = Put;
  h.dirty_extension = DirtyExtension;
  h.insert = WriteWithSeed<VwInsert, false>;
  h.update = WriteWithSeed<VwUpdate, false>;
  h.remove = WriteWithSeed<VwDelete, true>;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_banks

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_banks::kLibrary)
