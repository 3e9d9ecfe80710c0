#include "framework/standalone_slots.h"

#include <algorithm>

#include "compose/compose_open.h"
#include "compose/compose_slots.h"
#include "framework/routines.h"
#include "handle_table.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "instance_access.h"
#include "perview/perview_routines.h"

namespace qm::framework {

// Slots still open when their instance is freed: the instance is gone from
// the handle table by now, so a closing view's event finds nobody to tell.
StandaloneSlots::~StandaloneSlots() {
  for (StandaloneSlot& s : slots) {
    if (!s.opened) continue;
    OpenedView view{s.pair, s.stub, s.own_link};
    CloseEntry(view);
  }
}

namespace standalone {
namespace {

constexpr std::int32_t kNoView = 38235;  // SubviewNeed, with the caller's name
constexpr std::size_t kNameArgSize = 24;

// The slot of a subview-list entry, the slots made on first use; null for
// a number outside the list.
StandaloneSlot* SlotAt(Instance& in, int slot) {
  // Only the slots the view keeps (perview_routines.h).
  if (EntryOf(in, slot) == nullptr || !StandaloneSlotKept(in, slot)) return nullptr;
  auto& slots = Own(in).support.subviews.slots;
  if (slots.empty()) slots.resize(in.def().subviews.size());
  return &slots[slot];
}

const StandaloneSlot* FindSlot(const Instance& in, int slot) {
  const auto& slots = Own(in).support.subviews.slots;
  return slot >= 0 && static_cast<std::size_t>(slot) < slots.size() ? &slots[slot] : nullptr;
}

// The user data of our registration names the instance by its handle and
// the slot by number, never by address.
void* UserData(const Instance& in, int slot) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(Own(in).handle) << 16 |
                                 static_cast<std::uintptr_t>(slot));
}

std::int16_t Notified(void* user_data, std::int32_t event, std::int32_t, std::intptr_t,
                      std::intptr_t, void*, void*) {
  const auto key = reinterpret_cast<std::uintptr_t>(user_data);
  Instance* in = HandleFind(static_cast<std::uint32_t>(key >> 16));
  if (in == nullptr || event != kEventClosing) return 0;
  StandaloneSlot* s = SlotAt(*in, static_cast<int>(key & 0xFFFF));
  // Someone else closed our subview: its handles are spent, our library
  // handle and link are still ours to give back.
  if (s != nullptr && s->opened && !s->lazy) {
    host::runtime::Release(s->pair.library);
    if (s->own_link != 0) host::runtime::LinkClose(s->own_link);
    *s = StandaloneSlot{};
  }
  return DbHandBack(*in, 0);
}

Status Register(Instance& in, int slot, StandaloneSlot& s) {
  if ((EntryOf(in, slot)->flags & kSubviewListen) == 0) return 0;
  const Status status = SvNotify(s.pair, Notified, UserData(in, slot), kNotifyRecordsOnly);
  if (!IsError(status)) s.registered = true;
  return status;
}

void Unregister(Instance& in, int slot, StandaloneSlot& s) {
  if (!s.registered) return;
  s.registered = false;
  SvNotify(s.pair, Notified, UserData(in, slot), 1);
}

// Opens the entry's view into the slot, plainly or lazily.
Status Open(Instance& in, int slot, StandaloneSlot& s, bool lazy, std::uint32_t flags,
            const void* data, std::size_t length) {
  OpenedView view;
  const Status status = OpenEntry(in, *EntryOf(in, slot), lazy, flags, data, length, &view);
  if (IsError(status)) return status;
  s.pair = view.pair;
  s.stub = view.stub;
  s.own_link = view.own_link;
  s.opened = true;
  s.lazy = lazy;
  // The worse of the open's and the registration's statuses.
  return Merge(status, Register(in, slot, s));
}

}  // namespace

Status SubviewEnsureOpen(Instance& in, int slot) {
  return SubviewOpen(in, slot, InheritedFlags(in));
}

Status SubviewOpen(Instance& in, int slot, std::uint32_t flags, const void* data,
                   std::size_t length) {
  StandaloneSlot* s = SlotAt(in, slot);
  if (s == nullptr) return 0;
  if (EntryOf(in, slot)->flags & kSubviewLazy) return SubviewOpenLazy(in, slot);
  if (s->pair.instance != 0) return 0;
  return Open(in, slot, *s, false, flags, data, length);
}

Status SubviewOpenLazy(Instance& in, int slot) {
  StandaloneSlot* s = SlotAt(in, slot);
  if (s == nullptr || s->pair.instance != 0) return 0;
  return Open(in, slot, *s, true, InheritedFlags(in), nullptr, 0);
}

int SubviewNeed(Instance& in, int slot, QmViewHandle* out, std::string_view name) {
  SubviewEnsureOpen(in, slot);
  const QmViewHandle pair = SubviewPair(in, slot);
  if (pair.instance == 0) {
    PostMessage(SessionOf(in), kNoView, MessageArg::Text(name.substr(0, kNameArgSize)));
    return 0;
  }
  if (out != nullptr) *out = pair;
  return 1;
}

QmViewHandle SubviewPair(const Instance& in, int slot) {
  const StandaloneSlot* s = FindSlot(in, slot);
  return s != nullptr ? s->pair : QmViewHandle{0, 0};
}

bool SubviewIsStub(const Instance& in, int slot) {
  const StandaloneSlot* s = FindSlot(in, slot);
  return s != nullptr && s->stub;
}

// A plain slot holds its own library handle, so closing the view and
// releasing the library is one runtime call for both kinds of slot.
void SubviewClose(Instance& in, int slot) { SubviewCloseSlot(in, slot); }

void SubviewCloseSlot(Instance& in, int slot) {
  StandaloneSlot* s = SlotAt(in, slot);
  if (s == nullptr || !s->opened) return;
  Unregister(in, slot, *s);
  OpenedView view{s->pair, s->stub, s->own_link};
  CloseEntry(view);
  *s = StandaloneSlot{};
}

void SubviewsClose(Instance& in) {
  for (std::size_t slot = 0; slot < Own(in).support.subviews.slots.size(); ++slot)
    SubviewClose(in, static_cast<int>(slot));
}

Status SubviewsCompose(Instance& in, std::span<const ComposeRow> rows) {
  for (const ComposeRow& row : rows) {
    const QmViewHandle view = SubviewPair(in, row.slot);
    const int count = std::clamp(row.count, 0, kMaxPartners);
    host::runtime::SetComposeHandleCount(view, count);
    std::array<QmViewHandle, kMaxPartners> partners{};
    for (int i = 0; i < count; ++i)
      if (row.partners[i] >= 0) partners[i] = SubviewPair(in, row.partners[i]);
    if (const Status status = SvCompose(view, partners.data())) return status;
  }
  return 0;
}

}  // namespace standalone
}  // namespace qm::framework
