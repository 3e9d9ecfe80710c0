// QM0107 EFT format lines (table QMYPFMTD): the items of one bank format's
// payment file, grouped into header ("H"), detail ("D") and trailer ("T")
// lines and written in ascending FIELDCNT within their group. Composed under
// the format header QM0106 (slot 0), a new line takes the header's format
// and the group the header shows.
//
// Numbering: an Insert of a line whose FIELDCNT is 0 gives it the highest
// number of its format and group plus 10 (10 for the group's first line); a
// line given a number of its own keeps it, so that a user can place a line
// between two others. The lines this instance holds until its Post count
// among the format's lines.
//
// Process seeds the lines of one format (the composed header's BANKFORMAT,
// else this view's) from the built-in catalogue (eft_catalogue.h), in
// catalogue order, in instance mode 1 (the header view's seeding sets it).
// It stops at the first line that cannot be inserted and answers its status
// (the lines before it stay); a catalogue that cannot be read answers 1000
// with message 37390.
//
// The group last put into FIELDTYPE is remembered for the instance (in the
// session's state of this library) and given to the next new line.
#include <cstring>
#include <string>

#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "views/setup/shared/eft_catalogue.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "views/setup/shared/setup_view.h"
#include "framework/message_posting.h"
#include "framework/session_lines.h"
#include "framework/status_rules.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::eft_format_lines {
namespace {

using namespace framework;
using host::core::FieldType;

// Slot 0 the composed header; slot 1 this view again, to read the lines of
// a group while the own record is being written.
enum Slot : int { kHeaderSlot, kLinesSlot };
constexpr int kCountSize = 5;
constexpr int kStep = 10;
constexpr std::int32_t kCatalogueUnreadable = 37390, kUnknownGroup = 37911,
                       kNegativeLength = 37912, kNegativePosition = 37913;

constexpr FieldRecord kStored[] = {
    {"BANKFORMAT", 0, 12, FieldType::kText, 0},   {"FIELDTYPE", 12, 1, FieldType::kText, 0},
    {"FIELDCNT", 13, 5, FieldType::kDecimal, 0},  {"AUDTDATE", 18, 5, FieldType::kDate, 0},
    {"AUDTTIME", 23, 5, FieldType::kTime, 0},     {"AUDTUSER", 28, 8, FieldType::kText, 0},
    {"AUDTORG", 36, 6, FieldType::kText, 0},      {"FIELDNAME", 42, 2, FieldType::kInt16, 0},
    {"FIELDDATA", 44, 2, FieldType::kInt16, 0},   {"FIELDLEN", 46, 2, FieldType::kInt16, 0},
    {"FLDFORMAT", 48, 2, FieldType::kInt16, 0},   {"SWAPPEND", 50, 2, FieldType::kBool, 0},
    {"FLDDIVIDER", 52, 2, FieldType::kInt16, 0},  {"FLDOFFSET", 54, 2, FieldType::kInt16, 0},
    {"OPTFIELD1", 56, 60, FieldType::kText, 0},   {"OPTFIELD2", 116, 60, FieldType::kText, 0},
    {"TOTHDRFTRS", 176, 2, FieldType::kInt16, 0}, {"FMTDATE", 178, 12, FieldType::kText, 0},
    {"IMPFLDTYPE", 190, 1, FieldType::kText, 0},
};

// Data items 0 to 80 and formatting codes 0 to 12, with their captions.
constexpr auto kItems = [] {
  std::array<std::int16_t, 81> v{};
  for (int i = 0; i < 81; ++i) v[i] = static_cast<std::int16_t>(i);
  return v;
}();
constexpr auto kItemStrings = [] {
  std::array<std::uint16_t, 81> s{};
  int n = 0;
  for (int id = 18842; id <= 18891; ++id) s[n++] = static_cast<std::uint16_t>(id);
  for (int id = 18909; id <= 18928; ++id) s[n++] = static_cast<std::uint16_t>(id);
  for (int id = 18931; id <= 18940; ++id) s[n++] = static_cast<std::uint16_t>(id);
  s[n] = 18942;
  return s;
}();
constexpr std::uint16_t kFormatStrings[] = {18892, 18893, 18894, 18895, 18896, 18897, 18898,
                                            18899, 18900, 18901, 18929, 18930, 18941};
constexpr std::int16_t kAppend[] = {1, 0};
constexpr std::uint16_t kAppendStrings[] = {18800, 18801};
constexpr std::uint16_t kDividerStrings[] = {18902, 18903, 18904, 18905, 18906, 18907, 18908};
constexpr Presentation kItemList{'L', 81, 0, nullptr, kItems.data(), kItemStrings.data()};
constexpr Presentation kFormatList{'L', 13, 0, nullptr, kItems.data(), kFormatStrings};
constexpr Presentation kAppendList{'L', 2, 0, nullptr, kAppend, kAppendStrings};
constexpr Presentation kDividerList{'L', 7, 0, nullptr, kItems.data(), kDividerStrings};

// Fields 1 to 3 are stored records 0 to 2; from FIELDNAME on, n + 3 (the
// audit fields follow the key).
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator validate = nullptr) {
  return {static_cast<std::uint16_t>(19100 + n),
          0,
          n <= QMYPFMTD::FIELDCNT ? n - 1 : n + 3,
          validate,
          p,
          0,
          0};
}

bool IsGroup(char c) { return c == 'H' || c == 'D' || c == 'T'; }

std::int64_t CountOf(const std::uint8_t* packed) {
  host::core::Int128 v = 0;
  return host::core::PackedReadUnscaled(packed, kCountSize, &v) == 0 ? static_cast<std::int64_t>(v)
                                                                     : 0;
}

// The checks of a Put: a refused value is not stored, and the message says
// why. A group is header, detail or trailer, or "Z", the no group of a new
// format header that a composed line shows until a group is chosen (a new
// line without a group is a detail line).
int ValidGroup(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (IsGroup(static_cast<char>(value[0])) || value[0] == 'Z') return 1;
  ErrPost(in, kUnknownGroup, MessageArg::Text(std::string(1, static_cast<char>(value[0]))));
  return 0;
}
int ValidLength(Instance& in, std::int32_t, const std::uint8_t* value) {
  std::int16_t length = 0;
  std::memcpy(&length, value, sizeof length);
  if (length >= 0) return 1;
  ErrPost(in, kNegativeLength, MessageArg::Text(std::to_string(length)));
  return 0;
}
int ValidPosition(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::int64_t count = CountOf(value);
  if (count >= 0) return 1;
  ErrPost(in, kNegativePosition, MessageArg::Text(std::to_string(count)));
  return 0;
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMYPFMTD::BANKFORMAT),
    Stored(QMYPFMTD::FIELDTYPE, nullptr, ValidGroup),
    Stored(QMYPFMTD::FIELDCNT, nullptr, ValidPosition),
    Stored(QMYPFMTD::FIELDNAME),
    Stored(QMYPFMTD::FIELDDATA, &kItemList),
    Stored(QMYPFMTD::FIELDLEN, nullptr, ValidLength),
    Stored(QMYPFMTD::FLDFORMAT, &kFormatList),
    Stored(QMYPFMTD::SWAPPEND, &kAppendList),
    Stored(QMYPFMTD::FLDDIVIDER, &kDividerList),
    Stored(QMYPFMTD::FLDOFFSET),
    Stored(QMYPFMTD::OPTFIELD1),
    Stored(QMYPFMTD::OPTFIELD2),
    Stored(QMYPFMTD::TOTHDRFTRS),
    Stored(QMYPFMTD::FMTDATE),
    Stored(QMYPFMTD::IMPFLDTYPE),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::int32_t kKey0[] = {QMYPFMTD::BANKFORMAT, QMYPFMTD::FIELDTYPE, QMYPFMTD::FIELDCNT};
constexpr KeyEntry kKeys[] = {{19100, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0106", 0, 0, 0, 0}, {"QM0107", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPFMTD", 191, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0107", "qmypfmtd", "67A", host::core::Date{20240101}, 19100, 19100, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The view's state of an instance: the FIELDTYPE the last field-changed
// step saw, blank until then.
struct Remembered {
  char group = ' ';
};

char RememberedGroup(Instance& in) { return ViewStateOf<Remembered>(in).group; }

QmViewHandle Header(const Instance& in) { return framework::ComposedPair(in, kHeaderSlot); }
bool HasHeader(const Instance& in) { return Header(in).instance != 0; }

void FillCount(Instance& in, std::int64_t value) {
  host::core::PackedWrite(host::core::Decimal::FromInt(value), kCountSize, 0,
                          in.FieldPtr(QMYPFMTD::FIELDCNT));
}

Status RecordDefaults(Instance& in) {
  if (in.InMode(framework::kModeValuesAsGiven)) {
    if (HasHeader(in))
      framework::SetFieldText(in, QMYPFMTD::BANKFORMAT,
                              framework::ViewRecord(Header(in)).Text(QMYPFMTH::BANKFORMAT));
    else
      framework::SetFieldText(in, QMYPFMTD::FIELDTYPE, "D");
    FillCount(in, 0);
    return 0;
  }
  // A line a user adds is not glued to the next one until asked for: the
  // list's first value (append) would make every new line append the next
  // item to itself in the payment file. Seeding (mode 1) sets it per line.
  framework::SetFieldInt16(in, QMYPFMTD::SWAPPEND, 0);
  if (HasHeader(in)) {
    framework::SetFieldText(in, QMYPFMTD::BANKFORMAT,
                            framework::ViewRecord(Header(in)).Text(QMYPFMTH::BANKFORMAT));
    const char remembered = RememberedGroup(in);
    framework::SetFieldText(in, QMYPFMTD::FIELDTYPE,
                            IsGroup(remembered)
                                ? std::string(1, remembered)
                                : framework::ViewRecord(Header(in)).Text(QMYPFMTH::FIELDTYPE));
    FillCount(in, 0);
  } else {
    framework::SetFieldText(in, QMYPFMTD::FIELDTYPE, "D");
    FillCount(in, 100);
  }
  return 0;
}

Status Remember(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == QMYPFMTD::FIELDTYPE)
    ViewStateOf<Remembered>(in).group = FieldText(in, QMYPFMTD::FIELDTYPE)[0];
  return 0;
}

// A line written (inserted or written again, its values perhaps put
// without their checks) that no payment file can be written from: a group
// other than header, detail or trailer (the line would never be written),
// a negative length or position. The message says which; 1140.
Status Impossible(Instance& in) {
  const std::string group = FieldText(in, QMYPFMTD::FIELDTYPE);
  if (group.size() != 1 || !IsGroup(group[0])) {
    ErrPost(in, kUnknownGroup, MessageArg::Text(group));
    return vs::kInvalidValue;
  }
  if (const std::int16_t length = FieldInt16(in, QMYPFMTD::FIELDLEN); length < 0) {
    ErrPost(in, kNegativeLength, MessageArg::Text(std::to_string(length)));
    return vs::kInvalidValue;
  }
  if (const std::int64_t count = CountOf(in.FieldPtr(QMYPFMTD::FIELDCNT)); count < 0) {
    ErrPost(in, kNegativePosition, MessageArg::Text(std::to_string(count)));
    return vs::kInvalidValue;
  }
  return 0;
}

// The highest FIELDCNT of the record's format and group; 0 when it has no
// lines (or they cannot be read).
std::int64_t LastNumber(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kLinesSlot, &v)) return 0;
  const std::string filter =
      "BANKFORMAT = " + host::db::FilterQuote(FieldText(in, QMYPFMTD::BANKFORMAT)) +
      " AND FIELDTYPE = " + host::db::FilterQuote(FieldText(in, QMYPFMTD::FIELDTYPE));
  if (IsError(SvOrder(v, 0)) || IsError(SvBrowse(v, filter.c_str(), 0))) return 0;
  std::uint8_t packed[kCountSize] = {};
  if (SvFetch(v) != 0 || SvGet(v, QMYPFMTD::FIELDCNT, packed, kCountSize) != 0) return 0;
  return CountOf(packed);
}

Status Insert(Instance& in) {
  if (in.InMode(framework::kModeValuesAsGiven)) {
    framework::SetFieldText(in, QMYPFMTD::FIELDTYPE, FieldText(in, QMYPFMTD::IMPFLDTYPE));
  } else if (IsGroup(RememberedGroup(in))) {
    framework::SetFieldText(in, QMYPFMTD::IMPFLDTYPE, FieldText(in, QMYPFMTD::FIELDTYPE));
  } else {
    framework::SetFieldText(in, QMYPFMTD::FIELDTYPE, "D");
  }
  if (CountOf(in.FieldPtr(QMYPFMTD::FIELDCNT)) == 0) {
    Status s = 0;
    if (!NumberFromCache(in, kStep, &s)) FillCount(in, LastNumber(in) + kStep);
    if (IsError(s)) return DbHandBack(in, s);
  }
  if (const Status refused = Impossible(in); refused != 0) return refused;
  return VwInsert(in);
}

// One catalogue line into the (initialised) record.
void FillFromRow(Instance& in, const std::array<std::string, eft::kLineCells>& row) {
  framework::SetFieldText(in, QMYPFMTD::FIELDTYPE, row[1].substr(0, 1));
  constexpr std::int32_t kNumbers[] = {QMYPFMTD::FIELDNAME, QMYPFMTD::FIELDDATA, QMYPFMTD::FIELDLEN,
                                       QMYPFMTD::FLDFORMAT};
  for (int i = 0; i < 4; ++i)
    framework::SetFieldInt16(in, kNumbers[i], eft::CellNumber(row[3 + i]));
  framework::SetFieldInt16(in, QMYPFMTD::SWAPPEND, !row[7].empty() && row[7][0] == 'T' ? 1 : 0);
  framework::SetFieldInt16(in, QMYPFMTD::FLDDIVIDER, eft::CellNumber(row[8]));
  framework::SetFieldInt16(in, QMYPFMTD::FLDOFFSET, eft::CellNumber(row[9]));
  framework::SetFieldText(in, QMYPFMTD::OPTFIELD1, row[10]);
  framework::SetFieldText(in, QMYPFMTD::OPTFIELD2, row[11]);
  framework::SetFieldInt16(in, QMYPFMTD::TOTHDRFTRS, eft::CellNumber(row[12]));
  framework::SetFieldText(in, QMYPFMTD::FMTDATE, row[13]);
  // A row without its own group in cell 14 keeps the group of cell 1: the
  // insert takes FIELDTYPE from IMPFLDTYPE, and a blank group would be a
  // line that no payment file ever writes.
  framework::SetFieldText(in, QMYPFMTD::IMPFLDTYPE,
                          (row[14].empty() ? row[1] : row[14]).substr(0, 1));
}

Status Process(Instance& in) {
  framework::SessionTrace(in, "In DO_PROCESSETC");
  eft::Catalogue catalogue;
  std::string error;
  if (!eft::CatalogueLoad(&catalogue, &error)) {
    PostMessage(SessionOf(in), kCatalogueUnreadable, MessageArg::Text(error));
    return 1000;
  }
  const std::string code = HasHeader(in)
                               ? framework::ViewRecord(Header(in)).Text(QMYPFMTH::BANKFORMAT)
                               : eft::StoredCode(FieldText(in, QMYPFMTD::BANKFORMAT));
  for (const auto& row : catalogue.lines) {
    if (!eft::SameCode(row[0], code)) continue;
    Status s = RecordInit(in, 1);
    if (!IsError(s)) {
      framework::SetFieldText(in, QMYPFMTD::BANKFORMAT, code);
      FillCount(in, 0);
      FillFromRow(in, row);
      QmRequest r{};
      r.operation = QM_OP_INSERT;
      s = RunOwn(in, r);
    }
    if (IsError(s)) {
      framework::SessionTrace(in, "Insert Failed");
      return s;
    }
  }
  return 0;
}

// A line written again is checked as a new one is (its values may have come
// without the checks of a Put).
Status Update(Instance& in) {
  if (const Status refused = Impossible(in); refused != 0) return refused;
  return VwUpdate(in);
}

Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(RecordDefaults);
  h.field_changed = Remember;
  h.insert = Insert;
  h.update = Update;
  h.process = Process;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_format_lines

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_format_lines::kLibrary)
