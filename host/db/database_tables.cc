// Database::CreateTable, DropTable, DescribeTable and OpenTable: a view
// table's SQL table and indexes together with its dictionary entry.
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/write_observer.h"
#include "host/db/table.h"
#include "layout.h"
#include "sql_exec.h"
#include "sql_names.h"
#include "statement.h"
#include "write_scope.h"

namespace host::db {

namespace {

std::string Lowered(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Status Database::CreateTable(const TableDef& def) {
  return CreateTables(std::span<const TableDef>(&def, 1));
}

// Every check comes before the first statement that changes the schema, and
// every dictionary row after the last: each schema change makes SQLite
// prepare again every statement used after it, so writing one table's
// layout between two tables' SQL would prepare the dictionary's statements
// once per table.
Status Database::CreateTables(std::span<const TableDef> defs) {
  std::string why;
  for (const TableDef& def : defs)
    if (ValidateTableDef(def, &why) != status::kOk) return Refuse(status::kInvalidValue, why);
  WriteScope scope(*this);
  if (scope.status() != status::kOk) return scope.status();
  // Names the schema already holds, in the one case SQLite compares them in
  // (names are ASCII letters, digits and _).
  std::set<std::string> taken;
  Status s = RunSql(*this, connection().dialect().schema_names, {},
                    [&](engine::Statement& r) { taken.insert(Lowered(ColumnText(r, 0))); });
  if (s != status::kOk) return s;
  // Names the dictionary holds (it compares them without case too): only
  // their layouts are read, to be compared; a name it does not hold has no
  // layout to read.
  std::set<std::string> described;
  s = RunSql(*this, "SELECT name FROM host_tables", {},
             [&](engine::Statement& r) { described.insert(Lowered(ColumnText(r, 0))); },
             "read the dictionary");
  if (s != status::kOk) return s;
  std::map<std::string, const TableDef*> fresh;  // lowered name -> definition
  std::vector<const TableDef*> order;
  for (const TableDef& def : defs) {
    const std::string lowered = Lowered(def.name);
    if (auto it = fresh.find(lowered); it != fresh.end()) {
      if (it->second->name == def.name && SameLayout(def, *it->second)) continue;
      return Refuse(kTableMismatch, "table " + def.name + " is given twice with two layouts");
    }
    if (described.count(lowered)) {
      TableDef stored;
      s = ReadLayout(*this, def.name, &stored);
      if (s != status::kOk) return s;
      if (stored.name == def.name && SameLayout(def, stored)) continue;
      return Refuse(kTableMismatch, "table " + stored.name + " exists with another layout");
    }
    if (taken.count(lowered))
      return Refuse(status::kHostFailure,
                    "a table named " + def.name + " exists outside the dictionary");
    fresh.emplace(lowered, &def);
    order.push_back(&def);
  }
  for (const TableDef* def : order) {
    NoteWriteFor(WriteKind::kSchema, def->name);
    s = RunSql(*this, CreateTableSql(connection().dialect(), *def), {}, {},
               "create table " + def->name);
    for (std::size_t k = 0; s == status::kOk && k < def->keys.size(); ++k)
      s = RunSql(*this, CreateIndexSql(connection().dialect(), *def, static_cast<int>(k)), {}, {},
                 "create the keys of " + def->name);
    for (std::size_t i = 0; s == status::kOk && i < def->indexes.size(); ++i)
      s = RunSql(*this, CreateStorageIndexSql(*def, static_cast<int>(i)), {}, {},
                 "create the indexes of " + def->name);
    if (s != status::kOk) break;
  }
  for (std::size_t i = 0; s == status::kOk && i < order.size(); ++i)
    s = WriteLayout(*this, *order[i]);
  if (s == status::kOk) s = scope.Commit();
  if (!order.empty()) NoteWrite();
  return s;
}

Status Database::DropTable(std::string_view name) {
  WriteScope scope(*this);
  if (scope.status() != status::kOk) return scope.status();
  TableDef stored;
  Status s = ReadLayout(*this, name, &stored);
  if (s != status::kOk) return s;
  NoteWriteFor(WriteKind::kSchema, stored.name);
  s = RunSql(*this, "DROP TABLE " + Quoted(stored.name), {}, {}, "drop table " + stored.name);
  // Its storage indexes went with it.
  std::erase_if(indexed_, [&](const std::string& index) {
    return index.rfind(stored.name + "$i", 0) == 0;
  });
  if (s == status::kOk) s = EraseLayout(*this, stored.name);
  if (s == status::kOk) s = scope.Commit();
  NoteWrite();
  return s;
}

Status Database::DescribeTable(std::string_view name, TableDef* out) {
  if (KeptLayout(name, out)) return status::kOk;
  if (ConnectionLayouts::Stamp stamp; LayoutStamp(&stamp) && ConnectionLayout(stamp, name, out))
    return status::kOk;
  return ReadLayout(*this, name, out);
}

Status Database::AddKey(std::string_view name, int number, const KeyDef& key) {
  TableDef stored;
  if (Status s = ReadLayout(*this, name, &stored); s != status::kOk) return s;
  const std::string table = "table " + stored.name;
  const int stored_keys = static_cast<int>(stored.keys.size());
  if (number >= 0 && number < stored_keys) {
    const KeyDef& have = stored.keys[number];
    if (have.unique() == key.unique() && have.segments == key.segments) return status::kDbOk;
    return Refuse(kTableMismatch, table + ": key " + std::to_string(number) +
                                      " is stored as another key");
  }
  if (number != stored_keys)
    return Refuse(status::kInvalidValue, table + ": key " + std::to_string(number) +
                                             " is not its next key (" +
                                             std::to_string(stored_keys) + ")");
  if (key.segments.empty())
    return Refuse(status::kInvalidValue, table + ": a key needs segments");
  for (int segment : key.segments)
    if (segment < 0 || segment >= static_cast<int>(stored.fields.size()))
      return Refuse(status::kInvalidValue,
                    table + ": a key segment names no stored field");
  stored.keys.push_back(key);
  WriteScope scope(*this);
  if (scope.status() != status::kOk) return scope.status();
  Status s = RunSql(*this, CreateIndexSql(connection().dialect(), stored, number), {}, {},
                    "add key " + std::to_string(number) + " to " + stored.name);
  if (s == status::kOk) s = WriteLayout(*this, stored);
  if (s == status::kOk) s = scope.Commit();
  NoteWrite();
  return s;
}

Database::RowWrites& Database::RowWritesOf(std::string_view table) {
  std::string name(table);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return row_writes_[name];
}

bool Database::KnownAbsent(std::string_view table) const {
  if (absent_hold_ != hold_serial_ || absent_reset_ != reset_generation_ || !WriteHeld())
    return false;
  for (const std::string& name : absent_)
    if (name == table) return true;
  return false;
}

void Database::NoteAbsent(std::string_view table) {
  if (!WriteHeld()) return;
  if (absent_hold_ != hold_serial_ || absent_reset_ != reset_generation_) {
    absent_.clear();
    absent_hold_ = hold_serial_;
    absent_reset_ = reset_generation_;
  }
  // A few names at most (the tables a run looks for and does not have).
  if (absent_.size() < 16) absent_.emplace_back(table);
}

Status Database::ReadStorageIndexes(TableDef* def) {
  def->indexes.clear();
  for (int i = 0;; ++i) {
    const std::string name = StorageIndexName(def->name, i);
    std::vector<int> fields;
    bool unknown = false;
    const Status s = RunSql(*this, connection().dialect().index_columns, {std::string_view(name)},
                            [&](engine::Statement& r) {
                              fields.push_back(def->FieldIndex(std::string(ColumnText(r, 0))));
                              unknown = unknown || fields.back() < 0;
                            }, "read the indexes of " + def->name);
    if (s != status::kOk) return s;
    if (fields.empty()) return status::kOk;
    if (unknown)
      return Refuse(kTableMismatch, "table " + def->name + ": storage index " +
                                        std::to_string(i) + " names a field it does not hold");
    def->indexes.push_back(std::move(fields));
  }
}

void Database::MakeStorageIndexes(const TableDef& def) {
  for (std::size_t i = 0; i < def.indexes.size(); ++i) {
    const std::string name = StorageIndexName(def.name, static_cast<int>(i));
    if (indexed_.count(name)) continue;
    bool found = false;
    if (RunSql(*this, connection().dialect().index_columns, {std::string_view(name)},
               [&](engine::Statement&) { found = true; }) != status::kOk)
      return;
    if (found) {
      indexed_.insert(name);
      continue;
    }
    // Made where the connection may write at once: not under a read
    // snapshot (a write would end it) nor in a transaction that only reads;
    // in a savepoint of the caller's write transaction, else in a
    // transaction of its own. It changes no record: the write observer is
    // not told, so an open counts no change and no commit of its own. What
    // fails (another writer past the busy wait, a file opened read only)
    // leaves the table as it was, for a later open to try again.
    engine::Connection& c = connection();
    if (reading_ || (c.InTransaction() && !c.WriteHeld())) return;
    const bool outer = !c.InTransaction();
    const std::string sql = CreateStorageIndexSql(def, static_cast<int>(i));
    if (outer) {
      if (c.BeginWrite() != engine::kOk) return;
      if (c.Execute(sql) != engine::kOk || c.Commit() != engine::kOk) {
        c.Rollback();
        return;
      }
    } else {
      if (c.Savepoint("qm_index") != engine::kOk) return;
      const bool made = c.Execute(sql) == engine::kOk;
      if (!made) c.RollbackTo("qm_index");
      c.Release("qm_index");
      if (!made) return;
    }
  }
}

Status Database::OpenTable(const TableDef& def, std::unique_ptr<Table>* out, bool exact) {
  TableDef stored;
  const bool kept = KeptLayout(def.name, &stored);
  // A layout the connection read and proved under the stamp that holds
  // now: neither the dictionary nor the schema changed since.
  ConnectionLayouts::Stamp stamp;
  const bool stamped = !kept && LayoutStamp(&stamp);
  const bool proved = kept || (stamped && ConnectionLayout(stamp, def.name, &stored));
  if (!proved)
    if (Status s = ReadLayout(*this, def.name, &stored); s != status::kOk) return s;
  std::string why;
  if (CheckFit(def, stored, exact, &why) != status::kOk) return Refuse(kTableMismatch, why);
  if (!def.indexes.empty()) MakeStorageIndexes(def);
  std::unique_ptr<Table> table(new Table(*this, std::move(stored)));
  if (Status s = table->Prepare(/*judge=*/!proved); s != status::kOk) return s;
  if (!kept) KeepLayout(def.name, table->def());
  if (stamped && !proved) connection_layouts_.tables.insert_or_assign(def.name, table->def());
  *out = std::move(table);
  return status::kOk;
}

Status Database::OpenTable(std::string_view name, std::unique_ptr<Table>* out) {
  TableDef stored;
  if (Status s = DescribeTable(name, &stored); s != status::kOk) return s;
  return OpenTable(stored, out, /*exact=*/true);
}

bool Database::LayoutStamp(ConnectionLayouts::Stamp* out) {
  sqlite3* file = handle();
  if (file == nullptr || db_->WriteHeld()) return false;
  engine::Statement* stmt = nullptr;
  if (Prepared("SELECT d.data_version, s.schema_version FROM pragma_data_version AS d, "
               "pragma_schema_version AS s",
               &stmt) != engine::kOk ||
      stmt->Busy())
    return false;
  const StatementUse use(stmt);
  if (stmt->Step() != engine::kRow) return false;
  out->data_version = stmt->Int64(0);
  out->schema_version = stmt->Int64(1);
  out->changes = sqlite3_total_changes64(file);
  return true;
}

bool Database::ConnectionLayout(const ConnectionLayouts::Stamp& stamp, std::string_view table,
                                TableDef* out) {
  if (connection_layouts_.stamp != stamp) {
    connection_layouts_.tables.clear();
    connection_layouts_.stamp = stamp;
    return false;
  }
  const auto it = connection_layouts_.tables.find(table);
  if (it == connection_layouts_.tables.end()) return false;
  *out = it->second;
  return true;
}

bool Database::KeptLayout(std::string_view table, TableDef* out) const {
  if (layouts_hold_ != hold_serial_ || layouts_reset_ != reset_generation_ || !WriteHeld())
    return false;
  const auto it = layouts_.find(table);
  if (it == layouts_.end()) return false;
  *out = it->second;
  return true;
}

void Database::KeepLayout(std::string_view name, const TableDef& stored) {
  if (!WriteHeld()) return;
  if (layouts_hold_ != hold_serial_ || layouts_reset_ != reset_generation_) {
    layouts_.clear();
    layouts_hold_ = hold_serial_;
    layouts_reset_ = reset_generation_;
  }
  layouts_.insert_or_assign(std::string(name), stored);
}

}  // namespace host::db
