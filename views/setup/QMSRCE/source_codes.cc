// QM0004 source codes (table QMSRCE): the codes that classify a cash book
// line and the defaults a new detail line takes from its code: description,
// G/L account, tax code and type, amount, comments and a tax class per
// authority of the company's default tax group.
//
// At Open the view reads the default tax group named by the options
// (QM0001) and keeps its purchases and sales authorities in the session's
// state of this library, where the tax class checks of every instance of
// the session find them. Each Open reads them afresh, so an instance opened
// after the options change checks against the new group. A failure to read
// them is traced and leaves no authorities (every class is then accepted);
// it never stops the Open.
#include <array>
#include <string>

#include "QMSRCE/layout.h"
#include "views/shared/account_check.h"
#include "views/setup/shared/default_tax_group.h"
#include "framework/message_posting.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "views/setup/shared/setup_view.h"
#include "framework/slots.h"
#include "views/shared/tax_class_check.h"

namespace qm::setup::source_codes {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr int kAuthorities = kTaxAuthorities;
constexpr int kCodeSize = 4;
constexpr int kAccountSize = 45;

// Subview slots, in the order of the subview list.
enum Slot : int { kGL0001, kGL0012, kGL0107, kQM0046, kTX0003, kTX0001, kQM0001 };
constexpr AccountCheckSlots kAccountSlots{kGL0001, kGL0012, kGL0107, kQM0046};

constexpr FieldRecord kStored[] = {
    {"SRCECODE", 0, 4, FieldType::kText, 0},      {"AUDTDATE", 4, 5, FieldType::kDate, 0},
    {"AUDTTIME", 9, 5, FieldType::kTime, 0},      {"AUDTUSER", 14, 8, FieldType::kText, 0},
    {"AUDTORG", 22, 6, FieldType::kText, 0},      {"SRCEDESC", 28, 30, FieldType::kText, 0},
    {"DFLTDESC", 58, 60, FieldType::kText, 0},    {"ACCTDFLT", 118, 45, FieldType::kText, 0},
    {"DFTAXCODE", 163, 2, FieldType::kText, 0},   {"DFAMOUNT", 165, 10, FieldType::kDecimal, 3},
    {"DFCOMMENTS", 175, 120, FieldType::kText, 0}, {"ACCTDFLTUF", 295, 45, FieldType::kText, 0},
    {"DFTAXTYPE", 340, 2, FieldType::kInt16, 0},  {"PUTXCLASS1", 342, 2, FieldType::kInt16, 0},
    {"PUTXCLASS2", 344, 2, FieldType::kInt16, 0}, {"PUTXCLASS3", 346, 2, FieldType::kInt16, 0},
    {"PUTXCLASS4", 348, 2, FieldType::kInt16, 0}, {"PUTXCLASS5", 350, 2, FieldType::kInt16, 0},
    {"PUTXINCL1", 352, 2, FieldType::kInt16, 0},  {"PUTXINCL2", 354, 2, FieldType::kInt16, 0},
    {"PUTXINCL3", 356, 2, FieldType::kInt16, 0},  {"PUTXINCL4", 358, 2, FieldType::kInt16, 0},
    {"PUTXINCL5", 360, 2, FieldType::kInt16, 0},  {"SATXCLASS1", 362, 2, FieldType::kInt16, 0},
    {"SATXCLASS2", 364, 2, FieldType::kInt16, 0}, {"SATXCLASS3", 366, 2, FieldType::kInt16, 0},
    {"SATXCLASS4", 368, 2, FieldType::kInt16, 0}, {"SATXCLASS5", 370, 2, FieldType::kInt16, 0},
    {"SATXINCL1", 372, 2, FieldType::kInt16, 0},  {"SATXINCL2", 374, 2, FieldType::kInt16, 0},
    {"SATXINCL3", 376, 2, FieldType::kInt16, 0},  {"SATXINCL4", 378, 2, FieldType::kInt16, 0},
    {"SATXINCL5", 380, 2, FieldType::kInt16, 0},  {"DEFTAXMETH", 382, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kTaxTypes[] = {0, 1, 2};
constexpr std::uint16_t kTaxTypeStrings[] = {10703, 10704, 10705};
constexpr std::int16_t kIncluded[] = {0, 1};
constexpr std::uint16_t kIncludedStrings[] = {12015, 12014};
constexpr std::int16_t kMethods[] = {0, 1, 2};
constexpr std::uint16_t kMethodStrings[] = {12023, 12024, 12025};
constexpr Presentation kTaxTypeList{'L', 3, 0, nullptr, kTaxTypes, kTaxTypeStrings};
constexpr Presentation kIncludedList{'L', 2, 0, nullptr, kIncluded, kIncludedStrings};
constexpr Presentation kMethodList{'L', 3, 0, nullptr, kMethods, kMethodStrings};
constexpr Presentation kCodeMask{'M', 0, 10700, nullptr, nullptr, nullptr};
constexpr Presentation kAccountMask{'M', 0, 10701, nullptr, nullptr, nullptr};
constexpr Presentation kTaxCodeMask{'M', 0, 10702, nullptr, nullptr, nullptr};

using TaxAuthorities = DefaultTaxAuthorities;
constexpr std::string_view kStateOwner = "QMSRCE";

// The session's kept authorities; null once the session has ended.
TaxAuthorities* Authorities(Instance& in) {
  host::services::Session* s = SessionOf(in);
  return s != nullptr ? &s->ModuleState<TaxAuthorities>(kStateOwner) : nullptr;
}

bool Blank(const std::uint8_t* value, int size) {
  return host::core::TextGet(value, size).empty();
}

int ValidCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Blank(value, kCodeSize)) return 1;
  ErrPost(in, 35100, MessageArg::Text(std::string(kCodeSize, ' ')),
          MessageArg::String(in.def().fields[field].description));
  return 0;
}

int ValidAccount(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in) || Blank(value, kAccountSize)) return 1;
  const std::string account = host::core::TextGet(value, kAccountSize);
  AccountCheckRequest request;
  request.account = account;
  // A source code serves lines of every currency, so in a multicurrency
  // company its account must take them all.
  request.needs_multicurrency = framework::SessionBlockOf(in).multicurrency != 0;
  return ValidGLAccount(in, kAccountSlots, request, nullptr);
}

// PUTXCLASSn (class type 2) and SATXCLASSn (class type 1) against authority
// n of the default tax group, on the item axis of the tax classes: the axis
// of the detail lines that take these classes as defaults.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(framework::kModeNoValidation) || in.InMode(framework::kModeNoChecks)) return 1;
  const bool purchases = field < QMSRCE::SATXCLASS1;
  const int n = field - (purchases ? QMSRCE::PUTXCLASS1 : QMSRCE::SATXCLASS1);
  const TaxAuthorities* kept = Authorities(in);
  if (kept == nullptr) return 1;
  const std::string& authority = purchases ? kept->purchases[n] : kept->sales[n];
  if (authority.empty()) return 1;
  return CheckTaxClass(in, kTX0001, authority, purchases ? 2 : 1,
                       host::core::LoadAt<std::int16_t>(value));
}

constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(1800 + n), 0, index, v, p, 0, 0};
}
constexpr FieldEntry Class(std::int32_t n) { return Stored(n, n + 3, nullptr, ValidTaxClass); }
constexpr FieldEntry Included(std::int32_t n) { return Stored(n, n + 3, &kIncludedList); }

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMSRCE::SRCECODE, 0, &kCodeMask, ValidCode),
    Stored(QMSRCE::SRCEDESC, 5),
    Stored(QMSRCE::DFLTDESC, 6),
    Stored(QMSRCE::ACCTDFLT, 7, &kAccountMask, ValidAccount),
    Stored(QMSRCE::DFTAXCODE, 8, &kTaxCodeMask),
    Stored(QMSRCE::DFAMOUNT, 9),
    Stored(QMSRCE::DFCOMMENTS, 10),
    Stored(QMSRCE::ACCTDFLTUF, 11),
    Stored(QMSRCE::DFTAXTYPE, 12, &kTaxTypeList),
    Class(10),
    Class(11),
    Class(12),
    Class(13),
    Class(14),
    Included(15),
    Included(16),
    Included(17),
    Included(18),
    Included(19),
    Class(20),
    Class(21),
    Class(22),
    Class(23),
    Class(24),
    Included(25),
    Included(26),
    Included(27),
    Included(28),
    Included(29),
    Stored(QMSRCE::DEFTAXMETH, 33, &kMethodList),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr std::int32_t kKey0[] = {QMSRCE::SRCECODE};
constexpr KeyEntry kKeys[] = {{1840, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"GL0001", 0, 0, 0, 0}, {"GL0012", 0, 0, 0, 0}, {"GL0107", 0, 0, 0, 0},
    {"QM0046", 0, 0, 0, 0}, {"TX0003", 0, 0, 0, 0}, {"TX0001", 0, 0, 0, 0},
    {"QM0001", 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMSRCE", 384, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0004", "qmsrce", "67A", host::core::Date{20240101}, 1800, 1800, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// FetchDefaultTaxInfo into the session's kept authorities.
void KeepDefaultTaxInfo(Instance& in) {
  if (TaxAuthorities* kept = Authorities(in)) *kept = FetchDefaultTaxInfo(in, kQM0001, kTX0003);
}

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  KeepDefaultTaxInfo(in);
  return s;
}

// A new code: tax code "01", every tax class 1, nothing included, tax type
// and method 0 and amount 0 (the blank record's).
Status RecordDefaults(Instance& in) {
  framework::SetFieldText(in, QMSRCE::DFTAXCODE, "01");
  for (int n = 0; n < kAuthorities; ++n) {
    framework::SetFieldInt16(in, QMSRCE::PUTXCLASS1 + n, 1);
    framework::SetFieldInt16(in, QMSRCE::SATXCLASS1 + n, 1);
  }
  return 0;
}

Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(RecordDefaults);
  h.open = Open;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::source_codes

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::source_codes::kLibrary)
