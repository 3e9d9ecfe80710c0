// Nested transactions of a connection (Database::Begin, Commit, Rollback)
// and the store's own atomic changes (WriteScope).
#include <sqlite3.h>

#include <string>

#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/services/lock_table.h"
#include "write_scope.h"

namespace host::db {

namespace {

std::string Savepoint(int depth) { return "qm_tx" + std::to_string(depth); }

}  // namespace

int Database::Prepared(std::string_view sql, sqlite3_stmt** out) {
  *out = nullptr;
  auto it = control_.find(sql);
  if (it == control_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    it = control_.emplace(std::string(sql), stmt).first;
  }
  *out = it->second;
  return SQLITE_OK;
}

int Database::Control(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (const int rc = Prepared(sql, &stmt); rc != SQLITE_OK) return rc;
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Database::WriteHeld() const {
  return depth_ > 0 && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
}

Status Database::Begin() {
  if (depth_ >= kMaxTransactionDepth)
    return Refuse(kTooManyTransactions, "transactions nest at most 10 deep");
  const int rc = Control(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + Savepoint(depth_ + 1));
  if (rc != SQLITE_OK) return Fail(rc, "begin a transaction");
  // Named locks the session gives back from here on stay held until the
  // outermost level ends (LockOwner::HoldReleases).
  if (depth_ == 0 && locks_) locks_->HoldReleases();
  ++depth_;
  return status::kOk;
}

Status Database::Commit() {
  if (depth_ == 0) return Refuse(kNoTransaction, "commit without a transaction");
  if (depth_ > 1) return EndInner("RELEASE " + Savepoint(depth_), "commit a nested transaction");
  return EndOuter("COMMIT");
}

Status Database::Rollback() {
  if (depth_ == 0) return Refuse(kNoTransaction, "roll back without a transaction");
  NoteWrite();
  if (depth_ > 1) {
    const std::string sp = Savepoint(depth_);
    const char* what = "roll back a nested transaction";
    if (int rc = Control("ROLLBACK TO " + sp); rc != SQLITE_OK) {
      const Status s = Fail(rc, what);
      EndOuter("ROLLBACK");
      return s;
    }
    return EndInner("RELEASE " + sp, what);
  }
  return EndOuter("ROLLBACK");
}

// Ends the innermost of several levels; a failure ends them all.
Status Database::EndInner(const std::string& sql, const char* what) {
  if (int rc = Control(sql); rc != SQLITE_OK) {
    const Status s = Fail(rc, what);
    EndOuter("ROLLBACK");
    return s;
  }
  --depth_;
  return status::kOk;
}

// Ends the outermost level; whatever happens, no level is left open.
Status Database::EndOuter(const char* sql) {
  Status s = status::kOk;
  if (!sqlite3_get_autocommit(db_)) {
    if (sql[0] == 'C') NoteWriteFor(WriteKind::kCommit, {});
    if (int rc = Control(sql); rc != SQLITE_OK) {
      s = Fail(rc, sql[0] == 'C' ? "commit" : "roll back");
      if (!sqlite3_get_autocommit(db_)) Control("ROLLBACK");
      NoteWrite();
    }
  }
  const bool held = depth_ > 0;
  depth_ = 0;
  ++hold_serial_;
  ReleaseDeferredLocks();
  if (held && locks_) locks_->EndHold();
  return s;
}

WriteScope::WriteScope(Database& db) : db_(db) {
  outer_ = sqlite3_get_autocommit(db.handle()) != 0;
  const int rc = db.Control(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT qm_op");
  if (rc != SQLITE_OK)
    status_ = db.Fail(rc, "begin a change");
  else
    open_ = true;
}

WriteScope::~WriteScope() {
  if (!open_) return;
  if (outer_) {
    db_.Control("ROLLBACK");
  } else if (db_.Control("ROLLBACK TO qm_op") == SQLITE_OK) {
    db_.Control("RELEASE qm_op");
  }
  db_.NoteWrite();
}

Status WriteScope::Commit() {
  if (!open_) return status_;
  if (outer_) NoteWriteFor(WriteKind::kCommit, {});
  const int rc = db_.Control(outer_ ? "COMMIT" : "RELEASE qm_op");
  if (rc != SQLITE_OK) return db_.Fail(rc, "commit a change");
  open_ = false;
  return status::kOk;
}

}  // namespace host::db
