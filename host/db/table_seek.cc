/*
 * Reads blocks of table rows in key order, starting from a given position. Read turns a request
 * into a statement shape, ReadPart binds the values and decodes the rows, and Prepare supplies the
 * statement from a cache kept by shape. A position in a key with duplicates may need two queries,
 * whose rows land in one block under one shared limit.
 */
#include "table_seek.h"

#include "bind_values.h"
#include "host/db/database.h"
#include "record_codec.h"
#include "sql_names.h"
#include "table_statements.h"

namespace host::db {

TableSeek::TableSeek(Table& table) : table_(&table) {}

void TableSeek::SetWhere(SqlClause where) {
  where_ = std::move(where);
  // These statements have the old condition's text built in; the plain ones do not and stay
  // usable.
  filtered_.clear();
}

engine::Statement* TableSeek::Prepare(const SeekShape& shape, bool use_where, Status* s) {
  const bool filtered = use_where && !where_.text.empty();
  // Two caches are needed because the lookup code comes from the shape alone and does not tell
  // whether a condition was added.
  auto& statements = filtered ? filtered_ : plain_;
  auto it = statements.find(shape.code());
  if (it == statements.end()) {
    const TableDef& def = table_->def();
    Statement stmt;
    if (engine::Result r = stmt.Prepare(table_->database().connection(),
                                        SeekSql(def, shape, filtered ? where_.text : ""));
        r != engine::kOk) {
      *s = table_->database().Fail(r, "prepare a walk of " + def.name);
      return nullptr;
    }
    it = statements.emplace(shape.code(), std::move(stmt)).first;
  }
  // The map keeps its elements in place as it grows, so the pointer holds until SetWhere clears
  // the filtered ones.
  return it->second.get();
}

Status TableSeek::Read(const SeekRequest& r, SeekRows* out) {
  const TableDef& def = table_->def();
  // Room for the full limit is made first, so rows are decoded straight into place. With a limit
  // of 50 and records of 200 bytes that is 10000 bytes, cut to 2400 below if 12 rows come.
  out->records.resize(static_cast<std::size_t>(r.limit) * def.record_length);
  out->rowids.clear();
  SeekShape shape{r.key, r.descending, r.fixed, r.after != nullptr, r.bounded};
  // Past a position in a key with duplicates: the rest of its run of equal
  // values first, then (when the block has room) the runs after it.
  const KeyDef& k = def.keys[r.key];
  const bool runs = r.after != nullptr && !k.unique();
  if (runs) shape.part = SeekShape::kInRun;
  // With a limit of 10 and 3 rows left in the run, this part gives 3 and the next query may add up
  // to 7.
  Status s = ReadPart(r, shape, out);
  // With every segment fixed there are no runs after the position's.
  if (s == status::kOk && runs && r.fixed < static_cast<int>(k.segments.size()) &&
      static_cast<int>(out->rowids.size()) < r.limit) {
    shape.part = SeekShape::kPastRun;
    s = ReadPart(r, shape, out);
  }
  if (s != status::kOk) return s;
  out->records.resize(out->rowids.size() * def.record_length);
  table_->database().NoteRowsRead(static_cast<std::int64_t>(out->rowids.size()));
  // A block that is exactly full counts as incomplete even if nothing follows; the next read then
  // returns no rows and reports complete.
  out->complete = static_cast<int>(out->rowids.size()) < r.limit;
  return status::kOk;
}

// Appends the rows of one query of `shape` until *out holds r.limit rows.
Status TableSeek::ReadPart(const SeekRequest& r, const SeekShape& shape, SeekRows* out) {
  const TableDef& def = table_->def();
  Database& db = table_->database();
  const int segments = static_cast<int>(def.keys[r.key].segments.size());
  Status s = status::kOk;
  engine::Statement* stmt = Prepare(shape, r.use_where, &s);
  if (!stmt) return s;
  StatementUse use(stmt);
  const RecordCodec codec(def);
  // Parameters are bound by position, in the order SeekSql must place them: fixed segments,
  // position, rowid, bound, condition, limit. For a three-segment key with one fixed, reading
  // within a run, the fixed value is 1, the position's segments 2 and 3, its rowid 4, and without
  // bound or condition the limit is 5.
  int index = 1;
  if ((s = codec.BindKey(stmt, index, r.key, r.fixed, r.values)) != status::kOk)
    return db.Refuse(s, "a key value of " + def.name + " cannot be looked up");
  index += r.fixed;
  if (r.after) {
    for (int i = r.fixed; i < segments; ++i)
      if ((s = codec.Bind(stmt, index++, def.keys[r.key].segments[i], r.after)) != status::kOk)
        return db.Refuse(s, "a key value of " + def.name + " cannot be looked up");
    if (shape.part == SeekShape::kInRun) stmt->BindInt64(index++, r.after_rowid);
  }
  // The bound is the segment right after the fixed ones, so a bounded request needs `fixed` below
  // the key's segment count.
  if (shape.bounded &&
      (s = codec.Bind(stmt, index++, def.keys[r.key].segments[r.fixed], r.values)) != status::kOk)
    return db.Refuse(s, "a key bound of " + def.name + " cannot be looked up");
  if (r.use_where && !where_.text.empty()) {
    BindValues(stmt, index, where_.params);
    index += static_cast<int>(where_.params.size());
  }
  // Only the room left is asked for, which also keeps the rows of a second query inside the
  // buffer.
  stmt->BindInt64(index, r.limit - static_cast<int>(out->rowids.size()));
  for (;;) {
    const engine::Result rc = stmt->Step();
    if (rc == engine::kDone) break;
    if (rc != engine::kRow) return db.Fail(rc, "read " + def.name);
    // The rowid count gives the next free slot. It grows only after the record was decoded, so a
    // failed row is not counted.
    std::uint8_t* row = out->records.data() + out->rowids.size() * def.record_length;
    if ((s = codec.Read(stmt, 1, row)) != status::kOk)
      return db.Refuse(s, "a record of " + def.name + " cannot be read (damaged table)");
    out->rowids.push_back(stmt->Int64(0));
  }
  return status::kOk;
}

Status TableSeek::CheckStorable(const std::uint8_t* record) {
  const TableDef& def = table_->def();
  Database& db = table_->database();
  // The values an insert would bind, checked as binding checks them.
  int field = 0;
  // CheckAll reports the failing field's index through `field`, which the message uses to name it.
  if (Status s = RecordCodec(def).CheckAll(record, &field); s != status::kOk)
    return db.Refuse(s, "cannot keep a record of " + def.name + ": field " +
                            def.fields[field].name + " holds a value that cannot be stored");
  return status::kOk;
}

}  // namespace host::db
