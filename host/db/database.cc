#include "host/db/database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <vector>

#include "company_schema.h"
#include "host/db/company.h"
#include "host/db/filter_sqlite.h"
#include "host/db/server_locks.h"
#include "host/services/lock_table.h"

namespace host::db {

namespace {

Status OpenFailed(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return status::kHostFailure;
}

}  // namespace

Database::Database(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

Status Database::Open(const std::string& path, std::unique_ptr<Database>* out,
                      std::string* error, const DatabaseOptions& options) {
  // Judge the file by its header before SQLite touches it: opening a foreign
  // WAL database would already create files beside it. The lock and key
  // files go by the file's own name, whatever name it was opened by.
  std::string real;
  if (Status s = OpenableCompanyFile(path, &real, error)) return s;

  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(real.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  std::unique_ptr<Database> db(new Database(real, handle));
  if (rc != SQLITE_OK)
    return OpenFailed(error, path + ": cannot open (" + sqlite3_errstr(rc) + ")");
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, static_cast<int>(options.busy_timeout.count()));
  // journal_mode is kept in the file (set at creation); synchronous FULL
  // makes every outer commit durable before it returns. Reading the
  // dictionary tells a damaged file early.
  const std::string setup = std::string("PRAGMA synchronous = ") +
                            (options.durable ? "FULL" : "OFF") +
                            "; PRAGMA trusted_schema = OFF; PRAGMA temp_store = MEMORY; SELECT count(*) FROM host_tables;";
  rc = sqlite3_exec(handle, setup.c_str(), nullptr, nullptr, nullptr);
  // The header judged above may lag behind a layout change still in the WAL.
  int version = 0;
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(
        handle, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
          return 0;
        },
        &version, nullptr);
  if (rc == SQLITE_OK && version > static_cast<int>(kCompanySchemaVersion))
    return OpenFailed(error, CompanyFileProblem(path, CompanyFile::kNewer));
  if (rc == SQLITE_OK && version < static_cast<int>(kCompanySchemaVersion))
    rc = UpgradeCompanySchema(handle);
  if (rc == SQLITE_OK) rc = RegisterFilterFunctions(handle);
  if (rc != SQLITE_OK) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
      return OpenFailed(error, path + ": the company database is damaged (" +
                                   sqlite3_errmsg(handle) + ")");
    return OpenFailed(error, path + ": cannot open (" + sqlite3_errmsg(handle) + ")");
  }
  db->locks_ = options.locks;
  if (!db->locks_) {
    std::string why;
    if (OpenCompanyLocks(real, &db->own_locks_, &why) != status::kOk)
      return OpenFailed(error, why);
    db->locks_ = db->own_locks_.get();
  }
  *out = std::move(db);
  return status::kOk;
}

Database::~Database() {
  if (db_ && depth_ > 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (locks_) locks_->EndHold();
  }
  for (const auto& [sql, stmt] : control_) sqlite3_finalize(stmt);
  // A borrowed owner outlives us: give back what this connection took.
  if (locks_ && !own_locks_)
    for (const auto& [name, holders] : record_locks_) locks_->UnlockNow(name);
  sqlite3_close_v2(db_);
}

Status Database::Fail(int rc, std::string_view what) {
  const int primary = rc & 0xff;
  Status s = status::kHostFailure;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    last_error_ = "the company database is damaged (" + std::string(what) + ": " +
                  sqlite3_errmsg(db_) + ")";
  } else {
    last_error_ = std::string(what) + ": " + sqlite3_errmsg(db_);
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
      // What a user reads: the key is taken, not the database's wording.
      last_error_ = std::string(what) + ": a record with this key already exists";
      s = kDuplicateKey;
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      s = status::kLockTimeout;
  }
  // Some failures (a full disk, an I/O error) make SQLite roll back the whole
  // transaction on its own; the nesting then ends here too.
  if (depth_ > 0 && sqlite3_get_autocommit(db_)) {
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
