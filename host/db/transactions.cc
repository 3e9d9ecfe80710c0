// Nested transactions of a connection (Database::Begin, Commit, Rollback)
// and the store's own atomic changes (WriteScope).
#include <memory>
#include <string>

#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/services/lock_table.h"
#include "sql_engine.h"
#include "write_scope.h"

namespace host::db {

namespace {

enum Verb { kOpen, kRelease, kRollbackTo };

}  // namespace

engine::Result Database::Prepared(std::string_view sql, engine::Statement** out) {
  *out = nullptr;
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::unique_ptr<engine::Statement> stmt;
    if (const engine::Result r = db_->Prepare(sql, &stmt); r != engine::kOk) return r;
    it = prepared_.emplace(std::string(sql), std::move(stmt)).first;
  }
  *out = it->second.get();
  return engine::kOk;
}

bool Database::WriteHeld() const { return depth_ > 0 && db_->WriteHeld(); }

// Savepoint `number` (1, 2, ...) is named qm_tx2, qm_tx3, ...: the name of
// the level it first served when every level had its own.
engine::Result Database::SavepointStep(int verb, int number) {
  std::string& name = savepoint_names_[number];
  if (name.empty()) name = "qm_tx" + std::to_string(number + 1);
  switch (verb) {
    case kOpen: return db_->Savepoint(name);
    case kRelease: return db_->Release(name);
    default: return db_->RollbackTo(name);
  }
}

Status Database::BeginReadSnapshot() {
  if (reading_ || depth_ > 0 || db_->InTransaction()) return status::kOk;
  if (const engine::Result r = db_->BeginRead(); r != engine::kOk)
    return Fail(r, "begin a read snapshot");
  reading_ = true;
  return status::kOk;
}

// Nothing was changed under the snapshot; COMMIT rather than ROLLBACK so
// that even a change that came past OpenLevels would be kept, not lost.
void Database::EndReadSnapshot() {
  if (!reading_) return;
  reading_ = false;
  if (db_->InTransaction() && db_->Commit() != engine::kOk) db_->Rollback();
}

Status Database::Begin() {
  if (depth_ >= kMaxTransactionDepth)
    return Refuse(kTooManyTransactions, "transactions nest at most 10 deep");
  if (depth_ == 0) {
    EndReadSnapshot();
    if (const engine::Result r = db_->BeginWrite(); r != engine::kOk)
      return Fail(r, "begin a transaction");
    // Named locks the session gives back from here on stay held until the
    // outermost level ends (LockOwner::HoldReleases).
    if (locks_) locks_->HoldReleases();
    marked_ = 1;
    savepoints_ = 0;
  }
  // An inner level takes its savepoint at the next change (OpenLevels);
  // inside a whole level it takes none.
  ++depth_;
  joined_[depth_] = whole_[depth_] = whole_[depth_ - 1];
  return status::kOk;
}

Status Database::BeginWhole() {
  if (const Status s = Begin(); s != status::kOk) return s;
  whole_[depth_] = depth_ > 1;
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
  if (const engine::Result r = SavepointStep(kOpen, number); r != engine::kOk)
    return Fail(r, "begin a nested transaction");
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
    EndOuter(false);
    return Fail(engine::kError, "commit a transaction a joined level rolled back");
  }
  return EndOuter(true);
}

Status Database::Rollback() {
  if (depth_ == 0) return Refuse(kNoTransaction, "roll back without a transaction");
  NoteWrite();
  if (depth_ > 1) return EndInner(false);
  return EndOuter(false);
}

// Ends the innermost of several levels. A level that wrote nothing has
// nothing to keep or undo. One that did rolls back to its savepoint
// (rollback) and gives the savepoint up unless the level below starts from
// it too. A failure ends every level.
Status Database::EndInner(bool commit) {
  // A joined level that wrote nothing has nothing to undo.
  if (!commit && joined_[depth_] && marked_ == depth_) return RollBackJoined();
  if (depth_ == doomed_level_) {
    doomed_level_ = 0;
    if (commit) {
      EndInner(false);
      const Status s = Fail(engine::kError, "commit a nested transaction a level inside it rolled back");
      EndOuter(false);
      return s;
    }
  }
  if (marked_ == depth_) {
    const int number = mark_[depth_];
    --marked_;
    engine::Result r = commit ? engine::kOk : SavepointStep(kRollbackTo, number);
    if (r == engine::kOk && mark_[marked_] != number) {
      r = SavepointStep(kRelease, number);
      savepoints_ = number - 1;
    }
    if (r != engine::kOk) {
      const Status s = Fail(r, commit ? "commit a nested transaction" : "roll back a nested transaction");
      EndOuter(false);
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
//
// A level joined to a whole level above the outermost (BeginWhole) undoes
// that level instead: the connection goes back to its savepoint, which the
// joined levels share and which stays open, and the whole level goes on
// doomed (its commit fails).
Status Database::RollBackJoined() {
  int base = depth_;
  while (joined_[base]) --base;
  if (base > 1 && whole_[base]) {
    if (const engine::Result r = SavepointStep(kRollbackTo, mark_[base]); r != engine::kOk) {
      const Status s = Fail(r, "roll back a nested transaction");
      EndOuter(false);
      return s;
    }
    --depth_;
    marked_ = depth_;
    doomed_level_ = base;
    return status::kOk;
  }
  engine::Result r = db_->Rollback();
  if (r == engine::kOk) r = db_->BeginWrite();
  if (r != engine::kOk) {
    const Status s = Fail(r, "roll back a joined transaction");
    EndOuter(false);
    return s;
  }
  --depth_;
  doomed_ = true;
  doomed_level_ = 0;
  marked_ = 1;
  savepoints_ = 0;
  return status::kOk;
}

// Ends the outermost level; whatever happens, no level is left open.
Status Database::EndOuter(bool commit) {
  Status s = status::kOk;
  if (db_->InTransaction()) {
    if (commit) NoteWriteFor(WriteKind::kCommit, {});
    if (const engine::Result r = commit ? db_->Commit() : db_->Rollback(); r != engine::kOk) {
      s = Fail(r, commit ? "commit" : "roll back");
      if (db_->InTransaction()) db_->Rollback();
      NoteWrite();
    }
  }
  const bool held = depth_ > 0;
  depth_ = marked_ = savepoints_ = doomed_level_ = 0;
  doomed_ = false;
  ++hold_serial_;
  ReleaseDeferredLocks();
  if (held && locks_) locks_->EndHold();
  return s;
}

WriteScope::WriteScope(Database& db) : db_(db) {
  db.EndReadSnapshot();
  engine::Connection& c = db.connection();
  outer_ = !c.InTransaction();
  // The caller's levels get their savepoints before this change's own.
  if (!outer_) status_ = db.OpenLevels();
  if (status_ != status::kOk) return;
  const engine::Result r = outer_ ? c.BeginWrite() : c.Savepoint("qm_op");
  if (r != engine::kOk)
    status_ = db.Fail(r, "begin a change");
  else
    open_ = true;
}

WriteScope::~WriteScope() {
  if (!open_) return;
  engine::Connection& c = db_.connection();
  if (outer_) {
    c.Rollback();
  } else if (c.RollbackTo("qm_op") == engine::kOk) {
    c.Release("qm_op");
  }
  db_.NoteWrite();
}

Status WriteScope::Commit() {
  if (!open_) return status_;
  if (outer_) NoteWriteFor(WriteKind::kCommit, {});
  engine::Connection& c = db_.connection();
  const engine::Result r = outer_ ? c.Commit() : c.Release("qm_op");
  if (r != engine::kOk) return db_.Fail(r, "commit a change");
  open_ = false;
  return status::kOk;
}

}  // namespace host::db
