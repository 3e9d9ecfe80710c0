// QM0031 bank security (table QMBNKSEC): for each bank and user, whether the
// bank is the user's default, whether the user must give a bank password,
// the password's verifier and the user's amount limits. The bank view hides
// a bank that uses a password from users without a row here
// (bank_access.h); the bank accounts screen edits the rows. A single-block
// table view.
//
// BANKPW never holds a password. A Put of a password stores its verifier
// (password_verifier.h); a Put of a value already in verifier form stores it
// unchanged (a copy of a row); a Put of blanks changes nothing, since a Get
// answers blanks and a screen puts back what it got. Only the bank view's
// internal instances (mode 9008, set by the bank view's own call) get the
// stored verifier, to check a typed password against it; a filter naming
// BANKPW is refused (view_traits.h, `secret_field`), so that no caller reads
// the verifier byte by byte through a browse.
//
// Writing a row that is its user's default bank takes the default flag from
// the user's rows for other banks, so a user has one default bank. The rows
// are changed through a second instance of this view on the same database
// link, inside the writer's transaction.
#include <cstring>
#include <string>
#include <vector>

#include "QMBNKSEC/layout.h"
#include "views/shared/bank_access.h"
#include "framework/message_posting.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/password_verifier.h"
#include "host/runtime/call_context.h"
#include "modules/as_layout.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::bank_security {
namespace {

using namespace framework;
using host::services::InVerifierForm;
using host::services::kVerifierSize;
using host::services::MakeVerifier;
using host::services::Verifier;
using host::services::VerifierBlank;
using host::core::FieldType;

enum Slot : int { kUsers };  // AS0003

constexpr int kBankCodeSize = 12;
constexpr int kUserIdSize = 8;
constexpr int kUserNameSize = 60;
constexpr int kAmountSize = 10;
constexpr Status kLimitsRefused = 1000;

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},     {"USERID", 12, 8, FieldType::kText, 0},
    {"AUDTDATE", 20, 5, FieldType::kDate, 0},     {"AUDTTIME", 25, 5, FieldType::kTime, 0},
    {"AUDTUSER", 30, 8, FieldType::kText, 0},     {"AUDTORG", 38, 6, FieldType::kText, 0},
    {"BANKNAME", 44, 50, FieldType::kText, 0},    {"USERNAME", 94, 60, FieldType::kText, 0},
    {"DEFBANK", 154, 2, FieldType::kInt16, 0},    {"USEPW", 156, 2, FieldType::kInt16, 0},
    {"BANKPW", 158, 64, FieldType::kBytes, 0},    {"MINAMTFC", 222, 10, FieldType::kDecimal, 3},
    {"MAXAMTFC", 232, 10, FieldType::kDecimal, 3},
};

constexpr std::int16_t kNoYes[] = {0, 1};
constexpr std::uint16_t kNoYesStrings[] = {16453, 16452};
constexpr Presentation kNoYesList{'L', 2, 0, nullptr, kNoYes, kNoYesStrings};
constexpr Presentation kBankMask{'M', 0, 16450, nullptr, nullptr, nullptr};
constexpr Presentation kPasswordMask{'M', 0, 16451, nullptr, nullptr, nullptr};
constexpr Presentation kUserMask{'M', 0, 16454, nullptr, nullptr, nullptr};

// The session's state of this library: the user last found in AS0003 and
// the name (the USERID check keeps them for the field-changed rule) and the
// re-entry switch of the default-flag clearing.
struct State {
  std::string user_id, user_name;
  bool clearing = false;
};
constexpr std::string_view kStateOwner = "QMBNKSEC";

State& StateOf(Instance& in) { return SessionOf(in)->ModuleState<State>(kStateOwner); }

int ValidUser(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string user = host::core::TextGet(value, kUserIdSize);
  QmViewHandle users;
  if (!framework::SlotView(in, kUsers, &users)) {
    framework::PendingOf(in) = Merge(framework::PendingOf(in), 100);
    return 0;
  }
  const bool found =
      !IsError(framework::ViewRecord(users).PutText(host::modules::AS0003::USERID, user)) &&
      !IsError(SvRead(users));
  if (found) {
    StateOf(in).user_id = user;
    StateOf(in).user_name = framework::ViewRecord(users).Text(host::modules::AS0003::USERNAME);
  }
  standalone::SubviewClose(in, kUsers);
  if (found) return 1;
  ErrPost(in, 36601, MessageArg::Text(user));
  return 0;
}

// The kept name is taken only for the user it was found for: a Put without
// verification runs no check, and must not name the row after the user some
// earlier check found.
Status UserChanged(Instance& in, std::int32_t field, const std::uint8_t* value, std::int32_t) {
  if (field != QMBNKSEC::USERID || ChecksOff(in)) return 0;
  const State& state = StateOf(in);
  if (host::core::TextGet(value, kUserIdSize) == state.user_id)
    framework::SetFieldText(in, QMBNKSEC::USERNAME, state.user_name);
  return 0;
}

// BANKPW: see the header comment.
Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field != QMBNKSEC::BANKPW || buffer == nullptr || size <= 0)
    return VwPut(in, field, buffer, size, verify);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (VerifierBlank(bytes, size)) return 0;
  if (InVerifierForm(bytes, size)) return VwPut(in, field, buffer, kVerifierSize, verify);
  Verifier v{};
  if (!MakeVerifier(std::string_view(reinterpret_cast<const char*>(bytes), size), &v)) {
    ErrPost(in, 36603);
    return 1000;
  }
  return VwPut(in, field, v.data(), kVerifierSize, verify);
}

// The stored verifier goes only to another view's call in mode 9008 (the
// bank view checking a typed password); a script or screen gets blanks in
// every mode, ADMIN's included.
Status Get(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if (field != QMBNKSEC::BANKPW ||
      (in.InMode(kModeBankInternal) && host::runtime::CalledByView()) || buffer == nullptr ||
      size < 0)
    return VwGet(in, field, buffer, size);
  std::memset(buffer, ' ', size);
  return 0;
}

host::core::Int128 Amount(Instance& in, std::int32_t field) {
  host::core::Int128 unscaled = 0;
  host::core::PackedReadUnscaled(in.FieldPtr(field), kAmountSize, &unscaled);
  return unscaled;
}

Status LimitsCheck(Instance& in) {
  if (LimitsAccepted(Amount(in, QMBNKSEC::MINAMTFC), Amount(in, QMBNKSEC::MAXAMTFC))) return 0;
  ErrPost(in, 36602);
  return kLimitsRefused;
}

// An operation on this instance itself, as a nested request.
Status Own(Instance& in, std::int32_t operation, std::int32_t word2 = 0, std::int32_t word3 = 0,
           std::int32_t word4 = 0, void* buffer = nullptr) {
  QmRequest r{};
  r.operation = operation;
  r.word2 = word2;
  r.word3 = word3;
  r.word4 = word4;
  r.ptr[0] = buffer;
  return RunOwn(in, r);
}

// Takes the default flag from the user's rows for other banks. It works
// through this instance: the rows it holds until Post are the user's rows
// too, and the flags it clears wait for the same Post (or Cancel) as the row
// written. Afterwards the instance stands on the row written again; a
// browse under way starts again at its next fetch.
Status ClearOtherDefaults(Instance& in) {
  State& state = StateOf(in);
  if (state.clearing || FieldInt16(in, QMBNKSEC::DEFBANK) != 1) return 0;
  const std::vector<std::uint8_t> written = RecordImageOf(in);
  const BrowsePlace place = BrowsePlaceOf(in);
  const std::string filter =
      "USERID = " + host::db::FilterQuote(FieldText(in, QMBNKSEC::USERID)) +
      " AND BANKCODE != " + host::db::FilterQuote(FieldText(in, QMBNKSEC::BANKCODE));
  state.clearing = true;
  Status s = Own(in, QM_OP_BROWSE, 0, 0, 1, const_cast<char*>(filter.c_str()));
  while (!IsError(s)) {
    if (IsError(Own(in, QM_OP_FETCH))) break;  // end of the set (1021) or a failure: stop
    if (FieldInt16(in, QMBNKSEC::DEFBANK) != 1) continue;
    std::int16_t no = 0;
    s = Own(in, QM_OP_PUT, QMBNKSEC::DEFBANK, sizeof no, 0, &no);
    if (!IsError(s)) s = Own(in, QM_OP_UPDATE);
  }
  state.clearing = false;
  RecordImageOf(in) = written;
  PutBackKeyOrder(in, place);
  const Status read = Own(in, QM_OP_READ);
  PutBackBrowse(in, place);
  return IsError(s) ? s : (IsError(read) ? read : 0);
}

Status Insert(Instance& in) {
  if (FieldText(in, QMBNKSEC::USERID).empty()) return 0;
  Status s = LimitsCheck(in);
  if (s == 0) s = VwInsert(in);
  return IsError(s) ? s : Merge(s, ClearOtherDefaults(in));
}

Status Update(Instance& in) {
  Status s = LimitsCheck(in);
  if (s == 0) s = VwUpdate(in);
  return IsError(s) ? s : Merge(s, ClearOtherDefaults(in));
}

constexpr FieldEntry Entry(std::int32_t n, std::int32_t index, const Presentation* p = nullptr,
                           Validator v = nullptr) {
  return {static_cast<std::uint16_t>(10350 + n), 0, index, v, p, 0, 0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Entry(QMBNKSEC::BANKCODE, 0, &kBankMask),
    Entry(QMBNKSEC::USERID, 1, &kUserMask, ValidUser),
    Entry(QMBNKSEC::BANKNAME, 6),
    Entry(QMBNKSEC::USERNAME, 7),
    Entry(QMBNKSEC::DEFBANK, 8, &kNoYesList),
    Entry(QMBNKSEC::USEPW, 9, &kNoYesList),
    Entry(QMBNKSEC::BANKPW, 10, &kPasswordMask),
    Entry(QMBNKSEC::MINAMTFC, 11),
    Entry(QMBNKSEC::MAXAMTFC, 12),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::int32_t kKey0[] = {QMBNKSEC::BANKCODE, QMBNKSEC::USERID};
constexpr std::int32_t kKey1[] = {QMBNKSEC::USERID, QMBNKSEC::DEFBANK};
constexpr std::int32_t kKey2[] = {QMBNKSEC::USERID};
constexpr KeyEntry kKeys[] = {{10360, 0, kKey0}, {10361, 1, kKey1}, {10362, 1, kKey2}};
constexpr SubviewEntry kSubviews[] = {{"AS0003", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMBNKSEC", 242, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0031", "qmbnksec", "67A", host::core::Date{20240101}, 10350, 10350, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = h.field_changed_short = ShortPutFieldChanged<UserChanged>;
  h.put = Put;
  h.get = Get;
  h.insert = Insert;
  h.update = Update;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::bank_security

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::bank_security::kLibrary)
