// The record cache's levels and its pending changes: Insert, Update,
// Delete, Cancel and Dirty.
#include "host/db/record_cache.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

#include "key_compare.h"
#include "record_cache_state.h"

namespace host::db {

bool PendingLess::operator()(const PendingItem& a, const PendingItem& b) const {
  if (const int c = table->CompareKeys(key, a.image, b.image); c != 0) return c < 0;
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.seq < b.seq;
}

bool PendingLess::operator()(const PendingItem& a, const KeyPrefix& b) const {
  return CompareKeyValues(*b.def, 0, a.image, b.image) < 0;
}

bool PendingLess::operator()(const KeyPrefix& a, const PendingItem& b) const {
  return CompareKeyValues(*a.def, 0, a.image, b.image) < 0;
}

namespace {

// Tells apart the caches whose filtered reads are kept (KeptRange::owner).
std::uint64_t NextCacheSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

RecordCache::State::State(Table& t, int n)
    : table(&t),
      levels(n),
      record_length(t.def().record_length),
      seek(t),
      writer(t),
      level1(Key0Less{&t}),
      level2(Key0Less{&t}),
      serial(NextCacheSerial()) {
  const std::vector<KeyDef>& keys = t.def().keys;
  for (int k = 0; k < static_cast<int>(keys.size()); ++k) {
    pending.emplace_back(PendingLess{&t, k});
    // A unique key holding every segment of key 0 can only repeat on the
    // record with the same key 0 values, which is the record itself.
    const auto in_key = [&](int field) {
      return std::find(keys[k].segments.begin(), keys[k].segments.end(), field) !=
             keys[k].segments.end();
    };
    guarded_keys.push_back(k > 0 && keys[k].unique() &&
                           !std::all_of(keys[0].segments.begin(), keys[0].segments.end(), in_key));
  }
  // Fewer segments than key 0 has: a prefix of them all is a line's parent.
  shared_segments = std::any_of(guarded_keys.begin(), guarded_keys.end(), [](bool g) { return g; })
                        ? static_cast<int>(keys[0].segments.size()) - 1
                        : 0;
  for (int k = 1; k < static_cast<int>(keys.size()); ++k) {
    if (!guarded_keys[k]) continue;
    int n = 0;
    while (n < shared_segments &&
           std::find(keys[k].segments.begin(), keys[k].segments.end(), keys[0].segments[n]) !=
               keys[k].segments.end())
      ++n;
    shared_segments = n;
  }
}

Status RecordCache::State::CheckKey(int k, int fixed) {
  if (k >= 0 && k < static_cast<int>(def().keys.size()) && fixed >= 0 && fixed <= Segments(k))
    return status::kOk;
  return db().Refuse(status::kInvalidValue, "table " + def().name + " has no key " +
                                                std::to_string(k) + " with " +
                                                std::to_string(fixed) + " segments");
}

namespace {

// Where `record`'s key 0 values go in `level`: its entry or the next one
// (end() when none follows). Writes mostly come in key 0 order (a run
// numbers its lines upwards), so a record past the last entry is told by
// one compare instead of a search through the level.
template <typename Level>
auto LowerBound(Level& level, const std::uint8_t* record) {
  if (level.empty()) return level.end();
  const auto last = std::prev(level.end());
  const int c = level.key_comp().table->CompareKeys(0, last->first.data(), record);
  if (c < 0) return level.end();
  return c == 0 ? last : level.lower_bound(record);
}

// The entry of `level` with `record`'s key 0 values, or end().
template <typename Level>
auto FindIn(Level& level, const std::uint8_t* record) {
  const auto it = LowerBound(level, record);
  return it != level.end() && !level.key_comp()(record, it->first) ? it : level.end();
}

}  // namespace

const CacheEntry* RecordCache::State::Effective(const std::uint8_t* record) const {
  if (auto it = FindIn(level2, record); it != level2.end()) return &it->second.entry;
  if (auto it = FindIn(level1, record); it != level1.end()) return &it->second;
  return nullptr;
}

CacheEntry* RecordCache::State::Effective(const std::uint8_t* record) {
  return const_cast<CacheEntry*>(std::as_const(*this).Effective(record));
}

CacheEntry* RecordCache::State::Own(const std::uint8_t* record) {
  if (Innermost() == 1) {
    auto it = FindIn(level2, record);
    return it == level2.end() ? nullptr : &it->second.entry;
  }
  auto it = FindIn(level1, record);
  return it == level1.end() ? nullptr : &it->second;
}

void RecordCache::State::Index(CacheEntry* e) {
  if (!e) return;
  if (!e->indexed.empty()) {
    for (const PendingSet::iterator& at : e->indexed) at->hidden = false;
    return;
  }
  if (e->deleted) return;
  // A new pending record most often sorts last in every key (lines numbered
  // upwards, ties by first change): the hint tells that by one compare.
  for (PendingSet& set : pending)
    e->indexed.push_back(set.insert(set.end(), PendingItem{e->image.data(), 1, e->seq}));
}

void RecordCache::State::Unindex(CacheEntry* e) {
  if (!e) return;
  for (std::size_t k = 0; k < e->indexed.size(); ++k) pending[k].erase(e->indexed[k]);
  e->indexed.clear();
}

void RecordCache::State::Hide(CacheEntry* e) {
  for (const PendingSet::iterator& at : e->indexed) at->hidden = true;
}

void RecordCache::State::Reshow(CacheEntry* e, RecordBytes image) {
  std::vector<bool> moved(e->indexed.size());
  for (std::size_t k = 0; k < moved.size(); ++k)
    moved[k] = table->CompareKeys(static_cast<int>(k), e->image.data(), image.data()) != 0;
  e->image.swap(image);
  KeepSpare(std::move(image));
  if (e->indexed.empty()) return Index(e);
  for (std::size_t k = 0; k < moved.size(); ++k) {
    PendingSet::iterator& at = e->indexed[k];
    if (!moved[k]) {
      at->image = e->image.data();
      at->hidden = false;
      continue;
    }
    // Put back next to where it was (its place when only other keys moved).
    const auto next = std::next(at);
    auto node = pending[k].extract(at);
    node.value().image = e->image.data();
    node.value().hidden = false;
    at = pending[k].insert(next, std::move(node));
  }
}

void RecordCache::State::KeepSpare(RecordBytes image) {
  if (spare_images.size() < kSpareImages) spare_images.push_back(std::move(image));
}

void RecordCache::State::Put(int index, const std::uint8_t* record,
                             std::optional<CacheEntry> entry) {
  // Level 2 first touching a key level 1 holds hides level 1's entry.
  CacheEntry* before = Effective(record);
  if (before != nullptr && index > 0 && before != Own(record)) {
    Hide(before);
  } else {
    Unindex(before);
  }
  if (entry) entry->indexed.clear();  // a copy's items are not its own
  if (index == 0) {
    const auto at = LowerBound(level1, record);
    if (at != level1.end() && !level1.key_comp()(record, at->first)) {
      if (entry)
        at->second = std::move(*entry);
      else
        level1.erase(at);
    } else if (entry) {
      level1.emplace_hint(at, RecordBytes(record, record + record_length), std::move(*entry));
    }
  } else if (const auto at = LowerBound(level2, record);
             at != level2.end() && !level2.key_comp()(record, at->first)) {
    if (entry)
      at->second.entry = std::move(*entry);
    else
      level2.erase(at);
  } else if (entry) {
    const auto below = LowerBound(level1, record);
    const bool shadows = below != level1.end() && !level1.key_comp()(record, below->first);
    level2.emplace_hint(at, RecordBytes(record, record + record_length),
                        UpperEntry{std::move(*entry), below, shadows});
  }
  Index(Effective(record));
}

void RecordCache::State::Discard() {
  // Rows a walk skipped as hidden may be visible again; with no level
  // holding an entry it skipped none, and its block stays good (a post of a
  // composed view's parent that changed nothing leaves the parent's walk
  // where it was).
  if (level1.empty() && level2.empty() &&
      std::all_of(pending.begin(), pending.end(), [](const PendingSet& set) { return set.empty(); }))
    return;
  level1.clear();
  level2.clear();
  for (PendingSet& set : pending) set.clear();
  block.valid = false;
}

const TableDef& RecordCache::State::PrefixDef(int k, int segments) {
  if (prefix_defs.empty()) prefix_defs.resize(def().keys.size());
  std::vector<std::unique_ptr<TableDef>>& of_key = prefix_defs[k];
  if (of_key.empty()) of_key.resize(def().keys[k].segments.size() + 1);
  std::unique_ptr<TableDef>& made = of_key[segments];
  if (!made) {
    // Only the segments' fields, at their offsets in the whole record.
    made = std::make_unique<TableDef>();
    KeyDef prefix;
    for (int i = 0; i < segments; ++i) {
      made->fields.push_back(def().fields[def().keys[k].segments[i]]);
      prefix.segments.push_back(i);
    }
    made->keys.push_back(std::move(prefix));
  }
  return *made;
}

Status RecordCache::Open(Table& table, int levels, std::unique_ptr<RecordCache>* out) {
  const TableDef& def = table.def();
  if (levels != 1 && levels != 2)
    return table.database().Refuse(
        status::kInvalidValue,
        "a record cache has one or two levels, not " + std::to_string(levels));
  if (def.keys.empty() || !def.keys[0].unique())
    return table.database().Refuse(status::kInvalidValue,
                                   "the record cache needs a unique key 0 in " + def.name);
  out->reset(new RecordCache(std::make_unique<State>(table, levels)));
  return status::kOk;
}

RecordCache::RecordCache(std::unique_ptr<State> state) : state_(std::move(state)) {}
RecordCache::~RecordCache() = default;

Table& RecordCache::table() const { return *state_->table; }
int RecordCache::levels() const { return state_->levels; }

Status RecordCache::State::CheckWrite(const std::uint8_t* record, bool insert) {
  if (Status s = seek.CheckStorable(record); s != status::kOk) return s;
  bool visible = false;
  if (Status s = Visible(record, &visible, insert); s != status::kOk) return s;
  if (!insert && !visible)
    return db().Refuse(status::kCursorLost, "no record of " + def().name + " to update");
  bool taken = insert && visible;
  for (int k = 1; k < static_cast<int>(def().keys.size()) && !taken; ++k)
    if (guarded_keys[k])
      if (Status s = Taken(k, record, &taken); s != status::kOk) return s;
  if (taken)
    return db().Refuse(kDuplicateKey, "a record with this key is already in " + def().name);
  return status::kOk;
}

Status RecordCache::State::Original(const std::uint8_t* record, RecordBytes* original) {
  original->clear();
  if (Effective(record) != nullptr) return status::kOk;
  if (!as_read.empty() && table->CompareKeys(0, as_read.data(), record) == 0) {
    *original = as_read;
    return status::kOk;
  }
  // Changed without a read of this cache: the row as it is now (as a kept
  // range read still holds it, else as the table gives it).
  bool stored = false;
  std::int64_t rowid = 0;
  if (RecallStored(record, &stored, original, &rowid) && stored) return status::kOk;
  original->assign(record, record + record_length);
  return writer.Read(0, original->data());
}

void RecordCache::State::Write(const std::uint8_t* record, bool stored, RecordBytes original) {
  // An own entry keeps what the level found below when it first touched
  // the key (for an insert it can only be a deletion).
  const CacheEntry* own = Own(record);
  CacheEntry e = own ? *own : CacheEntry{{}, false, stored, next_seq++, std::move(original), {}};
  if (!own && !spare_images.empty()) {
    e.image = std::move(spare_images.back());
    spare_images.pop_back();
  }
  e.image.assign(record, record + record_length);
  e.deleted = false;
  const std::uint64_t seq = e.seq;
  // The record the walk stands on, written where it stood: the rows the
  // block holds after it stay the walk's next ones, so long as the next of
  // them sorts strictly after it (a row of the same key value would not be
  // read again after a pending position, where stored rows win ties).
  const bool in_place =
      block.valid && positioned && block.request.key == key &&
      table->CompareKeys(0, position_image.data(), record) == 0 &&
      table->CompareKeys(key, position_image.data(), record) == 0 && [&] {
        // Nothing after it in the block: only a block that read all there
        // was stays.
        if (block.next >= block.rows.size()) return block.rows.complete;
        const int c = table->CompareKeys(
            key, block.rows.records.data() + block.next * record_length, record);
        return block.request.descending ? c < 0 : c > 0;
      }();
  // A record written outside the range of a walk that ends with its range:
  // the walk runs on from it through the whole key order, as after First.
  if (range_walk && (!positioned || CompareKeyValues(PrefixDef(key, walk_fixed), 0,
                                                     position_image.data(), record) != 0)) {
    range_walk = false;
    walk_fixed = 0;
  }
  Put(Innermost(), record, std::move(e));
  // The walk goes on from the record written, wherever it now sorts.
  SetPosition(key, CacheCandidate{record, true, 0, seq});
  if (!in_place) block.valid = false;
}

void RecordCache::State::Changing() {
  static std::atomic<std::uint64_t> count{0};
  changes = ++count;
}

std::uint64_t RecordCache::changes() const { return state_->changes; }

Status RecordCache::Insert(const std::uint8_t* record) {
  state_->Changing();
  if (Status s = state_->CheckWrite(record, true); s != status::kOk) return s;
  state_->Write(record, false, {});
  return status::kOk;
}

Status RecordCache::Update(const std::uint8_t* record) {
  State& st = *state_;
  st.Changing();
  if (Status s = st.CheckWrite(record, false); s != status::kOk) return s;
  RecordBytes original;
  if (Status s = st.Original(record, &original); s != status::kOk) return s;
  st.Write(record, true, std::move(original));
  return status::kOk;
}

Status RecordCache::Delete(const std::uint8_t* record) {
  State& st = *state_;
  st.Changing();
  bool visible = false;
  if (Status s = st.Visible(record, &visible); s != status::kOk) return s;
  if (!visible)
    return st.db().Refuse(status::kCursorLost, "no record of " + st.def().name + " to delete");
  const CacheEntry* own = st.Own(record);
  if (own && !own->stored) {
    // Inserted in this level: nothing is left to write.
    st.Put(st.Innermost(), record, std::nullopt);
    return status::kOk;
  }
  CacheEntry e;
  if (own) {
    e = *own;
  } else {
    RecordBytes original;
    if (Status s = st.Original(record, &original); s != status::kOk) return s;
    e = CacheEntry{RecordBytes(record, record + st.record_length), false, true, st.next_seq++,
                   std::move(original), {}};
  }
  e.deleted = true;
  st.Put(st.Innermost(), record, e);
  return status::kOk;
}

void RecordCache::Cancel(int level) {
  State& st = *state_;
  st.Changing();
  if (level >= 2 && level > st.levels) return;
  if (level < 2) return st.Discard();
  // Level 2 alone: only its keys change their effective entry, back to
  // level 1's (if any, its hidden items shown again in place), so a cancel
  // costs what level 2 holds.
  for (auto& [k, upper] : st.level2) {
    st.Unindex(&upper.entry);
    if (upper.shadows) st.Index(&upper.below->second);
  }
  st.level2.clear();
  st.block.valid = false;
}

bool RecordCache::Dirty(int level) const {
  const State& st = *state_;
  return std::clamp(level, 1, st.levels) == 1 ? !st.level1.empty() : !st.level2.empty();
}

}  // namespace host::db
