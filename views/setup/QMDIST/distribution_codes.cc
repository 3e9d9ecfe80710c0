// QM0033 distribution codes (table QMDIST): a distribution code in its line
// form, one row per line (DISTCODE + UNIQUIFIER), each with the defaults a
// batch detail line takes when the code is used. The lines of a code share
// its description: a description put on one line is written to the others.
//
// The view keeps, per session (in the session's state of this library, so
// that two users never share them): the last code and description put, the
// running total of the code's default amounts (shown in the computed
// TOTDIST) and the previous DFAMOUNT of the current line. Every instance of
// the session shares them, as the setup screen's several instances must.
// The default tax authorities are read at Open into the instance.
//
// A line inserted with UNIQUIFIER 0 is numbered after the code's last line
// (its pending lines included). Line 1 cannot be deleted (1024).
#include <cstring>
#include <string>

#include "QMDIST/layout.h"
#include "views/shared/account_check.h"
#include "views/setup/shared/default_tax_group.h"
#include "views/setup/shared/distribution_lines.h"
#include "framework/message_posting.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "views/setup/shared/setup_view.h"
#include "views/shared/source_code_check.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "views/shared/tax_class_check.h"

namespace qm::setup::distribution_codes {
namespace {

using namespace framework;
using host::core::Decimal;
using host::core::FieldType;

constexpr int kCodeSize = 6;
constexpr int kDescSize = 60;
constexpr int kAmountSize = 10, kAmountDecimals = 3;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kQM0046, kQM0001, kQM0003, kQM0031, kQM0004, kQM0033, kGL0001, kTX0003, kGL0012, kGL0107,
  kQM0033Total, kTX0001,
};
constexpr AccountCheckSlots kAccountSlots{kGL0001, kGL0012, kGL0107, kQM0046};


constexpr FieldRecord kStored[] = {
    {"DISTCODE", 0, 6, FieldType::kText, 0},       {"UNIQUIFIER", 6, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 10, 5, FieldType::kDate, 0},      {"AUDTTIME", 15, 5, FieldType::kTime, 0},
    {"AUDTUSER", 20, 8, FieldType::kText, 0},      {"AUDTORG", 28, 6, FieldType::kText, 0},
    {"DISTDESC", 34, 60, FieldType::kText, 0},     {"SRCECODE", 94, 4, FieldType::kText, 0},
    {"DFLTDESC", 98, 60, FieldType::kText, 0},     {"ACCTDFLT", 158, 45, FieldType::kText, 0},
    {"DFTAXCODE", 203, 2, FieldType::kText, 0},    {"DFAMOUNT", 205, 10, FieldType::kDecimal, 3},
    {"DFCOMMENTS", 215, 120, FieldType::kText, 0}, {"ACCTDFLTUF", 335, 45, FieldType::kText, 0},
    {"PUTXCLASS1", 380, 2, FieldType::kInt16, 0},  {"PUTXCLASS2", 382, 2, FieldType::kInt16, 0},
    {"PUTXCLASS3", 384, 2, FieldType::kInt16, 0},  {"PUTXCLASS4", 386, 2, FieldType::kInt16, 0},
    {"PUTXCLASS5", 388, 2, FieldType::kInt16, 0},  {"PUTXINCL1", 390, 2, FieldType::kInt16, 0},
    {"PUTXINCL2", 392, 2, FieldType::kInt16, 0},   {"PUTXINCL3", 394, 2, FieldType::kInt16, 0},
    {"PUTXINCL4", 396, 2, FieldType::kInt16, 0},   {"PUTXINCL5", 398, 2, FieldType::kInt16, 0},
    {"SATXCLASS1", 400, 2, FieldType::kInt16, 0},  {"SATXCLASS2", 402, 2, FieldType::kInt16, 0},
    {"SATXCLASS3", 404, 2, FieldType::kInt16, 0},  {"SATXCLASS4", 406, 2, FieldType::kInt16, 0},
    {"SATXCLASS5", 408, 2, FieldType::kInt16, 0},  {"SATXINCL1", 410, 2, FieldType::kInt16, 0},
    {"SATXINCL2", 412, 2, FieldType::kInt16, 0},   {"SATXINCL3", 414, 2, FieldType::kInt16, 0},
    {"SATXINCL4", 416, 2, FieldType::kInt16, 0},   {"SATXINCL5", 418, 2, FieldType::kInt16, 0},
    {"SWFORADJ", 420, 2, FieldType::kInt16, 0},
};
constexpr FieldRecord kComputed[] = {
    {"BLANKDESC", 0, 2, FieldType::kInt16, 0},
    {"DFDISTCODE", 2, 6, FieldType::kText, 0},
    {"TOTDIST", 8, 10, FieldType::kDecimal, 3},
};

constexpr std::int16_t kSwitch[] = {0, 1};
constexpr std::uint16_t kSwitchStrings[] = {12015, 12014};
constexpr Presentation kSwitchList{'L', 2, 0, nullptr, kSwitch, kSwitchStrings};
constexpr Presentation kCodeMask{'M', 0, 6699, nullptr, nullptr, nullptr};
constexpr Presentation kSourceMask{'M', 0, 10700, nullptr, nullptr, nullptr};
constexpr Presentation kAccountMask{'M', 0, 10701, nullptr, nullptr, nullptr};
constexpr Presentation kTaxCodeMask{'M', 0, 10702, nullptr, nullptr, nullptr};

// The session's remembered values (see the head of this file).
struct Remembered {
  std::string code, description;
  Decimal total, previous;
  // A description is being written to the code's other lines: their puts
  // pass it on no further.
  bool spreading = false;
};
constexpr std::string_view kStateOwner = "QMDIST";

// The instance's default tax authorities, read at Open.
struct InstanceState {
  DefaultTaxAuthorities authorities;
};

Remembered* SessionState(Instance& in) {
  host::services::Session* s = SessionOf(in);
  return s != nullptr ? &s->ModuleState<Remembered>(kStateOwner) : nullptr;
}

Decimal AmountAt(const std::uint8_t* packed) {
  Decimal v;
  if (host::core::PackedRead(packed, kAmountSize, kAmountDecimals, &v) != 0) return Decimal();
  return v;
}

void ShowTotal(Instance& in, const Remembered& kept) {
  host::core::PackedWrite(kept.total, kAmountSize, kAmountDecimals, in.FieldPtr(QMDIST::TOTDIST));
}

// The running total gains `amount` (loses it with `sign` -1).
void AddToTotal(Instance& in, Remembered& kept, const Decimal& amount, int sign = 1) {
  Decimal sum;
  if ((sign > 0 ? kept.total.Add(amount, &sum) : kept.total.Sub(amount, &sum)) == 0)
    kept.total = sum;
  ShowTotal(in, kept);
}

bool ValuesAsGiven(const Instance& in) { return in.InMode(kModeValuesAsGiven); }

int ValidSource(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.InMode(kModeNoChecks)) return 1;
  return SourceCodeCheck(in, kQM0004, host::core::TextGet(value, 4));
}

int ValidAccount(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 1;
  return ValidDistributionAccount(in, kAccountSlots, value);
}

int ValidAmount(Instance& in, std::int32_t, const std::uint8_t*) {
  if (Remembered* kept = SessionState(in)) kept->previous = AmountAt(in.FieldPtr(QMDIST::DFAMOUNT));
  return 1;
}

// PUTXCLASSn against purchase authority n of the default tax group, on the
// item axis. The sales classes are taken as given: the distribution set
// lines check both.
int ValidPurchaseClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 1;
  const std::string& authority =
      ViewStateOf<InstanceState>(in).authorities.purchases[field - QMDIST::PUTXCLASS1];
  if (authority.empty()) return 1;
  return CheckTaxClass(in, kTX0001, authority, 2, host::core::LoadAt<std::int16_t>(value));
}

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return ValuesAsGiven(in) ? 1 : ValidZeroOrOne(in, field, value);
}

// Field n is stored record n - 1 for the key, n + 3 after the audit fields.
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {
      static_cast<std::uint16_t>(6600 + n), 0, n <= QMDIST::UNIQUIFIER ? n - 1 : n + 3, v, p, 0, 0};
}
constexpr FieldEntry Computed(std::int32_t n) {
  return {static_cast<std::uint16_t>(6600 + n), 1, n - QMDIST::BLANKDESC, nullptr, nullptr, 0, 0};
}
constexpr FieldEntry PurchaseClass(std::int32_t n) {
  return Stored(n, nullptr, ValidPurchaseClass);
}
constexpr FieldEntry Switch(std::int32_t n) { return Stored(n, &kSwitchList, ValidSwitch); }
constexpr FieldEntry kUndefined{0, -1, 0, nullptr, nullptr, 0, 0};

constexpr FieldEntry kFields[] = {
    kUndefined,
    Stored(QMDIST::DISTCODE, &kCodeMask),
    Stored(QMDIST::UNIQUIFIER),
    Stored(QMDIST::DISTDESC),
    Stored(QMDIST::SRCECODE, &kSourceMask, ValidSource),
    Stored(QMDIST::DFLTDESC),
    Stored(QMDIST::ACCTDFLT, &kAccountMask, ValidAccount),
    Stored(QMDIST::DFTAXCODE, &kTaxCodeMask),
    Stored(QMDIST::DFAMOUNT, nullptr, ValidAmount),
    Stored(QMDIST::DFCOMMENTS),
    Stored(QMDIST::ACCTDFLTUF),
    PurchaseClass(11),
    PurchaseClass(12),
    PurchaseClass(13),
    PurchaseClass(14),
    PurchaseClass(15),
    Switch(16),
    Switch(17),
    Switch(18),
    Switch(19),
    Switch(20),
    Stored(21),
    Stored(22),
    Stored(23),
    Stored(24),
    Stored(25),
    Switch(26),
    Switch(27),
    Switch(28),
    Switch(29),
    Switch(30),
    Switch(QMDIST::SWFORADJ),
    kUndefined,
    kUndefined,
    Computed(QMDIST::BLANKDESC),
    Computed(QMDIST::DFDISTCODE),
    Computed(QMDIST::TOTDIST),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                     25, 26, 27, 28, 29, 30, 31, 34, 35, 36};
constexpr std::int32_t kKey0[] = {QMDIST::DISTCODE, QMDIST::UNIQUIFIER};
constexpr std::int32_t kKey1[] = {QMDIST::UNIQUIFIER, QMDIST::DISTCODE};
constexpr std::int32_t kKey2[] = {QMDIST::DISTCODE, QMDIST::SWFORADJ, QMDIST::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{6640, 0, kKey0}, {6641, 0, kKey1}, {6642, 3, kKey2}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0046", 0, 0, 0, 0}, {"QM0001", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0},
    {"QM0031", 0, 0, 0, 0}, {"QM0004", 0, 0, 0, 0}, {"QM0033", 0, 0, 0, 0},
    {"GL0001", 0, 0, 0, 0}, {"TX0003", 0, 0, 0, 0}, {"GL0012", 0, 0, 0, 0},
    {"GL0107", 0, 0, 0, 0}, {"QM0033", 0, 0, 0, 0}, {"TX0001", 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMDIST", 422, kStored}, {nullptr, 18, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

constexpr LibraryConstants kConstants{
    "QM0033", "qmdist", "67A", host::core::Date{20240101}, 6600, 6600, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  ViewStateOf<InstanceState>(in).authorities = FetchDefaultTaxInfo(in, kQM0001, kTX0003);
  if (Remembered* kept = SessionState(in)) kept->total = Decimal();
  return s;
}

Status RecordDefaults(Instance& in) {
  Remembered* kept = SessionState(in);
  if (kept != nullptr && !ValuesAsGiven(in)) {
    if (FieldText(in, QMDIST::DISTCODE).empty()) {
      framework::SetFieldText(in, QMDIST::DISTCODE, kept->code);
      framework::SetFieldText(in, QMDIST::DISTDESC, kept->description);
    }
    ShowTotal(in, *kept);
  }
  if (kept != nullptr) kept->previous = Decimal();
  for (int n = 0; n < kTaxAuthorities; ++n) {
    framework::SetFieldInt16(in, QMDIST::PUTXCLASS1 + n, 1);
    framework::SetFieldInt16(in, QMDIST::SATXCLASS1 + n, 1);
  }
  return 0;
}

// Every other line of the code (line number not 0) takes the description.
Status SpreadDescription(Instance& in, const std::string& code, const std::string& description) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0033, &v)) return 0;
  const std::int32_t own = FieldInt32(in, QMDIST::UNIQUIFIER);
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(code) + " AND UNIQUIFIER != " +
                             std::to_string(own) + " AND UNIQUIFIER != 0";
  Status s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  while ((s = SvFetch(v)) == 0) {
    s = framework::ViewRecord(v).PutText(QMDIST::DISTDESC, description);
    if (!IsError(s)) s = SvUpdate(v);
    if (IsError(s)) return s;
  }
  // The other instance holds its updates until Post, as every write of
  // this view: they are posted here, with the line the screen is on.
  return SvPost(v);
}

constexpr DistributionLineFields kLineFields{QMDIST::DFLTDESC, QMDIST::ACCTDFLT, QMDIST::DFAMOUNT,
                                             QMDIST::DFCOMMENTS, QMDIST::PUTXCLASS1};

// The source code's defaults into the line; its amount joins the running
// total.
Status TakeSourceDefaults(Instance& in, Remembered* kept) {
  const Status s =
      setup::TakeSourceDefaults(in, kQM0004, FieldText(in, QMDIST::SRCECODE), kLineFields);
  if (s == 0 && !FieldText(in, QMDIST::SRCECODE).empty())
    AddToTotal(in, *kept, AmountAt(in.FieldPtr(QMDIST::DFAMOUNT)));
  return s;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  Remembered* kept = SessionState(in);
  if (kept == nullptr) return 0;
  const bool as_given = ValuesAsGiven(in);
  switch (field) {
    case QMDIST::DISTCODE:
      if (!as_given) kept->code = FieldText(in, QMDIST::DISTCODE);
      return 0;
    case QMDIST::DISTDESC: {
      const std::string description = FieldText(in, QMDIST::DISTDESC);
      if (as_given || description.empty() || kept->spreading) return 0;
      kept->description = description;
      kept->spreading = true;
      const Status s = SpreadDescription(in, FieldText(in, QMDIST::DISTCODE), description);
      kept->spreading = false;
      return s;
    }
    case QMDIST::SRCECODE:
      return as_given ? 0 : TakeSourceDefaults(in, kept);
    case QMDIST::DFAMOUNT:
      if (!kept->previous.IsZero()) AddToTotal(in, *kept, kept->previous, -1);
      AddToTotal(in, *kept, AmountAt(in.FieldPtr(QMDIST::DFAMOUNT)));
      kept->previous = AmountAt(in.FieldPtr(QMDIST::DFAMOUNT));
      return 0;
    case QMDIST::BLANKDESC:
      kept->description.clear();
      framework::SetFieldText(in, QMDIST::DISTDESC, "");
      return 0;
    case QMDIST::TOTDIST:
      kept->total = AmountAt(in.FieldPtr(QMDIST::TOTDIST));
      return 0;
    default:
      return 0;
  }
}

// Reads of the view's own rows count "none found" (1, 1020, 1021) as 0.
bool Found(Status s) { return s == 0; }

// After a Read: the code's default amounts are added to the running total,
// which is not cleared first (a put of TOTDIST before the read sets the
// base). Only the rows another instance can see (posted) are counted.
Status TotalCode(Instance& in) {
  if (OperationOf(in) != QM_OP_READ) return 0;
  Remembered* kept = SessionState(in);
  QmViewHandle v;
  if (kept == nullptr || !framework::SlotView(in, kQM0033Total, &v)) return 0;
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(FieldText(in, QMDIST::DISTCODE));
  if (IsError(SvBrowse(v, filter.c_str(), 1))) return 0;
  std::uint8_t amount[kAmountSize] = {};
  while (Found(SvFetch(v)))
    if (SvGet(v, QMDIST::DFAMOUNT, amount, kAmountSize) == 0)
      AddToTotal(in, *kept, AmountAt(amount));
  ShowTotal(in, *kept);
  return 0;
}

// The last line number of the code this instance sees.
std::int32_t LastLine(Instance& in, const std::string& code) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0033Total, &v)) return 0;
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(code);
  if (IsError(SvOrder(v, 0)) || IsError(SvBrowse(v, filter.c_str(), 0)) || SvFetch(v) != 0)
    return 0;
  std::int32_t line = 0;
  SvGet(v, QMDIST::UNIQUIFIER, &line, sizeof line);
  return line;
}

Status Insert(Instance& in) {
  Remembered* kept = SessionState(in);
  if (kept != nullptr && !ValuesAsGiven(in) && !kept->code.empty())
    framework::SetFieldText(in, QMDIST::DISTCODE, kept->code);
  if (FieldInt32(in, QMDIST::UNIQUIFIER) == 0) {
    Status s = 0;
    if (!NumberFromCache(in, 1, &s)) {
      const std::int32_t next = LastLine(in, FieldText(in, QMDIST::DISTCODE)) + 1;
      host::core::StoreAt(next, in.FieldPtr(QMDIST::UNIQUIFIER));
    }
    if (IsError(s)) return DbHandBack(in, s);
  }
  Status s = VwInsert(in);
  if (!IsError(s) && ValuesAsGiven(in)) {
    QmRequest r{};
    r.operation = QM_OP_POST;
    s = Merge(s, RunOwn(in, r));
  }
  return s;
}

Status Update(Instance& in) {
  Status s = VwUpdate(in);
  if (!IsError(s) && ValuesAsGiven(in)) {
    QmRequest r{};
    r.operation = QM_OP_REVISION_POST;
    r.word3 = 1;
    s = Merge(s, RunOwn(in, r));
  }
  return s;
}

// Line 1 carries the code and stays while the code exists.
Status Delete(Instance& in) {
  if (FieldInt32(in, QMDIST::UNIQUIFIER) == 1) return 1024;
  const Decimal amount = AmountAt(in.FieldPtr(QMDIST::DFAMOUNT));
  const Status s = VwDelete(in);
  if (!IsError(s))
    if (Remembered* kept = SessionState(in)) AddToTotal(in, *kept, amount, -1);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = TotalCode;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.remove = Delete;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::distribution_codes

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::distribution_codes::kLibrary)
