/*
 * Stores table definitions as rows in four dictionary tables and rebuilds them on request. Reading
 * goes from the table's row to its fields, then its keys, then the key segments, since each step
 * relies on what the earlier ones loaded; the result is validated before a caller sees it. Writing
 * erases the old entry and inserts the new one in the same order. Lookups of a single field or key
 * go through the full read, so they meet the same checks. Names found missing are noted on the
 * Database, and erasing an entry signals a write there.
 */
#include "host/db/dictionary.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/store_status.h"
#include "layout.h"
#include "sql_exec.h"

namespace host::db {

namespace {

// A number of the dictionary as an int; one beyond int's range (which
// a cast to int would cut to its low bits) becomes -1, which no length,
// offset, size or type can be, so the layout check refuses it.
int ColumnInt(engine::Statement& r, int col) {
  const std::int64_t v = r.Int64(col);
  // For example, 4294967304 is 2^32 + 8 and a plain cast would pass it off as a believable 8; here
  // it becomes -1.
  return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()
             ? -1
             : static_cast<int>(v);
}

}  // namespace

// Builds the definition in a local and moves it to *out only at the end, so a failed read leaves
// the caller's object as it was.
Status ReadLayout(Database& db, std::string_view table, TableDef* out) {
  if (db.KnownAbsent(table)) return db.Refuse(kTableNotFound, "no table " + std::string(table));
  TableDef def;
  // Set only by the row callback, which tells a query that ran but matched nothing from one that
  // failed.
  bool found = false;
  Status s = RunSql(db, "SELECT name, record_length FROM host_tables WHERE name = ?", {table},
                    [&](engine::Statement& r) {
                      found = true;
                      def.name = ColumnText(r, 0);
                      def.record_length = ColumnInt(r, 1);
                    }, "read the dictionary");
  if (s != status::kOk) return s;
  if (!found) {
    // Reached only after the query succeeded, so an SQL error is never remembered as a missing
    // table.
    db.NoteAbsent(table);
    return db.Refuse(kTableNotFound, "no table " + std::string(table));
  }
  // The order matters: a field's index in def.fields is its number, used by key segments and
  // returned by ReadFieldLayout.
  s = RunSql(db,
             "SELECT name, \"offset\", size, type, decimals FROM host_fields WHERE table_name = ? "
             "ORDER BY position",
             {table}, [&](engine::Statement& r) {
               FieldDef f;
               f.name = ColumnText(r, 0);
               f.offset = ColumnInt(r, 1);
               f.size = ColumnInt(r, 2);
               f.type = static_cast<core::FieldType>(ColumnInt(r, 3));
               f.decimals = ColumnInt(r, 4);
               def.fields.push_back(std::move(f));
             }, "read the dictionary");
  if (s != status::kOk) return s;
  // Here key_no only sorts; the key's index is its place in the result. If the stored numbers were
  // 0 and 2, two keys would load, and a segment naming key 2 would fail the bounds test below.
  s = RunSql(db, "SELECT flags FROM host_keys WHERE table_name = ? ORDER BY key_no", {table},
             [&](engine::Statement& r) {
               KeyDef k;
               k.flags = static_cast<std::uint16_t>(ColumnInt(r, 0));
               def.keys.push_back(std::move(k));
             }, "read the dictionary");
  if (s != status::kOk) return s;
  bool broken = false;
  s = RunSql(db,
             "SELECT key_no, field_name FROM host_key_segments WHERE table_name = ? "
             "ORDER BY key_no, position",
             {table}, [&](engine::Statement& r) {
               const int k = ColumnInt(r, 0);
               // Segments are stored by field name and held in memory as field indexes, so the
               // fields must already be loaded.
               const int field = def.FieldIndex(std::string(ColumnText(r, 1)));
               if (k < 0 || k >= static_cast<int>(def.keys.size()) || field < 0)
                 broken = true;
               else
                 def.keys[k].segments.push_back(field);
             }, "read the dictionary");
  if (s != status::kOk) return s;
  if (broken)
    return db.Refuse(status::kHostFailure,
                     "the dictionary entry of " + std::string(table) + " is damaged");
  // A layout edited by hand (or damaged) would make every record read or
  // written through it touch memory outside the record: refused before use
  // by the same rules a new table's definition meets.
  std::string why;
  if (ValidateTableDef(def, &why) != status::kOk)
    return db.Refuse(kTableMismatch, "the stored layout of table " + std::string(table) +
                                         " is damaged: " + why);
  *out = std::move(def);
  return status::kOk;
}

// Replaces the contents of *names rather than adding to them, and leaves them alone on failure.
// The layouts themselves are not checked.
Status ListLayouts(Database& db, std::vector<std::string>* names) {
  std::vector<std::string> out;
  Status s = RunSql(db, "SELECT name FROM host_tables ORDER BY name", {},
                    [&](engine::Statement& r) { out.emplace_back(ColumnText(r, 0)); },
                    "read the dictionary");
  if (s == status::kOk) *names = std::move(out);
  return s;
}

// Because the whole layout is read, damage elsewhere in the table's entry fails this call too. The
// position is counted from 0, and a caller that doesn't need it passes null.
Status ReadFieldLayout(Database& db, std::string_view table, std::string_view field,
                       FieldDef* out, int* position) {
  TableDef def;
  if (Status s = ReadLayout(db, table, &def); s != status::kOk) return s;
  const int i = def.FieldIndex(std::string(field));
  if (i < 0)
    return db.Refuse(status::kNotFound,
                     "table " + def.name + " has no field " + std::string(field));
  *out = def.fields[i];
  if (position) *position = i;
  return status::kOk;
}

// The segments in the returned key are indexes into the table's fields, so resolving them takes
// the table's definition as well.
Status ReadKeyLayout(Database& db, std::string_view table, int key, KeyDef* out) {
  TableDef def;
  if (Status s = ReadLayout(db, table, &def); s != status::kOk) return s;
  if (key < 0 || key >= static_cast<int>(def.keys.size()))
    return db.Refuse(status::kNotFound,
                     "table " + def.name + " has no key " + std::to_string(key));
  *out = def.keys[key];
  return status::kOk;
}

Status EraseLayout(Database& db, std::string_view table) {
  // The dictionary changes: what it was found not to hold may hold now.
  db.NoteWrite();
  // The host_tables row goes last, so a failure in an earlier delete leaves the table still
  // listed. Deleting nothing is no error, which lets WriteLayout call this for a new table.
  for (const char* sql : {"DELETE FROM host_key_segments WHERE table_name = ?",
                          "DELETE FROM host_keys WHERE table_name = ?",
                          "DELETE FROM host_fields WHERE table_name = ?",
                          "DELETE FROM host_tables WHERE name = ?"})
    if (Status s = RunSql(db, sql, {table}, {}, "write the dictionary"); s != status::kOk)
      return s;
  return status::kOk;
}

// Does not validate def: each key segment must already be a valid index into def.fields.
Status WriteLayout(Database& db, const TableDef& def) {
  const std::string_view name = def.name;
  const std::string_view what = "write the dictionary";
  // Without this, cutting a table from five fields to three would leave the old rows at positions
  // 3 and 4.
  if (Status s = EraseLayout(db, name); s != status::kOk) return s;
  Status s = RunSql(db, "INSERT INTO host_tables (name, record_length) VALUES (?, ?)",
                    {name, std::int64_t{def.record_length}}, {}, what);
  // The status is part of every loop condition from here on, so the first failed insert ends the
  // writing and is what the caller gets.
  for (std::size_t i = 0; s == status::kOk && i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    s = RunSql(db,
               "INSERT INTO host_fields (table_name, position, name, \"offset\", size, type, "
               "decimals) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {name, std::int64_t(i), std::string_view(f.name), std::int64_t{f.offset},
                std::int64_t{f.size}, std::int64_t{static_cast<int>(f.type)},
                std::int64_t{f.decimals}},
               {}, what);
  }
  for (std::size_t k = 0; s == status::kOk && k < def.keys.size(); ++k) {
    const KeyDef& key = def.keys[k];
    s = RunSql(db, "INSERT INTO host_keys (table_name, key_no, flags) VALUES (?, ?, ?)",
               {name, std::int64_t(k), std::int64_t{key.flags}}, {}, what);
    // With fields A, B, C and segments {2, 0}, this writes C at position 0 and A at position 1,
    // which ReadLayout turns back into {2, 0}.
    for (std::size_t p = 0; s == status::kOk && p < key.segments.size(); ++p)
      s = RunSql(db,
                 "INSERT INTO host_key_segments (table_name, key_no, position, field_name) "
                 "VALUES (?, ?, ?, ?)",
                 {name, std::int64_t(k), std::int64_t(p),
                  std::string_view(def.fields[key.segments[p]].name)},
                 {}, what);
  }
  return s;
}

}  // namespace host::db
