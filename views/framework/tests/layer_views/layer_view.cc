// The test layer (QT0047 over the batch test view): tables, hooks, exports.
#include <cstring>
#include <string_view>

#include "framework/layer/layer.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "layer_views/layer_views.h"

namespace qm::framework::layerviews {
namespace {

using host::core::FieldType;

// Defines the layer's own three-field record and the hooks that act on it, then wraps both in a
// layer library for export. When a row is loaded, CalcFields asks the partner for its quantity and
// derives QTYCLASS from it. Writes pass through WriteHook, which records them in the session and
// can refuse them by returning a status.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"QTYCLASS", 12, 2, FieldType::kInt16, 0},
    {"NOTE", 14, 10, FieldType::kText, 0},
};
constexpr std::uint32_t kReadOnly = kAttrEditable;  // cleared at run time
// Entry 0 is a placeholder, so the numbers in own index this table directly; the third number is
// the position in kStored.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16931, 0, 0, nullptr, nullptr, 0, 0},
    {16932, 0, 1, nullptr, nullptr, 0, kReadOnly},
    {16933, 0, 2, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {own::kBankCode, own::kQtyClass, own::kNote};
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QTLAYER", 24, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qtlayer", "56A", host::core::Date{20090107}, 16930, 16930, 31, 31, kIdList,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::int32_t kPartnerQtyTotal = 4;

Status CalcFields(Instance& in) {
  std::int32_t qty = 0;
  const Status s = SvGet(LayerPartner(in), kPartnerQtyTotal, &qty, sizeof qty);
  // On a failed get QTYCLASS keeps its previous value and the error goes to the caller.
  if (IsError(s)) return s;
  // A quantity of 99 gives 0, 100 gives 1; a negative one gives 0.
  const std::int16_t cls = qty >= 100 ? 1 : 0;
  std::memcpy(in.FieldPtr(own::kQtyClass), &cls, sizeof cls);
  return 0;
}

// The view's write hooks: each logs its operation and refuses a record
// whose NOTE is "REFUSE".
template <std::int32_t Operation>
Status WriteHook(Instance& in) {
  // Logged before NOTE is tested, so refused operations appear in the log too.
  if (host::services::Session* s = SessionOf(in))
    s->ModuleState<WriteLog>(kWriteLogOwner).operations.push_back(Operation);
  // Only the first 6 of NOTE's 10 bytes are compared, so trailing blanks do not matter and a
  // longer text starting with REFUSE is refused as well.
  const std::string_view note(reinterpret_cast<const char*>(in.FieldPtr(own::kNote)), 6);
  return note == "REFUSE" ? kRefusedByHook : 0;
}

const Hooks kHooks = [] {
  Hooks h;
  h.calc_fields = CalcFields;
  h.insert = WriteHook<QM_OP_INSERT>;
  h.update = WriteHook<QM_OP_UPDATE>;
  h.remove = WriteHook<QM_OP_DELETE>;
  return h;
}();

const ViewLibrary kView{kDefinition, kConstants, kHooks, false, 1};
const LayerLibrary kLayer{kView, kPostWarning, kRevisionPostWarning};

}  // namespace
}  // namespace qm::framework::layerviews

QM_LAYER_LIBRARY_ENTRY_POINTS(qm::framework::layerviews::kLayer)
