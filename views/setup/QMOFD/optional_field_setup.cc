// QM0500 optional-field setup per location (table QMOFD): which Common
// Services optional fields the cash book uses at a location (0 header
// level, 1 detail level), with the default value, the type copied from
// Common Services, whether the field is added to every new record
// (INITFLAG) or required, and where posting carries it (the eight switches).
//
// The rows of a location are the details of its QM0501 header, which counts
// them in VALUES: rows are inserted, updated and deleted only while this
// view is composed with that header (39021, 1024 otherwise), and each
// insert or delete moves the count by one (the roll-up of DVIFLONG).
//
// The default is kept as text (DEFVAL) and shown in the typed field of its
// type (DVIFTEXT to DVIFTIME, DVINDEX names the one in use); the Common
// Services converter CS0012 turns one into the other, so DEFVAL always holds
// the converter's canonical text. A row leaves the setup only when the
// command process QM0502 (command 2) finds the field unused at the location.
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "QMOFCMD/layout.h"
#include "QMOFD/layout.h"
#include "QMOFH/layout.h"
#include "framework/slots.h"
#include "framework/blocklib.h"
#include "framework/compose/compose_routines.h"
#include "framework/forms/form_dispatch.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "host/core/bytes.h"
#include "host/core/field_type.h"
#include "host/core/text.h"
#include "host/db/database.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "modules/cs_layout.h"
#include "views/optional/shared/optional_field_tables.h"
#include "views/setup/shared/optional_field_text.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "views/optional/shared/value_round_trip.h"

namespace qm::setup::optional_field_setup {
namespace {

using namespace framework;
using host::core::FieldType;

enum Slot : int { kHeader, kCS0011, kCS0012, kCommands };
constexpr Status kRefused = vs::kGeneral;
constexpr Status kNoRecord = host::status::kRecordNotFound;

namespace CS0011 = host::modules::CS0011;
namespace CS0012 = host::modules::CS0012;

constexpr FieldRecord kComputed[] = {
    {"DVINDEX", 0, 4, FieldType::kInt32, 0},      {"DVIFTEXT", 4, 60, FieldType::kText, 0},
    {"DVIFMONEY", 64, 10, FieldType::kDecimal, 3}, {"DVIFNUM", 74, 10, FieldType::kDecimal, 0},
    {"DVIFLONG", 84, 4, FieldType::kInt32, 0},    {"DVIFBOOL", 88, 2, FieldType::kBool, 0},
    {"DVIFDATE", 90, 5, FieldType::kDate, 0},     {"DVIFTIME", 95, 5, FieldType::kTime, 0},
    {"FDESC", 100, 60, FieldType::kText, 0},      {"VDESC", 160, 60, FieldType::kText, 0},
};

constexpr std::int16_t kLocations[] = {0, 1};
constexpr std::uint16_t kLocationStrings[] = {10855, 10856};
constexpr std::int16_t kSwitches[] = {0, 1};
constexpr std::uint16_t kSwitchStrings[] = {10870, 10871};
constexpr Presentation kTypeList{'L', 7, 0, nullptr, optional::kTypeListValues,
                                 optional::kTypeListStrings};
constexpr Presentation kLocationList{'L', 2, 0, nullptr, kLocations, kLocationStrings};
constexpr Presentation kSwitchList{'L', 2, 0, nullptr, kSwitches, kSwitchStrings};
constexpr Presentation kCodeMask{'M', 0, 10850, nullptr, nullptr, nullptr};

int LengthValid(Instance& in, std::int32_t field, const std::uint8_t* value);
int DecimalsValid(Instance& in, std::int32_t field, const std::uint8_t* value);
int AllowNullValid(Instance& in, std::int32_t field, const std::uint8_t* value);

constexpr std::uint32_t kAlways = kFieldAlwaysValidate;
constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p,
                            std::uint32_t attributes, std::uint32_t flags = 0,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(10050 + n), 0, index, v, p, flags, attributes};
}
constexpr FieldEntry Switch(std::int32_t n, std::uint32_t attributes, std::uint32_t flags = 0) {
  return Stored(n, n + 3, &kSwitchList, attributes, flags);
}
constexpr FieldEntry Computed(std::int32_t n, std::uint32_t attributes = 0x10,
                              const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(10050 + n), 1, n - QMOFD::DVINDEX, nullptr, p, 0, attributes};
}
constexpr FieldEntry kUndefined{0, -1, 0, nullptr, nullptr, 0, 0};

constexpr FieldEntry kFields[] = {
    kUndefined,
    Stored(QMOFD::LOCATION, 0, &kLocationList, 0),
    Stored(QMOFD::OPTFIELD, 1, &kCodeMask, 0),
    Stored(QMOFD::DEFVAL, 6, nullptr, 0x40),
    Stored(QMOFD::TYPE, 7, &kTypeList, 0x10, kAlways),
    Stored(QMOFD::LENGTH, 8, nullptr, 0x10, kAlways, LengthValid),
    Stored(QMOFD::DECIMALS, 9, nullptr, 0x10, kAlways, DecimalsValid),
    Stored(QMOFD::ALLOWNULL, 10, &kSwitchList, 0x10, kAlways, AllowNullValid),
    Stored(QMOFD::VALIDATE, 11, &kSwitchList, 0x10),
    Switch(QMOFD::INITFLAG, 0, kAlways),
    Switch(QMOFD::SWBANK, 0, kAlways),
    Switch(QMOFD::SWCB, 0x50),
    Switch(QMOFD::SWCLEARING, 0x50),
    Switch(QMOFD::SWTAXRECOV, 0x50),
    Switch(QMOFD::SWTAXEXP, 0x50),
    Switch(QMOFD::SWAP, 0x50),
    Switch(QMOFD::SWAR, 0x50),
    Switch(QMOFD::SWJC, 0x50),
    Switch(QMOFD::SWREQUIRED, 0, kAlways),
    Switch(QMOFD::SWSET, 0),
    kUndefined,
    kUndefined,
    kUndefined,
    Computed(QMOFD::DVINDEX),
    Computed(QMOFD::DVIFTEXT, 0x50),
    Computed(QMOFD::DVIFMONEY),
    Computed(QMOFD::DVIFNUM, 0x30),
    Computed(QMOFD::DVIFLONG),
    Computed(QMOFD::DVIFBOOL, 0x10, &kSwitchList),
    Computed(QMOFD::DVIFDATE),
    Computed(QMOFD::DVIFTIME),
    Computed(QMOFD::FDESC),
    Computed(QMOFD::VDESC),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::int32_t kKey0[] = {QMOFD::LOCATION, QMOFD::OPTFIELD};
constexpr KeyEntry kKeys[] = {{1005, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0501", 0, 0, 0, 0}, {"CS0011", 0x40, 0, 0, 0}, {"CS0012", 0x40, 0, 0, 0},
    {"QM0502", 0x40, 0, 0, 0},
};
constexpr RollupPair kRollups[] = {{QMOFD::DVIFLONG, QMOFH::VALUES}};

constexpr ViewDefinition kDefinition{
    {"QMOFD", optional::kSetupRecordLength, optional::kSetupStored}, {nullptr, 220, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};
constexpr LibraryConstants kConstants{
    "QM0500", "qmofdo", "67A", host::core::Date{20240101}, 10050, 10050, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Record access ----

void SetInt16(Instance& in, std::int32_t field, std::int16_t v) {
  framework::SetFieldInt16(in, field, v);
}
int Size(Instance& in, std::int32_t field) { return FieldOf(in.def(), field).size; }
void MarkChanged(Instance& in, std::int32_t field) { AttributesOf(in, field) |= kAttrChanged; }
std::int16_t TypeOf(Instance& in) { return FieldInt16(in, QMOFD::TYPE); }

using optional::TypePosition;

// The typed field in use (DVINDEX), 0 when TYPE is none of the seven.
std::int32_t TypedField(Instance& in) {
  return FieldInt32(in, QMOFD::DVINDEX);
}

// Where the row keeps its default (value_round_trip.h).
constexpr optional::ValueFields kValueFields{QMOFD::TYPE,   QMOFD::LENGTH,  QMOFD::DECIMALS,
                                             QMOFD::DEFVAL, QMOFD::DVINDEX, QMOFD::DVIFTEXT};

// CalculateTypeFieldIndex: DVINDEX from TYPE; a TYPE outside the seven is
// refused (39021, status 1000).
Status CalculateTypeFieldIndex(Instance& in) {
  return optional::TypedFieldIndex(in, kValueFields) == 0 ? kRefused : 0;
}

void BlankTypedFields(Instance& in, std::int32_t except = 0) {
  optional::BlankTypedFields(in, kValueFields, except);
}

// ---- The Common Services converter ----

// Opens a Common Services slot; its pair, or an empty pair.
QmViewHandle SlotPair(Instance& in, int slot) {
  if (IsError(SubviewEnsureOpen(in, slot))) return {};
  return framework::ComposedPair(in, slot);
}

// PutTypeCSOPTFD: the shape of the row's value into CS0012.
Status PutType(Instance& in, QmViewHandle cs) {
  return optional::PutValueShape(in, kValueFields, cs);
}

// ValueToTyped: DEFVAL into the typed field of its type (the others blank).
Status ValueToTyped(Instance& in) {
  return optional::ValueToTyped(in, kValueFields, SlotPair(in, kCS0012));
}

// ValueToText: the canonical text of the typed value in use.
Status ValueToText(Instance& in, std::uint8_t* out) {
  std::string text;
  const Status s = optional::ValueToText(in, kValueFields, SlotPair(in, kCS0012), &text);
  if (!IsError(s)) std::memcpy(out, text.data(), kOptValueSize);
  return s;
}

// ---- Instance state ----

// The last Common Services header read (a blank code: none yet).
struct CsHeader {
  std::string code;
  std::int16_t type = 0, length = 0, decimals = 0, allow_null = 0, validate = 0;
};

// What an instance remembers between requests: the last header read, the
// last default found valid, and every description met, so that Common
// Services is asked once per optional field and value. Emptied at Open,
// dumped to the trace and dropped at Close.
struct SetupState {
  CsHeader header;
  std::string default_code, default_value;
  std::vector<optional::FieldDescriptions> descriptions;
};

SetupState& StateOf(Instance& in) { return ViewStateOf<SetupState>(in); }

// The description entry of a code, added when missing.
optional::FieldDescriptions& DescriptionsOf(Instance& in, const std::string& code) {
  auto& list = StateOf(in).descriptions;
  const std::string padded = host::core::Fixed(code, kOptFieldSize);
  if (optional::FieldDescriptions* d = optional::FindDescriptions(list, padded)) return *d;
  return list.emplace_back(optional::FieldDescriptions{padded, {}, {}});
}

Status RememberFieldDescription(Instance& in, const std::string& code,
                                const std::string& description) {
  return optional::WithMemory(in, [&] {
    DescriptionsOf(in, code).field = host::core::Fixed(description, kOptValueSize);
    return Status{0};
  });
}

Status RememberValueDescription(Instance& in, const std::string& code, const std::string& value,
                                const std::string& description) {
  return optional::WithMemory(in, [&] {
    DescriptionsOf(in, code).SetValue(host::core::Fixed(value, kOptValueSize),
                                      host::core::Fixed(description, kOptValueSize));
    return Status{0};
  });
}

// ---- Common Services header (_ReadCSOPTFH) ----

// Reads the code's CS0011 header into the instance's last header; messages
// only with `verify`.
Status ReadHeader(Instance& in, bool verify) {
  const std::string code = FieldText(in, QMOFD::OPTFIELD);
  if (code.empty()) {
    if (verify) ErrPost(in, 39001);
    return kNoRecord;
  }
  SetupState& state = StateOf(in);
  if (state.header.code == code) return 0;
  const QmViewHandle cs = SlotPair(in, kCS0011);
  if (cs.instance == 0 || IsError(framework::ViewRecord(cs).PutText(CS0011::OPTFIELD, code)) ||
      IsError(SvRead(cs))) {
    if (verify) ErrPost(in, 39002, MessageArg::Text(code));
    return kNoRecord;
  }
  // The description and TYPE .. VALIDATE in one field block.
  struct {
    char description[kOptValueSize];
    std::int16_t v[5];
  } block{};
  const std::int32_t fields[] = {CS0011::FDESC,  CS0011::TYPE,     CS0011::LENGTH,
                                 CS0011::DECIMALS, CS0011::ALLOWNULL, CS0011::VALIDATE};
  const std::int32_t sizes[] = {kOptValueSize, 2, 2, 2, 2, 2};
  static_assert(sizeof block == kOptValueSize + 10);
  if (Status s = SvBlkGet(cs, 6, fields, sizes, &block); IsError(s)) {
    InternalError(in, __LINE__, "_ReadCSOPTFH viewBlkGet failed.");
    return s;
  }
  if (TypePosition(block.v[0]) < 0) {
    if (verify) ErrPost(in, 39000, MessageArg::Text(code));
    return kRefused;
  }
  const std::string description(block.description, kOptValueSize);
  if (Status s = RememberFieldDescription(in, code, description); IsError(s)) return s;
  state.header = {code, block.v[0], block.v[1], block.v[2], block.v[3], block.v[4]};
  return 0;
}

// ---- The default value check (ReadCSOPTFD) ----

bool BlankDefault(Instance& in) { return FieldText(in, QMOFD::DEFVAL).empty(); }

Status CheckDefault(Instance& in) {
  if (FieldInt16(in, QMOFD::SWSET) == 0) return 0;
  SetupState& state = StateOf(in);
  const std::string code = FieldText(in, QMOFD::OPTFIELD);
  const std::string value = FieldText(in, QMOFD::DEFVAL);
  if (FieldInt16(in, QMOFD::VALIDATE) == 0) {
    state.default_code = code;
    state.default_value = value;
    return 0;
  }
  const std::int16_t type = TypeOf(in);
  const bool empty = (type == kTypeText || type == kTypeDate) && BlankDefault(in);
  if (FieldInt16(in, QMOFD::ALLOWNULL) != 0) {
    if (type != kTypeText && type != kTypeDate) {
      InternalError(in, __LINE__, "ReadCSOPTFD allow null set on unexpected field type.");
      return kRefused;
    }
    if (empty) return 0;
  } else if (empty) {
    ErrPost(in, type == kTypeText ? 39005 : 39015, MessageArg::Text(code));
    return kRefused;
  }
  if (state.default_code == code && state.default_value == value) return 0;
  // _PutCmpKeyCSOPTFD: the code and the typed default make the row's key.
  const QmViewHandle cs = SlotPair(in, kCS0012);
  Status s = PutType(in, cs);
  if (!IsError(s)) s = framework::ViewRecord(cs).PutText(CS0012::OPTFIELD, code);
  if (!IsError(s)) s = optional::PutTypedKey(in, kValueFields, cs, false);
  if (!IsError(s)) s = SvRead(cs);
  if (IsError(s)) {
    QmViewHandle cs0011 = SlotPair(in, kCS0011);
    ErrPost(in, 39003, MessageArg::Text(ValueDisplayText(cs0011, cs, code, value)),
            MessageArg::Text(code));
    return s;
  }
  const std::string description = framework::ViewRecord(cs).Text(CS0012::VDESC);
  if (Status t = RememberValueDescription(in, code, value, description); IsError(t)) return t;
  state.default_code = code;
  state.default_value = value;
  return 0;
}

// The checks of a whole row: its Common Services header, its default, and
// a required field that is not added automatically.
Status RecordChecks(Instance& in) {
  if (ChecksOff(in)) return 0;
  if (Status s = ReadHeader(in, true); IsError(s)) return s;
  if (Status s = CheckDefault(in); IsError(s)) return s;
  if (FieldInt16(in, QMOFD::SWREQUIRED) == 1 && FieldInt16(in, QMOFD::INITFLAG) == 0) {
    ErrPost(in, 39019, MessageArg::Text(FieldText(in, QMOFD::OPTFIELD)));
    return vs::kVerifyFailed;
  }
  return 0;
}

// ---- Field checks ----

int LengthValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  return optional::LengthValidFor(in, TypeOf(in), host::core::LoadAt<std::int16_t>(value));
}

int DecimalsValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  return optional::DecimalsValidFor(in, TypeOf(in), host::core::LoadAt<std::int16_t>(value));
}

int AllowNullValid(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return optional::AllowNullValidFor(in, field, TypeOf(in),
                                     host::core::LoadAt<std::int16_t>(value));
}

// ---- Hooks ----

// The verify argument of the Put being served (field-changed rules take it).
thread_local bool t_put_verify = false;

Status RecordInitDefaults(Instance& in) {
  for (std::int32_t f : {QMOFD::SWBANK, QMOFD::SWCB, QMOFD::SWCLEARING, QMOFD::SWTAXRECOV,
                         QMOFD::SWTAXEXP, QMOFD::SWAP, QMOFD::SWAR, QMOFD::SWJC})
    SetInt16(in, f, 1);
  SetInt16(in, QMOFD::TYPE, kTypeText);
  SetInt16(in, QMOFD::LENGTH, 60);
  return 0;
}

Status CalcFields(Instance& in) {
  // A default the converter cannot read leaves the typed fields blank.
  optional::ShowValue(in, kValueFields, SlotPair(in, kCS0012));
  return 0;
}

Status FieldInfo(Instance& in, std::int32_t field, FieldInfoOut* out) {
  const Status s = VwFieldInfo(in, field, out);
  if (field == QMOFD::DVIFNUM && !IsError(s))
    out->decimals = TypedField(in) == QMOFD::DVIFNUM ? FieldInt16(in, QMOFD::DECIMALS) : 0;
  return s;
}

const Presentation* PresentationOf(Instance& in, std::int32_t field) {
  if ((field == QMOFD::DEFVAL || field == QMOFD::DVIFTEXT) && TypeOf(in) == kTypeText)
    return TextLengthMask(FieldInt16(in, QMOFD::LENGTH));
  return in.def().fields[field].presentation;
}

// A failed step of reading a description: a trace line, status 1000.
Status Traced(Instance& in, int line, const char* what, Status s) {
  optional::TraceError(in, line, std::string("QMOFD: ") + what + " [" + std::to_string(s) + "].");
  return kRefused;
}

// Field `field` of the Common Services view in `slot` once `put_key` has
// put its key and it is read; blanks when it has no such record (1020).
template <class PutKey>
Status ReadDescription(Instance& in, int slot, PutKey put_key, std::int32_t field,
                       std::string* out) {
  if (Status s = SubviewEnsureOpen(in, slot); IsError(s))
    return Traced(in, __LINE__, "viewOpen Error", s);
  const QmViewHandle cs = framework::ComposedPair(in, slot);
  if (Status s = put_key(cs); IsError(s)) return Traced(in, __LINE__, "viewPut Error", s);
  out->assign(kOptValueSize, ' ');
  const Status read = SvRead(cs);
  if (read == kNoRecord) return 0;
  if (IsError(read)) return Traced(in, __LINE__, "viewRead error", read);
  if (Status s = SvGet(cs, field, out->data(), kOptValueSize); IsError(s))
    return Traced(in, __LINE__, "viewGet error", s);
  return 0;
}

// FDESC or VDESC: from the descriptions met, else from Common Services
// (and then remembered). VDESC is blank without a default, or for an empty
// text or date.
Status Describe(Instance& in, std::int32_t field, std::string* out) {
  const std::string code = FieldText(in, QMOFD::OPTFIELD);
  out->clear();
  if (code.empty()) return 0;
  const optional::FieldDescriptions* known =
      optional::FindDescriptions(StateOf(in).descriptions, host::core::Fixed(code, kOptFieldSize));
  if (field == QMOFD::FDESC) {
    if (known != nullptr && known->field) return *out = *known->field, 0;
    const auto put_code = [&](QmViewHandle cs) {
      return framework::ViewRecord(cs).PutText(CS0011::OPTFIELD, code);
    };
    if (Status s = ReadDescription(in, kCS0011, put_code, CS0011::FDESC, out); IsError(s))
      return s;
    return RememberFieldDescription(in, code, *out);
  }
  const std::int16_t type = TypeOf(in);
  if (FieldInt16(in, QMOFD::SWSET) == 0 ||
      ((type == kTypeText || type == kTypeDate) && BlankDefault(in)))
    return 0;
  const std::string value = FieldText(in, QMOFD::DEFVAL);
  if (known != nullptr)
    if (const std::string* d = known->ValueOf(host::core::Fixed(value, kOptValueSize)))
      return *out = *d, 0;
  const auto put_pair = [&](QmViewHandle cs) {
    const Status s = framework::ViewRecord(cs).PutText(CS0012::OPTFIELD, code);
    return IsError(s) ? s : SvPut(cs, CS0012::VALUE, in.FieldPtr(QMOFD::DEFVAL), kOptValueSize, 0);
  };
  if (Status s = ReadDescription(in, kCS0012, put_pair, CS0012::VDESC, out); IsError(s)) return s;
  return RememberValueDescription(in, code, value, *out);
}

Status Get(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if (field == QMOFD::FDESC || field == QMOFD::VDESC) {
    std::string text;
    if (Status s = Describe(in, field, &text); IsError(s)) return s;
    framework::SetFieldText(in, field, text);
  }
  return VwGet(in, field, buffer, size);
}

bool IsTypedField(std::int32_t field) {
  return field >= QMOFD::DVIFTEXT && field <= QMOFD::DVIFTIME;
}

// A typed default: the field, then DEFVAL from the converter; a failure puts
// the field, its attributes, the record's changed state and SWSET back.
Status PutTyped(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                bool verify) {
  const std::int16_t swset = FieldInt16(in, QMOFD::SWSET);
  const std::vector<std::uint8_t> saved(in.FieldPtr(field), in.FieldPtr(field) + Size(in, field));
  const std::uint32_t attributes = AttributesOf(in, field);
  const bool dirty = DirtyMark(in);
  SetInt16(in, QMOFD::SWSET, 1);
  Status s = VwPut(in, field, buffer, size, verify);
  if (!IsError(s)) {
    std::string text;
    s = optional::TypedValueToText(in, kValueFields, SlotPair(in, kCS0012), in.FieldPtr(field),
                                   Size(in, field), &text);
    if (!IsError(s)) s = VwPut(in, QMOFD::DEFVAL, text.data(), kOptValueSize, verify);
  }
  if (IsError(s)) {
    std::memcpy(in.FieldPtr(field), saved.data(), saved.size());
    AttributesOf(in, field) = attributes;
    DirtyMark(in) = dirty;
    SetInt16(in, QMOFD::SWSET, swset);
    return s;
  }
  BlankTypedFields(in, field);
  MarkChanged(in, QMOFD::SWSET);
  return s;
}

Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  const bool outer = std::exchange(t_put_verify, verify);
  Status s;
  if (field == QMOFD::DEFVAL) {
    // The text goes through the converter into the typed field, which puts
    // DEFVAL back as the converter's canonical text.
    const std::int16_t swset = FieldInt16(in, QMOFD::SWSET);
    SetInt16(in, QMOFD::SWSET, 1);
    std::vector<std::uint8_t> text(kOptValueSize, ' ');
    std::memcpy(text.data(), buffer, std::min<std::int32_t>(size, kOptValueSize));
    std::vector<std::uint8_t> typed;
    s = optional::TextToTypedValue(in, kValueFields, SlotPair(in, kCS0012), text.data(),
                                   kOptValueSize, &typed);
    const std::int32_t own = TypedField(in);
    if (!IsError(s)) s = PutTyped(in, own, typed.data(), Size(in, own), verify);
    if (IsError(s)) SetInt16(in, QMOFD::SWSET, swset);
    else MarkChanged(in, QMOFD::SWSET);
  } else if (IsTypedField(field)) {
    s = PutTyped(in, field, buffer, size, verify);
  } else {
    s = VwPut(in, field, buffer, size, verify);
  }
  t_put_verify = outer;
  return s;
}

Status OptFieldChanged(Instance& in) {
  const bool verify = t_put_verify || in.InMode(framework::kModeValuesAsGiven);
  const Status s = ReadHeader(in, verify);
  if (s == kNoRecord && !verify) {
    // A code Common Services does not know becomes a free text field.
    SetInt16(in, QMOFD::TYPE, kTypeText);
    SetInt16(in, QMOFD::LENGTH, 60);
    for (std::int32_t f : {QMOFD::DECIMALS, QMOFD::ALLOWNULL, QMOFD::VALIDATE}) SetInt16(in, f, 0);
    CalculateTypeFieldIndex(in);
    return s;
  }
  if (IsError(s)) return s;
  const CsHeader& header = StateOf(in).header;
  SetInt16(in, QMOFD::TYPE, header.type);
  SetInt16(in, QMOFD::LENGTH, header.length);
  SetInt16(in, QMOFD::DECIMALS, header.decimals);
  SetInt16(in, QMOFD::ALLOWNULL, header.allow_null);
  SetInt16(in, QMOFD::VALIDATE, header.validate);
  if (Status t = CalculateTypeFieldIndex(in); IsError(t)) return t;
  std::uint8_t text[kOptValueSize];
  if (!IsError(ValueToText(in, text))) {
    std::memcpy(in.FieldPtr(QMOFD::DEFVAL), text, kOptValueSize);
    MarkChanged(in, QMOFD::DEFVAL);
  }
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  switch (field) {
    case QMOFD::OPTFIELD:
      return OptFieldChanged(in);
    case QMOFD::DEFVAL: {
      const Status s = ValueToTyped(in);
      if (!IsError(s)) SetInt16(in, QMOFD::SWSET, 1);
      return s;
    }
    case QMOFD::TYPE:
      SetInt16(in, QMOFD::LENGTH, TypeOf(in) == kTypeText ? 60 : 0);
      SetInt16(in, QMOFD::DECIMALS, TypeOf(in) == kTypeAmount ? 3 : 0);
      return CalculateTypeFieldIndex(in);
    case QMOFD::SWREQUIRED:
      if (FieldInt16(in, QMOFD::SWREQUIRED) == 1 && FieldInt16(in, QMOFD::INITFLAG) == 0) {
        SetInt16(in, QMOFD::INITFLAG, 1);
        MarkChanged(in, QMOFD::INITFLAG);
      }
      return 0;
    case QMOFD::SWSET:
      BlankTypedFields(in);
      framework::SetFieldText(in, QMOFD::DEFVAL, "");
      if (FieldInt16(in, QMOFD::SWSET) == 1) {
        std::uint8_t text[kOptValueSize];
        if (!IsError(CalculateTypeFieldIndex(in)) && !IsError(ValueToText(in, text)))
          std::memcpy(in.FieldPtr(QMOFD::DEFVAL), text, kOptValueSize);
        MarkChanged(in, QMOFD::DEFVAL);
        if (TypedField(in) != 0) MarkChanged(in, TypedField(in));
      }
      return 0;
    default:
      return 0;
  }
}

Status Verify(Instance& in) {
  const Status s = VwVerify(in, true);
  return IsError(s) ? s : RecordChecks(in);
}

// Rows change only under their header, so that its VALUES stays the count.
// A system writer (instance mode 10: no checks, no roll-ups, such as the
// sample company's loader) writes rows and headers alone and keeps VALUES
// itself.
bool Composed(Instance& in, const char* what) {
  if (framework::ComposedPair(in, kHeader).instance != 0 || in.InMode(framework::kModeSystemWriter))
    return true;
  InternalError(in, __LINE__,
                std::string("Must be composed to its header for record ") + what + ".");
  return false;
}

Status Insert(Instance& in) {
  if (!Composed(in, "insertion")) return vs::kVerifyFailed;
  if (Status s = RecordChecks(in); IsError(s)) return s;
  const Status s = VwInsert(in);
  // Pending rows are written when the header posts them; a system writer
  // working without a header has none, so its row is written at once.
  if (IsError(s) || framework::ComposedPair(in, kHeader).instance != 0) return s;
  QmRequest post{};
  post.operation = QM_OP_POST;
  return Merge(s, RunOwn(in, post));
}

Status Update(Instance& in) {
#ifdef QM_OPTFIELD_UPDATES_REFUSED
  // The refusing build the setup screen's tests serve as QM0500: every
  // update of a row is refused, told on the session's list.
  framework::PostHostError(SessionOf(in), "This build of the optional-field setup refuses every update.");
  return 1000;
#endif
  if (!Composed(in, "update")) return vs::kVerifyFailed;
  if (Status s = RecordChecks(in); IsError(s)) return s;
  return VwUpdate(in);
}

Status Delete(Instance& in) {
  if (!Composed(in, "deletion")) return vs::kVerifyFailed;
  return VwDelete(in);
}

// Before a row goes: command 2 of QM0502 must find the field unused at the
// location (its messages say where it is used).
Status PreDelete(Instance& in) {
  if (!Composed(in, "deletion")) return vs::kVerifyFailed;
  if (IsError(SubviewEnsureOpen(in, kCommands))) return vs::kSubviewLoad;
  const QmViewHandle cmd = framework::ComposedPair(in, kCommands);
  const std::string code = FieldText(in, QMOFD::OPTFIELD);
  const std::int16_t location = FieldInt16(in, QMOFD::LOCATION);
  framework::ViewRecord(cmd).PutText(QMOFCMD::OPTFIELD, code);
  framework::ViewRecord(cmd).PutI16(QMOFCMD::LOCATION, location);
  Status s = framework::ViewRecord(cmd).PutI16(QMOFCMD::PROCESSCMD, 2);
  if (!IsError(s)) s = framework::ViewRecord(cmd).PutI16(QMOFCMD::LOCATION, location);
  if (!IsError(s)) s = framework::ViewRecord(cmd).PutText(QMOFCMD::OPTFIELD, code);
  if (!IsError(s)) s = SvProcess(cmd);
  SubviewClose(in, kCommands);
  return IsError(s) ? vs::kVerifyFailed : 0;
}

// The header's VALUES counts rows: one more on insert, one less on delete.
// The undo of a failed write hands the row's own field as the old value
// (old and new exchanged), and takes the step back.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value, const std::uint8_t*) {
  const QmViewHandle header = framework::ComposedPair(in, kHeader);
  const int sign = old_value == in.FieldPtr(own_field) ? -1 : 1;
  const int step = sign * (operation == QM_OP_INSERT ? 1 : operation == QM_OP_DELETE ? -1 : 0);
  if (step == 0 || header.instance == 0) return 0;
  std::int32_t values = 0;
  if (Status s = SvGet(header, parent_field, &values, sizeof values); IsError(s)) return s;
  values += step;
  return SvPut(header, parent_field, &values, sizeof values, 0);
}

Status Open(Instance& in) {
  StateOf(in) = SetupState{};
  return 0;
}

// Close: the descriptions met go to the trace; the state goes with the
// instance.
Status Close(Instance& in) {
  optional::TraceDescriptions(in, "*** Optional field cache dump ***", StateOf(in).descriptions);
  return TemplateClose(in);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = Close;
  h.record_init = RecordInitDefaults;
  h.calc_fields = CalcFields;
  h.field_info = FieldInfo;
  h.presentation = PresentationOf;
  h.get = Get;
  h.put = Put;
  h.field_changed = h.field_changed_short = ShortPutFieldChanged<FieldChanged>;
  h.verify = Verify;
  h.insert = Insert;
  h.update = Update;
  h.remove = Delete;
  h.pre_delete = PreDelete;
  h.rollup = Rollup;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

// FilterDelete takes the whole table or nothing: after a blank filter the
// header's count is 0, while a filter that leaves some rows would leave the
// count wrong, so it is refused.
Status FilterDelete(Call& c) {
  const char* filter = static_cast<const char*>(c.request.ptr[0]);
  for (const char* p = filter; p != nullptr && *p != '\0'; ++p)
    if (*p != ' ') return kRefused;
  const Status s = OpFilterDelete(c);
  const QmViewHandle header = framework::ComposedPair(c.in(), kHeader);
  if (IsError(s) || header.instance == 0) return s;
  const std::int32_t none = 0;
  return Merge(s, SvPut(header, QMOFH::VALUES, &none, sizeof none, 0));
}

// True when the company of the request's link has this view's table.
bool TableExists(Call& c) {
  host::runtime::Link link;
  host::db::TableDef stored;
  return host::runtime::LinkFind(c.request.word4, &link) == 0 && link.database != nullptr &&
         link.database->DescribeTable(c.library.definition.stored.table_name, &stored) == 0;
}

// Create: the table, then an instance of this view opened on it and closed
// again. When that instance cannot be opened a table this call made is
// removed, so that none stays behind that the view cannot work on; a table
// that was there before keeps its rows, and a failed creation removes
// nothing.
Status Create(Call& c) {
  const bool existed = TableExists(c);
  const Status created = OpCreate(c);
  if (IsError(created)) return created;
  QmViewHandle self{};
  Status s = host::runtime::Load(c.library.constants.roto_id, c.request.word3, &self.library);
  if (s == 0) s = SvOpen(&self, c.request.word3, c.request.word4);
  if (!IsError(s)) s = SvClose(std::exchange(self, QmViewHandle{self.library, 0}));
  if (self.instance != 0) SvClose(self);
  if (self.library != 0) host::runtime::Release(self.library);
  if (!IsError(s)) return created;
  if (!existed) OpDrop(c);
  return s;
}

constexpr FormOperation kOperations[] = {
    {QM_OP_CREATE, false, FormSnap::kNone, Create},
    {QM_OP_FILTER_DELETE, true, FormSnap::kNone, FilterDelete},
};
const ViewForm kSetupForm{kOperations, nullptr, nullptr};

}  // namespace
}  // namespace qm::setup::optional_field_setup

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::optional_field_setup::kLibrary,
                                  qm::setup::optional_field_setup::kSetupForm)
QM_BLOCKLIB_EXPORTS
