// The single-block test table view: tables, hooks and exports.
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "single_block_views/single_block_views.h"

namespace qm::framework::singleblock {
namespace {

using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"CODE", 0, 6, FieldType::kText, 0},      {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0}, {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},  {"NAME", 30, 20, FieldType::kText, 0},
};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16911, 0, 0, nullptr, nullptr, 0, 0},
    {16912, 0, 5, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {kCode, kName};
constexpr std::int32_t kKey0[] = {kCode};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}, {kChildRotoId, 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QTSBLK", 50, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    kRotoId, "qtsblk", "56A", host::core::Date{20240101}, 16910, 16910, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status CountChange(Instance& in, std::int32_t, const std::uint8_t*, std::int32_t) {
  if (host::services::Session* s = SessionOf(in)) ++s->ModuleState<FormsLog>(kLogOwner).changes;
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.field_changed = ShortPutFieldChanged<CountChange>;
  h.insert = SbInsert;
  h.update = SbUpdate;
  h.calc_fields = SbRowLoaded;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::framework::singleblock

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::singleblock::kLibrary)
