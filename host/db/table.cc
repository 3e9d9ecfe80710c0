#include "host/db/table.h"

#include <cstring>

#include "bind_values.h"
#include "host/core/field_type.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "key_compare.h"
#include "sql_names.h"
#include "table_statements.h"
#include "write_scope.h"

namespace host::db {

namespace {

std::string Marks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

std::string Where(const SqlClause& where) {
  return where.text.empty() ? "" : " WHERE (" + where.text + ")";
}

}  // namespace

Table::Table(Database& db, TableDef def)
    : db_(&db),
      def_(std::move(def)),
      statements_(std::make_unique<TableStatements>()),
      row_writes_(&db.RowWritesOf(def_.name)) {
  for (const KeyDef& k : def_.keys) {
    std::vector<KeyRun>& runs = key_runs_.emplace_back();
    for (int s : k.segments) {
      const FieldDef& f = def_.fields[s];
      const bool bytes = f.type == core::FieldType::kText || f.type == core::FieldType::kBytes;
      // Bytes compared one after the other are one compare of them all.
      if (bytes && !runs.empty() && runs.back().bytes &&
          runs.back().offset + runs.back().size == f.offset) {
        runs.back().size += f.size;
        continue;
      }
      runs.push_back(KeyRun{f.offset, f.size, f.shape(), bytes});
    }
  }
}

Table::~Table() = default;

Status Table::Prepare(bool judge) {
  const std::string t = Quoted(def_.name);
  std::string cols, sets;
  for (const FieldDef& f : def_.fields) {
    if (!cols.empty()) {
      cols += ", ";
      sets += ", ";
    }
    cols += Quoted(f.name);
    sets += Quoted(f.name) + " = ?";
  }
  // The read by rowid names every field: prepared anew here, it tells a stored
  // table without them at the open. Insert, rewrite and delete wait for
  // their first use (TableStatements).
  const std::string by_row = " WHERE " + Quoted(kRowIdColumn) + " = ?";
  statements_->insert_sql = "INSERT INTO " + t + " (" + cols + ") VALUES (" +
                            Marks(def_.fields.size()) + ")" +
                            db_->connection().dialect().insert_returning;
  statements_->update_sql = "UPDATE " + t + " SET " + sets + by_row;
  statements_->erase_sql = "DELETE FROM " + t + by_row;
  statements_->by_rowid_sql = "SELECT " + SelectList(def_) + " FROM " + t + by_row;
  if (!judge) return status::kOk;
  if (engine::Result r =
          statements_->by_rowid.PrepareNew(db_->connection(), statements_->by_rowid_sql);
      r != engine::kOk)
    return db_->Fail(r, "prepare the statements of " + def_.name);
  // A server prepares a statement at its first run: the read by rowid is
  // judged now, so that a table the dictionary lists and the database has
  // lost is refused at the open on every engine.
  if (engine::Result r = statements_->by_rowid.get()->Describe(); r != engine::kOk)
    return db_->Fail(r, "prepare the statements of " + def_.name);
  return status::kOk;
}

Status Table::Count(std::int64_t* out) { return Count(SqlClause{}, out); }

Status Table::Count(const SqlClause& where, std::int64_t* out) {
  Statement stmt;
  const std::string what = "count the records of " + def_.name;
  engine::Result rc =
      stmt.Prepare(db_->connection(), "SELECT count(*) FROM " + Quoted(def_.name) + Where(where));
  if (rc == engine::kOk) {
    BindValues(stmt.get(), 1, where.params);
    rc = stmt.get()->Step();
  }
  if (rc != engine::kRow) return db_->Fail(rc, what);
  *out = stmt.get()->Int64(0);
  return status::kOk;
}

Status Table::Highest(const std::string& field, std::int64_t* out) {
  const int index = def_.FieldIndex(field);
  if (index < 0 || (def_.fields[index].type != core::FieldType::kInt16 &&
                    def_.fields[index].type != core::FieldType::kInt32))
    return db_->Refuse(status::kInvalidValue, def_.name + " has no integer field " + field);
  Statement stmt;
  engine::Result rc = stmt.Prepare(
      db_->connection(), "SELECT max(" + Quoted(field) + ") FROM " + Quoted(def_.name));
  if (rc == engine::kOk) rc = stmt.get()->Step();
  if (rc != engine::kRow) return db_->Fail(rc, "find the highest " + field + " of " + def_.name);
  *out = stmt.get()->Int64(0);  // NULL, for no records, reads as 0
  return status::kOk;
}

Status Table::DeleteAll(std::int64_t* deleted) { return Delete(SqlClause{}, deleted); }

Status Table::Delete(const SqlClause& where, std::int64_t* deleted) {
  const std::string what = "delete records of " + def_.name;
  WriteScope scope(*db_);
  if (scope.status() != status::kOk) return scope.status();
  Statement stmt;
  engine::Result rc =
      stmt.Prepare(db_->connection(), "DELETE FROM " + Quoted(def_.name) + Where(where));
  if (rc == engine::kOk) {
    BindValues(stmt.get(), 1, where.params);
    NoteWriteFor(WriteKind::kDeleteSet, def_.name);
    rc = stmt.get()->Step();
  }
  if (rc != engine::kDone) return db_->Fail(rc, what);
  const std::int64_t n = stmt.get()->Changes();
  if (Status s = scope.Commit(); s != status::kOk) return s;
  db_->NoteWrite();
  if (deleted) *deleted = n;
  return status::kOk;
}

int Table::CompareKeys(int key, const std::uint8_t* a, const std::uint8_t* b) const {
  // The order CompareKeyValues gives, by the runs worked out at the open.
  for (const KeyRun& r : key_runs_[static_cast<std::size_t>(key)]) {
    const int c = r.bytes ? std::memcmp(a + r.offset, b + r.offset, static_cast<std::size_t>(r.size))
                          : core::FieldCompare(r.shape, a + r.offset, b + r.offset);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace host::db
