// The parent link: a composed child keeps its parent's key as the leading
// segments of its own key 0, reads them from the parent, listens to it and
// rolls its amounts up into it.
#include <algorithm>
#include <array>
#include <vector>

#include "compose/compose_links.h"
#include "compose/compose_slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "host/runtime/subview_calls.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

using msg::kComposeFailed;
constexpr std::int32_t kComposeKeyTooLong = 32723;
constexpr Status kParentKeyTooLong = 102;
// A key has at most 13 segments; the buffer leaves room for a partner that
// answers more, which is then refused.
constexpr int kMaxSegments = 13;
constexpr int kParentSegmentRoom = 32;

// Key 0, or a key whose leading segments are the parent link: the order in
// which records of one parent stand together.
bool PrimaryOrder(const Instance& in) {
  const auto& keys = in.def().keys;
  if (Own(in).key == 0) return true;
  if (Own(in).key < 0 || static_cast<std::size_t>(Own(in).key) >= keys.size()) return false;
  const auto& key = keys[Own(in).key].fields;
  const auto& key0 = keys[0].fields;
  const auto n = static_cast<std::size_t>(Own(in).parent_link_segments);
  return key.size() >= n && std::equal(key0.begin(), key0.begin() + n, key.begin());
}

void ComposeRefused(Instance& in, Status s) {
  const SubviewEntry* e = EntryOf(in, 0);
  const MessageArg parent = MessageArg::Text(e != nullptr ? e->roto_id : "");
  // The views of the form with their own parent check name the parent with
  // message 32723 when its key leaves none of theirs (view_traits.h).
  if (s == kParentKeyTooLong &&
      TraitsOf(in).compose == ComposeForm::kParentCheckOwnMessage) {
    PostViewMessage(in, kComposeKeyTooLong, parent);
    return;
  }
  PostViewMessage(in, kComposeFailed, OperationArg(Own(in).request.operation), parent);
}

std::size_t RollupLength(const ViewDefinition& d) {
  std::size_t length = 0;
  for (const RollupPair& pair : d.rollups)
    if (FieldDefined(d, pair.own)) length += FieldOf(d, pair.own).size;
  return length;
}

// The parent's key fields `fields` (`count` of them, fewer than ours) are the
// leading fields of our key 0, in order.
bool LeadsOwnKey(const Instance& in, const std::int32_t* fields, int count) {
  const auto& key0 = in.def().keys[0].fields;
  return count > 0 && std::equal(fields, fields + count, key0.begin());
}

// Reads the parent's `fields` into the leading fields of our key 0.
Status ReadParentFields(Instance& in, const std::vector<std::int32_t>& fields) {
  const ViewDefinition& d = in.def();
  Status s = 0;
  for (std::size_t i = 0; i < fields.size() && !IsError(s); ++i) {
    const std::int32_t own = d.keys[0].fields[i];
    if (!FieldDefined(d, own)) continue;
    const int size = FieldOf(d, own).size;
    std::vector<std::uint8_t> value(size);
    s = Merge(s, SvGet(Own(in).slots[0].pair, fields[i], value.data(), size));
    if (!IsError(s)) std::copy(value.begin(), value.end(), in.FieldPtr(own));
  }
  return s;
}

// Links the parent whose pair is in slot 0: the segments of its key we share
// (one of ours at least left over), their field info asked of it, the slot
// registered, the roll-up buffer made and the roll-up base saved.
Status LinkParent(Instance& in) {
  const QmViewHandle parent = Own(in).slots[0].pair;
  const SubviewEntry* e = EntryOf(in, 0);
  const std::int32_t key = e != nullptr ? static_cast<std::int32_t>(e->key) : 0;
  std::int16_t count = 0;
  std::array<std::int32_t, kParentSegmentRoom> fields{};
  Status s = SvKeyInfo(parent, key, nullptr, &count, fields.data());
  if (IsError(s)) return s;
  const auto own = static_cast<std::int16_t>(in.def().keys.empty() ? 0 : in.def().keys[0].fields.size());
  // The parent's key must leave at least one segment of ours to tell the
  // children of one parent apart.
  if (count >= own || count > kMaxSegments) return kParentKeyTooLong;
  const int linked = std::min<int>(std::max<int>(count, 0), Own(in).parent_link_segments);
  Own(in).composition.parent_fields.assign(fields.begin(), fields.begin() + linked);
  if (Own(in).parent_link_segments == 0 && LeadsOwnKey(in, fields.data(), count))
    Own(in).composition.header_fields.assign(fields.begin(), fields.begin() + count);
  for (std::int32_t f : Own(in).composition.parent_fields) {
    std::array<std::int16_t, 4> info{};
    s = Merge(s, SvFieldInfo(parent, f, info.data()));
    if (IsError(s)) return s;
  }
  s = Merge(s, Register(in, 0));
  if (IsError(s)) return s;
  Own(in).rollup_buffer.assign(RollupLength(in.def()), 0);
  Own(in).composition.parent_linked = true;
  RollupSave(in);
  return s;
}

}  // namespace

bool IsParentLinkField(const Instance& in, std::int32_t field) {
  const ViewDefinition& d = in.def();
  if (d.keys.empty()) return false;
  for (int i = 0; i < Own(in).parent_link_segments; ++i)
    if (d.keys[0].fields[i] == field) return true;
  return false;
}

void ParentUnlink(Instance& in) {
  Unregister(in, 0);
  Own(in).slots[0] = Slot{};
  Own(in).composition.parent_linked = false;
  Own(in).composition.parent_fields.clear();
  Own(in).composition.header_fields.clear();
  Own(in).rollup_buffer.clear();
}

Status ComposeParent(Instance& in, QmViewHandle pair) {
  ParentUnlink(in);
  Own(in).slots[0].pair = pair;
  if (pair.instance == 0 || !PrimaryOrder(in)) return 0;
  // A revision path built for the old parent's key is stale.
  Own(in).revision.path_open = false;
  const Status s = LinkParent(in);
  if (IsError(s)) {
    ComposeRefused(in, s);
    ParentUnlink(in);
  }
  return s;
}

Status ParentKeyRead(Instance& in) {
  if (!ParentLinked(in) || !PrimaryOrder(in)) return 0;
  return ReadParentFields(in, Own(in).composition.parent_fields);
}

Status HeaderKeyRead(Instance& in) {
  if (!ParentLinked(in) || Own(in).key != 0) return 0;
  return ReadParentFields(in, Own(in).composition.header_fields);
}

}  // namespace qm::framework
