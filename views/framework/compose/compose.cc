// ComposeInfo, Compose, IdList and the release of every slot at Close.
//
// A caller composes a view by handing it the handle pairs of its partners in
// the order ComposeInfo gives: one per slot whose compose kind is 0 (the
// parent) or 1 to 3 (partners the view links in its own compose routine).
// Composed partners belong to the caller: the view never closes them, it
// only removes its registrations with them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compose/compose_links.h"
#include "compose/compose_slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "host/runtime/call_context.h"
#include "host/runtime/subview_calls.h"
#include "perview/perview_routines.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr int kComposeRotoSize = 7;  // six characters and a terminating zero
using msg::kComposeFailed;

// The slots that Compose fills, in ComposeInfo order.
std::vector<int> ComposeSlots(const ViewLibrary& library) {
  std::vector<int> slots;
  // Only the slots the view's open form keeps (perview_routines.h).
  for (int i = 0; i < CompositionSlotsKept(library); ++i) {
    const std::int8_t kind = library.constants.slot_kinds[i];
    if (kind >= kSlotParent && kind <= 3 && static_cast<std::size_t>(i) < library.definition.subviews.size())
      slots.push_back(i);
  }
  return slots;
}

// Compose kinds 1 to 3: the pair goes into the slot, the view's compose
// routine links it, and the instance registers with it when the entry asks.
Status ComposePartner(Instance& in, int slot, QmViewHandle pair) {
  SubviewClose(in, slot);  // a subview we opened in this slot gives way
  Unregister(in, slot);
  Own(in).slots[slot] = Slot{};
  Own(in).slots[slot].pair = pair;
  Status s = 0;
  // A pair that does not name an open view (stale, forged) is refused here
  // rather than at its first use.
  if (pair.instance != 0) {
    std::int32_t permissions = 0;
    s = SvPermissions(pair, &permissions);
  }
  // The child-links form checks a composed child's key (perview_routines.h).
  if (!IsError(s) && SlotKind(in, slot) == 1) s = Merge(s, ComposeChildLink(in, slot, pair));
  if (!IsError(s) && in.hooks().compose != nullptr)
    s = Merge(s, HandBack(QM_OP_COMPOSE, in.hooks().compose(in, slot, pair)));
  if (!IsError(s)) s = Merge(s, Register(in, slot));
  if (IsError(s)) {
    const SubviewEntry* e = EntryOf(in, slot);
    if (!ChildLinkRefused(in, s))
      PostViewMessage(in, kComposeFailed, OperationArg(QM_OP_COMPOSE),
                      MessageArg::Text(e != nullptr ? e->roto_id : ""));
    Unregister(in, slot);
    Own(in).slots[slot] = Slot{};
  }
  return s;
}

}  // namespace

void CompositionRelease(Instance& in) {
  ParentUnlink(in);
  for (int slot = 1; slot < kSlotCount; ++slot) {
    if (Own(in).slots[slot].loaded) {
      SubviewClose(in, slot);
    } else {
      Unregister(in, slot);
      Own(in).slots[slot] = Slot{};
    }
  }
}

// ComposeInfo (2, no instance): word 5 buffer, word 6 out 16-bit count.
// With a buffer, the count and the roto IDs (7 bytes each); without one,
// the buffer size needed.
Status OpComposeInfo(Call& c) {
  const std::vector<int> slots = ComposeSlots(c.library);
  auto* buffer = static_cast<char*>(c.request.ptr[0]);
  if (c.request.ptr[1] == nullptr) return vs::kBufferSize;
  const auto count = static_cast<std::int16_t>(slots.size());
  const std::int16_t answer =
      buffer != nullptr ? count : static_cast<std::int16_t>(count * kComposeRotoSize);
  for (int slot : slots) {
    if (buffer == nullptr) break;
    std::memset(buffer, 0, kComposeRotoSize);
    std::strncpy(buffer, c.library.definition.subviews[slot].roto_id, kComposeRotoSize - 1);
    buffer += kComposeRotoSize;
  }
  std::memcpy(c.request.ptr[1], &answer, sizeof answer);
  return 0;
}

// Compose (3): word 5 the handle pairs in ComposeInfo order. The runtime
// says how many the caller gave (ComposeHandleCount); slots beyond them are
// emptied. Without that count the list is taken to hold one pair per slot.
Status OpCompose(Call& c) {
  Instance& in = c.in();
  const std::vector<int> slots = ComposeSlots(c.library);
  const auto* list = static_cast<const QmViewHandle*>(c.request.ptr[0]);
  const std::int32_t announced = host::runtime::ComposeHandleCount();
  const auto count = static_cast<std::int32_t>(slots.size());
  const std::int32_t given = announced < 0 ? count : std::min(announced, count);
  if (given > 0 && list == nullptr) return HandBack(QM_OP_COMPOSE, vs::kBufferSize);
  Status s = 0;
  for (std::int32_t i = 0; i < count && !IsError(s); ++i) {
    const QmViewHandle pair = i < given ? list[i] : QmViewHandle{0, 0};
    const int slot = slots[i];
    s = Merge(s, SlotKind(in, slot) == kSlotParent ? ComposeParent(in, pair)
                                                   : ComposePartner(in, slot, pair));
  }
  return HandBack(QM_OP_COMPOSE, s);
}

// IdList (-10003): word 2 flags, word 5 out list, word 6 in/out count (the
// list's room on entry). The view's constant, then with flags 1 the
// composed parent's own list.
Status OpIdList(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  auto* list = static_cast<std::int32_t*>(r.ptr[0]);
  auto* count = static_cast<std::int32_t*>(r.ptr[1]);
  if (list == nullptr || count == nullptr || *count < 1) return vs::kBufferSize;
  const std::int32_t room = *count;
  list[0] = in.constants().id_list;
  *count = 1;
  if ((r.word2 & 1) == 0 || !ParentLinked(in) || room < 2) return 0;
  std::int32_t parent_count = room - 1;
  const Status s = SvIdList(Own(in).slots[0].pair, r.word2, list + 1, &parent_count);
  if (!IsError(s)) *count = parent_count + 1;
  return s;
}

}  // namespace qm::framework
