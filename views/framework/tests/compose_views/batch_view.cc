// The batch test view (QT0101): a parent for the line view's roll-ups.
#include <cstring>

#include "compose_views/compose_views.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::framework::composeviews {
namespace {

using host::core::FieldType;

// Offsets run on without gaps: each one is the previous offset plus its size, so QTYTOTAL at 70
// with 4 bytes ends at 74, the record length given in kDefinition.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},    {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0},  {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},   {"DESC", 30, 30, FieldType::kText, 0},
    {"TOTAL", 60, 10, FieldType::kDecimal, 3}, {"QTYTOTAL", 70, 4, FieldType::kInt32, 0},
};
constexpr FieldRecord kComputed[] = {
    {"LISTENERS", 0, 4, FieldType::kInt32, 0},
    {"OPENCOUNT", 4, 4, FieldType::kInt32, 0},
};

// Non-zero accepts the value: 1000 passes, 1001 is refused, and negative quantities pass because
// there is no lower bound. The bytes are copied out since the pointer may not be aligned for an
// int32.
int ValidQuantity(Instance&, std::int32_t, const std::uint8_t* value) {
  std::int32_t n;
  std::memcpy(&n, value, sizeof n);
  return n <= kMaxQuantity;
}

constexpr std::uint32_t kReadOnly = kAttrEditable;  // cleared at run time
// Position is the field number, so entry 0 only fills the place before field 1. The second and
// third values pick the block and the record in it: batch::kQtyTotal is 4, whose entry {0, 7}
// leads to QTYTOTAL in kStored.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16911, 0, 0, nullptr, nullptr, 0, 0},
    {16912, 0, 5, nullptr, nullptr, 0, 0},
    {16913, 0, 6, nullptr, nullptr, 0, 0},
    {16914, 0, 7, ValidQuantity, nullptr, 0, 0},
    {16915, 1, 0, nullptr, nullptr, 0, kReadOnly},
    {16916, 1, 1, nullptr, nullptr, 0, kReadOnly},
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6};
constexpr std::int32_t kKey0[] = {batch::kBatchId};
constexpr KeyEntry kKeys[] = {{16917, 0, kKey0}};
// No parent; slot 1 takes the composed lines and listens to them.
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}, {"QT0102", 0, 0, 0, kSubviewListen}};

constexpr ViewDefinition kDefinition{
    {"QMFWBAT", 74, kStored}, {nullptr, 8, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {},
};
constexpr LibraryConstants kConstants{
    kBatchRotoId, "qmfwbtch", "60A", host::core::Date{20081023}, 16910, 16910, 31, 31,
    kBatchIdList, {kSlotNone, 1, kSlotNone, kSlotNone, kSlotNone},
};

// The batch instances open in a session.
struct OpenBatches {
  int count = 0;
};

// The counter lives in the session under this key, shared by its batch instances; Get must use the
// same key and type. Without a session nothing is counted.
void CountOpen(Instance& in, int change) {
  if (host::services::Session* s = SessionOf(in)) s->ModuleState<OpenBatches>("QMFWBTCH").count += change;
}

Status Open(Instance& in) {
  CountOpen(in, 1);
  return 0;
}

Status Close(Instance& in) {
  // Lowered first, so the count drops whatever status TemplateClose returns.
  CountOpen(in, -1);
  return TemplateClose(in);
}

Status Get(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  // -1 marks a field that needs no refresh; VwGet then reads the record as it stands.
  std::int32_t value = -1;
  if (field == batch::kListeners) value = static_cast<std::int32_t>(ListenerCount(in));
  if (field == batch::kOpenCount) {
    host::services::Session* s = SessionOf(in);
    value = s != nullptr ? s->ModuleState<OpenBatches>("QMFWBTCH").count : 0;
  }
  // The fresh count goes into the record first, because VwGet answers from there.
  if (value >= 0) std::memcpy(in.FieldPtr(field), &value, sizeof value);
  return VwGet(in, field, buffer, size);
}

const Hooks kHooks = [] {
  Hooks h;
  h.open = Open;
  h.close = Close;
  h.get = Get;
  return h;
}();

const ViewLibrary kLibrary{kDefinition, kConstants, kHooks, false, 1};

}  // namespace
}  // namespace qm::framework::composeviews

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::composeviews::kLibrary)
