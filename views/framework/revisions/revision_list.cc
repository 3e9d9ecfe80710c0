// RevisionList of the revisioned build: the pending records of one parent
// key moved or copied under another parent key, as a new header record
// takes its final key (its lines follow it) or a copied header takes its
// lines along.
#include <cstring>
#include <string>
#include <vector>

#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// The key length does not fit the parent link (reported as a host error).
constexpr Status kBadKeyLength = 114;
constexpr int kMove = 1, kCopy = 2;

// The leading segments of key 0 that RevisionList re-keys: the parent link,
// or in the strict first-generation form the whole of key 0.
struct ListedKey {
  int segments = 0;
  int length = 0;  // bytes
};

ListedKey ListedKeyOf(const Instance& in) {
  if (!TraitsOf(in).Uses(Variant::kStrictRevisionList))
    return {Own(in).parent_link_segments, Own(in).parent_link_length};
  ListedKey key;
  const ViewDefinition& d = in.def();
  if (d.keys.empty()) return key;
  key.segments = static_cast<int>(d.keys[0].fields.size());
  for (std::int32_t f : d.keys[0].fields)
    if (FieldDefined(d, f)) key.length += FieldOf(d, f).size;
  return key;
}

// The re-keyed fields (the leading segments of key 0) in record order.
std::vector<const FieldRecord*> ListedFields(const Instance& in, int segments) {
  std::vector<const FieldRecord*> fields;
  const ViewDefinition& d = in.def();
  for (int i = 0; i < segments; ++i)
    if (FieldDefined(d, d.keys[0].fields[i])) fields.push_back(&FieldOf(d, d.keys[0].fields[i]));
  return fields;
}

// The packed key (the fields' values one after another) into their places
// in `record`.
void KeyIntoRecord(const std::vector<const FieldRecord*>& fields, const void* key,
                   std::uint8_t* record) {
  const auto* p = static_cast<const std::uint8_t*>(key);
  for (const FieldRecord* f : fields) {
    std::memcpy(record + f->offset, p, f->size);
    p += f->size;
  }
}

void BlankStored(Instance& in) {
  for (const host::db::FieldDef& f : Own(in).table->def().fields)
    host::core::FieldBlank(f.shape(), Own(in).blocks[0].current.data() + f.offset);
}

// The current record after the walk: blank, with its key 0 as before but
// for the new parent key.
void RestoreKey(Instance& in, const std::vector<std::uint8_t>& before,
                const std::vector<const FieldRecord*>& link, const void* new_key) {
  BlankStored(in);
  std::uint8_t* record = Own(in).blocks[0].current.data();
  const ViewDefinition& d = in.def();
  for (std::int32_t f : d.keys[0].fields) {
    if (!FieldDefined(d, f)) continue;
    const FieldRecord& r = FieldOf(d, f);
    std::memcpy(record + r.offset, before.data() + r.offset, r.size);
  }
  KeyIntoRecord(link, new_key, record);
  CleanRecord(in);
  Own(in).exists = Own(in).positioned = Own(in).verified = false;
  Own(in).browse.restart = true;
}

}  // namespace

// RevisionList (-10104): word 5 old parent-link key, word 6 new parent-link
// key, word 3 key length, word 2 flags (bits 4 to 7: 1 move, 2 copy).
// The strict first-generation form takes the whole of key 0 as the key,
// checks its length in either build and only moves.
Status OpRevisionList(Call& c) {
  const bool strict = TraitsOf(c.library).Uses(Variant::kStrictRevisionList);
  if (!LibraryRevisioned(c.library) && !strict) return FlatRevisionList(c);
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const ListedKey key = ListedKeyOf(in);
  if (r.word3 != key.length) {
    PostHostError(SessionOf(in), std::string(in.constants().source_name) + ": a key of " +
                                     std::to_string(r.word3) + " bytes; the view's key has " +
                                     std::to_string(key.length));
    return DbHandBack(in, kBadKeyLength);
  }
  if (!LibraryRevisioned(c.library)) return FlatRevisionList(c);
  const int mode = (r.word2 >> 4) & 0xF;
  // The one-level and strict forms move but never copy.
  if (mode != kMove && !(mode == kCopy && !strict && RevisionLevels(in) >= 2)) return 0;
  if (Own(in).cache == nullptr || key.segments < 1) return 0;
  if (r.ptr[0] == nullptr || r.ptr[1] == nullptr) return vs::kBufferSize;

  const std::vector<const FieldRecord*> link = ListedFields(in, key.segments);
  std::vector<std::uint8_t> old_key(Own(in).record_length, 0), new_key(Own(in).record_length, 0);
  KeyIntoRecord(link, r.ptr[0], old_key.data());
  KeyIntoRecord(link, r.ptr[1], new_key.data());
  const std::vector<std::uint8_t> before = Own(in).blocks[0].current;
  RevisionPathOpen(in);
  BlankStored(in);
  Status s = HandBack(QM_OP_REVISION_LIST, 0);
  if (IsError(s)) return s;
  // Each record placed under the new key is the current record while the
  // view's revision event looks at it.
  bool refused = false;
  const Status listed = Own(in).cache->RevisionList(
      key.segments, old_key.data(), new_key.data(), mode == kCopy,
      [&](const std::uint8_t* record) {
        std::memcpy(Own(in).blocks[0].current.data(), record, Own(in).blocks[0].current.size());
        const Status e = RevisionEvent(in, QM_OP_REVISION_LIST);
        refused = IsError(e);
        return e;
      });
  s = Merge(s, IsError(listed) && !refused ? DbFail(in, listed) : listed);
  RestoreKey(in, before, link, r.ptr[1]);
  Own(in).revision.changed = RevisionsPending(in, RevisionLevels(in));
  return s;
}

}  // namespace qm::framework
