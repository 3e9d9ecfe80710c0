// An open table of a company database, with the stored layout it works by.
//
// Opened by Database::OpenTable. Records are byte buffers of
// def().record_length bytes laid out by def(), the stored layout: when the
// stored table is longer than the view's definition, the bytes beyond the
// definition's record travel with the record and are kept by every write.
//
// Record-by-record work goes through a Cursor (cursor.h); the calls here
// work on whole sets. Every call is atomic: it changes everything it says
// or nothing. A Table must be destroyed before its Database and after its
// cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/status.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/db/table_def.h"

namespace host::db {

class Database;
class Cursor;
struct TableStatements;

class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Database& database() const { return *db_; }
  const TableDef& def() const { return def_; }

  // Number of records: all of them, or those that match a WHERE clause over
  // the stored fields (a translated filter, Filter::ToSql).
  Status Count(std::int64_t* out);
  Status Count(const SqlClause& where, std::int64_t* out);
  // The highest value of the 16- or 32-bit integer field `field` over every
  // record, read by the store in one statement; 0 when the table is empty.
  // kInvalidValue (nothing read) when the table has no such integer field.
  Status Highest(const std::string& field, std::int64_t* out);
  // Deletes every record; *deleted (when given) receives the number.
  Status DeleteAll(std::int64_t* deleted = nullptr);
  // Deletes the records that match `where`. An empty clause deletes all.
  Status Delete(const SqlClause& where, std::int64_t* deleted = nullptr);

  // The order of two records in key `key`: <0, 0 or >0 by the key's
  // segments alone, exactly as the table orders them (texts and byte
  // strings byte by byte, numbers by value). Records that tie are ordered
  // by their rowid in the table; a layer that merges pending records with
  // the table's (the record cache) breaks ties itself.
  int CompareKeys(int key, const std::uint8_t* a, const std::uint8_t* b) const;

  // The connection's record of this table's row writes, shared by every
  // Table of the name (Database::RowWrites).
  Database::RowWrites& row_writes() const { return *row_writes_; }

 private:
  friend class Database;
  friend class Cursor;
  Table(Database& db, TableDef def);
  // The statements' texts; the read by rowid prepared as well when `judge`
  // (the open proves the stored table has the layout's columns), else at
  // its first use.
  Status Prepare(bool judge = true);

  Database* db_;
  TableDef def_;
  std::unique_ptr<TableStatements> statements_;
  Database::RowWrites* row_writes_;
  // Each key's compare, worked out once from def_: the segments in key
  // order, where byte-ordered segments (texts, byte strings) that follow
  // one another in the record compare as one run of bytes.
  struct KeyRun {
    int offset = 0;
    int size = 0;
    core::FieldShape shape;
    bool bytes = false;
  };
  std::vector<std::vector<KeyRun>> key_runs_;
};

}  // namespace host::db
