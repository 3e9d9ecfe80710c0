// The views on an instance's slots and what its code takes from the
// instance (slots.h).
#include "framework/slots.h"

#include "framework/standalone_slots.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace qm::framework {

bool ViewServed(std::string_view roto_id) {
  host::runtime::RegistryEntry entry;
  return host::runtime::RegistryFind(roto_id, &entry) == 0;
}

bool SlotView(Instance& in, int slot, QmViewHandle* out) {
  const auto& list = in.def().subviews;
  if (slot < 0 || static_cast<std::size_t>(slot) >= list.size()) return false;
  // The registry only ever gains entries: a slot open on its view found the
  // view served when it opened, and it still is. Only a closed slot asks
  // (a registry look-up costs more than the rest of a call on an open slot).
  if (standalone::SubviewPair(in, slot).instance == 0 && !ViewServed(list[slot].roto_id))
    return false;
  if (IsError(standalone::SubviewEnsureOpen(in, slot))) return false;
  *out = standalone::SubviewPair(in, slot);
  return out->instance != 0;
}

bool OpenSlotView(const Instance& in, int slot, QmViewHandle* out) {
  *out = standalone::SubviewPair(in, slot);
  return out->instance != 0;
}

Status CloseWithSlots(Instance& in) {
  standalone::SubviewsClose(in);
  return TemplateClose(in);
}

Status HeldDeletesEvent(std::vector<std::string>* held, std::int32_t operation,
                        const std::function<Status(const std::string&)>& at_post) {
  if (operation == QM_OP_REVISION_LIST) return 0;
  Status s = 0;
  if (operation == QM_OP_REVISION_POST) {
    for (const std::string& key : *held) {
      s = Merge(s, at_post(key));
      if (IsError(s)) break;
    }
  }
  held->clear();
  return s;
}

}  // namespace qm::framework
