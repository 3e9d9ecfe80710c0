// The table restructure: fields inserted after an anchor and keys added,
// removed or changed, the SQL table and the dictionary in one atomic step.
#include "host/db/restructure.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/store_status.h"
#include "host/db/write_observer.h"
#include "layout.h"
#include "record_codec.h"
#include "sql_exec.h"
#include "sql_names.h"
#include "statement.h"
#include "write_scope.h"

namespace host::db {

namespace {

// A key by the names of its segments, which fields inserted in front of
// them do not move.
struct NamedKey {
  std::uint16_t flags = 0;
  std::vector<std::string> segments;
  bool operator==(const NamedKey&) const = default;
};

std::vector<NamedKey> NamedKeys(const TableDef& def) {
  std::vector<NamedKey> out;
  for (const KeyDef& k : def.keys) {
    NamedKey named{k.flags, {}};
    for (int s : k.segments) named.segments.push_back(def.fields[s].name);
    out.push_back(std::move(named));
  }
  return out;
}

// Uniqueness and segments decide what an index holds; the flags beyond
// "unique or not" are the views' own.
bool SameIndex(const NamedKey& a, const NamedKey& b) {
  return (a.flags == 0) == (b.flags == 0) && a.segments == b.segments;
}

Status Refused(std::string* why, std::string text) {
  *why = std::move(text);
  return status::kInvalidValue;
}

// The SQL literal of a new field's default as its column stores it: the
// default goes through the record codec (so a value the field cannot hold
// is refused as an insert would refuse it) and comes back as a typed value,
// written as a number or a blob literal. No text of the caller's reaches
// the statement.
Status DefaultLiteral(Database& db, const TableDef& stored, const FieldInsertion& f,
                      std::string* out) {
  TableDef one;
  one.name = stored.name;
  one.record_length = f.size;
  one.fields = {FieldDef{f.name, 0, f.size, f.type, f.decimals}};
  std::vector<std::uint8_t> bytes = f.default_bytes;
  bytes.resize(static_cast<std::size_t>(f.size), 0);
  Statement stmt;
  if (engine::Result r = stmt.Prepare(db.connection(), "SELECT ?"); r != engine::kOk)
    return db.Fail(r, "restructure " + stored.name);
  const RecordCodec codec(one);
  if (Status s = codec.Bind(stmt.get(), 1, 0, bytes.data()); s != status::kOk)
    return db.Refuse(s, "table " + stored.name + ": the default of " + f.name +
                            " is no value the field can hold");
  engine::Statement& r = *stmt.get();
  const engine::Dialect& dialect = db.connection().dialect();
  if (engine::Result rc = r.Step(); rc != engine::kRow)
    return db.Fail(rc, "restructure " + stored.name);
  switch (r.Type(0)) {
    case engine::ColumnType::kInteger:
      *out = std::to_string(r.Int64(0));
      break;
    case engine::ColumnType::kReal: {
      const double v = r.Double(0);
      if (std::isinf(v)) {
        *out = std::string(v < 0 ? "-" : "") + dialect.infinity;
      } else {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        *out = text;
      }
      break;
    }
    default: {
      static const char kHex[] = "0123456789abcdef";
      *out = dialect.blob_literal_open;
      for (const std::uint8_t b : r.Bytes(0)) {
        *out += kHex[b >> 4];
        *out += kHex[b & 15];
      }
      *out += dialect.blob_literal_close;
    }
  }
  return status::kOk;
}

}  // namespace

Status PlanRestructure(const TableDef& stored, const RestructureRequest& request, TableDef* out,
                       std::string* why) {
  const std::string table = "table " + stored.name;
  TableDef def = stored;
  std::vector<NamedKey> keys = NamedKeys(stored);
  for (const FieldInsertion& f : request.fields) {
    if (def.FieldIndex(f.name) >= 0) return Refused(why, table + " has a field " + f.name);
    const int anchor = def.FieldIndex(f.after);
    if (anchor < 0) return Refused(why, table + " has no field " + f.after);
    if (f.size <= 0 || (!f.default_bytes.empty() &&
                        f.default_bytes.size() != static_cast<std::size_t>(f.size)))
      return Refused(why, table + ": the default of " + f.name + " is not its size");
    const int offset = def.fields[anchor].offset + def.fields[anchor].size;
    // The bytes from the insertion point on move up: every field behind the
    // anchor keeps its bytes, at the new offset.
    for (FieldDef& moved : def.fields)
      if (moved.offset >= offset) moved.offset += f.size;
    def.fields.insert(def.fields.begin() + anchor + 1,
                      FieldDef{f.name, offset, f.size, f.type, f.decimals});
    def.record_length += f.size;
  }
  for (const KeyChange& change : request.keys) {
    const std::string key = table + ": key " + std::to_string(change.number);
    for (const std::string& segment : change.segments)
      if (change.operation != KeyOperation::kRemove && def.FieldIndex(segment) < 0)
        return Refused(why, key + " names no field " + segment);
    const int count = static_cast<int>(keys.size());
    const NamedKey wanted{change.flags, change.segments};
    switch (change.operation) {
      case KeyOperation::kAdd:
        if (change.number < count && SameIndex(keys[change.number], wanted)) break;
        if (change.number != count)
          return Refused(why, key + " is not its next key (" + std::to_string(count) + ")");
        keys.push_back(wanted);
        break;
      case KeyOperation::kRemove:
        if (change.number < 0 || change.number >= count) return Refused(why, key + " is not stored");
        keys.erase(keys.begin() + change.number);
        break;
      case KeyOperation::kChange:
        if (change.number < 0 || change.number >= count) return Refused(why, key + " is not stored");
        keys[change.number] = wanted;
        break;
      default:
        return Refused(why, key + ": no such key operation");
    }
  }
  def.keys.clear();
  for (const NamedKey& k : keys) {
    KeyDef key{k.flags, {}};
    for (const std::string& segment : k.segments) key.segments.push_back(def.FieldIndex(segment));
    def.keys.push_back(std::move(key));
  }
  if (Status s = ValidateTableDef(def, why); s != status::kOk) return s;
  const bool same = SameLayout(def, stored) && NamedKeys(def) == NamedKeys(stored);
  *out = std::move(def);
  return same ? status::kDbOk : status::kOk;
}

Status Restructure(Database& db, const RestructureRequest& request) {
  TableDef stored;
  if (Status s = ReadLayout(db, request.table, &stored); s != status::kOk) {
    if (s == kTableNotFound) return db.Refuse(s, "restructure: no table " + request.table);
    return s;
  }
  TableDef wanted;
  std::string why;
  Status s = PlanRestructure(stored, request, &wanted, &why);
  if (s == status::kDbOk) return s;
  if (s != status::kOk) return db.Refuse(s, why);
  std::vector<std::string> defaults(request.fields.size());
  for (std::size_t i = 0; i < request.fields.size(); ++i)
    if (s = DefaultLiteral(db, stored, request.fields[i], &defaults[i]); s != status::kOk) return s;

  const std::string what = "restructure " + stored.name;
  WriteScope scope(db);
  if (scope.status() != status::kOk) return scope.status();
  auto run = [&](const std::string& sql) {
    NoteWriteFor(WriteKind::kSchema, stored.name);
    return RunSql(db, sql, {}, {}, what);
  };
  // New columns carry the default for the rows already stored.
  for (std::size_t i = 0; s == status::kOk && i < request.fields.size(); ++i) {
    const FieldInsertion& f = request.fields[i];
    s = run("ALTER TABLE " + Quoted(stored.name) + " ADD COLUMN " + Quoted(f.name) + " " +
            ColumnType(db.connection().dialect(), f.type) + " NOT NULL DEFAULT " + defaults[i]);
  }
  // An index whose key changed, moved or went is dropped before any is
  // made, since indexes are named by key number.
  const std::vector<NamedKey> before = NamedKeys(stored), after = NamedKeys(wanted);
  auto changed = [&](std::size_t k) {
    return k >= before.size() || k >= after.size() || !SameIndex(before[k], after[k]);
  };
  for (std::size_t k = 0; s == status::kOk && k < before.size(); ++k)
    if (changed(k))
      s = run("DROP INDEX " + Quoted(IndexName(stored.name, static_cast<int>(k))));
  for (std::size_t k = 0; s == status::kOk && k < after.size(); ++k)
    if (changed(k)) s = run(CreateIndexSql(db.connection().dialect(), wanted, static_cast<int>(k)));
  if (s == status::kOk) {
    NoteWriteFor(WriteKind::kSchema, stored.name);
    s = WriteLayout(db, wanted);
  }
  if (s == status::kOk) s = scope.Commit();
  db.NoteWrite();
  return s;
}

}  // namespace host::db
