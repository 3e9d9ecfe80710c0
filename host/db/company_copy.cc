// CopyCompany: every table of a company read from one snapshot of the
// source and written in one transaction on an empty target.
#include "host/db/company_copy.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "company_schema.h"
#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "sql_engine.h"
#include "sql_names.h"

namespace host::db {

namespace {

// A table to copy: its name, and for a view table its stored layout.
struct CopiedTable {
  std::string name;
  bool view = false;
  TableDef def;
};

// The name a statement of CompanySchema creates ("CREATE TABLE name (").
std::string CreatedName(std::string_view ddl) {
  constexpr std::string_view kCreate = "CREATE TABLE ";
  const std::size_t from = ddl.find(kCreate) + kCreate.size();
  return std::string(ddl.substr(from, ddl.find_first_of(" (", from) - from));
}

// The copy's target: a build beside a path, or a server's empty database,
// with a write transaction open on it.
class Target {
 public:
  Status Open(const std::string& to, std::string* error) {
    name_ = CompanyDisplayName(to);
    std::string why;
    if (EngineOf(to) == CompanyEngine::kPostgres) {
      if (Status s = OpenEmptyServerDatabase(to, &c_, error)) return s;
      engine::Result r = c_->BeginWrite();
      if (r == engine::kOk) r = WriteServerSchema(*c_);
      return r == engine::kOk ? status::kOk : Failed(error);
    }
    if (Status s = CompanyBuild::Begin(to, &build_, error)) return s;
    engine::Options how;
    how.wal = false;  // the build keeps its rollback journal until Finish
    if (engine::Connection::Open(build_->file(), how, &c_, &why) != engine::kOk) {
      if (error) *error = name_ + ": cannot create (" + why + "); nothing copied";
      return status::kHostFailure;
    }
    return c_->BeginWrite() == engine::kOk ? status::kOk : Failed(error);
  }

  engine::Connection& connection() { return *c_; }

  // The engine's failure, the transaction rolled back: *error says so.
  Status Failed(std::string* error, std::string_view what = {}) {
    const std::string why = what.empty() ? c_->ErrorMessage() : std::string(what);
    if (c_->InTransaction()) c_->Rollback();
    if (error) *error = name_ + ": cannot copy (" + why + "); nothing copied";
    return status::kHostFailure;
  }

  Status Commit(std::string* error) {
    if (c_->Commit() != engine::kOk) return Failed(error);
    c_.reset();
    if (build_ && build_->Finish(error) != status::kOk) return status::kHostFailure;
    return status::kOk;
  }

 private:
  std::string name_;
  std::unique_ptr<CompanyBuild> build_;  // a file's: removed unless finished
  std::unique_ptr<engine::Connection> c_;
};

Status CountRows(engine::Connection& c, const std::string& table, std::int64_t* out) {
  std::unique_ptr<engine::Statement> st;
  engine::Result r = c.Prepare("SELECT count(*) FROM " + Quoted(table), &st);
  if (r == engine::kOk) r = st->Step();
  if (r != engine::kRow) return status::kHostFailure;
  *out = st->Int64(0);
  return status::kOk;
}

// Every row of `table` from `from` into the same table of `to`, each column
// bound as the source gives it. *rows: the rows copied; *top: the highest
// first column (a view table's row id).
engine::Result CopyRows(engine::Connection& from, engine::Connection& to, const std::string& table,
                        std::int64_t* rows, std::int64_t* top, std::string* why) {
  std::unique_ptr<engine::Statement> read, write;
  engine::Result r = from.Prepare("SELECT * FROM " + Quoted(table), &read);
  if (r != engine::kOk) {
    *why = "reading " + table + ": " + from.ErrorMessage();
    return r;
  }
  *rows = *top = 0;
  while ((r = read->Step()) == engine::kRow) {
    const int columns = read->ColumnCount();
    if (!write) {
      std::string sql = "INSERT INTO " + Quoted(table) + " VALUES (";
      for (int i = 0; i < columns; ++i) sql += i ? ", ?" : "?";
      if ((r = to.Prepare(sql + ")", &write)) != engine::kOk) break;
    }
    for (int i = 0; i < columns; ++i) {
      switch (read->Type(i)) {
        case engine::ColumnType::kNull: write->BindNull(i + 1); break;
        case engine::ColumnType::kInteger: write->BindInt64(i + 1, read->Int64(i)); break;
        case engine::ColumnType::kReal: write->BindDouble(i + 1, read->Double(i)); break;
        case engine::ColumnType::kText: write->BindText(i + 1, read->Text(i)); break;
        case engine::ColumnType::kBlob: {
          const auto bytes = read->Bytes(i);
          write->BindBlob(i + 1, bytes.data(), bytes.size());
          break;
        }
      }
    }
    if (columns > 0 && read->Type(0) == engine::ColumnType::kInteger && read->Int64(0) > *top)
      *top = read->Int64(0);
    if ((r = write->Step()) != engine::kDone) break;
    write->Reset();
    ++*rows;
  }
  if (r == engine::kDone) return engine::kOk;
  *why = "copying " + table + ": " +
         (r == engine::kUnique ? std::string("a row repeats a unique key") : to.ErrorMessage());
  return r == engine::kOk ? engine::kError : r;
}

}  // namespace

Status CopyCompany(const std::string& from, const std::string& to, const CopyProgress& progress,
                   CopyCounts* counts, std::string* error) {
  const std::string from_name = CompanyDisplayName(from);
  std::unique_ptr<Database> source;
  if (Status s = Database::Open(from, &source, error)) return s;
  if (Status s = source->BeginReadSnapshot()) {
    if (error) *error = from_name + ": cannot read (" + source->last_error() + "); nothing copied";
    return s;
  }
  // The tables: the host's own, then every view table the dictionary holds.
  std::vector<CopiedTable> tables;
  for (std::string_view ddl : CompanySchema()) tables.push_back({CreatedName(ddl), false, {}});
  std::vector<std::string> views;
  Status s = ListLayouts(*source, &views);
  for (std::size_t i = 0; s == status::kOk && i < views.size(); ++i) {
    CopiedTable t{views[i], true, {}};
    s = ReadLayout(*source, views[i], &t.def);
    if (s == status::kOk) s = source->ReadStorageIndexes(&t.def);
    t.name = t.def.name;
    tables.push_back(std::move(t));
  }
  if (s != status::kOk) {
    if (error) *error = from_name + ": " + source->last_error() + "; nothing copied";
    return status::kHostFailure;
  }

  Target target;
  if (Status t = target.Open(to, error)) return t;
  engine::Connection& out = target.connection();
  for (const CopiedTable& t : tables) {
    if (!t.view) continue;
    engine::Result r = out.Execute(CreateTableSql(out.dialect(), t.def));
    for (std::size_t k = 0; r == engine::kOk && k < t.def.keys.size(); ++k)
      r = out.Execute(CreateIndexSql(out.dialect(), t.def, static_cast<int>(k)));
    for (std::size_t i = 0; r == engine::kOk && i < t.def.indexes.size(); ++i)
      r = out.Execute(CreateStorageIndexSql(t.def, static_cast<int>(i)));
    if (r != engine::kOk) return target.Failed(error, "creating " + t.name + ": " + out.ErrorMessage());
  }
  CopyCounts done;
  std::vector<std::int64_t> copied;
  for (const CopiedTable& t : tables) {
    std::int64_t rows = 0, top = 0;
    std::string why;
    if (CopyRows(source->connection(), out, t.name, &rows, &top, &why) != engine::kOk)
      return target.Failed(error, why);
    if (t.view && top > 0 && out.dialect().row_id_restart) {
      std::unique_ptr<engine::Statement> restart;
      const std::string quoted = Quoted(t.name);
      engine::Result r = out.Prepare(out.dialect().row_id_restart, &restart);
      if (r == engine::kOk) {
        restart->BindText(1, quoted);
        restart->BindInt64(2, top);
        r = restart->Step();
      }
      if (r != engine::kRow && r != engine::kDone)
        return target.Failed(error, "numbering " + t.name + ": " + out.ErrorMessage());
    }
    copied.push_back(rows);
    done.rows += rows;
    ++done.tables;
    if (progress) progress(done.tables, static_cast<int>(tables.size()));
  }
  // The check: every table there on both sides with as many rows as were
  // copied, and the target's dictionary as long as the source's.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    std::int64_t here = -1, there = -1;
    if (CountRows(source->connection(), tables[i].name, &here) != status::kOk ||
        CountRows(out, tables[i].name, &there) != status::kOk || here != copied[i] ||
        there != copied[i])
      return target.Failed(error, "the count of " + tables[i].name + " differs: " +
                                      std::to_string(here) + " rows in " + from_name + ", " +
                                      std::to_string(there) + " copied");
  }
  std::int64_t described = -1;
  if (CountRows(out, "host_tables", &described) != status::kOk ||
      described != static_cast<std::int64_t>(views.size()))
    return target.Failed(error, "the dictionary's count of tables differs");
  if (Status c = target.Commit(error)) return c;
  if (counts) *counts = done;
  return status::kOk;
}

}  // namespace host::db
