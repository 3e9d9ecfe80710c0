// The header test view: a record keyed by HDRID whose details are composed
// in slots 0 to 3 (compose kind 1: the caller hands their pairs in).
#include "first_generation_views/first_generation_views.h"

namespace qm::framework::firstgenviews {
namespace {

using host::core::FieldType;

// Each field starts where the one before it ends, and the last, DESC, ends at 30 + 30 = 60, the
// record length given in kDefinition. A field added or resized must keep both in step.
constexpr FieldRecord kStored[] = {
    {"HDRID", 0, 6, FieldType::kText, 0},     {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0}, {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},  {"DESC", 30, 30, FieldType::kText, 0},
};
// Entry 0 is a filler, so the numbers in header::Field index this table directly. The 0 and the 5
// in the next two entries match the places of HDRID and DESC in kStored.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16931, 0, 0, nullptr, nullptr, 0, 0},
    {16932, 0, 5, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {header::kHeaderId, header::kDesc};
constexpr std::int32_t kKey0[] = {header::kHeaderId};
constexpr KeyEntry kKeys[] = {{16933, 0, kKey0}};
// Four entries, one for each slot of kHeaderSlots, matching the four 1s before kSlotNone in
// kConstants.
constexpr SubviewEntry kSubviews[] = {
    {kDetailRotoId, 0, 0, 0, 0},
    {kDetailRotoId, 0, 0, 0, 0},
    {kDetailRotoId, 0, 0, 0, 0},
    {kDetailRotoId, 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMFWHDR", 60, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {},
};
constexpr LibraryConstants kConstants{
    kTemplateHeaderRotoId, "qmfwhdr", "60A", host::core::Date{20081023}, 16930, 16930, 31, 31,
    303, {1, 1, 1, 1, kSlotNone},
};
constexpr Hooks kHooks{};

}  // namespace

// The builds under other roto IDs take the definition, constants and hooks from this object and
// replace only the roto ID.
const ViewLibrary kHeaderLibrary{kDefinition, kConstants, kHooks, false, 1};

}  // namespace qm::framework::firstgenviews
