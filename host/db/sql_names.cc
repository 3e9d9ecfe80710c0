/*
 * Builds the SQL text that creates tables and indexes and walks a key, from a table definition and
 * the engine's dialect. The functions hold no state and run nothing: they return strings, and
 * values appear only as "?" marks that the caller binds in the order they are written. The clauses
 * that walk a key share the private Segments helper, so their columns come out in key order. A
 * walk combines KeyEquals for the fixed leading segments, one of the "after" clauses for the rest,
 * and KeyOrder, and these must agree on direction and on the rowid tiebreak.
 */
#include "sql_names.h"

namespace host::db {

std::string Quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    // A name a"b comes out as "a""b", which SQL reads back as the single identifier a"b.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string IndexName(std::string_view table, int key) {
  return std::string(table) + "$k" + std::to_string(key);
}

const char* ColumnType(const engine::Dialect& dialect, core::FieldType type) {
  switch (type) {
    case core::FieldType::kText:
    case core::FieldType::kBytes:
      return dialect.blob;
    case core::FieldType::kReal:
      return dialect.real;
    // A field type without its own case lands here, so a new type that is not a whole number needs
    // a case above.
    default:
      return dialect.integer;
  }
}

std::string CreateTableSql(const engine::Dialect& dialect, const TableDef& def) {
  std::string sql = "CREATE TABLE " + Quoted(def.name) + " (" + dialect.row_id;
  // NOT NULL matters to the key clauses: a comparison with NULL is neither true nor false, so such
  // a row would drop out of a walk.
  for (const FieldDef& f : def.fields)
    sql += ", " + Quoted(f.name) + " " + ColumnType(dialect, f.type) + " NOT NULL";
  return sql + ")" + dialect.table_suffix;
}

std::string CreateIndexSql(const engine::Dialect& dialect, const TableDef& def, int k) {
  const KeyDef& key = def.keys[k];
  std::string cols;
  // A segment is a position in def.fields, not a column number of the table, where the rowid comes
  // first.
  for (int s : key.segments) cols += (cols.empty() ? "" : ", ") + Quoted(def.fields[s].name);
  // The rowid must stay out of a unique index: it differs in every row, so with it two equal keys
  // would no longer collide.
  if (dialect.index_row_id && !key.unique()) cols += ", " + Quoted(kRowIdColumn);
  return std::string("CREATE ") + (key.unique() ? "UNIQUE " : "") + "INDEX " +
         Quoted(IndexName(def.name, k)) + " ON " + Quoted(def.name) + " (" + cols + ")";
}

std::string StorageIndexName(std::string_view table, int i) {
  return std::string(table) + "$i" + std::to_string(i);
}

std::string CreateStorageIndexSql(const TableDef& def, int i) {
  std::string cols;
  for (int f : def.indexes[i]) cols += (cols.empty() ? "" : ", ") + Quoted(def.fields[f].name);
  return "CREATE INDEX " + Quoted(StorageIndexName(def.name, i)) + " ON " + Quoted(def.name) +
         " (" + cols + ")";
}

std::string SelectList(const TableDef& def) {
  std::string out = Quoted(kRowIdColumn);
  for (const FieldDef& f : def.fields) out += ", " + Quoted(f.name);
  return out;
}

namespace {

// Segments [from, to) of key k joined by `sep`, each followed by `suffix`.
std::string Segments(const TableDef& def, int key, int from, int to, std::string_view suffix,
                     std::string_view sep) {
  std::string out;
  const KeyDef& k = def.keys[key];
  // With segments A, B, C, the range [1, 3), suffix " = ?" and separator " AND " give "B" = ? AND
  // "C" = ?. An empty range gives an empty string, which callers test before adding a joiner.
  for (int i = from; i < to; ++i) {
    if (i > from) out += sep;
    out += Quoted(def.fields[k.segments[i]].name);
    out += suffix;
  }
  return out;
}

}  // namespace

std::string KeyOrder(const TableDef& def, int key, bool descending) {
  const KeyDef& k = def.keys[key];
  const std::string_view dir = descending ? " DESC" : "";
  std::string out = Segments(def, key, 0, static_cast<int>(k.segments.size()), dir, ", ");
  // DESC applies to one term only, so the rowid repeats it; then a descending walk is the exact
  // reverse of the ascending one.
  if (!k.unique()) out += ", " + Quoted(kRowIdColumn) + std::string(dir);
  return out;
}

std::string KeyEquals(const TableDef& def, int key, int count) {
  return Segments(def, key, 0, count, " = ?", " AND ");
}

std::string KeyAfter(const TableDef& def, int key, int from, bool descending) {
  const KeyDef& k = def.keys[key];
  // For a three-segment key with duplicates and from = 1 this is 3 - 1 + 1 = 3, giving ("B", "C",
  // "host_row_id") > (?, ?, ?).
  const int params = KeyAfterParams(def, key, from);
  if (params == 0) return "FALSE";
  std::string cols = Segments(def, key, from, static_cast<int>(k.segments.size()), "", ", ");
  // When every segment is fixed, the rowid is the only column left to compare.
  if (!k.unique()) cols += (cols.empty() ? "" : ", ") + Quoted(kRowIdColumn);
  std::string marks;
  for (int i = 0; i < params; ++i) marks += i ? ", ?" : "?";
  return "(" + cols + ") " + (descending ? "<" : ">") + " (" + marks + ")";
}

std::string KeyRunAfter(const TableDef& def, int key, int from, bool descending) {
  const int segments = static_cast<int>(def.keys[key].segments.size());
  std::string out = Segments(def, key, from, segments, " = ?", " AND ");
  if (!out.empty()) out += " AND ";
  // The rowid's mark is last, after those of the equal segments, and is present even when no
  // segment is left.
  return out + Quoted(kRowIdColumn) + (descending ? " < ?" : " > ?");
}

std::string KeyPast(const TableDef& def, int key, int from, bool descending) {
  const int segments = static_cast<int>(def.keys[key].segments.size());
  if (from >= segments) return "FALSE";
  std::string marks;
  for (int i = from; i < segments; ++i) marks += i > from ? ", ?" : "?";
  return "(" + Segments(def, key, from, segments, "", ", ") + ") " + (descending ? "<" : ">") +
         " (" + marks + ")";
}

std::string KeyBound(const TableDef& def, int key, int segment, bool descending) {
  return Segments(def, key, segment, segment + 1, descending ? " <= ?" : " >= ?", "");
}

int KeyAfterParams(const TableDef& def, int key, int from) {
  const KeyDef& k = def.keys[key];
  return static_cast<int>(k.segments.size()) - from + (k.unique() ? 0 : 1);
}

}  // namespace host::db
