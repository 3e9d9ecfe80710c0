// KeyCount, KeyInfo and Order.
#include <cstring>

#include "browse/browse.h"
#include "browse/browse_filter.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

Status BadKey(Instance& in, std::int32_t key) {
  PostViewMessage(in, msg::kBadKey, MessageArg::Number(key));
  return vs::kBadKey;
}

// A key outside the definition is ignored, so OrderSet can pass one that only key_count admits.
void MarkKey(Instance& in, int key, bool on) {
  const ViewDefinition& d = in.def();
  if (key < 0 || static_cast<std::size_t>(key) >= d.keys.size()) return;
  for (std::int32_t f : d.keys[key].fields) {
    if (!FieldDefined(d, f)) continue;
    if (on)
      Own(in).attributes[f] |= kAttrKeySegment;
    else
      Own(in).attributes[f] &= ~kAttrKeySegment;
  }
}

}  // namespace

Status OpKeyCount(Call& c) {
  return WriteOut(c.request.ptr[0], static_cast<std::int16_t>(c.in().def().keys.size()));
}

// KeyInfo (23): word 3 key, word 5 name (32 characters), word 6 out 16-bit
// segment count, word 7 out 32-bit field numbers.
Status OpKeyInfo(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const std::int32_t k = r.word3;
  // Keys count from 0: with 3 keys, 2 passes and 3 is refused before any output is written.
  if (k < 0 || static_cast<std::size_t>(k) >= in.def().keys.size()) return BadKey(in, k);
  const KeyEntry& key = in.def().keys[k];
  if (r.ptr[0] != nullptr) {
    char name[33];
    LoadString(in, key.name_string, name, sizeof name);
    // Exactly 32 bytes go out; the 33rd stays in the local buffer.
    std::memcpy(r.ptr[0], name, 32);
  }
  const auto count = static_cast<std::int16_t>(key.fields.size());
  if (r.ptr[1] != nullptr) std::memcpy(r.ptr[1], &count, sizeof count);
  // The caller's array needs 4 bytes per segment, so 12 for a key of 3 segments.
  if (count > 0 && r.ptr[2] != nullptr)
    std::memcpy(r.ptr[2], key.fields.data(), key.fields.size() * sizeof(std::int32_t));
  return 0;
}

// Choosing the current key again returns 0 without an event and leaves the browse position alone.
// A key passes if either the definition or key_count covers it: with 4 defined keys and a
// key_count of 6, 5 is accepted.
Status OrderSet(Instance& in, std::int32_t k) {
  if (k == Own(in).key) return 0;
  if (k < 0 || (static_cast<std::size_t>(k) >= in.def().keys.size() && k >= Own(in).key_count))
    return BadKey(in, k);
  // The old key is unmarked before the new one is marked, since a field in both would otherwise
  // lose its mark.
  MarkKey(in, Own(in).key, false);
  Own(in).key = Own(in).explicit_key = k;
  MarkKey(in, k, true);
  // The browse keeps its filter; its key range is the new key's.
  if (Own(in).browse.failed == 0) BrowseBind(in, Own(in).browse);
  Own(in).browse.positioned = false;
  Own(in).browse.restart = true;
  // Raised last, so handlers find the new key in place; a failing status does not restore the old
  // key.
  return RaiseEvent(in, kEventKeyOrder, k, 0);
}

Status OpOrder(Call& c) { return OrderSet(c.in(), c.request.word3); }

}  // namespace qm::framework
