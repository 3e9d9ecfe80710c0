// Ending a level: Post writes level 1 to the table or merges level 2 into
// level 1; RevisionList places pending records under a new parent key.
#include <cstring>

#include "host/db/record_cache.h"
#include "key_compare.h"
#include "record_cache_state.h"

namespace host::db {

namespace {

bool IsError(Status s) { return s > 0 && s != status::kWarning && s != status::kDbOk; }

CacheAction ActionOf(const CacheEntry& e) {
  if (e.deleted) return CacheAction::kDelete;
  return e.stored ? CacheAction::kUpdate : CacheAction::kInsert;
}

// Level 2's entries replace level 1's; what level 1 found in the table
// stays, so a record inserted in level 1 and changed in level 2 is still an
// insert, and one inserted and then deleted leaves nothing.
// Only the keys level 2 touched change their effective entry: level 1's
// entry takes level 2's image, and its items, hidden while level 2 shadowed
// it, show again in their place (which moves only if the key values
// changed); a key new to level 1 moves there whole, items and all, at the
// place level 2 noted for it. A merge costs what level 2 holds, whatever
// level 1 holds; only a record level 2 moved in some key's order, or one
// level 1 had deleted, is placed by a search in that key's set.
void MergeDown(RecordCache::State& st) {
  CacheLevel& lower = st.level1;
  UpperLevel& upper = st.level2;
  if (upper.empty()) return;
  for (auto next = upper.begin(); next != upper.end();) {
    const auto from = next++;
    UpperEntry& u = from->second;
    if (!u.shadows) {
      auto node = upper.extract(from);
      lower.emplace_hint(node.mapped().below, std::move(node.key()),
                         std::move(node.mapped().entry));
      continue;
    }
    CacheEntry& e = u.below->second;
    st.Unindex(&u.entry);
    e.deleted = u.entry.deleted;
    if (e.deleted) {
      e.image.swap(u.entry.image);
      st.KeepSpare(std::move(u.entry.image));
      st.Unindex(&e);
      if (!e.stored) lower.erase(u.below);
      continue;
    }
    st.Reshow(&e, std::move(u.entry.image));
  }
  upper.clear();
  // Rows a walk skipped as hidden may be visible again.
  st.block.valid = false;
}

// Writes one pending record through the cache's own cursor; *written is
// the record as written (for a delete, as the table held it). A stored row
// that is no longer the one the change started from was changed by another
// session: writing over it would lose that change.
Status WriteOne(RecordCache::State& st, const CacheEntry& e, RecordBytes* written) {
  Cursor& c = st.writer;
  written->assign(e.image.begin(), e.image.end());
  if (!e.stored) return c.Insert(e.image.data());
  // The row as a range read kept in this write hold still has it, else as
  // the table gives it.
  bool stored = false;
  std::int64_t rowid = 0;
  Database& db = st.db();
  if (st.RecallStored(e.image.data(), &stored, written, &rowid) && stored) {
    c.Place(written->data(), rowid, db.hold_serial(), db.StampOf(st.table->row_writes()));
  } else if (Status s = c.Read(0, written->data()); s != status::kOk) {
    return s;
  }
  if (!e.original.empty() && *written != e.original)
    return st.db().Refuse(kRecordChanged,
                          RecordChangedText(st.def().name, e.deleted ? "deleted" : "rewritten"));
  if (e.deleted) return c.Delete();
  written->assign(e.image.begin(), e.image.end());
  return c.Rewrite(e.image.data());
}

// Writes level 1 inside the caller's open transaction level. Deletes first,
// then updates, then inserts, so that a key freed by one pending change is
// free before another pending change takes it.
Status WriteLevel(RecordCache::State& st, const RecordCache::Flushed& flushed) {
  Status result = status::kOk;
  RecordBytes written;
  for (CacheAction pass : {CacheAction::kDelete, CacheAction::kUpdate, CacheAction::kInsert}) {
    for (const auto& [k, e] : st.level1) {
      if (ActionOf(e) != pass) continue;
      if (Status s = WriteOne(st, e, &written); s != status::kOk) return s;
      if (!flushed) continue;
      const Status s = flushed(pass, written.data());
      if (IsError(s)) return s;
      result = StatusMerge(result, s);
    }
  }
  return result;
}

}  // namespace

Status RecordCache::Post(int level, const Flushed& flushed) {
  State& st = *state_;
  st.Changing();
  if (level == 2 && st.levels == 2) {
    MergeDown(st);
    return status::kOk;
  }
  if (level != 1) return status::kOk;
  // Level 2 changes that were never merged go with the post.
  if (st.level1.empty()) {
    st.Discard();
    return status::kOk;
  }
  Database& db = st.db();
  // A transaction that cannot begin writes nothing: the changes stay pending.
  if (Status s = db.Begin(); s != status::kOk) return s;
  const int depth = db.transaction_depth();
  Status result = WriteLevel(st, flushed);
  if (IsError(result)) {
    // A failure that made SQLite end the transaction has ended the level.
    if (db.transaction_depth() == depth) db.Rollback();
  } else if (Status s = db.Commit(); s != status::kOk) {
    result = s;
  }
  st.Discard();
  // The table now holds this cache's own writes: a row read before is no
  // longer what a next change starts from.
  st.as_read.clear();
  return result;
}

Status RecordCache::RevisionList(int segments, const std::uint8_t* old_key,
                                 const std::uint8_t* new_key, bool copy, const Listed& listed) {
  State& st = *state_;
  st.Changing();
  if (segments < 1 || segments > st.Segments(0))
    return st.db().Refuse(status::kInvalidValue, "a parent key of " + std::to_string(segments) +
                                                     " segments does not fit key 0 of " +
                                                     st.def().name);
  const TableDef& prefix = st.PrefixDef(0, segments);
  if (!copy && CompareKeyValues(prefix, 0, old_key, new_key) == 0) return status::kOk;
  // Copies first: placing records changes the set being read.
  std::vector<RecordBytes> records;
  const auto [from, to] = st.pending[0].equal_range(KeyPrefix{old_key, &prefix});
  for (auto it = from; it != to; ++it)
    if (!it->hidden) records.emplace_back(it->image, it->image + st.record_length);

  Status result = status::kOk;
  for (const RecordBytes& old_record : records) {
    RecordBytes record = old_record;
    for (const FieldDef& f : prefix.fields)
      std::memcpy(record.data() + f.offset, new_key + f.offset, static_cast<std::size_t>(f.size));
    std::optional<CacheEntry> before;
    if (const CacheEntry* own = st.Own(old_record.data())) before = *own;
    // Moving deletes first, so that the record's own unique keys are free.
    if (!copy)
      if (Status s = Delete(old_record.data()); s != status::kOk) return s;
    if (Status s = Insert(record.data()); s != status::kOk) {
      if (!copy) st.Put(st.Innermost(), old_record.data(), std::move(before));
      return s;
    }
    if (!listed) continue;
    const Status s = listed(record.data());
    if (IsError(s)) return s;
    result = StatusMerge(result, s);
  }
  return result;
}

}  // namespace host::db
