// SQL text of the store: quoted names and the clauses that walk a key.
//
// Every table, column and index name is written double-quoted, through
// Quoted alone. Table and field names are checked by ValidateTableDef before
// they get here, so they never contain a quote; Quoted doubles one all the
// same, so that no name can end the quoting. Values never appear in these
// texts: each "?" is bound by the caller.
#pragma once

#include <string>
#include <string_view>

#include "host/db/table_def.h"
#include "sql_engine.h"

namespace host::db {

// The column that aliases SQLite's rowid. An explicit INTEGER PRIMARY KEY
// keeps rowids stable across VACUUM, so duplicate-key order and record
// locks (both by rowid) survive it. Longer than any field name can be.
inline constexpr std::string_view kRowIdColumn = "host_row_id";

// The name as an SQL identifier: double-quoted, an inner quote doubled.
std::string Quoted(std::string_view name);
// Index of key k: the table name, "$k" and the number ("QMBTDTO$k1"); the "$"
// keeps it apart from every table name.
std::string IndexName(std::string_view table, int key);

// The column type of a field's values in the engine's words: its blob
// type for texts and byte strings, its real type for reals, its integer
// type for every other type.
const char* ColumnType(const engine::Dialect& dialect, core::FieldType type);
// CREATE TABLE of a view table: the rowid column, then one column per
// stored field.
std::string CreateTableSql(const engine::Dialect& dialect, const TableDef& def);
// CREATE [UNIQUE] INDEX of key k on the table's columns (then the rowid,
// for a key that allows duplicates, where the dialect says so).
std::string CreateIndexSql(const engine::Dialect& dialect, const TableDef& def, int k);
// Storage index i of `table` (TableDef::indexes): "<table>$i<i>".
std::string StorageIndexName(std::string_view table, int i);
std::string CreateStorageIndexSql(const TableDef& def, int i);

// "host_row_id", "A", "B", ... over every stored field: what RecordCodec::Read
// expects from column 1 on, after the rowid in column 0.
std::string SelectList(const TableDef& def);

// Comma-separated segments of key k with " DESC" each when descending, then
// the rowid for keys that allow duplicates (the stable tiebreak).
std::string KeyOrder(const TableDef& def, int key, bool descending);
// "A" = ? AND "B" = ? over the first `count` segments of key k; empty for 0.
std::string KeyEquals(const TableDef& def, int key, int count);
// ("B", "C"[, rowid]) > (?, ?[, ?]) -- or < when descending -- over the
// segments of key k from segment `from` on: the rows after a position in the
// walk direction, among those whose first `from` segments are fixed by
// equality. Keeping the fixed segments as equalities and comparing only the
// rest lets SQLite seek the index instead of scanning the fixed range.
// "0" when nothing is left to compare (a unique key fully fixed).
std::string KeyAfter(const TableDef& def, int key, int from, bool descending);
// For a key that allows duplicates, the two halves of KeyAfter, each one
// index seek (same parameters, the rowid's only in the first):
// "B" = ? AND "C" = ? AND rowid > ? (< descending), the rest of the
// position's run of equal values; ("B", "C") > (?, ?), the runs past it
// ("0" when every segment is fixed).
std::string KeyRunAfter(const TableDef& def, int key, int from, bool descending);
std::string KeyPast(const TableDef& def, int key, int from, bool descending);
// Segment `segment` of `key` at or past a bound in the walk direction:
// "seg" <= ? descending, "seg" >= ? ascending (one parameter).
std::string KeyBound(const TableDef& def, int key, int segment, bool descending);
// Parameters that KeyAfter takes: the segments from `from` on, plus the
// rowid for a key that allows duplicates.
int KeyAfterParams(const TableDef& def, int key, int from);

}  // namespace host::db
