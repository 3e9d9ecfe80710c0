// Subview slots: opening a view of the subview list by roto ID through the
// runtime (plainly, or lazily in one load-and-open call), closing it, and the
// small routines view code uses on them.
#include "compose/compose_links.h"
#include "compose/compose_open.h"
#include "compose/compose_slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "perview/perview_routines.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kSlotHasNoView = 38378;  // SubviewNeed, with the caller's name

// The end of a slot's opening, once its view is open: slot 1's key links
// mapped and the slot registered with its view. A failure closes the slot
// again.
Status FinishOpen(Instance& in, int slot) {
  Status status = 0;
  if (slot == 1 && !in.def().slot1_links.empty() && !Own(in).slots[slot].stub)
    status = MapKeyLinks(in);
  if (!IsError(status)) status = Merge(status, Register(in, slot));
  if (IsError(status)) SubviewClose(in, slot);
  return status;
}

}  // namespace

Status SubviewEnsureOpen(Instance& in, int slot) {
  // Only the slots the view's open form keeps (perview_routines.h).
  const SubviewEntry* e = slot >= 1 && SlotKept(in, slot) ? EntryOf(in, slot) : nullptr;
  if (e == nullptr || e->roto_id == nullptr || e->roto_id[0] == '\0') return vs::kSubviewLoad;
  if (Own(in).slots[slot].pair.instance != 0) return 0;
  const bool lazy = SlotLazy(in, slot);
  OpenedView view;
  const Status s = OpenEntry(in, *e, lazy, InheritedFlags(in), nullptr, 0, &view);
  if (IsError(s)) return s;
  Own(in).slots[slot] = Slot{view.pair, true, view.stub, lazy};
  Own(in).composition.slots[slot].own_link = view.own_link;
  return Merge(s, FinishOpen(in, slot));
}

void SubviewClose(Instance& in, int slot) {
  if (slot < 0 || slot >= kSlotCount || !Own(in).slots[slot].loaded) return;
  Slot& s = Own(in).slots[slot];
  Unregister(in, slot);
  OpenedView view{s.pair, s.stub, Own(in).composition.slots[slot].own_link};
  CloseEntry(view);
  Own(in).composition.slots[slot].own_link = 0;
  s = Slot{};
}

void SubviewCloseAfterUse(Instance& in) {
  const SubviewEntry* e = EntryOf(in, 1);
  if (e != nullptr && (e->flags & kSubviewLazy) && Own(in).slots[1].loaded) SubviewClose(in, 1);
}

int SubviewNeed(Instance& in, int slot, std::string_view name, QmViewHandle* out) {
  SubviewEnsureOpen(in, slot);
  const bool open = slot >= 0 && slot < kSlotCount && Own(in).slots[slot].pair.instance != 0;
  if (!open) {
    PostMessage(SessionOf(in), kSlotHasNoView, MessageArg::Text(name));
    return 0;
  }
  if (out != nullptr) *out = Own(in).slots[slot].pair;
  return 1;
}

Status SubviewKeyRead(Instance& in, int slot, std::string_view code) {
  if (in.InMode(kModeNoChecks)) return 0;
  const Status s = SubviewEnsureOpen(in, slot);
  if (IsError(s)) return s;
  const QmViewHandle pair = Own(in).slots[slot].pair;
  if (pair.instance == 0) return vs::kSubviewLoad;
  const Status put = SvPut(pair, 1, code.data(), static_cast<std::int32_t>(code.size()), 0);
  if (IsError(put)) return put;
  return SvRead(pair);
}

}  // namespace qm::framework
