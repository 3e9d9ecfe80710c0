// Reading through the record cache: the pending records of the levels merged
// with the table's rows in key order.
//
// The table side is read in blocks from a position (TableSeek), skipping
// rows that a pending entry replaces or deletes; the pending side is the
// key's ordered set. Each step peeks at the next candidate of both and takes
// the one that comes first; stored records win ties. Taking a pending record
// leaves the table block as it is: its rows all come after that record too.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "host/db/record_cache.h"
#include "key_compare.h"
#include "key_tail.h"
#include "record_cache_state.h"

namespace host::db {

namespace {

// Plain walks read ahead in growing blocks, as cursors do.
constexpr int kFirstWalkBlock = 8;
constexpr int kLargestWalkBlock = 64;

}  // namespace

Status RecordCache::State::Fill(TableBlock* b, int k, bool descending, int fixed,
                                const std::uint8_t* values, const CacheCandidate* after,
                                bool use_where, bool bounded) {
  b->valid = false;
  b->adaptive = !(use_where && filtered && read_ahead > 0);
  b->values.assign(values, values + record_length);
  b->request = SeekRequest{};
  b->request.key = k;
  b->request.descending = descending;
  b->request.fixed = fixed;
  b->request.values = b->values.data();
  b->request.use_where = use_where;
  b->request.bounded = bounded;
  b->request.limit = b->adaptive ? kFirstWalkBlock : read_ahead;
  if (after) {
    b->after.assign(after->image, after->image + record_length);
    b->request.after = b->after.data();
    b->request.after_rowid = after->pending ? kAfterStored : after->rowid;
  }
  const bool recalled = !after && !bounded && RecallRange(b);
  // A search for the last line under a line prefix (a new line's number,
  // an insert's key check) that the table's known end rules out reads
  // nothing: the block is empty and complete.
  bool none = false;
  if (!recalled && k == 0 && descending && !after && !bounded && !use_where && fixed > 0 &&
      fixed == Segments(0) - 1)
    if (Status s = KeyTailLook(*table, fixed, values, [&](int shared, bool* found,
                                                          const std::uint8_t** row) {
          SeekRequest wide;
          wide.descending = true;
          wide.fixed = shared;
          wide.values = values;
          Status read = seek.Read(wide, &b->rows);
          *found = read == status::kOk && b->rows.size() > 0;
          *row = b->rows.records.data();
          return read;
        }, &none); s != status::kOk)
      return s;
  if (none) {
    b->rows.records.clear();
    b->rows.rowids.clear();
    b->rows.complete = true;
  } else if (!recalled) {
    if (Status s = seek.Read(b->request, &b->rows); s != status::kOk) return s;
  }
  b->next = 0;
  b->valid = true;
  b->generation = db().write_generation();
  b->stamp = db().StampOf(table->row_writes());
  if (!after && !recalled && !bounded) KeepRange(*b);
  return status::kOk;
}

KeptRanges& RecordCache::State::Kept() {
  std::shared_ptr<KeptRanges>& kept = table->row_writes().kept_ranges;
  if (!kept) kept = std::make_shared<KeptRanges>();
  return *kept;
}

bool RecordCache::State::RecallRange(TableBlock* b) {
  if (!db().WriteHeld()) return false;
  const SeekRequest& want = b->request;
  const bool where = want.use_where && filtered;
  const std::uint64_t owner = where ? serial : 0;
  const std::uint64_t hold = db().hold_serial();
  KeptRanges& kept = Kept();
  for (KeptRange& m : kept.slots) {
    const SeekRequest& had = m.request;
    if (m.hold != hold || m.owner != owner || m.record_length != record_length ||
        had.key != want.key || had.fixed > want.fixed)
      continue;
    if (had.descending != want.descending && !def().keys[want.key].unique()) continue;
    if (CompareKeyValues(PrefixDef(want.key, had.fixed), 0, m.values.data(), b->values.data()) !=
        0)
      continue;
    // The kept rows inside the narrower range: a run of them in key order.
    std::size_t from = 0, to = m.rows.size();
    if (had.fixed < want.fixed) {
      const TableDef& range = PrefixDef(want.key, want.fixed);
      const auto inside = [&](std::size_t i) {
        return CompareKeyValues(range, 0, m.rows.records.data() + i * record_length,
                                b->values.data()) == 0;
      };
      while (from < to && !inside(from)) ++from;
      std::size_t end = from;
      while (end < to && inside(end)) ++end;
      to = end;
    }
    const std::size_t n = to - from;
    if (static_cast<int>(n) >= want.limit) continue;
    const bool good = db().StillGoodFor(table->row_writes(), &m.stamp, want.key,
                                        [&](std::int64_t rowid) {
      return where || std::find(m.rows.rowids.begin(), m.rows.rowids.end(), rowid) !=
                          m.rows.rowids.end();
    });
    if (!good) {
      m.hold = 0;
      continue;
    }
    b->rows.records.resize(n * record_length);
    b->rows.rowids.resize(n);
    const bool reversed = had.descending != want.descending;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = reversed ? to - 1 - j : from + j;
      std::memcpy(b->rows.records.data() + j * record_length,
                  m.rows.records.data() + i * record_length, record_length);
      b->rows.rowids[j] = m.rows.rowids[i];
    }
    b->rows.complete = true;
    m.used = ++kept.clock;
    return true;
  }
  return false;
}

void RecordCache::State::KeepRange(const TableBlock& b) {
  if (!b.rows.complete || !db().WriteHeld()) return;
  const std::uint64_t owner = b.request.use_where && filtered ? serial : 0;
  KeptRanges& kept = Kept();
  const TableDef& range = PrefixDef(b.request.key, b.request.fixed);
  // The slot of the same read, else an empty one, else the least recently
  // used.
  KeptRange* slot = &kept.slots[0];
  for (KeptRange& m : kept.slots) {
    const bool same = m.hold != 0 && m.owner == owner && m.record_length == record_length &&
                      m.request.key == b.request.key &&
                      m.request.descending == b.request.descending &&
                      m.request.fixed == b.request.fixed &&
                      CompareKeyValues(range, 0, m.values.data(), b.values.data()) == 0;
    if (same) {
      slot = &m;
      break;
    }
    if (slot->hold != 0 && (m.hold == 0 || m.used < slot->used)) slot = &m;
  }
  slot->hold = db().hold_serial();
  slot->stamp = b.stamp;
  slot->request = b.request;
  slot->request.values = nullptr;
  slot->request.after = nullptr;
  slot->values = b.values;
  slot->rows = b.rows;
  slot->owner = owner;
  slot->record_length = record_length;
  slot->used = ++kept.clock;
}

void RecordCache::State::ForgetRanges() {
  std::shared_ptr<KeptRanges>& kept = table->row_writes().kept_ranges;
  if (!kept) return;
  for (KeptRange& m : kept->slots)
    if (m.owner == serial) m.hold = 0;
}

// As Cursor::BlockGood: the block is as the table now stands, across row
// writes of other tables and rewrites in place of rows it does not hold
// (a filtered block: only of the row the walk stands on).
bool RecordCache::State::BlockGood(TableBlock* b) {
  if (b->generation == db().write_generation()) return true;
  const bool where = b->request.use_where;
  const bool good = db().StillGoodFor(table->row_writes(), &b->stamp, b->request.key,
                                      [&](std::int64_t rowid) {
    if (where && !(positioned && !position.pending && rowid == position.rowid)) return true;
    for (std::size_t i = b->next; i < b->rows.size(); ++i)
      if (b->rows.rowids[i] == rowid) return true;
    return false;
  });
  if (good) b->generation = db().write_generation();
  return good;
}

Status RecordCache::State::PeekTable(TableBlock* b, const std::uint8_t** row, std::int64_t* rowid) {
  for (;;) {
    for (; b->next < b->rows.size(); ++b->next) {
      const std::uint8_t* r = b->rows.records.data() + b->next * record_length;
      if (!Effective(r)) {
        *row = r;
        *rowid = b->rows.rowids[b->next];
        return status::kOk;
      }
    }
    if (b->rows.complete) {
      *row = nullptr;
      return status::kOk;
    }
    // Read on after the block's last row.
    const std::uint8_t* last = b->rows.records.data() + (b->rows.size() - 1) * record_length;
    b->after.assign(last, last + record_length);
    b->request.after = b->after.data();
    b->request.after_rowid = b->rows.rowids.back();
    // Past the last row the bound holds already (and the walk may have left
    // the fixed segments it was on).
    b->request.bounded = false;
    if (b->adaptive) b->request.limit = std::min(2 * b->request.limit, kLargestWalkBlock);
    b->valid = false;
    if (Status s = seek.Read(b->request, &b->rows); s != status::kOk) return s;
    b->next = 0;
    b->valid = true;
    b->generation = db().write_generation();
    b->stamp = db().StampOf(table->row_writes());
  }
}

std::optional<CacheCandidate> RecordCache::State::PeekPending(int k, bool descending,
                                                              PendingSet::iterator bound, int fixed,
                                                              const std::uint8_t* prefix,
                                                              bool use_filter) {
  const PendingSet& set = pending[k];
  const TableDef& range = PrefixDef(k, fixed);
  for (auto it = bound; descending ? it != set.begin() : it != set.end();) {
    const PendingItem& item = descending ? *--it : *it++;
    // The set is in key order: once past the range, nothing further is in it.
    if (CompareKeyValues(range, 0, item.image, prefix) != 0) break;
    if (item.hidden) continue;
    if (use_filter && filtered && filter.Match(item.image, record_length) != kFilterMatch) continue;
    return CacheCandidate{item.image, true, 0, item.seq};
  }
  return std::nullopt;
}

Status RecordCache::State::Choose(TableBlock* b, int k, bool descending,
                                  const std::optional<CacheCandidate>& pending_one,
                                  std::optional<CacheCandidate>* out) {
  const std::uint8_t* row = nullptr;
  std::int64_t rowid = 0;
  if (Status s = PeekTable(b, &row, &rowid); s != status::kOk) return s;
  bool take_row = row != nullptr;
  if (row && pending_one) {
    const int c = table->CompareKeys(k, row, pending_one->image);
    take_row = descending ? c > 0 : c <= 0;
  }
  if (take_row) {
    ++b->next;
    *out = CacheCandidate{row, false, rowid, 0};
  } else {
    *out = pending_one;
  }
  return status::kOk;
}

Status RecordCache::State::Find(TableBlock* b, int k, int fixed, bool descending,
                                const std::uint8_t* values, bool use_where,
                                std::optional<CacheCandidate>* out, bool bounded) {
  if (Status s = Fill(b, k, descending, fixed, values, nullptr, use_where, bounded);
      s != status::kOk)
    return s;
  // Bounded, the pending side starts at the bound too: its records sort by
  // the fixed segments and the bounded one first.
  const KeyPrefix range{values, &PrefixDef(k, bounded ? fixed + 1 : fixed)};
  auto bound = descending ? pending[k].upper_bound(range) : pending[k].lower_bound(range);
  return Choose(b, k, descending, PeekPending(k, descending, bound, fixed, values, use_where), out);
}

void RecordCache::State::SetPosition(int k, const CacheCandidate& c) {
  position_image.assign(c.image, c.image + record_length);
  position = c;
  position.image = position_image.data();
  positioned = true;
  key = k;
  if (!c.pending) as_read = position_image;
}

Status RecordCache::State::Step(bool descending, std::uint8_t* record) {
  if (!positioned)
    return db().Refuse(status::kCursorLost, "no current record of " + def().name + " to move from");
  const bool valid = block.valid && block.request.key == key &&
                     block.request.descending == descending && BlockGood(&block);
  if (!valid)
    if (Status s =
            Fill(&block, key, descending, walk_fixed, position_image.data(), &position, true);
        s != status::kOk)
      return s;
  const PendingItem probe{position_image.data(), position.pending ? 1 : 0, position.seq};
  auto bound = descending ? pending[key].lower_bound(probe) : pending[key].upper_bound(probe);
  std::optional<CacheCandidate> c;
  if (Status s =
          Choose(&block, key, descending,
                 PeekPending(key, descending, bound, walk_fixed, position_image.data(), true), &c);
      s != status::kOk)
    return s;
  if (!c) {
    block.valid = false;  // answered once; the next step asks the table again
    return db().Refuse(status::kEndOfFetch, "no more records of " + def().name);
  }
  std::memcpy(record, c->image, record_length);
  SetPosition(key, *c);
  return status::kOk;
}

Status RecordCache::State::Taken(int k, const std::uint8_t* record, bool* taken) {
  const int all = Segments(k);
  *taken = false;
  // Values of a unique key that the record's own stored row holds, as a
  // kept read shows the table now, are no other stored row's: the table
  // keeps the key unique.
  bool stored = false;
  RecordBytes own;
  std::int64_t own_rowid = 0;
  const bool own_values = def().keys[k].unique() &&
                          RecallStored(record, &stored, &own, &own_rowid) && stored &&
                          table->CompareKeys(k, own.data(), record) == 0;
  // No stored row under the record's entry: none holds its key k values.
  bool none_stored = false;
  if (!own_values)
    if (Status s = KnownEmptyEntry(record, &none_stored); s != status::kOk) return s;
  TableBlock b;
  if (!own_values && !none_stored)
    if (Status s = Fill(&b, k, false, all, record, nullptr, false); s != status::kOk) return s;
  for (; !own_values && !none_stored; ++b.next) {
    const std::uint8_t* row = nullptr;
    std::int64_t rowid = 0;
    if (Status s = PeekTable(&b, &row, &rowid); s != status::kOk) return s;
    if (!row) break;
    if (table->CompareKeys(0, row, record) != 0) {
      *taken = true;
      return status::kOk;
    }
  }
  const KeyPrefix values{record, &PrefixDef(k, all)};
  const auto [from, to] = pending[k].equal_range(values);
  *taken = std::any_of(from, to, [&](const PendingItem& item) {
    return !item.hidden && table->CompareKeys(0, item.image, record) != 0;
  });
  return status::kOk;
}

Status RecordCache::State::Visible(const std::uint8_t* record, bool* visible, bool inserting) {
  if (const CacheEntry* e = Effective(record)) {
    *visible = !e->deleted;
    return status::kOk;
  }
  if (KnownUnstored(record)) {
    *visible = false;
    return status::kOk;
  }
  if (inserting && Segments(0) > 1 && db().WriteHeld()) return StoredBeforeInsert(record, visible);
  if (RecallStored(record, visible)) return status::kOk;
  return writer.Exists(0, record, visible);
}

bool RecordCache::State::RecallStored(const std::uint8_t* record, bool* stored,
                                      RecordBytes* row, std::int64_t* rowid) {
  if (!db().WriteHeld()) return false;
  TableBlock b;
  b.values.assign(record, record + record_length);
  b.request.key = 0;
  b.request.fixed = Segments(0);
  b.request.values = b.values.data();
  b.request.limit = kFirstWalkBlock;
  if (!RecallRange(&b)) return false;
  *stored = b.rows.size() > 0;
  if (*stored && row != nullptr) {
    row->assign(b.rows.records.data(), b.rows.records.data() + record_length);
    *rowid = b.rows.rowids[0];
  }
  return true;
}

Status RecordCache::State::StoredBeforeInsert(const std::uint8_t* record, bool* stored) {
  if (Status s = KnownEmptyEntry(record, stored); s != status::kOk) return s;
  if (*stored) {  // the entry holds no row, this one's least of all
    *stored = false;
    return status::kOk;
  }
  const int prefix = Segments(0) - 1;
  TableBlock b;
  if (Status s = Fill(&b, 0, true, prefix, record, nullptr, false); s != status::kOk) return s;
  NoteLineFact(b, record);
  // The block holds the prefix's last stored records, from the last down.
  const std::uint8_t* lowest = nullptr;
  for (std::size_t i = 0; i < b.rows.size(); ++i) {
    const std::uint8_t* row = b.rows.records.data() + i * record_length;
    const int c = table->CompareKeys(0, row, record);
    if (c == 0) {
      *stored = true;
      return status::kOk;
    }
    lowest = row;
  }
  if (b.rows.complete || (lowest && table->CompareKeys(0, record, lowest) > 0)) {
    *stored = false;
    return status::kOk;
  }
  return writer.Exists(0, record, stored);
}

// ---- The public reads. ----

Status RecordCache::State::Lookup(TableBlock* b, int k, const std::uint8_t* record,
                                  std::optional<CacheCandidate>* out) {
  const int all = k >= 0 && k < static_cast<int>(def().keys.size()) ? Segments(k) : 0;
  if (Status s = CheckKey(k, all); s != status::kOk) return s;
  return Find(b, k, all, false, record, false, out);
}

Status RecordCache::Read(int key, std::uint8_t* record) {
  State& st = *state_;
  TableBlock b;
  std::optional<CacheCandidate> c;
  if (Status s = st.Lookup(&b, key, record, &c); s != status::kOk) return s;
  if (!c) return st.db().Refuse(status::kNotFound, "no such record in " + st.def().name);
  std::memcpy(record, c->image, st.record_length);
  st.SetPosition(key, *c);
  st.walk_fixed = 0;
  st.range_walk = false;
  st.block.valid = false;
  return status::kOk;
}

Status RecordCache::Peek(std::uint8_t* record) {
  State& st = *state_;
  TableBlock b;
  std::optional<CacheCandidate> c;
  if (Status s = st.Lookup(&b, 0, record, &c); s != status::kOk) return s;
  if (!c) return st.db().Refuse(status::kNotFound, "no such record in " + st.def().name);
  std::memcpy(record, c->image, st.record_length);
  return status::kOk;
}

Status RecordCache::Exists(int key, const std::uint8_t* record, bool* found) {
  TableBlock b;
  std::optional<CacheCandidate> c;
  if (Status s = state_->Lookup(&b, key, record, &c); s != status::kOk) return s;
  *found = c.has_value();
  return status::kOk;
}

namespace {

Status Edge(RecordCache::State& st, int key, int fixed, bool descending, std::uint8_t* record,
            bool in_range, bool bounded = false) {
  if (Status s = st.CheckKey(key, bounded ? fixed + 1 : fixed); s != status::kOk) return s;
  std::optional<CacheCandidate> c;
  if (Status s = st.Find(&st.block, key, fixed, descending, record, true, &c, bounded);
      s != status::kOk)
    return s;
  if (!c) {
    st.block.valid = false;
    return st.db().Refuse(status::kEndOfFetch, "no records in this range of " + st.def().name);
  }
  std::memcpy(record, c->image, st.record_length);
  st.SetPosition(key, *c);
  // Without a filter the walk runs on past the range that chose its start,
  // unless its caller ends it with the range. The rows the block holds are
  // the walk's first ones still: it reads on after its last row without the
  // range, starting small, since the walk's caller most often stops at the
  // first row past the range.
  st.range_walk = in_range && !st.filtered;
  st.walk_fixed = st.filtered || in_range ? fixed : 0;
  if (st.walk_fixed != fixed && st.block.rows.size() == 0) {
    st.block.valid = false;  // nothing to read on from
  } else if (st.walk_fixed != fixed) {
    st.block.request.fixed = st.walk_fixed;
    if (st.block.rows.complete && st.block.adaptive) st.block.request.limit = 1;
    st.block.rows.complete = false;
  }
  return status::kOk;
}

}  // namespace

Status RecordCache::First(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, false, record, false);
}

Status RecordCache::Last(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, true, record, false);
}

Status RecordCache::FirstInRange(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, false, record, true);
}

Status RecordCache::LastInRange(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, true, record, true);
}

Status RecordCache::FirstFromBound(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, false, record, false, true);
}

Status RecordCache::LastFromBound(int key, int fixed, std::uint8_t* record) {
  return Edge(*state_, key, fixed, true, record, false, true);
}

Status RecordCache::Next(std::uint8_t* record) { return state_->Step(false, record); }

Status RecordCache::Previous(std::uint8_t* record) { return state_->Step(true, record); }

Status RecordCache::SetFilter(const Filter& filter) {
  State& st = *state_;
  SqlClause where;
  if (!filter.empty()) {
    if (Status s = filter.ToSql(&where); s != status::kOk)
      return st.db().Refuse(s,
                            "the filter names a field that " + st.def().name + " does not store");
  }
  st.filtered = !filter.empty();
  st.filter = filter;
  st.seek.SetWhere(std::move(where));
  st.ForgetRanges();
  st.walk_fixed = 0;
  st.range_walk = false;
  st.block.valid = false;
  return status::kOk;
}

void RecordCache::SetReadAhead(int records) {
  state_->read_ahead = std::max(0, records);
  state_->block.valid = false;
}

}  // namespace host::db
