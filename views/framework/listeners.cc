#include "listeners.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "framework/operations.h"
#include "framework/routines.h"
#include "instance_access.h"

namespace qm::framework {

Status RaiseEvent(Instance& in, std::int32_t event, std::intptr_t arg1, std::intptr_t arg2) {
  Status result = 0;
  // By index: a listener may register or remove listeners while it runs.
  for (std::size_t i = 0; i < Own(in).listeners.size(); ++i) {
    const Listener l = Own(in).listeners[i];
    const Status s = l.callback(l.user_data, event, Own(in).roto_number, arg1, arg2,
                                Own(in).listener_context, Own(in).listener_context);
    result = Merge(result, HandBack(Own(in).request.operation, s));
  }
  return result;
}

void MarkField(Instance& in, std::int32_t field, std::uint8_t mark) {
  if (!FieldDefined(in.def(), field)) return;
  Own(in).change_marks[field] |= mark;
  ++Own(in).flagged_count;
}

void TakeSnapshot(Instance& in, bool values) {
  if (values)
    for (BlockImages& b : Own(in).blocks) b.snapshot = b.current;
  Own(in).attribute_snapshot = Own(in).attributes;
  std::fill(Own(in).change_marks.begin(), Own(in).change_marks.end(), 0);
  Own(in).flagged_count = 0;
}

namespace {

// The span [lo, hi) of bytes in which `a` and `b` (n bytes each) differ;
// empty when they are equal.
struct Span {
  std::size_t lo = 0, hi = 0;
};

Span DiffSpan(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  // Chunks, then words, then bytes, from each end.
  constexpr std::size_t kChunk = 32, kWord = 8;
  std::size_t lo = 0, hi = n;
  while (lo + kChunk <= n && std::memcmp(a + lo, b + lo, kChunk) == 0) lo += kChunk;
  while (lo + kWord <= n && std::memcmp(a + lo, b + lo, kWord) == 0) lo += kWord;
  while (lo < n && a[lo] == b[lo]) ++lo;
  while (hi >= lo + kChunk && std::memcmp(a + hi - kChunk, b + hi - kChunk, kChunk) == 0)
    hi -= kChunk;
  while (hi >= lo + kWord && std::memcmp(a + hi - kWord, b + hi - kWord, kWord) == 0) hi -= kWord;
  while (hi > lo && a[hi - 1] == b[hi - 1]) --hi;
  return {lo, hi};
}

using Entry = ExposedIndex::Entry;

bool KeyLess(const Entry& e, std::int32_t key) { return e.key < key; }

const ExposedIndex& IndexOf(Instance& in) {
  ExposedIndex& x = Own(in).exposed_index;
  if (x.built) return x;
  const ViewDefinition& d = in.def();
  for (std::size_t place = 0; place < d.exposed.size(); ++place) {
    const std::int32_t f = d.exposed[place];
    const auto at = static_cast<std::int32_t>(place);
    x.by_number.push_back({f, 0, at});
    const auto block = static_cast<std::size_t>(d.fields[f].block);
    if (block >= x.by_offset.size()) {
      x.other_blocks.push_back(at);
      continue;
    }
    const FieldRecord& rec = FieldOf(d, f);
    x.by_offset[block].push_back({rec.offset, rec.offset + rec.size, at});
    x.longest[block] = std::max<std::int32_t>(x.longest[block], rec.size);
  }
  const auto by_key = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  for (auto& list : x.by_offset) std::stable_sort(list.begin(), list.end(), by_key);
  std::stable_sort(x.by_number.begin(), x.by_number.end(), by_key);
  x.built = true;
  return x;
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
    for (std::size_t b = 0; b < Own(in).blocks.size(); ++b) {
      const std::vector<std::uint8_t>& cur = Own(in).blocks[b].current;
      const std::vector<std::uint8_t>& snap = Own(in).blocks[b].snapshot;
      const Span span = DiffSpan(cur.data(), snap.data(), std::min(cur.size(), snap.size()));
      if (b < kMaxBlocks) spans[b] = span;
      any = any || span.lo < span.hi;
    }
    // The fields of the first two blocks that overlap their block's span,
    // and every field of a later block, in the exposed order.
    // The working list is taken while in use and given back after, so its
    // room is kept.
    const ExposedIndex& x = IndexOf(in);
    std::vector<std::int32_t> found;
    found.swap(Own(in).exposed_index.found);
    found.clear();
    if (any) {
      for (std::size_t b = 0; b < kMaxBlocks; ++b) {
        const Span span = spans[b];
        if (span.lo >= span.hi) continue;
        const auto lo = static_cast<std::int32_t>(span.lo);
        const auto hi = static_cast<std::int32_t>(span.hi);
        const auto& list = x.by_offset[b];
        for (auto it = std::lower_bound(list.begin(), list.end(), lo - x.longest[b], KeyLess);
             it != list.end() && it->key < hi; ++it)
          if (it->end > lo) found.push_back(it->place);
      }
      found.insert(found.end(), x.other_blocks.begin(), x.other_blocks.end());
      std::sort(found.begin(), found.end());
    }
    for (const std::int32_t place : found) {
      const std::int32_t f = d.exposed[static_cast<std::size_t>(place)];
      if (Own(in).attributes[f] & kAttrSuppressed) continue;
      const FieldRecord& rec = FieldOf(d, f);
      if (std::memcmp(in.FieldPtr(f), in.FieldPtrIn(f, &BlockImages::snapshot), rec.size) != 0)
        status = Merge(status, RaiseEvent(in, kEventFieldValue, f, rec.size));
    }
    Own(in).exposed_index.found.swap(found);
  } else if (in.hooks().value_change != nullptr) {
    status = Merge(status, in.hooks().value_change(in));
  }
  // The same for the attributes: only fields whose words differ at all
  // (the changed bit aside) can report an attribute change.
  const std::size_t words = std::min(Own(in).attributes.size(), Own(in).attribute_snapshot.size());
  const Span changed =
      DiffSpan(reinterpret_cast<const std::uint8_t*>(Own(in).attributes.data()),
               reinterpret_cast<const std::uint8_t*>(Own(in).attribute_snapshot.data()),
               words * sizeof(std::uint32_t));
  const auto first = static_cast<std::int32_t>(changed.lo / sizeof(std::uint32_t));
  const auto last =
      static_cast<std::int32_t>((changed.hi + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t));
  if (first < last) {
    const ExposedIndex& x = IndexOf(in);
    std::vector<std::int32_t> found;
    found.swap(Own(in).exposed_index.found);
    found.clear();
    for (auto it = std::lower_bound(x.by_number.begin(), x.by_number.end(), first, KeyLess);
         it != x.by_number.end() && it->key < last; ++it)
      found.push_back(it->place);
    std::sort(found.begin(), found.end());
    for (const std::int32_t place : found) {
      const std::int32_t f = d.exposed[static_cast<std::size_t>(place)];
      if ((Own(in).attributes[f] & ~kAttrChanged) !=
          (Own(in).attribute_snapshot[f] & ~kAttrChanged))
        status = Merge(status, RaiseEvent(in, kEventFieldAttributes, f,
                                          static_cast<std::int32_t>(Own(in).attributes[f])));
    }
    Own(in).exposed_index.found.swap(found);
  }
  if (Own(in).flagged_count > 0) {
    for (std::int32_t f : d.exposed) {
      if (Own(in).change_marks[f] & 1)
        status = Merge(status, RaiseEvent(in, kEventFieldAttributes, f,
                                          static_cast<std::int32_t>(Own(in).attributes[f])));
      if (Own(in).change_marks[f] & 2)
        status = Merge(status, RaiseEvent(in, kEventFieldFlagged, f, 0));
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
      Own(in).listeners.push_back({callback, r.ptr[1], mode & ~3u});
      return 0;
    case 1:
      for (auto it = Own(in).listeners.begin(); it != Own(in).listeners.end(); ++it) {
        if (it->callback == callback && it->user_data == r.ptr[1]) {
          Own(in).listeners.erase(it);
          break;
        }
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace qm::framework
