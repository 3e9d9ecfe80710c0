// QM0106 EFT format headers (table QMYPFMTH): one row for each payment-file
// layout a bank accepts, with the file-wide settings; its lines are the
// format line view QM0107 (subview slot 0).
//
// Process seeds the formats from the built-in catalogue (eft_catalogue.h):
// PROCESSCMD 1 replaces every format and line of the company by the
// catalogue's, any other value adds the catalogue's formats that the company
// lacks (an existing format, lines included, is left as it is). Afterwards
// PROCESSCMD holds the number of formats added.
//
// Statuses of Process: 0, or the first failure. A failed header insert ends
// the seeding and leaves the formats inserted before it in place; a catalogue
// that cannot be read answers 1000 with message 37390 and changes nothing.
// Outside instance mode 6 the seeding runs under a progress meter; when no
// meter can be opened it answers 1000 with message 37343 and seeds nothing.
#include <string>

#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "views/setup/shared/eft_catalogue.h"
#include "framework/session_lines.h"
#include "framework/meters.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::eft_formats {
namespace {

using namespace framework;
using host::core::FieldType;

// The line view's slot.
constexpr int kLineSlot = 0;
constexpr int kMeterCaption = 18750, kMeterStep = 18751;
constexpr std::int32_t kCatalogueUnreadable = 37390, kNoMeter = 37343;

constexpr FieldRecord kStored[] = {
    {"BANKFORMAT", 0, 12, FieldType::kText, 0},    {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},      {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},       {"FORMATDESC", 36, 120, FieldType::kText, 0},
    {"FMTNAME", 156, 50, FieldType::kText, 0},     {"DISPNAME", 206, 50, FieldType::kText, 0},
    {"ACTLBNKNME", 256, 120, FieldType::kText, 0}, {"COUNTRY", 376, 60, FieldType::kText, 0},
    {"GROUP", 436, 2, FieldType::kInt16, 0},       {"FORMATTYPE", 438, 2, FieldType::kInt16, 0},
    {"FORMATDELM", 440, 2, FieldType::kInt16, 0},  {"FMTAMOUNT", 442, 2, FieldType::kInt16, 0},
    {"FMTDATE", 444, 12, FieldType::kText, 0},     {"SECUREFMT", 456, 2, FieldType::kInt16, 0},
    {"SWSEEDNO", 458, 2, FieldType::kBool, 0},     {"FIELDTYPE", 460, 1, FieldType::kText, 0},
    {"SWOPTFMT", 461, 2, FieldType::kBool, 0},     {"SWCITIFMT", 463, 2, FieldType::kInt16, 0},
    {"OPTFIELD1", 465, 60, FieldType::kText, 0},   {"OPTFIELD2", 525, 60, FieldType::kText, 0},
    {"OPTFIELD3", 585, 60, FieldType::kText, 0},   {"OPTFIELD4", 645, 60, FieldType::kText, 0},
    {"OPTFIELD5", 705, 60, FieldType::kText, 0},   {"OPTFIELD6", 765, 60, FieldType::kText, 0},
    {"OPTFIELD7", 825, 60, FieldType::kText, 0},   {"OPTFIELD8", 885, 60, FieldType::kText, 0},
    {"OPTFIELD9", 945, 60, FieldType::kText, 0},   {"OPTFIELD10", 1005, 60, FieldType::kText, 0},
    {"URL", 1065, 120, FieldType::kText, 0},       {"CLOSEFILE", 1185, 2, FieldType::kInt16, 0},
};
constexpr FieldRecord kComputed[] = {{"PROCESSCMD", 0, 2, FieldType::kInt16, 0}};

constexpr std::int16_t kZeroTo[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::uint16_t kGroupStrings[] = {18730, 18731, 18732, 18733, 18734, 18735};
constexpr std::uint16_t kTypeStrings[] = {18701, 18702, 18723};
constexpr std::uint16_t kDelimStrings[] = {18715, 18716, 18724, 18741, 18744, 18746};
constexpr std::uint16_t kAmountStrings[] = {18703, 18704, 18717, 18718,
                                            18719, 18720, 18721, 18722};
constexpr std::uint16_t kSecureStrings[] = {18707, 18708, 18709, 18725,
                                            18729, 18742, 18743, 18745};
constexpr std::uint16_t kSwitchStrings[] = {18706, 18705};
constexpr std::uint16_t kRuleStrings[] = {18726, 18727, 18728, 18736};
constexpr std::uint16_t kCloseStrings[] = {18737, 18738, 18739, 18740};
constexpr Presentation kGroupList{'L', 6, 0, nullptr, kZeroTo, kGroupStrings};
constexpr Presentation kTypeList{'L', 3, 0, nullptr, kZeroTo, kTypeStrings};
constexpr Presentation kDelimList{'L', 6, 0, nullptr, kZeroTo, kDelimStrings};
constexpr Presentation kAmountList{'L', 8, 0, nullptr, kZeroTo, kAmountStrings};
constexpr Presentation kSecureList{'L', 8, 0, nullptr, kZeroTo, kSecureStrings};
constexpr Presentation kSwitchList{'L', 2, 0, nullptr, kZeroTo, kSwitchStrings};
constexpr Presentation kRuleList{'L', 4, 0, nullptr, kZeroTo, kRuleStrings};
constexpr Presentation kCloseList{'L', 4, 0, nullptr, kZeroTo, kCloseStrings};

// Field n is stored record n + 4 from FORMATDESC on (the audit fields
// follow the key).
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(18600 + n),
          0,
          n == QMYPFMTH::BANKFORMAT ? 0 : n + 3,
          nullptr,
          p,
          0,
          0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMYPFMTH::BANKFORMAT),
    Stored(QMYPFMTH::FORMATDESC),
    Stored(QMYPFMTH::FMTNAME),
    Stored(QMYPFMTH::DISPNAME),
    Stored(QMYPFMTH::ACTLBNKNME),
    Stored(QMYPFMTH::COUNTRY),
    Stored(QMYPFMTH::GROUP, &kGroupList),
    Stored(QMYPFMTH::FORMATTYPE, &kTypeList),
    Stored(QMYPFMTH::FORMATDELM, &kDelimList),
    Stored(QMYPFMTH::FMTAMOUNT, &kAmountList),
    Stored(QMYPFMTH::FMTDATE),
    Stored(QMYPFMTH::SECUREFMT, &kSecureList),
    Stored(QMYPFMTH::SWSEEDNO, &kSwitchList),
    Stored(QMYPFMTH::FIELDTYPE),
    Stored(QMYPFMTH::SWOPTFMT, &kSwitchList),
    Stored(QMYPFMTH::SWCITIFMT, &kRuleList),
    Stored(17),
    Stored(18),
    Stored(19),
    Stored(20),
    Stored(21),
    Stored(22),
    Stored(23),
    Stored(24),
    Stored(25),
    Stored(26),
    Stored(QMYPFMTH::URL),
    Stored(QMYPFMTH::CLOSEFILE, &kCloseList),
    {18600 + QMYPFMTH::PROCESSCMD, 1, 0, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr std::int32_t kKey0[] = {QMYPFMTH::BANKFORMAT};
constexpr KeyEntry kKeys[] = {{18600, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0107", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPFMTH", 1187, kStored}, {nullptr, 2, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

constexpr LibraryConstants kConstants{
    "QM0106", "qmypfmth", "67A", host::core::Date{20240101}, 18600, 18600, 31, 15, 0,
    {2, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The line view: the one composed in slot 0, else the view's own
// stand-alone slot.
bool LineView(Instance& in, QmViewHandle* out) {
  if (framework::ComposedPair(in, kLineSlot).instance != 0) {
    *out = framework::ComposedPair(in, kLineSlot);
    return true;
  }
  return framework::SlotView(in, kLineSlot, out);
}

std::int16_t Digit(const std::string& cell) {
  return eft::CellNumber(std::string_view(cell).substr(0, 1));
}
std::int16_t Flag(const std::string& cell) { return !cell.empty() && cell[0] == '-' ? 1 : 0; }

// The header's fields from a catalogue row (the record was initialised).
void FillFromRow(Instance& in, const std::array<std::string, eft::kFormatCells>& row) {
  framework::SetFieldText(in, QMYPFMTH::BANKFORMAT, eft::StoredCode(row[0]));
  constexpr std::int32_t kTexts[] = {QMYPFMTH::FORMATDESC, QMYPFMTH::FMTNAME, QMYPFMTH::DISPNAME,
                                     QMYPFMTH::ACTLBNKNME, QMYPFMTH::COUNTRY};
  for (int i = 0; i < 5; ++i) framework::SetFieldText(in, kTexts[i], row[1 + i]);
  framework::SetFieldInt16(in, QMYPFMTH::GROUP, Digit(row[6]));
  framework::SetFieldInt16(in, QMYPFMTH::FORMATTYPE, Digit(row[7]));
  framework::SetFieldInt16(in, QMYPFMTH::FORMATDELM, Digit(row[8]));
  framework::SetFieldInt16(in, QMYPFMTH::FMTAMOUNT, Digit(row[9]));
  framework::SetFieldText(in, QMYPFMTH::FMTDATE, row[10]);
  framework::SetFieldInt16(in, QMYPFMTH::SECUREFMT, Digit(row[11]));
  framework::SetFieldInt16(in, QMYPFMTH::SWSEEDNO, Flag(row[12]));
  framework::SetFieldText(in, QMYPFMTH::FIELDTYPE, row[13].substr(0, 1));
  framework::SetFieldInt16(in, QMYPFMTH::SWOPTFMT, Flag(row[14]));
  framework::SetFieldInt16(in, QMYPFMTH::SWCITIFMT, Digit(row[15]));
  for (int i = 0; i < 10; ++i) framework::SetFieldText(in, QMYPFMTH::OPTFIELD1 + i, row[16 + i]);
  framework::SetFieldText(in, QMYPFMTH::URL, row[26]);
  framework::SetFieldInt16(in, QMYPFMTH::CLOSEFILE, Digit(row[27]));
}

Status RunOwnOperation(Instance& in, std::int32_t operation, const char* filter = nullptr,
                       void* out = nullptr) {
  QmRequest r{};
  r.operation = operation;
  r.ptr[0] = const_cast<char*>(filter);
  r.ptr[1] = out;
  return RunOwn(in, r);
}

bool FormatExists(Instance& in, const std::string& code) {
  const std::string filter = "BANKFORMAT = " + host::db::FilterQuote(code);
  std::int32_t count = 0;
  return !IsError(RunOwnOperation(in, QM_OP_FILTER_COUNT, filter.c_str(), &count)) && count > 0;
}

// One format: its lines through the line view's Process, then the header.
Status AddFormat(Instance& in, QmViewHandle lines,
                 const std::array<std::string, eft::kFormatCells>& row) {
  const std::string code = eft::StoredCode(row[0]);
  Status s = RecordInit(in, 1);
  if (IsError(s)) return s;
  FillFromRow(in, row);
  MeterText(in, kMeterStep, code + " - " + row[1]);
  // The lines' status is not examined: the header goes in even when the
  // walk over its lines stopped early (the lines inserted before stay).
  if (!IsError(SvInit(lines)) &&
      !IsError(framework::ViewRecord(lines).PutText(QMYPFMTD::BANKFORMAT, code)))
    SvProcess(lines);
  s = VwInsert(in);
  if (IsError(s)) framework::SessionTrace(in, "Insert Failed");
  return s;
}

Status Seed(Instance& in, bool replace, std::int16_t* added) {
  eft::Catalogue catalogue;
  std::string error;
  if (!eft::CatalogueLoad(&catalogue, &error)) {
    PostMessage(SessionOf(in), kCatalogueUnreadable, MessageArg::Text(error));
    return 1000;
  }
  QmViewHandle lines;
  if (!LineView(in, &lines)) return 1000;
  if (replace) {
    Status s = RunOwnOperation(in, QM_OP_FILTER_DELETE, "");
    if (!IsError(s)) s = SvFilterDelete(lines, "", 0);
    if (IsError(s)) {
      framework::SessionTrace(in, "Delete Failed");
      return s;
    }
  }
  framework::ViewRecord(lines).Mode(1);
  Status s = 0;
  for (const auto& row : catalogue.formats) {
    if (!replace && FormatExists(in, eft::StoredCode(row[0]))) continue;
    s = AddFormat(in, lines, row);
    if (IsError(s)) break;
    ++*added;
  }
  if (*added > 0 && IsError(RunOwnOperation(in, QM_OP_POST)))
    framework::SessionTrace(in, "Failed Update");
  framework::ViewRecord(lines).Mode(0);
  return s;
}

Status Process(Instance& in) {
  framework::SessionTrace(in, "In DO_PROCESSETC");
  const bool metered = !in.InMode(framework::kModeNoChecks);
  if (metered && MeterOpen(in, kMeterCaption) == 0) {
    PostViewMessage(in, kNoMeter);
    return 1000;
  }
  const bool replace = FieldInt16(in, QMYPFMTH::PROCESSCMD) == 1;
  std::int16_t added = 0;
  const Status s = Seed(in, replace, &added);
  framework::SetFieldInt16(in, QMYPFMTH::PROCESSCMD, added);
  if (metered) MeterClose(in);
  return s;
}

Status RecordDefaults(Instance& in) {
  framework::SetFieldText(in, QMYPFMTH::FIELDTYPE, "Z");
  framework::SetFieldText(in, QMYPFMTH::FMTDATE, "YYYY/MM/DD");
  return 0;
}

// The line view shows the group the header shows.
Status FieldTypeChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field != QMYPFMTH::FIELDTYPE || in.InMode(framework::kModeValuesAsGiven) ||
      framework::ComposedPair(in, kLineSlot).instance == 0)
    return 0;
  return SvPut(framework::ComposedPair(in, kLineSlot), QMYPFMTD::FIELDTYPE,
               in.FieldPtr(QMYPFMTH::FIELDTYPE), 1, 1);
}

Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(RecordDefaults);
  h.field_changed = FieldTypeChanged;
  h.process = Process;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_formats

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_formats::kLibrary)
