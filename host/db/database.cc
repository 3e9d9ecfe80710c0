#include "host/db/database.h"

#include <sqlite3.h>

#include <vector>

#include "company_schema.h"
#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/db/filter_sqlite.h"
#include "host/db/server_locks.h"
#include "host/services/lock_table.h"
#include "kept_connections.h"
#include "sql_engine.h"

namespace host::db {

namespace {

Status OpenFailed(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return status::kHostFailure;
}

}  // namespace

Database::Database(std::string path, std::unique_ptr<engine::Connection> db)
    : path_(std::move(path)), db_(std::move(db)) {}

sqlite3* Database::handle() const {
  return db_->engine() == CompanyEngine::kSqlite ? static_cast<sqlite3*>(db_->NativeHandle())
                                                 : nullptr;
}

Status Database::Open(const std::string& path, std::unique_ptr<Database>* out,
                      std::string* error, const DatabaseOptions& options) {
  // Judge the file by its header before SQLite touches it: opening a foreign
  // WAL database would already create files beside it. The lock and key
  // files go by the file's own name, whatever name it was opened by.
  // A company on a server is judged by its tables once connected.
  const bool server = EngineOf(path) == CompanyEngine::kPostgres;
  std::string real = path;
  if (!server)
    if (Status s = OpenableCompanyFile(path, &real, error)) return s;
  const std::string name = CompanyDisplayName(path);

  engine::Options how;
  how.busy_timeout = options.busy_timeout;
  how.durable = options.durable;
  // A file's connection that a closed Database of the process gave back
  // (kept_connections.h) has had its set-up and schema read already.
  const std::string key = server ? std::string() : KeptConnectionKey(real, how);
  std::unique_ptr<engine::Connection> connection;
  PreparedStatements prepared;
  ConnectionLayouts layouts;
  const bool reused =
      !server && TakeKeptConnection(key, real, &connection, &prepared, &layouts);
  std::string why;
  if (!reused)
    if (const engine::Result r = engine::Connection::Open(real, how, &connection, &why);
        r != engine::kOk)
      return OpenFailed(error, r == engine::kDamaged
                                   ? name + ": the company database is damaged (" + why + ")"
                                   : why);
  engine::Connection& c = *connection;
  std::unique_ptr<Database> db(new Database(real, std::move(connection)));
  db->prepared_ = std::move(prepared);
  db->connection_layouts_ = std::move(layouts);
  sqlite3* handle = reused ? nullptr : db->handle();
  // journal_mode is kept in the file (set at creation); synchronous FULL
  // makes every outer commit durable before it returns. Reading the
  // dictionary tells a damaged file early.
  engine::Result r = engine::kOk;
  if (!server && !reused) {
    const std::string setup = std::string("PRAGMA synchronous = ") +
                              (options.durable ? "FULL" : "OFF") +
                              "; PRAGMA trusted_schema = OFF; SELECT count(*) FROM host_tables;";
    r = c.Execute(setup);
  }
  // The header judged above may lag behind a layout change still in the WAL.
  int version = 0;
  if (r == engine::kOk) r = ReadSchemaVersion(c, &version);
  if (server && r != engine::kDamaged && r != engine::kLost)
    if (std::string problem = ServerCompanyProblem(name, c, r, version); !problem.empty())
      return OpenFailed(error, std::move(problem));
  if (r == engine::kOk && version > static_cast<int>(kCompanySchemaVersion))
    return OpenFailed(error, CompanyFileProblem(path, CompanyFile::kNewer));
  if (r == engine::kOk && version < static_cast<int>(kCompanySchemaVersion))
    r = UpgradeCompanySchema(c);
  if (r == engine::kOk && handle && RegisterFilterFunctions(handle) != SQLITE_OK)
    r = engine::kError;
  if (r != engine::kOk) {
    if (r == engine::kDamaged)
      return OpenFailed(error, name + ": the company database is damaged (" +
                                   c.ErrorMessage() + ")");
    return OpenFailed(error, name + ": cannot open (" + c.ErrorMessage() + ")");
  }
  db->locks_ = options.locks;
  if (!db->locks_) {
    if (OpenCompanyLocks(real, &db->own_locks_, &why) != status::kOk)
      return OpenFailed(error, why);
    db->locks_ = db->own_locks_.get();
  }
  if (!server) {
    db->kept_key_ = key;
    NoteDatabaseOpened(key);
  }
  *out = std::move(db);
  return status::kOk;
}

Database::~Database() {
  if (db_ && depth_ > 0) {
    db_->Rollback();
    if (locks_) locks_->EndHold();
  }
  // A borrowed owner outlives us: give back what this connection took.
  if (locks_ && !own_locks_)
    for (const auto& [name, holders] : record_locks_) locks_->UnlockNow(name);
  if (!kept_key_.empty()) {
    if (!keep_connection_) {
      prepared_.clear();
      db_.reset();
    }
    GiveBackConnection(kept_key_, path_, std::move(db_), std::move(prepared_),
                       std::move(connection_layouts_));
  }
  prepared_.clear();
}

Status Database::Fail(engine::Result r, std::string_view what) {
  Status s = status::kHostFailure;
  if (r == engine::kDamaged) {
    last_error_ = "the company database is damaged (" + std::string(what) + ": " +
                  db_->ErrorMessage() + ")";
  } else {
    last_error_ = std::string(what) + ": " + db_->ErrorMessage();
    if (r == engine::kUnique) {
      // What a user reads: the key is taken, not the database's wording.
      last_error_ = std::string(what) + ": a record with this key already exists";
      s = kDuplicateKey;
    } else if (r == engine::kBusy)
      s = status::kLockTimeout;
  }
  // Some failures (a full disk, an I/O error, a lost connection) make the
  // engine roll back the whole transaction on its own; the nesting then
  // ends here too.
  if (depth_ > 0 && !db_->InTransaction()) {
    depth_ = marked_ = savepoints_ = 0;
    ++hold_serial_;
    NoteWrite();
    ReleaseDeferredLocks();
  }
  return s;
}

Status Database::Refuse(Status s, std::string_view what) {
  last_error_ = std::string(what);
  return s;
}

Status Database::LockRecord(const std::string& name) {
  if (auto it = record_locks_.find(name); it != record_locks_.end()) {
    ++it->second;
    return status::kOk;
  }
  const Status s = locks_->LockRecord(name);
  if (s == status::kLockBusy) return Refuse(s, "the record is locked by another session");
  if (s != status::kOk) return Refuse(s, "cannot lock the record (lock file)");
  record_locks_.emplace(name, 1);
  return status::kOk;
}

void Database::UnlockRecord(const std::string& name) {
  auto it = record_locks_.find(name);
  if (it == record_locks_.end() || it->second == 0) return;
  if (--it->second == 0 && depth_ == 0) {
    locks_->UnlockRecords({name});
    record_locks_.erase(it);
  }
}

Status Database::CheckRecordFree(const std::string& name) {
  if (record_locks_.count(name)) return status::kOk;
  const Status s = locks_->TestRecord(name);
  if (s == status::kOk) return s;
  if (s == status::kLockBusy) return Refuse(s, "the record is locked by another session");
  return Refuse(s, "cannot test the record's lock (lock file)");
}

// The record locks given back during the transaction, freed together.
void Database::ReleaseDeferredLocks() {
  std::vector<std::string> names;
  for (auto it = record_locks_.begin(); it != record_locks_.end();) {
    if (it->second == 0) {
      names.push_back(it->first);
      it = record_locks_.erase(it);
    } else {
      ++it;
    }
  }
  if (!names.empty()) locks_->UnlockRecords(names);
}

}  // namespace host::db
