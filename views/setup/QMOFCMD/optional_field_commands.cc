// QM0502 optional-field command process (no table): answers whether an
// optional field, a value of one, or a whole location may leave the
// optional-field setup. A caller puts PROCESSCMD and its arguments and runs
// Process; the answer is 0 (allowed) or 1000 (refused) with one message per
// reason found.
//
//   0  OPTFIELD            set up at any location (QM0500)?
//   1  OPTFIELD, VALUE     a setup default, in imported lines, or the field
//                          used by a live batch?
//   2  OPTFIELD, LOCATION  in use at the location?
//   3  LOCATION, OPTFIELD  is the location in use?
//
// Every filter compares a field with a value quoted by the store's one
// quoting routine (optional_field_text.h), never pasted into the text.
// Views of later parts of the system (batch values, imported lines, batch
// control) that no library serves yet hold no rows: a command then finds no
// use there.
#include <string>

#include "QMOFCMD/layout.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
#include "views/setup/shared/optional_field_text.h"
#include "views/optional/shared/optional_fields.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "framework/slots.h"

namespace qm::setup::optional_field_commands {
namespace {

using namespace framework;
using host::core::FieldType;

enum Slot : int {
  kCS0011, kCS0012, kSetup, kDetailValues, kHeaderValues, kImportDetail, kImportHeader, kBatches,
};
constexpr Status kRefused = vs::kGeneral;

constexpr FieldRecord kStored[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"OPTFIELD", 2, 12, FieldType::kText, 0},
    {"VALUE", 14, 60, FieldType::kText, 0},
    {"LOCATION", 74, 2, FieldType::kInt16, 0},
};
constexpr std::int16_t kCommands[] = {0, 1, 2, 3};
constexpr std::uint16_t kCommandStrings[] = {17900, 17901, 17902, 17903};
constexpr std::int16_t kLocations[] = {0, 1};
constexpr std::uint16_t kLocationStrings[] = {10855, 10856};
constexpr Presentation kCommandList{'L', 4, 0, nullptr, kCommands, kCommandStrings};
constexpr Presentation kLocationList{'L', 2, 0, nullptr, kLocations, kLocationStrings};
constexpr Presentation kCodeMask{'M', 0, 10850, nullptr, nullptr, nullptr};

// Field descriptions are strings 10121 to 10124, except VALUE's: 10123 is the
// catalogue's "insufficient rights" message that the screens quote, and
// messages and strings share one number space, so VALUE is described by
// string 10125.
constexpr std::uint16_t kValueDescription = 10125;

constexpr FieldEntry Entry(std::int32_t n, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(n == QMOFCMD::VALUE ? kValueDescription : 10120 + n),
          0,
          n - 1,
          nullptr,
          p,
          0,
          0};
}
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},       Entry(QMOFCMD::PROCESSCMD, &kCommandList),
    Entry(QMOFCMD::OPTFIELD, &kCodeMask),     Entry(QMOFCMD::VALUE),
    Entry(QMOFCMD::LOCATION, &kLocationList),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4};
constexpr SubviewEntry kSubviews[] = {
    {"CS0011", 0x40, 0, 0, 0}, {"CS0012", 0x40, 0, 0, 0}, {"QM0500", 0x40, 0, 0, 0},
    {"QM0403", 0, 0, 0, 0},    {"QM0404", 0, 0, 0, 0},    {"QM0407", 0, 0, 0, 0},
    {"QM0408", 0, 0, 0, 0},    {"QM0009", 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMOFCMD", 76, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0502", "qmofcmdo", "67A", host::core::Date{20240101}, 10120, 10120, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The value tables checked by location: imported statement lines.
struct ValueTable {
  std::int16_t location;
  int slot;
  std::int32_t field_message;
  std::int32_t value_message;
};
constexpr ValueTable kValueTables[] = {
    {0, kImportHeader, 39100, 39101},
    {1, kImportDetail, 39100, 39102},
};

// The subviews opened under a name for message 37306.
const char* SlotName(int slot) {
  switch (slot) {
    case kDetailValues: return "Batch Detail Opts.";
    case kHeaderValues: return "Batch Header Opts.";
    case kBatches: return "Batch Control";
    default: return "";
  }
}

std::string Code(Instance& in) {
  return host::core::TextGet(in.FieldPtr(QMOFCMD::OPTFIELD), kOptFieldSize);
}
std::string Value(Instance& in) {
  return host::core::TextGet(in.FieldPtr(QMOFCMD::VALUE), kOptValueSize);
}
std::int16_t Location(Instance& in) { return FieldInt16(in, QMOFCMD::LOCATION); }

// A fetch that found no (further) row.
bool EndOfRows(Status s) {
  return s == host::status::kNoMoreRecords || s == host::status::kEndOfFetch;
}

// How a slot's view came out: open, not served by any library (it holds no
// rows), or served but refused to open.
enum class Opened { kYes, kNotServed, kFailed };
Opened Open(Instance& in, int slot, QmViewHandle* out) {
  if (!framework::ViewServed(in.def().subviews[slot].roto_id)) return Opened::kNotServed;
  return framework::SlotView(in, slot, out) ? Opened::kYes : Opened::kFailed;
}

// Rows of a value table matching `filter` on key 1; -1 when the order or the
// count fails, 0 when the view is not served.
std::int32_t CountRows(Instance& in, int slot, const std::string& filter) {
  QmViewHandle v;
  switch (Open(in, slot, &v)) {
    case Opened::kNotServed: return 0;
    case Opened::kFailed: return -1;
    case Opened::kYes: break;
  }
  std::int32_t count = 0;
  if (!filter.empty() && IsError(SvOrder(v, 1))) return -1;
  if (IsError(SvFilterCount(v, filter.c_str(), 0, &count))) return -1;
  return count;
}

// The value as the messages show it.
std::string DisplayValue(Instance& in) {
  QmViewHandle cs0011, cs0012;
  if (!framework::SlotView(in, kCS0011, &cs0011) || !framework::SlotView(in, kCS0012, &cs0012))
    return Value(in);
  return ValueDisplayText(cs0011, cs0012, Code(in), Value(in));
}

// True when the batch of `batch_id` is live: not deleted (2) or posted (3),
// or not found at all.
bool LiveBatch(QmViewHandle batches, const std::string& batch_id) {
  const std::string filter =
      FieldEquals("BATCHID", batch_id) + " AND (STATUS = 2 OR STATUS = 3)";
  return IsError(SvInit(batches)) || IsError(SvBrowse(batches, filter.c_str(), 1)) ||
         IsError(SvFetch(batches));
}

void CloseBatchSlots(Instance& in) {
  for (int slot : {kBatches, kHeaderValues, kDetailValues})
    standalone::SubviewClose(in, slot);
}

// Is OPTFIELD used by a batch that is neither posted nor deleted, at the
// record's LOCATION (header values for 0, detail values otherwise)?
Status BatchCheck(Instance& in) {
  QmViewHandle views[kBatches + 1];
  for (int slot : {kBatches, kHeaderValues, kDetailValues}) {
    const Opened opened = Open(in, slot, &views[slot]);
    // Without a batch control view or a batch values view there is no batch.
    if (opened == Opened::kNotServed) return 0;
    if (opened == Opened::kFailed) {
      ErrPost(in, 37306, MessageArg::Text(SlotName(slot)));
      CloseBatchSlots(in);
      return kRefused;
    }
  }
  const bool detail = Location(in) != 0;
  const QmViewHandle values = views[detail ? kDetailValues : kHeaderValues];
  const std::string code = Code(in);
  const std::string filter = FieldEquals("OPTFIELD", code);
  // Key 1 leads with OPTFIELD, so the filter's equality starts the rows at
  // the lowest batch, entry and detail numbers of the code.
  Status s = SvInit(values);
  if (!IsError(s) && detail) {
    s = SvFilterSelect(values, 1, filter.c_str(), 0);
  } else if (!IsError(s)) {
    // The order is set before the browse that walks it (two calls in turn,
    // never two arguments of one call, whose order is the compiler's).
    s = SvOrder(values, 1);
    s = Merge(s, SvBrowse(values, filter.c_str(), 1));
  }
  Status answer = 0;
  while (!IsError(s)) {
    s = detail ? SvFilterFetch(values, 0) : SvFetch(values);
    if (IsError(s)) break;
    if (LiveBatch(views[kBatches], framework::ViewRecord(values).Text(optional::kValueParentKey))) {
      ErrPost(in, 39100, MessageArg::Text(code));
      answer = kRefused;
      break;
    }
  }
  CloseBatchSlots(in);
  return answer;
}

Status FieldSetUp(Instance& in) {
  const std::string code = Code(in);
  if (code.empty()) {
    ErrPost(in, 39001);
    return kRefused;
  }
  QmViewHandle setup;
  switch (Open(in, kSetup, &setup)) {
    case Opened::kNotServed: return 0;
    case Opened::kFailed: return kRefused;
    case Opened::kYes: break;
  }
  Status s = SvRecordClear(setup);
  s = Merge(s, SvBrowse(setup, FieldEquals("OPTFIELD", code).c_str(), 1));
  if (!IsError(s)) s = SvFetch(setup);
  if (EndOfRows(s)) return 0;
  if (IsError(s)) return s;
  ErrPost(in, 39014, MessageArg::Text(code));
  return kRefused;
}

Status ValueInUse(Instance& in) {
  const std::string code = Code(in), value = Value(in);
  if (code.empty()) {
    ErrPost(in, 39001);
    return kRefused;
  }
  if (value.empty()) {
    ErrPost(in, 39005, MessageArg::Text(code));
    return kRefused;
  }
  const std::string filter = FieldEquals("OPTFIELD", code) + " AND " + FieldEquals("VALUE", value);
  int found = 0;
  QmViewHandle setup;
  const Opened opened = Open(in, kSetup, &setup);
  if (opened == Opened::kFailed) return kRefused;
  if (opened == Opened::kYes) {
    const std::string defaults =
        FieldEquals("OPTFIELD", code) + " AND " + FieldEquals("DEFVAL", value);
    Status s = SvRecordClear(setup);
    s = Merge(s, SvBrowse(setup, defaults.c_str(), 1));
    if (!IsError(s)) s = SvFetch(setup);
    if (!IsError(s)) {
      ErrPost(in, 39024, MessageArg::Text(code), MessageArg::Text(DisplayValue(in)));
      ++found;
    } else if (!EndOfRows(s)) {
      return s;
    }
  }
  for (const ValueTable& t : kValueTables) {
    const std::int32_t count = CountRows(in, t.slot, filter);
    if (count < 0) return kRefused;
    if (count > 0) {
      ErrPost(in, t.value_message ? t.value_message : 39026, MessageArg::Text(code),
              MessageArg::Text(DisplayValue(in)));
      ++found;
    }
  }
  if (const Status s = BatchCheck(in); IsError(s)) return s;
  return found == 0 ? 0 : kRefused;
}

Status FieldInUse(Instance& in) {
  const std::string code = Code(in);
  int found = 0;
  for (const ValueTable& t : kValueTables) {
    if (t.location != Location(in)) continue;
    const std::int32_t count = CountRows(in, t.slot, FieldEquals("OPTFIELD", code));
    if (count < 0) return kRefused;
    if (count > 0) {
      ErrPost(in, t.field_message ? t.field_message : 39014, MessageArg::Text(code));
      ++found;
    }
  }
  if (const Status s = BatchCheck(in); IsError(s)) return s;
  return found == 0 ? 0 : kRefused;
}

Status LocationInUse(Instance& in) {
  for (const ValueTable& t : kValueTables) {
    if (t.location != Location(in)) continue;
    const std::int32_t count = CountRows(in, t.slot, "");
    if (count < 0) return kRefused;
    if (count > 0) {
      const Presentation* list = in.def().fields[QMOFCMD::LOCATION].presentation;
      std::uint16_t name = 0;
      for (int i = 0; list != nullptr && i < list->count; ++i)
        if (list->values[i] == t.location) name = list->strings[i];
      if (list == nullptr) {
        InternalError(in, __LINE__,
                      "_ApplicationDeleteLocation: presentation NULL for LOCATION field.");
        return kRefused;
      }
      if (name == 0) {
        InternalError(
            in, __LINE__,
            "_ApplicationDeleteLocation: LOCATION field not found in presentation list.");
        return kRefused;
      }
      ErrPost(in, 39013, MessageArg::String(name));
      return kRefused;
    }
  }
  return BatchCheck(in);
}

Status Process(Instance& in) {
  switch (FieldInt16(in, QMOFCMD::PROCESSCMD)) {
    case 0: return FieldSetUp(in);
    case 1: return ValueInUse(in);
    case 2: return FieldInUse(in);
    case 3: return LocationInUse(in);
    default: return kRefused;
  }
}

Hooks MakeHooks() {
  Hooks h;
  h.get = ProcessGet;
  h.process = Process;
  h.close = framework::CloseWithSlots;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::optional_field_commands

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::optional_field_commands::kLibrary,
                                  qm::framework::kProcessForm)
