// QM0067 distribution set headers (table QMDISTH): a set's description, its
// spread method (CODEMETH: 1 amounts typed per line, 2 by percentage, 3 in
// equal parts) and its totals. The totals are the roll-ups of the set's
// lines, the view QM0068 composed in slot 0: TOTDIST the sum of the line
// amounts, TOTPCT of their percentages, CNTENTR the number of lines and
// ADJLINE the adjustment line.
//
// Writing a row posts the composed lines' pending changes in the same
// transaction, so that a set and its lines are saved together (or neither);
// reading a row cancels the lines' pending changes. The checks before a row
// is written:
// - with CODEMETH 2 and a total: TOTPCT above 100 is refused (35452,
//   1024), below 100 warned of (35453);
// - before an update with CODEMETH 2 or 3: a TOTDIST of 0 is refused
//   (35454, 1000), and so is a TOTDIST that differs from the sum of the
//   lines' amounts (35455, 1000), the lines as the composed line view sees
//   them (its pending changes included).
// A change of CODEMETH on a set with a total clears every line's amount and
// percentage (the lines' command 2).
#include <string>

#include "views/setup/shared/distribution_sets.h"
#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::distribution_sets::header {
namespace {

using namespace framework;
using host::core::Decimal;
using host::core::FieldType;

constexpr int kLineSlot = 0;
constexpr std::uint32_t kReadOnly = 0x10;

constexpr FieldRecord kStored[] = {
    {"DISTCODE", 0, 6, FieldType::kText, 0},      {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0},     {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},      {"DISTDESC", 30, 60, FieldType::kText, 0},
    {"CODEMETH", 90, 2, FieldType::kInt16, 0},    {"SWACTV", 92, 2, FieldType::kInt16, 0},
    {"DATEINACTV", 94, 5, FieldType::kDate, 0},   {"TOTDIST", 99, 10, FieldType::kDecimal, 3},
    {"TOTPCT", 109, 5, FieldType::kDecimal, 3},   {"ADJLINE", 114, 4, FieldType::kInt32, 0},
    {"CNTENTR", 118, 4, FieldType::kInt32, 0},
};

constexpr std::int16_t kMethods[] = {kAmountsTyped, kByPercentage, kEqualParts};
constexpr std::uint16_t kMethodStrings[] = {6721, 6722, 6723};
constexpr std::int16_t kSwitch[] = {0, 1};
constexpr std::uint16_t kActiveStrings[] = {6724, 6725};
constexpr Presentation kMethodList{'L', 3, 0, nullptr, kMethods, kMethodStrings};
constexpr Presentation kActiveList{'L', 2, 0, nullptr, kSwitch, kActiveStrings};
constexpr Presentation kCodeMask{'M', 0, 6699, nullptr, nullptr, nullptr};

Decimal Packed(const std::uint8_t* p, int size) {
  Decimal v;
  if (host::core::PackedRead(p, size, kAmountDecimals, &v) != 0) return Decimal();
  return v;
}
Decimal Total(Instance& in) { return Packed(in.FieldPtr(QMDISTH::TOTDIST), kAmountSize); }
Decimal Percent(Instance& in) { return Packed(in.FieldPtr(QMDISTH::TOTPCT), kPercentSize); }


int ValidTotPct(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (FieldInt16(in, QMDISTH::CODEMETH) != kByPercentage || !Packed(value, kPercentSize).IsZero())
    return 1;
  ErrPost(in, kMsgPercentZero);
  return 0;
}

int ValidCntEntr(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in) || host::core::LoadAt<std::int32_t>(value) != 0) return 1;
  ErrPost(in, kMsgNoLines, MessageArg::Text(FieldText(in, QMDISTH::DISTCODE)));
  return 0;
}

constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr, std::uint32_t attributes = 0) {
  return {static_cast<std::uint16_t>(6700 + n),
          0,
          n == QMDISTH::DISTCODE ? 0 : n + 3,
          v,
          p,
          0,
          attributes};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMDISTH::DISTCODE, &kCodeMask),
    Stored(QMDISTH::DISTDESC),
    Stored(QMDISTH::CODEMETH, &kMethodList),
    Stored(QMDISTH::SWACTV, &kActiveList),
    Stored(QMDISTH::DATEINACTV),
    Stored(QMDISTH::TOTDIST, nullptr, nullptr, kReadOnly),
    Stored(QMDISTH::TOTPCT, nullptr, ValidTotPct, kReadOnly),
    Stored(QMDISTH::ADJLINE),
    Stored(QMDISTH::CNTENTR, nullptr, ValidCntEntr, kReadOnly),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::int32_t kKey0[] = {QMDISTH::DISTCODE};
constexpr KeyEntry kKeys[] = {{6740, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0068", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMDISTH", 122, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0067", "qmdisth", "67A", host::core::Date{20240101}, 6700, 6700, 31, 15, 0,
    {2, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The line view: the one composed in slot 0, else the view's own
// stand-alone slot (which sees only posted lines).
bool LineView(Instance& in, QmViewHandle* out) {
  if (framework::ComposedPair(in, kLineSlot).instance != 0) {
    *out = framework::ComposedPair(in, kLineSlot);
    return true;
  }
  return framework::SlotView(in, kLineSlot, out);
}

// The sum of the set's line amounts; false when the lines cannot be read.
bool LinesTotal(Instance& in, Decimal* sum) {
  QmViewHandle lines;
  if (!LineView(in, &lines)) return false;
  const std::string filter =
      "DISTCODE = " + host::db::FilterQuote(FieldText(in, QMDISTH::DISTCODE));
  if (IsError(SvBrowse(lines, filter.c_str(), 1))) return false;
  *sum = Decimal();
  std::uint8_t amount[kAmountSize] = {};
  while (SvFetch(lines) == 0) {
    if (SvGet(lines, QMDISTD::DFAMOUNT, amount, kAmountSize) != 0) return false;
    Decimal next;
    if (sum->Add(Packed(amount, kAmountSize), &next) != 0) return false;
    *sum = next;
  }
  return true;
}

// The percentage check of both writes.
Status PercentCheck(Instance& in) {
  if (ChecksOff(in) || FieldInt16(in, QMDISTH::CODEMETH) != kByPercentage || Total(in).IsZero())
    return 0;
  const int compared = host::core::Compare(Percent(in), Decimal::FromInt(100));
  if (compared > 0) {
    ErrPost(in, kMsgPercentAbove, MessageArg::Text(Percent(in).ToString()));
    return 1024;
  }
  if (compared < 0) WarningPost(in, kMsgPercentBelow, MessageArg::Text(Percent(in).ToString()));
  return 0;
}

// The total check of an update.
Status TotalCheck(Instance& in) {
  if (ChecksOff(in) || FieldInt16(in, QMDISTH::CODEMETH) == kAmountsTyped) return 0;
  if (Total(in).IsZero()) {
    ErrPost(in, kMsgNoTotal, MessageArg::Text(FieldText(in, QMDISTH::DISTCODE)));
    return 1000;
  }
  Decimal sum;
  if (!LinesTotal(in, &sum)) return 1000;
  if (host::core::Compare(sum, Total(in)) == 0) return 0;
  ErrPost(in, kMsgTotalDiffers, MessageArg::Text(sum.ToString()),
          MessageArg::Text(Total(in).ToString()));
  return 1000;
}

// A row is written with its composed lines' pending changes, in one
// transaction: the lines are posted first, and when the row's write fails
// the lines' writes are rolled back with it.
Status WriteWithLines(Instance& in, Status (*write)(Instance&)) {
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  if (framework::ComposedPair(in, kLineSlot).instance != 0)
    s = Merge(s, HandBack(QM_OP_REVISION_POST,
                          SvRevisionPost(framework::ComposedPair(in, kLineSlot), 1)));
  if (!IsError(s)) s = Merge(s, write(in));
  const Status ended = IsError(s) ? TransactionRollback(in) : TransactionCommit(in);
  return Merge(s, ended);
}

Status Insert(Instance& in) {
  const Status s = PercentCheck(in);
  return IsError(s) ? s : Merge(s, WriteWithLines(in, VwInsert));
}

Status Update(Instance& in) {
  Status s = PercentCheck(in);
  if (!IsError(s)) s = Merge(s, TotalCheck(in));
  return IsError(s) ? s : Merge(s, WriteWithLines(in, VwUpdate));
}

// A row read or fetched (and a new record) drops the lines' pending
// changes: they belong to the row shown before.
Status RowLoaded(Instance& in) {
  if (framework::ComposedPair(in, kLineSlot).instance == 0) return 0;
  return HandBack(QM_OP_REVISION_CANCEL,
                  SvRevisionCancel(framework::ComposedPair(in, kLineSlot), 1));
}

// A new method on a set with a total: the lines' amounts and percentages,
// made for the old method, are cleared.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field != QMDISTH::CODEMETH || !PutChanged(in) || in.InMode(kModeValuesAsGiven) ||
      Total(in).IsZero())
    return 0;
  QmViewHandle lines;
  if (framework::ComposedPair(in, kLineSlot).instance == 0) return 0;
  lines = framework::ComposedPair(in, kLineSlot);
  Status s = framework::ViewRecord(lines).PutI16(QMDISTD::PROCESSCMD, kClear);
  if (!IsError(s)) s = SvProcess(lines);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.calc_fields = RowLoaded;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::distribution_sets::header

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::distribution_sets::header::kLibrary)
