// The single-block test table view: tables and hooks, in both builds.
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "single_block_views/single_block_views.h"

namespace qm::framework::singleblock {
namespace {

using host::core::FieldType;

// Defines one table view and wraps it as two libraries that share the definition and the hooks.
// They differ in the roto ID and library name of their constants and in the two extra arguments
// the second passes. Field changes reach CountChange, which writes to a log held by the session.
constexpr FieldRecord kStored[] = {
    {"PARENT", 0, 6, FieldType::kText, 0},    {"CODE", 6, 6, FieldType::kText, 0},
    {"LINE", 12, 2, FieldType::kInt16, 0},    {"AUDTDATE", 14, 5, FieldType::kDate, 0},
    {"AUDTTIME", 19, 5, FieldType::kTime, 0}, {"AUDTUSER", 24, 8, FieldType::kText, 0},
    {"AUDTORG", 32, 6, FieldType::kText, 0},  {"NAME", 38, 20, FieldType::kText, 0},
};
// The position in this array is the field number, so entry 0 is a filler. The third value is the
// index in kStored: NAME, field 4, has index 7 because the four audit fields take 3 to 6.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16913, 0, 0, nullptr, nullptr, 0, 0},
    {16911, 0, 1, nullptr, nullptr, 0, 0},
    {16914, 0, 2, nullptr, nullptr, 0, 0},
    {16912, 0, 7, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {kParent, kCode, kLine, kName};
constexpr std::int32_t kKey0[] = {kParent, kCode, kLine};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{kParentRotoId, 0, 0, 0, 0}, {kChildRotoId, 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QTSBLK", 58, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    kRotoId, "qtsblk", "56A", host::core::Date{20240101}, 16910, 16910, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};
constexpr LibraryConstants kRevisionedConstants{
    kRevisionedRotoId, "qtsblr", "56A", host::core::Date{20240101}, 16910, 16910, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Answers 0 with or without a session, so it refuses no change; without one the run goes
// unrecorded.
Status CountChange(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (host::services::Session* s = SessionOf(in)) {
    FormsLog& log = s->ModuleState<FormsLog>(kLogOwner);
    ++log.changes;
    log.changed_fields.push_back(field);
  }
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = h.field_changed_short = ShortPutKeyChange<CountChange>;
  h.record_init = SbRecordInit<nullptr, CountChange, 1>;
  h.insert = SbInsert;
  h.update = SbUpdate;
  h.calc_fields = SbRowLoaded;
  return h;
}
// Stands above the two libraries because objects in one source file are initialised in the order
// of their definitions.
const Hooks kHooks = MakeHooks();

}  // namespace

const ViewLibrary kTableLibrary{kDefinition, kConstants, kHooks};
const ViewLibrary kRevisionedLibrary{kDefinition, kRevisionedConstants, kHooks, true, 1};

}  // namespace qm::framework::singleblock
