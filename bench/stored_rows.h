// The rows that a run through the views wrote to one table, kept so that the
// table store alone, or plain SQLite, can write the very same rows again: the
// plain sides of a benchmark that compares a view path with the store and
// with SQLite; and the timed loop the sides share.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"

namespace qm::bench {

// Writes the number `v` into a numeric field of a record buffer as its type
// holds it: 16-bit and 32-bit integers and booleans, packed decimals, dates
// and times, reals. Texts and byte strings are left as they are.
inline void PutNumber(const host::db::FieldDef& f, std::int64_t v, std::uint8_t* p) {
  using host::core::FieldType;
  switch (f.type) {
    case FieldType::kInt16:
    case FieldType::kBool: {
      const auto x = static_cast<std::int16_t>(v);
      std::memcpy(p, &x, 2);
      break;
    }
    case FieldType::kInt32: {
      const auto x = static_cast<std::int32_t>(v);
      std::memcpy(p, &x, 4);
      break;
    }
    case FieldType::kReal: {
      const auto x = static_cast<double>(v);
      std::memcpy(p, &x, 8);
      break;
    }
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDecimal:
      host::core::PackedWriteUnscaled(v, f.size, p);
      break;
    default:
      break;
  }
}

struct StoredRows {
  std::unique_ptr<host::db::Table> table;
  std::vector<std::vector<std::uint8_t>> records;

  // Opens the table and reads every row in key order; false when the table
  // cannot be opened.
  bool Read(host::db::Database& db, const char* name) {
    if (db.OpenTable(name, &table) != 0) return false;
    records.clear();
    host::db::Cursor walk(*table);
    std::vector<std::uint8_t> record(table->def().record_length);
    for (host::Status s = walk.First(0, 0, record.data()); s == 0; s = walk.Next(record.data()))
      records.push_back(record);
    return true;
  }

  // Inserts every row kept: 0, or the first failing insert's status.
  host::Status InsertAll() {
    host::db::Cursor cursor(*table);
    for (const auto& record : records)
      if (const host::Status s = cursor.Insert(record.data()); s != 0) return s;
    return 0;
  }
};

// A plain SQLite database file at `path` (WAL; synchronous FULL when
// `durable`, else OFF); aborts when it cannot be opened.
inline sqlite3* OpenPlainFile(const std::string& path, bool durable) {
  sqlite3* db = nullptr;
  const std::string pragmas = std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = ") +
                              (durable ? "FULL;" : "OFF;");
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
  return db;
}

// A table of the same columns (STRICT) and one index per key, in a plain
// SQLite database of its own (OpenPlainFile) or, named `name`, in one the
// caller keeps open longer, written through prepared statements (insert,
// update and delete by row_id) that convert each record buffer as the store
// does: text and bytes as blobs, numbers as integers, reals as doubles.
class PlainTable {
 public:
  PlainTable(const host::db::TableDef& def, bool durable) : def_(def) {
    char pattern[] = "/tmp/qm-plain-bench-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    dir_ = pattern;
    owned_ = OpenPlainFile(dir_ + "/plain.db", durable);
    Create(owned_, "t");
  }
  PlainTable(const host::db::TableDef& def, sqlite3* db, const std::string& name) : def_(def) {
    Create(db, name);
  }
  ~PlainTable() {
    for (sqlite3_stmt* stmt : {insert_, update_, erase_}) sqlite3_finalize(stmt);
    if (owned_ != nullptr) sqlite3_close(owned_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  PlainTable(const PlainTable&) = delete;
  PlainTable& operator=(const PlainTable&) = delete;

  // The table is t (or the name given), its columns c0, c1, ... in the order
  // of the fields.
  sqlite3* db() const { return db_; }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  // Inserts every record; aborts on a failure.
  void InsertAll(const std::vector<std::vector<std::uint8_t>>& records) {
    for (const auto& record : records) Insert(record.data());
  }
  void Insert(const std::uint8_t* record) {
    BindRecord(insert_, record);
    Done(insert_);
  }
  // Rewrites every column of the row `rowid` (as the store rewrites a
  // record), or deletes it; aborts on a failure.
  void Update(std::int64_t rowid, const std::uint8_t* record) {
    BindRecord(update_, record);
    sqlite3_bind_int64(update_, static_cast<int>(def_.fields.size()) + 1, rowid);
    Done(update_);
  }
  void Delete(std::int64_t rowid) {
    sqlite3_bind_int64(erase_, 1, rowid);
    Done(erase_);
  }

 private:
  // Binds the record's fields to parameters 1, 2, ... in field order.
  void BindRecord(sqlite3_stmt* stmt, const std::uint8_t* record) {
    using host::core::FieldType;
    int col = 1;
    for (const host::db::FieldDef& f : def_.fields) {
      const std::uint8_t* p = record + f.offset;
      switch (f.type) {
        case FieldType::kText:
        case FieldType::kBytes:
          sqlite3_bind_blob(stmt, col, p, f.size, SQLITE_STATIC);
          break;
        case FieldType::kInt16:
        case FieldType::kBool: {
          std::int16_t v;
          std::memcpy(&v, p, 2);
          sqlite3_bind_int(stmt, col, v);
          break;
        }
        case FieldType::kInt32: {
          std::int32_t v;
          std::memcpy(&v, p, 4);
          sqlite3_bind_int(stmt, col, v);
          break;
        }
        case FieldType::kReal: {
          double v;
          std::memcpy(&v, p, 8);
          sqlite3_bind_double(stmt, col, v);
          break;
        }
        default: {
          host::core::Int128 v = 0;
          host::core::PackedReadUnscaled(p, f.size, &v);
          sqlite3_bind_int64(stmt, col, static_cast<std::int64_t>(v));
        }
      }
      ++col;
    }
  }
  static void Done(sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
    sqlite3_reset(stmt);
  }

  void Create(sqlite3* db, const std::string& name) {
    db_ = db;
    const host::db::TableDef& def = def_;
    std::string create = "CREATE TABLE " + name + " (row_id INTEGER PRIMARY KEY";
    std::string cols, marks, sets;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      const bool blob = def.fields[i].type == host::core::FieldType::kText ||
                        def.fields[i].type == host::core::FieldType::kBytes;
      const bool real = def.fields[i].type == host::core::FieldType::kReal;
      create += ", c" + std::to_string(i) + (blob ? " BLOB" : real ? " REAL" : " INTEGER");
      cols += (cols.empty() ? "c" : ", c") + std::to_string(i);
      marks += marks.empty() ? "?" : ", ?";
      sets += (sets.empty() ? "c" : ", c") + std::to_string(i) + " = ?";
    }
    create += ") STRICT;";
    for (std::size_t k = 0; k < def.keys.size(); ++k) {
      create += std::string("CREATE ") + (def.keys[k].unique() ? "UNIQUE " : "") + "INDEX " +
                name + "_k" + std::to_string(k) + " ON " + name + " (";
      for (std::size_t i = 0; i < def.keys[k].segments.size(); ++i)
        create += (i ? ", c" : "c") + std::to_string(def.keys[k].segments[i]);
      create += ");";
    }
    const std::string insert = "INSERT INTO " + name + " (" + cols + ") VALUES (" + marks + ")";
    const std::string update = "UPDATE " + name + " SET " + sets + " WHERE row_id = ?";
    const std::string erase = "DELETE FROM " + name + " WHERE row_id = ?";
    if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, update.c_str(), -1, &update_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, erase.c_str(), -1, &erase_, nullptr) != SQLITE_OK)
      std::abort();
  }

  host::db::TableDef def_;
  std::string dir_;
  sqlite3* owned_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
};

// Each iteration: `clear` outside the timing, then `work` in one
// transaction of `db` (a failing begin or commit aborts the run).
template <class Clear, class Work>
void EachInOneTransaction(benchmark::State& state, host::db::Database& db, Clear clear,
                          Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    clear();
    state.ResumeTiming();
    if (db.Begin() != 0) std::abort();
    work();
    if (db.Commit() != 0) std::abort();
  }
}

}  // namespace qm::bench
