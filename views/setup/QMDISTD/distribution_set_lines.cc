// QM0068 distribution set lines (table QMDISTD): the lines of one set, each
// with the defaults of a batch detail line, a percentage of the set's total
// and an adjustment-line switch. Composed under the set header QM0067 (slot
// 0), the lines roll up into it: DFAMOUNT into TOTDIST, DISTPCT into
// TOTPCT, one line into CNTENTR, and the adjustment line's CNTLINE into
// ADJLINE. A line inserted with CNTLINE 0 is numbered after the set's last.
//
// PROCESSCMD, run by Process (with the header composed):
// - 1 spreads the header's TOTDIST over the lines by its CODEMETH: by
//   percentage (each line TOTDIST * DISTPCT / 100 at the functional
//   currency's decimals, rounded; no line takes the rounding difference) or
//   in equal parts (each line the quotient cut at those decimals, the last
//   line in key order the remainder too). The header, given its starting
//   TOTDIST back, is then updated, which checks it against the lines. The
//   line updates and the header update are one step: when the header
//   refuses (35455: the rounded lines do not add up to the total), every
//   line and the header's totals are put back as they were, and the
//   refusal is the answer.
// - 2 clears the set: every line's DFAMOUNT and DISTPCT, then the header's
//   TOTDIST and TOTPCT, become 0.
#include <cstring>
#include <string>
#include <vector>

#include "views/shared/account_check.h"
#include "views/setup/shared/default_tax_group.h"
#include "views/setup/shared/distribution_lines.h"
#include "views/setup/shared/distribution_sets.h"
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

namespace qm::setup::distribution_sets::line {
namespace {

using namespace framework;
using host::core::Decimal;
using host::core::FieldType;

enum Slot : int {
  kHeaderSlot, kQM0046, kQM0001, kQM0003, kQM0031, kQM0004, kQM0068, kGL0001, kTX0003, kGL0012,
  kGL0107, kLinesSlot, kTX0001,
};
constexpr AccountCheckSlots kAccountSlots{kGL0001, kGL0012, kGL0107, kQM0046};


constexpr FieldRecord kStored[] = {
    {"DISTCODE", 0, 6, FieldType::kText, 0},       {"CNTLINE", 6, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 10, 5, FieldType::kDate, 0},      {"AUDTTIME", 15, 5, FieldType::kTime, 0},
    {"AUDTUSER", 20, 8, FieldType::kText, 0},      {"AUDTORG", 28, 6, FieldType::kText, 0},
    {"SRCECODE", 34, 4, FieldType::kText, 0},      {"DFLTDESC", 38, 60, FieldType::kText, 0},
    {"ACCTDFLT", 98, 45, FieldType::kText, 0},     {"DFTAXCODE", 143, 2, FieldType::kText, 0},
    {"DFAMOUNT", 145, 10, FieldType::kDecimal, 3}, {"DFCOMMENTS", 155, 120, FieldType::kText, 0},
    {"ACCTDFLTUF", 275, 45, FieldType::kText, 0},  {"PUTXCLASS1", 320, 2, FieldType::kInt16, 0},
    {"PUTXCLASS2", 322, 2, FieldType::kInt16, 0},  {"PUTXCLASS3", 324, 2, FieldType::kInt16, 0},
    {"PUTXCLASS4", 326, 2, FieldType::kInt16, 0},  {"PUTXCLASS5", 328, 2, FieldType::kInt16, 0},
    {"PUTXINCL1", 330, 2, FieldType::kInt16, 0},   {"PUTXINCL2", 332, 2, FieldType::kInt16, 0},
    {"PUTXINCL3", 334, 2, FieldType::kInt16, 0},   {"PUTXINCL4", 336, 2, FieldType::kInt16, 0},
    {"PUTXINCL5", 338, 2, FieldType::kInt16, 0},   {"SATXCLASS1", 340, 2, FieldType::kInt16, 0},
    {"SATXCLASS2", 342, 2, FieldType::kInt16, 0},  {"SATXCLASS3", 344, 2, FieldType::kInt16, 0},
    {"SATXCLASS4", 346, 2, FieldType::kInt16, 0},  {"SATXCLASS5", 348, 2, FieldType::kInt16, 0},
    {"SATXINCL1", 350, 2, FieldType::kInt16, 0},   {"SATXINCL2", 352, 2, FieldType::kInt16, 0},
    {"SATXINCL3", 354, 2, FieldType::kInt16, 0},   {"SATXINCL4", 356, 2, FieldType::kInt16, 0},
    {"SATXINCL5", 358, 2, FieldType::kInt16, 0},   {"SWFORADJ", 360, 2, FieldType::kInt16, 0},
    {"DISTPCT", 362, 5, FieldType::kDecimal, 3},   {"PROCESSCMD", 367, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kSwitch[] = {0, 1};
constexpr std::uint16_t kSwitchStrings[] = {12015, 12014};
constexpr std::int16_t kCommands[] = {kNoCommand, kSpread, kClear};
constexpr std::uint16_t kCommandStrings[] = {6785, 6786, 6787};
constexpr Presentation kSwitchList{'L', 2, 0, nullptr, kSwitch, kSwitchStrings};
constexpr Presentation kCommandList{'L', 3, 0, nullptr, kCommands, kCommandStrings};
constexpr Presentation kCodeMask{'M', 0, 6699, nullptr, nullptr, nullptr};
constexpr Presentation kSourceMask{'M', 0, 10700, nullptr, nullptr, nullptr};
constexpr Presentation kAccountMask{'M', 0, 10701, nullptr, nullptr, nullptr};
constexpr Presentation kTaxCodeMask{'M', 0, 10702, nullptr, nullptr, nullptr};

// What an instance keeps: the default tax authorities read at Open, and
// whether a clear of the set is running (it stops the roll-ups, which the
// clear replaces by zeroing the header's totals, and the percentage check).
struct InstanceState {
  DefaultTaxAuthorities authorities;
  bool clearing = false;
};
InstanceState& State(Instance& in) { return ViewStateOf<InstanceState>(in); }

QmViewHandle Header(const Instance& in) { return framework::ComposedPair(in, kHeaderSlot); }
bool HasHeader(const Instance& in) { return Header(in).instance != 0; }

Decimal PackedAt(const std::uint8_t* p, int size) {
  Decimal v;
  if (host::core::PackedRead(p, size, kAmountDecimals, &v) != 0) return Decimal();
  return v;
}
Decimal HeaderPacked(const Instance& in, std::int32_t field, int size) {
  std::uint8_t bytes[kAmountSize] = {};
  if (SvGet(Header(in), field, bytes, size) != 0) return Decimal();
  return PackedAt(bytes, size);
}
std::int32_t HeaderInt32(const Instance& in, std::int32_t field) {
  std::int32_t v = 0;
  return SvGet(Header(in), field, &v, sizeof v) == 0 ? v : 0;
}

// ---- Validation ----

bool NoChecks(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks);
}

int ValidSource(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (NoChecks(in)) return 1;
  return SourceCodeCheck(in, kQM0004, host::core::TextGet(value, 4));
}

int ValidAccount(Instance& in, std::int32_t, const std::uint8_t* value) {
  return NoChecks(in) ? 1 : ValidDistributionAccount(in, kAccountSlots, value);
}

// PUTXCLASSn (class type 2) and SATXCLASSn (class type 1) against authority
// n of the default tax group, on the item axis.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoChecks(in)) return 1;
  const bool purchases = field < QMDISTD::SATXCLASS1;
  const int n = field - (purchases ? QMDISTD::PUTXCLASS1 : QMDISTD::SATXCLASS1);
  const DefaultTaxAuthorities& kept = State(in).authorities;
  const std::string& authority = purchases ? kept.purchases[n] : kept.sales[n];
  if (authority.empty()) return 1;
  return CheckTaxClass(in, kTX0001, authority, purchases ? 2 : 1,
                       host::core::LoadAt<std::int16_t>(value));
}

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeValuesAsGiven)) return 1;
  if (!ValidZeroOrOne(in, field, value)) return 0;
  const std::int16_t v = host::core::LoadAt<std::int16_t>(value);
  // One adjustment line a set: another line than this one holds it.
  if (field == QMDISTD::SWFORADJ && v == 1 && HasHeader(in)) {
    const std::int32_t adjustment = HeaderInt32(in, QMDISTH::ADJLINE);
    if (adjustment != 0 && adjustment != FieldInt32(in, QMDISTD::CNTLINE)) return 0;
  }
  return 1;
}

int ValidPercent(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.InMode(kModeValuesAsGiven) || State(in).clearing || !HasHeader(in) ||
      framework::ViewRecord(Header(in)).I16(QMDISTH::CODEMETH) != kByPercentage)
    return 1;
  const int sign = PackedAt(value, kPercentSize).Sign();
  if (sign > 0) return 1;
  ErrPost(in, sign == 0 ? kMsgPercentZero : kMsgPercentNegative);
  return 0;
}

// Fields 1 and 2 are stored records 0 and 1, the others n + 3 (the audit
// fields follow the key).
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {
      static_cast<std::uint16_t>(6750 + n), 0, n <= QMDISTD::CNTLINE ? n - 1 : n + 3, v, p, 0, 0};
}
constexpr FieldEntry Class(std::int32_t n) { return Stored(n, nullptr, ValidTaxClass); }
constexpr FieldEntry Switch(std::int32_t n) { return Stored(n, &kSwitchList, ValidSwitch); }

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMDISTD::DISTCODE, &kCodeMask),
    Stored(QMDISTD::CNTLINE),
    Stored(QMDISTD::SRCECODE, &kSourceMask, ValidSource),
    Stored(QMDISTD::DFLTDESC),
    Stored(QMDISTD::ACCTDFLT, &kAccountMask, ValidAccount),
    Stored(QMDISTD::DFTAXCODE, &kTaxCodeMask),
    Stored(QMDISTD::DFAMOUNT),
    Stored(QMDISTD::DFCOMMENTS),
    Stored(QMDISTD::ACCTDFLTUF),
    Class(10),
    Class(11),
    Class(12),
    Class(13),
    Class(14),
    Switch(15),
    Switch(16),
    Switch(17),
    Switch(18),
    Switch(19),
    Class(20),
    Class(21),
    Class(22),
    Class(23),
    Class(24),
    Switch(25),
    Switch(26),
    Switch(27),
    Switch(28),
    Switch(29),
    Switch(QMDISTD::SWFORADJ),
    Stored(QMDISTD::DISTPCT, nullptr, ValidPercent),
    Stored(QMDISTD::PROCESSCMD, &kCommandList),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                     23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::int32_t kKey0[] = {QMDISTD::DISTCODE, QMDISTD::CNTLINE};
constexpr KeyEntry kKeys[] = {{6790, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0067", 0, 0, 0, 0}, {"QM0046", 0, 0, 0, 0}, {"QM0001", 0, 0, 0, 0},
    {"QM0003", 0, 0, 0, 0}, {"QM0031", 0, 0, 0, 0}, {"QM0004", 0, 0, 0, 0},
    {"QM0068", 0, 0, 0, 0}, {"GL0001", 0, 0, 0, 0}, {"TX0003", 0, 0, 0, 0},
    {"GL0012", 0, 0, 0, 0}, {"GL0107", 0, 0, 0, 0}, {"QM0068", 0, 0, 0, 0},
    {"TX0001", 0, 0, 0, 0},
};
// CNTLINE rides twice: the count of lines and the adjustment line (the
// roll-up hook decides what each pair does).
constexpr RollupPair kRollups[] = {{QMDISTD::DFAMOUNT, QMDISTH::TOTDIST},
                                   {QMDISTD::DISTPCT, QMDISTH::TOTPCT},
                                   {QMDISTD::CNTLINE, QMDISTH::CNTENTR},
                                   {QMDISTD::CNTLINE, QMDISTH::ADJLINE}};

constexpr ViewDefinition kDefinition{
    {"QMDISTD", 369, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {},
    kRollups};

constexpr LibraryConstants kConstants{
    "QM0068", "qmdistd", "67A", host::core::Date{20240101}, 6750, 6750, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Open, initialisation, puts ----

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  State(in).authorities = FetchDefaultTaxInfo(in, kQM0001, kTX0003);
  return s;
}

Status RecordDefaults(Instance& in) {
  if (HasHeader(in))
    framework::SetFieldText(in, QMDISTD::DISTCODE,
                            framework::ViewRecord(Header(in)).Text(QMDISTH::DISTCODE));
  for (int n = 0; n < kTaxAuthorities; ++n) {
    framework::SetFieldInt16(in, QMDISTD::PUTXCLASS1 + n, 1);
    framework::SetFieldInt16(in, QMDISTD::SATXCLASS1 + n, 1);
  }
  return 0;
}

constexpr DistributionLineFields kLineFields{QMDISTD::DFLTDESC, QMDISTD::ACCTDFLT,
                                             QMDISTD::DFAMOUNT, QMDISTD::DFCOMMENTS,
                                             QMDISTD::PUTXCLASS1};

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field != QMDISTD::SRCECODE || in.InMode(kModeValuesAsGiven) || in.InMode(kModeNoChecks))
    return 0;
  return TakeSourceDefaults(in, kQM0004, FieldText(in, QMDISTD::SRCECODE), kLineFields);
}

// ---- Records ----

// The set's last line number as posted (the instance's own pending lines
// are numbered from its record cache).
std::int32_t LastLine(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kLinesSlot, &v)) return 0;
  const std::string filter =
      "DISTCODE = " + host::db::FilterQuote(FieldText(in, QMDISTD::DISTCODE));
  if (IsError(SvOrder(v, 0)) || IsError(SvBrowse(v, filter.c_str(), 0)) || SvFetch(v) != 0)
    return 0;
  std::int32_t line = 0;
  SvGet(v, QMDISTD::CNTLINE, &line, sizeof line);
  return line;
}

Status Insert(Instance& in) {
  if (FieldInt32(in, QMDISTD::CNTLINE) == 0) {
    Status s = 0;
    if (!NumberFromCache(in, 1, &s)) {
      const std::int32_t next = LastLine(in) + 1;
      host::core::StoreAt(next, in.FieldPtr(QMDISTD::CNTLINE));
    }
    if (IsError(s)) return DbHandBack(in, s);
  }
  return VwInsert(in);
}

// The header's total `parent_field` (of `size` bytes) moved by `add` and
// `sub`, put without verification: a roll-up is no typed value.
Status MoveTotal(Instance& in, std::int32_t parent_field, int size, const std::uint8_t* add,
                 const std::uint8_t* sub) {
  Decimal total = HeaderPacked(in, parent_field, size), next;
  if (add != nullptr && total.Add(PackedAt(add, size), &next) == 0) total = next;
  if (sub != nullptr && total.Sub(PackedAt(sub, size), &next) == 0) total = next;
  std::uint8_t bytes[kAmountSize] = {};
  if (host::core::PackedWrite(total, size, kAmountDecimals, bytes) != 0) return 1140;
  return SvPut(Header(in), parent_field, bytes, size, 0);
}

Status PutHeaderInt32(Instance& in, std::int32_t field, std::int32_t value) {
  return SvPut(Header(in), field, &value, sizeof value, 0);
}

// Insert adds the new value, delete subtracts the old one, update does both
// (the undo of a failed step comes with old and new exchanged). The
// adjustment line is the line whose SWFORADJ is 1: saving it names it,
// saving or deleting it with another value clears the name, and any other
// line leaves it.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (State(in).clearing || !HasHeader(in)) return 0;
  const bool forward = new_value == in.FieldPtr(own_field);
  const std::uint8_t* added = operation == QM_OP_DELETE ? nullptr : new_value;
  const std::uint8_t* removed = operation == QM_OP_INSERT ? nullptr : old_value;
  switch (parent_field) {
    case QMDISTH::TOTDIST:
      return MoveTotal(in, parent_field, kAmountSize, added, removed);
    case QMDISTH::TOTPCT:
      return MoveTotal(in, parent_field, kPercentSize, added, removed);
    case QMDISTH::CNTENTR: {
      if (operation == QM_OP_UPDATE) return 0;
      const int step = (operation == QM_OP_INSERT) == forward ? 1 : -1;
      return PutHeaderInt32(in, parent_field, HeaderInt32(in, parent_field) + step);
    }
    case QMDISTH::ADJLINE: {
      const std::int32_t line = FieldInt32(in, QMDISTD::CNTLINE);
      const bool present = forward ? operation != QM_OP_DELETE : operation == QM_OP_DELETE;
      if (present && FieldInt16(in, QMDISTD::SWFORADJ) == 1)
        return PutHeaderInt32(in, parent_field, line);
      if (HeaderInt32(in, parent_field) == line) return PutHeaderInt32(in, parent_field, 0);
      return 0;
    }
    default:
      return 0;
  }
}

// ---- Commands ----

Status Own(Instance& in, std::int32_t operation, std::int32_t word2 = 0, std::int32_t word3 = 0,
           std::int32_t word4 = 0, const void* buffer = nullptr) {
  QmRequest r{};
  r.operation = operation;
  r.word2 = word2;
  r.word3 = word3;
  r.word4 = word4;
  r.ptr[0] = const_cast<void*>(buffer);
  return RunOwn(in, r);
}

Status BrowseSet(Instance& in, const std::string& code) {
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(code);
  Status s = Own(in, QM_OP_ORDER, 0, 0);
  if (!IsError(s)) s = Own(in, QM_OP_BROWSE, 0, 0, 1, filter.c_str());
  return s;
}

Status PutAmount(Instance& in, const Decimal& amount) {
  std::uint8_t bytes[kAmountSize] = {};
  if (host::core::PackedWrite(amount, kAmountSize, kAmountDecimals, bytes) != 0) return 1140;
  return Own(in, QM_OP_PUT, QMDISTD::DFAMOUNT, kAmountSize, 0, bytes);
}

// The functional currency's decimals; 2 when the currency is not found.
int CurrencyDecimals(Instance& in) {
  const auto& home = framework::SessionBlockOf(in).home_currency;
  host::services::Currency found;
  host::services::Session* s = SessionOf(in);
  if (s != nullptr &&
      s->data().FindCurrency(std::string(home.data(), home.size()), &found) == 0)
    return found.decimals;
  return 2;
}

// A line the spread changed, to put back.
struct Changed {
  std::int32_t line;
  std::uint8_t amount[kAmountSize];
};

// Puts every changed line's amount back (its roll-up moves the header's
// total back with it), then the header's own totals as they were.
void PutBack(Instance& in, const std::string& code, const std::vector<Changed>& changed,
             const std::uint8_t* header_total, const std::uint8_t* header_percent) {
  for (const Changed& c : changed) {
    if (IsError(Own(in, QM_OP_INIT))) break;
    framework::SetFieldText(in, QMDISTD::DISTCODE, code);
    host::core::StoreAt(c.line, in.FieldPtr(QMDISTD::CNTLINE));
    if (Own(in, QM_OP_READ) != 0) continue;
    if (!IsError(Own(in, QM_OP_PUT, QMDISTD::DFAMOUNT, kAmountSize, 0, c.amount)))
      Own(in, QM_OP_UPDATE);
  }
  SvPut(Header(in), QMDISTH::TOTDIST, header_total, kAmountSize, 0);
  SvPut(Header(in), QMDISTH::TOTPCT, header_percent, kPercentSize, 0);
}

// The new amount of each line, by the method; false for no change.
using Share = bool (*)(Instance& in, const Decimal& total, std::int32_t count, std::int32_t nth,
                       int decimals, Decimal* amount);

bool ByPercentage(Instance& in, const Decimal& total, std::int32_t, std::int32_t, int decimals,
                  Decimal* amount) {
  const Decimal percent = PackedAt(in.FieldPtr(QMDISTD::DISTPCT), kPercentSize);
  Decimal product;
  if (percent.IsZero()) {
    *amount = Decimal();
    return true;
  }
  return total.Mul(percent, &product) == 0 &&
         product.Div(Decimal::FromInt(100), decimals, amount) == 0;
}

bool InEqualParts(Instance&, const Decimal& total, std::int32_t count, std::int32_t nth,
                  int decimals, Decimal* amount) {
  Decimal quotient, used, remainder;
  if (total.Div(Decimal::FromInt(count), decimals, &quotient, host::core::Rounding::kTruncate) !=
          0 ||
      quotient.Mul(Decimal::FromInt(count), &used) != 0 || total.Sub(used, &remainder) != 0)
    return false;
  if (nth != count) {
    *amount = quotient;
    return true;
  }
  return quotient.Add(remainder, amount) == 0;
}

Status Spread(Instance& in) {
  const std::int16_t method = framework::ViewRecord(Header(in)).I16(QMDISTH::CODEMETH);
  const Decimal total = HeaderPacked(in, QMDISTH::TOTDIST, kAmountSize);
  const std::int32_t count = HeaderInt32(in, QMDISTH::CNTENTR);
  Share share = nullptr;
  if (method == kByPercentage && !total.IsZero()) share = ByPercentage;
  const bool quiet_mode = in.InMode(kModeValuesAsGiven) || in.InMode(kModeNoValidation) ||
                          in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter);
  if (method == kEqualParts && !total.IsZero() && count != 0 && !quiet_mode) share = InEqualParts;
  if (share == nullptr) return 0;

  const std::string code = framework::ViewRecord(Header(in)).Text(QMDISTH::DISTCODE);
  std::uint8_t header_total[kAmountSize] = {}, header_percent[kPercentSize] = {};
  SvGet(Header(in), QMDISTH::TOTDIST, header_total, kAmountSize);
  SvGet(Header(in), QMDISTH::TOTPCT, header_percent, kPercentSize);
  const int decimals = CurrencyDecimals(in);

  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  std::vector<Changed> changed;
  s = BrowseSet(in, code);
  std::int32_t nth = 0;
  while (!IsError(s)) {
    if (Own(in, QM_OP_FETCH) != 0) break;  // the end of the set
    ++nth;
    Changed before{FieldInt32(in, QMDISTD::CNTLINE), {}};
    std::memcpy(before.amount, in.FieldPtr(QMDISTD::DFAMOUNT), kAmountSize);
    Decimal amount;
    if (!share(in, total, count, nth, decimals, &amount)) {
      s = 1140;
      break;
    }
    s = PutAmount(in, amount);
    if (!IsError(s)) s = Own(in, QM_OP_UPDATE);
    if (!IsError(s)) changed.push_back(before);
  }
  // The header takes its starting total back (the updates rolled the new
  // amounts into it) and is saved, which checks it against the lines.
  if (!IsError(s)) s = SvPut(Header(in), QMDISTH::TOTDIST, header_total, kAmountSize, 0);
  if (!IsError(s)) s = SvUpdate(Header(in));
  if (IsError(s)) {
    PutBack(in, code, changed, header_total, header_percent);
    TransactionRollback(in);
    return s;
  }
  const Status committed = TransactionCommit(in);
  return IsError(committed) ? committed : s;
}

Status Clear(Instance& in) {
  const std::string code = framework::ViewRecord(Header(in)).Text(QMDISTH::DISTCODE);
  State(in).clearing = true;
  Status s = BrowseSet(in, code);
  std::uint8_t packed_zero[kAmountSize] = {};
  host::core::PackedWrite(Decimal(), kAmountSize, kAmountDecimals, packed_zero);
  std::uint8_t percent_zero[kPercentSize] = {};
  host::core::PackedWrite(Decimal(), kPercentSize, kPercentDecimals, percent_zero);
  while (!IsError(s) && Own(in, QM_OP_FETCH) == 0) {
    s = Own(in, QM_OP_PUT, QMDISTD::DFAMOUNT, kAmountSize, 0, packed_zero);
    if (!IsError(s)) s = Own(in, QM_OP_PUT, QMDISTD::DISTPCT, kPercentSize, 0, percent_zero);
    if (!IsError(s)) s = Own(in, QM_OP_UPDATE);
  }
  if (!IsError(s)) s = SvPut(Header(in), QMDISTH::TOTDIST, packed_zero, kAmountSize, 0);
  if (!IsError(s)) s = SvPut(Header(in), QMDISTH::TOTPCT, percent_zero, kPercentSize, 0);
  State(in).clearing = false;
  return s;
}

Status Process(Instance& in) {
  if (!HasHeader(in)) return 0;
  switch (FieldInt16(in, QMDISTD::PROCESSCMD)) {
    case kSpread:
      return Spread(in);
    case kClear:
      return Clear(in);
    default:
      return 0;
  }
}

Hooks MakeHooks() {
  Hooks hooks;
  hooks.open = Open;
  hooks.close = framework::CloseWithSlots;
  hooks.record_init = RecordDefaults;
  hooks.field_changed = FieldChanged;
  hooks.insert = Insert;
  hooks.rollup = Rollup;
  hooks.process = Process;
  return hooks;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::distribution_sets::line

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::distribution_sets::line::kLibrary)
