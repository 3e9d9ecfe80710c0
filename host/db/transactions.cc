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

enum Verb { kOpen, kRelease, kRollbackTo };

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

// Savepoint `number` (1, 2, ...) is named qm_tx2, qm_tx3, ...: the name of
// the level it first served when every level had its own.
int Database::SavepointStep(int verb, int number) {
  sqlite3_stmt*& stmt = savepoint_sql_[verb][number];
  if (stmt == nullptr) {
    static constexpr const char* kVerbs[] = {"SAVEPOINT qm_tx", "RELEASE qm_tx", "ROLLBACK TO qm_tx"};
    if (const int rc = Prepared(kVerbs[verb] + std::to_string(number + 1), &stmt); rc != SQLITE_OK)
      return rc;
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Status Database::BeginReadSnapshot() {
  if (reading_ || depth_ > 0 || !sqlite3_get_autocommit(db_)) return status::kOk;
  if (const int rc = Control("BEGIN"); rc != SQLITE_OK) return Fail(rc, "begin a read snapshot");
  reading_ = true;
  return status::kOk;
}

// Nothing was changed under the snapshot; COMMIT rather than ROLLBACK so
// that even a change that came past OpenLevels would be kept, not lost.
void Database::EndReadSnapshot() {
  if (!reading_) return;
  reading_ = false;
  if (!sqlite3_get_autocommit(db_) && Control("COMMIT") != SQLITE_OK) Control("ROLLBACK");
}

Status Database::Begin() {
  if (depth_ >= kMaxTransactionDepth)
    return Refuse(kTooManyTransactions, "transactions nest at most 10 deep");
  if (depth_ == 0) {
    EndReadSnapshot();
    if (const int rc = Control("BEGIN IMMEDIATE"); rc != SQLITE_OK)
      return Fail(rc, "begin a transaction");
    // Named locks the session gives back from here on stay held until the
    // outermost level ends (LockOwner::HoldReleases).
    if (locks_) locks_->HoldReleases();
    marked_ = 1;
    savepoints_ = 0;
  }
  // An inner level takes its savepoint at the next change (OpenLevels).
  ++depth_;
  joined_[depth_] = false;
  return status::kOk;
}

Status Database::BeginJoined() {
  if (const Status s = Begin(); s != status::kOk) return s;
  joined_[depth_] = depth_ > 1;
  return status::kOk;
}

// One savepoint for every level begun since the last change: they all
// start from the state the connection has now.
Status Database::MarkLevels() {
  // A joined level stands on the mark of the level below it.
  while (marked_ < depth_ && joined_[marked_ + 1]) {
    mark_[marked_ + 1] = mark_[marked_];
    ++marked_;
  }
  if (marked_ == depth_) return status::kOk;
  const int number = savepoints_ + 1;
  if (const int rc = SavepointStep(kOpen, number); rc != SQLITE_OK)
    return Fail(rc, "begin a nested transaction");
  savepoints_ = number;
  for (int level = marked_ + 1; level <= depth_; ++level)
    mark_[level] = static_cast<std::uint8_t>(number);
  marked_ = depth_;
  return status::kOk;
}

Status Database::Commit() {
  if (depth_ == 0) return Refuse(kNoTransaction, "commit without a transaction");
  if (depth_ > 1) return EndInner(true);
  if (doomed_) {
    EndOuter("ROLLBACK");
    return Fail(SQLITE_ABORT, "commit a transaction a joined level rolled back");
  }
  return EndOuter("COMMIT");
}

Status Database::Rollback() {
  if (depth_ == 0) return Refuse(kNoTransaction, "roll back without a transaction");
  NoteWrite();
  if (depth_ > 1) return EndInner(false);
  return EndOuter("ROLLBACK");
}

// Ends the innermost of several levels. A level that wrote nothing has
// nothing to keep or undo. One that did rolls back to its savepoint
// (rollback) and gives the savepoint up unless the level below starts from
// it too. A failure ends every level.
Status Database::EndInner(bool commit) {
  // A joined level that wrote nothing has nothing to undo.
  if (!commit && joined_[depth_] && marked_ == depth_) return RollBackJoined();
  if (marked_ == depth_) {
    const int number = mark_[depth_];
    --marked_;
    int rc = commit ? SQLITE_OK : SavepointStep(kRollbackTo, number);
    if (rc == SQLITE_OK && mark_[marked_] != number) {
      rc = SavepointStep(kRelease, number);
      savepoints_ = number - 1;
    }
    if (rc != SQLITE_OK) {
      const Status s = Fail(rc, commit ? "commit a nested transaction" : "roll back a nested transaction");
      EndOuter("ROLLBACK");
      return s;
    }
  }
  --depth_;
  return status::kOk;
}

// A joined level rolled back: everything since the outermost begin is
// undone, and the transaction goes on doomed (its commit rolls back), so
// that nothing written after this can be committed as though the rest had
// been kept. Every savepoint is gone with the rollback: the levels left
// take new ones at the next change. The named locks stay held.
Status Database::RollBackJoined() {
  int rc = Control("ROLLBACK");
  if (rc == SQLITE_OK) rc = Control("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    const Status s = Fail(rc, "roll back a joined transaction");
    EndOuter("ROLLBACK");
    return s;
  }
  --depth_;
  doomed_ = true;
  marked_ = 1;
  savepoints_ = 0;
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
  depth_ = marked_ = savepoints_ = 0;
  doomed_ = false;
  ++hold_serial_;
  ReleaseDeferredLocks();
  if (held && locks_) locks_->EndHold();
  return s;
}

WriteScope::WriteScope(Database& db) : db_(db) {
  db.EndReadSnapshot();
  outer_ = sqlite3_get_autocommit(db.handle()) != 0;
  // The caller's levels get their savepoints before this change's own.
  if (!outer_) status_ = db.OpenLevels();
  if (status_ != status::kOk) return;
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
