// The instance's notification routine, registered with its composed parent,
// partners and subviews (entry flag 1), and the slot lookups.
//
// The routine's user data names the instance by its 32-bit handle and the
// slot by number, never by address: a notification that arrives after the
// instance closed finds no instance and does nothing.
#include <cstdint>

#include "compose/compose_slots.h"
#include "framework/routines.h"
#include "views/framework/handle_table.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

static_assert(sizeof(std::uintptr_t) >= 8, "the user data carries a 32-bit handle and a slot");

void* UserData(const Instance& in, int slot) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(Own(in).handle) << 8 |
                                 static_cast<std::uintptr_t>(slot));
}

// The slot's view is closing: whatever it was, it is gone, and it dropped
// our registration with its listener list.
void SlotGone(Instance& in, int slot) {
  Slot& s = Own(in).slots[slot];
  Own(in).composition.slots[slot].registered = false;
  if (slot == 0) {
    ParentUnlink(in);
    return;
  }
  if (s.loaded) {
    // A subview of ours that someone else closed: our library handle and
    // link are still ours to give back.
    host::runtime::Release(s.pair.library);
    if (Own(in).composition.slots[slot].own_link != 0)
      host::runtime::LinkClose(Own(in).composition.slots[slot].own_link);
    Own(in).composition.slots[slot].own_link = 0;
  }
  s = Slot{};
}

std::int16_t Notified(void* user_data, std::int32_t event, std::int32_t, std::intptr_t,
                      std::intptr_t, void*, void*) {
  const auto key = reinterpret_cast<std::uintptr_t>(user_data);
  const int slot = static_cast<int>(key & 0xFF);
  Instance* in = HandleFind(static_cast<std::uint32_t>(key >> 8));
  if (in == nullptr || slot >= kSlotCount) return 0;
  if (event == kEventClosing && !Own(*in).slots[slot].lazy) {
    SlotGone(*in, slot);
  } else if ((event == kEventRecordLoaded || event == kEventRecordWritten) && slot == 0 &&
             RevisionLevels(*in) >= 2) {
    // The parent moved to another record: the next record step rebuilds the
    // revision path for the new parent key.
    Own(*in).revision.path_open = false;
  }
  return DbHandBack(*in, 0);
}

}  // namespace

const SubviewEntry* EntryOf(const Instance& in, int slot) {
  const auto& list = in.def().subviews;
  return slot >= 0 && static_cast<std::size_t>(slot) < list.size() ? &list[slot] : nullptr;
}

int SlotKind(const Instance& in, int slot) {
  return slot >= 0 && slot < kSlotCount ? in.constants().slot_kinds[slot] : kSlotNone;
}

bool SlotLazy(const Instance& in, int slot) {
  const SubviewEntry* e = EntryOf(in, slot);
  const int kind = SlotKind(in, slot);
  return e != nullptr && (e->flags & kSubviewLazy) && kind >= 3 && kind <= 5;
}

Status Register(Instance& in, int slot) {
  const SubviewEntry* e = EntryOf(in, slot);
  const QmViewHandle pair = Own(in).slots[slot].pair;
  if (e == nullptr || !(e->flags & kSubviewListen) || pair.instance == 0) return 0;
  const Status s = SvNotify(pair, Notified, UserData(in, slot), kNotifyRecordsOnly);
  if (!IsError(s)) Own(in).composition.slots[slot].registered = true;
  return s;
}

void Unregister(Instance& in, int slot) {
  SlotLink& link = Own(in).composition.slots[slot];
  if (!link.registered) return;
  link.registered = false;
  SvNotify(Own(in).slots[slot].pair, Notified, UserData(in, slot), 1);
}

}  // namespace qm::framework
