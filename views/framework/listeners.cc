#include "listeners.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "framework/operations.h"
#include "framework/routines.h"

namespace qm::framework {

Status RaiseEvent(Instance& in, std::int32_t event, std::intptr_t arg1, std::intptr_t arg2) {
  Status result = 0;
  // By index: a listener may register or remove listeners while it runs.
  for (std::size_t i = 0; i < in.listeners.size(); ++i) {
    const Listener l = in.listeners[i];
    const Status s = l.callback(l.user_data, event, in.roto_number, arg1, arg2,
                                in.listener_context, in.listener_context);
    result = Merge(result, HandBack(in.request.operation, s));
  }
  return result;
}

void MarkField(Instance& in, std::int32_t field, std::uint8_t mark) {
  if (!FieldDefined(in.def(), field)) return;
  in.change_marks[field] |= mark;
  ++in.flagged_count;
}

void TakeSnapshot(Instance& in, bool values) {
  if (values)
    for (BlockImages& b : in.blocks) b.snapshot = b.current;
  in.attribute_snapshot = in.attributes;
  std::fill(in.change_marks.begin(), in.change_marks.end(), 0);
  in.flagged_count = 0;
}

namespace {

// The span [lo, hi) of bytes in which `a` and `b` (n bytes each) differ;
// empty when they are equal.
struct Span {
  std::size_t lo = 0, hi = 0;
};

Span DiffSpan(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  constexpr std::size_t kChunk = 32;
  std::size_t lo = 0, hi = n;
  while (lo + kChunk <= n && std::memcmp(a + lo, b + lo, kChunk) == 0) lo += kChunk;
  while (lo < n && a[lo] == b[lo]) ++lo;
  while (hi >= lo + kChunk && std::memcmp(a + hi - kChunk, b + hi - kChunk, kChunk) == 0)
    hi -= kChunk;
  while (hi > lo && a[hi - 1] == b[hi - 1]) --hi;
  return {lo, hi};
}

}  // namespace

Status NotifyAfter(Instance& in, bool values, Status status) {
  const ViewDefinition& d = in.def();
  if (values) {
    // Most requests change one field or none: find the span of bytes that
    // differs in each block first, so only the fields inside it are compared.
    constexpr std::size_t kMaxBlocks = 2;  // the stored block and the computed one
    std::array<Span, kMaxBlocks> spans;
    bool any = false;
    for (std::size_t b = 0; b < in.blocks.size(); ++b) {
      const std::vector<std::uint8_t>& cur = in.blocks[b].current;
      const std::vector<std::uint8_t>& snap = in.blocks[b].snapshot;
      const Span span = DiffSpan(cur.data(), snap.data(), std::min(cur.size(), snap.size()));
      if (b < kMaxBlocks) spans[b] = span;
      any = any || span.lo < span.hi;
    }
    for (std::int32_t f : d.exposed) {
      if (!any) break;
      if (in.attributes[f] & kAttrSuppressed) continue;
      const FieldRecord& rec = FieldOf(d, f);
      const std::size_t block = static_cast<std::size_t>(d.fields[f].block);
      const std::size_t offset = rec.offset;
      if (block < kMaxBlocks &&
          (offset >= spans[block].hi || offset + rec.size <= spans[block].lo))
        continue;
      if (std::memcmp(in.FieldPtr(f), in.FieldPtrIn(f, &BlockImages::snapshot), rec.size) != 0)
        status = Merge(status, RaiseEvent(in, kEventFieldValue, f, rec.size));
    }
  } else if (in.hooks().value_change != nullptr) {
    status = Merge(status, in.hooks().value_change(in));
  }
  // The same for the attributes: only fields whose words differ at all
  // (the changed bit aside) can report an attribute change.
  const std::size_t words = std::min(in.attributes.size(), in.attribute_snapshot.size());
  const Span changed =
      DiffSpan(reinterpret_cast<const std::uint8_t*>(in.attributes.data()),
               reinterpret_cast<const std::uint8_t*>(in.attribute_snapshot.data()),
               words * sizeof(std::uint32_t));
  const std::size_t first = changed.lo / sizeof(std::uint32_t);
  const std::size_t last = (changed.hi + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
  for (std::int32_t f : d.exposed) {
    if (first >= last) break;
    const auto at = static_cast<std::size_t>(f);
    if (at < first || at >= last) continue;
    if ((in.attributes[f] & ~kAttrChanged) != (in.attribute_snapshot[f] & ~kAttrChanged))
      status = Merge(status, RaiseEvent(in, kEventFieldAttributes, f,
                                        static_cast<std::int32_t>(in.attributes[f])));
  }
  if (in.flagged_count > 0) {
    for (std::int32_t f : d.exposed) {
      if (in.change_marks[f] & 1)
        status = Merge(status, RaiseEvent(in, kEventFieldAttributes, f,
                                          static_cast<std::int32_t>(in.attributes[f])));
      if (in.change_marks[f] & 2) status = Merge(status, RaiseEvent(in, kEventFieldFlagged, f, 0));
    }
  }
  return status;
}

// Notify (-10001): word 5 callback, word 6 user data, word 2 mode. Mode 0
// registers, mode 1 removes the registration of that callback and user data.
Status OpNotify(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const auto callback = reinterpret_cast<QmListener>(r.ptr[0]);
  const std::uint32_t mode = static_cast<std::uint32_t>(r.word2);
  switch (mode & 3) {
    case 0:
      if (callback == nullptr) return vs::kGeneral;
      in.listeners.push_back({callback, r.ptr[1], mode & ~3u});
      return 0;
    case 1:
      for (auto it = in.listeners.begin(); it != in.listeners.end(); ++it) {
        if (it->callback == callback && it->user_data == r.ptr[1]) {
          in.listeners.erase(it);
          break;
        }
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace qm::framework
