// ComposeInfo, Compose, IdList, the parent link and subview slot 1's links.
#include <cstring>
#include <vector>

#include "framework/compose_links.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "host/core/field_type.h"
#include "host/runtime/runtime.h"

namespace qm::framework {
namespace {

constexpr int kRotoSize = 7;  // six characters and a terminating zero

bool IsComposeSlot(std::int8_t kind) { return kind >= 0 && kind <= 3; }

bool SegmentBlank(Instance& in, std::int32_t field) {
  const FieldRecord& f = FieldOf(in.def(), field);
  std::vector<std::uint8_t> blank(f.size);
  host::core::FieldBlank(f.shape(), blank.data());
  return host::core::FieldCompare(f.shape(), in.FieldPtr(field), blank.data()) == 0;
}

// True when `field` is a segment of the link key and every later segment is
// still blank: this put fills the key as far as it goes.
bool LastFilledSegment(Instance& in, const KeyLink& link, std::int32_t field) {
  bool found = false;
  for (std::int32_t f : link.own_fields) {
    if (found && FieldDefined(in.def(), f) && !SegmentBlank(in, f)) return false;
    found = found || f == field;
  }
  return found;
}

}  // namespace

bool ParentLinked(const Instance& in) { return in.slots[0].pair.instance != 0; }

bool IsParentLinkField(const Instance& in, std::int32_t field) {
  const ViewDefinition& d = in.def();
  if (d.keys.empty()) return false;
  for (int i = 0; i < in.parent_link_segments; ++i)
    if (d.keys[0].fields[i] == field) return true;
  return false;
}

Status SubviewLinkPut(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const FieldRecord& f = FieldOf(in.def(), field);
  std::uint8_t* p = in.FieldPtr(field);
  const std::vector<std::uint8_t> old(p, p + f.size);
  std::memcpy(p, value, f.size);
  Status s = 0;
  for (std::size_t k = 0; k < in.def().slot1_links.size() && !IsError(s); ++k) {
    if (!LastFilledSegment(in, in.def().slot1_links[k], field)) continue;
    const int valid = in.hooks().subview_load != nullptr
                          ? in.hooks().subview_load(in, 1, static_cast<int>(k))
                          : 1;
    if (!valid) {
      in.request.pending = 0;
      s = vs::kSubviewKey;
    } else {
      s = TakePending(in, s);
    }
  }
  std::memcpy(p, old.data(), f.size);
  return s;
}

// Slot 1 learns the subview's field numbers of its links when it opens, which
// composition does; an instance whose slot 1 never opened pushes nothing.
Status SubviewPushField(Instance&, std::int32_t) { return 0; }

void CompositionRelease(Instance& in) {
  for (int i = 1; i < kSlotCount; ++i) {
    Slot& slot = in.slots[i];
    if (!slot.loaded) continue;
    const QmViewHandle view = slot.pair;
    if (slot.lazy)
      host::runtime::CloseAndRelease(view);
    else
      host::runtime::Close(view);
    slot = Slot{};
  }
}

Status OpComposeInfo(Call& c) {
  const LibraryConstants& k = c.library.constants;
  const auto& subviews = c.library.definition.subviews;
  std::int16_t count = 0;
  for (int i = 0; i < kSlotCount; ++i)
    if (IsComposeSlot(k.slot_kinds[i]) && static_cast<std::size_t>(i) < subviews.size()) ++count;
  void* buffer = c.request.ptr[0];
  if (c.request.ptr[1] == nullptr) return vs::kBufferSize;
  const std::int16_t answer = buffer != nullptr ? count : static_cast<std::int16_t>(count * kRotoSize);
  if (buffer != nullptr) {
    auto* out = static_cast<char*>(buffer);
    for (int i = 0; i < kSlotCount; ++i) {
      if (!IsComposeSlot(k.slot_kinds[i]) || static_cast<std::size_t>(i) >= subviews.size()) continue;
      std::memset(out, 0, kRotoSize);
      std::strncpy(out, subviews[i].roto_id, kRotoSize - 1);
      out += kRotoSize;
    }
  }
  std::memcpy(c.request.ptr[1], &answer, sizeof answer);
  return 0;
}

// Composition with partner views is not part of this build of the template.
Status OpCompose(Call& c) {
  PostViewMessage(c.in(), msg::kUnsupported, MessageArg::Number(c.request.operation));
  return vs::kUnsupported;
}

// IdList (-10003): word 2 flags, word 5 out list, word 6 in/out count.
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
  QmRequest q{};
  q.operation = QM_OP_ID_LIST;
  q.word2 = r.word2;
  q.ptr[0] = list + 1;
  q.ptr[1] = &parent_count;
  const Status s = HandBack(QM_OP_ID_LIST,
                            host::runtime::Run(in.slots[0].pair, &q));
  if (!IsError(s)) *count = parent_count + 1;
  return s;
}

}  // namespace qm::framework
