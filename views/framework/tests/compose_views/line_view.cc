// The line test view (QT0102): a composed child of the batch view.
#include <algorithm>

#include "compose_views/compose_views.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::framework::composeviews {
namespace {

using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},     {"LINENO", 6, 5, FieldType::kText, 0},
    {"AUDTDATE", 11, 5, FieldType::kDate, 0},   {"AUDTTIME", 16, 5, FieldType::kTime, 0},
    {"AUDTUSER", 21, 8, FieldType::kText, 0},   {"AUDTORG", 29, 6, FieldType::kText, 0},
    {"AMOUNT", 35, 10, FieldType::kDecimal, 3}, {"QTY", 45, 4, FieldType::kInt32, 0},
    {"XBATCH", 49, 6, FieldType::kText, 0},
};

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},      {16921, 0, 0, nullptr, nullptr, 0, 0},
    {16922, 0, 1, nullptr, nullptr, 0, 0},   {16923, 0, 6, nullptr, nullptr, 0, 0},
    {16924, 0, 7, nullptr, nullptr, 0, 0},   {16925, 0, 8, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5};
constexpr std::int32_t kKey0[] = {line::kBatchId, line::kLineNo};
constexpr KeyEntry kKeys[] = {{16927, 0, kKey0}};
// Slot 0 the batch as parent; slot 1 a batch opened on first use, on a
// database link of its own, to look XBATCH up, and closed after use.
// Slots 2 and 3 are plain subviews for the view's own code: a batch, and a
// roto ID that no library serves.
constexpr SubviewEntry kSubviews[] = {
    {"QT0101", 0, 0, 0, kSubviewListen},
    {"QT0101", 0, 0, 1, kSubviewLazy},
    {"QT0101", 0, 0, 0, kSubviewListen},
    {"QT9999", 0, 0, 0, 0},
};
constexpr std::int32_t kXBatchLink[] = {line::kXBatch};
constexpr KeyLink kLinks[] = {{kXBatchLink}};
constexpr RollupPair kRollups[] = {{line::kAmount, batch::kTotal}, {line::kQty, batch::kQtyTotal}};

constexpr ViewDefinition kDefinition{
    {"QMFWLIN", 55, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews,
    kLinks, kRollups,
};
constexpr LibraryConstants kConstants{
    kLineRotoId, "qmfwline", "60A", host::core::Date{20081023}, 16920, 16920, 31, 31,
    kLineIdList, {kSlotParent, 4, kSlotNone, kSlotNone, kSlotNone},
};

// A new line belongs to the batch it is composed with.
Status RecordInit(Instance& in) { return ParentKeyRead(in); }

// XBATCH is optional: a blank one names no batch to look up.
int XBatchValid(Instance& in, int slot, int key) {
  const std::uint8_t* x = in.FieldPtr(line::kXBatch);
  const bool blank = std::all_of(x, x + 6, [](std::uint8_t c) { return c == ' ' || c == 0; });
  return blank ? 1 : SubviewLoadExists(in, slot, key);
}

const Hooks kHooks = [] {
  Hooks h;
  h.record_init = RecordInit;
  h.subview_load = XBatchValid;
  return h;
}();

}  // namespace

const ViewLibrary kLineLibrary{kDefinition, kConstants, kHooks, false, 1};

}  // namespace qm::framework::composeviews
