#include "host/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "bind_values.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/services/lock_table.h"
#include "key_compare.h"
#include "key_tail.h"
#include "record_codec.h"
#include "sql_names.h"
#include "table_statements.h"

namespace host::db {

namespace {

// Plain walks read ahead in growing blocks: a short walk reads little, a
// long one needs few queries.
constexpr int kFirstBlock = 8;
constexpr int kLargestBlock = 64;

}  // namespace

// Walk statements that carry this cursor's where clause.
struct Cursor::WhereStatements {
  std::unordered_map<std::uint32_t, Statement> seeks;
};

Cursor::Cursor(Table& table)
    : table_(&table),
      db_(table.db_),
      record_length_(table.def_.record_length),
      current_(static_cast<std::size_t>(record_length_)),
      where_statements_(std::make_unique<WhereStatements>()) {}

Cursor::~Cursor() { Unlock(); }

engine::Statement* Cursor::SeekStatement(const SeekShape& shape, bool use_where, Status* s) {
  const bool filtered = use_where && !where_.text.empty();
  auto& seeks = filtered ? where_statements_->seeks : table_->statements_->seeks;
  auto it = seeks.find(shape.code());
  if (it == seeks.end()) {
    Statement stmt;
    const std::string sql = SeekSql(table_->def_, shape, filtered ? where_.text : "");
    if (engine::Result r = stmt.Prepare(db_->connection(), sql); r != engine::kOk) {
      *s = db_->Fail(r, "prepare a walk of " + table_->def_.name);
      return nullptr;
    }
    it = seeks.emplace(shape.code(), std::move(stmt)).first;
  }
  return it->second.get();
}

// Appends to the block the rows of one query of `shape`, until the block
// holds `limit` rows.
Status Cursor::FillPart(const SeekShape& shape, const std::uint8_t* values, bool use_where,
                        int limit) {
  const TableDef& def = table_->def_;
  Status s = status::kOk;
  engine::Statement* stmt = SeekStatement(shape, use_where, &s);
  if (!stmt) return s;
  StatementUse use(stmt);
  const RecordCodec codec(def);
  const int key = shape.key, fixed = shape.fixed;
  int index = 1;
  if (fixed > 0) {
    if ((s = codec.BindKey(stmt, index, key, fixed, values)) != status::kOk)
      return db_->Refuse(s, "a key value of " + def.name + " cannot be looked up");
    index += fixed;
  }
  if (shape.after) {
    const KeyDef& k = def.keys[key];
    for (int i = fixed; i < static_cast<int>(k.segments.size()); ++i)
      if ((s = codec.Bind(stmt, index++, k.segments[i], current_.data())) != status::kOk)
        return db_->Refuse(s, "the current key of " + def.name + " cannot be looked up");
    if (shape.part == SeekShape::kInRun) stmt->BindInt64(index++, rowid_);
  }
  if (shape.bounded) {
    if ((s = codec.Bind(stmt, index++, def.keys[key].segments[fixed], values)) != status::kOk)
      return db_->Refuse(s, "a key bound of " + def.name + " cannot be looked up");
  }
  if (use_where && !where_.text.empty()) {
    BindValues(stmt, index, where_.params);
    index += static_cast<int>(where_.params.size());
  }
  stmt->BindInt64(index, limit - static_cast<int>(rowids_.size()));
  for (;;) {
    const engine::Result r = stmt->Step();
    if (r == engine::kDone) break;
    if (r != engine::kRow) return db_->Fail(r, "read " + def.name);
    std::uint8_t* row = rows_.data() + rowids_.size() * record_length_;
    if ((s = codec.Read(stmt, 1, row)) != status::kOk)
      return db_->Refuse(s, "a record of " + def.name + " cannot be read (damaged table)");
    rowids_.push_back(stmt->Int64(0));
  }
  return status::kOk;
}

// Reads up to `limit` rows into the block: those whose first `fixed`
// segments of `key` equal those of `values`, after the current position
// (by the other segments) when `after`, from the bound `values` holds in
// segment `fixed` when `bounded`, in the given direction.
Status Cursor::Fill(int key, bool descending, int fixed, const std::uint8_t* values, bool after,
                    bool bounded, bool use_where, int limit) {
  block_key_ = -1;
  rows_.resize(static_cast<std::size_t>(limit) * record_length_);
  rowids_.clear();
  SeekShape shape{key, descending, fixed, after, bounded};
  // Past the position in a key with duplicates: the rest of its run of
  // equal values first, then (when the block has room) the runs after it.
  const KeyDef& k = table_->def_.keys[key];
  const bool runs = after && !k.unique();
  if (runs) shape.part = SeekShape::kInRun;
  Status s = FillPart(shape, values, use_where, limit);
  // With every segment fixed there are no runs after the position's.
  if (s == status::kOk && runs && fixed < static_cast<int>(k.segments.size()) &&
      static_cast<int>(rowids_.size()) < limit) {
    shape.part = SeekShape::kPastRun;
    s = FillPart(shape, values, use_where, limit);
  }
  if (s != status::kOk) return s;
  ++fills_;
  rows_read_ += static_cast<std::int64_t>(rowids_.size());
  db_->NoteRowsRead(static_cast<std::int64_t>(rowids_.size()));
  next_ = 0;
  block_key_ = key;
  block_descending_ = descending;
  block_short_ = static_cast<int>(rowids_.size()) < limit;
  block_generation_ = db_->write_generation();
  block_stamp_ = db_->StampOf(table_->row_writes());
  block_hold_ = db_->WriteHeld() ? db_->hold_serial() : 0;
  return status::kOk;
}

bool Cursor::BlockGood() {
  if (block_generation_ == db_->write_generation()) return true;
  const bool filtered = !where_.text.empty();
  const bool good = db_->StillGoodFor(table_->row_writes(), &block_stamp_, block_key_,
                                     [&](std::int64_t rowid) {
    if (filtered && !(on_record_ && rowid == rowid_)) return true;
    for (std::size_t i = next_; i < rowids_.size(); ++i)
      if (rowids_[i] == rowid) return true;
    return false;
  });
  if (good) block_generation_ = db_->write_generation();
  return good;
}

// Makes the block's next row current. *took is false when a row to be
// locked turned out to be deleted meanwhile (the caller goes on).
Status Cursor::Take(std::uint8_t* record, bool lock, bool* took) {
  const std::int64_t rowid = rowids_[next_];
  const std::uint8_t* row = rows_.data() + next_ * record_length_;
  *took = false;
  if (lock) {
    if (Status s = AcquireLock(rowid); s != status::kOk) return s;
    // Locked now: read it again, so nobody's earlier change is overwritten.
    bool found = false;
    std::vector<std::uint8_t> fresh(static_cast<std::size_t>(record_length_));
    if (Status s = Refetch(rowid, fresh.data(), &found); s != status::kOk) return s;
    ++next_;
    if (!found) return status::kOk;
    std::memcpy(current_.data(), fresh.data(), current_.size());
    read_hold_ = db_->WriteHeld() ? db_->hold_serial() : 0;
    read_stamp_ = db_->StampOf(table_->row_writes());
  } else {
    ++next_;
    std::memcpy(current_.data(), row, current_.size());
    read_hold_ = block_hold_;
    read_stamp_ = block_stamp_;
  }
  *took = true;
  rowid_ = rowid;
  key_ = block_key_;
  has_position_ = on_record_ = true;
  std::memcpy(record, current_.data(), current_.size());
  return status::kOk;
}

Status Cursor::Position(int key, bool descending, int fixed, std::uint8_t* record, bool lock,
                        bool use_where, Status none, bool bounded, bool in_range) {
  const TableDef& def = table_->def_;
  if (key < 0 || key >= static_cast<int>(def.keys.size()) || fixed < 0 ||
      fixed > static_cast<int>(def.keys[key].segments.size()) ||
      (bounded && fixed == static_cast<int>(def.keys[key].segments.size())))
    return db_->Refuse(status::kInvalidValue, "table " + def.name + " has no key " +
                                                  std::to_string(key) + " with " +
                                                  std::to_string(fixed) + " segments");
  // A read by a unique key (no lock) inside a write transaction: the
  // record the cursor stands on, read in the same transaction, or a read
  // kept from it (found or not), answers while no write since could have
  // changed that row or given its key to another.
  const KeyDef& k = def.keys[key];
  const bool keepable = !lock && !use_where && !descending && !bounded && k.unique() &&
                        fixed == static_cast<int>(k.segments.size()) && db_->WriteHeld();
  if (keepable && on_record_ && read_hold_ != 0 && read_hold_ == db_->hold_serial() &&
      CompareKeyValues(def, key, current_.data(), record) == 0) {
    Database::WriteStamp since = read_stamp_;
    if (db_->StillGood(table_->row_writes(), &since,
                       [&](std::int64_t rowid) { return rowid == rowid_; })) {
      std::memcpy(record, current_.data(), current_.size());
      key_ = key;
      block_key_ = -1;  // a next step reads on from the record, as after a read
      adaptive_size_ = 0;
      walk_fixed_ = 0;
      range_walk_ = false;
      return status::kOk;
    }
  }
  if (KeptRead* m = keepable ? FindKept(key, record) : nullptr) {
    block_key_ = -1;
    if (!m->found) return db_->Refuse(none, "no such record in " + def.name);
    std::memcpy(current_.data(), m->record.data(), current_.size());
    std::memcpy(record, current_.data(), current_.size());
    rowid_ = m->rowid;
    key_ = key;
    has_position_ = on_record_ = true;
    read_hold_ = m->hold;
    read_stamp_ = m->stamp;
    adaptive_size_ = 0;
    walk_fixed_ = 0;
    range_walk_ = false;
    return status::kOk;
  }
  // The last record under a prefix of a unique key, searched for again.
  const bool last_under = !lock && (!use_where || where_.text.empty()) && descending &&
                          !bounded && k.unique() &&
                          fixed < static_cast<int>(k.segments.size()) && db_->WriteHeld();
  if (last_under && LastUnderHolds(key, fixed, record)) {
    block_key_ = -1;
    adaptive_size_ = 0;
    walk_fixed_ = 0;
    range_walk_ = false;
    if (!last_under_.found) return db_->Refuse(none, "no records in this range of " + def.name);
    std::memcpy(current_.data(), last_under_.last.data(), current_.size());
    std::memcpy(record, current_.data(), current_.size());
    rowid_ = last_under_.rowid;
    key_ = key;
    has_position_ = on_record_ = true;
    read_hold_ = last_under_.hold;
    read_stamp_ = last_under_.stamp;
    return status::kOk;
  }
  // Or one the table's known end of key 0 rules out (KeyTail).
  if (last_under && key == 0) {
    bool ruled_out = false;
    const auto last_of = [&](int shared, bool* found, const std::uint8_t** row) {
      const Status read = Fill(key, true, shared, record, false, false, false, 1);
      *found = read == status::kOk && !rowids_.empty();
      *row = rows_.data();
      return read;
    };
    if (Status s = KeyTailLook(*table_, fixed, record, last_of, &ruled_out); s != status::kOk)
      return s;
    if (ruled_out) {
      block_key_ = -1;
      block_hold_ = db_->hold_serial();
      block_stamp_ = db_->StampOf(table_->row_writes());
      NoteLastUnder(key, fixed, record, false);
      return db_->Refuse(none, "no records in this range of " + def.name);
    }
  }
  const std::vector<std::uint8_t> prefix =
      last_under ? std::vector<std::uint8_t>(record, record + record_length_)
                 : std::vector<std::uint8_t>();
  const int limit = use_where && read_ahead_ > 0 ? read_ahead_ : 1;
  if (Status s = Fill(key, descending, fixed, record, false, bounded, use_where, limit);
      s != status::kOk)
    return s;
  while (next_ < rowids_.size()) {
    bool took = false;
    if (Status s = Take(record, lock, &took); s != status::kOk) return s;
    if (took) {
      adaptive_size_ = 0;
      walk_fixed_ = use_where || in_range ? fixed : 0;
      range_walk_ = in_range;
      if (keepable) Keep(key, current_.data(), true);
      if (last_under) NoteLastUnder(key, fixed, prefix.data(), true);
      return status::kOk;
    }
  }
  block_key_ = -1;
  if (keepable) Keep(key, record, false);
  if (last_under && rowids_.empty()) NoteLastUnder(key, fixed, prefix.data(), false);
  return db_->Refuse(none, none == status::kNotFound ? "no such record in " + def.name
                                                     : "no records in this range of " + def.name);
}

bool Cursor::LastUnderHolds(int key, int fixed, const std::uint8_t* record) {
  LastUnder& f = last_under_;
  if (f.hold == 0 || f.hold != db_->hold_serial() || f.key != key || f.fixed != fixed ||
      CompareKeyPrefix(table_->def_, key, fixed, f.prefix.data(), record) != 0)
    return false;
  // Any insert or delete, or a key-moving rewrite, may have changed which
  // record is last; so may a rewrite of the last record itself.
  if (db_->StillGoodFor(table_->row_writes(), &f.stamp, key,
                        [&](std::int64_t rowid) { return f.found && rowid == f.rowid; }))
    return true;
  f.hold = 0;
  return false;
}

void Cursor::NoteLastUnder(int key, int fixed, const std::uint8_t* prefix, bool found) {
  LastUnder& f = last_under_;
  f.hold = block_hold_;
  f.stamp = block_stamp_;
  f.key = key;
  f.fixed = fixed;
  f.found = found;
  f.rowid = found ? rowid_ : 0;
  f.prefix.assign(prefix, prefix + record_length_);
  if (found) f.last = current_;
}

// After this cursor's insert of `inserted` (already noted as a row write):
// the fact goes on when it held just before, the inserted record becoming
// the last when it sorts after it under the same prefix.
void Cursor::MoveLastUnder(const std::uint8_t* inserted) {
  LastUnder& f = last_under_;
  if (f.hold == 0) return;
  const Database::WriteStamp now = db_->StampOf(table_->row_writes());
  // Held just before the insert: taken in this hold, and no row write of
  // the table between it and the insert (its stamp one write behind).
  if (f.hold != db_->hold_serial() || !db_->WriteHeld() || f.stamp.reset != now.reset ||
      f.stamp.table + 1 != now.table) {
    f.hold = 0;
    return;
  }
  const TableDef& def = table_->def_;
  if (CompareKeyPrefix(def, f.key, f.fixed, f.prefix.data(), inserted) == 0 &&
      (!f.found || CompareKeyValues(def, f.key, inserted, f.last.data()) > 0)) {
    f.found = true;
    f.rowid = rowid_;
    f.last.assign(inserted, inserted + record_length_);
  }
  f.stamp = now;
}

Cursor::KeptRead* Cursor::FindKept(int key, const std::uint8_t* record) {
  for (KeptRead& m : kept_) {
    if (m.hold == 0 || m.hold != db_->hold_serial() || m.key != key ||
        CompareKeyValues(table_->def_, key, m.record.data(), record) != 0)
      continue;
    // A record found stays while no write touched its row or moved a row
    // in a key; a key not found, while no row came or moved.
    Database::WriteStamp since = m.stamp;
    if (db_->StillGood(table_->row_writes(), &since,
                       [&](std::int64_t rowid) { return m.found && rowid == m.rowid; })) {
      m.used = ++kept_clock_;
      return &m;
    }
    m.hold = 0;
  }
  return nullptr;
}

void Cursor::Keep(int key, const std::uint8_t* record, bool found) {
  KeptRead* slot = &kept_[0];
  for (KeptRead& m : kept_) {
    if (m.hold == 0) {
      slot = &m;
      break;
    }
    if (m.used < slot->used) slot = &m;
  }
  slot->record.assign(record, record + record_length_);
  slot->found = found;
  slot->rowid = found ? rowid_ : 0;
  slot->key = key;
  slot->hold = block_hold_;
  slot->stamp = block_stamp_;
  slot->used = ++kept_clock_;
}

Status Cursor::Step(bool descending, std::uint8_t* record, bool lock) {
  const TableDef& def = table_->def_;
  if (!has_position_)
    return db_->Refuse(status::kCursorLost, "no current record of " + def.name + " to move from");
  for (;;) {
    const bool valid = block_key_ == key_ && block_descending_ == descending && BlockGood();
    if (valid && next_ < rowids_.size()) {
      bool took = false;
      if (Status s = Take(record, lock, &took); s != status::kOk || took) return s;
      continue;
    }
    if (valid && block_short_) {
      block_key_ = -1;  // answered once; the next call asks the table again
      return db_->Refuse(status::kEndOfFetch, "no more records of " + def.name);
    }
    int limit = read_ahead_;
    if (limit <= 0) {
      // A block that a write made stale before it was used up: the next
      // one reads only as many rows as this one gave, so that a walk whose
      // every step follows a write (a posting run's entries) reads one row
      // per step instead of a growing block it drops again.
      const bool dropped = block_key_ == key_ && block_descending_ == descending &&
                           block_generation_ != db_->write_generation() &&
                           next_ < rowids_.size();
      if (dropped)
        adaptive_size_ = std::max(1, static_cast<int>(next_));
      else
        adaptive_size_ =
            adaptive_size_ ? std::min(2 * adaptive_size_, kLargestBlock) : kFirstBlock;
      limit = adaptive_size_;
    }
    // In server-filter mode the segments that First or Last fixed hold for
    // the whole walk, as they do in the query the walk stands for.
    const int fixed = where_.text.empty() && !range_walk_ ? 0 : walk_fixed_;
    if (Status s = Fill(key_, descending, fixed, current_.data(), true, false, true, limit);
        s != status::kOk)
      return s;
  }
}

Status Cursor::Read(int key, std::uint8_t* record, bool lock) {
  const int all = key >= 0 && key < static_cast<int>(table_->def_.keys.size())
                      ? static_cast<int>(table_->def_.keys[key].segments.size())
                      : 0;
  return Position(key, false, all, record, lock, false, status::kNotFound);
}

Status Cursor::First(int key, int fixed, std::uint8_t* record, bool lock, bool bounded) {
  return Position(key, false, fixed, record, lock, true, status::kEndOfFetch, bounded);
}

Status Cursor::Last(int key, int fixed, std::uint8_t* record, bool lock, bool bounded) {
  return Position(key, true, fixed, record, lock, true, status::kEndOfFetch, bounded);
}

Status Cursor::FirstInRange(int key, int fixed, std::uint8_t* record, bool lock) {
  return Position(key, false, fixed, record, lock, true, status::kEndOfFetch, false, true);
}

Status Cursor::LastInRange(int key, int fixed, std::uint8_t* record, bool lock) {
  return Position(key, true, fixed, record, lock, true, status::kEndOfFetch, false, true);
}

// After a write that makes `record` current: a range walk whose record now
// lies outside its range runs on through the whole key order.
void Cursor::LeaveRangeFor(const std::uint8_t* record) {
  if (range_walk_ &&
      CompareKeyPrefix(table_->def_, key_, walk_fixed_, current_.data(), record) != 0) {
    range_walk_ = false;
    if (where_.text.empty()) walk_fixed_ = 0;
  }
}

Status Cursor::Next(std::uint8_t* record, bool lock) { return Step(false, record, lock); }

Status Cursor::Previous(std::uint8_t* record, bool lock) { return Step(true, record, lock); }

Status Cursor::Exists(int key, const std::uint8_t* record, bool* found) {
  const TableDef& def = table_->def_;
  if (key < 0 || key >= static_cast<int>(def.keys.size()))
    return db_->Refuse(status::kInvalidValue,
                       "table " + def.name + " has no key " + std::to_string(key));
  auto& stmts = table_->statements_->key_exists;
  auto it = stmts.find(key);
  const int segments = static_cast<int>(def.keys[key].segments.size());
  if (it == stmts.end()) {
    Statement stmt;
    const std::string sql = "SELECT 1 FROM " + Quoted(def.name) + " WHERE " +
                            KeyEquals(def, key, segments) + " LIMIT 1";
    if (engine::Result r = stmt.Prepare(db_->connection(), sql); r != engine::kOk)
      return db_->Fail(r, "prepare a look-up of " + def.name);
    it = stmts.emplace(key, std::move(stmt)).first;
  }
  StatementUse use(it->second.get());
  if (Status s = RecordCodec(def).BindKey(use.get(), 1, key, segments, record); s != status::kOk)
    return db_->Refuse(s, "a key value of " + def.name + " cannot be looked up");
  const engine::Result r = use.get()->Step();
  if (r != engine::kRow && r != engine::kDone) return db_->Fail(r, "look up " + def.name);
  *found = r == engine::kRow;
  return status::kOk;
}

Status Cursor::WriteFailed(Status s, int field, const char* action) {
  const TableDef& def = table_->def_;
  return db_->Refuse(s, std::string("cannot ") + action + " " + def.name + ": field " +
                            def.fields[field].name + " holds a value that cannot be stored");
}

Status Cursor::Insert(const std::uint8_t* record) {
  const TableDef& def = table_->def_;
  TableStatements& st = *table_->statements_;
  if (engine::Result r = PrepareAtFirstUse(db_->connection(), &st.insert, st.insert_sql);
      r != engine::kOk)
    return db_->Fail(r, "prepare the insert into " + def.name);
  StatementUse use(st.insert.get());
  int field = 0;
  if (Status s = db_->OpenLevels(); s != status::kOk) return s;
  NoteWriteFor(WriteKind::kInsert, def.name);
  if (Status s = RecordCodec(def).BindAll(use.get(), 1, record, &field); s != status::kOk)
    return WriteFailed(s, field, "insert into");
  const bool tail = KeyTailBeforeInsert(*table_);
  // The new row's id: as the insert's row, or from the engine.
  engine::Result r = use.get()->Step();
  std::int64_t rowid = 0;
  if (r == engine::kRow) {
    rowid = use.get()->Int64(0);
    r = use.get()->Step();
  } else if (r == engine::kDone) {
    rowid = db_->connection().LastInsertId();
  }
  if (r != engine::kDone) return db_->Fail(r, "insert into " + def.name);
  rowid_ = rowid;
  read_hold_ = 0;  // as written, not as read back
  db_->NoteRowWrite(table_->row_writes(), rowid_, false);
  KeyTailAfterInsert(*table_, tail, record);
  MoveLastUnder(record);
  LeaveRangeFor(record);
  std::memcpy(current_.data(), record, current_.size());
  has_position_ = on_record_ = true;
  return status::kOk;
}

void Cursor::Place(const std::uint8_t* record, std::int64_t rowid, std::uint64_t hold,
                   Database::WriteStamp stamp) {
  std::memcpy(current_.data(), record, current_.size());
  rowid_ = rowid;
  key_ = 0;
  has_position_ = on_record_ = true;
  read_hold_ = hold;
  read_stamp_ = stamp;
  block_key_ = -1;  // a next step reads on from the record, as after a read
  adaptive_size_ = 0;
  walk_fixed_ = 0;
  range_walk_ = false;
}

Status Cursor::Rewrite(const std::uint8_t* record) {
  const TableDef& def = table_->def_;
  if (!on_record_)
    return db_->Refuse(status::kCursorLost, "no current record of " + def.name + " to rewrite");
  if (Status s = db_->CheckRecordFree(LockName(rowid_)); s != status::kOk) return s;
  bool as_stored = false;
  if (Status s = UnchangedSinceRead("rewritten", &as_stored); s != status::kOk) return s;
  // With the stored row known to be the current record, only the fields
  // that differ are set: the engine then leaves alone every index of none
  // of them (SQLite rewrites each index of a column set, changed or not),
  // and a server takes their values alone. Otherwise, or with nothing
  // changed, every field.
  std::vector<int> changed;
  if (as_stored)
    for (int i = 0; i < static_cast<int>(def.fields.size()); ++i) {
      const FieldDef& f = def.fields[static_cast<std::size_t>(i)];
      if (std::memcmp(current_.data() + f.offset, record + f.offset,
                      static_cast<std::size_t>(f.size)) != 0)
        changed.push_back(i);
    }
  TableStatements& st = *table_->statements_;
  Statement* update = &st.update;
  if (!changed.empty()) {
    auto it = st.rewrites.find(changed);
    if (it == st.rewrites.end() && st.rewrites.size() < TableStatements::kMostRewrites) {
      std::string sets;
      for (const int i : changed)
        sets += (sets.empty() ? "" : ", ") + Quoted(def.fields[static_cast<std::size_t>(i)].name) +
                " = ?";
      it = st.rewrites.emplace(changed, Statement()).first;
      if (engine::Result r = it->second.Prepare(
              db_->connection(), "UPDATE " + Quoted(def.name) + " SET " + sets + " WHERE " +
                                     Quoted(kRowIdColumn) + " = ?");
          r != engine::kOk) {
        st.rewrites.erase(it);
        return db_->Fail(r, "prepare the rewrite of " + def.name);
      }
    }
    if (it != st.rewrites.end())
      update = &it->second;
    else
      changed.clear();
  }
  if (changed.empty()) {
    if (engine::Result r = PrepareAtFirstUse(db_->connection(), &st.update, st.update_sql);
        r != engine::kOk)
      return db_->Fail(r, "prepare the rewrite of " + def.name);
  }
  StatementUse use(update->get());
  int field = 0;
  if (Status s = db_->OpenLevels(); s != status::kOk) return s;
  NoteWriteFor(WriteKind::kRewrite, def.name);
  const RecordCodec codec(def);
  if (changed.empty()) {
    if (Status s = codec.BindAll(use.get(), 1, record, &field); s != status::kOk)
      return WriteFailed(s, field, "rewrite");
    use.get()->BindInt64(static_cast<int>(def.fields.size()) + 1, rowid_);
  } else {
    for (std::size_t k = 0; k < changed.size(); ++k)
      if (Status s = codec.Bind(use.get(), static_cast<int>(k) + 1, changed[k], record);
          s != status::kOk)
        return WriteFailed(s, changed[k], "rewrite");
    use.get()->BindInt64(static_cast<int>(changed.size()) + 1, rowid_);
  }
  if (engine::Result r = use.get()->Step(); r != engine::kDone)
    return db_->Fail(r, "rewrite " + def.name);
  if (use.get()->Changes() == 0) {
    on_record_ = false;
    return db_->Refuse(status::kCursorLost, "the current record of " + def.name + " is gone");
  }
  // The keys in whose order the row may have moved (none: in place).
  std::uint32_t moved = 0;
  for (std::size_t k = 0; k < def.keys.size(); ++k)
    if (CompareKeyValues(def, static_cast<int>(k), current_.data(), record) != 0)
      moved |= k < 32 ? std::uint32_t{1} << k : ~std::uint32_t{0};
  db_->NoteRowWriteMoving(table_->row_writes(), rowid_, moved);
  LeaveRangeFor(record);
  std::memcpy(current_.data(), record, current_.size());
  read_hold_ = 0;  // as written, not as read back
  return status::kOk;
}

Status Cursor::Delete() {
  const TableDef& def = table_->def_;
  if (!on_record_)
    return db_->Refuse(status::kCursorLost, "no current record of " + def.name + " to delete");
  if (Status s = db_->CheckRecordFree(LockName(rowid_)); s != status::kOk) return s;
  bool as_stored = false;
  if (Status s = UnchangedSinceRead("deleted", &as_stored); s != status::kOk) return s;
  TableStatements& st = *table_->statements_;
  if (engine::Result r = PrepareAtFirstUse(db_->connection(), &st.erase, st.erase_sql);
      r != engine::kOk)
    return db_->Fail(r, "prepare the delete of " + def.name);
  StatementUse use(st.erase.get());
  if (Status s = db_->OpenLevels(); s != status::kOk) return s;
  NoteWriteFor(WriteKind::kDelete, def.name);
  use.get()->BindInt64(1, rowid_);
  if (engine::Result r = use.get()->Step(); r != engine::kDone)
    return db_->Fail(r, "delete from " + def.name);
  on_record_ = false;
  if (use.get()->Changes() == 0)
    return db_->Refuse(status::kCursorLost, "the current record of " + def.name + " is gone");
  db_->NoteRowWrite(table_->row_writes(), rowid_, false);
  return status::kOk;
}

Status Cursor::Check() {
  bool found = false;
  if (on_record_) {
    if (Status s = Refetch(rowid_, nullptr, &found); s != status::kOk) return s;
  }
  if (found) return status::kOk;
  on_record_ = false;
  return db_->Refuse(status::kCursorLost, "no current record of " + table_->def_.name);
}

const std::uint8_t* Cursor::StoredAsRead() const {
  if (!on_record_ || read_hold_ == 0 || read_hold_ != db_->hold_serial() || !db_->WriteHeld())
    return nullptr;
  Database::WriteStamp since = read_stamp_;
  const bool unwritten = db_->StillGood(table_->row_writes(), &since,
                                        [&](std::int64_t rowid) { return rowid == rowid_; });
  return unwritten ? current_.data() : nullptr;
}

Status Cursor::Refetch(std::int64_t rowid, std::uint8_t* out, bool* found) {
  const TableDef& def = table_->def_;
  TableStatements& st = *table_->statements_;
  if (engine::Result r = PrepareAtFirstUse(db_->connection(), &st.by_rowid, st.by_rowid_sql);
      r != engine::kOk)
    return db_->Fail(r, "prepare the statements of " + def.name);
  StatementUse use(st.by_rowid.get());
  use.get()->BindInt64(1, rowid);
  const engine::Result r = use.get()->Step();
  if (r != engine::kRow && r != engine::kDone) return db_->Fail(r, "read " + def.name);
  *found = r == engine::kRow;
  if (*found && out)
    if (Status s = RecordCodec(def).Read(use.get(), 1, out); s != status::kOk)
      return db_->Refuse(s, "a record of " + def.name + " cannot be read (damaged table)");
  return status::kOk;
}

// The record lock keeps others from writing the record, so a locked record
// is as it was read; otherwise the stored row must still be the one read.
Status Cursor::UnchangedSinceRead(const char* action, bool* as_stored) {
  *as_stored = false;
  // Read inside this same write transaction, and neither this connection
  // nor (holding the write lock) any other has written the row since.
  const auto not_written = [&] {
    if (read_hold_ == 0 || read_hold_ != db_->hold_serial() || !db_->WriteHeld()) return false;
    Database::WriteStamp since = read_stamp_;
    return db_->StillGood(table_->row_writes(), &since,
                          [&](std::int64_t rowid) { return rowid == rowid_; });
  };
  if (!lock_name_.empty() && lock_name_ == LockName(rowid_)) {
    *as_stored = not_written();
    return status::kOk;
  }
  if (not_written()) {
    *as_stored = true;
    return status::kOk;
  }
  bool found = false;
  std::vector<std::uint8_t> stored(current_.size());
  if (Status s = Refetch(rowid_, stored.data(), &found); s != status::kOk) return s;
  // A row deleted meanwhile is the statement's to report (122, as before).
  if (!found) return status::kOk;
  if (stored == current_) {
    *as_stored = true;
    return status::kOk;
  }
  return db_->Refuse(kRecordChanged, RecordChangedText(table_->def_.name, action));
}

Status Cursor::Unlock() {
  if (!lock_name_.empty()) db_->UnlockRecord(lock_name_);
  lock_name_.clear();
  return status::kOk;
}

Status Cursor::AcquireLock(std::int64_t rowid) {
  std::string name = LockName(rowid);
  if (name == lock_name_) return status::kOk;
  if (Status s = db_->LockRecord(name); s != status::kOk) return s;
  Unlock();
  lock_name_ = std::move(name);
  return status::kOk;
}

std::string Cursor::LockName(std::int64_t rowid) const {
  return services::RecordLockName(table_->def_.name, rowid);
}

void Cursor::SetWhere(SqlClause where) {
  where_ = std::move(where);
  walk_fixed_ = 0;
  range_walk_ = false;
  where_statements_->seeks.clear();
  block_key_ = -1;
}

void Cursor::SetReadAhead(int records) { read_ahead_ = std::max(0, records); }

}  // namespace host::db
