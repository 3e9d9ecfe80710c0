#include "subview_reads.h"

#include <vector>

#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "host/core/text.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace qm::setup {

using framework::IsError;

bool ViewServed(std::string_view roto_id) {
  host::runtime::RegistryEntry entry;
  return host::runtime::RegistryFind(roto_id, &entry) == 0;
}

bool SlotView(framework::Instance& in, int slot, QmViewHandle* out) {
  const auto& list = in.def().subviews;
  if (slot < 0 || static_cast<std::size_t>(slot) >= list.size()) return false;
  if (!ViewServed(list[slot].roto_id)) return false;
  if (IsError(framework::standalone::SubviewEnsureOpen(in, slot))) return false;
  *out = framework::standalone::SubviewPair(in, slot);
  return out->instance != 0;
}

bool OpenSlotView(const framework::Instance& in, int slot, QmViewHandle* out) {
  *out = framework::standalone::SubviewPair(in, slot);
  return out->instance != 0;
}

host::Status HeldDeletesEvent(std::vector<std::string>* held, std::int32_t operation,
                              const std::function<host::Status(const std::string&)>& at_post) {
  if (operation == QM_OP_REVISION_LIST) return 0;
  host::Status s = 0;
  if (operation == QM_OP_REVISION_POST) {
    for (const std::string& key : *held) {
      s = framework::Merge(s, at_post(key));
      if (framework::IsError(s)) break;
    }
  }
  held->clear();
  return s;
}

host::Status CloseWithSlots(framework::Instance& in) {
  framework::standalone::SubviewsClose(in);
  return framework::TemplateClose(in);
}

host::Status SvPutText(QmViewHandle view, std::int32_t field, std::string_view text, int size) {
  std::vector<std::uint8_t> padded(size);
  host::core::TextPut(text, padded.data(), size);
  return SvPut(view, field, padded.data(), size, 0);
}

host::Status SvPutInt16(QmViewHandle view, std::int32_t field, std::int16_t value) {
  return SvPut(view, field, &value, sizeof value, 0);
}

std::string SvGetText(QmViewHandle view, std::int32_t field, int size) {
  std::vector<std::uint8_t> buffer(size, ' ');
  if (IsError(SvGet(view, field, buffer.data(), size))) return {};
  return host::core::TextGet(buffer.data(), size);
}

std::int16_t SvGetInt16(QmViewHandle view, std::int32_t field) {
  std::int16_t value = 0;
  if (IsError(SvGet(view, field, &value, sizeof value))) return 0;
  return value;
}

}  // namespace qm::setup
